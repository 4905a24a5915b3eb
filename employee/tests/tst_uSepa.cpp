/*
 * Checks the IBAN and BIC code at three levels. Plain tests call the functions for modulus, check
 * digits, conversion from sort code and account, and verification against a SortCodeDirectory.
 * List tests then run the sepa functions on string tables whose first row is the caption row. The
 * SepaDb and SepaBank tests go through an employee database, once per driver kind, and look at
 * what reaches the Bank table, the audit file, the workbook and the message boxes. One sample
 * bank, AIBK with sort code 931152, recurs: account 12345678 gives IE29 and account 12345679 gives
 * IE02.
 */
#include "UnityId.h"
#include "uSepa.h"

#include "Common.h"
#include "Database.h"
#include "DataSetTypes.h"
#include "Field.h"
#include "Query.h"
#include "DialogService.h"
#include "ScriptedDialogService.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uSettings.h"
#include "FirstStartSite.h"
#include "TestSite.h"

#include <QFile>
#include <QProcess>

namespace { namespace KESTRUM_UNITY_ID {

// An IBAN is valid if, with its first four characters moved to the end and letters read as two
// digits, it leaves remainder 1 modulo 97. Changing a single digit shifts the remainder by an
// amount that 97 does not divide, so each altered copy has to fail. The last sample repeats the
// British one in lower case: case must not matter.
TEST(Iban, PublishedExamplesAreValidWithAndWithoutSpacesAndInvalidWithOneDigitChanged)
{
    for (const char *published : {"IE29 AIBK 9311 5212 3456 78", "GB82 WEST 1234 5698 7654 32", "DE89 3704 0044 0532 0130 00",
                                  "FR14 2004 1010 0505 0001 3M02 606", "NL91 ABNA 0417 1643 00", "BE68 5390 0754 7034",
                                  "gb82 west 1234 5698 7654 32"}) {
        const QString iban = QLatin1String(published);
        EXPECT_TRUE(IsValidIban(iban)) << published;
        EXPECT_TRUE(IsValidIban(QString(iban).remove(QLatin1Char(' ')))) << published;
        // Change the last digit, and a check digit.
        QString changed = iban;
        // The digit goes up by one and 9 wraps to 0, so the altered text still consists of
        // permitted characters and can only fail on its checksum. The Irish sample's final 78
        // becomes 79.
        const int last = changed.size() - 1;
        changed[last] = QLatin1Char(changed[last] == QLatin1Char('9') ? '0' : char(changed[last].toLatin1() + 1));
        EXPECT_FALSE(IsValidIban(changed)) << published;
        QString check = iban;
        // The country code takes positions 0 and 1, so index 3 is the second check digit. IE29
        // wraps to IE20, while GB82 becomes GB83.
        check[3] = QLatin1Char(check[3] == QLatin1Char('9') ? '0' : char(check[3].toLatin1() + 1));
        EXPECT_FALSE(IsValidIban(check)) << published;
    }
    // A null string counts as invalid and raises no error.
    EXPECT_FALSE(IsValidIban(QString()));
}

TEST(Iban, Modulo97RefusesCharactersOutsideTheAlphabet)
{
    EXPECT_EQ(Modulo97(QStringLiteral("0")), 0);
    EXPECT_EQ(Modulo97(QStringLiteral("97")), 0);
    EXPECT_EQ(Modulo97(QStringLiteral("100")), 3);
    // A letter counts as its two digits: "A" is 10.
    EXPECT_EQ(Modulo97(QStringLiteral("A")), 10);
    // A letter shifts the value so far by two decimal places: 1 followed by 10 reads as 110, which
    // leaves 13.
    EXPECT_EQ(Modulo97(QStringLiteral("1A")), 110 % 97);
    // FAIL reports a missing exception and leaves the test. An exception of another type is not
    // caught here and fails the test as well. The message is compared in full, with the refused
    // input between the brackets.
    try {
        Modulo97(QStringLiteral("12-3"));
        FAIL() << "no error";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Modulo97PruefZiffer(12-3): invalid data");
    }
    // The check digits are worked out with 00 in their place and the country code behind the
    // account: the remainder is 69, and 98 - 69 = 29. Blanks and lower case are accepted in the
    // input.
    EXPECT_EQ(IbanCheckDigits(QStringLiteral("aibk 931152 12345678 ie00")), 29);
}

// The IBAN consists of IE, the check digits, the first four letters of the BIC found for the sort
// code, the sort code and the account, shown in groups of four. When a step fails, ok is false,
// the message names the reason and both codes stay empty.
TEST(Iban, ConversionFromSortCodeAndAccount)
{
    const SortCodeDirectory directory;
    const struct
    {
        // Hyphens and blanks are dropped from the sort code before its length is checked: 93-11-52
        // passes as 931152, while "9311 5" shrinks to the five characters quoted in the message.
        const char *sort, *account;
        bool ok;
        const char *message, *bic, *iban;
    } cases[] = {
        {"93-11-52", "12345678", true, "", "AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78"},
        {"931152", "12345679", true, "", "AIBKIE2DXXX", "IE02 AIBK 9311 5212 3456 79"}, // leading zero kept
        {"9311 5", "12345678", false, "Sort Code: 93115 is not six characters", "", ""},
        {"93-11-52", "1234567", false, "Account number: 1234567 is not eight characters", "", ""},
        {"12-34-56", "12345678", false, "Bank sort code not found.", "", ""},
    };
    for (const auto &c : cases) {
        const IbanConversion result = ConvertToIban(QLatin1String(c.sort), QLatin1String(c.account), directory);
        EXPECT_EQ(result.ok, c.ok) << c.sort << " " << c.account;
        EXPECT_EQ(result.message, QLatin1String(c.message));
        EXPECT_EQ(result.bic, QLatin1String(c.bic));
        EXPECT_EQ(result.iban, QLatin1String(c.iban));
        // A failed conversion leaves an empty IBAN, which is invalid, so validity has to equal ok
        // for good and bad cases alike.
        EXPECT_EQ(IsValidIban(result.iban), c.ok);
    }
}

// Where a sort code occurs twice, the earlier pair answers. Text from a site can therefore extend
// the compiled list but not override it.
TEST(SortCodes, FirstMatchWinsAndTheSiteFileAddsPairs)
{
    SortCodeDirectory directory;
    // The head of the list is pinned because the order of the pairs decides which one wins.
    EXPECT_EQ(directory.pairs().first(), (QPair<QString, QString>{QStringLiteral("991036"), QStringLiteral("BLRNIE21XXX")}));
    EXPECT_EQ(directory.bic(QStringLiteral("900017")), QStringLiteral("BOFIIE2DXXX"));
    EXPECT_TRUE(directory.bic(QStringLiteral("90001")).isEmpty()); // exact match only
    // The text mixes a comma and a semicolon as separator, a lower case BIC that must come back in
    // capitals, and both kinds of line end. The heading line must not stop the reading, and
    // malformed lines must not raise an error.
    directory.addPairs(QStringLiteral("# sort code, BIC\n900017,OTHRIE2DXXX\n123456;abcdie2dxxx\r\n98-76-54 XXXXIE2D\nbad line\n"));
    EXPECT_EQ(directory.bic(QStringLiteral("900017")), QStringLiteral("BOFIIE2DXXX")); // the compiled pair comes first
    EXPECT_EQ(directory.bic(QStringLiteral("123456")), QStringLiteral("ABCDIE2DXXX"));
    EXPECT_TRUE(directory.bic(QStringLiteral("987654")).isEmpty()); // not six plain digits: skipped
    // An added pair serves the conversion just as a compiled one does. The account is text, so its
    // leading zeros count towards the eight characters.
    const IbanConversion converted = ConvertToIban(QStringLiteral("123456"), QStringLiteral("00001111"), directory);
    EXPECT_TRUE(converted.ok);
    EXPECT_TRUE(converted.iban.startsWith(QStringLiteral("IE")));
    // Positions 0 to 3 hold IE and the check digits and position 4 a blank, so the bank letters
    // start at 5.
    EXPECT_EQ(converted.iban.mid(5, 4), QStringLiteral("ABCD"));
}

// Messages are appended in the order BIC length, checksum, comparison with the codes expected for
// the sort code and account. A wrong BIC length does not stop the checksum test, so the fourth
// case has both messages. A failed checksum does end the row: IE28 also differs from the expected
// IE29, yet no mismatch is reported.
TEST(SepaVerify, MessagesInOrderAndChecksumStops)
{
    const SortCodeDirectory directory;
    const struct
    {
        // The blanks are part of the messages: the BIC text ends with one and the checksum text
        // starts with one, which puts two between them. The order of the verification list depends
        // on that leading blank.
        const char *bic, *iban, *sort, *account, *error;
    } cases[] = {
        {"AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "931152", "12345678", ""},
        {"AIBKIE2DXXX", "ie29aibk93115212345678", "93-11-52", "12345678", ""}, // no spaces, other case: matches
        {"BOFAIE3XXX", "IE29 AIBK 9311 5212 3456 78", "", "", "Incorrect BIC Code, length is wrong. "},
        {"BOFAIE3XXX", "IE28 AIBK 9311 5212 3456 78", "931152", "12345678",
         "Incorrect BIC Code, length is wrong.  Checksum failed, Invalid IBAN. "},
        {"AIBKIE2DXXX", "IE28 AIBK 9311 5212 3456 78", "931152", "12345678", " Checksum failed, Invalid IBAN. "},
        {"AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "931152", "12345679",
         "IBAN does not match expected (IE02 AIBK 9311 5212 3456 79). "},
        {"BOFIIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "931152", "12345678", "BIC does not match expected (AIBKIE2DXXX). "},
        {"AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "123456", "12345678", "IBAN does not match expected (). "},
    };
    // BOFAIE3XXX has 10 characters, where a BIC has 8 or 11. In the last case 123456 is not in the
    // directory, so the expected IBAN is empty, the brackets hold nothing, and no BIC message
    // follows.
    for (const auto &c : cases)
        EXPECT_EQ(VerifyBankRow(QLatin1String(c.bic), QLatin1String(c.iban), QLatin1String(c.sort), QLatin1String(c.account), directory),
                  QLatin1String(c.error))
            << c.bic << " " << c.iban;
}

// Conversion takes only rows marked Y. E2 therefore vanishes from the result and its seven-digit
// account is not reported, while E1 and E3 come out behind the caption row, three rows in all.
TEST(SepaLists, ConvertSelectAndVerifyWithErrorsFirst)
{
    const SortCodeDirectory directory;
    // The first row is passed over as the captions, even when it is empty. The cells of the others
    // are mark, staff number, forenames, surname, sort code, account and bank key.
    const QList<QStringList> convert{
        {},
        {"Y", "E1", "Ann", "O'Hara", "93-11-52", "12345678", "1"},
        {"N", "E2", "Bob", "Brown", "93-11-52", "1234567", "2"},
        {"Y", "E3", "Cy", "Cole", "12-34-56", "12345678", "3"},
    };
    QStringList seen;
    // The callback hears of each row being converted, E3 included although its conversion fails.
    QList<QStringList> result = sepa::convertRows(convert, directory, [&seen](const QString &who) { seen.append(who); });
    EXPECT_EQ(seen, (QStringList{"E1 Ann O'Hara", "E3 Cy Cole"}));
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result.first(), sepa::resultCaptions());
    // The sort code is carried along as typed, with its hyphens, although the IBAN was built from
    // the bare digits.
    EXPECT_EQ(result.at(1), (QStringList{"Y", "E1", "Ann", "O'Hara", "AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "1", "", "93-11-52",
                                         "12345678"}));
    // A failed conversion turns the Y into N and fills the error cell, which keeps the row out of
    // a later commit.
    EXPECT_EQ(result.at(2).at(sepa::rsSelect), QStringLiteral("N"));
    EXPECT_EQ(result.at(2).at(sepa::rsError), QStringLiteral("Bank sort code not found."));
    // Clearing the marks first gives the next step something to prove: E1 has to go from Y to N
    // and back.
    sepa::deselectAll(result);
    EXPECT_EQ(result.at(1).at(sepa::rsSelect), QStringLiteral("N"));
    sepa::selectAll(result);
    EXPECT_EQ(result.at(1).at(sepa::rsSelect), QStringLiteral("Y"));
    EXPECT_EQ(result.at(2).at(sepa::rsSelect), QStringLiteral("N")); // a row with an error stays unselected

    // E1 is correct, E2 fails on the BIC length alone and E3 on the check digits alone, so each
    // kind of row occurs once.
    const QList<QStringList> verify{
        sepa::verifyCaptions(),
        {"E1", "Ann", "Able", "AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "931152", "12345678", "", "1"},
        {"E2", "Bob", "Brown", "BOFAIE3XXX", "IE29 AIBK 9311 5212 3456 78", "", "", "", "2"},
        {"E3", "Cy", "Cole", "AIBKIE2DXXX", "IE28 AIBK 9311 5212 3456 78", "", "", "", "3"},
    };
    for (const bool errorsOnly : {false, true}) {
        // verifyRows fills, sorts and shortens the list in place, so each pass needs a fresh copy.
        QList<QStringList> list = verify;
        sepa::verifyRows(list, errorsOnly, directory);
        ASSERT_EQ(list.size(), errorsOnly ? 3 : 4);
        // Below the captions the error texts run in descending order: "I" is above a blank, and a
        // blank is above an empty text. E1, E2, E3 thus become E2, E3, E1, and errorsOnly then
        // drops E1.
        EXPECT_EQ(list.at(1).at(sepa::vrEmpNum), QStringLiteral("E2")); // "Incorrect..." sorts above " Checksum..."
        EXPECT_EQ(list.at(2).at(sepa::vrEmpNum), QStringLiteral("E3"));
        if (!errorsOnly) {
            EXPECT_TRUE(list.at(3).at(sepa::vrError).isEmpty());
        }
    }
}

// On a copy of the site the first start makes.
class SepaDb : public testsupport::FirstStartSiteTest
{
protected:
    Database &employee() const { return *modules->employee().dbsEmp; }
    // Values are bound by name, so a staff number such as O'1 needs no escaping. Staff number and
    // IKey together identify the row that the list functions work on.
    void addBank(const QString &staff, int key, const QString &sort, const QString &account, const QVariant &iban, const QString &bic)
    {
        employee().execute(QStringLiteral("insert into Bank (StaffNo, IKey, SortCode, AccountNumber, AIBAN, ABIC) "
                                          "values (:s, :k, :c, :a, :i, :b)"),
                           {{QStringLiteral("s"), staff}, {QStringLiteral("k"), key}, {QStringLiteral("c"), sort},
                            {QStringLiteral("a"), account}, {QStringLiteral("i"), iban}, {QStringLiteral("b"), bic}});
    }
    void addMaster(const QString &staff, const QString &forenames, const QString &surname)
    {
        employee().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname) values (:s, :f, :n)"),
                           {{QStringLiteral("s"), staff}, {QStringLiteral("f"), forenames}, {QStringLiteral("n"), surname}});
    }
};

// Both bank rows belong to one employee, so the commit has to tell them apart by key: it writes
// key 1, returns 1 and leaves key 2 without an IBAN. The apostrophe in the staff number and the
// double quote in the BIC would upset a statement pasted together as text, and both must arrive
// unchanged.
TEST_P(SepaDb, CommitStoresBoundValuesOfSelectedRowsOnly)
{
    addMaster(QStringLiteral("O'1"), QStringLiteral("Ann"), QStringLiteral("O'Hara"));
    addBank(QStringLiteral("O'1"), 1, QStringLiteral("931152"), QStringLiteral("12345678"), QString(), QString());
    addBank(QStringLiteral("O'1"), 2, QStringLiteral("931152"), QStringLiteral("12345679"), QString(), QString());
    const QList<QStringList> result{sepa::resultCaptions(),
                                    {"Y", "O'1", "Ann", "O'Hara", "AIBK\"IE2DXXX", "IE29 AIBK 9311 5212 3456 78", "1", "", "", ""},
                                    {"N", "O'1", "Ann", "O'Hara", "AIBKIE2DXXX", "IE02 AIBK 9311 5212 3456 79", "2", "", "", ""}};
    TLogFile log;
    log.setLogFileName(GetGlobalSystemDirectory() + QStringLiteral("sepa.kol"));
    EXPECT_EQ(sepa::commitRows(employee(), log, result), 1);
    const ResultSet rows = employee().select(QStringLiteral("select IKey, AIBAN, ABIC from Bank order by IKey"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows.at(0).at(1).toString(), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
    EXPECT_EQ(rows.rows.at(0).at(2).toString(), QStringLiteral("AIBK\"IE2DXXX"));
    EXPECT_TRUE(rows.rows.at(1).at(1).toString().isEmpty());
    // The rows written straight to the table leave their audit line, old and new values.
    const QStringList lines = ReadAuditFile(log.LogFileName());
    // Only the written row leaves a line. Its beginning and end are compared and the part between
    // is left open. The end lists each field with its old and new value: "IKey,1,1" is unchanged,
    // while "AIBAN,,IE29 ..." was empty before.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("RM,"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(",frmConvert,Bank,StaffNo,O'1,O'1,IKey,1,1,"
                                                      "AIBAN,,IE29 AIBK 9311 5212 3456 78,ABIC,,AIBK\"IE2DXXX")))
        << lines.first().toStdString();
}

// A commit is all or nothing, and that covers the table, the audit file and the lines still held
// in memory.
TEST_P(SepaDb, CommitFailingMidwayWritesNeitherRowsNorAuditLines)
{
    addMaster(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Able"));
    addBank(QStringLiteral("E1"), 1, QStringLiteral("931152"), QStringLiteral("12345678"), QString(), QString());
    // A progress step that fails stops the commit after the first row was written.
    const QList<QStringList> result{sepa::resultCaptions(),
                                    {"Y", "E1", "Ann", "Able", "AIBKIE2DXXX", "IE29 AIBK 9311 5212 3456 78", "1", "", "", ""},
                                    {"Y", "E1", "Ann", "Able", "AIBKIE2DXXX", "IE02 AIBK 9311 5212 3456 79", "2", "", "", ""}};
    TLogFile log;
    log.setLogFileName(GetGlobalSystemDirectory() + QStringLiteral("sepa.kol"));
    // The progress function is called for each row, and its second call throws when the first
    // update has been made but not yet committed. The DbError has to reach the caller after the
    // undo.
    int step = 0;
    EXPECT_THROW(sepa::commitRows(employee(), log, result,
                                  [&step](const QString &) {
                                      if (++step == 2)
                                          throw DbError(QStringLiteral("stopped"));
                                  }),
                 DbError);
    // The IBAN of key 1 is empty again, and neither file nor memory keeps a line for it, so no
    // later write can report a change that was undone.
    EXPECT_TRUE(employee().scalar(QStringLiteral("select AIBAN from Bank where IKey = 1")).toString().isEmpty());
    EXPECT_FALSE(QFile::exists(log.LogFileName()));
    EXPECT_TRUE(log.Lines().isEmpty());
}

// The list takes names from Master and codes from Bank and leaves out key 9, which has neither
// IBAN nor BIC. The bank key travels as the last cell, so a row can still be traced to its record
// after sorting and filtering have moved it.
TEST_P(SepaDb, VerificationListCarriesTheKeyAndTheWorkbookHoldsTheList)
{
    addMaster(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Able"));
    addMaster(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Brown"));
    addBank(QStringLiteral("E1"), 7, QStringLiteral("931152"), QStringLiteral("12345678"), QStringLiteral("IE29AIBK93115212345678"),
            QStringLiteral("AIBKIE2DXXX"));
    addBank(QStringLiteral("E2"), 8, QString(), QString(), QStringLiteral("IE28 AIBK 9311 5212 3456 78"), QStringLiteral("BOFAIE3XXX"));
    addBank(QStringLiteral("E2"), 9, QString(), QString(), QString(), QString());
    QList<QStringList> list = sepa::readVerifyRows(employee());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1), (QStringList{"E1", "Ann", "Able", "AIBKIE2DXXX", "IE29AIBK93115212345678", "931152", "12345678", "", "7"}));
    // E1's IBAN is stored without blanks, but the comparison ignores them, so E1 counts as correct
    // and is dropped. What stays is the caption row and E2 with key 8.
    sepa::verifyRows(list, true, SortCodeDirectory());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(1).at(sepa::vrKey), QStringLiteral("8"));

    const QString file = testenv::newDir(QStringLiteral("sepa")) + QStringLiteral("/verify.xlsx");
    sepa::saveVerifyWorkbook(list, file);
    QProcess csv;
    // An external converter reads the workbook, independently of the code that wrote it, so
    // xlsx2csv has to be installed. The wait returns false if the program cannot start or needs
    // more than 20 seconds.
    csv.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-a"), file});
    ASSERT_TRUE(csv.waitForFinished(20000));
    const QString text = QString::fromUtf8(csv.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Emp Num,Forenames,Surname,BIC,IBAN,Sort Code,Account No,Error"))) << qPrintable(text);
    // The run of commas stands for the empty sort code and account. The error is quoted because it
    // contains commas itself.
    EXPECT_TRUE(text.contains(QStringLiteral("E2,Bob,Brown,BOFAIE3XXX,IE28 AIBK 9311 5212 3456 78,,,"
                                             "\"Incorrect BIC Code, length is wrong.  Checksum failed, Invalid IBAN. \"")))
        << qPrintable(text);
}

// The bank query of the employee master module over an employee database of the driver.
// On a copy of the site the first start makes.
class SepaBank : public testsupport::FirstStartSiteTest
{
protected:
    // A skip in the base set-up only leaves that function, so the flag has to be asked here before
    // the data module is made and rows are inserted.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        dm = std::make_unique<TdmEmpDts>();
        // Keys 1 and 2 both start as pay path and key 3 does not: two at once is the state that
        // keepOnePayPath has to resolve.
        for (int key = 1; key <= 3; ++key)
            emp().execute(QStringLiteral("insert into Bank (StaffNo, IKey, AName, SortCode, AccountNumber, LEMTS) "
                                         "values ('E1', :k, :n, '931152', '12345678', :p)"),
                          {{QStringLiteral("k"), key}, {QStringLiteral("n"), QStringLiteral("Bank %1").arg(key)},
                           {QStringLiteral("p"), key == 3 ? QStringLiteral("False") : QStringLiteral("True")}});
    }
    // This also runs after a skipped set-up, when dm is still null and the reset does nothing. The
    // data module goes first, in the reverse order of SetUp.
    void TearDown() override
    {
        dm.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    // Reads the flags from the table itself, in key order, and not from the open bank query, so a
    // change held only in the query would not show.
    QStringList payPaths()
    {
        QStringList flags;
        for (const QVariantList &row : emp().select(QStringLiteral("select LEMTS from Bank order by IKey")).rows)
            flags.append(row.at(0).toString());
        return flags;
    }
    std::unique_ptr<TdmEmpDts> dm;
};

// An edit runs in three steps on one query: startBankEdit finds the row by staff number and key,
// createIban fills the code fields, and finishBankEdit stores them and refreshes the list row.
TEST_P(SepaBank, EditFromTheVerificationListStoresThroughTheChangeLogAndRefreshesTheRow)
{
    Query &bank = dm->qryEmpBnk;
    // Key 9 does not exist, which is answered with false and not with an error.
    EXPECT_FALSE(sepa::startBankEdit(bank, QStringLiteral("E1"), 9));
    ASSERT_TRUE(sepa::startBankEdit(bank, QStringLiteral("E1"), 2));
    // A refusal comes back as text and leaves the AIBAN field alone. The edit stays open, so the
    // next attempt needs no new start.
    EXPECT_EQ(sepa::createIban(bank, QStringLiteral("9311"), QStringLiteral("12345678"), SortCodeDirectory()),
              QStringLiteral("Sort Code: 9311 is not six characters"));
    EXPECT_TRUE(bank.fieldByName(QStringLiteral("AIBAN")).asString().isEmpty());
    EXPECT_TRUE(sepa::createIban(bank, QStringLiteral("93-11-52"), QStringLiteral("12345679"), SortCodeDirectory()).isEmpty());
    QStringList row{"E1", "A", "B", "x", "y", "z", "w", "old error", "2"};
    sepa::finishBankEdit(bank, *modules->employee().zqLogFile, emp(), row);
    // The BIC, IBAN, sort code and account are replaced and the old error is cleared, while names
    // and key stay. The account reads 12345678 although the IBAN ends in 79: createIban uses its
    // account argument for the IBAN and does not store it in the account field.
    EXPECT_EQ(row, (QStringList{"E1", "A", "B", "AIBKIE2DXXX", "IE02 AIBK 9311 5212 3456 79", "931152", "12345678", "", "2"}));
    EXPECT_EQ(emp().scalar(QStringLiteral("select AIBAN from Bank where IKey = 2")).toString(), QStringLiteral("IE02 AIBK 9311 5212 3456 79"));
    bank.close();
}

// The last argument is the key of the row just saved, and the result is the number of other rows
// cleared. Key 3 carries no mark, so nothing changes; for key 2 the mark of key 1 has to go.
TEST_P(SepaBank, ASecondPayPathClearsTheFirstInTheDatabase)
{
    Query &bank = dm->qryEmpBnk;
    bank.paramByName(QStringLiteral("EmpNo")).setValue(QStringLiteral("E1"));
    bank.open();
    EXPECT_EQ(sepa::keepOnePayPath(bank, *modules->employee().zqLogFile, emp(), 3), 0); // the saved row is no pay path
    EXPECT_EQ(sepa::keepOnePayPath(bank, *modules->employee().zqLogFile, emp(), 2), 1);
    EXPECT_EQ(payPaths(), (QStringList{"False", "True", "False"}));
    // The query must stand on the saved row afterwards, although the clearing dealt with another
    // one.
    EXPECT_EQ(bank.fieldByName(QStringLiteral("IKey")).asInteger(), 2);
    bank.close();
}

// An empty or valid IBAN passes without a question. For an invalid one the answer decides, and No
// has to be queued before the call because the box is answered during it.
TEST_P(SepaBank, AnInvalidIbanAsksBeforeTheSave)
{
    EXPECT_TRUE(sepa::confirmIbanBeforeSave(QString()));
    EXPECT_TRUE(sepa::confirmIbanBeforeSave(QStringLiteral("IE29 AIBK 9311 5212 3456 78")));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    dialogs->enqueue(DialogService::No);
    EXPECT_FALSE(sepa::confirmIbanBeforeSave(QStringLiteral("IE28 AIBK 9311 5212 3456 78")));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Invalid IBAN, do you wish to continue saving?"));
}

// Each fixture used with TEST_P needs its own instantiation. The driver kind becomes the parameter
// and appears in the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, SepaBank, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, SepaDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
