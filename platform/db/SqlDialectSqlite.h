#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QMutex>
#include <QSet>

// SQLite: one file per database folder, WAL, write transactions begun IMMEDIATE,
// double-quoted string literals switched off so that SQL written here also runs on Firebird.
class SqliteDialect : public SqlDialect
{
public:
    SqliteDialect();
    QList<ResultColumnOrigin> resultColumnOrigins(const QSqlQuery &query) const override;

    QString substring(const QString &expr, const QString &start, const QString &count) const override;
    QString limitRows(const QString &select, int rows) const override;
    QString nullSafeEqual(const QString &left, const QString &right) const override;
    QString caseBlind(const QString &expr) const override;
    bool tableExists(QSqlDatabase &db, const QString &table) const override;
    bool indexExists(QSqlDatabase &db, const QString &index) const override;
    QStringList columnNames(QSqlDatabase &db, const QString &table) const override;
    QStringList tableNames(QSqlDatabase &db) const override;
    bool readCatalogue(QSqlDatabase &db, CatalogueSnapshot &into) const override;
    qint64 catalogueVersion(QSqlDatabase &db) const override;
    QString widenColumnSql(const QString &table, const QString &column, const QString &type) const override;
    void configureConnection(QSqlDatabase &db) const override;
    void configureFile(QSqlDatabase &db) const override;
    void beforePrepare(QSqlDatabase &db, const QString &sql) const override;
    void beginTransaction(QSqlDatabase &db) const override;
    void commitTransaction(QSqlDatabase &db) const override;
    void rollbackTransaction(QSqlDatabase &db) const override;
    void setLockTimeout(QSqlDatabase &db, int milliseconds) const override;
    QVariant toDriver(const QVariant &value) const override;
    bool isLockConflict(const QSqlError &error) const override;
    bool isFileError(const QSqlError &error) const override;
    QString explained(const QSqlError &error, const QString &text) const override;

private:
    // The names of the tables, views and indexes of the connection's file, read in one
    // statement, and the columns of each table asked about, kept while the file's schema
    // version stays the same: the upgrade checks of a start ask about hundreds of columns of
    // a few dozen tables, each of which would otherwise cost a catalogue statement.
    struct Catalogue
    {
        bool valid = false;
        const void *handle = nullptr; // the connection it was read on
        int schemaVersion = 0;
        QSet<QString> tables;                // tables and views, upper-case names
        QSet<QString> indexes;               // upper-case names
        QHash<QString, QStringList> columns; // by upper-case table name, as far as asked
    };
    // The catalogue as it stands now, or null when it cannot be read (the callers then ask
    // the database directly). Called holding m_catalogueLock.
    Catalogue *currentCatalogue(QSqlDatabase &db) const;
    mutable QMutex m_catalogueLock;
    mutable Catalogue m_catalogue;
};
