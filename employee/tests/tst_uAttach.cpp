/*
 * Checks how attachment files are named, opened, mailed and stored. The rule tests work in
 * temporary folders and swap the shell opener and the mail starter for lambdas that record what
 * they are handed. Each lambda writes to locals of its test, so an empty one is set again before
 * those locals go away. The tests on display names and the shared folder need a site with
 * databases and run for each driver kind.
 */
#include "UnityId.h"
#include "uAttach.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "SmtpMail.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uShared.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// A failed ASSERT returns from this helper only, so the calling test goes on with the failure
// recorded. The file is closed when the function returns.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(AttachmentRules, AScanTakesTheFirstNumberFreeInEveryFormat)
{
    // With 0.bmp, 1.jpg and 2.tif present, each number is taken under a different extension, so
    // the next is 3.bmp. With only 1.bmp present the gap at 0 is used, not the highest number plus
    // one.
    const struct
    {
        QStringList present;
        const char *next;
    } cases[] = {
        {{}, "0.bmp"},
        {{"0.bmp", "1.jpg", "2.tif"}, "3.bmp"},
        {{"1.bmp"}, "0.bmp"},
        {{"0.tif", "2.bmp"}, "1.bmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        QTemporaryDir dir;
        for (const QString &name : c.present)
            touch(dir.filePath(name));
        EXPECT_EQ(NextScanFileName(dir.path()), dir.filePath(QString::fromLatin1(c.next)));
        // A trailing slash must not change the result, and getting the same name twice shows that
        // asking for a name does not take it.
        EXPECT_EQ(NextScanFileName(dir.path() + QLatin1Char('/')), dir.filePath(QString::fromLatin1(c.next)));
    }
}

TEST(AttachmentRules, OpenHandsOverAnExistingFileWholeAndRefusesAMissingOne)
{
    QStringList opened;
    SetShellOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    QTemporaryDir dir;
    const QString spaced = dir.filePath(QStringLiteral("my contract 2024.pdf"));
    touch(spaced);
    EXPECT_TRUE(OpenAttachmentFile(spaced));
    EXPECT_FALSE(OpenAttachmentFile(dir.filePath(QStringLiteral("gone.pdf"))));
    EXPECT_FALSE(OpenAttachmentFile(QString()));
    SetShellOpener({});
    // The single entry proves that the missing and the empty path never reached the opener, and
    // that the spaces did not split the name.
    EXPECT_EQ(opened, QStringList{spaced});
}

TEST(AttachmentRules, EmailStartsTheDesktopMailProgramOnceWithTheFileAttached)
{
    QList<QStringList> calls;
    QString program;
    SetDesktopMailStarter([&](const QString &p, const QStringList &arguments) {
        program = p;
        calls << arguments;
        return true;
    });
    EmailAttachmentFile(QStringLiteral("/tmp/with space/cv.pdf"));
    SetDesktopMailStarter({});
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    // The path has to follow --attach directly. If --attach came last, value() would give an empty
    // string and the check would fail without reading out of range.
    const int at = int(calls[0].indexOf(QStringLiteral("--attach")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(calls[0].value(at + 1), QStringLiteral("/tmp/with space/cv.pdf"));
}

// On a copy of the site the first start makes.
class AttachmentSiteTest : public testsupport::FirstStartSiteTest
{
protected:
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
};

// The record screens' datasets as the site's dictionary registers them.
TEST_P(AttachmentSiteTest, TheDisplayNameIsFoundWithoutCaseAndTheNameIsBound)
{
    EXPECT_EQ(TableDisplayName(vezoza(), QStringLiteral("QRYEMPEDU")), QStringLiteral("Employee Education"));
    EXPECT_EQ(TableDisplayName(vezoza(), QStringLiteral("qryempbnk")), QStringLiteral("Employee Bank Details"));
    // A name with quotes is a value, never SQL.
    EXPECT_TRUE(TableDisplayName(vezoza(), QStringLiteral("qry\"o'brien")).isEmpty());
    EXPECT_TRUE(TableDisplayName(vezoza(), QStringLiteral("qryEmpEdu' or 'a'='a")).isEmpty());
    EXPECT_TRUE(TableDisplayName(vezoza(), QStringLiteral("qryNone")).isEmpty());
}

TEST_P(AttachmentSiteTest, TheSharedFolderIsMadeUnderTheGlobalFolder)
{
    const QString folder = AttachmentFolder();
    // The path ends in a slash, so a file name can be appended as it is.
    EXPECT_EQ(folder, site->folders().global + QStringLiteral("Attach/"));
    EXPECT_TRUE(QDir(folder).exists());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AttachmentSiteTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
