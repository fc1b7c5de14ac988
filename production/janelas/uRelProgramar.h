#pragma once
// The programming follow-up report window: group code and dye-house
// filters, the listing of the knitted cloth with its programmed weight, and
// the print in one of four layouts.

#include "payables/janelas/TfrmFiltroGrupo.h"
#include "platform/dataset/Chain.h"
#include "production/RelProgramar.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBGrid; }
namespace tramel::report { class Document; }

class TfrmRelProgramar : public tramel::payables::TfrmFiltroGrupo {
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
    QComboBox *cbTinturaria;
    QPushButton *btnFechaTinturaria, *BB_SAIR;
    tramel::widgets::DBGrid *DBGrid1;
};

extern TfrmRelProgramar *frmRelProgramar;
