#pragma once
// The font families report layouts name, resolved to families whose files
// the program loads itself. Layouts ask for "Arial"; it is painted with a
// metric-compatible family (Liberation Sans, installed by setup.sh) loaded
// from its files, never with whatever the machine would substitute, so text
// widths, and so what fits a box, are the same on every seat.

#include <QString>
#include <QStringList>

namespace tramel::report {

// The family to measure and paint `requested` with: the loaded
// metric-compatible family for "Arial", "Helvetica", "Times New Roman",
// "Courier New" (and their usual spellings); `requested` itself otherwise or
// when the compatible files are missing.
QString resolvedFamily(const QString &requested);

// True when the metric-compatible sans-serif family was loaded.
bool metricFontsLoaded();

// Folders searched for the font files, in order: TRAMEL_FONT_DIR (when set),
// then Debian's folders of the Liberation fonts.
QStringList fontFolders();

} // namespace tramel::report
