/*
 * Checks the functions that read and write the program's settings, using real INI files in new
 * folders for each test. Values are planted in Reraru.Ini, Zelquor.INI or Global.ini and read back
 * through the setting functions, or are set through them and looked up in the file. Reraru.Ini
 * comes first in the chain, since its GlobalSystemDirectory value says where Global.ini is. The
 * last tests turn to private folders, which are named from those settings and guarded by lock
 * files, and check which of them may be removed while other copies run.
 */
#include "Clock.h"
#include "UnityId.h"
#include "uSettings.h"
#include "Cipher.h"
#include "TestEnv.h"

#include <IniFile.h>
#include <Paths.h>
#include <ScriptedDialogService.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

// Each test has its own Windows folder (Reraru.Ini, Zelquor.INI), global folder
// (Global.ini) and folder beside the program (private folders), which the data folder is.
class uSettingsTest : public ::testing::Test
{
protected:
    // Order matters: the environment variable must name the new Windows folder before reraru()
    // opens its file, and the global folder must be stored in that file before a test reads a
    // setting from Global.ini.
    void SetUp() override
    {
        windows = testenv::newDir(QStringLiteral("win"));
        qputenv("KESTRUM_WINDOWS_DIR", windows.toUtf8());
        // The trailing slash is needed because globalIni and the tests append the file name
        // directly to this value.
        global = testenv::newDir(QStringLiteral("global")) + QStringLiteral("/");
        beside = testenv::newDir(QStringLiteral("data"));
        paths::setDataDir(beside);
        reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
    }
    void TearDown() override { paths::setDataDir(QString()); }

    static IniFile reraru() { return IniFile(QStringLiteral("Reraru.Ini")); }
    static IniFile zelquor() { return IniFile(QStringLiteral("Zelquor.INI")); }
    IniFile globalIni() const { return IniFile(global + QStringLiteral("Global.ini")); }

    QString windows;
    QString global;
    QString beside;
};

