/*
 * Builds the parts that document lookup dialogs share: a framed captcha picture with a refresh
 * link, a note for services that ask no captcha, the captcha box, and the lookup button. The link
 * is wired to the subclass's AtualizarCaptcha and the button to its Consultar. A subclass calls
 * the adiciona methods on its own layout. It must call iniciaAtualizacao once before
 * agendaAtualizacao, because agendaAtualizacao starts the timer that iniciaAtualizacao creates.
 * mostraCaptcha switches between the captcha parts and the note, and the two checks guard a lookup
 * and the writing of values into the caller's dataset.
 */
#include "registrations/janelas/pattern/TfrmConsultaDocumento.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;

TfrmConsultaDocumento::TfrmConsultaDocumento(const QString &objectName, const QString &titulo, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(titulo);
}

void TfrmConsultaDocumento::adicionaImagem(QVBoxLayout *l)
{
    // The picture sits in its own frame, so mostraCaptcha can hide the picture and its link
    // together through m_imagem's parent widget.
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame);
    m_imagem = new QLabel(frame);
    m_imagem->setObjectName(QStringLiteral("imgCaptcha"));
    m_imagem->setMinimumSize(240, 70);
    // Scaled contents stretch whatever image arrives to the label's size, which is at least 240 by
    // 70.
    m_imagem->setScaledContents(true);
    m_imagem->setAlignment(Qt::AlignCenter);
    fl->addWidget(m_imagem);
    m_atualizar = new QLabel(QStringLiteral("<a href=\"#\">Atualizar Captcha</a>"), frame);
    m_atualizar->setObjectName(QStringLiteral("lblAtualizarCaptcha"));
    m_atualizar->setAlignment(Qt::AlignCenter);
    // The link's href is never followed: any activation only asks the subclass for a new captcha.
    connect(m_atualizar, &QLabel::linkActivated, this, [this] { AtualizarCaptcha(); });
    fl->addWidget(m_atualizar);
    l->addWidget(frame);
}

void TfrmConsultaDocumento::adicionaCaptcha(QVBoxLayout *l)
{
    m_semCaptcha = new QLabel(QStringLiteral("Este serviço não pede captcha: clique em Consultar."), this);
    m_semCaptcha->setObjectName(QStringLiteral("lblSemCaptcha"));
    // Stays hidden until mostraCaptcha is told that the service asks no captcha.
    m_semCaptcha->setVisible(false);
    l->addWidget(m_semCaptcha);
    m_lblCaptcha = new QLabel(QStringLiteral("Digite o Captcha"), this);
    l->addWidget(m_lblCaptcha);
    m_captcha = new QLineEdit(this);
    m_captcha->setObjectName(QStringLiteral("edtCaptcha"));
    m_captcha->setMaxLength(20);
    l->addWidget(m_captcha);
}

void TfrmConsultaDocumento::adicionaConsultar(QVBoxLayout *l)
{
    m_consultar = new QPushButton(QStringLiteral("Consultar"), this);
    m_consultar->setObjectName(QStringLiteral("btnConsultar"));
    // Kept from becoming the dialog's default button when it takes focus.
    m_consultar->setAutoDefault(false);
    connect(m_consultar, &QPushButton::clicked, this, [this] { Consultar(); });
    l->addWidget(m_consultar);
}

void TfrmConsultaDocumento::iniciaAtualizacao(std::function<void()> f)
{
    // The dialog owns the timer, and agendaAtualizacao needs it to exist, so this method must run
    // first.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, std::move(f));
}

void TfrmConsultaDocumento::agendaAtualizacao()
{
    m_timer->start();
}

bool TfrmConsultaDocumento::mostraCaptcha(bool pede, const std::function<tramel::web::CaptchaResult()> &busca)
{
    m_imagem->parentWidget()->setVisible(pede);
    m_lblCaptcha->setVisible(pede);
    m_captcha->setVisible(pede);
    m_semCaptcha->setVisible(!pede);
    // The box is cleared before the early return, so text typed for one service never carries over
    // when the captcha is switched off.
    m_captcha->clear();
    if (!pede)
        return false;
    const tramel::web::CaptchaResult r = busca();
    // On a failed fetch the old picture is removed rather than left on screen, and the message
    // shown is the one the result carries.
    if (!r.ok) {
        m_imagem->clear();
        tramel::ui::showMessage(r.errorMessage);
    } else {
        m_imagem->setPixmap(QPixmap::fromImage(r.image));
    }
    m_captcha->setFocus();
    return true;
}

bool TfrmConsultaDocumento::captchaFaltando(bool pede)
{
    // True only when a captcha is asked for and the box holds nothing but whitespace; for example
    // "  " counts as missing.
    if (!pede || !m_captcha->text().trimmed().isEmpty())
        return false;
    tramel::ui::showMessage(tramel::web::kCaptchaVazio);
    m_captcha->setFocus();
    return true;
}

bool TfrmConsultaDocumento::registroEditavel(ClientDataSet *cds)
{
    if (!cds || !cds->active())
        return false;
    // A null or closed dataset gives false. An active one already in Insert or Edit is accepted as
    // it is; one in Browse is switched with edit(), and that call's result decides.
    return cds->state() != ClientDataSet::State::Browse || cds->edit();
}

} // namespace tramel::registrations
