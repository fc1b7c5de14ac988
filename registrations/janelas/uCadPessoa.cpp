/*
 * Adds to the registration pattern what person forms share: their own save, document checks,
 * postal-code and state handling, municipality pickers, and the standard address and phone panels.
 * The constructor reroutes the save button to Salvar. Salvar writes the boxes into the record,
 * validates, keys new records, posts and applies, and on failure keeps the record in edit.
 * Focus-in actions are stored per widget in m_entradas and fired by eventFilter during an edit.
 * The same filter commits text boxes on focus-out so that the exit checks read current values.
 */
#include "registrations/janelas/uCadPessoa.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/text/Documents.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/FieldLink.h"
#include "platform/ui/FormRegistry.h"
#include "registrations/janelas/uConsultaCNPJ.h"
#include "registrations/janelas/uConsultaCPF.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QPushButton>

namespace tramel::registrations {

using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

TfrmCadPessoa::TfrmCadPessoa(const ConfigCadastro &cfg, const QString &falhaAlterar, bool marcaCancelar,
                             QWidget *parent)
    : TfrmCadastroBase(cfg, parent), m_falhaAlterar(falhaAlterar)
{
    // Every clicked connection from the save button to this form is dropped first, so the base's
    // save handler stops running and only Salvar answers.
    disconnect(BB_GRAVAR, &QPushButton::clicked, this, nullptr);
    connect(BB_GRAVAR, &QPushButton::clicked, this, [this] { Salvar(); });
    if (marcaCancelar)
        connect(BB_CANCELAR, &QPushButton::pressed, this, [this] { Tipo = QStringLiteral("Cancelar"); });
}

bool TfrmCadPessoa::Salvar()
{
    ClientDataSet *c = m_cfg.cds;
    // Each step must pass before the next: the boxes are written into the record, then the pending
    // checks run, then the form's own validation.
    if (!c || !editando())
        return false;
    if (!tramel::widgets::FieldLink::updateRecord(c))
        return false;
    if (!ChecaPendentes())
        return false;
    if (!ValidaGravacao())
        return false;
    // A record counts as new by the Tipo mark or by the Insert state. A new record gets the insert
    // failure text, and an edited one gets the text given to the constructor.
    const bool novo = Tipo == QLatin1String("Insert") || c->state() == ClientDataSet::State::Insert;
    const QString falha = novo ? textos::kFalhaGravar : m_falhaAlterar;
    if (novo) {
        // The key comes from the configured table and field before posting. Zero or less fails and
        // leaves the record unposted, with focus on save.
        const qint64 chave = DM->NovaChave(m_cfg.tabelaChave, m_cfg.campoChave);
        if (chave <= 0) {
            ui::showMessage(falha);
            foca(BB_GRAVAR);
            return false;
        }
        c->fieldByName(m_cfg.campoChave).setValue(chave);
    }
    if (!c->post())
        return false;
    // Any positive count from applyUpdates is treated as a failed save; zero goes on to the
    // re-read.
    if (c->applyUpdates(0) > 0) {
        // The record stays pending and in edit, for a correction or Cancelar.
        c->edit();
        ui::showMessage(falha);
        GerenciaBotoes();
        foca(BB_GRAVAR);
        return false;
    }
    // Releitura defaults to true, so the saved record is read back by its key. AposGravar then
    // passes the new-or-edited flag to AposSalvar.
    if (Releitura())
        ReleGravado(c->fieldByName(m_cfg.campoChave).value());
    GerenciaBotoes();
    AposGravar(novo);
    return true;
}

void TfrmCadPessoa::AposGravar(bool novo)
{
    AposSalvar(novo);
}

bool TfrmCadPessoa::ChecaDocumento(DBEdit *box, const RegraDocumento &regra)
{
    ClientDataSet *c = m_cfg.cds;
    // A bound box is read from its field, trimmed; an unbound box from its shown text. For
    // example, "000.000.000-00" gives eleven zero digits, so zeros is true.
    const QString texto = box->field() ? box->field()->asString().trimmed() : box->valueText();
    const QString digitos = tramel::text::onlyDigits(texto);
    const bool zeros = !digitos.isEmpty() && digitos.count(QLatin1Char('0')) == digitos.size();
    // Several records may carry the all-zeros number ("no document").
    if (Tipo == QLatin1String("Insert") && !digitos.isEmpty() && !zeros) {
        QString codigo, nome;
        if (procuraDuplicado(regra.sqlDuplicado, texto, &codigo, &nome)) {
            ui::showMessage(mensagemDuplicado(regra.tituloDuplicado, codigo, nome));
            // When the rule discards duplicates, the new record is cancelled and the exit is
            // accepted, since no record is left to check. Otherwise the focus goes back to the
            // box.
            if (regra.descartaDuplicado) {
                Cancelar();
                return true;
            }
            foca(box);
            return false;
        }
    }
    // Without exigeDigitos, an empty text goes on to the check-digit test below. The all-zero
    // number also reaches that test.
    if (regra.exigeDigitos && digitos.isEmpty()) {
        ui::showMessage(kNenhumNumero);
        foca(box);
        return false;
    }
    const bool cnpj = regra.tipo == Documento::Cnpj;
    if (!(cnpj ? tramel::text::cnpjValido(texto) : tramel::text::cpfValido(texto))) {
        ui::showMessage(cnpj ? kCnpjInvalido : kCpfInvalido);
        foca(box);
        return false;
    }
    Q_UNUSED(c);
    return true;
}

ResultadoCep TfrmCadPessoa::SaiCep(
    const std::function<ResultadoCep(ClientDataSet *, const tramel::web::CepResult &)> &regra)
{
    ClientDataSet *c = m_cfg.cds;
    // Only a code the user changed is looked up again.
    if (campoSaindo() && !mudouDesdeEntrada(campoSaindo()))
        return ResultadoCep::Ignorado;
    // When no box is being left, as in a direct call, the change check above is skipped and the
    // code is always looked up.
    const QString cep = lerTexto(c, QStringLiteral("CEP"));
    tramel::web::CepResult r;
    ResultadoCep res = consultaCep(cep, &r);
    // Any result other than ComEstado returns without touching the state-box lock. Only an address
    // with a state goes through regra, and the lock follows regra's answer.
    if (res != ResultadoCep::ComEstado)
        return res;
    res = regra(c, r);
    bloqueiaUF(res == ResultadoCep::ComEstado);
    return res;
}

bool TfrmCadPessoa::SaiEstadoPara(QWidget *proximo, const QString &campoUf, const QString &campoCidade, bool comDDD)
{
    // A state box locked by the postal-code lookup accepts the exit at once.
    if (!cbUF->isEnabled())
        return true;
    // A state left as it was, with its municipality, asks nothing again.
    if (campoSaindo() == cbUF && !mudouDesdeEntrada(cbUF) && !lerTexto(cds(), campoUf).trimmed().isEmpty()
        && !lerTexto(cds(), QStringLiteral("CODIGO_MUNIC")).trimmed().isEmpty())
        return true;
    // The focus moves on only when a municipality was picked. The exit is refused only while the
    // state is empty, so dismissing the picker with a state set still lets the user leave.
    if (CidadePorEstado(campoUf, campoCidade, comDDD))
        foca(proximo);
    return !lerTexto(cds(), campoUf).trimmed().isEmpty();
}

bool TfrmCadPessoa::CidadePorEstado(const QString &campoUf, const QString &campoCidade, bool comDDD)
{
    ClientDataSet *c = m_cfg.cds;
    const QString uf = lerTexto(c, campoUf).trimmed();
    if (uf.isEmpty()) {
        ui::showMessage(QStringLiteral("Informe o Estado"));
        if (cbUF)
            foca(cbUF);
        return false;
    }
    // With DDD, the city dataset is closed, given the state and reopened, so the search lists that
    // state's municipalities with their DDD.
    if (!comDDD)
        return EscolheMunicipio(c, uf, campoCidade);
    ClientDataSet *lista = nullptr;
    {
        lista = DM->cdsPesquisaCidade;
        lista->close();
        lista->paramByName(QStringLiteral("UF")).setValue(uf);
        if (!lista->open())
            return false;
    }
    // Nothing is written when the picker is dismissed, the list is empty, or the record left edit
    // mode. Otherwise code, name and DDD are copied.
    if (!Pesquisa(lista, {QStringLiteral("NOME"), QStringLiteral("UF")}, {}, {0, 0}, QString(), QString(), QString(),
                  QString(), QStringLiteral("Municipios"), QString())
        || lista->isEmpty())
        return false;
    if (!editando())
        return false;
    gravaTexto(c, QStringLiteral("CODIGO_MUNIC"), lista->fieldByName(QStringLiteral("CODIGO_MUNIC")).asString());
    gravaTexto(c, campoCidade, lista->fieldByName(QStringLiteral("NOME")).asString());
    gravaTexto(c, QStringLiteral("DDD"), lista->fieldByName(QStringLiteral("DDD")).asString());
    return true;
}

tramel::widgets::DBComboBox *TfrmCadPessoa::comboUF(QWidget *panel, const QString &rotulo, const QString &campo,
                                                    const QString &objectName)
{
    auto *cb = new tramel::widgets::DBComboBox(m_cfg.ds, campo, panel);
    cb->setObjectName(objectName);
    cb->setItems(siglasUF());
    adicionaLinha(panel, rotulo, cb);
    // The last state box created becomes cbUF, the one that bloqueiaUF, SaiEstadoPara and the
    // focus moves act on.
    cbUF = cb;
    return cb;
}

void TfrmCadPessoa::bloqueiaUF(bool bloqueia)
{
    if (cbUF)
        cbUF->setEnabled(!bloqueia);
}

bool TfrmCadPessoa::SaiCepPara(
    const std::function<ResultadoCep(ClientDataSet *, const tramel::web::CepResult &)> &regra, QWidget *comEstado)
{
    const ResultadoCep r = SaiCep(regra);
    // The result is always true, so the postal-code exit is never refused. Results other than the
    // two below move no focus.
    if (r == ResultadoCep::ComEstado)
        foca(comEstado);
    else if (r == ResultadoCep::SemEstado)
        foca(cbUF);
    return true;
}

bool EscolheMunicipio(ClientDataSet *cds, const QString &uf, const QString &campoCidade)
{
    if (!DM->AbreDinamica(QStringLiteral("SELECT M.CODIGO_MUNIC, M.NOME, M.UF FROM TB_MUNICIPIOS M WHERE M.UF = :UF"),
                          {uf}))
        return false;
    ClientDataSet *lista = DM->cdsDinamica;
    lista->fieldByName(QStringLiteral("NOME")).setDisplayLabel(QStringLiteral("Municipios"));
    lista->fieldByName(QStringLiteral("UF")).setDisplayLabel(QStringLiteral("Estado"));
    if (!Pesquisa(lista, {QStringLiteral("NOME"), QStringLiteral("UF")}, {}, {0, 0}, QString(), QString(), QString(),
                  QString(), QStringLiteral("Municipios"), QString())
        || lista->isEmpty())
        return false;
    // Unlike CidadePorEstado, this checks the passed dataset's own state and writes no DDD.
    const auto st = cds->state();
    if (st != ClientDataSet::State::Edit && st != ClientDataSet::State::Insert)
        return false;
    gravaTexto(cds, QStringLiteral("CODIGO_MUNIC"), lista->fieldByName(QStringLiteral("CODIGO_MUNIC")).asString());
    gravaTexto(cds, campoCidade, lista->fieldByName(QStringLiteral("NOME")).asString());
    return true;
}

DBEdit *TfrmCadPessoa::caixaDocumento(QWidget *painel, const QString &rotulo, const QString &nomeCampo,
                                      const QString &objectName, const QString &nomeBotao, QToolButton **botao,
                                      QWidget **linha)
{
    // The box and its button share one margin-free row, and the box takes the stretch. `botao` is
    // always written through, while `linha` is optional.
    auto *doc = new QWidget(painel);
    auto *dl = new QHBoxLayout(doc);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *e = new DBEdit(m_cfg.ds, nomeCampo, doc);
    e->setObjectName(objectName);
    *botao = new QToolButton(doc);
    (*botao)->setObjectName(nomeBotao);
    (*botao)->setText(QStringLiteral("..."));
    dl->addWidget(e, 1);
    dl->addWidget(*botao);
    adicionaLinha(painel, rotulo, doc);
    if (linha)
        *linha = doc;
    return e;
}

void TfrmCadPessoa::consultaCnpj(const QString &chamador, QWidget *foco)
{
    // The CNPJ lookup moves the focus only when a target is given; the CPF lookup moves it on any
    // accepted dialog.
    if (!editando())
        return;
    TfrmConsultaCNPJ dlg(this);
    dlg.ClienteFornecedor = chamador;
    if (tramel::ui::execModal(&dlg) == QDialog::Accepted && foco)
        foca(foco);
}

void TfrmCadPessoa::consultaCpf(const QString &chamador, QWidget *foco)
{
    if (!editando())
        return;
    TfrmConsultaCPF dlg(this);
    dlg.ClienteVendedor = chamador;
    if (tramel::ui::execModal(&dlg) == QDialog::Accepted)
        foca(foco);
}

void TfrmCadPessoa::painelEndereco()
{
    QFrame *p = pnlEndereco = novoPainel(QStringLiteral("pnlEndereco"));
    corpo()->addWidget(p);
    edtCEP = campo(QStringLiteral("Cep"), QStringLiteral("CEP"), QStringLiteral("edtCEP"), false, p);
    comboUF(p, QStringLiteral("UF"), QStringLiteral("UF"), QStringLiteral("cbUF"));
    edtCODIGO_MUNIC = campo(QStringLiteral("Cód Cidade"), QStringLiteral("CODIGO_MUNIC"), QStringLiteral("edtCODIGO_MUNIC"),
                            true, p);
    edtCIDADE = campo(QStringLiteral("Nome da Cidade"), QStringLiteral("CIDADE"), QStringLiteral("edtCIDADE"), true, p);
    edtENDERECO = campo(QStringLiteral("Logradouro(Endereço)"), QStringLiteral("ENDERECO"), QStringLiteral("edtENDERECO"),
                        false, p);
    edtNUMERO = campo(QStringLiteral("Número"), QStringLiteral("NUMERO"), QStringLiteral("edtNUMERO"), false, p);
    edtCOMPLEMENTO = campo(QStringLiteral("Complemento"), QStringLiteral("COMPLEMENTO"), QStringLiteral("edtCOMPLEMENTO"),
                           false, p);
    edtBAIRRO = campo(QStringLiteral("Bairro"), QStringLiteral("BAIRRO"), QStringLiteral("edtBAIRRO"), false, p);
}

void TfrmCadPessoa::painelTelefones(const QString &rotuloTelefone)
{
    QFrame *p = pnlTelefones = novoPainel(QStringLiteral("pnlTelefones"));
    corpo()->addWidget(p);
    edtTELEFONE = campo(rotuloTelefone, QStringLiteral("TELEFONE"), QStringLiteral("edtTELEFONE"), false, p);
    edtCELULAR = campo(QStringLiteral("Celular"), QStringLiteral("CELULAR"), QStringLiteral("edtCELULAR"), false, p);
    edtWHATSAPP = campo(QStringLiteral("WhatsApp"), QStringLiteral("WHATSAPP"), QStringLiteral("edtWHATSAPP"), false, p);
    // The main phone gets the mobile mask only while it is empty, so a stored landline keeps its
    // shape on entry.
    campoTelefone(edtTELEFONE, QStringLiteral("TELEFONE"), true);
    DBEdit *celular = edtCELULAR, *whatsapp = edtWHATSAPP;
    aoEntrar(celular, [celular] { celular->setEditMask(QStringLiteral("(##)#####-####")); });
    // Every focus-in during an edit overwrites WhatsApp with the current mobile number, even when
    // it already held another value.
    aoEntrar(whatsapp, [this, whatsapp] {
        gravaTexto(cds(), QStringLiteral("WHATSAPP"), lerTexto(cds(), QStringLiteral("CELULAR")));
        whatsapp->setEditMask(QStringLiteral("(##)#####-####"));
    });
}

void TfrmCadPessoa::campoTelefone(DBEdit *box, const QString &campo, bool soVazio, bool comDDD)
{
    const QString celular = comDDD ? QStringLiteral("(##)#####-####") : QStringLiteral("#####-####");
    aoEntrar(box, [this, box, campo, soVazio, celular] {
        if (!soVazio || lerTexto(cds(), campo).isEmpty())
            box->setEditMask(celular);
    });
    aoSair(box, [this, box, campo, comDDD] {
        if (!editando())
            return true;
        const QString digitos = tramel::text::onlyDigits(lerTexto(cds(), campo));
        // With DDD, ten digits split 2-4-4. Without it, eight digits split 4-4, so 34567890
        // becomes "3456-7890". The mask is set before the write so the refreshed box shows the
        // value in its shape. Other lengths stay as typed.
        if (digitos.size() == (comDDD ? 10 : 8)) {
            const QString fixo = comDDD ? QStringLiteral("(%1)%2-%3").arg(digitos.left(2), digitos.mid(2, 4), digitos.mid(6))
                                        : QStringLiteral("%1-%2").arg(digitos.left(4), digitos.mid(4));
            box->setEditMask(comDDD ? QStringLiteral("(##)####-####") : QStringLiteral("####-####"));
            gravaTexto(cds(), campo, fixo);
            box->refresh();
        }
        return true;
    });
}

void TfrmCadPessoa::aoEntrar(QWidget *w, std::function<void()> f)
{
    // A second call for the same widget replaces its action, because the hash keeps one per key.
    m_entradas.insert(w, std::move(f));
    w->installEventFilter(this);
}

bool TfrmCadPessoa::eventFilter(QObject *o, QEvent *e)
{
    // The exit checks read the record: what is typed into a text box goes
    // into its field before they run (the box itself would write it only
    // after the filters).
    if (e->type() == QEvent::FocusOut && editando()) {
        auto *ed = qobject_cast<DBEdit *>(o);
        if (ed && ed->field() && tramel::dataset::isTextType(ed->field()->type()))
            ed->commit();
    }
    // Entry actions run only during an edit, after the commit above. The event always goes on to
    // the base filter.
    if (e->type() == QEvent::FocusIn) {
        auto *w = qobject_cast<QWidget *>(o);
        auto it = m_entradas.constFind(w);
        if (it != m_entradas.constEnd() && editando())
            (*it)();
    }
    return TfrmCadastroBase::eventFilter(o, e);
}

} // namespace tramel::registrations
