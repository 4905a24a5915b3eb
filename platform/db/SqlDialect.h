#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSql>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class DbError;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QSqlRecord;

// What differs between the database drivers: as data where it can be (type names,
// operators), as a small virtual function where it cannot (catalogue, transactions,
// the atomic counter). Callers never ask which driver they are on.
class SqlDialect
{
public:
    enum class Kind { Sqlite, Firebird, Odbc };

    // The DDL spelling of each column letter and of the SQL types the system writes.
    struct TypeNames
    {
        QString varchar;    // "%1" is the width
        QString timestamp;  // D and T
        QString money;      // N
        QString integer;    // I
        QString textBlob;   // M
        QString logical;    // L
        QString binaryBlob; // G
        QString doublePrecision;
    };

    virtual ~SqlDialect();

    static std::unique_ptr<SqlDialect> create(Kind kind);

    Kind kind() const { return m_kind; }
    QString name() const; // "sqlite", "firebird", "odbc"

    // --- Types -----------------------------------------------------------------
    // The column type for a type letter ("A" varchar(width), "D" timestamp, "N" numeric(15,2),
    // "I" integer, "M" text blob, "L" varchar(5), "T" timestamp, "G" blob) or for an SQL type
    // as the system writes it ("varchar(50)", "Timestamp", "Numeric (15, 2)", "text blob",
    // "BLOB SUB_TYPE TEXT SEGMENT SIZE 80", "integer not null"), in this driver's spelling.
    QString columnType(const QString &letterOrSqlType, int width = 0) const;
    const TypeNames &typeNames() const { return m_types; }

    // --- Expressions -----------------------------------------------------------
    QString concatOperator() const { return m_concat; } // "||" or "+"
    QString lengthFunction() const { return m_length; } // "length", "char_length", "len"
    // Substring from 1-based start, count characters.
    virtual QString substring(const QString &expr, const QString &start, const QString &count) const;
    // The SELECT limited to its first `rows` rows.
    virtual QString limitRows(const QString &select, int rows) const = 0;
    // A string literal with the driver's escaping, for SQL text that a user edits.
    QString quoteString(const QString &value) const;
    // "left equals right, or both are null", for a column compared with a parameter that may
    // be null (the old values of an update). Firebird types a parameter in "? IS NULL" so that
    // a bound null never matches, hence "IS NOT DISTINCT FROM" there; SQLite has "IS".
    virtual QString nullSafeEqual(const QString &left, const QString &right) const;
    // A text expression for comparing, with "=" or IN, with another such expression or with a
    // value in capitals, without regard to the case of its letters: "upper(expr)". SQLite's
    // upper() changes only the ASCII letters, as its NOCASE collation does, which compares
    // without making an upper-cased copy of each value.
    virtual QString caseBlind(const QString &expr) const;
    // "CREATE [UNIQUE] INDEX name ON table ..." over one expression of the table's columns, such
    // as upper(KEY): the planner then finds "upper(KEY) = upper(:value)" through the index
    // instead of reading every row. Empty where the database keeps no such index.
    virtual QString expressionIndexSql(const QString &name, const QString &table, const QString &expression, bool unique) const;

    // --- Identifiers -----------------------------------------------------------
    // A table or column name that comes from settings or data (a column named in a settings
    // file, a user's view field, a dataset's field) goes into SQL text only when it passes
    // this one check: an ASCII letter or "_", then ASCII letters, digits, "_" or "$" -- the
    // names every driver takes unquoted (kIdentifierStart / kIdentifierPart).
    static bool isIdentifier(const QString &name);
    // The name as this driver's quoted identifier, meaning what the same name means unquoted:
    // Firebird folds an unquoted name to upper case, SQLite and SQL Server ignore its case.
    // Quote characters inside are doubled. Used where a checked name goes into SQL text
    // that must hold even when the name is a reserved word.
    QString quoteIdentifier(const QString &name) const;
    static constexpr const char *kIdentifierStart = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static constexpr const char *kIdentifierPart = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789$";

    // --- Catalogue (throw DbError) --------------------------------------------------
    // Names compared trimmed and without regard to case.
    virtual bool tableExists(QSqlDatabase &db, const QString &table) const = 0;
    virtual bool indexExists(QSqlDatabase &db, const QString &index) const = 0;
    virtual bool fieldExists(QSqlDatabase &db, const QString &table, const QString &field) const;
    // Column names of a table in their order (as the catalogue spells them); empty when no table.
    virtual QStringList columnNames(QSqlDatabase &db, const QString &table) const = 0;
    // The user tables of the database (no views, no system tables), as the catalogue spells them.
    virtual QStringList tableNames(QSqlDatabase &db) const = 0;
    // The whole catalogue in one reading: every table and view (system ones too) with its
    // columns in their order and primary key, and every index. False where the driver reads
    // it table by table (see Database::CatalogueScope).
    struct CatalogueSnapshot
    {
        struct Column
        {
            QString name; // as the catalogue spells it
            // The driver's own type codes (Firebird's RDB$FIELDS type, subtype, scale and
            // characters).
            int type = 0;
            int subType = 0;
            int scale = 0;
            int length = 0;
            QString declaredType;       // the type as declared (SQLite)
            int primaryKeyPosition = 0; // 1-based place in the primary key; 0 when not in it
        };
        QHash<QString, QList<Column>> tables; // by upper-case trimmed table name
        QSet<QString> indexes;                // upper-case trimmed names
        // Whether a table missing here is missing for the per-table questions too. SQLite's
        // per-table questions also see the connection's temporary tables, which are left out.
        bool holdsEveryTable = true;
        // The schema version it was read at, where the driver keeps one that every change of
        // the schema moves (SQLite's schema_version); -1 otherwise.
        qint64 version = -1;
    };
    virtual bool readCatalogue(QSqlDatabase &, CatalogueSnapshot &) const { return false; }
    // The schema version a snapshot read now would carry; -1 where the driver keeps none.
    virtual qint64 catalogueVersion(QSqlDatabase &) const { return -1; }
    // "alter table T add C type".
    QString addFieldSql(const QString &table, const QString &field, const QString &type) const;
    // Statement that widens a text column; empty when the driver needs none (SQLite does not
    // enforce widths).
    virtual QString widenColumnSql(const QString &table, const QString &column, const QString &type) const = 0;

