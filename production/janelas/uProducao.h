#pragma once
// Yarn invoices for production: the supplier's invoice of yarn bought for a
// client and shipped to a knitting mill, its items of raw material and its
// payable titles; the note is finalized once the titles cover it.

#include "production/janelas/pattern/TfrmNotaBase.h"

#include "platform/core/Decimal.h"

namespace tramel::dataset { class ClientDataSet; class DataSource; }

class TfrmProducao : public tramel::production::TfrmNotaBase
{
    Q_OBJECT
public:
    explicit TfrmProducao(QWidget *parent = nullptr);
    ~TfrmProducao() override;

    // Open balance of the titles (note value minus their sum).
    tramel::Decimal SaldoPagamento{0, 2};

    // The titles' total and its colours.
    void Somapagamentos();

    // Header boxes.
    tramel::widgets::DBEdit *edtCodigo = nullptr, *edtCodFornecedor = nullptr, *edtFornecedor = nullptr,
                            *edtCodCliente = nullptr, *edtCliente = nullptr, *edtDtEmissao = nullptr,
                            *edtNrNotaFiscal = nullptr, *edtCodMalharia = nullptr, *edtMalharia = nullptr,
                            *edtNrNfRemessa = nullptr, *edtQuant = nullptr, *edtVlNota = nullptr,
                            *edtVlTotal = nullptr;
    // Item boxes.
    tramel::widgets::DBEdit *edtCodMateria = nullptr, *edtNomeMateria = nullptr, *edtQuantItem = nullptr,
                            *edtVlUnit = nullptr, *edtVlTotalItem = nullptr;
    // The note's titles ("Contas a Pagar" page).
    tramel::dataset::ClientDataSet *cdsContasPagar = nullptr;
    tramel::dataset::DataSource *dsContasPagar = nullptr;
    // Supplier lists by category and the client list of the lookups.
    tramel::dataset::ClientDataSet *cdsFornecedores = nullptr, *cdsMalharias = nullptr, *cdsClientes = nullptr;

protected:
    bool ValidaGravacao() override;
    void ExecutaPesquisa() override;
    void ValoresPadraoItem() override;
    bool ValidaItem() override;
    bool PodeExcluirItem() override;
    bool SomaTotal() override;
    bool ValidacoesFinalizar() override;
    bool GravaFinalizacao() override;
    void AbrePagamentos() override;
    void CarregaPagamentos() override;
    bool TemPagamentos() const override;

private:
    qint64 idNota() const;
    bool campoObrigatorio(tramel::widgets::DBEdit *e, const QString &mensagem);
    // VL_TOTAL of the item; false (message shown) when it cannot be held.
    bool calculaTotalItem();
};

extern TfrmProducao *frmProducao;
