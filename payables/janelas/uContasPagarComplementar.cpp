/*
 * Shows a note's complementary instalments and lets the operator add, edit and delete them. It
 * also edits the real unit value of the note's items. Recarrega re-reads the totals, the note's
 * "D" titles, its "F" titles and its items, and keeps each grid's rows lined up with an id list.
 * Incluir and Alterar put the window in Insert or Edit mode through Tipo and fill the payment
 * panel; leaving the amount box calls Salvar, which writes the title and starts the next insert
 * until the count planned on the selected "D" title is reached, then checks the totals.
 * GerenciaBotoes derives every button's state from Tipo and from whether "F" titles exist.
 * registraComplementares registers one window factory per member, and AbreComplementar opens it
 * only when it is registered, not already open and not refused.
 */
#include "payables/janelas/uContasPagarComplementar.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/NumberBox.h"

using namespace tramel;
using namespace tramel::payables;
namespace tx = tramel::payables::textosCompl;

namespace {

// Runs sql with the positional values v through emLeitura on TDM's connection and returns every
// row as a vector of column values.
QList<QVector<QVariant>> le(const QString &sql, const QVariantList &v)
{
    return tramel::dataset::emLeitura(TDM::connectionName(),
                                      [&](tramel::dataset::Instrucoes &t) { return t.linhas(sql, v); });
}

// Decimal is matched by its exact meta type and formatted with fmt, which defaults to three
// decimals; dates go through formatDate; anything else becomes its trimmed string.
QString texto(const QVariant &v, const QString &fmt = QStringLiteral("###,###0.000"))
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return formatFloat(fmt, v.value<Decimal>());
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v.toString().trimmed();
}

// Column 0 of each row is its id and goes to *ids in row order, so grid row r always matches
// (*ids)[r]. Columns from primeira onward are shifted left into the cells: with primeira 1, a row
// {42, date, …} stores 42 and shows the date in column 0. The first row is selected when there is
// one.
void preenche(QTableWidget *g, const QStringList &titulos, const QList<QVector<QVariant>> &linhas, int primeira,
              QList<qint64> *ids)
{
    // clear() also drops the header labels, so the column count and titles are set again every
    // time.
    g->clear();
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setRowCount(int(linhas.size()));
    ids->clear();
    for (int r = 0; r < linhas.size(); ++r) {
        *ids << linhas[r][0].toLongLong();
        for (int c = primeira; c < linhas[r].size(); ++c)
            g->setItem(r, c - primeira, new QTableWidgetItem(texto(linhas[r][c])));
    }
    if (!linhas.isEmpty())
        g->selectRow(0);
}


