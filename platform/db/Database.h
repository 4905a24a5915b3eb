#pragma once

#include "ColumnCatalog.h"
#include "SqlDialect.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class QSqlError;
class QThread;

// A database or file error, carrying the driver's or system's text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message);
    // nativeCode: the driver's error code (SQLite result code, Firebird SQLCODE);
    // lockConflict: another connection held a lock the statement needed.
    DbError(const QString &message, const QString &nativeCode, bool lockConflict);
    // connectionLost: the connection to a database server broke (the server stopped, the
    // network failed); the next use of the connection opens a new one.
    DbError(const QString &message, const QString &nativeCode, bool lockConflict, bool connectionLost);
    // A change written with its old values found no such row: another user changed or
    // deleted the record after it was read. The message says so in words for the user.
    static DbError recordChanged();
    // A file the user chose is one of the program's open databases (Database::isOpenDatabaseFile):
    // refused, saying so in words for the user.
    static DbError openDatabaseFile(const QString &path);
    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    bool isLockConflict() const { return m_lockConflict; }
    bool isRecordChanged() const { return m_recordChanged; }
    bool isConnectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    QString m_nativeCode;
    bool m_lockConflict = false;
    bool m_recordChanged = false;
    bool m_connectionLost = false;
};

// The rows of a query read into memory, values already in their plain form (Firebird CHAR
// columns trimmed, text blobs as text, SQLite timestamps as QDateTime).
struct ResultSet
{
    QSqlRecord record; // column names, tables and types (values empty)
    QList<QVariantList> rows;

    int columnIndex(const QString &name) const; // case-insensitive, -1 when absent
    QVariant value(int row, const QString &column) const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// A connection configured the way the database engine's connections are: by alias
// (aliases.ini in the Windows folder) or by a driver type and a parameter list
// ("STANDARD" -> SQLite file kestrum.db in the PATH folder; "MSSQL" -> ODBC with FreeTDS;
// any other type -> Firebird through QIBASE, "Server Name" being a path or host:path).
class Database : public QObject
{
    Q_OBJECT
public:
    enum class TransIsolation { DirtyRead, ReadCommitted, RepeatableRead };

    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Alias (the engine's database name, e.g. "Vezoza-VU").
    void setDatabaseName(const QString &alias);
    QString databaseName() const;
    // Driver type: "STANDARD", "MSSQL", or a server driver name such as "INTRBASE".
    void setDriverName(const QString &driver);
    QString driverName() const;
    // "NAME=value" lines, as the engine's parameter list.
    QStringList &params();
    void setParams(const QStringList &params);
    QString param(const QString &name) const; // case-insensitive name, empty when absent
    void setLoginPrompt(bool on);
    void setTransIsolation(TransIsolation isolation);
    TransIsolation transIsolation() const;
    void setExclusive(bool on);

    // Opens the connection (resolving the alias when no parameters are set); throws DbError
    // naming the database file (the server's location) and the cause. A STANDARD connection
    // without a PATH parameter is also resolved through its alias. Opening never makes a
    // database: a STANDARD database whose folder or file is missing is an error (see
    // createStandardDatabase).
    void open();
    void close();
    bool connected() const;
    // Gives the open connection to another thread, from the thread that opened it (a connection
    // opened beside the start, then used by the window's thread). Nothing else may use the
    // connection meanwhile.
    void moveConnectionToThread(QThread *thread);
    // Work a connection's first use needs done before anything reads it (the tables a module
    // makes on a connection it opens only when first used): run once, by the first open() that
    // succeeds after it is set. When the work raises, open() raises it and leaves the connection
    // closed, and the next open() runs the work again.
    void setFirstOpenWork(std::function<void(Database &)> work);
    // A connection to a file that may not be one of the program's databases (the employee
    // database a user chose): open() then writes nothing into it (SQLite's journal mode, a
    // property of the file, stays as it is) until the caller has checked what the file holds and
    // calls acceptFile(), which sets the file up as open() does for every other connection.
    // openToCheck() opens such a connection for that check only: a SQLite file without a -wal
    // file beside it is then read as it lies, read-only, with no -wal or -shm file made beside
    // it; acceptFile() opens it again for use.
    // The acceptance holds for the location accepted (readers, connections opened again); a
    // connection settled on another location must be accepted again.
    void setFileCheckedBeforeWriting(bool on);
    void openToCheck();
    void acceptFile();
    // False while a connection that checks its file has not accepted the file it resolves to:
    // nothing may write into it then.
    bool fileAccepted() const;
    // A second connection to the same database with the same settings, opened, for a cursor
    // that stays open across this connection's transactions (datasets read on demand).
    // Throws DbError as open() does.
    std::unique_ptr<Database> openReader() const;
    // Takes over the open connection of `from` when this one is not connected and both name the
    // same database (their settings resolve to the same kind, place and user, with the same lock
    // timeout), so that a connection a caller has already opened and checked is not opened a
    // second time. `from` is left without a connection. Answers false when the two differ, or
    // `from` is not connected or is inside a transaction; the caller then opens as usual.
    bool takeOverConnection(Database &from);
    void setConnected(bool on);

    // Transactions; "dirty read" is read committed. Throws DbError.
    void startTransaction();
    // Commits; a transaction marked for rollback is rolled back instead and DbError raised.
    void commit();
    void rollback();
    bool inTransaction() const;
    // Marks the open transaction so that it can only be rolled back (a joined part of it
    // failed); cleared when the transaction ends.
    void setRollbackOnly();
    bool isRollbackOnly() const;

    // Runs one statement with ":name" parameters bound by name (case-insensitive); throws DbError.
    // Returns the number of rows affected.
    int execute(const QString &sql, const QVariantMap &params = {});
    // Runs one statement, prepared once, for each set of values in turn; throws DbError at
    // the first that fails. For rows written in bulk: preparing the statement again for each
    // would cost a server a round trip each.
    void executeEach(const QString &sql, const QList<QVariantMap> &valueSets);
    // Runs a query and returns the first column of the first row (invalid when no row).
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    // Runs a query and reads all its rows.
    ResultSet select(const QString &sql, const QVariantMap &params = {});

    // --- For dataset classes built on this connection -------------------------------
    // A new query on this connection with the driver's numeric precision policy (Firebird:
    // high precision, so that money keeps its decimals).
    QSqlQuery newQuery();
    // Applies the connection's policies (numeric precision, forward only) to a query.
    void prepareQuery(QSqlQuery &query);
    // Prepares SQL with ":name" parameters (turned into positional ones); returns the
    // parameter names in positional order. Throws DbError.
    QStringList prepare(QSqlQuery &query, const QString &sql);
    // Binds values by name (case-insensitive) in the order prepare() returned; a name
    // without a value throws DbError. Values go through the dialect (SQLite: dates as
    // timestamps).
    void bindValues(QSqlQuery &query, const QStringList &names, const QVariantMap &params);
    // prepare + bindValues + exec; the returned query is active.
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {});
    // Reads the remaining rows of an executed query.
    ResultSet fetchAll(QSqlQuery &query);
    // A raw value of a result column in its plain form (see ResultSet).
    QVariant fromDriver(const QSqlField &field, const QVariant &value);

