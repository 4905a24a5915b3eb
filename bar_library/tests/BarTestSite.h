/*
 * Sets up a complete database environment in Site's constructor and gives tests short calls to
 * fill and inspect it. The constructor first redirects the Windows folder, then writes the
 * settings files for the chosen driver, and only then connects and creates the tables. The
 * settings and the two open connections describe the same databases, so code that finds its
 * databases through the settings sees the rows a test inserts here. Bars and buttons go through
 * the global connection, users and their denied functions through the central one.
 */
#pragma once

// A site of its own for every bar manager test: the Windows folder with Reraru.Ini and
// Zelquor.INI pointing at a new global and central database (SQLite folders, or Firebird
// databases through the test server), the tables the first start creates, and helpers to
// read and write the tool bar tables.
#include "CoreSchema.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Schema.h"
#include "TestEnv.h"

#include <QDir>
#include <memory>

namespace bartest {

// Finds the database location among a target's connection parameters. The prefix "Server Name=" is
// 12 characters long, so "Server Name=host:db" gives "host:db". The first matching line wins, and
// the result is empty when there is none.
inline QString serverName(const dbtest::Target &target)
{
    for (const QString &line : target.params) {
        if (line.startsWith(QStringLiteral("Server Name="), Qt::CaseInsensitive))
            return line.mid(12);
    }
    return {};
}

struct Site
{
    QString kind;
    // Ends in a slash and is filled for every driver kind, although only the sqlite kind keeps its
    // global tables there.
    QString globalFolder;
    dbtest::Target globalTarget;
    dbtest::Target centralTarget;
    std::unique_ptr<Database> global;
    std::unique_ptr<Database> central;

    explicit Site(const QString &driverKind)
        : kind(driverKind)
    {
        // Comes before the settings files because they are named without a path and belong in this
        // new folder. The variable holds for the whole process, so constructing another Site
        // redirects it again.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        registerCoreSchema();
        IniFile reraru(QStringLiteral("Reraru.Ini"));
        IniFile zelquor(QStringLiteral("Zelquor.INI"));
        // Only the exact text "sqlite" selects the folder databases; any other kind is passed on
        // to dbtest::newTarget.
        if (kind == QLatin1String("sqlite")) {
            // absolutePath() returns no trailing slash, so one is added: "/tmp/global" becomes
            // "/tmp/global/".
            globalFolder = QDir(testenv::newDir(QStringLiteral("global"))).absolutePath() + QLatin1Char('/');
            const QString centralFolder = QDir(testenv::newDir(QStringLiteral("central"))).absolutePath() + QLatin1Char('/');
            reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), globalFolder);
            zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), centralFolder);
            // The alias has to name the same folder as globalTarget below, or code that resolves
            // Global-Prod would work on other tables than the test.
            IniFile(QStringLiteral("aliases.ini")).writeString(QStringLiteral("Global-Prod"), QStringLiteral("Path"), globalFolder);
            globalTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + globalFolder}};
            centralTarget = {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + centralFolder}};
        } else {
            globalFolder = QDir(testenv::newDir(QStringLiteral("global"))).absolutePath() + QLatin1Char('/');
            reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), globalFolder);
            // Two separate calls give the global and the central side a target each; their server
            // names then go into the matching settings files below.
            globalTarget = dbtest::newTarget(kind);
            centralTarget = dbtest::newTarget(kind);
            reraru.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
            reraru.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), serverName(globalTarget));
            zelquor.writeString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("INTRBASE"));
            zelquor.writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), serverName(centralTarget));
        }
        global = dbtest::connect(globalTarget, QStringLiteral("Global-Prod"));
        // Both table sets, Vezoza-VU and Global-Prod, are created over the same global connection,
        // so they share one database. The central tables go to the other one.
        createMissingTables(*global, QStringLiteral("Vezoza-VU"));
        createMissingTables(*global, QStringLiteral("Global-Prod"));
        central = dbtest::connect(centralTarget, QStringLiteral("CentralGlobal"));
        createMissingTables(*central, QStringLiteral("CentralGlobal"));
    }

    // A null or non-numeric result converts to 0, so a zero does not prove that the query counted
    // anything.
    int count(const QString &sql, const QVariantMap &params = {}) { return global->scalar(sql, params).toInt(); }

    void addBar(const QString &user, int bar, const QString &list)
    {
        global->execute(QStringLiteral("insert into TBars (AUser, IBarNo, AList) values (:u, :b, :l)"),
                        {{QStringLiteral("u"), user}, {QStringLiteral("b"), bar}, {QStringLiteral("l"), list}});
    }
    // Position, image and bar are each bound once but used twice, for the current and the original
    // column. A new button therefore starts out as unmoved: position 3 on bar 2 gives IPosition
    // and IOriginalPosition 3, IBarNo and IOriginalBar 2. To test a restore, change the current
    // columns afterwards.
    void addButton(const QString &user, int bar, const QString &text, int position, int image = 0, int tag = 0,
                   bool visible = true)
    {
        global->execute(QStringLiteral("insert into TButtons (AUser, IBarNo, AText, IPosition, IImageIndex, ITag, "
                                       "IOriginalPosition, IOriginalImage, IOriginalBar, LVisible) "
                                       "values (:u, :b, :t, :p, :i, :tag, :p, :i, :b, :v)"),
                        {{QStringLiteral("u"), user},
                         {QStringLiteral("b"), bar},
                         {QStringLiteral("t"), text},
                         {QStringLiteral("p"), position},
                         {QStringLiteral("i"), image},
                         {QStringLiteral("tag"), tag},
                         {QStringLiteral("v"), visible ? QStringLiteral("TRUE") : QStringLiteral("FALSE")}});
    }
    // "caption:position" of a user's bar in IPosition order.
    QStringList buttons(const QString &user, int bar)
    {
        // The caption is the second sort key, so buttons sharing a position still come back in a
        // fixed order. "Mail" at 1 and "Tasks" at 2 give "Mail:1", "Tasks:2", and a bar without
        // buttons gives an empty list.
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
        // A column name cannot be a bound parameter, so it is put into the statement as text and
        // must be a real column of TButtons. The other values are bound.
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
        // The cUserCode column of tSecAcc receives the security code here, so denials belong to
        // the code and users with the same code share them. With code "S1" and denied {5, 7}, the
        // rows ("S1", 5) and ("S1", 7) are added.
        for (int id : denied)
            central->execute(QStringLiteral("insert into tSecAcc (cUserCode, IID) values (:c, :i)"),
                             {{QStringLiteral("c"), securityCode}, {QStringLiteral("i"), id}});
    }
};

} // namespace bartest
