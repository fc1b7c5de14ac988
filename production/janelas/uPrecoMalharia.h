#pragma once
// Knitting-mill price tables (TB_PRECO_MALHARIA): one table per mill and
// company group, with a price per kilogram for each article knitted
// (TB_ITEM_PRECO_MALHARIA). The article list offers only articles not yet
// in the table, and a typed code already in it is refused the same way.

#include "production/janelas/pattern/TabelaPrecoBase.h"

namespace tramel::widgets { class DBEdit; class DBGrid; }

class TfrmPrecoMalharia : public tramel::production::TfrmTabelaPrecoBase
{
    Q_OBJECT
public:
    explicit TfrmPrecoMalharia(QWidget *parent = nullptr);
    ~TfrmPrecoMalharia() override;

    // Header.
    tramel::widgets::DBEdit *edtCodMalharia = nullptr, *edtMalharia = nullptr, *edtCnpj = nullptr,
                            *edtInsEst = nullptr, *edtCidade = nullptr, *edtUf = nullptr, *edtCodGrupo = nullptr,
                            *edtGrupo = nullptr, *edtResponsavel = nullptr;
    // Articles.
    tramel::widgets::DBEdit *edtValor = nullptr, *edtLargura = nullptr;
    // The lists the lookups and searches show.
    tramel::dataset::ClientDataSet *cdsMalharias = nullptr;     // suppliers of category 1
    tramel::dataset::ClientDataSet *cdsArtigosLivres = nullptr; // articles not yet in the table

    // The article level.
    void IncluirArtigo();
    void AlterarArtigo();
    bool SalvarArtigo();
    // Leaving "Código" of an article: looks it up; false when refused.
    bool SaiCodigoArtigo();
    // Opens the list of articles not yet in this table; true when one was
    // chosen (cdsArtigosLivres' current row).
    bool ListaArtigos();

    tramel::report::RunResult Relatorio() override;

protected:
    bool ValidaGravacao() override;
    bool PodeExcluir() override;
    void ExecutaPesquisa() override;
    void GerenciaNiveis() override { GerenciaBotoes2(); }

private:
    void copiaArtigo(tramel::dataset::ClientDataSet *origem);
    bool artigoNaTabela(qint64 idArtigo);
};

extern TfrmPrecoMalharia *frmPrecoMalharia;
