/*
 * Programming follow-up report: a group code and a dye-house filter, both built by the shared
 * montaFiltro, drive the listing. Localizar reads them through filtro, opens the programar chain
 * with the SQL of sqlProgramar, and then stores the totals of the same filter in totais. Documento
 * builds the report from the rows currently in the grid, the stored totals and a callback that
 * asks pesoProgramado for the weight of each condition. Totals therefore belong to the last
 * search, and printing before any search uses empty rows and default totals.
 */
#include "production/janelas/uRelProgramar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"

TfrmRelProgramar *frmRelProgramar = nullptr;

using namespace tramel::production;
using namespace tramel::dataset::fd;
namespace ui = tramel::ui;
namespace w = tramel::widgets;
namespace pay = tramel::payables;

TfrmRelProgramar::TfrmRelProgramar(QWidget *parent) : TfrmFiltroGrupo(parent)
{
    setObjectName(QStringLiteral("frmRelProgramar"));
    setWindowTitle(QStringLiteral("Relatório de Programação Tinturaria"));
    frmRelProgramar = this;
    const QString kg = QStringLiteral("###,###0.00");
    // The query matches no rows. It only gives the chain its field definitions (labels, masks,
    // formats) until Localizar replaces the SQL.
    programar = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("Programar"),
        QStringLiteral("SELECT * FROM TB_PRG_TINTURARIA WHERE 1 = 0"),
        {string("TINTURARIA", 50).label(" Tinturaria"), string("MALHARIA", 50).label("Malharia"),
         string("ARTIGO", 30).label("Artigo"), integer("NR_NF_REMESSA").label("Nº Nota Fiscal"),
         date("DT_EMISSAO").label("Dt Emissão").mask("##/##/####"), integer("ID_FOR_TINTURARIA"),
         numeric("QUANT_NF", 18, 4).format(kg).label("Quant NF"),
         numeric("QUANT_PROGRAMADO", 18, 3).format(kg).label("Qt Programado"),
         numeric("QT_SEM_PROGR", 18, 4).format(kg).label("Qt Sem Prg"), string("R_SOCIAL", 50).label("Cliente")});
    // Suppliers of a single category, ordered by name, feed the dye-house combo.
    tinturarias = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("Tinturarias"),
        QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F"
                       " JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC)"
                       " LEFT OUTER JOIN TB_CATEGORIA CT ON (CT.ID_CATEGORIA = F.ID_CATEGORIA)"
                       " WHERE F.ID_CATEGORIA = 2 ORDER BY F.NOME"));

    auto *v = new QVBoxLayout(this);
    pay::ConfigFiltroGrupo cf;
    cf.rotuloFornecedor = QStringLiteral("Tinturaria");
    cf.nomeLista = QStringLiteral("cbTinturaria");
    cf.nomeLimpar = QStringLiteral("btnFechaTinturaria");
    QGridLayout *filtro = montaFiltro(cf, tinturarias.cds, &cbTinturaria, &btnFechaTinturaria,
                                      [this] { edtCliExit(); }, [this] { Localizar(); }, [this] { Imprimir(); });
    v->addLayout(filtro);

    auto *abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("PageControl1"));
    DBGrid1 = new w::DBGrid(abas);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(programar.ds);
    // The grid shows only part of the fields. TINTURARIA, which is hidden here, is still read by
    // Documento for the report label.
    DBGrid1->setColumns({{"MALHARIA"}, {"ARTIGO"}, {"NR_NF_REMESSA"}, {"DT_EMISSAO"}, {"QUANT_NF"}, {"QUANT_PROGRAMADO"},
                         {"R_SOCIAL"}});
    abas->addTab(DBGrid1, QStringLiteral("Programado / A Programar"));
    v->addWidget(abas, 1);
    BB_SAIR = pay::barraSair(this, v);
    w::installEnterMovesFocus(this);
    resize(1000, 600);
}

TfrmRelProgramar::~TfrmRelProgramar()
{
    if (frmRelProgramar == this)
        frmRelProgramar = nullptr;
}

void TfrmRelProgramar::edtCliExit()
{
    // An empty code is left alone. Otherwise the group is looked up and focus jumps to the
    // dye-house combo.
    if (!edtCli->text().trimmed().isEmpty()) {
        pay::saiGrupo(edtCli, lblCliente);
        cbTinturaria->setFocus();
    }
}

FiltroProgramar TfrmRelProgramar::filtro(bool *ok) const
{
    FiltroProgramar f;
    // ok turns false when the code is not purely numeric. The combo's selection fills the
    // dye-house id and name, which may stay empty for every dye house.
    f.grupo = pay::codigoDigitado(edtCli->text(), ok);
    pay::fornecedorEscolhido(cbTinturaria, &f.tinturaria, &f.nomeTinturaria);
    return f;
}

void TfrmRelProgramar::Localizar()
{
    bool ok = true;
    const FiltroProgramar f = filtro(&ok);
    if (!ok) {
        // A code with letters: the group lookup says so and offers the search.
        edtCliExit();
        return;
    }
    QVariantList valores;
    // Closed before reopening, so the new SQL and values take effect.
    programar.cds->close();
    if (!pay::abreListagem(programar.cds, sqlProgramar(f, &valores), valores))
        return;
    DBGrid1->setFocus();
    QString erro;
    // A failed totals query keeps the listing that is already open and only reports the error.
    // totais may then still hold the previous search.
    if (!totaisProgramar(TDM::connectionName(), f, &totais, &erro))
        ui::showError(erro);
}

tramel::report::Document TfrmRelProgramar::Documento(LayoutProgramar *layout)
{
    const FiltroProgramar f = filtro();
    // The layout follows the current filter boxes, not the filter of the last search. If the boxes
    // change after Localizar, the layout and the rows can disagree.
    if (layout)
        *layout = layoutProgramar(f);
    tramel::report::DataSetRows linhas(programar.cds);
    RelProgramar rel(&linhas, f, totais,
                     [](const CondicaoPeso &c) { return pesoProgramado(TDM::connectionName(), c); });
    // The dye-house name comes from the current record, and only when the listing is open and has
    // rows.
    if (programar.cds->active() && !programar.cds->isEmpty())
        rel.report.setLabel(QStringLiteral("TINTURARIA"),
                            programar.cds->fieldByName(QStringLiteral("TINTURARIA")).asString().trimmed());
    return rel.run().document;
}

void TfrmRelProgramar::Imprimir()
{
    tramel::report::preview(Documento(), this, QStringLiteral("Acompanhamento de Produção"));
}
