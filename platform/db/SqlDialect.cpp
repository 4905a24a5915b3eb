/*
 * Builds the SQL text that differs between databases and runs statements through Qt, with defaults
 * that hold wherever a dialect supplies nothing of its own. A dialect hands its type names and
 * identifier quotes to the constructor, and the text builders fill these in without touching a
 * connection. Statements take one path: they are prepared, bound and executed in a single helper,
 * and the callers differ only in what they read from the result. A failed statement leaves as a
 * DbError built from the Qt error, so callers get exceptions and not status codes.
 */
#include "SqlDialect.h"

#include "Database.h"
#include "SqlDialectFirebird.h"
#include "SqlDialectOdbc.h"
#include "SqlDialectSqlite.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

// The varchar entry of types has to contain %1, because columnType() puts the width in with arg().
SqlDialect::SqlDialect(Kind kind, TypeNames types, QString concat, QString length, IdentifierQuotes quotes)
    : m_kind(kind)
    , m_types(std::move(types))
    , m_concat(std::move(concat))
    , m_length(std::move(length))
    , m_quotes(quotes)
{
}

SqlDialect::~SqlDialect() = default;

QString SqlDialect::nullSafeEqual(const QString &left, const QString &right) const
{
    // In SQL, NULL = NULL is not true, hence the second branch. Each operand appears twice in the
    // result, so an operand holding a positional placeholder needs its value bound twice.
    return QStringLiteral("(%1 = %2 OR (%1 IS NULL AND %2 IS NULL))").arg(left, right);
}

QString SqlDialect::caseBlind(const QString &expr) const
{
    return QStringLiteral("upper(%1)").arg(expr);
}

QString SqlDialect::expressionIndexSql(const QString &name, const QString &table, const QString &expression, bool unique) const
{
    // "UNIQUE " carries its own trailing space, so leaving it out still gives "CREATE INDEX".
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)").arg(unique ? QStringLiteral("UNIQUE ") : QString(), name, table, expression);
}

std::unique_ptr<SqlDialect> SqlDialect::create(Kind kind)
{
    switch (kind) {
    case Kind::Sqlite:
        return std::make_unique<SqliteDialect>();
    case Kind::Firebird:
        return std::make_unique<FirebirdDialect>();
    case Kind::Odbc:
        return std::make_unique<OdbcDialect>();
    }
    return std::make_unique<SqliteDialect>();
}

QString SqlDialect::name() const
{
    switch (m_kind) {
    case Kind::Sqlite:
        return QStringLiteral("sqlite");
    case Kind::Firebird:
        return QStringLiteral("firebird");
    case Kind::Odbc:
        return QStringLiteral("odbc");
    }
    return {};
}

// A single character is taken as a type letter in either case, and only 'A' uses width: 'a' with
// width 0 becomes a varchar of 50. Longer text is read as an SQL type and ignores width. For
// example, "decimal( 10 ) not null" loses its ending, is normalised to "decimal(10)" and comes
// back as "NUMERIC(10,0) NOT NULL".
QString SqlDialect::columnType(const QString &letterOrSqlType, int width) const
{
    QString typeText = letterOrSqlType.simplified();
    if (typeText.size() == 1) {
        switch (typeText.at(0).toUpper().unicode()) {
        case 'A':
            return m_types.varchar.arg(width > 0 ? width : 50);
        case 'D':
        case 'T':
            return m_types.timestamp;
        case 'N':
            return m_types.money;
        case 'I':
            return m_types.integer;
        case 'M':
            return m_types.textBlob;
        case 'L':
            return m_types.logical;
        case 'G':
            return m_types.binaryBlob;
        default:
            throw DbError(QStringLiteral("Unknown column type letter '%1'").arg(typeText));
        }
    }

    static const QRegularExpression notNullRe(QStringLiteral("\\s+not\\s+null$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // NOT NULL is cut off first because the patterns below are anchored at the end of the type and
    // would not match with it attached. Every return adds it again.
    QString suffix;
    const QRegularExpressionMatch nn = notNullRe.match(typeText);
    if (nn.hasMatch()) {
        suffix = QStringLiteral(" NOT NULL");
        typeText.chop(nn.capturedLength());
    }
    static const QRegularExpression openParen(QStringLiteral("\\s*\\(\\s*"));
    static const QRegularExpression closeParen(QStringLiteral("\\s*\\)"));
    static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
    QString t = typeText.toLower();
    t.replace(openParen, QStringLiteral("("));
    t.replace(closeParen, QStringLiteral(")"));
    t.replace(comma, QStringLiteral(","));

    // Matching by prefix lets a longer declaration, such as one with a segment size, map to the
    // dialect's blob type; the extra words are dropped.
    if (t == QLatin1String("text blob") || t.startsWith(QLatin1String("blob sub_type text"))
        || t.startsWith(QLatin1String("blob sub_type 1")))
        return m_types.textBlob + suffix;
    if (t == QLatin1String("blob") || t.startsWith(QLatin1String("blob sub_type 0"))
        || t.startsWith(QLatin1String("blob sub_type binary")))
        return m_types.binaryBlob + suffix;
    if (t == QLatin1String("timestamp") || t == QLatin1String("datetime"))
        return m_types.timestamp + suffix;
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return m_types.integer + suffix;
    if (t == QLatin1String("double precision") || t == QLatin1String("double") || t == QLatin1String("float"))
        return m_types.doublePrecision + suffix;
    static const QRegularExpression varcharRe(QStringLiteral("^(?:varchar|character varying)\\((\\d+)\\)$"));
    const QRegularExpressionMatch vm = varcharRe.match(t);
    if (vm.hasMatch())
        return m_types.varchar.arg(vm.captured(1)) + suffix;
    static const QRegularExpression numericRe(QStringLiteral("^(?:numeric|decimal)\\((\\d+)(?:,(\\d+))?\\)$"));
    const QRegularExpressionMatch nm = numericRe.match(t);
    if (nm.hasMatch())
        return QStringLiteral("NUMERIC(%1,%2)").arg(nm.captured(1), nm.captured(2).isEmpty() ? QStringLiteral("0") : nm.captured(2))
            + suffix;
    // A type that no rule above recognises is passed on in upper case, so the database itself
    // decides whether it is valid.
    return t.toUpper() + suffix;
}

QString SqlDialect::substring(const QString &expr, const QString &start, const QString &count) const
{
    return QStringLiteral("SUBSTRING(%1, %2, %3)").arg(expr, start, count);
}

QString SqlDialect::quoteString(const QString &value) const
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool SqlDialect::isIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // strchr() also finds the terminating zero of its set, so a zero character must be refused
        // beforehand. The 0x7f test keeps the cast to char from turning a wider character into an
        // allowed one.
        if (c > 0x7f || c == 0 || !std::strchr(i == 0 ? kIdentifierStart : kIdentifierPart, char(c)))
            return false;
    }
    return true;
}

