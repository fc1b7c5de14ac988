/*
 * Builds the shared parts of the payables windows and their behaviour. These are the field
 * definitions for title rows, opening a ClientDataSet on '?' statements, masked date boxes and
 * their reading, and code boxes that look up a client or group in DM's datasets and fall back to
 * the Pesquisa search. Event filters parented to their widgets make drop-downs fill on entry and
 * make code boxes search on Space and look up on leave. criaFiltroGrupo assembles these into a
 * grid that the calling window places in its own layout.
 */
#include "payables/janelas/JanelaContas.h"

#include "platform/dataset/Instrucoes.h"

#include <QComboBox>
#include <QEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

namespace tramel::payables {

using namespace tramel::dataset::fd;
using tramel::dataset::ClientDataSet;

// Every date column shares the mask in dm, and ID_CONTAS_PAGAR is the only field marked as key.
tramel::dataset::FieldDefs camposContas()
{
    const QString dm = QStringLiteral("##/##/####");
    return {integer("ID_CONTAS_PAGAR").key().label("Código"),
            integer("ID_PRODUCAO"),
            integer("ID_CLIENTE").label("Cód.Cli"),
            integer("ID_PLANO_PAGAMENTO"),
            integer("ID_USUARIO"),
            integer("ID_LOJA"),
            integer("ID_FORNECEDOR").label("Cód.For"),
            integer("ID_FORN_REM").label("Cód.For Rem"),
            date("DT_EMISSAO").label("Data Emissão").mask(dm),
            date("DT_VENCIMENTO").label("Data Venc").mask(dm),
            date("DT_PAGAMENTO").label("Data Pag").mask(dm),
            integer("QT_DIAS").label("Qt. Dias"),
            integer("QT_DIAS_ATRAZO").label("Dias Atrazo"),
            integer("QT_PARCELA").label("Qt. Parc"),
            string("NR_DOC", 15).label("Nº Doc"),
            money("VL_COMPRA").label("Vl.Compra"),
            money("VL_PARCELA").label("Vl.Parcela"),
            string("NR_PARCELA", 10).label("Nº Parcela"),
            fixedChar("STATUS", 1).label("Status"),
            integer("NR_NOTA_FISCAL").label("Nº NF"),
            integer("NR_NF_REMESSA").label("Nº NF Remessa"),
            fixedChar("TP_MOV", 1).label("Tipo Mov"),
            string("ORIGEM", 20).label("ORIGEM"),
            numeric("VL_PAGO", 18, 3).format(QStringLiteral("###,###0.00")).label("Vl. Pago"),
            string("OBS", 255).label("Observação"),
            string("DESCRICAO_PAGAMENTO", 50).joined().label("Forma Pagamento"),
            string("CLIENTE", 50).joined().label("Cliente"),
            string("FORNECEDOR", 50).joined().label("Fornecedor"),
            string("FORN_REMESSA", 50).joined().label("Fornecedor Remessa"),
            string("NOME_USUARIO", 50).joined().label("Usuário"),
            string("EMPRESA", 35).joined().label("Empresa"),
            bigint("DIAS_ATRASO").joined().label("Dias Atraso")};
}

// Closing first lets the command text change. Values bind by position, so any beyond the parameter
// count are dropped, and missing ones leave the later parameters as they were.
bool abreComValores(ClientDataSet *cds, const QString &sql, const QVariantList &valores)
{
    cds->close();
    cds->setCommandText(tramel::dataset::parametrosNomeados(sql));
    for (int i = 0; i < valores.size() && i < cds->params().count(); ++i)
        cds->params().at(i).setValue(valores.at(i));
    return cds->open();
}

QLineEdit *novaCaixaData(QWidget *parent, const QString &nome)
{
    // The shared masked box: however it is entered, typing starts at the
    // first empty position.
    auto *e = new tramel::widgets::DBEdit(parent);
    e->setObjectName(nome);
    e->setEditMask(QStringLiteral("!99/99/0000;1;_"));
    // The box is sized to one more digit than a full date, plus 16 pixels of margin.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}

EstadoData leData(const QLineEdit *caixa, QDate *data)
{
    const QString t = caixa->text();
    QString digitos = t;
    digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // If only mask separators and blanks are left, nothing was typed.
    if (digitos.isEmpty())
        return EstadoData::Vazia;
    bool ok = false;
    const QDate d = tramel::parseDate(t, &ok);
    // A parse alone is not enough; all eight digits are needed. "31/02/2024" fails the parse and
    // "01/04/24" has six digits, so both are Invalida. *data is written only for Valida.
    if (!ok || !d.isValid() || digitos.size() != 8)
        return EstadoData::Invalida;
    if (data)
        *data = d;
    return EstadoData::Valida;
}

// Accepts one to nine digits after trimming, so the value stays below 10^9. "  123 " gives 123
// with ok true, "" gives 0 with ok true, and "12a" or a ten-digit code gives 0 with ok false.
qint64 codigoDigitado(const QString &texto, bool *ok)
{
    const QString t = texto.trimmed();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    const bool valido = digitos.match(t).hasMatch();
    if (ok)
        *ok = t.isEmpty() || valido;
    return valido ? t.toLongLong() : 0;
}

namespace {

bool achaEm(ClientDataSet *cds, const QString &chave, qint64 codigo)
{
    if (!cds->active() && !cds->open())
        return false;
    // Code 0, which comes from a blank or invalid box, is never searched, so it takes the callers'
    // not-found path.
    return codigo != 0 && cds->locate(chave, codigo);
}

} // namespace

bool pesquisaCliente(QLineEdit *codigo, QLabel *nome)
{
    ClientDataSet *cds = DM->cdsCliente;
    // The dataset is closed and reopened so the search sees rows added since the last read.
    cds->close();
    cds->open();
    // A false search result or an empty client dataset returns false before either box is written.
    if (!Pesquisa(cds, {QStringLiteral("R_SOCIAL"), QStringLiteral("ID_CLIENTE")},
                  {QStringLiteral("Nome do Cliente"), QStringLiteral("Código")}, {40, 10}, {}, {}, {}, {},
                  QStringLiteral("Cliente"), QStringLiteral("Cliente"))
        || cds->isEmpty())
        return false;
    codigo->setText(cds->fieldByName(QStringLiteral("ID_CLIENTE")).asString());
    nome->setText(cds->fieldByName(QStringLiteral("R_SOCIAL")).asString());
    return true;
}

bool localizaCliente(QLineEdit *codigo, QLabel *nome)
{
    ClientDataSet *cds = DM->cdsCliente;
    if (achaEm(cds, QStringLiteral("ID_CLIENTE"), codigoDigitado(codigo->text()))) {
        // The box is rewritten from the record, so a typed "007" becomes "7".
        codigo->setText(cds->fieldByName(QStringLiteral("ID_CLIENTE")).asString());
        nome->setText(cds->fieldByName(QStringLiteral("R_SOCIAL")).asString());
        return true;
    }
    tramel::registrations::AvisoAtencao(QStringLiteral("   Cliente Não Encontrado         "));
    if (!pesquisaCliente(codigo, nome)) {
        // Abandoning the search clears the code box but leaves the name label as it was.
        codigo->clear();
        return false;
    }
    return true;
}

bool pesquisaGrupo(QLineEdit *codigo, QLabel *nome, const QString &titulo, const QString &colunaNome)
{
    ClientDataSet *cds = DM->cdsGrupoEmpresa;
    cds->close();
    cds->open();
    const bool ok = Pesquisa(cds, {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("ID_GRUPO_EMPRESA")},
                             {colunaNome, QStringLiteral("Código")}, {40, 10}, {}, {}, {}, {}, titulo,
                             QStringLiteral("GrupoEmpresa"));
    if (!ok || cds->isEmpty())
        return false;
    codigo->setText(cds->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asString());
    nome->setText(cds->fieldByName(QStringLiteral("NOME_DO_GRUPO")).asString());
    return true;
}

bool localizaGrupo(QLineEdit *codigo, QLabel *nome, const QString &naoEncontrado, const QString &titulo,
                   const QString &colunaNome)
{
    ClientDataSet *cds = DM->cdsGrupoEmpresa;
    // Follows the same flow as localizaCliente, over the group dataset and its columns, with the
    // caller's warning text and search title.
    if (achaEm(cds, QStringLiteral("ID_GRUPO_EMPRESA"), codigoDigitado(codigo->text()))) {
        codigo->setText(cds->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).asString());
        nome->setText(cds->fieldByName(QStringLiteral("NOME_DO_GRUPO")).asString());
        return true;
    }
    tramel::registrations::AvisoAtencao(naoEncontrado);
    if (!pesquisaGrupo(codigo, nome, titulo, colunaNome)) {
        codigo->clear();
        return false;
    }
    return true;
}

void marcaFaltando(QWidget *w)
{
    // Replaces the widget's whole style sheet; nothing in this file restores it.
    w->setStyleSheet(QStringLiteral("background-color: yellow;"));
    w->setFocus();
}

void preencheLista(QComboBox *lista, ClientDataSet *cds)
{
    // Items are appended and the index is set to -1 even when reading fails. Column 0 becomes the
    // item data and column 1 the text.
    const bool lido = cds->active() ? cds->refresh() : cds->open();
    if (lido)
        for (int r = 0; r < cds->recordCount(); ++r)
            lista->addItem(cds->rowValue(r, 1).toString(), cds->rowValue(r, 0));
    lista->setCurrentIndex(-1);
}

namespace {

// Runs what the box's events ask for; a child of the box, so it goes with it.
class FiltroEventos : public QObject
{
public:
    // Parenting the filter to the target deletes it with the target. A true result from trata
    // swallows the event.
    FiltroEventos(QObject *alvo, std::function<bool(QEvent *)> trata) : QObject(alvo), m_trata(std::move(trata))
    {
        alvo->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override { return m_trata(e); }

private:
    std::function<bool(QEvent *)> m_trata;
};

} // namespace

void preencheAoEntrar(QComboBox *lista, ClientDataSet *cds)
{
    new FiltroEventos(lista, [lista, cds](QEvent *e) {
        // The check runs on every focus-in, so after the X button of criaFiltroGrupo empties the
        // list, the next entry fills it again.
        if (e->type() == QEvent::FocusIn && lista->count() == 0)
            preencheLista(lista, cds);
        return false;
    });
}

void ligaCodigo(QLineEdit *codigo, std::function<void()> pesquisa, std::function<void()> aoSair)
{
    new FiltroEventos(codigo, [codigo, pesquisa = std::move(pesquisa), aoSair = std::move(aoSair)](QEvent *e) {
        // Returning true keeps the space out of the box.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
            pesquisa();
            return true;
        }
        if (e->type() == QEvent::FocusOut && !codigo->text().trimmed().isEmpty())
            QMetaObject::invokeMethod(codigo, aoSair, Qt::QueuedConnection);
        return false;
    });
}

FiltroGrupo criaFiltroGrupo(QWidget *janela, const ConfigFiltroGrupo &c, tramel::dataset::ClientDataSet *fornecedores,
                            std::function<void()> aoSair, std::function<void()> localizar,
                            std::function<void()> imprimir)
{
    const auto botao = [janela](const QString &texto, const QString &nome) {
        auto *b = new QPushButton(texto, janela);
        b->setObjectName(nome);
        return b;
    };
    FiltroGrupo f;
    // The grid is created without a parent; it belongs to the window only once the caller adds it
    // to a layout.
    f.grade = new QGridLayout;
    f.edtCli = new QLineEdit(janela);
    f.edtCli->setObjectName(QStringLiteral("edtCli"));
    f.btnPesqGrupo = botao(QStringLiteral("..."), QStringLiteral("btnPesqGrupo"));
    f.lblCliente = new QLabel(c.textoNome, janela);
    f.lblCliente->setObjectName(QStringLiteral("lblCliente"));
    f.lista = new QComboBox(janela);
    f.lista->setObjectName(c.nomeLista);
    f.lista->setMinimumWidth(220);
    if (!c.nomeLimpar.isEmpty())
        f.limpar = botao(QStringLiteral("X"), c.nomeLimpar);
    f.BB_LOCALIZAR = botao(QStringLiteral("&Localizar"), QStringLiteral("BB_LOCALIZAR"));
    f.BB_IMPRIMIR = botao(QStringLiteral("&Imprimir"), QStringLiteral("BB_IMPRIMIR"));
    // livres is the last column before the buttons that the group name and the list may span. With
    // the default colunaBotoes 5 and a clear button, livres is 4, so the name takes column 3, the
    // list columns 1 to 3 and X column 4. Without X, livres is 5, the name spans columns 3 to 4
    // and the list columns 1 to 4.
    const int livres = c.colunaBotoes - (f.limpar ? 1 : 0);
    QGridLayout *g = f.grade;
    g->addWidget(new QLabel(c.rotuloGrupo, janela), 0, 0);
    g->addWidget(f.edtCli, 0, 1);
    g->addWidget(f.btnPesqGrupo, 0, 2);
    g->addWidget(f.lblCliente, 0, 3, 1, livres - 3);
    g->addWidget(new QLabel(c.rotuloFornecedor, janela), 1, 0);
    g->addWidget(f.lista, 1, 1, 1, livres - 1);
    if (f.limpar)
        g->addWidget(f.limpar, 1, livres);
    g->addWidget(f.BB_LOCALIZAR, 0, c.colunaBotoes);
    g->addWidget(f.BB_IMPRIMIR, 1, c.colunaBotoes);

    QLineEdit *codigo = f.edtCli;
    QLabel *nome = f.lblCliente;
    QComboBox *lista = f.lista;
    // The search result is ignored: the drop-down takes the focus whether or not a group was
    // chosen.
    const auto pesquisa = [codigo, nome, lista] {
        pesquisaGrupo(codigo, nome, QStringLiteral("Grupo Cliente"));
        lista->setFocus();
    };
    ligaCodigo(codigo, pesquisa, std::move(aoSair));
    preencheAoEntrar(lista, fornecedores);
    if (f.limpar)
        QObject::connect(f.limpar, &QPushButton::clicked, lista, [lista] { lista->clear(); });
    // Space in the code box and this button run the same search.
    QObject::connect(f.btnPesqGrupo, &QPushButton::clicked, janela, pesquisa);
    QObject::connect(f.BB_LOCALIZAR, &QPushButton::clicked, janela, std::move(localizar));
    QObject::connect(f.BB_IMPRIMIR, &QPushButton::clicked, janela, std::move(imprimir));
    return f;
}

bool saiGrupo(QLineEdit *codigo, QLabel *nome)
{
    // An empty box asks nothing, so leaving a blank filter never warns.
    if (codigo->text().trimmed().isEmpty())
        return false;
    return localizaGrupo(codigo, nome, kGrupoClienteNaoEncontrado, QStringLiteral("Grupo Cliente"));
}

QPushButton *barraSair(QDialog *janela, QBoxLayout *destino, QWidget *antes)
{
    auto *baixo = new QHBoxLayout;
    if (antes)
        baixo->addWidget(antes);
    // The stretch keeps antes on the left and Sair on the right.
    baixo->addStretch();
    auto *sair = new QPushButton(QStringLiteral("Sai&r"), janela);
    sair->setObjectName(QStringLiteral("BB_SAIR"));
    baixo->addWidget(sair);
    destino->addLayout(baixo);
    // Sair rejects the dialog, so an exec() call returns Rejected.
    QObject::connect(sair, &QPushButton::clicked, janela, &QDialog::reject);
    return sair;
}

bool fornecedorEscolhido(const QComboBox *lista, qint64 *id, QString *nome)
{
    // With no choice, *id and *nome are left untouched. id must be non-null, while nome may be
    // null.
    if (lista->currentIndex() < 0 || lista->currentText().isEmpty())
        return false;
    *id = lista->currentData().toLongLong();
    if (nome)
        *nome = lista->currentText();
    return true;
}

bool abreListagem(tramel::dataset::ClientDataSet *cds, const QString &sql, const QVariantList &valores)
{
    // A refused open returns false without a message here; only an empty result shows one.
    if (!abreComValores(cds, sql, valores))
        return false;
    if (cds->isEmpty()) {
        tramel::ui::showMessage(QStringLiteral("Nenhum Registro Encontrado."));
        // Closed so the window is not left holding an empty dataset.
        cds->close();
        return false;
    }
    return true;
}

} // namespace tramel::payables
