/*
 * Runs a caller's statement with an exact comparison in place of {staff} and, when that yields
 * nothing, once more with both sides put through upper(). Statement builds the two texts, and
 * Select, Scalar and Open differ in what counts as nothing: no rows, or for Scalar an invalid or
 * null value.
 */
#include "uStaffKey.h"

#include "Field.h"
#include "Query.h"

namespace staffkey {

QString Statement(const QString &sql, bool anyCase, const QString &column, const QString &param)
{
    QString text = sql;
    const QString condition = anyCase ? QStringLiteral("upper(%1) = upper(:%2)").arg(column, param)
                                      : QStringLiteral("%1 = :%2").arg(column, param);
    return text.replace(QLatin1String("{staff}"), condition);
}

ResultSet Select(Database &db, const QString &sql, const QVariantMap &params, const QString &column, const QString &param)
{
    ResultSet rows = db.select(Statement(sql, false, column, param), params);
    if (rows.isEmpty())
        rows = db.select(Statement(sql, true, column, param), params);
    return rows;
}

QVariant Scalar(Database &db, const QString &sql, const QVariantMap &params, const QString &column, const QString &param)
{
    QVariant value = db.scalar(Statement(sql, false, column, param), params);
    if (!value.isValid() || value.isNull())
        value = db.scalar(Statement(sql, true, column, param), params);
    return value;
}

void Open(Query &query, const QString &sql, const QString &staffNo, const std::function<void(Query &)> &bindOthers,
          const QString &column, const QString &param)
{
    for (const bool anyCase : {false, true}) {
        query.close();
        query.setSql(Statement(sql, anyCase, column, param));
        query.paramByName(param).setValue(staffNo);
        if (bindOthers)
            bindOthers(query);
        query.open();
        // A second pass that also finds nothing leaves the query open and empty, so the caller can
        // read it either way.
        if (!query.isEmpty())
            return;
    }
}

} // namespace staffkey
