/*
 * Exercises a set of shared helpers: number checks, the employee register, fingerprint ids, pick
 * lists, dictionary lookups, attachments, category colours and the start of outside programs. The
 * first tests call pure functions; the others run on a site built before each test, once per
 * database driver. Dialogs are answered from a script, and program starts go to a recorder that
 * returns a result the test chose, so no window or process is needed. Tests read the database
 * directly after a helper call to check what was stored, and several depend on rows or settings
 * left by their own earlier steps.
 */
#include "UnityId.h"
#include "uShared.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "d_DBList.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// ------------------------------------------------------------------------------------------
// Plain functions

TEST(PpsNumberInvalid, Cases)
{
    struct Case
    {
        QString text;
        bool invalid;
    };
    // The digits 1 to 7 weighted 8 down to 2 add up to 8+14+18+20+20+18+14 = 112, and 112 mod 23 =
    // 20 gives the 20th letter, T. A ninth letter can shift that sum, so the same digits need F
    // when A follows. Lower case and blanks are accepted, but an empty text is invalid.
    const QList<Case> cases{
        {QStringLiteral("1234567T"), false},
        {QStringLiteral("1234567t"), false},
        {QStringLiteral("1234567A"), true},
        {QStringLiteral("12 34 567 T"), false},
        {QStringLiteral("1234567TW"), false},  // a ninth "W" adds nothing
        {QStringLiteral("1234567FA"), false},  // 112 + 9 x 1 = 121, 121 mod 23 = 6: F
        {QStringLiteral("1234567TA"), true},
        {QStringLiteral("1234567FZ"), false},  // "Z" counts as 1 too
        {QStringLiteral("1234567T1"), true},   // a ninth character outside the table
        {QStringLiteral("123456T"), true},     // 7 characters
        {QStringLiteral("1234567TWX"), true},  // 10 characters
        {QString(), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PpsNumberInvalid(c.text), c.invalid) << c.text.toStdString();
}

TEST(CardNumberFor, SiteCodeBeforeTheIdInHex)
{
    // The site code fills the bits above the lower 16: 1 x 65536 + 42 = 65578. An id of 65535 is
    // the largest that fits below the site code, and 0x12C with id 1 reads straight off in hex.
    EXPECT_EQ(CardNumberFor(1, 42), 65578);
    EXPECT_EQ(CardNumberFor(1, 123), 65659);
    EXPECT_EQ(CardNumberFor(0, 65535), 65535);
    EXPECT_EQ(CardNumberFor(0x12C, 1), 0x12C0001);
}

// ------------------------------------------------------------------------------------------
// Against a database and the settings files

class uSharedDb : public testsupport::DriverSiteTest
{
protected:
    // Each registered database is listed with the tables its tests touch: the employee register
    // and pick lists in one, the messages and fingerprint records in the other.
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("t_HRLnk"), QStringLiteral("LookUp")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages"), QStringLiteral("fingerPrint")}}}};
    }
    void SetUp() override
    {
        // The base set-up comes first because it builds the site; the messages are loaded again
        // afterwards so that the texts compared below belong to this test's site.
        DriverSiteTest::SetUp();
        ReloadMessages();
        SetProgramStarter([this](const QString &program) {
            started << program;
            return startResult;
        });
    }
    void TearDown() override
    {
        // The starter captures this fixture, and a busy hook may capture a local variable of the
        // test, so both are taken out before the objects they refer to are gone.
        SetProgramStarter({});
        SetBusyCursorHook({});
        DriverSiteTest::TearDown();
    }
    Database &globalProd() { return db(QStringLiteral("Global-Prod")); }
    // Sorted by staff number, so that the row indexes used in the checks stay predictable after
    // inserts and renumbering.
    ResultSet hrLinks() { return vezoza().select(QStringLiteral("SELECT STAFFNO, AName, aDatabase, aSurname, DDOB FROM t_HRLnk ORDER BY STAFFNO")); }

    QStringList started;
    // What the replaced starter reports back. The tests show 33 and 42 taken as a successful start
    // and 2 as a failure; a test changes it before the call it is meant for.
    int startResult = 33;
};

