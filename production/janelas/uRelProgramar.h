#pragma once
// The programming follow-up report window: group code and dye-house
// filters, the listing of the knitted cloth with its programmed weight, and
// the print in one of four layouts.

#include <QDialog>

#include "platform/dataset/Chain.h"
#include "production/RelProgramar.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBGrid; }
namespace tramel::report { class Document; }

class TfrmRelProgramar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRelProgramar(QWidget *parent = nullptr);
    ~TfrmRelProgramar() override;

    void edtCliExit();
    void Localizar();
    // The filters as they stand now (the layout follows them).
    tramel::production::FiltroProgramar filtro(bool *ok = nullptr) const;
    tramel::report::Document Documento(tramel::production::LayoutProgramar *layout = nullptr);
    void Imprimir();

    tramel::dataset::Chain programar;   // cdsProgramar
    tramel::dataset::Chain tinturarias;
    tramel::production::TotaisProgramar totais; // of the last search
    QLineEdit *edtCli;
    QLabel *lblCliente;
    QComboBox *cbTinturaria;
    QPushButton *btnPesqGrupo, *btnFechaTinturaria, *BB_LOCALIZAR, *BB_IMPRIMIR, *BB_SAIR;
    tramel::widgets::DBGrid *DBGrid1;
};

extern TfrmRelProgramar *frmRelProgramar;
