#pragma once

#include <QString>

class QSqlDatabase;

// What differs between the database drivers, as data where it can be.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;
    virtual QString name() const = 0; // "sqlite", "firebird", "odbc"
    // Starts a write transaction on the connection (SQLite needs BEGIN IMMEDIATE).
    virtual void beginTransaction(QSqlDatabase &db) const = 0;
};
