/*
 * Checks the folder lookups, the path text helpers and the case-insensitive search against
 * temporary folders and tables of expected results. Environment variables are changed through a
 * guard object that puts the old value back at the end of its scope. The program and data folder
 * overrides have no such guard and last for the whole process, so the tests that set them reset
 * them with an empty value.
 */
#include "Paths.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv
{
public:
    // The initialisers read the old state before the body changes it. A null value unsets the
    // variable.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // A variable that was unset is unset again; writing back an empty value would leave it
    // present.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(Paths, WindowsDirComesFromEnvironmentAndIsCreated)
{
    const QString base = testenv::newDir();
    {
        // The backslash and the trailing slash are deliberate: "/Win\Folder/" has to come back as
        // "/Win/Folder".
        ScopedEnv win("KESTRUM_WINDOWS_DIR", (base + QStringLiteral("/Win\\Folder/")).toUtf8());
        EXPECT_EQ(paths::windowsDir(), base + QStringLiteral("/Win/Folder"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Win/Folder")).isDir());
    }
    {
        // Has to be unset, because it would win over XDG_CONFIG_HOME.
        ScopedEnv win("KESTRUM_WINDOWS_DIR", QByteArray());
        ScopedEnv xdg("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
        EXPECT_EQ(paths::windowsDir(), base + QStringLiteral("/config/kestrum"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/config/kestrum")).isDir());
    }
}

TEST(Paths, SystemDriveAndDrivePaths)
{
    const QString drive = testenv::newDir(QStringLiteral("drive"));
    ScopedEnv env("KESTRUM_SYSTEM_DRIVE", drive.toUtf8());
    EXPECT_EQ(paths::systemDrive(), drive);
    EXPECT_EQ(paths::drivePath(QStringLiteral("C:\\TextSC.txt")), drive + QStringLiteral("/TextSC.txt"));
    EXPECT_EQ(paths::drivePath(QStringLiteral("c:\\Test.htm")), drive + QStringLiteral("/Test.htm"));
    // The drive letter makes no difference: C:, c: and D: all land below the same folder.
    EXPECT_EQ(paths::drivePath(QStringLiteral("D:\\Out\\Sub\\File.TXT")), drive + QStringLiteral("/Out/Sub/File.TXT"));
    {
        // Nested inside the outer guard: at the end of the block the variable gets the temporary
        // drive folder back.
        ScopedEnv unset("KESTRUM_SYSTEM_DRIVE", QByteArray());
        EXPECT_EQ(paths::systemDrive(), QDir::homePath());
    }
}

TEST(Paths, ProgramDirIsTheExecutablesFolderUnlessReplaced)
{
    EXPECT_EQ(paths::programDir(), QCoreApplication::applicationDirPath());
    const QString other = testenv::newDir();
    // Given with a trailing slash, which programDir() must not return.
    paths::setProgramDir(other + QStringLiteral("/"));
    EXPECT_EQ(paths::programDir(), other);
    paths::setProgramDir(QString());
    EXPECT_EQ(paths::programDir(), QCoreApplication::applicationDirPath());
}

// What is written beside the program lands in the machine's data folder, under its own name.
TEST(Paths, DataDirComesFromXdgDataHomeAndHoldsWhatIsWrittenBesideTheProgram)
{
    const QString base = testenv::newDir();
    const struct
    {
        const char *xdg; // nullptr: unset
        const char *expected; // below base
    } cases[] = {
        {"/data/", "/data/kestrum"},
        {nullptr, "/home/.local/share/kestrum"},
        {"relative/data", "/home/.local/share/kestrum"},
    };
    // QDir::homePath() follows HOME on Linux. Without this the two fallback rows would expect the
    // wrong folder, and dataDir() would create its folder in the real home.
    ScopedEnv home("HOME", (base + QStringLiteral("/home")).toUtf8());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "unset");
        // A value that starts with "/" is placed below base, "relative/data" is passed unchanged
        // to show that it is ignored, and nullptr becomes a null value, which unsets the variable.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg ? (c.xdg[0] == '/' ? (base + QLatin1String(c.xdg)).toUtf8() : QByteArray(c.xdg))
                                             : QByteArray());
        const QString expected = base + QLatin1String(c.expected);
        EXPECT_EQ(paths::dataDir(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        EXPECT_EQ(paths::besideProgram(QStringLiteral("main\\Privdir100")), expected + QStringLiteral("/main/Privdir100"));
        EXPECT_EQ(paths::besideProgram(QStringLiteral("settings.ini")), expected + QStringLiteral("/settings.ini"));
    }
    paths::setDataDir(base + QStringLiteral("/other/"));
    // Only the override's own folder is used: no "kestrum" is appended to it, unlike with the XDG
    // value.
    EXPECT_EQ(paths::besideProgram(QStringLiteral("downloads")), base + QStringLiteral("/other/downloads"));
    paths::setDataDir(QString());
}

TEST(Paths, TextHelpers)
{
    struct Case
    {
        const char *input;
        const char *normalised;
        const char *trailing;
    };
    // Rows with a final separator of either kind must not get a second one: "\" becomes "/" in
    // both columns.
    const Case cases[] = {
        {"", "", "/"},
        {"C:\\Data\\Global\\", "C:/Data/Global/", "C:/Data/Global/"},
        {"/srv/MixedCase", "/srv/MixedCase", "/srv/MixedCase/"},
        {"\\", "/", "/"},
        {"rel\\Sub", "rel/Sub", "rel/Sub/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(paths::normalise(QString::fromLatin1(c.input)), QString::fromLatin1(c.normalised)) << c.input;
        EXPECT_EQ(paths::withTrailingSeparator(QString::fromLatin1(c.input)), QString::fromLatin1(c.trailing))
            << c.input;
    }

    struct JoinCase
    {
        const char *folder;
        const char *name;
        const char *joined;
    };
    // Separators on both sides of the joint collapse into one: "/a/b/" and "/c.ini" give
    // "/a/b/c.ini".
    const JoinCase joins[] = {
        {"/a/b", "c.ini", "/a/b/c.ini"},
        {"/a/b/", "/c.ini", "/a/b/c.ini"},
        {"/a\\B\\", "Sub\\C.Ini", "/a/B/Sub/C.Ini"},
        {"/", "x", "/x"},
        {"", "x/y", "x/y"},
    };
    for (const JoinCase &c : joins)
        EXPECT_EQ(paths::join(QString::fromLatin1(c.folder), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.joined))
            << c.folder << " + " << c.name;
}

TEST(Paths, ResolveCaseInsensitive)
{
    const QString dir = testenv::newDir();
    QDir().mkpath(dir + QStringLiteral("/Global/Inifiles"));
    testenv::writeFile(dir + QStringLiteral("/Global/Inifiles/PostName.INI"), "x");
    // This file and the next differ only in case, so the temporary folder must be on a
    // case-sensitive file system. Capitals sort before small letters, which makes Both.ini the
    // first match for "BOTH.INI".
    testenv::writeFile(dir + QStringLiteral("/Global/Both.ini"), "x");
    testenv::writeFile(dir + QStringLiteral("/Global/both.ini"), "x");

    struct Case
    {
        const char *asked;
        const char *found;
    };
    // The test folder is put in front of both columns in its true spelling, so only the components
    // shown here are matched. In the last row the search stops at "Missing", and everything from
    // there on stays as asked.
    const Case cases[] = {
        {"/global/INIFILES/postname.ini", "/Global/Inifiles/PostName.INI"},
        {"\\GLOBAL\\inifiles\\POSTNAME.ini", "/Global/Inifiles/PostName.INI"},
        {"/Global/both.ini", "/Global/both.ini"}, // the exact spelling wins
        {"/GLOBAL/BOTH.INI", "/Global/Both.ini"}, // else the first in name order
        {"/GLOBAL/New.ini", "/Global/New.ini"}, // a new file lands in the existing folder
        {"/Missing/Deeper/File.ini", "/Missing/Deeper/File.ini"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths::resolveCaseInsensitive(dir + QString::fromLatin1(c.asked)), dir + QString::fromLatin1(c.found))
            << c.asked;
}

} } // namespace KESTRUM_UNITY_ID
