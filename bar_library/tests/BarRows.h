#pragma once

// The tool bar tables of a test site's global database and the product users of its central
// database, read and written through the site's own connections. The bar manager tests run on
// a site with the system databases and the core's tables.
#include "Database.h"
#include "SecurityRights.h"
#include "TestSite.h"

#include <QList>
#include <QStringList>

namespace bartest {

inline testsupport::SiteOptions siteOptions()
{
    return {.schemas = testsupport::SiteOptions::Schemas::Core, .systemDatabases = true};
}

struct Rows
{
    Database *global;
    Database *central;

    explicit Rows(testsupport::TestSite &site)
        : global(&site.globalDatabase())
        , central(&site.centralDatabase())
    {
    }

    int count(const QString &sql, const QVariantMap &params = {}) { return global->scalar(sql, params).toInt(); }

    // "caption:position" of a user's bar in IPosition order.
    QStringList buttons(const QString &user, int bar)
    {
        const ResultSet rs = global->select(QStringLiteral("select AText, IPosition from TButtons "
                                                           "where AUser = :u and IBarNo = :b order by IPosition, AText"),
                                            {{QStringLiteral("u"), user}, {QStringLiteral("b"), bar}});
        QStringList result;
        for (const QVariantList &row : rs.rows)
            result << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
        return result;
    }
    // "number:AList" of a user's bars.
    QStringList bars(const QString &user)
    {
        const ResultSet rs = global->select(QStringLiteral("select IBarNo, AList from TBars where AUser = :u order by IBarNo"),
                                            {{QStringLiteral("u"), user}});
        QStringList result;
        for (const QVariantList &row : rs.rows)
            result << row.at(0).toString() + QLatin1Char(':') + row.at(1).toString();
        return result;
    }
    QString buttonValue(const QString &user, int bar, const QString &text, const QString &column)
    {
        return global->scalar(QStringLiteral("select %1 from TButtons where AUser = :u and IBarNo = :b and AText = :t").arg(column),
                              {{QStringLiteral("u"), user}, {QStringLiteral("b"), bar}, {QStringLiteral("t"), text}})
            .toString();
    }
    // A product user with a security code, and the functions denied to that code.
    void addUser(const QString &user, const QString &securityCode, const QList<int> &denied = {})
    {
        central->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, ASecurityCode, lAdministrator, LLOGGEDIN, LALLOWLOGIN) "
                                        "values ('KESTRUM', :u, :c, 'FALSE', 'FALSE', 'TRUE')"),
                         {{QStringLiteral("u"), user}, {QStringLiteral("c"), securityCode}});
        for (int id : denied)
            testsupport::denyFunction(*central, securityCode, id);
    }
};

} // namespace bartest
