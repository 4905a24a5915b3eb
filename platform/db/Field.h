#pragma once

#include "DataSetTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class Query;

// One column (or calculated field) of a dataset. Its value is that of the dataset's active
// record: the current row, or the row being calculated, filtered or applied while such a
// handler runs. Field objects belong to their dataset and outlive close and reopen, so a
// reference (and its display label) stays good while the dataset's columns keep their names.
class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    Query &dataSet() const { return *m_query; }
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    // Characters of a text field, decimals of a money field (ftBCD), otherwise 0.
    int size() const;
    int scale() const { return m_scale; }
    // Position in dataSet().fields(); -1 while the open dataset has no such column.
    int index() const { return m_index; }
    // 1-based column number in the result; 0 for a calculated field.
    int fieldNo() const { return m_calculated ? 0 : m_index + 1; }
    bool isCalculated() const { return m_calculated; }
    bool isBlob() const { return m_type == ftMemo || m_type == ftBlob; }
    // The table the column comes from, when the driver says.
    QString origin() const { return m_origin; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- Reading the active record ---------------------------------------------------------
    // The value in its plain type: QString (text, memo), int, qlonglong, double (money rounded
    // to its scale), QDateTime, QDate, QTime, bool, QByteArray; an invalid QVariant for null.
    QVariant value() const;
    // The value before the record's pending change: the original row of a cached change, the
    // record as it was when editing began, null for an inserted record.
    QVariant oldValue() const;
    QVariant newValue() const { return value(); }
    bool isNull() const;

    // Conversions as the engine's fields make them: null reads as "", 0, 0.0, an invalid
    // date and false. Text that is not a number or date raises DbError.
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QTime asTime() const;
    // A text field is true when it starts with T or Y (either case): "TRUE", "True", "Y".
    bool asBoolean() const;
    QByteArray asBytes() const; // a memo as UTF-8
    // The text a grid shows: money with its decimals, "(BLOB)" for binary data.
    QString displayText() const;

    // --- Writing (the dataset must be editing or inserting; calculated fields only in
    // onCalcFields). Text converts to the field's type; "" clears a non-text field. ---------
    void setValue(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(int value);
    void setAsLargeInt(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime &value);
    void setAsDate(const QDate &value);
    void setAsTime(const QTime &value);
    // A text field gets "TRUE" / "FALSE".
    void setAsBoolean(bool value);
    void setAsBytes(const QByteArray &value);
    void clear();

    // Run when a value is set: onValidate before it is stored (may throw to refuse it),
    // onChange after.
    std::function<void(Field &, const QVariant &)> onValidate;
    std::function<void(Field &)> onChange;

private:
    friend class Query;
    friend class UpdateSql;
    Field(Query *query, const QString &name, FieldType type, bool calculated);
    // The value as read from the driver (or as stored by a setter), for writing it back
    // unchanged: a timestamp keeps the exact text SQLite holds, money its stored digits.
    const QVariant &rawValue() const;
    QVariant rawOldValue() const;

    Query *m_query;
    QString m_name;
    FieldType m_type;
    int m_size = 0;
    int m_scale = 0;
    bool m_fixedChar = false;
    bool m_calculated = false;
    int m_index = -1;
    QString m_origin;
    QString m_label;
    bool m_visible = true;
    bool m_readOnly = false;
};

// Value conversions by field type, shared by fields, parameters, filters and locate.
namespace fieldvalue {

// A value from the driver (or stored by a setter) in the field type's plain form.
QVariant normalise(const QVariant &raw, FieldType type, int scale = 0, bool fixedChar = false);
// A value given by code or a user, converted for storing in a field; text that does not
// convert raises DbError. Text fields are cut to `size` characters when size > 0.
QVariant convert(const QVariant &value, FieldType type, int size = 0, int scale = 0);
// The engine's text of a plain value ("dd/mm/yyyy" dates with the time when not midnight).
QString toText(const QVariant &value, FieldType type);
// Text of a date and time as the program writes it.
QString dateTimeText(const QDateTime &value);
// Parses "dd/mm/yyyy[ hh:mm[:ss]]" and ISO "yyyy-mm-dd[Thh:mm:ss[.zzz]]"; invalid when neither.
QDateTime parseDateTime(QStringView text);
// A stored value read as a date and time as a field of the type reads it: null and blank text
// give an invalid one, other text is parsed (DbError when it is no date), a time alone falls on
// the engine's day zero.
QDateTime toDateTime(const QVariant &raw, FieldType type, int scale = 0, bool fixedChar = false);
// A stored value read as a whole number as a field of the type reads it: null and blank text
// give 0, a fraction is rounded, other text is parsed (DbError when it is no integer).
qint64 toLargeInt(const QVariant &raw, FieldType type, int scale = 0, bool fixedChar = false);
// Parses a number with "." as decimal separator; raises DbError when it is not one.
double parseNumber(const QString &text);
// Rounds half away from zero to `scale` decimals.
double roundTo(double value, int scale);
bool textIsTrue(const QString &text);
// Whether two values are the same (both null, or equal).
bool same(const QVariant &a, const QVariant &b);

} // namespace fieldvalue
