#pragma once
// The payables list: titles found by client, supplier and due-date period,
// coloured by state and due date, the sums of what is due, and settlement
// of one title (TfrmBaixaConPag) or of a selection (the batch panel).

#include <QDate>
#include <QDialog>
#include <QList>

#include "payables/FiltroContas.h"
#include "platform/dataset/Chain.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tramel::widgets { class DBGrid; class DBNavigator; }

class TfrmContasPagarLista : public QDialog {
    Q_OBJECT
public:
    explicit TfrmContasPagarLista(QWidget *parent = nullptr);
    ~TfrmContasPagarLista() override;

    // The workstation's date for sums and colours (tests fix it).
    static QDate hoje();
    static void defineHoje(const QDate &d);

    // Operations of the window (what its controls trigger).
    void edtCliExit();
    void Localizar();
    void TodosTitulos();
    void SelecaoMudou();
    void BaixarTitulo();
    void ConfirmarLote();
    void CancelarLote();
    void AtualizaRelogio();

    tramel::dataset::Chain contas;   // cdsContasPagar
    tramel::dataset::Chain fornecedores;

    QLineEdit *edtCli;
    QPushButton *btnPesqCliente;
    QLabel *lblCliente;
    QComboBox *cbFornecedor;
    QLineEdit *ME_INI, *ME_FIM;
    QCheckBox *chkTodos;
    QPushButton *BB_BAIXAR, *BB_LOCALIZAR;
    QLabel *L_DTHORA;
    QTimer *Timer1;
    tramel::widgets::DBGrid *DBGrid1;
    QGroupBox *P_FILTRO, *P_TOTAIS, *P_INFO, *P_BAIXA_LOTE;
    QLabel *L_VLVENCER, *L_VLVENCIDOS, *L_VLVENCEHOJE, *lblValorSelecionado;
    QLineEdit *EdtValorParcial;
    tramel::widgets::DBNavigator *navegador;
    QLineEdit *edtTotalSelecionado, *Edit1, *edtQtdSelecionados;
    QPlainTextEdit *Memo1;
    QPushButton *BB_CONFIRMAR, *BB_CANCELAR_LOTE;

    // Unit state.
    QString sSql;
    qint64 Soma = 0; // selected VL_PARCELA in ten-thousandths

    tramel::payables::FiltroContas filtroAtual() const;
    tramel::payables::SomasContas somas() const { return m_somas; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool leFiltro(tramel::payables::FiltroContas *f, bool avisa);
    void mostraSomas(tramel::payables::Combinacao c, const tramel::payables::FiltroContas &f);
    void modoLote(bool ligado);

    tramel::payables::SomasContas m_somas;
    tramel::payables::Combinacao m_ultima = tramel::payables::Combinacao::Invalida;
    tramel::payables::FiltroContas m_ultimoFiltro;
};

extern TfrmContasPagarLista *frmContasPagarLista;
