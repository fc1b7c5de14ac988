#pragma once
// The prints of the price tables, portrait A4:
//  - RelPrecoMalharia: "TABELA PREÇO-MALHARIA", the mill, its CNPJ, the
//    group and its person in charge, the print date and time, then one row
//    per article (code, name, width, price per kilogram).
//  - RelPrecoTinturaria: "Tabela de Preços" with the table's description,
//    the dye house, CNPJ, telephone, group, person in charge, date and time;
//    one row per article (code, name, composition, width, weight) and a
//    footer with three multi-line columns listing every colour of the table
//    (code, description, " R$ " and the price).
// Both end every page with the program's name and the credit line. Build
// one, set report.clock for a fixed date in tests, then run().

#include <QList>
#include <QString>

#include "platform/core/Decimal.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/Report.h"

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::production {

inline const QString kRodapePrograma = QStringLiteral("Tramel - Gerenciador de Produção Têxtil");
inline const QString kRodapeCredito = QStringLiteral("Desenvolvido pela equipe Tramel Sistemas");

class RelPrecoMalharia {
public:
    // `tabela`'s current row gives the title band; `itens` the rows.
    RelPrecoMalharia(tramel::dataset::ClientDataSet *tabela, tramel::dataset::ClientDataSet *itens);
    RelPrecoMalharia(const RelPrecoMalharia &) = delete;
    RelPrecoMalharia &operator=(const RelPrecoMalharia &) = delete;

    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }

private:
    tramel::report::DataSetRows m_itens;
};

// One colour line of the dye-house print's footer.
struct CorTabela {
    qint64 codigo = 0;
    QString cor;
    tramel::Decimal valor;
};

// Every colour of a dye-house table, in the order registered.
QList<CorTabela> CoresDaTabela(qint64 idPrecoTinturaria);

class RelPrecoTinturaria {
public:
    RelPrecoTinturaria(tramel::dataset::ClientDataSet *tabela, tramel::dataset::ClientDataSet *artigos,
                       const QList<CorTabela> &cores);
    RelPrecoTinturaria(const RelPrecoTinturaria &) = delete;
    RelPrecoTinturaria &operator=(const RelPrecoTinturaria &) = delete;

    tramel::report::Report report;
    tramel::report::RunResult run() const { return report.run(); }

private:
    tramel::report::DataSetRows m_artigos;
};

} // namespace tramel::production