namespace { namespace KESTRUM_UNITY_ID {

// Gives the date in the day-first form these INI values use, shifted by addDays: today(-1) is
// yesterday.
QString today(int addDays = 0)
{
    return wallclock::today().addDays(addDays).toString(QStringLiteral("dd/MM/yyyy"));
}

TEST_F(uSettingsTest, FolderValuesEndInOneSeparator)
{
    struct Case
    {
        const char *stored; // nullptr: key missing
        const char *expected;
    };
    // The escaped text stands for \\server\share\Global\, which must come back with forward
    // slashes and still one separator at the end. A missing key gives a lone separator, not an
    // empty text.
    const Case cases[] = {
        {"/srv/kestrum/global", "/srv/kestrum/global/"},
        {"/srv/kestrum/global/", "/srv/kestrum/global/"},
        {"\\\\server\\share\\Global\\", "//server/share/Global/"},
        {"", "/"},
        {nullptr, "/"},
    };
    const QString section = QStringLiteral("PROGRAM");
    // Ties each function to the file and key it must read, so five functions and five stored
    // values give 25 checks. Two functions read GlobalSystemDirectory and two read PATH, told
    // apart only by the file.
    const struct
    {
        std::function<IniFile()> file;
        const char *key;
        std::function<QString()> read;
    } functions[] = {
        {&reraru, "GlobalSystemDirectory", &GetGlobalSystemDirectory},
        {&reraru, "LocalDataDirectory", &GetLocalDataDirectory},
        {&reraru, "PATH", &GetProgramDirectory},
        {&zelquor, "GlobalSystemDirectory", &GetCentralSystemDirectory},
        {&zelquor, "PATH", &GetCentralProgramDirectory},
    };
    for (const auto &f : functions) {
        for (const Case &c : cases) {
            // The row before leaves its value behind, so the missing-key row has to delete the key
            // rather than merely not write it.
            IniFile ini = f.file();
            if (c.stored)
                ini.writeString(section, QString::fromLatin1(f.key), QString::fromLatin1(c.stored));
            else
                ini.deleteKey(section, QString::fromLatin1(f.key));
            EXPECT_EQ(f.read(), QString::fromLatin1(c.expected)) << f.key << " = " << (c.stored ? c.stored : "(missing)");
        }
    }
}

TEST_F(uSettingsTest, ValuesReadAsStored)
{
    // The file name, the sections and some keys are in lower case here, while the calls below and
    // other tests use capitals; the values must be found all the same.
    testenv::writeFile(windows + QStringLiteral("/zelquor.ini"),
                       "[program]\nGlobalSystemFile=SQLSRV - Central\nglobalsystemdirectory=C:\\Central\n"
                       "[bde]\nnetdir=C:\\Net\n");
    reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemFile"), QStringLiteral("/srv/global db"));
    // The blanks around Mine are gone when GetPrivdirSetting returns it, whereas the blank inside
    // "/srv/global db" is kept.
    reraru().writeString(QStringLiteral("Program"), QStringLiteral("Privdir"), QStringLiteral(" Mine "));
    EXPECT_EQ(GetCentralSystemFile(), QStringLiteral("SQLSRV - Central"));
    // Backslashes become slashes here too, but no separator is added at the end: C:\Net gives
    // C:/Net, unlike the functions of the test above.
    EXPECT_EQ(GetNetDirectory(), QStringLiteral("C:/Net"));
    EXPECT_EQ(GetIniGlobalSystemDirectory(QStringLiteral("ZELQUOR.ini")), QStringLiteral("C:/Central"));
    EXPECT_EQ(GetIniGlobalSystemFile(QStringLiteral("Zelquor.INI")), QStringLiteral("SQLSRV - Central"));
    EXPECT_EQ(GetGlobalSystemFile(), QStringLiteral("/srv/global db"));
    EXPECT_EQ(GetPrivdirSetting(), QStringLiteral("Mine"));
    EXPECT_EQ(GlobalIniFileName(), global + QStringLiteral("Global.ini"));
    zelquor().deleteKey(QStringLiteral("BDE"), QStringLiteral("NetDir"));
    EXPECT_EQ(GetNetDirectory(), QString());
}

TEST_F(uSettingsTest, SetCurrentDatabaseKeepsLocationWhenNoneGiven)
{
    SetCurrentDatabase(QStringLiteral("Main"), QStringLiteral("/data/main"));
    EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("Main"));
    EXPECT_EQ(GetCurrentDatabaseLocation(), QStringLiteral("/data/main"));
    SetCurrentDatabase(QStringLiteral("Other"), QString());
    EXPECT_EQ(GetCurrentDatabaseName(), QStringLiteral("Other"));
    EXPECT_EQ(ReadCurrentDatabaseLocation(), QStringLiteral("/data/main"));
    // One section whatever its spelling.
    EXPECT_EQ(reraru().readSections().filter(QStringLiteral("database"), Qt::CaseInsensitive).size(), 1);
}

TEST_F(uSettingsTest, UserNameIsStoredScrambled)
{
    EXPECT_EQ(CurrentUserName(), QStringLiteral("USERNAME"));
    SaveCurrentUserName(QStringLiteral("A"));
    // Looks at the raw value in the file, so a change to the stored form fails here even if saving
    // and reading still agree with each other; names saved earlier could otherwise no longer be
    // read.
    EXPECT_EQ(reraru().readString(QStringLiteral("User"), QStringLiteral("UserName")), QStringLiteral("172"));
    EXPECT_EQ(CurrentUserName(), QStringLiteral("A"));
    SaveCurrentUserName(QStringLiteral("Zoë O'Brien"));
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Zoë O'Brien"));

    SetMyRecordDatabase(QStringLiteral("Main"));
    SetMyRecordStaffNo(QStringLiteral("000123"));
    EXPECT_EQ(GetMyRecordDatabase(), QStringLiteral("Main"));
    EXPECT_EQ(GetMyRecordStaffNo(), QStringLiteral("000123"));
    EXPECT_EQ(reraru().readString(QStringLiteral("USER"), QStringLiteral("myrecorddb")), QStringLiteral("Main"));
}

TEST_F(uSettingsTest, GlobalSettingsDefaultsAndValues)
{
    struct BoolCase
    {
        const char *section;
        const char *key;
        bool (*read)();
    };
    // Each table is run twice: first with no values in Global.ini, to check the defaults, then
    // after its keys have been written. A new setting of either sort needs only a row in its
    // table.
    const BoolCase bools[] = {
        {"General", "UsePayGrades", &GetUsePayGrades},
        {"General", "CalcTrainingCost", &GetCalcTrainingCost},
        {"General", "ServiceDaysCurrent", &GetServiceDaysCurrent},
        {"General", "AbsencePartDay", &GetAbsencePartDay},
        {"General", "PayHistWorkHours", &GetPayHistWorkHours},
        {"Dravolt", "BreakOnProject", &GetBreakOnProject},
        {"Dravolt", "CheckWTCalcs", &GetCheckWTCalcs},
        {"Dravolt", "BypassCalcDay", &GetBypassCalcDay},
        {"Dravolt", "CalcsDoneByWorkServOld", &GetCalcsDoneByWorkServOld},
    };
    struct TextCase
    {
        const char *section;
        const char *key;
        QString (*read)();
        const char *def;
    };
    const TextCase texts[] = {
        {"General", "AccessType", &GetAccessType, "TIME ONLY"},
        {"VerifyBackup", "Database", &GetVerifyBackupDatabase, ""},
        {"VerifyBackup", "Database", &GetSysBackupSetting, ""},
        {"Dravolt", "template", &GetDefaultWorkTemplate, "37.5 hour week"},
        {"Dravolt", "paycode", &GetPayCodeField, "jobtitle"},
        {"Dravolt", "Fieldname", &GetDepartmentField, "Department"},
        {"Dravolt", "ProjField", &GetProjectField, "ICode"},
    };
    for (const BoolCase &c : bools)
        EXPECT_FALSE(c.read()) << c.key;
    for (const TextCase &c : texts)
        EXPECT_EQ(c.read(), QString::fromLatin1(c.def)) << c.key;
    EXPECT_EQ(GetAreaWeekNumber(QStringLiteral("North")), 0);
    EXPECT_FALSE(IsAreaSignedOff(QStringLiteral("North")));

    IniFile ini = globalIni();
    for (const BoolCase &c : bools)
        ini.writeString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("-1"));
    // Builds a value that differs by key, such as "set paycode", so a function that reads the
    // wrong key is noticed.
    for (const TextCase &c : texts)
        ini.writeString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("set ") + QString::fromLatin1(c.key));
    // The area name is part of the key: North followed by CurrentWeekNo. The readers below ask for
    // north and NORTH and still get 17 and true.
    ini.writeString(QStringLiteral("Dravolt"), QStringLiteral("NorthCurrentWeekNo"), QStringLiteral("17"));
    ini.writeString(QStringLiteral("AreaSignedOff"), QStringLiteral("North"), QStringLiteral("1"));
    for (const BoolCase &c : bools)
        EXPECT_TRUE(c.read()) << c.key;
    for (const TextCase &c : texts)
        EXPECT_EQ(c.read(), QStringLiteral("set ") + QString::fromLatin1(c.key)) << c.key;
    EXPECT_EQ(GetAreaWeekNumber(QStringLiteral("north")), 17);
    EXPECT_TRUE(IsAreaSignedOff(QStringLiteral("NORTH")));

    // A Boolean that is not an integer keeps its default.
    ini.writeString(QStringLiteral("General"), QStringLiteral("UsePayGrades"), QStringLiteral("True"));
    // The value was -1 and read as true a moment ago, so false here comes from the default and not
    // from a leftover.
    EXPECT_FALSE(GetUsePayGrades());
}

