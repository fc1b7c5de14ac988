/*
 * Knitting-mill stock report: a group code and a knitting-mill filter, built by the shared
 * montaFiltro, feed filtro. Localizar first runs atualizaEstoqueMalharia, and only when that
 * succeeds opens the relMalharia listing with the SQL and values from sqlEstoqueMalharia.
 * Documento picks the layout from the current filter, orders the open rows when the layout groups
 * them, and hands the rows together with the saldosEstoque balances to RelEstoqueMalharia.
 * Imprimir previews that document.
 */
#include "production/janelas/uRelatorioProdMalharia.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Panels.h"

TfrmRelatorioProdMalharia *frmRelatorioProdMalharia = nullptr;

using namespace tramel::production;
using namespace tramel::dataset::fd;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace w = tramel::widgets;
namespace pay = tramel::payables;

TfrmRelatorioProdMalharia::TfrmRelatorioProdMalharia(QWidget *parent) : TfrmFiltroGrupo(parent)
{
    setObjectName(QStringLiteral("frmRelatorioProdMalharia"));
    setWindowTitle(QStringLiteral("Relatório de Produção Malharia"));
    frmRelatorioProdMalharia = this;
    const QString kg = QStringLiteral("###,###0.000");
    // The chain reads TB_REL_PROD_MALHARIA, the table Localizar has atualizaEstoqueMalharia run on
    // before every listing.
    relMalharia = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("RelMalharia"), QStringLiteral("SELECT * FROM TB_REL_PROD_MALHARIA"),
        {string("NOME", 50).label("Importadora"), string("IMPORTADORA", 50), string("FIO", 30).label("Fio"),
         fixedChar("ELASTANO", 1), integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"), integer("NR_NF_REMESSA"),
         date("DT_EMISSAO").label("Data Emissão").mask("##/##/####"), integer("ID_FORN_REM"), integer("ID_CLIENTE"),
         string("CLIENTE", 50).label("Cliente"), integer("ID_GRUPO_EMPRESA"), string("NOME_DO_GRUPO", 50),
         integer("ID_MATERIA_PRIMA"), numeric("QUANT", 18, 4).format(kg).label("Quant"),
         numeric("QT_FAT", 18, 4).format(kg).label("Qt. Faturado"), numeric("SALDO", 18, 4).format(kg).label("Saldo"),
         fixedChar("STATUS", 1), numeric("PERCENTUAL", 18, 3).format(QStringLiteral("###0.000")).label("% de Saldo"),
         string("NOME_MATERIA", 30)});
    // Suppliers of a single category, ordered by name, feed the knitting-mill combo.
    malharias = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("Malharias"),
        QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F"
                       " JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC)"
                       " LEFT OUTER JOIN TB_CATEGORIA CT ON (CT.ID_CATEGORIA = F.ID_CATEGORIA)"
                       " WHERE F.ID_CATEGORIA = 1 ORDER BY F.NOME"));

    auto *v = new QVBoxLayout(this);
    pay::ConfigFiltroGrupo cf;
    cf.rotuloFornecedor = QStringLiteral("Malharia");
    cf.nomeLista = QStringLiteral("cbMalharia");
    cf.nomeLimpar = QStringLiteral("btnFechaMalharia");
    QGridLayout *filtro = montaFiltro(cf, malharias.cds, &cbMalharia, &btnFechaMalharia,
                                      [this] { edtCliExit(); }, [this] { Localizar(); }, [this] { Imprimir(); });
    v->addLayout(filtro);

    DBGrid1 = new w::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(relMalharia.ds);
    DBGrid1->setColumns({{"NOME"}, {"FIO"}, {"NR_NOTA_FISCAL"}, {"DT_EMISSAO"}, {"QUANT"}, {"QT_FAT"}, {"SALDO"},
                         {"PERCENTUAL"}, {"CLIENTE"}});
    v->addWidget(DBGrid1, 1);
    // The navigator shares the grid's data source, so both move over the same record.
    auto *nav = new w::DBNavigator(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setDataSource(relMalharia.ds);
    BB_SAIR = pay::barraSair(this, v, nav);
    w::installEnterMovesFocus(this);
    resize(1000, 600);
}

TfrmRelatorioProdMalharia::~TfrmRelatorioProdMalharia()
{
    if (frmRelatorioProdMalharia == this)
        frmRelatorioProdMalharia = nullptr;
}

void TfrmRelatorioProdMalharia::edtCliExit()
{
    // Only a typed code triggers the group lookup. Focus then moves on to the knitting-mill combo.
    if (!edtCli->text().trimmed().isEmpty()) {
        pay::saiGrupo(edtCli, lblCliente);
        cbMalharia->setFocus();
    }
}

FiltroEstoque TfrmRelatorioProdMalharia::filtro(bool *ok) const
{
    FiltroEstoque f;
    // ok turns false for a code that is not numeric. The combo fills the mill id and name.
    f.grupo = pay::codigoDigitado(edtCli->text(), ok);
    pay::fornecedorEscolhido(cbMalharia, &f.malharia, &f.nomeMalharia);
    return f;
}

void TfrmRelatorioProdMalharia::Localizar()
{
    bool ok = true;
    const FiltroEstoque f = filtro(&ok);
    // A bad code goes back through the exit handler, whose group lookup reports it. No listing is
    // opened.
    if (!ok) {
        edtCliExit();
        return;
    }
    QString erro;
    // If this step fails, the error is shown and the listing is not opened, so the grid keeps its
    // previous rows.
    if (!atualizaEstoqueMalharia(TDM::connectionName(), &erro)) {
        ui::showError(erro);
        return;
    }
    QVariantList valores;
    if (!pay::abreListagem(relMalharia.cds, sqlEstoqueMalharia(f, &valores), valores))
        return;
    DBGrid1->setFocus();
}

tramel::report::Document TfrmRelatorioProdMalharia::Documento(LayoutEstoque *layout)
{
    const FiltroEstoque f = filtro();
    // The layout is taken from the filter boxes as they stand now and is also handed back to the
    // caller when asked.
    const LayoutEstoque l = layoutEstoque(f);
    if (layout)
        *layout = l;
    // Grouped layouts sort the open rows by group and then importer, so each group's rows come
    // together for the report. The general layout keeps the listing's own order.
    if (l != LayoutEstoque::Geral && relMalharia.cds->active())
        relMalharia.cds->setIndexFieldNames(QStringLiteral("ID_GRUPO_EMPRESA;IMPORTADORA"));
    tramel::report::DataSetRows linhas(relMalharia.cds);
    // The balances are read afresh at each print, independently of the last search.
    RelEstoqueMalharia rel(&linhas, f, saldosEstoque(TDM::connectionName()));
    return rel.run().document;
}

void TfrmRelatorioProdMalharia::Imprimir()
{
    tramel::report::preview(Documento(), this, QStringLiteral("Estoque  Malharia"));
}
