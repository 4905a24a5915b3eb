#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Database;
class SqlDialect;

// The declared structure of the system's tables. Each subsystem declares its tables once,
// in the schema files of its folder (<folder>/schema/*.schema, compiled in as resources),
// which its explicit registration function (for example registerCoreSchema()) loads; a new
// database gets every table declared for it. DDL for every driver comes from this one
// declaration.
//
// Schema file format (one item per line, "#" starts a comment):
//   table <name> @<database>
//     <column> <type letter or SQL type> [<width>] [key]    ("key" columns form the primary key)
//     index <name> <column> [<column> ...]                (or one expression: index <name> upper(<column>))
//     unique <name> <column> [<column> ...]
//   seed <table> <column>=<value> ...                      (a row inserted when the table is created)

struct ColumnDef
{
    QString name;
    // A type letter ("A" varchar(width), "D" timestamp, "N" numeric(15,2), "I" integer,
    // "M" text blob, "L" varchar(5), "T" timestamp, "G" blob) or an SQL type as written
    // ("varchar(100)", "Numeric(15,2)", "text blob").
    QString type;
    int width = 0;
};

struct IndexDef
{
    QString name; // unique within the table; the database name is derived from it
    QStringList columns;
    bool unique = false;
};

struct TableDef
{
    // Logical database: "Vezoza-VU", "Global-Prod", "CentralGlobal", "Employee", "Local", ...
    QString database;
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<IndexDef> indexes;
    // Rows inserted (values in column order) when the table is created.
    QList<QVariantList> seedRows;
    // Rows produced only when the table is created (for example read from a resource).
    std::function<QList<QVariantList>()> seedSource;

    TableDef() = default;
    TableDef(QString databaseAlias, QString tableName)
        : database(std::move(databaseAlias))
        , name(std::move(tableName))
    {
    }
    TableDef &column(const QString &columnName, const QString &type, int width = 0)
    {
        columns.append({columnName, type, width});
        return *this;
    }
    TableDef &key(const QStringList &columnNames)
    {
        primaryKey = columnNames;
        return *this;
    }
    TableDef &index(const QString &indexName, const QStringList &columnNames, bool isUnique = false)
    {
        indexes.append({indexName, columnNames, isUnique});
        return *this;
    }
    TableDef &seed(const QVariantList &row)
    {
        seedRows.append(row);
        return *this;
    }
    TableDef &seedFrom(std::function<QList<QVariantList>()> source)
    {
        seedSource = std::move(source);
        return *this;
    }
};

class Schema
{
public:
    // The program's registry of declared tables.
    static Schema &instance();
    // Runs `registration` (the program's declarations) on a thread of its own, so that a start
    // reads its schema files while it does other work. The first use of the registry from any
    // other thread waits for it and raises the error it raised; so does waitForBackgroundLoad,
    // which a program calls before it ends.
    static void loadInBackground(std::function<void()> registration);
    static void waitForBackgroundLoad();

    // Declares a table; a table of the same database and name (ignoring case) is replaced.
    void add(const TableDef &table);
    // Tables declared for a database (ignoring case), in declaration order.
    QList<TableDef> tables(const QString &database) const;
    const TableDef *find(const QString &database, const QString &table) const;
    TableDef *find(const QString &database, const QString &table);
    QStringList databases() const;
    // Declarations in the schema file format above; errors name origin and line. Throws DbError.
    void parse(const QString &text, const QString &origin = QStringLiteral("schema"));
    // A schema file (also a resource path ":/..."); all *.schema files of a folder.
    void loadFile(const QString &path);
    void loadDirectory(const QString &folder);
    // True the first time a key is seen: registration functions use it to run once.
    bool firstRegistration(const QString &key);
    void clear();

    // DDL for one table: CREATE TABLE, then CREATE INDEX statements.
    static QStringList createStatements(const SqlDialect &dialect, const TableDef &table);
    // The CREATE INDEX of one of the table's indexes; empty for an expression index the
    // database cannot keep.
    static QString indexStatement(const SqlDialect &dialect, const TableDef &table, const IndexDef &index);

private:
    // The key of a table in m_index: database and name, case-folded.
    static QString tableKey(QStringView database, QStringView table);

    QList<TableDef> m_tables;
    QHash<QString, qsizetype> m_index; // tableKey -> position in m_tables
    QStringList m_registered;
};

// Creates every table declared for databaseAlias that the database lacks (checked through
// its catalogue), inserts the table's seed rows, and returns the names of the tables
// created. Each creation is committed before its rows are written. Throws DbError; must
// not run inside a transaction.
QStringList createMissingTables(Database &db, const QString &databaseAlias, const Schema &schema = Schema::instance());
// Writes the seed rows of every declared table of the alias that exists and holds no row;
// answers the tables seeded. For a set-up that may have been interrupted between making its
// tables and seeding them (never for a site in use, whose users may have emptied a table).
QStringList seedEmptyTables(Database &db, const QString &databaseAlias, const Schema &schema = Schema::instance());
