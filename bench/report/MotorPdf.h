#pragma once
// The report engine's own benchmark report: a plain four-column listing
// (id, name, date, money) with a page footer, laid out and written to PDF.
// Shared by the benches that compare a real report against it.

#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

#include "platform/core/Decimal.h"
#include "platform/report/Report.h"

namespace tramel::bench {

struct ColunaMotor {
    double x, w;
    const char *field;
    bool right;
};
inline constexpr ColunaMotor kColunasMotor[] = {
    {0, 20, "ID", false}, {20, 90, "NOME", false}, {110, 30, "DATA", false}, {140, 50, "VALOR", true}};
inline const QString kMoneyMotor = QStringLiteral("###,###0.00");
inline const QString kFooterMotor = QStringLiteral("Tramel - Gerenciador de Produção Têxtil");

inline tramel::report::MemoryData linhasMotor(int rows)
{
    using tramel::report::MemoryData;
    MemoryData d({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("DATA"), QStringLiteral("VALOR")});
    for (int i = 1; i <= rows; ++i)
        d.addRow({i, QStringLiteral("ARTIGO MALHA %1").arg(i % 977), QDate(2026, 1, 1).addDays(i % 365),
                  QVariant::fromValue(Decimal(qint64(i) * 137 % 1000000, 2))});
    return d;
}

struct TempoMotor {
    double layoutMs = 0, pdfMs = 0;
    int pages = 0;
    double total() const { return layoutMs + pdfMs; }
};

// Lays the rows out and writes them to `path`; the run's document is handed
// to `depois` (may be null) before it goes.
template <typename F = std::nullptr_t>
TempoMotor motorParaPdf(tramel::report::MemoryData &d, const QString &path, F depois = nullptr)
{
    using namespace tramel::report;
    TempoMotor tm;
    QElapsedTimer t;
    t.start();
    Report r;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.pageFooter.height = 8;
    r.pageFooter.text({0, 2, 120, 5}, kFooterMotor);
    r.pageFooter.pageNumber({140, 2, 50, 5}, QStringLiteral("Pág. %1")).align(Align::Right);
    Section &s = r.addSection(&d);
    s.columnHeader.height = 6;
    s.detail.height = 5;
    for (const ColunaMotor &c : kColunasMotor) {
        s.columnHeader.text({c.x, 0, c.w, 5}, QString::fromLatin1(c.field))
            .bold()
            .align(c.right ? Align::Right : Align::Left);
        s.detail.field({c.x, 0, c.w, 5}, QString::fromLatin1(c.field), c.right ? kMoneyMotor : QString())
            .align(c.right ? Align::Right : Align::Left);
    }
    const RunResult res = r.run();
    tm.layoutMs = t.nsecsElapsed() / 1e6;
    const QString err = res.document.writePdf(path);
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    tm.pdfMs = t.nsecsElapsed() / 1e6 - tm.layoutMs;
    tm.pages = res.document.pageCount();
    if constexpr (!std::is_same_v<F, std::nullptr_t>)
        depois(res.document);
    return tm;
}

} // namespace tramel::bench
