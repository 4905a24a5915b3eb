#pragma once

#include "SqlDialect.h"

// Microsoft SQL Server through Qt's ODBC driver and FreeTDS.
class OdbcDialect : public SqlDialect
{
public:
    OdbcDialect();

    QString limitRows(const QString &select, int rows) const override;
    // SQL Server indexes columns only (and compares text without case already).
    QString expressionIndexSql(const QString &, const QString &, const QString &, bool) const override { return {}; }
    bool tableExists(QSqlDatabase &db, const QString &table) const override;
    bool indexExists(QSqlDatabase &db, const QString &index) const override;
    QStringList columnNames(QSqlDatabase &db, const QString &table) const override;
    QStringList tableNames(QSqlDatabase &db) const override;
    QString widenColumnSql(const QString &table, const QString &column, const QString &type) const override;
    void beginTransaction(QSqlDatabase &db) const override;
    void commitTransaction(QSqlDatabase &db) const override;
    void rollbackTransaction(QSqlDatabase &db) const override;
    void setLockTimeout(QSqlDatabase &db, int milliseconds) const override;
    bool isLockConflict(const QSqlError &error) const override;
};
