#pragma once

#include "Database.h"

#include <QStringList>
#include <memory>

// Databases for tests: every test gets fresh, empty databases of its own, on SQLite
// always and on Firebird when $KESTRUM_TEST_FIREBIRD names a server ("127.0.0.1").
namespace dbtest {

// "sqlite", plus "firebird" when a server is given.
QStringList kinds();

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

} // namespace dbtest