// Not auto-default, so pressing Enter in the dialog's boxes does not click whichever button last
// had focus.
QPushButton *botao(QHBoxLayout *l, const QString &t, const QString &n)
{
    auto *b = new QPushButton(t);
    b->setObjectName(n);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

TfrmContasPagarComplementar::TfrmContasPagarComplementar(MembroComplementar membro, qint64 idNota, QWidget *parent)
    : QDialog(parent), m_membro(membro), m_nota(idNota)
{
    const ConfigComplementar &c = configComplementar(membro);
    // The object name is "frm" followed by the class name from its fifth character on; for
    // example, a class "TfrmX" gives "frmX".
    setObjectName(QStringLiteral("frm") + c.classe.mid(4));
    setWindowTitle(c.titulo);
    auto *raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(c.titulo));
    raiz->addWidget(new QLabel(QStringLiteral("PAGAMENTOS REGISTRADOS")));
    auto *tot = new QHBoxLayout;
    tot->addWidget(new QLabel(QStringLiteral("Total Nota Fiscal")));
    lblTotalNota = new QLabel;
    lblTotalNota->setObjectName(QStringLiteral("lblTotalNota"));
    tot->addWidget(lblTotalNota);
    tot->addWidget(new QLabel(QStringLiteral("Total NF Complementar")));
    lblTotalComplementar = new QLabel;
    lblTotalComplementar->setObjectName(QStringLiteral("lblTotalComplementar"));
    tot->addWidget(lblTotalComplementar);
    tot->addWidget(new QLabel(QStringLiteral("Total Geral")));
    lblTotalGeral = new QLabel;
    lblTotalGeral->setObjectName(QStringLiteral("lblTotalGeral"));
    tot->addWidget(lblTotalGeral);
    raiz->addLayout(tot);
    gridD = new QTableWidget;
    gridD->setObjectName(QStringLiteral("cdsContasPagar"));
    gridD->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(gridD);
    raiz->addWidget(new QLabel(QStringLiteral("Itens da Nota Fiscal")));
    DBGrid2 = new QTableWidget;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(DBGrid2);
    p_item = new QFrame;
    p_item->setObjectName(QStringLiteral("p_item"));
    auto *fi = new QFormLayout(p_item);
    DBEdit12 = new QLineEdit;
    DBEdit12->setObjectName(QStringLiteral("DBEdit12"));
    fi->addRow(QStringLiteral("Vl.Unit Real"), DBEdit12);
    // The item panel stays disabled until a double-click on an item row enables it in EditarItem.
    p_item->setEnabled(false);
    raiz->addWidget(p_item);
    raiz->addWidget(new QLabel(QStringLiteral("Pagamentos Nota Complementar")));
    gridF = new QTableWidget;
    gridF->setObjectName(QStringLiteral("cdsComplementar"));
    gridF->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(gridF);
    P_PAGAMENTOS = new QFrame;
    P_PAGAMENTOS->setObjectName(QStringLiteral("P_PAGAMENTOS"));
    auto *fp = new QFormLayout(P_PAGAMENTOS);
    edtEmissao = new QLineEdit;
    edtEmissao->setObjectName(QStringLiteral("DT_EMISSAO"));
    fp->addRow(QStringLiteral("Data Emissão"), edtEmissao);
    edtVencimento = new QLineEdit;
    edtVencimento->setObjectName(QStringLiteral("DT_VENCIMENTO"));
    fp->addRow(QStringLiteral("Data Vencimto"), edtVencimento);
    edtVlParcela = new QLineEdit;
    edtVlParcela->setObjectName(QStringLiteral("VL_PARCELA"));
    fp->addRow(QStringLiteral("Vl Parcela"), edtVlParcela);
    raiz->addWidget(P_PAGAMENTOS);
    GB_SALDO = new QGroupBox(QStringLiteral("Saldo das Parcelas Complementar"));
    GB_SALDO->setObjectName(QStringLiteral("GB_SALDO"));
    auto *ls = new QHBoxLayout(GB_SALDO);
    L_SALDO = new QLabel(QStringLiteral("R$ 0,00"));
    L_SALDO->setObjectName(QStringLiteral("L_SALDO"));
    ls->addWidget(L_SALDO);
    raiz->addWidget(GB_SALDO);
    auto *barra = new QHBoxLayout;
    BB_INCLUIR = botao(barra, QStringLiteral("&Incluir"), QStringLiteral("BB_INCLUIR"));
    BB_ALTERAR = botao(barra, QStringLiteral("&Alterar"), QStringLiteral("BB_ALTERAR"));
    BB_EXCLUIR = botao(barra, QStringLiteral("E&xcluir"), QStringLiteral("BB_EXCLUIR"));
    BB_CANCELAR = botao(barra, QStringLiteral("Cancela&r"), QStringLiteral("BB_CANCELAR"));
    BB_DEL = botao(barra, QStringLiteral("Del Item"), QStringLiteral("BB_DEL"));
    BB_SAIR = botao(barra, QStringLiteral("&Sair"), QStringLiteral("BB_SAIR"));
    raiz->addLayout(barra);

    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmContasPagarComplementar::Incluir);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmContasPagarComplementar::Alterar);
    connect(BB_EXCLUIR, &QPushButton::clicked, this, &TfrmContasPagarComplementar::Excluir);
    connect(BB_CANCELAR, &QPushButton::clicked, this, &TfrmContasPagarComplementar::Cancelar);
    connect(BB_DEL, &QPushButton::clicked, this, &TfrmContasPagarComplementar::DelItem);
    // Sair resets the count of instalments inserted before closing.
    connect(BB_SAIR, &QPushButton::clicked, this, [this] {
        iCont = 0;
        close();
    });
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { EditarItem(r); });
    // isModified keeps focus that leaves the box without any typing from asking to save.
    connect(DBEdit12, &QLineEdit::editingFinished, this, [this] { if (DBEdit12->isModified()) SalvarValorReal(); });
    // Leaving the amount box saves only while an Insert or Edit is under way.
    connect(edtVlParcela, &QLineEdit::editingFinished, this, [this] { if (!Tipo.isEmpty()) Salvar(); });
    // Fills the totals, grids, balance and button states before the window is first shown.
    Recarrega();
}

