#pragma once
// The two prints of the dye-house chain, A4 landscape, read from the
// database by key:
//  - RelProgramacao: "PLANILHA DE PROGRAMAÇÃO " of one programming: client,
//    carrier, print type ("SEM ESTAMPA" for plain cloth), lot weight, one row
//    per article and colour, total rolls, observation and the balance line
//    of the knitting invoice.
//  - RelTingimento: "ESPELHO DA NOTA FISCAL  -   TINGIMENTO" of one dyeing
//    invoice: client, dye house and invoice blocks, the received items and
//    their totals.
// Set report.clock for a fixed print time in tests, then run().

#include <QString>

#include "platform/report/Report.h"

namespace tramel::production {

class RelProgramacao {
public:
    explicit RelProgramacao(qint64 idPrg);
    RelProgramacao(const RelProgramacao &) = delete;
    RelProgramacao &operator=(const RelProgramacao &) = delete;

    bool encontrada() const { return m_encontrada; }
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }

    // The balance line for rolls programmed and rolls of the invoice.
    static QString linhaSaldo(int qtRolos, int qtPrgRolos, const QString &kgRestantes);

private:
    tramel::report::MemoryData m_itens;
    bool m_encontrada = false;
};

class RelTingimento {
public:
    explicit RelTingimento(qint64 idTingimento);
    RelTingimento(const RelTingimento &) = delete;
    RelTingimento &operator=(const RelTingimento &) = delete;

    bool encontrada() const { return m_encontrada; }
    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }

private:
    tramel::report::MemoryData m_itens;
    bool m_encontrada = false;
};

} // namespace tramel::production
