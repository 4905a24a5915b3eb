#include "Field.h"

#include "Database.h"
#include "Query.h"
#include "UnityId.h"

#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Reads `count` digits at `pos`; -1 when they are not all digits.
int fieldDigits(QStringView s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-mm-dd[(T| )hh:mm[:ss[.zzz]]]", the form the drivers store and return.
bool parseIso(QStringView s, QDateTime &out)
{
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    const int y = fieldDigits(s, 0, 4), mo = fieldDigits(s, 5, 2), d = fieldDigits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    if (s.size() == 10) {
        out = QDateTime(date, QTime(0, 0));
        return true;
    }
    if (s.size() < 16 || (s[10] != u'T' && s[10] != u' ') || s[13] != u':')
        return false;
    const int h = fieldDigits(s, 11, 2), mi = fieldDigits(s, 14, 2);
    int sec = 0, ms = 0;
    qsizetype pos = 16;
    if (s.size() > 16) {
        if (s[16] != u':' || (sec = fieldDigits(s, 17, 2)) < 0)
            return false;
        pos = 19;
        if (pos < s.size() && s[pos] == u'.') {
            ++pos;
            int digits = 0;
            while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
                if (digits < 3) {
                    ms = ms * 10 + (s[pos].unicode() - u'0');
                    ++digits;
                }
                ++pos;
            }
            while (digits < 3) {
                ms *= 10;
                ++digits;
            }
        }
    }
    if (h < 0 || mi < 0 || pos != s.size())
        return false;
    const QTime time(h, mi, sec, ms);
    if (!time.isValid())
        return false;
    out = QDateTime(date, time);
    return true;
}

// The number of a date's or a time's part written with 1 to `most` digits and nothing else (no
// sign, no blank); -1 otherwise.
int plainNumber(QStringView part, int most)
{
    if (part.isEmpty() || part.size() > most)
        return -1;
    return fieldDigits(part, 0, int(part.size()));
}

// "d/m/yyyy[ h:mm[:ss]]", the program's short date format; two-digit years fall in 1951-2050.
// A year has one, two or four digits.
bool parseShortDate(QStringView s, QDateTime &out)
{
    const qsizetype space = s.indexOf(u' ');
    const QStringView datePart = space < 0 ? s : s.left(space);
    const QStringView timePart = space < 0 ? QStringView() : s.mid(space + 1).trimmed();
    const auto parts = datePart.split(u'/');
    if (parts.size() != 3 || parts[2].size() == 3)
        return false;
    const int d = plainNumber(parts[0], 2), m = plainNumber(parts[1], 2);
    int y = plainNumber(parts[2], 4);
    if (d < 0 || m < 0 || y < 0)
        return false;
    if (parts[2].size() <= 2)
        y += y < 51 ? 2000 : 1900;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const auto t = timePart.split(u':');
        if (t.size() < 2 || t.size() > 3)
            return false;
        const int h = plainNumber(t[0], 2), mi = plainNumber(t[1], 2), sec = t.size() == 3 ? plainNumber(t[2], 2) : 0;
        if (h < 0 || mi < 0 || sec < 0)
            return false;
        time = QTime(h, mi, sec);
        if (!time.isValid())
            return false;
    }
    out = QDateTime(date, time);
    return true;
}

QTime parseTime(const QString &text)
{
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) {
        const QDateTime dt = fieldvalue::parseDateTime(text);
        if (dt.isValid())
            t = dt.time();
    }
    return t;
}

[[noreturn]] void badValue(const QString &text, const char *what)
{
    throw DbError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QDateTime local(const QDateTime &dt)
{
    // Stored times carry no zone: keep the wall-clock time as given.
    if (!dt.isValid() || dt.timeSpec() == Qt::LocalTime)
        return dt;
    return QDateTime(dt.date(), dt.time());
}

} } // namespace KESTRUM_UNITY_ID

namespace fieldvalue {

double roundTo(double value, int scale)
{
    if (scale <= 0 || !std::isfinite(value))
        return scale == 0 && std::isfinite(value) ? std::round(value) : value;
    static const double powers[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double f = scale < 10 ? powers[scale] : std::pow(10.0, scale);
    return std::round(value * f) / f;
}

bool textIsTrue(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0).toUpper();
    return c == QLatin1Char('T') || c == QLatin1Char('Y');
}

double parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        KESTRUM_UNITY_ID::badValue(text, "floating point value");
    return v;
}

