#pragma once
// INI files with the semantics of the Windows profile functions the program
// always used: section and key names compared without regard to case, the
// first occurrence wins, values read raw (no trimming, no escapes, no
// quotes removed), an absent key told apart from an empty one. Lines that
// are not "key=value", "[section]" or comments are skipped. Writing a key
// replaces its line in place (or appends it to its section, or appends the
// section), so every other line of the file keeps its bytes and order.
// The file is in the Windows single-byte code page (a UTF-8 BOM is honoured).

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tramel::config {

class IniFile {
public:
    // Reads the file at once; a missing or unreadable file reads as empty.
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    bool exists() const { return m_exists; }

    std::optional<QString> value(const QString &section, const QString &key) const;
    // The raw value, or `def` when the key is absent.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // The value as a decimal integer, or `def` when absent or not a number.
    int readInteger(const QString &section, const QString &key, int def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    // Writes the whole file atomically; false with *error when it cannot.
    bool save(QString *error = nullptr) const;

private:
    int findSection(const QString &section) const;          // line of "[section]", -1
    int findKey(int sectionLine, const QString &key) const; // line of the key, -1
    QString decode(const QByteArray &b) const;
    QByteArray encode(const QString &s) const;

    QString m_path;
    bool m_exists = false;
    bool m_utf8 = false;
    QByteArray m_eol = "\r\n";
    QList<QByteArray> m_lines;   // without line ends
    bool m_finalEol = true;
};

} // namespace tramel::config