    // --- Connections and transactions (throw DbError) -----------------------------------
    // Called before a statement is prepared on the connection.
    virtual void beforePrepare(QSqlDatabase &, const QString &) const {}
    // Called right after the connection opened.
    virtual void configureConnection(QSqlDatabase &db) const;
    // Called after configureConnection for the settings that are written into the database
    // file itself (SQLite's journal mode); skipped while the file is not known to be ours.
    virtual void configureFile(QSqlDatabase &) const {}
    // Starts a write transaction (SQLite: BEGIN IMMEDIATE).
    virtual void beginTransaction(QSqlDatabase &db) const = 0;
    virtual void commitTransaction(QSqlDatabase &db) const = 0;
    virtual void rollbackTransaction(QSqlDatabase &db) const = 0;
    // How long a statement waits for another connection's lock, where the driver allows
    // setting it per connection (SQLite's busy timeout).
    virtual void setLockTimeout(QSqlDatabase &db, int milliseconds) const;

    // Adds 1 to an integer column of a one-row table and returns the new value, atomically
    // with respect to every other connection and process. Waits at most about lockWaitMs
    // for a competing writer. `column` and `table` must be real names (they are put into
    // the SQL). When inTransaction, it runs inside the caller's transaction. With a step
    // above 1 it adds the step and returns the last number of the block.
    virtual qint64 incrementCounter(QSqlDatabase &db, const QString &table, const QString &column,
                                    int lockWaitMs, bool inTransaction, qint64 step = 1) const;

    // --- Values ---------------------------------------------------------------------------
    // The fields of an executed query's result (QSqlQuery::record()).
    virtual QSqlRecord resultRecord(QSqlDatabase &db, const QSqlQuery &query) const;
    // Where each column of an executed query's result comes from, as the prepared statement
    // tells it: the table and column it reads and the column's declared type (each empty when
    // the column is an expression). Empty when the driver does not tell.
    struct ResultColumnOrigin
    {
        QString table;
        QString column;
        QString declaredType;
    };
    virtual QList<ResultColumnOrigin> resultColumnOrigins(const QSqlQuery &) const { return {}; }
    virtual QSql::NumericalPrecisionPolicy precisionPolicy() const { return QSql::LowPrecisionDouble; }
    // A bound value as the driver should receive it.
    virtual QVariant toDriver(const QVariant &value) const;
    // Whether an error means another connection holds a lock (worth retrying).
    virtual bool isLockConflict(const QSqlError &error) const = 0;
    // Whether an error of an update or delete means that another connection has committed a
    // change of the same row since this transaction could see it (the row was changed by
    // another user), as opposed to a lock still held, where trying again may succeed.
    virtual bool isCommittedConflict(const QSqlError &) const { return false; }
    // Whether an error is about the database's file rather than the statement (damaged,
    // not a database, disk full, read-only, no permission): its message then names the file.
    virtual bool isFileError(const QSqlError &) const { return false; }
    // Whether an error means the connection to the database server broke (server stopped,
    // network down): the connection has to be opened again.
    virtual bool isConnectionLost(const QSqlError &) const { return false; }
    // The driver's text as users read it: what happened and what to do, with the driver's
    // own words after it for whoever looks into the cause. `text` is the driver's text.
    virtual QString explained(const QSqlError &, const QString &text) const { return text; }
    // The driver's error as a DbError: the database's own text (else the driver's), the
    // native code, and whether it is a lock conflict.
    DbError errorFrom(const QSqlError &error) const;

protected:
    // How the driver quotes an identifier: the opening and closing characters, and whether
    // an unquoted name stands for its upper-case spelling.
    struct IdentifierQuotes
    {
        QChar open = QLatin1Char('"');
        QChar close = QLatin1Char('"');
        bool foldsToUpper = false;
    };

    SqlDialect(Kind kind, TypeNames types, QString concat, QString length, IdentifierQuotes quotes);
    // Run a statement with positional parameters ("?"); throw DbError.
    int run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}) const; // rows affected
    QVariant single(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}) const;
    QStringList column(QSqlDatabase &db, const QString &sql, const QVariantList &values = {}) const;
    [[noreturn]] void raise(const QSqlError &error) const;
    // A forward-only query prepared, bound and executed; raises on failure.
    QSqlQuery executed(QSqlDatabase &db, const QString &sql, const QVariantList &values) const;

private:
    Kind m_kind;
    TypeNames m_types;
    QString m_concat;
    QString m_length;
    IdentifierQuotes m_quotes;
};
