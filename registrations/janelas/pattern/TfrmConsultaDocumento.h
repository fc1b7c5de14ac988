#pragma once
// What the CNPJ and CPF lookup dialogs share: the captcha picture with its
// "Atualizar Captcha" link, the note shown when the service asks none, the
// captcha box, "Consultar", the refresh shortly after the dialog shows, and
// the checks before a lookup and before the caller's record is filled.

#include "platform/web/DocumentLookup.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::registrations {

class TfrmConsultaDocumento : public QDialog
{
    Q_OBJECT
public:
    TfrmConsultaDocumento(const QString &objectName, const QString &titulo, QWidget *parent);

    // Loads a new captcha picture ("Atualizar Captcha"); clears and focuses
    // the captcha box.
    virtual void AtualizarCaptcha() = 0;
    // "Consultar".
    virtual void Consultar() = 0;

    QLabel *imgCaptcha() const { return m_imagem; }
    QLineEdit *edtCaptcha() const { return m_captcha; }
    QLabel *lblSemCaptcha() const { return m_semCaptcha; }

    // The caller's record, put into edit state when browsing; false when it
    // cannot take the values.
    static bool registroEditavel(tramel::dataset::ClientDataSet *cds);

protected:
    // --- building, in the dialog's own order ---
    void adicionaImagem(QVBoxLayout *l);     // the picture and its link, framed
    void adicionaCaptcha(QVBoxLayout *l);    // the note, the caption and the box
    void adicionaConsultar(QVBoxLayout *l);
    // Runs `f` (the refresh) 100 ms after the dialog shows.
    void iniciaAtualizacao(std::function<void()> f);
    void agendaAtualizacao();

    // Shows or hides the captcha parts as the service asks; when it asks,
    // shows `busca`'s picture (or its message) and focuses the box. The box
    // is cleared either way. Whether the service asks.
    bool mostraCaptcha(bool pede, const std::function<tramel::web::CaptchaResult()> &busca);
    // The captcha the service asks for is missing: says so, focuses the box.
    bool captchaFaltando(bool pede);

    QLabel *m_imagem = nullptr;
    QLabel *m_atualizar = nullptr;
    QLabel *m_semCaptcha = nullptr;
    QLabel *m_lblCaptcha = nullptr;
    QLineEdit *m_captcha = nullptr;
    QPushButton *m_consultar = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace tramel::registrations