TEST_P(uSharedDb, EmployeeRegister)
{
    // RegisterHrLink has no database argument: it stores the current database's name, so this has
    // to be set first for "Cork" to appear in the row.
    SetCurrentDatabase(QStringLiteral("Cork"), QStringLiteral("/data/cork"));
    RegisterHrLink(QStringLiteral("E1"), QStringLiteral("Ann O'Brien"), QStringLiteral("Ann"), QStringLiteral("O'Brien"),
                   QStringLiteral("F"), QDate(1980, 2, 29));
    ASSERT_EQ(hrLinks().rows.size(), 1);
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("aDatabase")).toString(), QStringLiteral("Cork"));
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("aSurname")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("DDOB")).toDateTime().date(), QDate(1980, 2, 29));

    // Found again without regard to case; the date of birth can be emptied.
    RegisterHrLink(QStringLiteral("e1"), QStringLiteral("Ann Walsh"), QStringLiteral("Ann"), QStringLiteral("Walsh"),
                   QStringLiteral("F"), QDate());
    // Still one row: "e1" updated the row of "E1" instead of adding a second. An invalid QDate is
    // stored as null, replacing the earlier date.
    ASSERT_EQ(hrLinks().rows.size(), 1);
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("AName")).toString(), QStringLiteral("Ann Walsh"));
    EXPECT_TRUE(hrLinks().value(0, QStringLiteral("DDOB")).isNull());
    EXPECT_TRUE(HrLinkExists(QStringLiteral("E1")));
    EXPECT_FALSE(HrLinkExists(QStringLiteral("E2")));

    // For a known number only the database changes and the name stays; for the unknown E2 a row is
    // added, which brings the count to two.
    SetHrLinkDatabase(QStringLiteral("E1"), QStringLiteral("Dublin"));
    SetHrLinkDatabase(QStringLiteral("E2"), QStringLiteral("Dublin"));
    EXPECT_EQ(hrLinks().rows.size(), 2);
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("aDatabase")).toString(), QStringLiteral("Dublin"));
    EXPECT_EQ(hrLinks().value(0, QStringLiteral("AName")).toString(), QStringLiteral("Ann Walsh"));

    // Renumbering also stamps the current database: E2 was in "Dublin", yet its row as E3 says
    // "Cork". E8 does not exist, so a new row E9 is made with the given name.
    RenumberHrLink(QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("Bob"));
    RenumberHrLink(QStringLiteral("E8"), QStringLiteral("E9"), QStringLiteral("New"));
    const ResultSet rows = hrLinks();
    ASSERT_EQ(rows.rows.size(), 3);
    EXPECT_EQ(rows.value(1, QStringLiteral("STAFFNO")).toString(), QStringLiteral("E3"));
    EXPECT_EQ(rows.value(1, QStringLiteral("aDatabase")).toString(), QStringLiteral("Cork"));
    EXPECT_EQ(rows.value(2, QStringLiteral("STAFFNO")).toString(), QStringLiteral("E9"));
    EXPECT_EQ(rows.value(2, QStringLiteral("AName")).toString(), QStringLiteral("New"));

    // Removal ignores case as well, and an unknown number is passed over without an error. E1 and
    // E9 remain.
    RemoveHrLink(QStringLiteral("e3"));
    RemoveHrLink(QStringLiteral("nobody"));
    EXPECT_EQ(hrLinks().rows.size(), 2);
}

TEST_P(uSharedDb, BiometricIds)
{
    // The site code comes from this setting, so "00123" becomes 1 x 65536 + 123 = 65659. One above
    // the 16-bit range gives an empty text and a message, while a text that is not a number raises
    // an exception and shows no box.
    globalIni().writeString(QStringLiteral("settings"), QStringLiteral("sitecode"), QStringLiteral("01"));
    EXPECT_EQ(CardNumberFromBioId(QStringLiteral("00123")), QStringLiteral("65659"));
    EXPECT_EQ(CardNumberFromBioId(QStringLiteral("65536")), QString());
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("ID number out of range, needs to be in range 0 -65535."));
    EXPECT_THROW(CardNumberFromBioId(QStringLiteral("12x")), std::invalid_argument);

    for (const QString &staffNo : {QStringLiteral("123"), QStringLiteral("124"), QStringLiteral("4567890"), QStringLiteral("99999"),
                                   QStringLiteral("A7")})
        AddFingerprintRecord(staffNo);
    // The id is the staff number padded to five digits, and assigning it also stores the matching
    // card number in the fingerprint record.
    EXPECT_EQ(AssignBiometricId(QStringLiteral("123")), QStringLiteral("00123"));
    EXPECT_TRUE(BioIdInUse(QStringLiteral("00123")));
    EXPECT_FALSE(BioIdInUse(QStringLiteral("00124")));
    EXPECT_EQ(globalProd().scalar(QStringLiteral("SELECT acardNum FROM fingerPrint WHERE staffno = '123'")).toString(),
              QStringLiteral("65659"));
    EXPECT_EQ(AssignBiometricId(QStringLiteral("A7")), QStringLiteral("00001")); // not a number: 1
    // Moves A7 onto 00124, so that staff number 124 finds its own id taken and gets the next one,
    // 00125. It also frees 00001, which 99999 receives at the end.
    globalProd().execute(QStringLiteral("UPDATE fingerPrint SET bioid = '00124' WHERE staffno = 'A7'"));
    EXPECT_EQ(AssignBiometricId(QStringLiteral("124")), QStringLiteral("00125"));
    EXPECT_EQ(AssignBiometricId(QStringLiteral("4567890")), QStringLiteral("0")); // 67890 is above 65535
    EXPECT_EQ(AssignBiometricId(QStringLiteral("99999")), QStringLiteral("00001"));
}