TEST_F(uSettingsTest, MachineSettings)
{
    EXPECT_FALSE(GetTranslate());
    EXPECT_FALSE(GetLanguageOn());
    EXPECT_EQ(GetCurrentClient(), QStringLiteral("Current"));
    EXPECT_EQ(GetCurrentArea(), QString());
    reraru().writeString(QStringLiteral("general"), QStringLiteral("translate"), QStringLiteral("1"));
    reraru().writeString(QStringLiteral("Program"), QStringLiteral("LanguageON"), QStringLiteral("1"));
    reraru().writeString(QStringLiteral("Program"), QStringLiteral("CurrentClient"), QStringLiteral("Branch 2"));
    // Set through the function and not planted in the file, so the last check of this test can
    // show that it is stored under Dravolt.
    SetCurrentArea(QStringLiteral("South"));
    EXPECT_TRUE(GetTranslate());
    EXPECT_TRUE(GetLanguageOn());
    EXPECT_EQ(GetCurrentClient(), QStringLiteral("Branch 2"));
    EXPECT_EQ(GetCurrentArea(), QStringLiteral("South"));
    EXPECT_EQ(reraru().readString(QStringLiteral("Dravolt"), QStringLiteral("CurrentArea")), QStringLiteral("South"));
}

TEST_F(uSettingsTest, AreaCurrentWeek)
{
    const QDate now = wallclock::today();
    EXPECT_EQ(GetAreaCurrentWeek(QString()), now);
    struct Case
    {
        const char *stored; // nullptr: key missing
        QDate expected;
    };
    // The missing-key row has to stay first: later rows write the same key and nothing deletes it.
    // A time after the date is dropped, so "15/03/2021 10:30:00" gives 15 March 2021, and
    // unreadable text falls back to today.
    const Case cases[] = {
        {nullptr, now},
        {"15/03/2021", QDate(2021, 3, 15)},
        {"15/03/2021 10:30:00", QDate(2021, 3, 15)},
        {"30/12/1899", now}, // the stored zero
        {"not a date", now},
    };
    for (const Case &c : cases) {
        if (c.stored)
            globalIni().writeString(QStringLiteral("DravoltCurrentWeek"), QStringLiteral("North"), QString::fromLatin1(c.stored));
        EXPECT_EQ(GetAreaCurrentWeek(QStringLiteral("North")), c.expected) << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(uSettingsTest, DoubleWeekDateIsNullWhenMissingOrMalformed)
{
    EXPECT_TRUE(GetDoubleWeekDate().isNull());
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("02/01/2023"));
    EXPECT_EQ(GetDoubleWeekDate(), QDate(2023, 1, 2));
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("2023-01-02"));
    EXPECT_TRUE(GetDoubleWeekDate().isNull());
    // The form is right but February has no 31st day, so the result is null; unlike the area week,
    // this date does not fall back to today.
    globalIni().writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("31/02/2023"));
    EXPECT_TRUE(GetDoubleWeekDate().isNull());
}

