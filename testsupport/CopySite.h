#pragma once

// Two users of one site in two processes: the parent hands each copy of the test program the
// site's employee and set-up databases in one setting, and the copy connects to them and
// works as that user would, its audit lines going to the shared audit file.
//   setting lines: user, employee database, set-up database, audit file, then the test's own

#include "ChildCopy.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "TestSite.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QStringList>
#include <memory>

namespace testsupport {

// A database as one line of a copy's setting: driver and parameters joined by '|'.
inline QString CopyTargetText(Database &db)
{
    const dbtest::Target t = TestSite::target(db);
    return (QStringList{t.driver} + t.params).join(QLatin1Char('|'));
}

// Starts one copy per user running `filter`, each told the site and `extra` lines (a
// function of the user, for what differs between them).
template <std::size_t N, typename Extra>
void StartCopies(ChildCopy (&copies)[N], const QString &filter, const char *variable, const char *const (&users)[N],
                 Database &employee, Database &setup, const QString &audit, Extra extra)
{
    for (std::size_t c = 0; c < N; ++c) {
        const QString user = QString::fromLatin1(users[c]);
        copies[c].start(filter, variable,
                        (QStringList{user, CopyTargetText(employee), CopyTargetText(setup), audit} + extra(user)).join(QLatin1Char('\n')));
        ASSERT_TRUE(copies[c].started());
    }
}

// The copy's side: its connections to the site as the system databases, its user and its
// audit file, for as long as it lives.
class CopySite
{
public:
    explicit CopySite(const QStringList &setting)
        : lines(setting)
        , employee(connect(setting.value(1), QStringLiteral("Employee")))
        , setup(connect(setting.value(2), QStringLiteral("Vezoza-VU")))
    {
        SetSystemDatabase(QStringLiteral("Employee"), employee.get());
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), setup.get());
        log.setLogFileName(setting.value(3));
        SaveCurrentUserName(setting.value(0));
    }
    ~CopySite()
    {
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        SetSystemDatabase(QStringLiteral("Vezoza-VU"), nullptr);
    }
    CopySite(const CopySite &) = delete;
    CopySite &operator=(const CopySite &) = delete;

    QString user() const { return lines.value(0); }
    // The test's own lines after the site's four.
    QString extra(int i) const { return lines.value(4 + i); }

    const QStringList lines;
    std::unique_ptr<Database> employee;
    std::unique_ptr<Database> setup;
    TLogFile log;

private:
    static std::unique_ptr<Database> connect(const QString &text, const QString &name)
    {
        const QStringList parts = text.split(QLatin1Char('|'));
        return dbtest::connect(dbtest::Target{parts.value(0), parts.mid(1)}, name);
    }
};

} // namespace testsupport
