#pragma once

#include "Database.h"
#include "Schema.h"

#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifndef KESTRUM_QSTRING_PRINTTO
#define KESTRUM_QSTRING_PRINTTO
// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
#endif

// Databases for tests: every test gets fresh databases of its own, on SQLite always and on
// Firebird when $KESTRUM_TEST_FIREBIRD names a server ("127.0.0.1").
// $KESTRUM_TEST_FIREBIRD_USER / _PASSWORD give the server's user (default: the system's
// database user), $KESTRUM_TEST_FIREBIRD_DIR the folder on the server for the database
// files (default: the temporary folder). Firebird databases are dropped when the test
// process ends.
//
// A database is a copy of a template built once per test run (see DbTemplates.h): the
// empty database, or one holding the declared tables a test asks for. On a server of this
// machine the copies are file copies; elsewhere (or with $KESTRUM_TEST_DB_TEMPLATES=0) every
// database is built from scratch. Test databases on Firebird run with forced writes off.
namespace dbtest {

// "sqlite", plus "firebird" when a server is given.
QStringList kinds();
// The same, for ::testing::ValuesIn.
std::vector<QString> kindVector();
// Test name suffix of a kind parameter:
// INSTANTIATE_TEST_SUITE_P(Drivers, MyTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
struct KindName
{
    template <class ParamInfo>
    std::string operator()(const ParamInfo &info) const
    {
        return info.param.toStdString();
    }
};

// A fresh empty database of the given kind, opened; owned by the caller.
std::unique_ptr<Database> newDatabase(const QString &kind);

// The connection parameters of a fresh empty database of the given kind, as a
// driver type and parameter list (so a test can open several connections to it).
struct Target
{
    QString driver;     // "STANDARD" or "INTRBASE"
    QStringList params; // "PATH=..." or "Server Name=host:path", "User Name=...", "PASSWORD=..."
};
Target newTarget(const QString &kind);

// Puts at `file` (any -wal and -shm beside it removed) a SQLite file that this program never
// opened: made by SQLite's defaults alone (a rollback journal) holding what `createStatement`
// makes, or left at 0 bytes (an emptied file) when the statement is empty. Gives its bytes.
QByteArray writeOtherProgramFile(const QString &file, const QString &createStatement);

// A new connection to a target (opened), with the given alias as its database name.
std::unique_ptr<Database> connect(const Target &target, const QString &alias = QStringLiteral("Test"));

// A fresh database of the given kind holding what createMissingTables(db, alias, schema)
// makes for each alias in order, as a target or opened.
Target newTarget(const QString &kind, const QStringList &aliases, const Schema &schema = Schema::instance());
std::unique_ptr<Database> newDatabase(const QString &kind, const QStringList &aliases,
                                      const Schema &schema = Schema::instance());

// createMissingTables(db, alias, schema) for each alias in order on the target's database:
// a database still as newTarget(kind) or Database::createStandardDatabase made it (or a
// SQLite folder without a database yet)
// becomes a copy of the template instead.
void createTables(const Target &target, const QStringList &aliases, const Schema &schema = Schema::instance());

} // namespace dbtest
