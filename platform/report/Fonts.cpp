/*
 * Registers the Liberation font files found on disk with the application font database on first
 * use, and maps the lower-case family names layouts ask for to the families those files declare;
 * the map is built once and shared by every later call.
 */
#include "platform/report/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace tramel::report {

namespace {

struct Compatible {
    const char *stem;                 // file name stem, e.g. "LiberationSans"
    // Five slots for at most four names, so each list ends in a null pointer, which the loop in
    // load skips.
    const char *asks[5];              // layout families it stands for (lower case)
};

const Compatible kCompatible[] = {
    {"LiberationSans", {"arial", "helvetica", "arial mt", "sans-serif"}},
    {"LiberationSerif", {"times new roman", "times", "serif"}},
    {"LiberationMono", {"courier new", "courier", "monospace"}},
};

struct Loaded {
    QHash<QString, QString> families; // lower-case request -> loaded family
    bool sans = false;
};

Loaded load()
{
    Loaded out;
    const QStringList folders = fontFolders();
    for (const Compatible &c : kCompatible) {
        QString family;
        for (const char *style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
            // For each style the first folder holding the file wins; the family name is taken from
            // the first style that loads, normally Regular.
            for (const QString &folder : folders) {
                const QString path = QDir(folder).filePath(
                    QStringLiteral("%1-%2.ttf").arg(QLatin1String(c.stem), QLatin1String(style)));
                if (!QFile::exists(path))
                    continue;
                const int id = QFontDatabase::addApplicationFont(path);
                const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
                if (!names.isEmpty()) {
                    if (family.isEmpty())
                        family = names.first();
                    break;
                }
            }
        }
        // With no file of this family loaded, its requests keep resolving to themselves.
        if (family.isEmpty())
            continue;
        for (const char *ask : c.asks)
            if (ask)
                out.families.insert(QString::fromLatin1(ask), family);
        if (QLatin1String(c.stem) == QLatin1String("LiberationSans"))
            out.sans = true;
    }
    return out;
}

const Loaded &loaded()
{
    // A function-local static is initialised once, thread-safely, on the first call.
    static const Loaded l = load();
    return l;
}

} // namespace

QStringList fontFolders()
{
    QStringList folders;
    const QString env = qEnvironmentVariable("TRAMEL_FONT_DIR");
    if (!env.isEmpty())
        folders << env;
    folders << QStringLiteral("/usr/share/fonts/truetype/liberation2")
            << QStringLiteral("/usr/share/fonts/truetype/liberation");
    return folders;
}

QString resolvedFamily(const QString &requested)
{
    // " Arial " is looked up as "arial"; an unmapped name is returned exactly as given, untrimmed.
    return loaded().families.value(requested.trimmed().toLower(), requested);
}

bool metricFontsLoaded()
{
    return loaded().sans;
}

} // namespace tramel::report
