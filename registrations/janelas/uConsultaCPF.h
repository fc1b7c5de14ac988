#pragma once
// "Consulta CPF": fetches a person's name and birth date from the configured
// document service and copies them into the record being edited by the
// calling form (client or sales representative).
//
//   TfrmConsultaCPF dlg;
//   dlg.ClienteVendedor = "Vendedor";
//   if (tramel::ui::execModal(&dlg) == QDialog::Accepted) focus dlg.CampoFoco() ...
//
// The CPF box starts with the caller's CPF (DM->cdsCliente's CNPJ_CPF or
// DM->cdsVendedor's CPF). Nothing is written into the record unless the
// service answered with a person; any failure is shown and the dialog stays
// open. The captcha picture is decoded in memory (no file is written).

#include "platform/web/DocumentLookup.h"
#include "registrations/janelas/pattern/TfrmConsultaDocumento.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tramel::dataset { class ClientDataSet; }
namespace tramel::widgets { class DBEdit; }

class TfrmConsultaCPF : public tramel::registrations::TfrmConsultaDocumento {
    Q_OBJECT
public:
    explicit TfrmConsultaCPF(QWidget *parent = nullptr);
    ~TfrmConsultaCPF() override;

    // "Cliente" or "Vendedor" (any other value is treated as "Vendedor").
    QString ClienteVendedor;

    void AtualizarCaptcha() override;
    void Consultar() override;
    // "INSC_RG" for clients, "RG" for representatives.
    QString CampoFoco() const;

    static tramel::dataset::ClientDataSet *DataSetDoChamador(const QString &chamador);
    // Copies a person into the caller's record.
    static void Preenche(const QString &chamador, const tramel::web::CpfResult &r, const QDate &digitada);

    void setLookup(std::unique_ptr<tramel::web::CpfLookup> lookup);

    QLineEdit *edtCPF() const { return m_cpf; }
    tramel::widgets::DBEdit *edtNascimento() const { return m_nascimento; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    tramel::web::CpfLookup *lookup();
    std::unique_ptr<tramel::web::CpfLookup> m_lookup;
    QLineEdit *m_cpf = nullptr;
    tramel::widgets::DBEdit *m_nascimento = nullptr;
};

extern TfrmConsultaCPF *frmConsultaCPF;
