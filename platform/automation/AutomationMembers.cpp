/*
 * Keeps an object's members in one hash keyed by the case-folded name. Registration reaches a
 * record through entry(), which creates it on first use, so a getter, a setter and a method of one
 * name share it. Lookups go through find() and answer false for a missing kind, leaving the caller
 * to try another.
 */
#include "AutomationMembers.h"

#include "AutomationError.h"

AutomationMembers::Member &AutomationMembers::entry(const QString &name)
{
    Member &m = m_members[key(name)];
    if (m.name.isEmpty())
        m.name = name;
    return m;
}

const AutomationMembers::Member *AutomationMembers::find(const QString &name) const
{
    const auto it = m_members.constFind(key(name));
    return it == m_members.constEnd() ? nullptr : &it.value();
}

bool AutomationMembers::get(const QString &name, QVariant &value) const
{
    const Member *m = find(name);
    if (!m || !m->get)
        return false;
    value = m->get();
    return true;
}

bool AutomationMembers::set(const QString &name, const QVariant &value) const
{
    const Member *m = find(name);
    if (!m || !m->set)
        return false;
    m->set(value);
    return true;
}

bool AutomationMembers::invoke(const QString &name, QVariantList &args, QVariant &result) const
{
    const Member *m = find(name);
    if (!m || !m->call)
        return false;
    // Checked before the call, so a method registered with 2 arguments may read args.at(1) without
    // a check of its own.
    if (m->argCount != AnyCount && args.size() != m->argCount)
        throw AutomationError::standard(AutomationError::Kind::BadParamCount, m->name);
    result = m->call(args);
    return true;
}

bool AutomationMembers::contains(const QString &name) const
{
    return find(name) != nullptr;
}

QStringList AutomationMembers::names() const
{
    QStringList out;
    out.reserve(m_members.size());
    for (const Member &m : m_members)
        out.append(m.name);
    return out;
}