TEST_F(uSettingsTest, ServiceDaysUpdatedTodayTakesTheLastMatchingOption)
{
    struct Case
    {
        const char *name;
        QByteArray options;
        bool expected;
    };
    const QByteArray t = today().toLatin1();
    const QByteArray y = today(-1).toLatin1();
    // The last option whose Calls value matches decides, not just any match. In "later one ran
    // yesterday" option 1 ran today and option 2 yesterday, so the answer is false; in "other
    // calls ignored" option 2 calls OTHER and is passed over, which leaves option 1 and gives
    // true. Options limits how many numbered entries are looked at.
    const Case cases[] = {
        {"no options", "", false},
        {"one ran today", "Options=1\nOption1Calls=SRVDYSUPD\nOption1LastRun=" + t + "\n", true},
        {"later one ran yesterday", "Options=2\nOption1Calls=SRVDYSUPD\nOption1LastRun=" + t +
                                        "\nOption2Calls=SRVDYSUPD\nOption2LastRun=" + y + "\n",
         false},
        {"later one ran today", "Options=2\nOption1Calls=SRVDYSUPD\nOption1LastRun=" + y +
                                    "\nOption2Calls=SRVDYSUPD\nOption2LastRun=" + t + " 02:00:00\n",
         true},
        {"other calls ignored", "Options=2\nOption1Calls=SRVDYSUPD\nOption1LastRun=" + t +
                                    "\nOption2Calls=OTHER\nOption2LastRun=" + y + "\n",
         true},
        {"case of the call matters", "Options=1\nOption1Calls=srvdysupd\nOption1LastRun=" + t + "\n", false},
        {"beyond the count ignored", "Options=1\nOption1Calls=X\nOption2Calls=SRVDYSUPD\nOption2LastRun=" + t + "\n",
         false},
    };
    for (const Case &c : cases) {
        // The whole file is replaced for each case, so no option of an earlier case remains. Its
        // name is in capitals here and must still be found as Global.ini.
        testenv::writeFile(global + QStringLiteral("GLOBAL.INI"), "[FileSyncOptions]\n" + c.options);
        EXPECT_EQ(ServiceDaysUpdatedToday(), c.expected) << c.name;
    }
}

