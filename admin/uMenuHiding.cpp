/*
 * Keeps the list of hidden components in tcomSet: names can be listed, added and taken out again.
 * Remove files its rows under the main form, whereas RemovedNames and Restore look at the rows of
 * all forms.
 */
#include "uMenuHiding.h"

#include "Database.h"

namespace menuhiding {

QStringList RemovedNames(Database &setup)
{
    const ResultSet rows = setup.select(QStringLiteral("select AcomName from tcomSet"));
    QStringList names;
    for (int i = 0; i < rows.rows.size(); ++i)
        names << rows.value(i, QStringLiteral("AcomName")).toString().trimmed();
    return names;
}

// The name is stored exactly as given, and an empty one is ignored.
void Remove(Database &setup, const QString &componentName)
{
    if (componentName.isEmpty())
        return;
    const QVariantMap key{{QStringLiteral("form"), QStringLiteral("frmMainForm")}, {QStringLiteral("name"), componentName}};
    // The pair is the table's key: a second removal of the same entry stays one row.
    if (setup.scalar(QStringLiteral("select count(*) from tcomSet where aformname = :form and AcomName = :name"), key).toInt() > 0)
        return;
    setup.execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values (:form, :name)"), key);
}

bool Restore(Database &setup, const QString &componentName)
{
    // The search ignores case, but the delete needs the stored spelling, so the row is read first
    // and its own values are bound. With several matches the first row read is the one deleted.
    const ResultSet rows = setup.select(QStringLiteral("select aformname, AcomName from tcomSet where upper(AcomName) = :name"),
                                        {{QStringLiteral("name"), componentName.trimmed().toUpper()}});
    if (rows.rows.isEmpty())
        return false;
    // One row only: its exact key values.
    return setup.execute(QStringLiteral("delete from tcomSet where aformname = :form and AcomName = :name"),
                         {{QStringLiteral("form"), rows.value(0, QStringLiteral("aformname"))},
                          {QStringLiteral("name"), rows.value(0, QStringLiteral("AcomName"))}}) > 0;
}

} // namespace menuhiding
