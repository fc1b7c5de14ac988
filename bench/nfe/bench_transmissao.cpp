// Authorising 100 notes in a row against the local tax-authority service
// (lot sent, receipt queried, nfeProc made), per note, against the bare
// round trip of the same service (a status query: one TLS connection, one
// small SOAP request and reply); and 100 DANFE PDFs of a 10-item note.
//   bench_transmissao [schema folder]

#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/WebServicesNFe.h"
#include "platform/nfe/danfe/Danfe.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"
#include "tests/support/SefazLocalTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tramel;

namespace {

struct Figuras {
    double mediana, p95, maximo, total;
};

// Sums the timings before sorting them, then takes the entries at size/2 and size*95/100. With 100
// samples these are indexes 50 and 95. The vector must not be empty.
Figuras figuras(std::vector<double> ms)
{
    double total = 0;
    for (double v : ms) total += v;
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), total};
}

} // namespace

int main(int argc, char **argv)
{
    // Forces the offscreen platform, replacing any value the caller has set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString schemas = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TRAMEL_SOURCE_DIR "/../shared/nfe-schemas/PL_009_V4");
    QTemporaryDir dir;
    testsupport::FabricaCertificados fabrica;
    QFile f(dir.filePath(QStringLiteral("c.pfx")));
    f.open(QIODevice::WriteOnly);
    f.write(fabrica.emitir({}));
    f.close();
    nfe::ConfiguracaoNFe cfg;
    cfg.arquivoCertificado = f.fileName();
    cfg.senhaCertificado = QStringLiteral("1234");
    cfg.pastaSchemas = schemas;
    cfg.tpAmb = 2;
    nfe::ComponenteNFe comp(cfg);
    QString erro;
    if (!comp.carregarCertificado(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    // The local service is built from the same certificate factory and schemas. Its address file
    // and CA file point the transport below at it.
    testsupport::SefazLocalTeste sefaz(fabrica, schemas);
    if (!sefaz.iniciar(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    nfe::ConfiguracaoTransporte t;
    t.uf = QStringLiteral("BA");
    t.tpAmb = 2;
    t.arquivoEnderecos = sefaz.arquivoEnderecos();
    t.certificadosCA = sefaz.arquivoCa();
    t.salvar = false;
    // Each call may wait up to 30 seconds.
    t.timeOutMs = 30000;
    nfe::WebServicesNFe ws(t, *comp.certificado());
    nfe::RetornoWS r;
    QElapsedTimer relogio;

    // Reference: the bare round trip.
    std::vector<double> ida;
    // A status query is a single request and reply, so 100 of them give the bare round-trip cost
    // that authorisation is compared with.
    for (int i = 0; i < 100; ++i) {
        relogio.restart();
        if (!ws.statusServico(&r, &erro)) {
            std::fprintf(stderr, "status: %s\n", qPrintable(erro));
            return 1;
        }
        ida.push_back(relogio.nsecsElapsed() / 1e6);
    }
    // 100 notes authorised in a row (signing not counted: built beforehand).
    std::vector<QByteArray> notas;
    // All 100 notes are built and signed before timing, numbered 5000 to 5099, so the
    // authorisation timings exclude signing.
    for (int i = 0; i < 100; ++i) {
        nfe::DocumentoAssinado d;
        if (!comp.gerarNFe(testsupport::notaExemplo(10, 5000 + i), &d, &erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        notas.push_back(d.xml);
    }
    std::vector<double> aut;
    QByteArray proc;
    for (int i = 0; i < 100; ++i) {
        relogio.restart();
        // Each note goes out with lot number i + 1. Assembling nfeProc is inside the timed span,
        // and proc keeps the last note's result for the DANFE runs.
        if (!ws.autorizar(notas[i], i + 1, &r, &erro)) {
            std::fprintf(stderr, "note %d: %s\n", i, qPrintable(erro));
            return 1;
        }
        proc = nfe::montarNfeProc(notas[i], r.protocoloXml, &erro);
        aut.push_back(relogio.nsecsElapsed() / 1e6);
    }
    const Figuras fi = figuras(ida), fa = figuras(aut);
    std::printf("bare round trip (status): median %.2f ms, p95 %.2f ms\n", fi.mediana, fi.p95);
    std::printf("100 authorisations of 10-item notes: total %.0f ms; per note median %.2f ms, p95 %.2f ms, max %.2f ms; "
                "ratio to the bare round trip %.2f\n",
                fa.total, fa.mediana, fa.p95, fa.maximo, fa.mediana / fi.mediana);

    // 100 DANFE PDFs.
    std::vector<double> pdf;
    for (int i = 0; i < 100; ++i) {
        relogio.restart();
        report::Document doc;
        // A non-empty result from writePdf counts as a failure. Every PDF is written over the same
        // d.pdf, and all 100 are made from the last authorised note.
        if (!nfe::gerarDanfe(proc, {}, &doc, &erro) || !doc.writePdf(dir.filePath(QStringLiteral("d.pdf"))).isEmpty()) {
            std::fprintf(stderr, "danfe: %s\n", qPrintable(erro));
            return 1;
        }
        pdf.push_back(relogio.nsecsElapsed() / 1e6);
    }
    const Figuras fp = figuras(pdf);
    std::printf("100 DANFE PDFs (10 items): total %.0f ms; per PDF median %.2f ms, p95 %.2f ms, max %.2f ms\n", fp.total,
                fp.mediana, fp.p95, fp.maximo);
    return 0;
}
