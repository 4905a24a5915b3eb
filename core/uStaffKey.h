#pragma once

#include "Database.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Query;

// Per-employee statements find the employee by the key: `{staff}` in a statement stands for
// `<column> = :<param>`, which the column's index answers at once wherever the employee sits
// in the table. Only when that finds nothing is the staff number matched in any case
// (`upper(<column>) = upper(:<param>)`, which reads the whole table), so that a number typed in
// another case than it was stored is still found.
namespace staffkey {

// The statement with `{staff}` replaced by the key's condition, or by the any-case one.
QString Statement(const QString &sql, bool anyCase, const QString &column = QStringLiteral("StaffNo"),
                  const QString &param = QStringLiteral("s"));

// The rows of the employee: by the key, or in any case when the key finds none.
ResultSet Select(Database &db, const QString &sql, const QVariantMap &params, const QString &column = QStringLiteral("StaffNo"),
                 const QString &param = QStringLiteral("s"));

// One value of the employee (a column, a sum): by the key, or in any case when the key gives
// no row or a null value (no row to sum).
QVariant Scalar(Database &db, const QString &sql, const QVariantMap &params, const QString &column = QStringLiteral("StaffNo"),
                const QString &param = QStringLiteral("s"));

// Opens a dataset on the employee's rows: by the key, or in any case when the key finds none.
// `staffNo` is bound to `param`, the other parameters are the caller's, set after the SQL.
void Open(Query &query, const QString &sql, const QString &staffNo, const std::function<void(Query &)> &bindOthers = {},
          const QString &column = QStringLiteral("StaffNo"), const QString &param = QStringLiteral("s"));

} // namespace staffkey