// Falls back to row 0 when nothing is selected, so Incluir uses the first "D" title by default; 0
// when that grid is empty.
qint64 TfrmContasPagarComplementar::parcelaD() const
{
    const int r = gridD->currentRow() < 0 ? 0 : gridD->currentRow();
    return r < m_idsD.size() ? m_idsD[r] : 0;
}

// Unlike parcelaD, there is no fallback: 0 unless an "F" row is selected.
qint64 TfrmContasPagarComplementar::parcelaF() const
{
    const int r = gridF->currentRow();
    return r >= 0 && r < m_idsF.size() ? m_idsF[r] : 0;
}

void TfrmContasPagarComplementar::Recarrega()
{
    const ConfigComplementar &c = configComplementar(m_membro);
    const TotaisNota n = LeTotaisNota(m_membro, m_nota);
    lblTotalNota->setText(formatFloat(QStringLiteral("###,###0.00"), n.vlNota));
    lblTotalComplementar->setText(formatFloat(QStringLiteral("###,###0.00"), n.vlPorFora));
    lblTotalGeral->setText(formatFloat(QStringLiteral("###,###0.00"), n.totalGeral));
    const QStringList cols = {"Data Emissão", "Data Vencimento", "Qt Dias", "Qt Parc", "Nº Doc", "Vl Parcela",
                              "Nº Parcela"};
    const QString sql = QStringLiteral("SELECT CP.ID_CONTAS_PAGAR, CP.DT_EMISSAO, CP.DT_VENCIMENTO, CP.QT_DIAS,"
                                       " CP.QT_PARCELA, CP.NR_DOC, CP.VL_PARCELA, CP.NR_PARCELA FROM TB_CONTAS_PAGAR CP"
                                       " WHERE CP.ID_PRODUCAO = ? AND CP.ID_CLIENTE = ? AND CP.TP_MOV = ?"
                                       " AND CP.ORIGEM = ? ORDER BY CP.DT_VENCIMENTO, CP.ID_CONTAS_PAGAR");
    // The same query runs twice, differing only in TP_MOV: "D" fills the upper grid and "F" the
    // complementary one. Both are ordered by due date and then id, so the last row has the latest
    // due date.
    preenche(gridD, cols, le(sql, {m_nota, n.idCliente, QStringLiteral("D"), c.origem}), 1, &m_idsD);
    preenche(gridF, cols, le(sql, {m_nota, n.idCliente, QStringLiteral("F"), c.origem}), 1, &m_idsF);
    // The name and code columns depend on the member. Producao reads raw materials through
    // ID_MATERIA_PRIMA, Malharia through ID_MATERIA, and the remaining member reads article names
    // through ID_ARTIGO.
    const QString nomeItem = m_membro == MembroComplementar::Producao
                                 ? QStringLiteral("(SELECT M.NOME_MATERIA FROM TB_MATERIA_PRIMA M WHERE M.ID_MATERIA = I.ID_MATERIA_PRIMA)")
                             : m_membro == MembroComplementar::Malharia
                                 ? QStringLiteral("(SELECT M.NOME_MATERIA FROM TB_MATERIA_PRIMA M WHERE M.ID_MATERIA = I.ID_MATERIA)")
                                 : QStringLiteral("(SELECT A.NOME_ARTIGO FROM TB_ARTIGO A WHERE A.ID_ARTIGO = I.ID_ARTIGO)");
    const QString codItem = m_membro == MembroComplementar::Producao ? QStringLiteral("I.ID_MATERIA_PRIMA")
                            : m_membro == MembroComplementar::Malharia ? QStringLiteral("I.ID_MATERIA")
                                                                       : QStringLiteral("I.ID_ARTIGO");
    // The item key is selected first, so it becomes the hidden id; the visible column 4 is
    // "Vl.Unit Real", which EditarItem reads.
    preenche(DBGrid2, {"Código", "Nome", "Quant", "Vl.Unit", "Vl.Unit Real", "Total Real"},
             le(QStringLiteral("SELECT I.%1, %2, %3, I.QUANT_FATURADO, I.VL_UNIT, I.VL_UNIT_REAL, I.VL_TOTAL_REAL"
                               " FROM %4 I WHERE I.%5 = ? ORDER BY I.%1")
                    .arg(c.chaveItem, codItem, nomeItem, c.tabelaItens, c.chaveNotaItens),
                {m_nota}),
             1, &m_idsItens);
    // Runs after the grids are filled because GerenciaBotoes tests m_idsF.
    SomaPagamentos();
    GerenciaBotoes();
}

