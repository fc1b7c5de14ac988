#pragma once
// The mill stock report window: group code and mill filters, the listing
// of the yarn still at the mills, and the print in one of three layouts.

#include "payables/janelas/TfrmFiltroGrupo.h"
#include "platform/dataset/Chain.h"
#include "production/RelProdMalharia.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tramel::widgets { class DBGrid; }
namespace tramel::report { class Document; }

class TfrmRelatorioProdMalharia : public tramel::payables::TfrmFiltroGrupo {
    Q_OBJECT
public:
    explicit TfrmRelatorioProdMalharia(QWidget *parent = nullptr);
    ~TfrmRelatorioProdMalharia() override;

    void edtCliExit();
    void Localizar();
    // The filters as they stand now (the layout follows them).
    tramel::production::FiltroEstoque filtro(bool *ok = nullptr) const;
    tramel::report::Document Documento(tramel::production::LayoutEstoque *layout = nullptr);
    void Imprimir();

    tramel::dataset::Chain relMalharia; // cdsRelMalharia
    tramel::dataset::Chain malharias;
    QComboBox *cbMalharia;
    QPushButton *btnFechaMalharia, *BB_SAIR;
    tramel::widgets::DBGrid *DBGrid1;
};

extern TfrmRelatorioProdMalharia *frmRelatorioProdMalharia;