TEST_F(uSettingsTest, FileSyncDue)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        bool expected;
    };
    const QByteArray t = today().toLatin1();
    const QByteArray y = today(-1).toLatin1();
    // The key is the database name followed by the kind, so Main and Employee look up
    // MainEmployee, and a date under MainTraining says nothing about it. A run today means not
    // due; with no earlier run RunAtStart decides.
    const Case cases[] = {
        {"never ran, run at start", "[FileSyncOptions]\nRunAtStart=1\n", true},
        {"never ran, not at start", "[FileSyncOptions]\nRunAtStart=0\n", false},
        {"ran yesterday", "[Database]\nMainEmployee=" + y + "\n[FileSyncOptions]\nRunAtStart=1\n", true},
        {"ran today", "[Database]\nMainEmployee=" + t + "\n[FileSyncOptions]\nRunAtStart=1\n", false},
        {"another kind ran today", "[Database]\nMainTraining=" + t + "\n[FileSyncOptions]\nRunAtStart=1\n", true},
    };
    for (const Case &c : cases) {
        testenv::writeFile(global + QStringLiteral("Global.ini"), c.content);
        EXPECT_EQ(FileSyncDue(QStringLiteral("Main"), QStringLiteral("Employee")), c.expected) << c.name;
    }
}

TEST_F(uSettingsTest, ShowTimingOnlyWhenSwitchedOn)
{
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    ShowTiming(1000, 2500);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The switch is read at each call: the same arguments gave no box before this line and give
    // one after it, showing the difference 2500 - 1000 = 1500.
    reraru().writeBool(QStringLiteral("Dravolt"), QStringLiteral("SHOWTIMES"), true);
    ShowTiming(1000, 2500);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().at(0).text, QStringLiteral("1500"));
    EXPECT_EQ(boxes.boxes().at(0).caption, QStringLiteral("Kestrum"));
}

TEST_F(uSettingsTest, SheetSubmissionIsRecordedInGlobalIni)
{
    const QDate week(2024, 2, 5);
    EXPECT_FALSE(IsSheetSubmitted(QStringLiteral("North"), week));
    RecordSheetSubmission(QStringLiteral("North"), week, true);
    // The key is the area, an underscore and the date as year, month and day, so each area and
    // week has an entry of its own and the week seven days later still counts as not submitted.
    EXPECT_EQ(globalIni().readString(QStringLiteral("SheetSubmission"), QStringLiteral("North_20240205")), QStringLiteral("1"));
    EXPECT_TRUE(IsSheetSubmitted(QStringLiteral("North"), week));
    EXPECT_FALSE(IsSheetSubmitted(QStringLiteral("North"), week.addDays(7)));
    RecordSheetSubmission(QStringLiteral("North"), week, false);
    EXPECT_FALSE(IsSheetSubmitted(QStringLiteral("North"), week));
}