QDateTime parseDateTime(QStringView text)
{
    const QStringView s = text.trimmed();
    QDateTime out;
    if (KESTRUM_UNITY_ID::parseIso(s, out) || KESTRUM_UNITY_ID::parseShortDate(s, out))
        return out;
    out = QDateTime::fromString(s.toString(), Qt::ISODateWithMs);
    return KESTRUM_UNITY_ID::local(out);
}

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QString date = value.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QStringLiteral("hh:mm:ss"));
}

bool same(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an && bn;
    if (KESTRUM_UNITY_ID::isNumber(a) && KESTRUM_UNITY_ID::isNumber(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

qint64 toLargeInt(const QVariant &raw, FieldType type, int scale, bool fixedChar)
{
    if (raw.isNull())
        return 0;
    const int id = raw.typeId();
    if (id == QMetaType::Int || id == QMetaType::LongLong)
        return raw.toLongLong();
    const QVariant v = normalise(raw, type, scale, fixedChar);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok)
            KESTRUM_UNITY_ID::badValue(s, "integer value");
        return n;
    }
    case QMetaType::Double:
        return std::llround(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v.toLongLong();
    }
}

QDateTime toDateTime(const QVariant &raw, FieldType type, int scale, bool fixedChar)
{
    if (raw.isNull())
        return {};
    if (raw.typeId() == QMetaType::QString) {
        const QString s = raw.toString();
        if (s.trimmed().isEmpty())
            return {};
        const QDateTime dt = parseDateTime(s);
        if (!dt.isValid())
            KESTRUM_UNITY_ID::badValue(s, "date and time");
        return dt;
    }
    const QVariant v = normalise(raw, type, scale, fixedChar);
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return v.toDateTime();
    }
}

