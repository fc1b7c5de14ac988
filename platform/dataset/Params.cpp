/*
 * Keeps a list of named values whose names are stored uppercased. find looks them up, redeclare
 * replaces the list wholesale and set adds to it. byName reports an unknown name with
 * ui::showError and hands back m_dummy, which is emptied on each miss.
 */
#include "platform/dataset/Params.h"

#include "platform/ui/Messages.h"

namespace tramel::dataset {

// A null value falls to toLongLong and reads as zero; a double with no exact Decimal gives zero
// too.
Decimal Param::asDecimal() const
{
    if (m_value.metaType() == QMetaType::fromType<Decimal>()) return m_value.value<Decimal>();
    bool ok = false;
    if (m_value.typeId() == QMetaType::Double) {
        const Decimal d = Decimal::fromDoubleExact(m_value.toDouble(), &ok);
        return ok ? d : Decimal();
    }
    if (m_value.typeId() == QMetaType::QString) return Decimal::fromBrString(m_value.toString(), &ok);
    return Decimal::fromInt(m_value.toLongLong());
}

Param *Params::find(const QString &name)
{
    const QString n = name.toUpper();
    for (Param &p : m_list)
        if (p.name() == n) return &p;
    return nullptr;
}

const Param *Params::find(const QString &name) const
{
    return const_cast<Params *>(this)->find(name);
}

Param &Params::byName(const QString &name)
{
    if (Param *p = find(name)) return *p;
    ui::showError(QStringLiteral("Parâmetro \"%1\" não encontrado.").arg(name));
    m_dummy = Param();
    return m_dummy;
}

QStringList Params::names() const
{
    QStringList out;
    for (const Param &p : m_list) out << p.name();
    return out;
}

// Duplicates keep their first place and dropped names lose their values: [A=1, B=2] redeclared as
// B, C, B gives [B=2, C=null].
void Params::redeclare(const QStringList &namesInOrder)
{
    QList<Param> next;
    for (const QString &n : namesInOrder) {
        bool seen = false;
        for (const Param &p : next)
            if (p.name() == n) { seen = true; break; }
        if (seen) continue;
        Param p(n);
        if (const Param *old = find(n)) p.setValue(old->value());
        next << p;
    }
    m_list = next;
}

void Params::clearValues()
{
    for (Param &p : m_list) p.clear();
}

void Params::set(const QString &name, const QVariant &v)
{
    if (Param *p = find(name)) {
        p->setValue(v);
        return;
    }
    Param p(name);
    p.setValue(v);
    m_list << p;
}

} // namespace tramel::dataset
