/*
 * A modal preview of a Document: one page at a time is rendered to an image at the chosen zoom and
 * shown in a scroll area, with navigation, print and PDF buttons. Every change of page or zoom
 * goes through refresh, which also decides which buttons are enabled. The free functions print
 * through the system dialog, turn a QProgressDialog into a progress callback that can cancel, and
 * open the preview for a document.
 */
#include "PreviewDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tramel::report {

static QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without auto-default, pressing Enter in the dialog does not click whichever button last had
    // focus.
    b->setAutoDefault(false);
    return b;
}

PreviewDialog::PreviewDialog(const Document &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(doc.title().isEmpty() ? QStringLiteral("Visualizar Impressão") : doc.title());
    setModal(true);
    m_first = button(QStringLiteral("<<"), QStringLiteral("btnFirst"), this);
    m_prior = button(QStringLiteral("<"), QStringLiteral("btnPrior"), this);
    m_next = button(QStringLiteral(">"), QStringLiteral("btnNext"), this);
    m_last = button(QStringLiteral(">>"), QStringLiteral("btnLast"), this);
    m_print = button(QStringLiteral("&Imprimir"), QStringLiteral("btnPrint"), this);
    m_pdf = button(QStringLiteral("Salvar &PDF"), QStringLiteral("btnPdf"), this);
    m_close = button(QStringLiteral("&Fechar"), QStringLiteral("btnClose"), this);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Each entry stores its factor as item data, e.g. 125% as 1.25; index 2 selects 100% before
    // the signal is connected, so it triggers no setZoom.
    m_zoomBox->setCurrentIndex(2);
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("lblPage"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    // Created without a parent; setWidget below hands it to the scroll area.
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    // Not resizable, so the label keeps the page's size and the area scrolls instead of squeezing
    // the image.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior),
                       static_cast<QWidget *>(m_indicator), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last), static_cast<QWidget *>(m_zoomBox)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_print);
    bar->addWidget(m_pdf);
    bar->addWidget(m_close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);
    lay->addWidget(m_status);

    connect(m_first, &QPushButton::clicked, this, &PreviewDialog::firstPage);
    connect(m_prior, &QPushButton::clicked, this, &PreviewDialog::priorPage);
    connect(m_next, &QPushButton::clicked, this, &PreviewDialog::nextPage);
    connect(m_last, &QPushButton::clicked, this, &PreviewDialog::lastPage);
    connect(m_print, &QPushButton::clicked, this, &PreviewDialog::printWithDialog);
    connect(m_pdf, &QPushButton::clicked, this, &PreviewDialog::savePdfAs);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    resize(900, 700);
    refresh();
}

QString PreviewDialog::pageIndicator() const { return m_indicator->text(); }
QString PreviewDialog::statusText() const { return m_status->text(); }
QSize PreviewDialog::pageImageSize() const { return m_image->pixmap().size(); }

void PreviewDialog::firstPage() { setCurrentPage(0); }
void PreviewDialog::priorPage() { setCurrentPage(m_page - 1); }
void PreviewDialog::nextPage() { setCurrentPage(m_page + 1); }
void PreviewDialog::lastPage() { setCurrentPage(m_doc.pageCount() - 1); }

void PreviewDialog::setCurrentPage(int page)
{
    // Clamped to the pages that exist; with no pages the only value is 0. Nothing repaints or
    // emits pageChanged when the page stays the same.
    page = qBound(0, page, qMax(0, m_doc.pageCount() - 1));
    if (page == m_page)
        return;
    m_page = page;
    refresh();
    emit pageChanged(m_page);
}

void PreviewDialog::setZoom(double zoom)
{
    // Zoom is kept between 25% and 400%.
    zoom = qBound(0.25, zoom, 4.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    refresh();
}

void PreviewDialog::refresh()
{
    const int n = m_doc.pageCount();
    // An empty document shows page 0 of 0.
    m_indicator->setText(QStringLiteral("Página %1 de %2").arg(n ? m_page + 1 : 0).arg(n));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < n - 1);
    m_last->setEnabled(m_page < n - 1);
    m_print->setEnabled(n > 0);
    m_pdf->setEnabled(n > 0);
    if (n == 0) {
        m_image->clear();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Rendered in physical pixels: at 150% on a display with ratio 2, 96 × 1.5 × 2 = 288 dpi, so a
    // 210 mm page is 2381 px wide and is shown at 1191 logical pixels.
    QImage img = m_doc.renderPage(m_page, 96.0 * m_zoom * dpr);
    img.setDevicePixelRatio(dpr);
    m_image->setPixmap(QPixmap::fromImage(img));
    m_image->resize(img.size() / dpr);
}

QString PreviewDialog::savePdf(const QString &path)
{
    const QString err = m_doc.writePdf(path);
    m_status->setText(err.isEmpty() ? QStringLiteral("Arquivo gravado: %1").arg(path) : err);
    return err;
}

QString PreviewDialog::suggestedPdfPath() const
{
    // The name falls back from the document title to the window title and then to a fixed name.
    QString nome = m_doc.title().trimmed();
    if (nome.isEmpty())
        nome = windowTitle().trimmed();
    // Characters no file system takes, and runs of blanks, become one blank.
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    // For example "Pedido 12/3: A" becomes "Pedido 12 3 A".
    nome = nome.replace(proibidos, QStringLiteral(" ")).trimmed();
    if (nome.isEmpty())
        nome = QStringLiteral("Relatorio");
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty())
        pasta = QDir::homePath();
    return QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
}

void PreviewDialog::savePdfAs()
{
    QString path;
    // A chooser, when set, replaces the file dialog, and its path is used as returned, without the
    // .pdf suffix being added.
    if (m_chooser) {
        path = m_chooser(this);
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), suggestedPdfPath(),
                                            QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
    }
    if (!path.isEmpty())
        savePdf(path);
}

void PreviewDialog::printWithDialog()
{
    // An empty result, which a cancelled dialog also gives, clears the status line.
    const QString err = tramel::report::printWithDialog(m_doc, this);
    m_status->setText(err);
}

QString printWithDialog(const Document &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(doc.orientation());
    // The dialog opens with every page selected; setMinMax keeps 1 as the smallest upper bound so
    // an empty document still gets a valid range.
    printer.setFromTo(1, doc.pageCount());
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, qMax(1, doc.pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return doc.print(printer);
}

std::function<bool(int, int)> progressHook(QProgressDialog *dialog)
{
    // The maximum follows the latest total, so a total that changes during the work is honoured;
    // done is capped at total.
    return [dialog](int done, int total) {
        if (dialog->maximum() != total)
            dialog->setMaximum(total);
        dialog->setValue(qMin(done, total));
        // Processing events repaints the dialog and lets its Cancel button be clicked; the
        // callback returns false once it has been.
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

void preview(const Document &doc, QWidget *parent, const QString &caption)
{
    PreviewDialog dlg(doc, parent);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    dlg.exec();
}

} // namespace tramel::report
