#pragma once
// "Consulta CNPJ": fetches a company's registration from the configured
// document service and copies it into the record being edited by the
// calling form (client, supplier, store or carrier).
//
//   TfrmConsultaCNPJ dlg;
//   dlg.ClienteFornecedor = "Fornecedor";
//   if (tramel::ui::execModal(&dlg) == QDialog::Accepted) focus dlg.CampoFoco() ...
//
// The CNPJ is read from the caller's dataset (DM->cdsCliente, cdsFornecedor,
// cdsEmpresa, cdsTransportadora). Nothing is written into the record unless
// the service answered with a company; any failure is shown and the dialog
// stays open. The captcha picture is decoded in memory (no file is written).

#include "platform/web/DocumentLookup.h"
#include "registrations/janelas/pattern/TfrmConsultaDocumento.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tramel::dataset { class ClientDataSet; }

class TfrmConsultaCNPJ : public tramel::registrations::TfrmConsultaDocumento {
    Q_OBJECT
public:
    explicit TfrmConsultaCNPJ(QWidget *parent = nullptr);
    ~TfrmConsultaCNPJ() override;

    // "Cliente", "Fornecedor", "Empresa" or "Transportadora".
    QString ClienteFornecedor;

    void AtualizarCaptcha() override;
    // "Consultar" (also Enter in the captcha box).
    void Consultar() override;
    // The field the caller focuses after a successful lookup ("INSC_RG",
    // "DT_CADASTRO", "INS_EST"; empty for carriers).
    QString CampoFoco() const;

    // The caller's dataset and its CNPJ field for a caller tag.
    static tramel::dataset::ClientDataSet *DataSetDoChamador(const QString &chamador);
    static QString CampoCnpj(const QString &chamador);
    // Copies a company into the caller's record (the record is put into
    // edit state when browsing). Municipality matched by name and state.
    static void Preenche(const QString &chamador, const tramel::web::CnpjResult &r);

    // Replaces the service (tests; normally read from the settings when shown).
    void setLookup(std::unique_ptr<tramel::web::CnpjLookup> lookup);

protected:
    void showEvent(QShowEvent *e) override;

private:
    tramel::web::CnpjLookup *lookup();
    std::unique_ptr<tramel::web::CnpjLookup> m_lookup;
};

// The first instance while it lives (the one created at start-up, when any).
extern TfrmConsultaCNPJ *frmConsultaCNPJ;
