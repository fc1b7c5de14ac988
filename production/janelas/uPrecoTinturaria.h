#pragma once
// Dye-house price tables (TB_PRECO_TINTURARIA): tables of a dye house for a
// company group, with the articles they cover (TB_ARTIGO_TINTURARIA) and,
// per table, prices per colour (TB_CORES_TINTURARIA) and per service
// (TB_SERVICO_TINTURARIA). A table with articles or colours cannot be
// deleted; its services go with it.

#include "production/janelas/pattern/TabelaPrecoBase.h"

namespace tramel::widgets { class DBEdit; class DBGrid; }

class TfrmPrecoTinturaria : public tramel::production::TfrmTabelaPrecoBase
{
    Q_OBJECT
public:
    explicit TfrmPrecoTinturaria(QWidget *parent = nullptr);
    ~TfrmPrecoTinturaria() override;

    // Header.
    tramel::widgets::DBEdit *edtDescricao = nullptr, *edtCodTinturaria = nullptr, *edtTinturaria = nullptr,
                            *edtCnpj = nullptr, *edtCodGrupo = nullptr, *edtGrupo = nullptr,
                            *edtResponsavel = nullptr;
    // Articles.
    tramel::widgets::DBEdit *edtComposicao = nullptr, *edtLargura = nullptr, *edtGramatura = nullptr;
    // Colours.
    tramel::production::NivelDetalhe cores;
    QPushButton *BB_INCLUIR = nullptr, *BitBtn2 = nullptr, *BB_CANCELA = nullptr, *BB_SALVA = nullptr,
                *BB_EXCLUI = nullptr;
    tramel::widgets::DBEdit *edtCodCor = nullptr, *edtCor = nullptr, *edtValorCor = nullptr;
    // Services.
    tramel::production::NivelDetalhe servicos;
    QPushButton *BB_INC_SERV = nullptr, *BitBtn3 = nullptr, *BB_CANC_SERV = nullptr, *BB_SALVA_SERV = nullptr,
                *BB_EXC_SERV = nullptr;
    tramel::widgets::DBEdit *edtCodServico = nullptr, *edtServico = nullptr, *edtValorServico = nullptr;

    tramel::widgets::DBGrid *gridCores = nullptr, *gridServicos = nullptr;

    // Lists shown by the lookups and searches.
    tramel::dataset::ClientDataSet *cdsTinturarias = nullptr;  // suppliers of category 2
    tramel::dataset::ClientDataSet *cdsArtigosGrupo = nullptr; // articles of the table's group
    tramel::dataset::ClientDataSet *cdsCoresForn = nullptr;    // colours of the dye house

    void GerenciaBotoes3();
    void GerenciaBotoes4();

    void IncluirArtigo();
    void AlterarArtigo();
    bool SalvarArtigo();
    bool SaiCodigoArtigo();
    // The article search of the table's group (articles not yet in it).
    bool ListaArtigos();

    void IncluirCor();
    void AlterarCor();
    bool SalvarCor();
    void CancelarCor();
    void ExcluirCor();
    bool SaiCodigoCor();
    // The colour search over the dye house's colours (Space in the code).
    bool PesquisaCor();

    void IncluirServico();
    void AlterarServico();
    bool SalvarServico();
    void CancelarServico();
    void ExcluirServico();
    bool SaiCodigoServico();
    // The service search (Space in the code).
    bool PesquisaServico();

    tramel::report::RunResult Relatorio() override;

protected:
    bool ValidaGravacao() override;
    bool PodeExcluir() override;
    void ExecutaPesquisa() override;
    void GerenciaNiveis() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool podeIncluirDetalhe();
    void copiaArtigo(tramel::dataset::ClientDataSet *origem);
    void ligaArtigoAtual(tramel::dataset::ClientDataSet *destino);
    bool abreCoresForn();
    bool pesquisaCores();
    void copiaCor();
    bool pesquisaServicos();
    void copiaServico();
};

extern TfrmPrecoTinturaria *frmPrecoTinturaria;