TEST_P(uSharedDb, PickListEntryIsAddedWhenTheUserAgrees)
{
    // Goes up when the busy cursor is switched on and down when it is switched off; zero at the
    // end means that no path, including the refused one, left it on.
    int busy = 0;
    SetBusyCursorHook([&busy](bool on) { busy += on ? 1 : -1; });
    // An empty list name or an empty entry is turned down before any question is asked, hence no
    // boxes and no scripted answer.
    EXPECT_FALSE(AddLookupEntry(QString(), QStringLiteral("x")));
    EXPECT_FALSE(AddLookupEntry(QStringLiteral("Titles"), QString()));
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    dialogs->enqueue(DialogService::No);
    // The apostrophe checks that the entry reaches the table intact. "No" stores nothing, which is
    // why the same entry is asked about again and can then be added.
    EXPECT_FALSE(AddLookupEntry(QStringLiteral("Titles"), QStringLiteral("O'Dr")));
    dialogs->enqueue(DialogService::Yes);
    EXPECT_TRUE(AddLookupEntry(QStringLiteral("Titles"), QStringLiteral("O'Dr")));
    EXPECT_FALSE(AddLookupEntry(QStringLiteral("Titles"), QStringLiteral("O'Dr"))); // listed now: no question
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(658));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Question);
    EXPECT_EQ(vezoza().scalar(QStringLiteral("SELECT count(*) FROM LookUp WHERE AType = 'Titles'")).toInt(), 1);
    EXPECT_EQ(busy, 0);
}

// On the site the first start makes: the dictionary's seeded captions and a database the
// administrator adds to the list.
class uSharedOnNewSite : public testsupport::FirstStartSiteTest
{
};

TEST_P(uSharedOnNewSite, DictionaryAndDatabaseListLookups)
{
    // Caption and table are matched without regard to case, but the result has the spelling stored
    // in the dictionary. A caption that does not belong to the given table gives an empty text.
    EXPECT_EQ(FieldNameByCaption(QStringLiteral("SURNAME"), QStringLiteral("master")), QStringLiteral("Surname"));
    EXPECT_EQ(FieldNameByCaption(QStringLiteral("Surname"), QStringLiteral("Absence")), QString());
    EXPECT_EQ(FieldCaption(QStringLiteral("surname"), QStringLiteral("Master")), QStringLiteral("Surname"));
    // Quotes and brackets in a field name are treated as part of the name, so this matches no
    // field instead of all of them.
    EXPECT_EQ(FieldCaption(QStringLiteral("x') or ('1'='1"), QStringLiteral("Master")), QString());

    TdmLocalDat localDat;
    Database &list = *localDat.dbsDbList;
    AddDatabaseToList(list, {QStringLiteral("Cork"), QStringLiteral("Cork office"), QStringLiteral("/data/cork")});
    // The name is looked up without regard to case; a database that is not listed gives an empty
    // location, not an error.
    EXPECT_EQ(DatabaseLocationByName(list, QStringLiteral("cork")), QStringLiteral("/data/cork"));
    EXPECT_EQ(DatabaseLocationByName(list, QStringLiteral("Dublin")), QString());
}

