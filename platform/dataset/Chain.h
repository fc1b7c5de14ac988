#pragma once
// One call declares a whole chain q<Stem> -> dsp<Stem> -> cds<Stem> -> ds<Stem>:
//   Chain c = makeChain(this, "conexao", "Cliente",
//                       "SELECT C.*, M.NOME AS CIDADE FROM TB_CLIENTE C LEFT JOIN ...",
//                       { fd::integer("ID_CLIENTE").key(), ..., fd::string("CIDADE", 35).joined() },
//                       { .tableName = "TB_CLIENTE" });
// Nothing is prepared or opened here.

#include "platform/dataset/ClientDataSet.h"

namespace tramel::dataset {

struct ChainOptions
{
    QString tableName;                         // explicit table written by the provider
    UpdateMode updateMode = UpdateMode::WhereAll;
    bool checkOrigin = true;                   // see Provider::setCheckOrigin
};

struct Chain
{
    SqlQuery *q = nullptr;
    Provider *dsp = nullptr;
    ClientDataSet *cds = nullptr;
    DataSource *ds = nullptr;
};

Chain makeChain(QObject *owner, const QString &connectionName, const QString &stem,
                const QString &selectSql, const FieldDefs &fields = {}, const ChainOptions &options = {});

// A chain's dataset is shared: searches replace its select for a while
// (see data/uPesquisa). The select it was declared with is kept on it, and
// lookups, lists and windows run on that one.
QString declaredSelect(const ClientDataSet *cds);
void setDeclaredSelect(ClientDataSet *cds, const QString &sql);
// Puts the declared select back when another one is in place (closing the
// dataset); true when it changed something.
bool restoreDeclaredSelect(ClientDataSet *cds);
// The dataset open on its declared select: reopened when a search left
// another select (or it is closed), left as it is otherwise.
bool openDeclared(ClientDataSet *cds);

} // namespace tramel::dataset
