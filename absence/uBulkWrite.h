#pragma once

#include "logfile.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Writing many rows in sets: one statement prepared once and run for each row, inside the
// caller's transaction (a ChangeLogUnit), with the change-log line of each row buffered in
// the unit's log. The statements find a row by its key and, for a modify, only while the
// written columns still hold the values that were read, so a change another user saved in
// between is never overwritten: the row is not found and the whole unit rolls back.

class BulkStatement
{
public:
    BulkStatement(Database &db, const QString &sql);
    // Binds the values by parameter name and runs the statement; returns the rows affected.
    int run(const QVariantMap &params);

private:
    Database &m_db;
    QSqlQuery m_query;
    QStringList m_names;
};

// "INSERT INTO table (columns) VALUES (:column, ...)"; names checked as identifiers.
QString BulkInsertSql(Database &db, const QString &table, const QStringList &columns);
// "UPDATE table SET c = :c, ... WHERE k = :OLD_k AND <c null-safe equal to :OLD_c> ...".
QString BulkModifySql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns);

// Writes one row through a statement of BulkModifySql: binds `oldValues` as the OLD_
// parameters (every key and written column) and `values` as the new ones, raises
// DbError::recordChanged() when no row matched, and buffers the row's "RM" line (the keys
// and the written columns) in `log`.
void BulkModify(BulkStatement &statement, TLogFile &log, const QString &owner, const QString &table, const QStringList &keys,
                const QVariantMap &oldValues, const QVariantMap &values);
// Writes one row through a statement of BulkInsertSql and buffers its "RI" line.
void BulkInsert(BulkStatement &statement, TLogFile &log, const QString &owner, const QString &table, const QStringList &columns,
                const QVariantMap &values);