TEST_P(uSharedDb, AttachmentNamesAndCopies)
{
    const QString source = testenv::newDir(QStringLiteral("src")) + QStringLiteral("/report.doc");
    testenv::writeFile(source, "first");
    const QString attach = globalFolder() + QStringLiteral("Attach/");
    // Asking for a path creates the Attach folder but not the file. The name therefore stays free
    // until something is copied there, and only after the copy does the same question give
    // report0.doc.
    EXPECT_EQ(UniqueAttachmentPath(source), attach + QStringLiteral("report.doc"));
    EXPECT_TRUE(QFileInfo(attach).isDir());
    CopyFileContents(source, UniqueAttachmentPath(source));
    EXPECT_EQ(UniqueAttachmentPath(source), attach + QStringLiteral("report0.doc"));
    // With report.doc and report0.doc to report9.doc taken, the number grows to two digits.
    for (int i = 0; i < 10; ++i)
        testenv::writeFile(attach + QStringLiteral("report%1.doc").arg(i), "x");
    EXPECT_EQ(UniqueAttachmentPath(source), attach + QStringLiteral("report10.doc"));

    // The number is fitted into eight characters: "quarterly" is cut to "quarter" before the 0 is
    // added, and the inner ".DOC" is dropped. The name "report10" above just fits.
    const QString longName = testenv::newDir(QStringLiteral("src")) + QStringLiteral("/quarterly.DOC.doc");
    testenv::writeFile(longName, "q");
    testenv::writeFile(attach + QStringLiteral("quarterly.DOC.doc"), "q");
    EXPECT_EQ(UniqueAttachmentPath(longName), attach + QStringLiteral("quarter0.doc"));

    // The existing target is longer than the source, so a copy that did not cut it off would leave
    // the end of the old text behind.
    testenv::writeFile(attach + QStringLiteral("report.doc"), "old and longer");
    CopyFileContents(source, attach + QStringLiteral("report.doc"));
    EXPECT_EQ(testenv::readFile(attach + QStringLiteral("report.doc")), QByteArray("first"));
    EXPECT_THROW(CopyFileContents(source + QStringLiteral(".missing"), attach + QStringLiteral("x.doc")), DbError);

    // A database file the program has open is refused unread, and nothing is written.
    const QString folder = testenv::newDir(QStringLiteral("live")) + QStringLiteral("/db");
    Database::createStandardDatabase(folder);
    Database live;
    live.setParams({QStringLiteral("PATH=") + folder});
    // The database stays open until the end of the test, so the copy below meets a file in use.
    live.open();
    const QString file = Database::standardDatabaseFile(folder);
    try {
        CopyFileContents(file, attach + QStringLiteral("live.db"));
        ADD_FAILURE() << "an open database was copied";
    } catch (const DbError &e) {
        // A missing source raises DbError too, so the message is compared to tell the refusal of
        // an open database from other failures.
        EXPECT_EQ(e.message(), DbError::openDatabaseFile(file).message());
    }
    EXPECT_FALSE(QFileInfo::exists(attach + QStringLiteral("live.db")));
}

TEST_P(uSharedDb, CategoryColours)
{
    IniFile colours(globalFolder() + QStringLiteral("holcolor.ini"));
    // The lookup ignores case, a blank category uses the %BLANK% entry, and a category without an
    // entry falls back to clLime.
    colours.writeString(QStringLiteral("Category"), QStringLiteral("Sick"), QStringLiteral("clRed"));
    colours.writeString(QStringLiteral("Category"), QStringLiteral("%BLANK%"), QStringLiteral("clYellow"));
    EXPECT_EQ(CategoryColourName(QStringLiteral("sick")), QStringLiteral("clRed"));
    EXPECT_EQ(CategoryColourName(QStringLiteral("  ")), QStringLiteral("clYellow"));
    EXPECT_EQ(CategoryColourName(QStringLiteral("Holiday")), QStringLiteral("clLime"));
}

TEST_P(uSharedDb, OutsidePrograms)
{
    IniFile(QStringLiteral("Zelquor.INI")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), QStringLiteral("/opt/central/"));
    EXPECT_TRUE(RunCentralProgram(QStringLiteral("DIARY.EXE")));
    // From here on starts fail. The path is still recorded, and the message carries the result
    // code between its two text parts, followed by the full path.
    startResult = 2;
    EXPECT_FALSE(RunCentralProgram(QStringLiteral("DIARY.EXE")));
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started.first(), QStringLiteral("/opt/central/DIARY.EXE"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              MessageText(638) + QStringLiteral(" 2") + MessageText(639) + QLatin1Char(' ') + started.last());

    started.clear();
    dialogs->clear();
    // Without the setting nothing is started and no message appears, so the caller can tell from
    // false that the outside program did not run.
    EXPECT_FALSE(RunExternalGlobalUpdate());
    EXPECT_TRUE(started.isEmpty());
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("UseExternalGlobalUp"), true);
    globalIni().writeString(QStringLiteral("General"), QStringLiteral("GlobalUpProgram"), QStringLiteral("globup"));
    // The start result is still 2 from above: the program is looked up in the global folder and
    // tried, and its failure shows message 813.
    EXPECT_FALSE(RunExternalGlobalUpdate());
    EXPECT_EQ(started, QStringList{globalFolder() + QStringLiteral("globup")});
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(813) + MessageText(813));
    startResult = 42;
    EXPECT_TRUE(RunExternalGlobalUpdate());
}

// Runs each fixture's tests once per driver kind, with the kind in the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, uSharedDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, uSharedOnNewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