    // Statements that a job runs again and again (the same text with other values) are kept
    // prepared by the connection, where it can tell that a kept statement still reads the
    // columns it was prepared for: on SQLite, which prepares a statement again by itself when
    // the schema has changed; a statement whose "*" may stand for other columns after a
    // change is used again only inside a transaction (no other connection can change the
    // schema then) while the schema version it was kept at holds. Elsewhere (a server keeps
    // no version to ask cheaply) nothing is kept. The most recent few hundred texts are kept.
    //
    // A statement of `positionalSql` (parameters as "?"), forward only, with `policy`: the one
    // kept for that text when it may be used again, else prepared now. Throws DbError.
    std::unique_ptr<QSqlQuery> takePrepared(const QString &positionalSql, QSql::NumericalPrecisionPolicy policy);
    // Hands back a statement taken with takePrepared once its rows are read: kept for the next
    // use of the same text where it may be (see above), else dropped.
    void keepPrepared(const QString &positionalSql, std::unique_ptr<QSqlQuery> query);
    // Runs one statement with ":name" parameters through a kept statement (takePrepared), as
    // exec() does; `positional` receives its text for handing the statement back with
    // keepPrepared once its rows are read. Throws DbError.
    std::unique_ptr<QSqlQuery> execKept(const QString &sql, const QVariantMap &params, QString &positional);

