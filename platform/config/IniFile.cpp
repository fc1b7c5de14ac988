/*
 * Holds an INI file as a list of byte lines with their line ends removed, and remembers enough
 * about the original bytes to write it back unchanged apart from edited keys: a UTF-8 BOM, CRLF or
 * LF ends, and whether the last line ended. The constructor reads everything at once. findSection
 * and findKey locate lines by name without regard to case. value, readString and readInteger
 * decode the text after the first '='. writeString edits m_lines in memory, and nothing reaches
 * the disk until save joins the lines with the detected end.
 */
#include "platform/config/IniFile.h"

#include <QFile>
#include <QSaveFile>

#include "platform/text/Cp1252.h"

namespace tramel::config {

namespace {
QByteArray trimmed(const QByteArray &b) { return b.trimmed(); }

bool sameName(const QByteArray &raw, const QByteArray &wanted)
{
    return raw.compare(wanted, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QByteArray data = f.readAll();
    // A UTF-8 byte-order mark switches decoding to UTF-8 and is dropped here; save writes it back.
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_utf8 = true;
        data.remove(0, 3);
    }
    // Line ends default to CRLF, so only a file with LF and no CRLF anywhere is written back with
    // LF.
    if (!data.contains("\r\n") && data.contains('\n'))
        m_eol = "\n";
    // An empty file counts as ending with a newline. A trailing '\n' leaves an empty last element
    // after the split, which is removed so it is not read as a line: "a\r\nb\r\n" keeps "a\r" and
    // "b\r".
    m_finalEol = data.isEmpty() || data.endsWith('\n');
    m_lines = data.split('\n');
    if (m_finalEol && !m_lines.isEmpty())
        m_lines.removeLast();
    // The '\r' of each CRLF survives the split on '\n' and is chopped here; save puts it back
    // through m_eol.
    for (QByteArray &l : m_lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
}

QString IniFile::decode(const QByteArray &b) const
{
    return m_utf8 ? QString::fromUtf8(b) : tramel::text::fromCp1252(b);
}

QByteArray IniFile::encode(const QString &s) const
{
    return m_utf8 ? s.toUtf8() : tramel::text::toCp1252(s);
}

int IniFile::findSection(const QString &section) const
{
    // Names are trimmed, so "[ Geral ]" matches "Geral", and the first matching header wins.
    const QByteArray want = encode(section).trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray t = trimmed(m_lines.at(i));
        if (t.startsWith('[') && t.endsWith(']') && sameName(t.mid(1, t.size() - 2).trimmed(), want))
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    if (sectionLine < 0)
        return -1;
    const QByteArray want = encode(key).trimmed();
    // The scan stops at the next line starting with '[', so a key is only found in its own
    // section; the first match wins.
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QByteArray &line = m_lines.at(i);
        const QByteArray t = trimmed(line);
        if (t.startsWith('['))
            break;
        if (t.startsWith(';'))
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue; // not a key line: skipped
        if (sameName(line.left(eq).trimmed(), want))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const int line = findKey(findSection(section), key);
    if (line < 0)
        return std::nullopt;
    const QByteArray &l = m_lines.at(line);
    // The value is the raw rest of the line after the first '=', blanks included: "k= x " gives "
    // x ", and "k=" gives an empty string rather than nullopt.
    return decode(l.mid(l.indexOf('=') + 1));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const auto v = value(section, key);
    if (!v)
        return def;
    bool ok = false;
    // Blanks around the number are accepted here. "12abc" or an empty value gives def.
    const int n = v->trimmed().toInt(&ok);
    return ok ? n : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    int sec = findSection(section);
    const int line = findKey(sec, key);
    if (line >= 0) {
        const QByteArray &old = m_lines.at(line);
        const qsizetype eq = old.indexOf('=');
        // The same value keeps its bytes (one the code page cannot say
        // would not survive a decode and encode).
        if (decode(old.mid(eq + 1)) == value)
            return;
        // Only the text after '=' is replaced, so the key's spelling and spacing before '='
        // survive.
        m_lines[line] = old.left(eq + 1) + encode(value);
        return;
    }
    const QByteArray entry = encode(key) + '=' + encode(value);
    // A missing section is appended at the end of the file, together with the key.
    if (sec < 0) {
        m_lines.append('[' + encode(section) + ']');
        m_lines.append(entry);
        return;
    }
    // After the section's last key line (blank lines before the next section stay after it).
    int insertAt = sec + 1;
    for (int i = sec + 1; i < m_lines.size(); ++i) {
        const QByteArray t = trimmed(m_lines.at(i));
        if (t.startsWith('['))
            break;
        if (!t.isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, entry);
}

bool IniFile::save(QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray out;
    if (m_utf8)
        out += "\xEF\xBB\xBF";
    for (int i = 0; i < m_lines.size(); ++i) {
        out += m_lines.at(i);
        // Every line but the last gets m_eol; the last gets it only if the file ended with one.
        if (i + 1 < m_lines.size() || m_finalEol)
            out += m_eol;
    }
    f.write(out);
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace tramel::config
