// Building, signing and validating a 50-item NF-e: the time of one (after
// the schemas are loaded) and 1,000 in a row, with the resident memory
// after the first 100 and after the 1,000th.
//   bench_nfe [schema folder]

#include "platform/nfe/ComponenteNFe.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace tramel;

// Reads /proc/self/statm, whose second field is the number of resident pages, and converts it to
// KB using the page size. With 4096-byte pages, for example, 1000 pages come to 4000 KB. Returns
// -1 if the file cannot be opened or has fewer than two fields.
static long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> p = f.readAll().split(' ');
    return p.size() > 1 ? p[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The schema folder comes from the first argument, or else from the default path under the
    // source tree.
    const QString schemas = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TRAMEL_SOURCE_DIR "/../shared/nfe-schemas/PL_009_V4");
    QTemporaryDir dir;
    testsupport::FabricaCertificados fabrica;
    QFile f(dir.filePath(QStringLiteral("c.pfx")));
    f.open(QIODevice::WriteOnly);
    // A generated certificate is written to the temporary folder so the component can load it from
    // a file path.
    f.write(fabrica.emitir({}));
    f.close();

    nfe::ConfiguracaoNFe cfg;
    cfg.arquivoCertificado = f.fileName();
    cfg.senhaCertificado = QStringLiteral("1234");
    cfg.pastaSchemas = schemas;
    nfe::ComponenteNFe comp(cfg);
    QString erro;
    if (!comp.carregarCertificado(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    nfe::DocumentoAssinado doc;
    QElapsedTimer t;
    t.start();
    // The first note is timed apart from the loop below, so its figure stays out of the 1,000-note
    // statistics.
    if (!comp.gerarNFe(testsupport::notaExemplo(50, 1), &doc, &erro)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(erro), qPrintable(doc.validacao.erroCompleto));
        return 1;
    }
    std::printf("first note (schemas loaded): %.2f ms, %lld bytes\n", t.nsecsElapsed() / 1e6, qint64(doc.xml.size()));

    std::vector<double> ms;
    long rss100 = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 1; i <= 1000; ++i) {
        // Notes in the loop are numbered 2 to 1001, after the first note's 1. Building the note
        // object is not timed.
        const nfe::NotaFiscal n = testsupport::notaExemplo(50, i + 1);
        t.restart();
        if (!comp.gerarNFe(n, &doc, &erro)) {
            std::fprintf(stderr, "note %d: %s\n", i, qPrintable(erro));
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Memory is sampled once after the 100th note, to compare with the reading after all
        // 1,000.
        if (i == 100) rss100 = rssKb();
    }
    const double all = total.nsecsElapsed() / 1e6;
    // With 1,000 sorted timings, ms[500] is the median, ms[950] the 95th percentile and back() the
    // maximum.
    std::sort(ms.begin(), ms.end());
    std::printf("1000 notes of 50 items: total %.0f ms; per note median %.2f ms, p95 %.2f ms, max %.2f ms\n", all,
                ms[500], ms[950], ms.back());
    std::printf("resident memory: %ld KB after 100, %ld KB after 1000 (growth %ld KB)\n", rss100, rssKb(),
                rssKb() - rss100);
    return 0;
}
