#pragma once

#include "SqlDialect.h"

// Firebird 3 (dialect 3) through Qt's QIBASE driver and, where Qt offers no way, the
// client library: creating databases and the counter transaction with a lock time-out.
class FirebirdDialect : public SqlDialect
{
public:
    FirebirdDialect();

    QString substring(const QString &expr, const QString &start, const QString &count) const override;
    QString limitRows(const QString &select, int rows) const override;
    QString nullSafeEqual(const QString &left, const QString &right) const override;
    QString expressionIndexSql(const QString &name, const QString &table, const QString &expression, bool unique) const override;
    bool tableExists(QSqlDatabase &db, const QString &table) const override;
    bool indexExists(QSqlDatabase &db, const QString &index) const override;
    bool fieldExists(QSqlDatabase &db, const QString &table, const QString &field) const override;
    QStringList columnNames(QSqlDatabase &db, const QString &table) const override;
    QStringList tableNames(QSqlDatabase &db) const override;
    bool readCatalogue(QSqlDatabase &db, CatalogueSnapshot &into) const override;
    QString widenColumnSql(const QString &table, const QString &column, const QString &type) const override;
    void beginTransaction(QSqlDatabase &db) const override;
    void commitTransaction(QSqlDatabase &db) const override;
    void rollbackTransaction(QSqlDatabase &db) const override;
    qint64 incrementCounter(QSqlDatabase &db, const QString &table, const QString &column, int lockWaitMs,
                            bool inTransaction, qint64 step = 1) const override;
    QSql::NumericalPrecisionPolicy precisionPolicy() const override { return QSql::HighPrecision; }
    bool isLockConflict(const QSqlError &error) const override;
    bool isCommittedConflict(const QSqlError &error) const override;
    bool isConnectionLost(const QSqlError &error) const override;
    QString explained(const QSqlError &error, const QString &text) const override;
    QSqlRecord resultRecord(QSqlDatabase &db, const QSqlQuery &query) const override;

    // Text blob columns of a table (upper-case names), read from the catalogue.
    QStringList textBlobColumns(QSqlDatabase &db, const QString &table) const;

    // A catalogue condition "<column> = <the stored name>" for a table or index name as the
    // system gives it: the name as given, else in upper case (as Firebird keeps an unquoted
    // name), both found through the catalogue's index; only when neither is there, a stored
    // name that differs in case alone (read by a scan). kind is "RELATION" or "INDEX"; the
    // condition takes the three values of catalogueNameValues.
    static QString catalogueNameIs(const QString &column, const QString &kind);
    static QVariantList catalogueNameValues(const QString &name);

    // Client library calls (throw DbError).
    static void createDatabase(const QString &location, const QString &user, const QString &password);
    static void dropDatabase(const QString &location, const QString &user, const QString &password);
    static void setForcedWrites(const QString &location, const QString &user, const QString &password, bool on);
    static void runAsServerAdministrator(const QString &location, const QString &user, const QString &password,
                                         const QStringList &statements);
};