QString SqlDialect::quoteIdentifier(const QString &name) const
{
    // Only the closing quote needs doubling, since it alone could end the name early. With double
    // quotes and folding to upper case, a"b becomes "A""B".
    QString text = m_quotes.foldsToUpper ? name.toUpper() : name;
    text.replace(m_quotes.close, QString(2, m_quotes.close));
    return m_quotes.open + text + m_quotes.close;
}

bool SqlDialect::fieldExists(QSqlDatabase &db, const QString &table, const QString &field) const
{
    // Both sides are trimmed and compared without case, so names padded with blanks by a catalogue
    // still match.
    const QString wanted = field.trimmed();
    const QStringList names = columnNames(db, table);
    for (const QString &n : names) {
        if (n.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SqlDialect::addFieldSql(const QString &table, const QString &field, const QString &type) const
{
    return QStringLiteral("alter table %1 add %2 %3").arg(table.trimmed(), field.trimmed(), columnType(type));
}

void SqlDialect::configureConnection(QSqlDatabase &) const {}

void SqlDialect::setLockTimeout(QSqlDatabase &, int) const {}

// Updates before reading, within one transaction, so the value returned includes this call's own
// step. With inTransaction set, the caller owns the transaction and must commit or roll back
// itself. A step below 1 counts as 1: a counter at 41 called with step 0 returns 42.
qint64 SqlDialect::incrementCounter(QSqlDatabase &db, const QString &table, const QString &column,
                                   int, bool inTransaction, qint64 step) const
{
    // Stays outside the try block, so a failed start does not trigger a rollback.
    if (!inTransaction)
        beginTransaction(db);
    try {
        // The step is a number formatted here, never text from outside.
        const int changed = run(db, QStringLiteral("UPDATE %1 SET %2 = %2 + %3").arg(table, column).arg(qMax<qint64>(1, step)));
        if (changed == 0)
            throw DbError(QStringLiteral("Table %1 holds no row").arg(table));
        // Read before the commit; afterwards another connection's increment could already be
        // included.
        const QVariant value = single(db, QStringLiteral("SELECT %2 FROM %1").arg(table, column));
        if (!inTransaction)
            commitTransaction(db);
        return value.toLongLong();
    } catch (const DbError &) {
        if (!inTransaction) {
            try {
                rollbackTransaction(db);
            } catch (const DbError &) {
                // The original error is the one worth reporting.
            }
        }
        throw;
    }
}

QVariant SqlDialect::toDriver(const QVariant &value) const
{
    return value;
}

DbError SqlDialect::errorFrom(const QSqlError &error) const
{
    // The database's own message is preferred, then the driver's, then a fixed text, so the error
    // is never blank.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unknown database error");
    return DbError(explained(error, text), error.nativeErrorCode(), isLockConflict(error), isConnectionLost(error));
}

void SqlDialect::raise(const QSqlError &error) const
{
    throw errorFrom(error);
}

QSqlRecord SqlDialect::resultRecord(QSqlDatabase &, const QSqlQuery &query) const
{
    return query.record();
}

QSqlQuery SqlDialect::executed(QSqlDatabase &db, const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db);
    // Qt needs this set before the query is prepared. Results can then only be walked from first
    // row to last.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        raise(q.lastError());
    // Values are bound by position, so their order must follow the placeholders in the SQL.
    for (const QVariant &v : values)
        q.addBindValue(toDriver(v));
    if (!q.exec())
        raise(q.lastError());
    return q;
}

int SqlDialect::run(QSqlDatabase &db, const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = executed(db, sql, values);
    // Qt answers -1 when the driver cannot tell the number of rows, so a caller should not treat
    // every non-zero result as a change.
    return q.numRowsAffected();
}

QVariant SqlDialect::single(QSqlDatabase &db, const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = executed(db, sql, values);
    // next() returns false both at the end of the rows and on a fetch error; lastError() tells
    // them apart. No row gives an invalid QVariant.
    if (!q.next()) {
        if (q.lastError().isValid())
            raise(q.lastError());
        return {};
    }
    return q.value(0);
}

QStringList SqlDialect::column(QSqlDatabase &db, const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = executed(db, sql, values);
    QStringList result;
    while (q.next())
        result << q.value(0).toString().trimmed();
    // A fetch that breaks off midway raises here, so a partial list is never returned as complete.
    if (q.lastError().isValid())
        raise(q.lastError());
    return result;
}
