#pragma once
// Fixed-width records of the exchange files (CLIENTE.TXT, VENDEDOR.TXT,
// PRODUTOS.TXT): fields padded or cut to their width, lines in cp1252 ended
// by CR LF, and a file writer that never leaves a half-written file.
//
//   FixedWidthLine l;
//   l.text(QString::number(id), 20).text(u"F", 1).text(nome, 50)
//    .date(nascimento).spaces(12).number(limiteSemPontos, 10);
//   lines.append(l.line());
//   WriteResult r = writeFileSafely(exchangeFilePath(pasta, "CLIENTE.TXT"), lines.join());

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

namespace tramel::text {

// Left-aligned: padded with spaces on the right, or cut to the first `width`
// UTF-16 units (a character split by the cut becomes a blank).
QString padRight(QStringView value, int width);

// Right-aligned: padded with `fill` on the left; a longer value keeps only
// its last `width` characters ("12345" in 3 -> "345").
QString padLeft(QStringView value, int width, QChar fill = QLatin1Char(' '));

// padLeft with zeros: zeroPad(u"123456", 10) -> "0000123456".
QString zeroPad(QStringView value, int width);

// One record. Widths are counted in bytes of the cp1252 text, so a field
// always takes exactly its width in the file whatever its characters.
class FixedWidthLine
{
public:
    // Left-aligned text, padded with spaces or cut. Line breaks, tabs and
    // other control characters become spaces so a memo cannot split the record.
    FixedWidthLine &text(QStringView value, int width);
    // Right-aligned, padded with `fill` ('0' or ' '); a longer value keeps its
    // last `width` characters.
    FixedWidthLine &number(QStringView value, int width, char fill = '0');
    FixedWidthLine &spaces(int width);
    // ddMMyyyy (or another format); spaces when the date is null.
    FixedWidthLine &date(const QDate &value, int width = 8,
                         const QString &format = QStringLiteral("ddMMyyyy"));

    qsizetype length() const { return m_bytes.size(); }
    // The record without line break.
    const QByteArray &bytes() const { return m_bytes; }
    // The record followed by CR LF.
    QByteArray line() const { return m_bytes + "\r\n"; }

private:
    QByteArray m_bytes;
};

enum class WriteMode {
    Rewrite, // the file becomes exactly the new content
    Append,  // the new content is added after what the file holds (created if missing)
};

struct WriteResult {
    bool ok = false;
    QString errorMessage; // Portuguese text for the user when !ok
    explicit operator bool() const { return ok; }
};

// Writes through a temporary file in the same folder that is renamed over
// the target only when everything was written: on any failure (missing
// folder, full disk, no permission) the old file stays as it was.
WriteResult writeFileSafely(const QString &path, const QByteArray &content,
                            WriteMode mode = WriteMode::Rewrite);

// The exchange folder of the configuration joined with a fixed file name.
// The folder is used as a prefix; a separator is added when it lacks one.
// An empty folder gives the bare name (current folder).
QString exchangeFilePath(const QString &folder, const QString &fileName);

} // namespace tramel::text