void TfrmContasPagarComplementar::SomaPagamentos()
{
    SaldoPagamento = SaldoComplementar(m_membro, m_nota);
    L_SALDO->setText(QStringLiteral("R$ ") + formatFloat(QStringLiteral("###,###0.00"), SaldoPagamento));
    GB_SALDO->setVisible(true);
}

void TfrmContasPagarComplementar::GerenciaBotoes()
{
    // The window is free when no edit is under way. Excluir, Del and Alterar also need at least
    // one "F" title. Cancelar and the payment panel work only during an edit.
    const bool livre = Tipo.isEmpty();
    BB_INCLUIR->setEnabled(livre);
    BB_SAIR->setEnabled(livre);
    BB_EXCLUIR->setEnabled(livre && !m_idsF.isEmpty());
    BB_DEL->setEnabled(livre && !m_idsF.isEmpty());
    BB_ALTERAR->setEnabled(livre && !m_idsF.isEmpty());
    BB_CANCELAR->setEnabled(!livre);
    P_PAGAMENTOS->setEnabled(!livre);
}

void TfrmContasPagarComplementar::Incluir()
{
    // A non-empty message from PodeIncluir refuses the insert before anything is filled in.
    const QString msg = PodeIncluir(m_membro, m_nota, parcelaD());
    if (!msg.isEmpty()) {
        tramel::ui::showMessage(msg);
        return;
    }
    const auto d = le(QStringLiteral("SELECT CP.QT_PARCELA, CP.DT_EMISSAO FROM TB_CONTAS_PAGAR CP WHERE CP.ID_CONTAS_PAGAR = ?"),
                      {parcelaD()});
    // The run length comes from QT_PARCELA of the chosen "D" title, or 0 when there is none. k is
    // the number of the instalment being entered: with 2 "F" titles saved, k is 3.
    qtParcelas = d.isEmpty() ? 0 : d.first()[0].toInt();
    const int k = QuantidadeComplementar(m_membro, m_nota) + 1;
    const Decimal v = ValorSugerido(LeTotaisNota(m_membro, m_nota).vlPorFora, k, qtParcelas,
                                    SomaComplementar(m_membro, m_nota));
    // The issue date is copied from the "D" title; the due date is left for the operator.
    edtEmissao->setText(d.isEmpty() ? QString() : formatDate(d.first()[1].toDate()));
    edtVencimento->clear();
    edtVlParcela->setText(formatFloat(QStringLiteral("###,###0.00"), v));
    Tipo = QStringLiteral("Insert");
    GerenciaBotoes();
    edtEmissao->setFocus();
}

void TfrmContasPagarComplementar::Alterar()
{
    // Does nothing when no "F" row is selected or when the row has since disappeared.
    const qint64 id = parcelaF();
    if (!id)
        return;
    const auto r = le(QStringLiteral("SELECT CP.DT_EMISSAO, CP.DT_VENCIMENTO, CP.VL_PARCELA FROM TB_CONTAS_PAGAR CP"
                                     " WHERE CP.ID_CONTAS_PAGAR = ?"),
                      {id});
    if (r.isEmpty())
        return;
    edtEmissao->setText(formatDate(r.first()[0].toDate()));
    edtVencimento->setText(formatDate(r.first()[1].toDate()));
    edtVlParcela->setText(formatFloat(QStringLiteral("###,###0.00"), tramel::dataset::decimalDe(r.first()[2])));
    Tipo = QStringLiteral("Edit");
    GerenciaBotoes();
    edtEmissao->setFocus();
}