    // The fields a dataset laid out for the result of a statement (its column names as the
    // driver gave them, the field names, their types from the catalogue and the table each
    // comes from), kept by the connection so that the next dataset opening the same statement
    // takes them as they are while the schema is the same: on SQLite while its schema version
    // holds, on a server while one reading of an open CatalogueScope answers (see there).
    struct ResultLayout
    {
        QStringList columns;                     // as the driver names the result's columns
        QStringList names;                       // the fields: a repeated name gets _1, _2, ...
        QStringList upperNames;                  // the same in upper case
        QList<columncatalog::ColumnInfo> infos;  // per column
        QStringList origins;                     // the table of each column, empty when unknown
    };
    // The layout kept for `sqlText`; null when none is kept or the schema may have changed since.
    std::shared_ptr<const ResultLayout> resultLayout(const QString &sqlText);
    // Keeps a layout worked out now for `sqlText`, where the schema can be told the same later.
    void keepResultLayout(const QString &sqlText, std::shared_ptr<const ResultLayout> layout);

    // --- Catalogue and schema --------------------------------------------------------
    // Names are compared trimmed and without regard to case.
    //
    // While a CatalogueScope is open on a connection, its four questions below are answered
    // from one reading of the whole catalogue in one statement (a server would otherwise
    // answer each question with a round trip, SQLite with a statement per table); so are
    // columncatalog's column types and primary keys. A schema
    // change made through any connection of this program to the same database makes the
    // next question read it again; a change made meanwhile by another program is seen once
    // the scope has ended. Meant for a short run of questions, such as a schema upgrade's
    // hundreds of column checks.
    class CatalogueScope
    {
    public:
        explicit CatalogueScope(Database &db);
        ~CatalogueScope();
        CatalogueScope(const CatalogueScope &) = delete;
        CatalogueScope &operator=(const CatalogueScope &) = delete;

    private:
        Database &m_db;
    };
    // The catalogue as the open scope read it; null outside a scope or where the driver
    // reads its catalogue table by table.
    const SqlDialect::CatalogueSnapshot *scopedCatalogue();
    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    bool fieldExists(const QString &table, const QString &field);
    QStringList columnNames(const QString &table);
    // The user tables of the database, as the catalogue spells them.
    QStringList tableNames();
    // "alter table T add C type"; false (nothing raised) when it fails.
    bool addField(const QString &table, const QString &field, const QString &type);
    // Widens a text column; a no-op where the driver does not enforce widths. Throws DbError.
    void widenColumn(const QString &table, const QString &column, const QString &type);

    // The mark a schema upgrade leaves in a database it has brought up to date: the number
    // naming the upgrade (its steps and declarations), bound to the schema version the
    // database had then, so that any later change of its schema, through any connection or
    // program, ends the mark. Kept only where the database has a version number of its own
    // for that (SQLite's file header): elsewhere the mark never holds and setting it does
    // nothing. Setting writes the header alone, no table; throws DbError.
    bool schemaMarkHolds(quint32 upgrade);
    void setSchemaMark(quint32 upgrade);

    // Adds 1 to an integer column of a one-row table and returns the new value, atomically
    // with respect to all other connections (see SqlDialect::incrementCounter). Throws DbError
    // (isLockConflict() when another writer held the table longer than lockWaitMs).
    // A step above 1 reserves a block of numbers and returns the last one.
    qint64 incrementCounter(const QString &table, const QString &column, int lockWaitMs, qint64 step = 1);

    // Connections this process has opened to a database location (the SQLite file, the
    // Firebird "host:path"), counted since the program started; an empty location counts
    // them all. A connection taken over (takeOverConnection) is not a new one.
    static int connectionsOpened(const QString &location = {});
    // Schema changes (CREATE, ALTER, DROP) this process has made through its connections.
    static quint64 schemaChangesMade();
    // Whether a file is a database this process has open (the SQLite file of an open
    // connection, or its write-ahead log, shared-memory index or journal). Such a file is never
    // to be read as a document or picture: opening and closing it outside SQLite drops the
    // locks SQLite holds on it. Answered without opening the file.
    static bool isOpenDatabaseFile(const QString &path);

    // How long statements wait for another connection's lock (default 10 s).
    void setLockTimeout(int milliseconds);
    int lockTimeout() const;

    QSqlDatabase &connection();
    const SqlDialect &dialect() const;
    // "sqlite", "firebird" or "odbc".
    QString kind() const;
    // The resolved location: the SQLite file, the Firebird "host:path" or the ODBC string.
    QString location() const;
    // The location as messages name it: the SQLite file, the Firebird "host:path", or the
    // SQL Server's "server - database" (never the connection string with its password).
    QString describedLocation() const;

    // --- Helpers ---------------------------------------------------------------------
    // SQL with ":name" parameters outside literals, identifiers and comments replaced by "?".
    struct ParsedSql
    {
        QString sql;
        QStringList names;
    };
    static ParsedSql parseParameters(const QString &sql);

