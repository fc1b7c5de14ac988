#pragma once
// "Vendas ECF": the fiscal coupons of a period with their items and total,
// and the Z reductions of the fiscal exchange database (fiscal/VendaFiscal).

#include <QDialog>

#include "platform/dataset/Chain.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace tramel::widgets { class DBGrid; }

class TfrmVendaFiscal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVendaFiscal(QWidget *parent = nullptr);
    ~TfrmVendaFiscal() override;

    // The window's own connection to the exchange database.
    static QString conexaoExportacao() { return QStringLiteral("conexaoVendaFiscal"); }

    QDateEdit *dtInicial = nullptr, *dtFinal = nullptr;
    QPushButton *BTN_ATUALIZAR = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TS_VENDAS = nullptr, *TS_REDUCOES = nullptr;
    tramel::widgets::DBGrid *gridCupons = nullptr, *gridItens = nullptr, *gridReducoes = nullptr;
    QLabel *lblTotal = nullptr;
    QTimer *Timer1 = nullptr;

    tramel::dataset::ClientDataSet *cdsVendas = nullptr, *cdsItemVenda = nullptr, *cdsVendaExportacao = nullptr,
                                   *cdsItemExportacao = nullptr, *cdsReducaoZ = nullptr;

    // Opens the exchange connection (when EXPORTACAO.INI names a database) and
    // queries; false when it could not be opened (the message was shown).
    bool Abre();
    // The query of the period; false when the window closed or nothing ran.
    bool Atualizar();
    bool conectado() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void consulta();
    void mostraTotal();
    bool m_aberto = false;
    tramel::dataset::Chain m_vendas, m_itens, m_vendasExp, m_itensExp, m_reducoes;
};

extern TfrmVendaFiscal *frmVendaFiscal;