TEST_F(uSettingsTest, PrivateDirectoryName)
{
    struct Case
    {
        const char *name;
        const char *privdir; // nullptr: key missing
        const char *userName; // stored plain (scrambled on save); nullptr: key missing
        const char *folder;
    };
    // Rows follow the order of choice: Privdir without its outer blanks, then the user name, then
    // DEFAULT when the user name is blank. With no user name key the reader itself supplies
    // USERNAME, so that row does not reach DEFAULT.
    const Case cases[] = {
        {"Privdir wins", " Shared ", "bob", "Shared"},
        {"user name next", "", "bob", "bob"},
        {"no user key: the default user name", nullptr, nullptr, "USERNAME"},
        {"blank user name", "", "  ", "DEFAULT"},
    };
    for (const Case &c : cases) {
        IniFile ini = reraru();
        // The rows share one Reraru.Ini, so both keys are cleared first; otherwise a null in the
        // table would not mean a missing key.
        ini.deleteKey(QStringLiteral("Program"), QStringLiteral("Privdir"));
        ini.deleteKey(QStringLiteral("User"), QStringLiteral("UserName"));
        if (c.privdir)
            ini.writeString(QStringLiteral("Program"), QStringLiteral("Privdir"), QString::fromLatin1(c.privdir));
        if (c.userName)
            SaveCurrentUserName(QString::fromLatin1(c.userName));
        SetPrivateDirectory(QStringLiteral("main\\Privdir1"));
        const QString expected = beside + QStringLiteral("/main/Privdir1/") + QString::fromLatin1(c.folder) + QStringLiteral("/");
        EXPECT_EQ(PrivateDirectoryPath(), expected) << c.name;
        EXPECT_TRUE(QFileInfo(expected).isDir()) << c.name;
    }
}

TEST_F(uSettingsTest, PrivateDirectoryFallsBackToTheFolderBesideTheProgram)
{
    // A file where the sub-folder should be: the sub-folder cannot be made.
    testenv::writeFile(beside + QStringLiteral("/main"), "not a folder");
    SaveCurrentUserName(QStringLiteral("bob"));
    SetPrivateDirectory(QStringLiteral("main/Privdir1"));
    // The fallback drops the sub-folder but keeps the folder named after the user, so the result
    // is bob directly under the data folder.
    EXPECT_EQ(PrivateDirectoryPath(), beside + QStringLiteral("/bob/"));
    EXPECT_TRUE(QFileInfo(beside + QStringLiteral("/bob")).isDir());
}

TEST_F(uSettingsTest, PrivateFoldersOfRunningCopiesAreKept)
{
    SaveCurrentUserName(QStringLiteral("bob"));
    SetPrivateDirectory(QStringLiteral("main/Privdir1"));
    const QString mine = beside + QStringLiteral("/main/Privdir1");
    testenv::writeFile(mine + QStringLiteral("/bob/_qsq1.db"), "work");
    // This copy's own lock does not count as another copy's.
    EXPECT_FALSE(PrivateFolderInUse(QStringLiteral("main/Privdir1")));

    // Another copy holds the lock of Privdir2 (a lock held by anyone but this copy's own).
    const QString theirs = beside + QStringLiteral("/main/Privdir2");
    // QLockFile does not create missing folders, so the path has to exist before tryLock.
    QDir().mkpath(theirs + QStringLiteral("/alice"));
    testenv::writeFile(theirs + QStringLiteral("/alice/_qsq2.db"), "their work");
    QLockFile otherCopy(theirs + QStringLiteral("/alice/kestrum-private.lock"));
    ASSERT_TRUE(otherCopy.tryLock(0));
    // The question is put for Privdir2 while the lock lies in its alice sub-folder, so the search
    // must go below the folder named.
    EXPECT_TRUE(PrivateFolderInUse(QStringLiteral("main/Privdir2")));
    RemovePrivateFolder(QStringLiteral("main/Privdir2"));
    EXPECT_TRUE(QFileInfo::exists(theirs + QStringLiteral("/alice/_qsq2.db")));

    // A copy that ended without removing its folder: its lock names a dead process.
    const QString stale = beside + QStringLiteral("/main/Privdir3");
    {
        // Constructing the lock object touches no file, so the folder may be made after it, as
        // long as that is before tryLock.
        QLockFile model(stale + QStringLiteral("/carol/kestrum-private.lock"));
        QDir().mkpath(stale + QStringLiteral("/carol"));
        ASSERT_TRUE(model.tryLock(0));
        // The content must be read while the lock is held, because unlock deletes the file.
        QByteArray content = testenv::readFile(stale + QStringLiteral("/carol/kestrum-private.lock"));
        model.unlock();
        QProcess ended;
        // cat without arguments waits for input, so it is still running when its process number is
        // taken; closing its input ends it, and after waitForFinished the process is gone.
        ended.start(QStringLiteral("cat"), {});
        ASSERT_TRUE(ended.waitForStarted());
        const qint64 deadPid = ended.processId();
        ended.closeWriteChannel();
        ASSERT_TRUE(ended.waitForFinished());
        // The first line of a QLockFile's file is the process number. Only that line is exchanged:
        // the part from the first line break on stays as Qt wrote it, so the lock still looks like
        // one this program left on this machine.
        content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
        testenv::writeFile(stale + QStringLiteral("/carol/kestrum-private.lock"), content);
        testenv::writeFile(stale + QStringLiteral("/carol/_qsq3.db"), "left over");
    }
    EXPECT_FALSE(PrivateFolderInUse(QStringLiteral("main/Privdir3")));
    RemovePrivateFolder(QStringLiteral("main/Privdir3"));
    EXPECT_FALSE(QFileInfo::exists(stale));

    // This copy's own folder at the end: the lock is given up and the folder removed.
    RemovePrivateFolder(QStringLiteral("main/Privdir1"));
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(PrivateDirectoryPath().isEmpty());

    // The folder beside the program itself is never a private folder.
    RemovePrivateFolder(QString());
    RemovePrivateFolder(QStringLiteral("main/.."));
    EXPECT_TRUE(QFileInfo::exists(theirs));
}

