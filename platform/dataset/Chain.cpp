/*
 * Builds the four objects a screen reads and writes one table through: a query, a provider, a
 * client dataset and a data source, all parented to `owner` and named from `stem`. The select each
 * dataset was declared with is stored on it as a dynamic Qt property. restoreDeclaredSelect and
 * openDeclared read that property back, so a dataset whose command was swapped by a search can be
 * put back on its own select.
 */
#include "platform/dataset/Chain.h"

namespace tramel::dataset {

Chain makeChain(QObject *owner, const QString &connectionName, const QString &stem,
                const QString &selectSql, const FieldDefs &fields, const ChainOptions &options)
{
    Chain c;
    c.q = new SqlQuery(connectionName, owner);
    c.q->setObjectName(QStringLiteral("q") + stem);
    c.q->setCommandText(selectSql);
    c.dsp = new Provider(c.q, owner);
    c.dsp->setObjectName(QStringLiteral("dsp") + stem);
    c.dsp->setTableName(options.tableName);
    c.dsp->setUpdateMode(options.updateMode);
    c.dsp->setCheckOrigin(options.checkOrigin);
    c.cds = new ClientDataSet(owner);
    c.cds->setObjectName(QStringLiteral("cds") + stem);
    c.cds->setProvider(c.dsp);
    c.cds->setFieldDefs(fields);
    setDeclaredSelect(c.cds, selectSql);
    c.ds = new DataSource(c.cds, owner);
    c.ds->setObjectName(QStringLiteral("ds") + stem);
    return c;
}

namespace {
// Name of the dynamic property holding the declared select; a dataset that never had it set reads
// back an empty string.
const char *const kDeclaredSelect = "tramelSelectPadrao";
}

QString declaredSelect(const ClientDataSet *cds)
{
    return cds ? cds->property(kDeclaredSelect).toString() : QString();
}

void setDeclaredSelect(ClientDataSet *cds, const QString &sql)
{
    if (cds)
        cds->setProperty(kDeclaredSelect, sql);
}

bool restoreDeclaredSelect(ClientDataSet *cds)
{
    const QString sql = declaredSelect(cds);
    // An empty declared select, or one already in place, changes nothing: the dataset is not
    // closed.
    if (sql.isEmpty() || cds->commandText() == sql)
        return false;
    // Closing comes first, so the new command text is only read by the next open.
    cds->close();
    cds->setCommandText(sql);
    return true;
}

bool openDeclared(ClientDataSet *cds)
{
    if (!cds)
        return false;
    restoreDeclaredSelect(cds);
    // A dataset already open on its declared select is left as it is, with its position and
    // pending edits.
    return cds->active() || cds->open();
}

} // namespace tramel::dataset
