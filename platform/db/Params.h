#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QSqlQuery;
class SqlDialect;

// One ":name" parameter of a statement. Values are bound as given, except that dates are
// bound as timestamps at midnight (every date column is a timestamp) and Booleans as the
// text "TRUE" / "FALSE" (the logical columns' convention).
class Param
{
public:
    explicit Param(const QString &name = {});

    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; }
    bool isNull() const { return m_value.isNull(); }
    void clear() { m_value = QVariant(); }

    void setAsString(const QString &value) { m_value = value; }
    void setAsInteger(int value) { m_value = value; }
    void setAsLargeInt(qint64 value) { m_value = qlonglong(value); }
    void setAsFloat(double value) { m_value = value; }
    void setAsDateTime(const QDateTime &value);
    void setAsDate(const QDate &value);
    void setAsBoolean(bool value);
    void setAsBytes(const QByteArray &value) { m_value = value; }

    QString asString() const;
    int asInteger() const { return m_value.toInt(); }
    double asFloat() const { return m_value.toDouble(); }
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // The value as it is handed to the driver.
    static QVariant driverValue(const QVariant &value);

private:
    QString m_name;
    QVariant m_value;
};

// The parameters of a statement, by case-insensitive name in their first order.
class Params
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Param &operator[](int index) { return m_items.at(size_t(index)); }
    const Param &operator[](int index) const { return m_items.at(size_t(index)); }
    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;
    // Throws DbError when there is no such parameter.
    Param &paramByName(const QString &name);
    QStringList names() const;
    // Replaces the list by these names, keeping the values of names that stay.
    void setNames(const QStringList &names);
    void clearValues();

    std::vector<Param>::iterator begin() { return m_items.begin(); }
    std::vector<Param>::iterator end() { return m_items.end(); }
    std::vector<Param>::const_iterator begin() const { return m_items.begin(); }
    std::vector<Param>::const_iterator end() const { return m_items.end(); }

    // Binds the values for a statement whose "?"s stand for these names, in order, in the
    // form the driver takes them.
    void bind(QSqlQuery &query, const QStringList &positionalNames, const SqlDialect &dialect) const;

private:
    std::vector<Param> m_items;
};
