/*
 * Builds a read-only grid of the certificates it is given, one row each with serial, company name,
 * CNPJ, expiry date and issuer, where only one whole row can be selected at a time. OK or a
 * double-click accepts and Cancel rejects. After the dialog closes, numeroSerie reads the serial
 * from column 0 of the current row.
 */
#include "fiscal/janelas/uSelecionarCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrSelecionarCertificado::TfrSelecionarCertificado(const QList<tramel::nfe::InfoCertificado> &certificados,
                                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecionar Certificado"));
    resize(658, 238);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColumnCount(5);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"),
                                            QStringLiteral("CNPJ"), QStringLiteral("Validade"),
                                            QStringLiteral("Certificadora")});
    // Widths follow the header order. The loop below runs exactly five times, so this array, the
    // column count and the header list must change together.
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c)
        StringGrid1->setColumnWidth(c, larguras[c]);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // With no certificate the grid keeps one empty row, as the store's own
    // chooser does.
    StringGrid1->setRowCount(qMax(1, int(certificados.size())));
    for (int r = 0; r < certificados.size(); ++r) {
        const auto &c = certificados[r];
        // Cells are built in header order, so cels[k] lands in column k. The expiry date is
        // written as day/month/year.
        const QStringList cels = {c.numeroSerie, c.razaoSocial, c.cnpj, c.validade.toString(QStringLiteral("dd/MM/yyyy")),
                                  c.certificadora};
        for (int k = 0; k < cels.size(); ++k)
            StringGrid1->setItem(r, k, new QTableWidgetItem(cels[k]));
    }
    // Row 0 is made current so that OK without a click returns the first certificate's serial.
    // With no certificates, row 0 is the empty row, its cells have no items, and numeroSerie
    // returns an empty string.
    StringGrid1->selectRow(0);
    // A double-click makes the clicked row current before accepting, so numeroSerie returns that
    // row's serial.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    botoes->addWidget(BitBtn1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(StringGrid1);
    l->addLayout(botoes);
}

QString TfrSelecionarCertificado::numeroSerie() const
{
    // currentRow is -1 when no row is current. Both that case and a row without an item in column
    // 0 give an empty string.
    const int r = StringGrid1->currentRow();
    const QTableWidgetItem *it = r >= 0 ? StringGrid1->item(r, 0) : nullptr;
    return it ? it->text() : QString();
}