QVariant normalise(const QVariant &raw, FieldType type, int scale, bool fixedChar)
{
    if (raw.isNull())
        return QVariant();
    const int id = raw.typeId();
    switch (type) {
    case ftString:
        if (id == QMetaType::QString)
            return fixedChar ? QVariant(KESTRUM_UNITY_ID::trimRight(raw.toString())) : raw;
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(raw.toByteArray());
        if (id == QMetaType::Bool)
            return raw.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return raw.toString();
    case ftMemo:
        if (id == QMetaType::QString)
            return raw;
        return QString::fromUtf8(raw.toByteArray());
    case ftInteger:
        if (id == QMetaType::Int)
            return raw;
        if (id == QMetaType::QString)
            return int(std::lround(parseNumber(raw.toString())));
        if (id == QMetaType::Double)
            return int(std::lround(raw.toDouble()));
        return raw.toInt();
    case ftLargeint:
        if (id == QMetaType::LongLong)
            return raw;
        if (id == QMetaType::QString)
            return qlonglong(std::llround(parseNumber(raw.toString())));
        if (id == QMetaType::Double)
            return qlonglong(std::llround(raw.toDouble()));
        return raw.toLongLong();
    case ftFloat:
        if (id == QMetaType::Double)
            return raw;
        if (id == QMetaType::QString)
            return parseNumber(raw.toString());
        return raw.toDouble();
    case ftBCD: {
        // Firebird gives money as text (high precision) or as a double that carries the
        // scaling error; either way it ends as the nearest double of the stored decimal.
        const double v = id == QMetaType::QString ? parseNumber(raw.toString()) : raw.toDouble();
        return roundTo(v, scale);
    }
    case ftDateTime:
        if (id == QMetaType::QDateTime)
            return KESTRUM_UNITY_ID::local(raw.toDateTime());
        if (id == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        if (id == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        return raw.toDateTime();
    case ftDate:
        if (id == QMetaType::QDate)
            return raw;
        if (id == QMetaType::QDateTime)
            return raw.toDateTime().date();
        if (id == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt.date()) : QVariant();
        }
        return raw.toDate();
    case ftTime:
        if (id == QMetaType::QTime)
            return raw;
        if (id == QMetaType::QDateTime)
            return raw.toDateTime().time();
        if (id == QMetaType::QString) {
            const QTime t = KESTRUM_UNITY_ID::parseTime(raw.toString());
            return t.isValid() ? QVariant(t) : QVariant();
        }
        return raw.toTime();
    case ftBoolean:
        if (id == QMetaType::Bool)
            return raw;
        if (id == QMetaType::QString)
            return textIsTrue(raw.toString());
        return raw.toDouble() != 0.0;
    case ftBlob:
        if (id == QMetaType::QByteArray)
            return raw;
        return raw.toString().toUtf8();
    case ftUnknown:
        break;
    }
    return raw;
}

QVariant convert(const QVariant &value, FieldType type, int size, int scale)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.typeId();
    const bool isText = id == QMetaType::QString;
    if (isText && type != ftString && type != ftMemo && type != ftBlob && type != ftUnknown
        && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case ftString: {
        QString s;
        if (id == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (id == QMetaType::QDateTime)
            s = dateTimeText(value.toDateTime());
        else if (id == QMetaType::QDate)
            s = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (id == QMetaType::Double)
            s = QString::number(value.toDouble(), 'g', 15);
        else if (id == QMetaType::QByteArray)
            s = QString::fromUtf8(value.toByteArray());
        else
            s = value.toString();
        if (size > 0 && s.size() > size)
            s.truncate(size);
        return s;
    }
    case ftMemo:
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    case ftBlob:
        if (id == QMetaType::QByteArray)
            return value;
        return value.toString().toUtf8();
    case ftInteger:
    case ftLargeint: {
        qlonglong v = 0;
        if (isText) {
            bool ok = false;
            v = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                KESTRUM_UNITY_ID::badValue(value.toString(), "integer value");
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            v = std::llround(value.toDouble());
        } else if (id == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else {
            v = value.toLongLong();
        }
        return type == ftInteger ? QVariant(int(v)) : QVariant(v);
    }
    case ftFloat:
        return isText ? parseNumber(value.toString()) : value.toDouble();
    case ftBCD:
        return roundTo(isText ? parseNumber(value.toString()) : value.toDouble(), scale);
    case ftDateTime:
    case ftDate: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = KESTRUM_UNITY_ID::local(value.toDateTime());
        else if (id == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (isText) {
            dt = parseDateTime(value.toString());
            if (!dt.isValid())
                KESTRUM_UNITY_ID::badValue(value.toString(), "date and time");
        } else {
            dt = value.toDateTime();
        }
        if (!dt.isValid())
            return QVariant();
        return type == ftDate ? QVariant(dt.date()) : QVariant(dt);
    }
    case ftTime: {
        QTime t;
        if (id == QMetaType::QTime)
            t = value.toTime();
        else if (id == QMetaType::QDateTime)
            t = value.toDateTime().time();
        else if (isText) {
            t = KESTRUM_UNITY_ID::parseTime(value.toString());
            if (!t.isValid())
                KESTRUM_UNITY_ID::badValue(value.toString(), "time");
        }
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case ftBoolean:
        if (isText)
            return textIsTrue(value.toString());
        return value.toBool();
    case ftUnknown:
        break;
    }
    return value;
}

QString toText(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case ftString:
    case ftMemo:
        return value.toString();
    case ftInteger:
    case ftLargeint:
        return QString::number(value.toLongLong());
    case ftFloat:
    case ftBCD:
        return QString::number(value.toDouble(), 'g', 15);
    case ftDateTime:
        return dateTimeText(value.toDateTime());
    case ftDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case ftTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftBlob:
        return QString::fromLatin1(value.toByteArray());
    case ftUnknown:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace fieldvalue

Field::Field(Query *query, const QString &name, FieldType type, bool calculated)
    : m_query(query)
    , m_name(name)
    , m_type(type)
    , m_calculated(calculated)
{
}

int Field::size() const
{
    if (m_type == ftString)
        return m_size;
    if (m_type == ftBCD)
        return m_scale;
    return 0;
}

void Field::setDisplayLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    m_query->announceFieldLook(this);
}

void Field::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_query->announceFieldLook(this);
}

QVariant Field::value() const
{
    if (m_index < 0)
        return {};
    return fieldvalue::normalise(m_query->activeRaw(m_index), m_type, m_scale, m_fixedChar);
}

QVariant Field::oldValue() const
{
    if (m_index < 0)
        return {};
    return fieldvalue::normalise(m_query->activeOld(m_index), m_type, m_scale, m_fixedChar);
}

const QVariant &Field::rawValue() const
{
    static const QVariant null;
    return m_index < 0 ? null : m_query->activeRaw(m_index);
}

QVariant Field::rawOldValue() const
{
    return m_index < 0 ? QVariant() : m_query->activeOld(m_index);
}

bool Field::isNull() const
{
    return m_index < 0 || m_query->activeRaw(m_index).isNull();
}

QString Field::asString() const
{
    if (m_index < 0)
        return {};
    const QVariant &raw = m_query->activeRaw(m_index);
    if (raw.isNull())
        return {};
    if ((m_type == ftString || m_type == ftMemo) && raw.typeId() == QMetaType::QString)
        return m_fixedChar ? KESTRUM_UNITY_ID::trimRight(raw.toString()) : raw.toString();
    return fieldvalue::toText(fieldvalue::normalise(raw, m_type, m_scale, m_fixedChar), m_type);
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const
{
    if (m_index < 0)
        return 0;
    return fieldvalue::toLargeInt(m_query->activeRaw(m_index), m_type, m_scale, m_fixedChar);
}

double Field::asFloat() const
{
    if (m_index < 0)
        return 0.0;
    const QVariant &raw = m_query->activeRaw(m_index);
    if (raw.isNull())
        return 0.0;
    if (m_type == ftFloat && raw.typeId() == QMetaType::Double)
        return raw.toDouble();
    const QVariant v = fieldvalue::normalise(raw, m_type, m_scale, m_fixedChar);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s.trimmed().isEmpty() ? 0.0 : fieldvalue::parseNumber(s);
    }
    return v.toDouble();
}

QDateTime Field::asDateTime() const
{
    if (m_index < 0)
        return {};
    return fieldvalue::toDateTime(m_query->activeRaw(m_index), m_type, m_scale, m_fixedChar);
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

QTime Field::asTime() const
{
    if (m_type == ftTime) {
        const QVariant v = value();
        return v.toTime();
    }
    return asDateTime().time();
}

bool Field::asBoolean() const
{
    if (m_index < 0)
        return false;
    const QVariant v = value();
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::QString:
        return fieldvalue::textIsTrue(v.toString());
    case QMetaType::Bool:
        return v.toBool();
    default:
        return v.toDouble() != 0.0;
    }
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

QString Field::displayText() const
{
    if (isNull())
        return {};
    if (m_type == ftBCD)
        return QString::number(value().toDouble(), 'f', m_scale);
    if (m_type == ftBlob)
        return QStringLiteral("(BLOB)");
    return asString();
}

void Field::setValue(const QVariant &value)
{
    QVariant converted;
    try {
        converted = fieldvalue::convert(value, m_type, m_size, m_scale);
    } catch (const DbError &error) {
        // A refused date names the field it was meant for.
        if (m_type != ftDate && m_type != ftDateTime)
            throw;
        throw DbError(QStringLiteral("%1 for %2").arg(error.message(), displayLabel()));
    }
    m_query->assignField(*this, converted);
}

void Field::setAsString(const QString &value)
{
    if (m_type == ftBlob) {
        m_query->assignField(*this, value.toLatin1());
        return;
    }
    setValue(value);
}

void Field::setAsInteger(int value)
{
    setValue(value);
}

void Field::setAsLargeInt(qint64 value)
{
    setValue(qlonglong(value));
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setAsDateTime(const QDateTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setAsDate(const QDate &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setAsTime(const QTime &value)
{
    if (!value.isValid()) {
        clear();
        return;
    }
    if (m_type == ftDateTime || m_type == ftDate) {
        const QDateTime current = asDateTime();
        const QDate day = current.isValid() ? current.date() : QDate(1899, 12, 30);
        setValue(QDateTime(day, value));
        return;
    }
    setValue(value);
}

void Field::setAsBoolean(bool value)
{
    switch (m_type) {
    case ftString:
    case ftMemo:
        setValue(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
    case ftBoolean:
        setValue(value);
        break;
    default:
        setValue(value ? 1 : 0);
        break;
    }
}

void Field::setAsBytes(const QByteArray &value)
{
    setValue(value);
}

void Field::clear()
{
    m_query->assignField(*this, QVariant());
}
