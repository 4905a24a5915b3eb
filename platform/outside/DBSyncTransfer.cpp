#include "DBSyncTransfer.h"

#include "Automation.h"
#include "AutomationError.h"
#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"

#include <QUuid>

namespace { namespace KESTRUM_UNITY_ID {

TDBSyncTransfer::ParamsMaker &paramsMaker()
{
    static TDBSyncTransfer::ParamsMaker maker;
    return maker;
}

QString quoted(Database &db, const QString &name)
{
    if (!SqlDialect::isIdentifier(name))
        throw AutomationError(QStringLiteral("\"%1\" is not a table or column name.").arg(name));
    return db.dialect().quoteIdentifier(name);
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

TDBSyncTransfer::TDBSyncTransfer()
{
    members().method("LoadDBSyncTransfer", [this](QVariantList &args) { loadDBSyncTransfer(args); });
}

void TDBSyncTransfer::SetParamsMaker(ParamsMaker maker)
{
    paramsMaker() = std::move(maker);
}

void TDBSyncTransfer::Transfer(Database &source, Database &target, const QString &table, const QString &keyField, const QString &key)
{
    const QVariantMap value{{QStringLiteral("Key"), key}};
    const QString condition = QStringLiteral(" where %1 = :Key");
    if (target.scalar(QStringLiteral("select count(*) from ") + quoted(target, table) + condition.arg(quoted(target, keyField)), value).toInt() > 0)
        throw AutomationError(QStringLiteral("The target database already has a record with %1 %2.").arg(keyField, key));
    if (source.scalar(QStringLiteral("select count(*) from ") + quoted(source, table) + condition.arg(quoted(source, keyField)), value).toInt() == 0)
        throw AutomationError(QStringLiteral("The source database has no record with %1 %2.").arg(keyField, key));

    // The main table first, then every other table of the source that has the key column.
    QStringList tables{table};
    for (const QString &name : source.tableNames()) {
        if (name.compare(table, Qt::CaseInsensitive) != 0 && SqlDialect::isIdentifier(name) && source.fieldExists(name, keyField)
            && target.tableExists(name))
            tables << name;
    }
    {
        TransactionGuard guard(target);
        for (const QString &name : std::as_const(tables)) {
            const QStringList targetColumns = target.columnNames(name);
            QStringList columns;
            for (const QString &c : source.columnNames(name)) {
                if (SqlDialect::isIdentifier(c) && targetColumns.contains(c, Qt::CaseInsensitive))
                    columns << c;
            }
            QStringList quotedColumns, params;
            for (int i = 0; i < columns.size(); ++i) {
                quotedColumns << quoted(source, columns.at(i));
                params << QStringLiteral(":p%1").arg(i);
            }
            const ResultSet rows = source.select(QStringLiteral("select ") + quotedColumns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                                     + quoted(source, name) + condition.arg(quoted(source, keyField)),
                                                 value);
            QStringList targetQuoted;
            for (const QString &c : std::as_const(columns))
                targetQuoted << quoted(target, c);
            const QString insert = QStringLiteral("insert into ") + quoted(target, name) + QStringLiteral(" (") + targetQuoted.join(QLatin1Char(','))
                                   + QStringLiteral(") values (") + params.join(QLatin1Char(',')) + QLatin1Char(')');
            for (const QVariantList &row : rows.rows) {
                QVariantMap bound;
                for (int i = 0; i < columns.size(); ++i)
                    bound.insert(QStringLiteral("p%1").arg(i), row.value(i));
                target.execute(insert, bound);
            }
        }
        guard.commit();
    }
    // Only once the target holds everything are the source rows removed.
    TransactionGuard guard(source);
    for (const QString &name : std::as_const(tables))
        source.execute(QStringLiteral("delete from ") + quoted(source, name) + condition.arg(quoted(source, keyField)), value);
    guard.commit();
}

void TDBSyncTransfer::loadDBSyncTransfer(QVariantList &args)
{
    if (args.size() < 8)
        throw AutomationError(QStringLiteral("Invalid number of parameters."), AutomationError::Kind::BadParamCount);
    const QString table = args.at(0).toString(), keyField = args.at(1).toString(), key = args.at(2).toString();
    const QString sourceLocation = args.at(3).toString(), targetLocation = args.at(5).toString();
    const QString driverType = IniFile(args.at(7).toString()).readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).toUpper();
    if (!paramsMaker())
        throw AutomationError(QStringLiteral("The database transfer is not set up in this program."));
    auto connect = [&](Database &db, const QString &location) {
        db.setDatabaseName(QStringLiteral("Transfer") + QUuid::createUuid().toString(QUuid::Id128));
        db.setDriverName(driverType);
        db.setParams(paramsMaker()(driverType, location));
        db.open();
    };
    Database source, target;
    connect(source, sourceLocation);
    connect(target, targetLocation);
    Transfer(source, target, table, keyField, key);
}

void RegisterDBSyncTransferStandIn()
{
    automation::registerFactory(QStringLiteral("Quenmar.DBSyncTransferObject"), [] { return std::make_shared<TDBSyncTransfer>(); });
}
