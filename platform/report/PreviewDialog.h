#pragma once

// Modal preview of a report Document: page navigation (first, prior, next,
// last), zoom, print (through QPrintDialog) and save as PDF. Everything but
// the two choosers is reachable without exec(), so tests drive it headless.

#include "platform/report/Document.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QProgressDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tramel::report {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Document &doc, QWidget *parent = nullptr);

    const Document &document() const { return m_doc; }
    int currentPage() const { return m_page; }         // 0-based
    double zoom() const { return m_zoom; }             // 1.0 = 100 %
    QString pageIndicator() const;                     // "Página 2 de 5"
    QString statusText() const;                        // last error or confirmation
    QSize pageImageSize() const;                       // size of the page shown

    // The path the save-as dialog proposes: the user's documents folder and
    // a file named after the document's title (or the window's caption).
    QString suggestedPdfPath() const;

    // Save-as chooser; by default a QFileDialog. Returns an empty path to cancel.
    void setPdfPathChooser(std::function<QString(QWidget *)> chooser) { m_chooser = std::move(chooser); }

public slots:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void setCurrentPage(int page);
    void setZoom(double zoom);                         // clamped to 0.25 .. 4
    // Writes the PDF; returns an empty string or the error (also shown in
    // the dialog's status line).
    QString savePdf(const QString &path);
    // The buttons: choose a path and save / open QPrintDialog and print.
    void savePdfAs();
    void printWithDialog();

signals:
    void pageChanged(int page);

private:
    void refresh();

    Document m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    std::function<QString(QWidget *)> m_chooser;
    QPushButton *m_first, *m_prior, *m_next, *m_last, *m_print, *m_pdf, *m_close;
    QComboBox *m_zoomBox;
    QLabel *m_indicator, *m_status, *m_image;
    QScrollArea *m_scroll;
};

// Runs QPrintDialog over the document and prints it. Returns an empty
// string when printed or cancelled by the user, else the error.
QString printWithDialog(const Document &doc, QWidget *parent = nullptr);

// A Report::progress hook driving a progress dialog of the window layer:
// it sets the range, the value and processes events; it returns false once
// the user pressed the dialog's cancel button.
std::function<bool(int done, int total)> progressHook(QProgressDialog *dialog);

// Shows the preview modally (window layer convenience).
void preview(const Document &doc, QWidget *parent = nullptr, const QString &caption = {});

} // namespace tramel::report
