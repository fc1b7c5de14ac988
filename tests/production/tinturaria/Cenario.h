#pragma once
// A small production world for the dye-house tests: a data module on a
// fresh database, one client group with a client, a knitting mill, two dye
// houses with colours and a price table, two articles, and helpers that
// write finalized knitting invoices the programming can take.

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

#include "platform/core/Decimal.h"
#include "tests/support/AmbienteTeste.h"

namespace cenario {

inline constexpr qint64 kCliente = 100, kCliente2 = 200, kMalharia = 10, kTinturaria = 20, kTinturaria2 = 21;
inline constexpr qint64 kArtigo1 = 1, kArtigo2 = 2;
inline constexpr qint64 kAzul = 1, kVerde = 2, kCorOutraTinturaria = 3;

class Cenario {
public:
    // Opens DM on a fresh database and writes the master data.
    bool monta();
    void desmonta();
    bool sql(const QString &s, const QVariantList &v = {});
    QVariant valor(const QString &s, const QVariantList &v = {});
    tramel::Decimal decimal(const QString &s, const QVariantList &v = {});

    // A finalized knitting invoice for the client and dye house: one item per
    // (article, kilograms, rolls). Returns its key.
    qint64 notaMalharia(qint64 nrNota, qint64 nrRemessa, const QList<std::tuple<qint64, QString, int>> &itens,
                        qint64 cliente = kCliente, qint64 tinturaria = kTinturaria);

private:
    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
};

} // namespace cenario
