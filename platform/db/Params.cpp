/*
 * Keeps a statement's named parameters and hands their values to the SQL driver. Setting the names
 * rebuilds the list but carries over values already given, so values survive a change of the SQL
 * text. Binding then goes through the placeholders by position, finds each value by name, ignoring
 * case, and passes it through driverValue() and the dialect's own conversion.
 */
#include "Params.h"

#include "Database.h"
#include "Field.h"
#include "SqlDialect.h"

#include <QSqlQuery>

Param::Param(const QString &name)
    : m_name(name)
{
}

void Param::setAsDateTime(const QDateTime &value)
{
    // An invalid time is stored as null, so it clears the parameter.
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void Param::setAsDate(const QDate &value)
{
    m_value = value.isValid() ? QVariant(QDateTime(value, QTime(0, 0))) : QVariant();
}

void Param::setAsBoolean(bool value)
{
    m_value = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString Param::asString() const
{
    return fieldvalue::toText(m_value, ftUnknown);
}

QDateTime Param::asDateTime() const
{
    // Text in neither accepted date form gives an invalid result, not an exception.
    if (m_value.typeId() == QMetaType::QString)
        return fieldvalue::parseDateTime(m_value.toString());
    if (m_value.typeId() == QMetaType::QDate)
        return QDateTime(m_value.toDate(), QTime(0, 0));
    return m_value.toDateTime();
}

bool Param::asBoolean() const
{
    if (m_value.typeId() == QMetaType::QString)
        return fieldvalue::textIsTrue(m_value.toString());
    return m_value.toBool();
}

QVariant Param::driverValue(const QVariant &value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: {
        // Stored times carry no zone: bind the wall-clock time.
        const QDateTime dt = value.toDateTime();
        // The date and time are copied, not converted: 14:30 UTC is bound as 14:30 local time.
        return dt.timeSpec() == Qt::LocalTime ? value : QVariant(QDateTime(dt.date(), dt.time()));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return value;
    }
}

// The pointer goes into the vector, so it is good only until setNames() replaces the items.
Param *Params::findParam(const QString &name)
{
    for (Param &p : m_items) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Param *Params::findParam(const QString &name) const
{
    return const_cast<Params *>(this)->findParam(name);
}

Param &Params::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

QStringList Params::names() const
{
    QStringList result;
    for (const Param &p : m_items)
        result.append(p.name());
    return result;
}

void Params::setNames(const QStringList &names)
{
    // Built aside because the old values are still being looked up in m_items.
    std::vector<Param> items;
    items.reserve(size_t(names.size()));
    for (const QString &name : names) {
        Param p(name);
        if (const Param *old = findParam(name))
            p.setValue(old->value());
        items.push_back(p);
    }
    m_items = std::move(items);
}

void Params::clearValues()
{
    for (Param &p : m_items)
        p.clear();
}

void Params::bind(QSqlQuery &query, const QStringList &positionalNames, const SqlDialect &dialect) const
{
    for (int i = 0; i < positionalNames.size(); ++i) {
        // A name used at two positions gets the same value at both; a name with no parameter is
        // bound as null.
        const Param *p = findParam(positionalNames.at(i));
        query.bindValue(i, p ? dialect.toDriver(Param::driverValue(p->value())) : QVariant());
    }
}