// The employee data module clears "main", which holds every copy's numbered folder: a copy
// that ends while another runs removes its own folder and leaves the other's, whose lock the
// other copy still removes itself when it ends.
TEST_F(uSettingsTest, EndingCopyLeavesTheFolderOfARunningCopyInMain)
{
    SaveCurrentUserName(QStringLiteral("bob"));
    SetPrivateDirectory(QStringLiteral("main/Privdir101"));
    const QString main = beside + QStringLiteral("/main");
    // Three neighbours lie under main: 101 is this copy's own, 102 has no lock, and 100 is locked
    // by the other copy. One call on main must treat each by itself.
    testenv::writeFile(main + QStringLiteral("/Privdir101/bob/_qsq1.db"), "mine");
    testenv::writeFile(main + QStringLiteral("/Privdir102/left.db"), "left by a copy that ended");
    QDir().mkpath(main + QStringLiteral("/Privdir100/anne"));
    testenv::writeFile(main + QStringLiteral("/Privdir100/anne/_qsq2.db"), "their work");
    const QString theirLock = main + QStringLiteral("/Privdir100/anne/kestrum-private.lock");
    QLockFile otherCopy(theirLock);
    ASSERT_TRUE(otherCopy.tryLock(0));

    // main counts as in use although the lock lies two levels down, in Privdir100/anne.
    EXPECT_TRUE(PrivateFolderInUse(QStringLiteral("main")));
    RemovePrivateFolder(QStringLiteral("main"));
    EXPECT_TRUE(QFileInfo::exists(main + QStringLiteral("/Privdir100/anne/_qsq2.db")));
    // The lock file must survive as well as the work file; without it the running copy's folder
    // would look abandoned to the next clean-up.
    EXPECT_TRUE(QFileInfo::exists(theirLock));
    EXPECT_FALSE(QFileInfo::exists(main + QStringLiteral("/Privdir101")));
    EXPECT_FALSE(QFileInfo::exists(main + QStringLiteral("/Privdir102")));
    EXPECT_TRUE(PrivateDirectoryPath().isEmpty());

    otherCopy.unlock();
    EXPECT_EQ(otherCopy.error(), QLockFile::NoError);
    // unlock deletes the lock file itself, so nothing under main is held any more and the next
    // call can take the whole folder.
    EXPECT_FALSE(QFileInfo::exists(theirLock));
    RemovePrivateFolder(QStringLiteral("main")); // no copy runs: all of it goes
    EXPECT_FALSE(QFileInfo::exists(main));
}

} } // namespace KESTRUM_UNITY_ID
