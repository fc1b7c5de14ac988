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

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tramel::dataset { class ClientDataSet; }

class TfrmConsultaCNPJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaCNPJ(QWidget *parent = nullptr);
    ~TfrmConsultaCNPJ() override;

    // "Cliente", "Fornecedor", "Empresa" or "Transportadora".
    QString ClienteFornecedor;

    // Loads a new captcha picture ("Atualizar Captcha"); clears and focuses
    // the captcha box.
    void AtualizarCaptcha();
    // "Consultar" (also Enter in the captcha box).
    void Consultar();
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

    QLabel *imgCaptcha() const { return m_imagem; }
    QLineEdit *edtCaptcha() const { return m_captcha; }
    QLabel *lblSemCaptcha() const { return m_semCaptcha; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    tramel::web::CnpjLookup *lookup();
    std::unique_ptr<tramel::web::CnpjLookup> m_lookup;
    QLabel *m_imagem = nullptr;
    QLabel *m_atualizar = nullptr;
    QLabel *m_semCaptcha = nullptr;
    QLabel *m_lblCaptcha = nullptr;
    QLineEdit *m_captcha = nullptr;
    QPushButton *m_consultar = nullptr;
    QTimer *m_timer = nullptr;
};

// The first instance while it lives (the one created at start-up, when any).
extern TfrmConsultaCNPJ *frmConsultaCNPJ;
