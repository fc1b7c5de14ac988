/*
 * Reactivation dialog shared by three document kinds: m_tipo selects the title, the item query and
 * the list columns through configReativacao and the local itens helper. A document is reached
 * either by typing its number and pressing "&Pesquisar" (falling back to the list when nothing
 * matches) or straight from the list with the space bar. Loading one fills the header line and the
 * grid and enables "Reativar Nota Fiscal". Reativa then does the work, and a success clears the
 * window for the next number. m_doc is the only state between calls: limpa resets it, and Reativar
 * refuses while its id is zero.
 */
#include "production/janelas/uReativa.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/ui/Messages.h"
#include "production/janelas/Escolha.h"
#include "platform/dataset/Instrucoes.h"

using namespace tramel;
using namespace tramel::production;
namespace tx = tramel::production::textosReativa;

namespace {

// Items of the document found, for the grid: the columns of its kind.
QPair<QStringList, QList<QVector<QVariant>>> itens(TipoReativacao tipo, qint64 id)
{
    QStringList titulos;
    QString sql;
    // Each kind pairs its column titles with a SELECT of the same column count and order. carrega
    // takes the grid's width from the titles and fills cells by position, so the two must stay in
    // step.
    switch (tipo) {
    case TipoReativacao::Producao:
        titulos = {"Cód. Mat-Prima", "Matéria-Prima", "Quant", "Vl. Unit", "Vl. Total"};
        sql = "SELECT IP.ID_MATERIA_PRIMA, M.NOME_MATERIA, IP.QUANT_FATURADO, IP.VL_UNIT, IP.VL_TOTAL"
              " FROM TB_ITEM_PRODUCAO IP LEFT OUTER JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = IP.ID_MATERIA_PRIMA)"
              " WHERE IP.ID_PRODUCAO = ? ORDER BY IP.ID_ITEM_PRODUCAO";
        break;
    case TipoReativacao::Remessa:
        titulos = {"Cód.Artigo", "Artigo", "Quant Fat", "Vl.Unit", "Total", "Nº Nota Fiscal", "Nº NF Remessa"};
        sql = "SELECT IR.ID_ARTIGO, A.NOME_ARTIGO, IR.QUANT_FATURADO, IR.VL_UNIT, IR.VL_TOTAL, IR.NR_NOTA_FISCAL,"
              " IR.NR_NF_REMESSA FROM TB_ITEM_REMESSA_PRODUCAO IR LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IR.ID_ARTIGO)"
              " WHERE IR.ID_REMESSA = ? ORDER BY IR.ID_ITEM_REMESSA";
        break;
    case TipoReativacao::Programacao:
        // the programming's own items, by its own key
        titulos = {"Cód. Artigo", "Nome Artigo", "Composição", "Largura", "Gramatura", "Cor", "Rolos", "Peso",
                   "Cód. Estampa", "Cód. Variante"};
        sql = "SELECT IP.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA, CC.DESCRICAO, IP.QUANT,"
              " IP.PESO, IP.COD_ESTAMPA, IP.COD_VARIANTE FROM TB_ITEM_PRG IP"
              " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO) JOIN TB_CORES CC ON (CC.ID_CORES = IP.ID_CORES)"
              " WHERE IP.ID_PRG_TINTURARIA = ? ORDER BY IP.ID_ITEM_PRG";
        break;
    }
    // The single parameter binds the document id to the one placeholder each query has. Rows come
    // back as value vectors in SELECT order.
    const auto linhas = tramel::dataset::emLeitura(TDM::connectionName(), [&](tramel::dataset::Instrucoes &t) { return t.linhas(sql, {id}); });
    return {titulos, linhas};
}

QString texto(const QVariant &v)
{
    // Decimal values get thousands grouping and three decimals. Everything else is shown trimmed,
    // which removes the padding of fixed-width text columns.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return formatFloat(QStringLiteral("###,###0.000"), v.value<Decimal>());
    return v.toString().trimmed();
}

} // namespace

