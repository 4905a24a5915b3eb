#pragma once

#include <QString>

class Database;

// The connections of the system databases ("Vezoza-VU", "Global-Prod", "CentralGlobal")
// and of the current employee database ("Employee"), registered by the data modules that
// own them, so that the common functions reach them by alias. Aliases ignore case; a
// connection that is destroyed drops out of the registry by itself.

// The registered connection, or nullptr.
Database *SystemDatabase(const QString &alias);
// The registered connection; throws DbError naming the alias when there is none.
Database &RequireSystemDatabase(const QString &alias);
// Registers (or, with nullptr, removes) the connection of an alias.
void SetSystemDatabase(const QString &alias, Database *db);
// Grows by one at every change of the registry (for caches that depend on it).
int SystemDatabasesGeneration();
// Grows by one at every change of one alias's registration (for caches of that database
// alone, which another alias's connection does not make stale).
int SystemDatabaseGeneration(const QString &alias);
