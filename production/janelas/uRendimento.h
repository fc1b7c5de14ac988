#pragma once
// The yield window: a client group, a knitting mill and a dye house, the
// last month shown; the monthly yields of the last 24 months as a table
// and, beside it, as a chart (the months out of the usual range marked);
// printable through the report preview.

#include <QDialog>

#include "platform/dataset/Chain.h"
#include "platform/report/Document.h"
#include "production/Rendimento.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QTableWidget;

class TfrmRendimento : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRendimento(QWidget *parent = nullptr);
    ~TfrmRendimento() override;

    void edtGrupoExit();
    // Fills the mill and dye-house lists.
    void CarregaListas();
    tramel::production::FiltroRendimento filtro(bool *ok = nullptr) const;
    void Localizar();
    tramel::report::Document Documento() const;
    void Imprimir();
    const tramel::production::Rendimentos &rendimentos() const { return m_rend; }

    tramel::dataset::Chain malharias, tinturarias;
    QLineEdit *edtGrupo, *edtMes;
    QLabel *lblGrupo;
    QPushButton *btnPesqGrupo;
    QComboBox *cbMalharia, *cbTinturaria;
    QPushButton *BB_LOCALIZAR, *BB_IMPRIMIR, *BB_SAIR;
    QTableWidget *tbRendimento;
    QChartView *chRendimento;
    QLineSeries *srMalharia, *srTinturaria;
    QScatterSeries *srForaUsual;

private:
    void mostra();
    tramel::production::Rendimentos m_rend;
};

extern TfrmRendimento *frmRendimento;
