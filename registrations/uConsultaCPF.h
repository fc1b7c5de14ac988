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

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tramel::dataset { class ClientDataSet; }
namespace tramel::widgets { class DBEdit; }

class TfrmConsultaCPF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaCPF(QWidget *parent = nullptr);
    ~TfrmConsultaCPF() override;

    // "Cliente" or "Vendedor" (any other value is treated as "Vendedor").
    QString ClienteVendedor;

    void AtualizarCaptcha();
    void Consultar();
    // "INSC_RG" for clients, "RG" for representatives.
    QString CampoFoco() const;

    static tramel::dataset::ClientDataSet *DataSetDoChamador(const QString &chamador);
    // Copies a person into the caller's record.
    static void Preenche(const QString &chamador, const tramel::web::CpfResult &r, const QDate &digitada);

    void setLookup(std::unique_ptr<tramel::web::CpfLookup> lookup);

    QLineEdit *edtCPF() const { return m_cpf; }
    tramel::widgets::DBEdit *edtNascimento() const { return m_nascimento; }
    QLineEdit *edtCaptcha() const { return m_captcha; }
    QLabel *imgCaptcha() const { return m_imagem; }
    QLabel *lblSemCaptcha() const { return m_semCaptcha; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    tramel::web::CpfLookup *lookup();
    std::unique_ptr<tramel::web::CpfLookup> m_lookup;
    QLineEdit *m_cpf = nullptr;
    tramel::widgets::DBEdit *m_nascimento = nullptr;
    QLineEdit *m_captcha = nullptr;
    QLabel *m_lblCaptcha = nullptr;
    QLabel *m_imagem = nullptr;
    QLabel *m_atualizar = nullptr;
    QLabel *m_semCaptcha = nullptr;
    QPushButton *m_consultar = nullptr;
    QTimer *m_timer = nullptr;
};

extern TfrmConsultaCPF *frmConsultaCPF;