bool TfrmContasPagarComplementar::Salvar()
{
    // Returns at once once Tipo is cleared, so a late editingFinished after a save or cancel does
    // nothing.
    if (Tipo.isEmpty())
        return false;
    // The amount as every amount box reads it: a text that is not one is
    // refused before anything is asked or written (a blank box is zero).
    const std::optional<Decimal> vlParcela = tramel::widgets::readNumberBox(edtVlParcela, 2, Decimal(0, 2));
    // An amount that is not a number keeps the mode open without asking anything.
    if (!vlParcela)
        return false;
    // Declining cancels. In Insert mode, Cancelar deletes every "F" title of the note, which
    // undoes the whole run, not just this one.
    if (tramel::ui::messageBox(QStringLiteral("Confirma Registro ?"), QStringLiteral("Confirmação!"),
                               tramel::ui::Icon::Question, tramel::ui::Buttons::YesNo)
        != tramel::ui::Answer::Yes) {
        tramel::ui::showMessage(QStringLiteral("Registro Cancelado."));
        Cancelar();
        return false;
    }
    ParcelaComplementar p;
    // Edit overwrites the selected "F" title; Insert passes id 0. The "D" title is passed in both
    // cases.
    p.idContasPagar = Tipo == QLatin1String("Edit") ? parcelaF() : 0;
    p.idContasPagarD = parcelaD();
    p.dtEmissao = parseDate(edtEmissao->text());
    p.dtVencimento = parseDate(edtVencimento->text());
    p.vlParcela = *vlParcela;
    const Resultado r = GravaParcelaComplementar(m_membro, m_nota, p);
    if (!r.ok) {
        tramel::ui::showMessage(r.mensagem);
        return false;
    }
    const bool novo = Tipo == QLatin1String("Insert");
    // Tipo is cleared before Recarrega so the buttons are released, and before Incluir, which sets
    // it again.
    Tipo.clear();
    if (novo)
        ++iCont;
    Recarrega();
    // Chains inserts. With qtParcelas 3, the first save leaves 1 < 3 and opens the next insert;
    // after the third, the count is 3 and the totals are checked. When qtParcelas is 0, no
    // chaining happens.
    if (novo && QuantidadeComplementar(m_membro, m_nota) < qtParcelas) {
        Incluir();
        return true;
    }
    // On a mismatch, the last "F" row is selected and opened for editing, and false is returned
    // with the run still counted as saved.
    if (!TotaisConferem(m_membro, m_nota)) {
        tramel::ui::showMessage(tx::kSomaDifere);
        gridF->selectRow(int(m_idsF.size()) - 1);
        Alterar();
        return false;
    }
    // The success message appears only when an insert run ends, and it resets the planned count.
    if (novo) {
        tramel::ui::messageBox(tx::kConcluido, QStringLiteral("ATENÇÃO!!!"), tramel::ui::Icon::Information);
        qtParcelas = 0;
    }
    return true;
}

void TfrmContasPagarComplementar::Cancelar()
{
    // a run being inserted is undone whole: the note's own "F" titles only
    if (Tipo == QLatin1String("Insert"))
        ExcluiComplementares(m_membro, m_nota);
    Tipo.clear();
    Recarrega();
}

void TfrmContasPagarComplementar::Excluir()
{
    // Excluir removes all of the note's "F" titles, not just the selected row; the grid reloads
    // whether or not the delete worked.
    if (!tramel::ui::confirm(QStringLiteral("Deseja Excluir Este(s) Registro(s) ?"))) {
        tramel::ui::showMessage(QStringLiteral("Registro(s) Não Excluído(s)"));
        return;
    }
    const Resultado r = ExcluiComplementares(m_membro, m_nota);
    tramel::ui::showMessage(r.ok ? QStringLiteral("Registro(s) Excluído(s) Com Sucesso.") : r.mensagem);
    qtParcelas = 0;
    Recarrega();
}

