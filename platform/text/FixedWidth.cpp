/*
 * Builds fixed-width text records. padRight, padLeft and zeroPad fit strings to a width counted in
 * UTF-16 units. FixedWidthLine appends fields as cp1252 bytes of exact widths. writeFileSafely
 * writes or appends whole content through QSaveFile, and exchangeFilePath joins a folder and a
 * file name.
 */
#include "platform/text/FixedWidth.h"

#include "platform/text/Cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace tramel::text {

QString padRight(QStringView value, int width)
{
    if (width <= 0)
        return {};
    if (value.size() > width) {
        QString cut = value.left(width).toString();
        // A cut that ends in a high surrogate gets a space there instead, so the result keeps
        // exactly width units.
        if (cut.back().isHighSurrogate()) // never leave half a character
            cut.back() = QLatin1Char(' ');
        return cut;
    }
    return value.toString() + QString(width - value.size(), QLatin1Char(' '));
}

QString padLeft(QStringView value, int width, QChar fill)
{
    if (width <= 0)
        return {};
    if (value.size() > width) {
        // Too-long values keep their rightmost units: zeroPad("123456", 4) gives "3456", and
        // zeroPad("12", 4) gives "0012".
        QString cut = value.right(width).toString();
        if (cut.front().isLowSurrogate()) // never leave half a character
            cut.front() = fill;
        return cut;
    }
    return QString(width - value.size(), fill) + value.toString();
}

QString zeroPad(QStringView value, int width)
{
    return padLeft(value, width, QLatin1Char('0'));
}

FixedWidthLine &FixedWidthLine::text(QStringView value, int width)
{
    if (width <= 0)
        return *this;
    QByteArray b = toCp1252(value);
    // Control bytes such as a newline become spaces, so a value cannot break the record. The field
    // always takes exactly width bytes.
    for (char &c : b)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (b.size() > width)
        b.truncate(width);
    m_bytes += b;
    m_bytes += QByteArray(width - b.size(), ' ');
    return *this;
}

FixedWidthLine &FixedWidthLine::number(QStringView value, int width, char fill)
{
    if (width <= 0)
        return *this;
    QByteArray b = toCp1252(value.trimmed());
    for (char &c : b)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    // Numbers are right-aligned and keep their last characters when too long: number("42", 5, '0')
    // gives "00042".
    if (b.size() > width)
        b = b.right(width);
    m_bytes += QByteArray(width - b.size(), fill);
    m_bytes += b;
    return *this;
}

FixedWidthLine &FixedWidthLine::spaces(int width)
{
    if (width > 0)
        m_bytes += QByteArray(width, ' ');
    return *this;
}

FixedWidthLine &FixedWidthLine::date(const QDate &value, int width, const QString &format)
{
    // An invalid date leaves the field blank instead of writing text.
    return value.isValid() ? text(value.toString(format), width) : spaces(width);
}

WriteResult writeFileSafely(const QString &path, const QByteArray &content, WriteMode mode)
{
    WriteResult result;
    QByteArray data;
    // Append mode reads the old content and rewrites all of it, so the file changes only when
    // commit succeeds. A missing file is simply created.
    if (mode == WriteMode::Append && QFile::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            result.errorMessage = QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                      .arg(path, old.errorString());
            return result;
        }
        data = old.readAll();
    }
    data += content;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.errorMessage = QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                  .arg(path, file.errorString());
        return result;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        result.errorMessage = QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

QString exchangeFilePath(const QString &folder, const QString &fileName)
{
    // An empty folder yields the bare file name, and a trailing '/' or '\' is not doubled.
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

} // namespace tramel::text
