#pragma once

#include "logfile.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Database;

// Writing many rows of one table in sets, inside the caller's transaction (a ChangeLogUnit):
// one statement per kind of write, prepared at its first row and run for every row, with the
// change-log line of each row buffered in the unit's log (the user, the database and the
// moment are taken once for the batch). A modify finds its row by the key and only while
// the written columns still hold the values that were read (a delete likewise), so a change another user saved
// in between is never overwritten: the row is not found, BulkJobChangedError() is raised
// and the whole unit rolls back.
class BulkWriter
{
public:
    // owner: the window or routine the change-log lines name; keys: the key columns.
    BulkWriter(Database &db, TLogFile &log, const QString &owner, const QString &table, const QStringList &keys);
    ~BulkWriter();

    // Sets the columns in the row of the key; old holds the key's values then the columns'
    // values as read, values the new values of the columns, both in the order of `columns`
    // (one list of columns per writer).
    void modify(const QStringList &columns, const QVariantList &old, const QVariantList &values);
    // Inserts one row of the columns' values (one list of columns per writer).
    void insert(const QStringList &columns, const QVariantList &values);
    // Deletes the row of the key while the columns still hold the values that were read; old
    // holds the key's values then the columns' values (one list of columns per writer).
    void remove(const QStringList &columns, const QVariantList &old);

    // "INSERT INTO table (columns) VALUES (?, ...)" and "UPDATE table SET c = ?, ... WHERE
    // k = ? AND <c null-safe equal to ?> ...", names checked as identifiers.
    static QString insertSql(Database &db, const QString &table, const QStringList &columns);
    static QString modifySql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns);
    // "DELETE FROM table WHERE k = ? AND <c null-safe equal to ?> ...".
    static QString removeSql(Database &db, const QString &table, const QStringList &keys, const QStringList &columns);

private:
    void run(QSqlQuery &query, const QVariantList &values);

    Database &m_db;
    TLogFile &m_log;
    QString m_owner;
    QString m_table;
    QStringList m_keys;
    QString m_user;
    QString m_database;
    QDateTime m_moment;
    std::unique_ptr<QSqlQuery> m_insert;
    std::unique_ptr<QSqlQuery> m_modify;
    std::unique_ptr<QSqlQuery> m_remove;
};
