/*
 * Keeps every live FieldLink in a process-wide set so that updateRecord can reach the links of one
 * dataset, and relays the DataSource signals as dataChanged. While edit() or setValue() runs,
 * m_writing is raised, so notify() swallows the echo of the link's own change.
 */
#include "platform/widgets/FieldLink.h"

#include <QSet>

namespace tramel::widgets {

namespace {
QSet<FieldLink *> &liveLinks()
{
    // This is a function-local static, so it exists before the first link is constructed.
    static QSet<FieldLink *> links;
    return links;
}
} // namespace

FieldLink::FieldLink(QObject *parent) : QObject(parent)
{
    liveLinks().insert(this);
}

FieldLink::~FieldLink()
{
    liveLinks().remove(this);
}

void FieldLink::setDataSource(DataSource *source)
{
    // Rebinding the same source does nothing: no reconnection and no extra dataChanged.
    if (m_source == source) return;
    m_source = source;
    connectSource();
    notify();
}

void FieldLink::setFieldName(const QString &name)
{
    // The name is stored upper-cased, and field() looks it up by this name on every call.
    m_fieldName = name.toUpper();
    notify();
}

void FieldLink::connectSource()
{
    // The previous source's connections are dropped first, so a rebound link never reacts to two
    // sources.
    for (const auto &c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    if (!m_source) return;
    using tramel::dataset::DataSource;
    m_connections << connect(m_source, &DataSource::scrolled, this, &FieldLink::notify)
                  << connect(m_source, &DataSource::dataSetChanged, this, &FieldLink::notify)
                  << connect(m_source, &DataSource::recordChanged, this, &FieldLink::notify)
                  << connect(m_source, &DataSource::activeChanged, this, &FieldLink::notify)
                  << connect(m_source, &DataSource::fieldChanged, this, &FieldLink::onFieldChanged)
                  << connect(m_source, &DataSource::stateChanged, this, [this] {
                         // A state change also changes what canModify() and editing() return, so
                         // the control is re-read too.
                         emit stateChanged();
                         notify();
                     })
                  << connect(m_source, &QObject::destroyed, this, &FieldLink::notify);
}

void FieldLink::onFieldChanged(int index)
{
    Field *f = field();
    // Only a change to the bound field is relayed; changes to other fields are ignored.
    if (f && f->index() == index) notify();
}

void FieldLink::notify()
{
    // This is a counter rather than a flag, so nested calls within one write all stay silent.
    if (m_writing) return;
    emit dataChanged();
}

ClientDataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field *FieldLink::field() const
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->active() || m_fieldName.isEmpty()) return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldLink::active() const
{
    ClientDataSet *ds = dataSet();
    return ds && ds->active();
}

bool FieldLink::editing() const
{
    ClientDataSet *ds = dataSet();
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

bool FieldLink::canModify() const
{
    Field *f = field();
    return f && !f->readOnly();
}

bool FieldLink::edit()
{
    if (!canModify()) return false;
    if (editing()) return true;
    ++m_writing;
    const bool ok = dataSet()->edit();
    --m_writing;
    // The dataset's edit() may report success without reaching Edit or Insert, so the state is
    // checked again.
    return ok && editing();
}

bool FieldLink::write(const QVariant &value)
{
    if (!edit()) return false;
    Field *f = field();
    if (!f) return false;
    ++m_writing;
    const bool ok = f->setValue(value);
    --m_writing;
    return ok;
}

bool FieldLink::updateRecord(ClientDataSet *dataSet)
{
    bool ok = true;
    // The loop runs over a copy and re-checks membership, so a link destroyed by an earlier
    // handler is skipped.
    const auto links = liveLinks(); // a handler may create or destroy links
    for (FieldLink *l : links) {
        if (!liveLinks().contains(l) || l->dataSet() != dataSet) continue;
        bool one = true;
        emit l->commitRequested(&one);
        // Every matching link is asked even after one refuses; the result is false if any of them
        // refused.
        ok = ok && one;
    }
    return ok;
}

} // namespace tramel::widgets