void TfrmContasPagarComplementar::DelItem()
{
    const qint64 id = parcelaF();
    if (!id)
        return;
    if (!tramel::ui::confirm(QStringLiteral("Deseja Excluir Este Registro ?"))) {
        tramel::ui::showMessage(QStringLiteral("Registro Não Excluído"));
        return;
    }
    // Removes only the selected "F" title.
    const Resultado r = ExcluiParcelaComplementar(m_membro, m_nota, id);
    tramel::ui::showMessage(r.ok ? QStringLiteral("Registro Excluído Com Sucesso.") : r.mensagem);
    Recarrega();
}

void TfrmContasPagarComplementar::EditarItem(int linha)
{
    // The grid row is mapped to the item id through m_idsItens; the visible real unit value
    // (column 4) is copied into the box for editing.
    if (linha < 0 || linha >= m_idsItens.size())
        return;
    m_itemEditado = m_idsItens[linha];
    const QTableWidgetItem *v = DBGrid2->item(linha, 4);
    DBEdit12->setText(v ? v->text() : QString());
    p_item->setEnabled(true);
    DBEdit12->setFocus();
}

bool TfrmContasPagarComplementar::SalvarValorReal()
{
    // Needs an item chosen by a double-click and non-blank text; the scale of the value depends on
    // the member.
    if (!m_itemEditado || DBEdit12->text().trimmed().isEmpty())
        return false;
    const std::optional<Decimal> valor = tramel::widgets::readNumberBox(DBEdit12, EscalaValorReal(m_membro));
    if (!valor)
        return false;
    // The item is released before any write. A repeated editingFinished then stops at the first
    // check instead of asking or saving twice.
    const bool sim = tramel::ui::confirm(QStringLiteral("Deseja Salvar este Registro?"));
    p_item->setEnabled(false);
    const qint64 item = m_itemEditado;
    m_itemEditado = 0;
    if (!sim) {
        // nothing stays pending: the grid shows the stored value again
        Recarrega();
        return false;
    }
    // Recarrega runs whether the write worked or failed, so the grid always shows what is stored.
    const Resultado r = GravaValorReal(m_membro, item, *valor);
    if (!r.ok)
        tramel::ui::showMessage(r.mensagem);
    Recarrega();
    DBGrid2->setFocus();
    return r.ok;
}

namespace tramel::payables {

// Registers one factory per member. Each factory takes the note id from the field named by chave
// in the current row of DM's chain named by stem; for example, Malharia reads ID_REMESSA from
// RemessaProducao. The id stays 0 when DM is missing or the dataset is inactive or empty.
void registraComplementares()
{
    struct Membro {
        MembroComplementar m;
        const char *stem; // the note chain whose current row is the note
        const char *chave;
    };
    static const Membro membros[] = {{MembroComplementar::Producao, "Producao", "ID_PRODUCAO"},
                                     {MembroComplementar::Malharia, "RemessaProducao", "ID_REMESSA"},
                                     {MembroComplementar::Tingimento, "Tingimento", "ID_TINGIMENTO"}};
    for (const Membro &mb : membros) {
        const MembroComplementar m = mb.m;
        const QString stem = QString::fromLatin1(mb.stem), chave = QString::fromLatin1(mb.chave);
        tramel::ui::FormRegistry::add(configComplementar(m).classe, [m, stem, chave](QWidget *parent) -> QDialog * {
            qint64 id = 0;
            if (DM) {
                tramel::dataset::ClientDataSet *c = DM->chain(stem).cds;
                if (c && c->active() && !c->isEmpty())
                    id = c->fieldByName(chave).asInteger();
            }
            return new TfrmContasPagarComplementar(m, id, parent);
        });
    }
}

bool AbreComplementar(QWidget *parent, MembroComplementar m, qint64 idNota, qint64 idItemAtual)
{
    const QString classe = configComplementar(m).classe;
    // Returns false, without a message, when the class is not registered or an instance is already
    // open.
    if (!tramel::ui::FormRegistry::has(classe) || tramel::ui::FormRegistry::instance(classe))
        return false;
    // The current item id is used only to decide whether opening is refused; a refusal is shown
    // and returns false.
    const QString recusa = RecusaAbrirComplementar(m, idNota, idItemAtual);
    if (!recusa.isEmpty()) {
        tramel::ui::showMessage(recusa);
        return false;
    }
    return tramel::ui::FormRegistry::open(classe, parent);
}

} // namespace tramel::payables
