#include "Database.h"
#include "Paths.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "logfile.h"
#include "uAttach.h"
#include "uFirstStart.h"
#include "uShared.h"
#include "uWizEOY.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace { namespace KESTRUM_UNITY_ID {

// A site after the first start and some use: a document attached, the year end's error log
// written, an audit entry. Everything in it is for its owner and the site's group only, so a
// second account of the site's group can attach, read and write as the first did.
TEST(SiteAfterUse, EveryFolderAndFileFollowsTheSitesModesWhateverTheUmask)
{
    const mode_t saved = ::umask(022);
    const QString parent = testenv::newDir(QStringLiteral("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), 02770), 0);
    const QString siteDir = parent + QStringLiteral("/site");
    qputenv("KESTRUM_SITE_DIR", siteDir.toUtf8());
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(siteDir);

    // A document attached to an employee, as the attachments screen copies it.
    const QString document = testenv::newDir(QStringLiteral("documents")) + QStringLiteral("/contract.txt");
    testenv::writeFile(document, QByteArrayLiteral("signed"));
    EXPECT_TRUE(AttachmentFolder().startsWith(f.global));
    const QString attached = UniqueAttachmentPath(document);
    CopyFileContents(document, attached);
    // The year end's error log in the machine's local folder, and a day's audit file.
    WriteYearEndErrorLog({QStringLiteral("E1 has no holiday scheme")});
    AppendAuditEntry(f.audit + QStringLiteral("20260102.kol"), QStringLiteral("RT,first line"));
    EXPECT_TRUE(QFile::exists(f.global + QStringLiteral("Attach/contract.txt")));
    EXPECT_TRUE(QFile::exists(f.local + QStringLiteral("Error.Log")));

    QStringList wrong;
    int files = 0;
    QDirIterator it(siteDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Folders keep the setgid bit they inherit, so the group stays on what is made inside.
        const unsigned expected = S_ISDIR(st.st_mode) ? 02770u : 0660u;
        files += !S_ISDIR(st.st_mode);
        if ((st.st_mode & 07777) != expected)
            wrong << QStringLiteral("%1 %2").arg(path).arg(st.st_mode & 07777, 0, 8);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(files, 10);
    ::umask(saved);
}

// Only the account that set the site up is an administrator: an account that joins the site
// later (its own first start over the shared folder) is an ordinary user.
TEST(SiteAfterUse, AnAccountJoiningTheSiteIsAnOrdinaryUser)
{
    ASSERT_TRUE(EnsureSite());
    const SiteFolders f = SiteFolders::under(qEnvironmentVariable("KESTRUM_SITE_DIR"));
    Database central;
    central.setParams({QStringLiteral("PATH=") + f.central});
    central.open();
    AddAdministrator(central, QStringLiteral("joiner"));
    AddAdministrator(central, QStringLiteral("JOINER")); // again: nothing changes
    const auto administrator = [&](const QString &user) {
        return central.select(QStringLiteral("select lAdministrator, LALLOWLOGIN from USERS where upper(cUserCode) = upper(:u)"),
                              {{QStringLiteral("u"), user}});
    };
    const ResultSet joiner = administrator(QStringLiteral("joiner"));
    ASSERT_EQ(joiner.rows.size(), 1);
    EXPECT_EQ(joiner.rows.first().value(0).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(joiner.rows.first().value(1).toString(), QStringLiteral("TRUE"));
    const ResultSet first = administrator(GetWindowsUserName());
    ASSERT_EQ(first.rows.size(), 1);
    EXPECT_EQ(first.rows.first().value(0).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(central.scalar(QStringLiteral("select count(*) from USERS where upper(lAdministrator) = 'TRUE'")).toInt(), 1);
}

} } // namespace KESTRUM_UNITY_ID
