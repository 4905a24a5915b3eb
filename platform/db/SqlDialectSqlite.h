#pragma once

#include "SqlDialect.h"

// SQLite: one file per database folder, WAL, write transactions begun IMMEDIATE,
// double-quoted string literals switched off so that SQL written here also runs on Firebird.
class SqliteDialect : public SqlDialect
{
public:
    SqliteDialect();

    QString substring(const QString &expr, const QString &start, const QString &count) const override;
    QString limitRows(const QString &select, int rows) const override;
    QString nullSafeEqual(const QString &left, const QString &right) const override;
    bool tableExists(QSqlDatabase &db, const QString &table) const override;
    bool indexExists(QSqlDatabase &db, const QString &index) const override;
    QStringList columnNames(QSqlDatabase &db, const QString &table) const override;
    QStringList tableNames(QSqlDatabase &db) const override;
    QString widenColumnSql(const QString &table, const QString &column, const QString &type) const override;
    void configureConnection(QSqlDatabase &db) const override;
    void beginTransaction(QSqlDatabase &db) const override;
    void commitTransaction(QSqlDatabase &db) const override;
    void rollbackTransaction(QSqlDatabase &db) const override;
    void setLockTimeout(QSqlDatabase &db, int milliseconds) const override;
    QVariant toDriver(const QVariant &value) const override;
    bool isLockConflict(const QSqlError &error) const override;
    bool isFileError(const QSqlError &error) const override;
};