    // The ODBC connection string of a FreeTDS connection.
    static QString odbcConnectionString(const QString &server, const QString &database,
                                        const QString &user, const QString &password);

    // Creates the empty STANDARD database of a folder: the folder with its missing parents
    // (paths::SiteFolderMode) and the database file (paths::SiteFileMode, which SQLite gives
    // its -wal and -shm files too), whatever the umask; the first open makes it a database.
    // A database already there is left as it is. Throws DbError naming the folder or file
    // and the cause.
    static void createStandardDatabase(const QString &folder);
    // The database file of a STANDARD database folder.
    static QString standardDatabaseFile(const QString &folder);

    // Creates an empty Firebird database ("host:path" through a server, or a local path)
    // with UTF-8 as its character set. Throws DbError.
    static void createFirebirdDatabase(const QString &location, const QString &user, const QString &password);
    // Switches a Firebird database's forced writes (a sync to disk at every commit) on or off:
    // off while a new database is filled in bulk, on for its use. Throws DbError.
    static void setFirebirdForcedWrites(const QString &location, const QString &user, const QString &password, bool on);
    // Drops a Firebird database; throws DbError (for example while others are attached).
    static void dropFirebirdDatabase(const QString &location, const QString &user, const QString &password);

    // Runs statements (user management: CREATE USER, GRANT CREATE DATABASE ...) in one
    // transaction as the server's administrator, on a scratch database it makes at `location`
    // with the role RDB$ADMIN (which a user made with GRANT ADMIN ROLE needs) and drops again.
    // Throws DbError.
    static void runFirebirdAdministration(const QString &location, const QString &user, const QString &password,
                                          const QStringList &statements);

    // The log-in of a server connection (Firebird) as its parameters name it, handed to the
    // hook the program installs before each connection is made: the hook may put the login a
    // site keeps of its own in place of the user and password. It raises DbError, in words,
    // when the site's login cannot be had. An empty hook (the default) changes nothing.
    using ServerLoginHook = std::function<void(const QString &location, QString &user, QString &password)>;
    static void setServerLoginHook(ServerLoginHook hook);

    // The driver's error as a DbError (driver text, native code, lock conflict).
    DbError errorFrom(const QSqlError &error) const;

    // Runs `statement` (which prepares and runs one statement on this connection, raising
    // DbError) and, when that found the connection lost (the server restarted, the network
    // dropped), once more on a new connection where nothing can be lost by it: outside a
    // transaction, or as the first statement of one, which then starts again on the new
    // connection. Inside a transaction that had already written, the loss is raised (the
    // transaction is lost with it, and commit says so). For dataset classes, whose statements
    // do not go through execute().
    void runReconnecting(const std::function<void()> &statement);
    // Whether the connection this one uses now is the one named: a statement prepared on an
    // earlier connection (given up when it broke) is prepared again.
    bool onConnection(const QString &connectionName) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void resolve();
    // Runs run() (which prepares and executes one statement), and once more on a new connection
    // when the first try found the connection lost and nothing can be lost by trying again.
    template <class Run>
    auto runAgainOnNewConnection(Run run) -> decltype(run());
    // "Cannot open the database <alias> (<file>): <cause>".
    DbError openError(const QString &cause, const QString &nativeCode = {}, bool lockConflict = false) const;
};

// One unit of work in a transaction: rolls back in its destructor unless committed.
//
// A guard made with JoinOpen on a connection whose transaction is already open joins that
// transaction instead of refusing: the unit becomes part of the caller's work, and the
// caller's own guard (or code) decides whether it is kept. A joined guard's commit() leaves
// the commit to the outer transaction; a joined guard that ends without commit() (an
// exception, an early return) marks the outer transaction for rollback, so the caller's
// commit rolls back everything and raises DbError: half of a unit is never kept, even when
// the caller catches the unit's error. With no transaction open, JoinOpen begins one, as
// Begin does.
//
//   TransactionGuard guard(db, TransactionGuard::JoinOpen);
//   ... statements ...
//   guard.commit();
class TransactionGuard
{
public:
    enum Mode {
        Begin,   // start a transaction; DbError when one is already open
        JoinOpen // join the open transaction, or start one when none is open
    };

    explicit TransactionGuard(Database &db, Mode mode = Begin);
    ~TransactionGuard();
    void commit();
    // Whether the guard joined a transaction that was open before it.
    bool joined() const { return m_joined; }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    Database &m_db;
    bool m_joined = false;
    bool m_done = false;
};