TfrmReativa::TfrmReativa(TipoReativacao tipo, QWidget *parent) : QDialog(parent), m_tipo(tipo)
{
    const ConfigReativacao &c = configReativacao(tipo);
    // Drops the first four characters of the configured class name, so a name like
    // TfrmReativaRemessa yields the object name frmReativaRemessa.
    setObjectName(QStringLiteral("frm") + c.classe.mid(4));
    setWindowTitle(c.titulo);
    setWindowFlag(Qt::FramelessWindowHint);
    // Closing only hides the dialog, so the caller can still read documento() after the window is
    // shut.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *raiz = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    lblTitulo = new QLabel(c.titulo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    topo->addWidget(lblTitulo);
    topo->addStretch();
    auto *fechar = new QPushButton(QStringLiteral("X"));
    fechar->setObjectName(QStringLiteral("btnFechar"));
    topo->addWidget(fechar);
    raiz->addLayout(topo);
    auto *busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Nº Nota Fiscal")));
    edtPesquisa = new QLineEdit;
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // The filter lets eventFilter turn the space bar into the list, since no document number
    // contains a space.
    edtPesquisa->installEventFilter(this);
    busca->addWidget(edtPesquisa);
    BB_PESQUISAR = new QPushButton(QStringLiteral("&Pesquisar"));
    BB_PESQUISAR->setObjectName(QStringLiteral("BB_PESQUISAR"));
    busca->addWidget(BB_PESQUISAR);
    raiz->addLayout(busca);
    lblCabecalho = new QLabel;
    lblCabecalho->setObjectName(QStringLiteral("lblCabecalho"));
    raiz->addWidget(lblCabecalho);
    gridItens = new QTableWidget;
    gridItens->setObjectName(QStringLiteral("gridItens"));
    gridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(gridItens);
    SB_REATIVAR = new QPushButton(QStringLiteral("Reativar Nota Fiscal"));
    SB_REATIVAR->setObjectName(QStringLiteral("SB_REATIVAR"));
    SB_REATIVAR->setEnabled(false);
    raiz->addWidget(SB_REATIVAR);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    connect(BB_PESQUISAR, &QPushButton::clicked, this, &TfrmReativa::Pesquisar);
    connect(SB_REATIVAR, &QPushButton::clicked, this, &TfrmReativa::Reativar);
    // Return only moves focus to the button. The search runs when the button is activated.
    connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { BB_PESQUISAR->setFocus(); });
}

void TfrmReativa::limpa()
{
    // Resetting m_doc to a default document makes id zero, which is what Reativar checks.
    m_doc = DocumentoReativar();
    lblCabecalho->clear();
    gridItens->clear();
    gridItens->setRowCount(0);
    // Columns drop to zero because each kind has its own column set, and the next carrega rebuilds
    // them.
    gridItens->setColumnCount(0);
    SB_REATIVAR->setEnabled(false);
}

void TfrmReativa::carrega(const DocumentoReativar &d)
{
    m_doc = d;
    lblCabecalho->setText(QStringLiteral("Código %1   Nº Nota Fiscal %2   %3").arg(d.id).arg(d.numero).arg(d.fornecedor));
    const auto [titulos, linhas] = itens(m_tipo, d.id);
    // The column count comes from the titles, so a row wider than the titles would have its extra
    // cells dropped by the table.
    gridItens->setColumnCount(int(titulos.size()));
    gridItens->setHorizontalHeaderLabels(titulos);
    gridItens->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size(); ++c)
            gridItens->setItem(r, c, new QTableWidgetItem(texto(linhas[r][c])));
    // Enabled only here and disabled in limpa, so the button is live exactly while a document is
    // loaded.
    SB_REATIVAR->setEnabled(true);
}

bool TfrmReativa::Pesquisar()
{
    // Clearing first means a search that finds nothing leaves no earlier document ready to be
    // reactivated.
    limpa();
    const QString digitado = edtPesquisa->text().trimmed();
    if (!digitado.isEmpty()) {
        const auto achados = DocumentosFinalizados(m_tipo, digitado);
        if (!achados.isEmpty()) {
            // When several finalized documents share the typed number, the first one returned is
            // taken.
            carrega(achados.first());
            return true;
        }
    }
    // Empty text and an unknown number take the same path: the message, then the list. The result
    // is whatever Lista returns.
    tramel::ui::showMessage(tx::kNaoEncontrada);
    return Lista();
}

bool TfrmReativa::Lista()
{
    limpa();
    // The picker shows number and second column and returns the ID column of the chosen row, or
    // nothing when cancelled.
    const auto escolhido = Escolhe(SqlListaFinalizados(m_tipo), {},
                                   {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("FORNECEDOR")},
                                   {QStringLiteral("Nº Nota Fiscal"), configReativacao(m_tipo).segundaColuna},
                                   tx::kTituloLista, QStringLiteral("ID"));
    if (!escolhido)
        return false;
    // The chosen id is matched against a fresh list of finalized documents of this kind. If the
    // document is no longer finalized, nothing loads and false is returned.
    for (const DocumentoReativar &d : DocumentosFinalizados(m_tipo)) {
        if (d.id == escolhido->toLongLong()) {
            // The number is written back into the search box, so the box agrees with the document
            // shown.
            edtPesquisa->setText(QString::number(d.numero));
            carrega(d);
            return true;
        }
    }
    return false;
}

bool TfrmReativa::Reativar()
{
    if (!m_doc.id)
        return false;
    // Nothing is sent to Reativa without the user's confirmation.
    if (!tramel::ui::confirm(tx::kPergunta))
        return false;
    const Resultado r = Reativa(m_tipo, m_doc.id);
    // The service's message is shown whether it succeeded or not. Only a success clears the
    // window.
    tramel::ui::showMessage(r.mensagem);
    if (!r.ok)
        return false;
    limpa();
    edtPesquisa->clear();
    edtPesquisa->setFocus();
    return true;
}

bool TfrmReativa::eventFilter(QObject *o, QEvent *e)
{
    if (o == edtPesquisa && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        // Returning true swallows the key, so no space reaches the text.
        Lista();
        return true;
    }
    return QDialog::eventFilter(o, e);
}
