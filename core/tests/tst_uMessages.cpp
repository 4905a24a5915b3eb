/*
 * Checks how numbered messages are looked up, translated, put under a heading and shown in dialog
 * boxes. The texts come from the messages table, in the column chosen by the global LanguageCode,
 * and are cached until ReloadMessages is called or the language changes. A test that edits the
 * table must therefore reload before it expects the new text. When there is no connection or no
 * table, the built-in English list takes over. The fixture resets both the cache and the language
 * around each test.
 */
#include "uMessages.h"

#include "Common.h"
#include "CoreSchema.h"
#include "Database.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Line feed first, then carriage return, the reverse of the usual Windows order. Expected texts
// are compared character by character, so the order matters.
const QString kLf = QStringLiteral("\n\r");

class uMessagesTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Global-Prod"), {}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        db = &globalProd();
        ReloadMessages();
        // The language is a global that picks the column to read, so each test starts from a known
        // one.
        LanguageCode = QStringLiteral("EN");
    }
    void TearDown() override
    {
        DriverSiteTest::TearDown();
        // Cleared so that tests of other suites in the same run do not inherit a language set
        // here.
        LanguageCode.clear();
    }

    // Takes the expected wording from the built-in list, so a reworded message does not break the
    // tests. A number missing from the list gives an empty text.
    QString english(int number) const
    {
        for (const auto &[n, text] : EnglishMessageTexts()) {
            if (n == number)
                return text;
        }
        return {};
    }

    void setCell(int number, const QString &column, const QVariant &value)
    {
        // A column name cannot be a bound parameter, so it is put into the statement as text; the
        // value and the number are bound.
        db->execute(QStringLiteral("UPDATE messages SET %1 = :v WHERE ikey = :n").arg(column),
                    {{QStringLiteral("v"), value}, {QStringLiteral("n"), number}});
        // Without this the next lookup would still answer from the cache.
        ReloadMessages();
    }

    Database *db = nullptr;
};

TEST_P(uMessagesTest, NewDatabaseHoldsTheEnglishTexts)
{
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM messages")).toInt(), EnglishMessageTexts().size());
    EXPECT_EQ(MessageText(640), QStringLiteral("The record lock could not be read."));
    // The trailing blank belongs to the text and has to survive storing and reading with every
    // driver.
    EXPECT_EQ(MessageText(586), QStringLiteral("Employees: "));
    EXPECT_EQ(GetMessageText(641), MessageText(641));
}

TEST_P(uMessagesTest, MissingNumberGivesTheNumber)
{
    // An unknown number is shown as its own digits, so the user still sees something that can be
    // traced.
    EXPECT_EQ(MessageText(99999), QStringLiteral("99999"));
}

TEST_P(uMessagesTest, HeadingOfExistingAndMissingNumbers)
{
    // An existing number is named in the heading, after the text of message 778. For a missing one
    // the text of 779 stands alone, since the message text already is the number.
    EXPECT_EQ(MessageHeading(640), english(778) + QStringLiteral(" 640") + kLf);
    EXPECT_EQ(MessageHeading(99999), english(779) + kLf);
    EXPECT_EQ(GetMessageHeading(640), MessageHeading(640));
}

TEST_P(uMessagesTest, HeadingWorksWithoutItsOwnMessages)
{
    // With the table present but these two rows gone, their numbers take their place: 778 640
    // instead of the wording. The built-in list does not fill single gaps.
    db->execute(QStringLiteral("DELETE FROM messages WHERE ikey IN (778, 779)"));
    ReloadMessages();
    EXPECT_EQ(MessageHeading(640), QStringLiteral("778 640") + kLf);
    EXPECT_EQ(MessageHeading(99999), QStringLiteral("779") + kLf);
}

TEST_P(uMessagesTest, EmptyLanguageCellGivesEmptyText)
{
    LanguageCode = QStringLiteral("GA");
    EXPECT_EQ(MessageText(640), QString()); // null cell: no fall-back to English
    // Now the cell holds an empty string instead of null; the result must be the same.
    setCell(640, QStringLiteral("messageGA"), QString());
    EXPECT_EQ(MessageText(640), QString());
    setCell(640, QStringLiteral("messageGA"), QStringLiteral("Níorbh fhéidir an glas a léamh."));
    EXPECT_EQ(MessageText(640), QStringLiteral("Níorbh fhéidir an glas a léamh."));
}

TEST_P(uMessagesTest, TranslateMatchesEnglishIgnoringCase)
{
    setCell(659, QStringLiteral("messageDE"), QStringLiteral("Diesen Datensatz löschen?"));
    LanguageCode = QStringLiteral("DE");
    // The search runs over the English column, while the answer comes from the current language's
    // column. A text without a matching row comes back unchanged.
    EXPECT_EQ(TranslateMessage(QStringLiteral("DELETE THIS RECORD?")), QStringLiteral("Diesen Datensatz löschen?"));
    EXPECT_EQ(TranslateMessage(QStringLiteral("delete this record?")), QStringLiteral("Diesen Datensatz löschen?"));
    EXPECT_EQ(TranslateMessage(QStringLiteral("No such text")), QStringLiteral("No such text"));
    // A row without a text in the language (every row of a new site but the English column)
    // leaves the text as the screen composed it, not empty.
    LanguageCode = QStringLiteral("GA");
    EXPECT_EQ(TranslateMessage(QStringLiteral("Delete this record?")), QStringLiteral("Delete this record?"));
}

TEST_P(uMessagesTest, TableIsReadOnceUntilReloaded)
{
    EXPECT_EQ(MessageText(640), english(640));
    // The table changes behind the cache's back. The old text must still be served until the
    // reload below.
    db->execute(QStringLiteral("UPDATE messages SET messageEN = 'Changed' WHERE ikey = 640"));
    EXPECT_EQ(MessageText(640), english(640));
    ReloadMessages();
    EXPECT_EQ(MessageText(640), QStringLiteral("Changed"));
}

// The lookups hold the key, English and current-language columns: a change of language reads
// the new language's column, and translations still match on the English text.
TEST_P(uMessagesTest, ALanguageChangeReadsThatLanguagesTexts)
{
    EXPECT_EQ(MessageText(640), english(640));
    // No reload follows, so the French text can only appear if the change of language itself makes
    // the table be read again.
    db->execute(QStringLiteral("UPDATE messages SET messageFR = 'Verrou illisible.' WHERE ikey = 640"));
    LanguageCode = QStringLiteral("FR");
    EXPECT_EQ(MessageText(640), QStringLiteral("Verrou illisible."));
    EXPECT_EQ(TranslateMessage(english(640).toLower()), QStringLiteral("Verrou illisible."));
    LanguageCode = QStringLiteral("EN");
    EXPECT_EQ(MessageText(640), english(640));
}

TEST_P(uMessagesTest, UnknownLanguageIsAnError)
{
    LanguageCode = QStringLiteral("XX");
    // There is no column messageXX, so reading an existing message fails in the database. A number
    // without a row still gives its digits.
    EXPECT_THROW(MessageText(640), DbError);
    EXPECT_EQ(MessageText(99999), QStringLiteral("99999"));
}

TEST_P(uMessagesTest, NumberedErrorBox)
{
    ShowNumberedError(641, QStringLiteral("violation of PRIMARY KEY"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    const ScriptedDialogService::Box &box = dialogs->boxes().first();
    EXPECT_EQ(box.caption, QStringLiteral("Kestrum"));
    EXPECT_EQ(box.icon, DialogService::Information);
    EXPECT_EQ(box.buttons, int(DialogService::Ok));
    // The box is built from four parts: heading, message text, a line break and the caller's
    // detail.
    EXPECT_EQ(box.text, english(778) + QStringLiteral(" 641") + kLf + english(641) + kLf + QStringLiteral("violation of PRIMARY KEY"));
    EXPECT_EQ(NumberedErrorText(641, QStringLiteral("violation of PRIMARY KEY")), box.text);
}

TEST_P(uMessagesTest, NumberedQuestion)
{
    // Answers are queued before the question is asked, because the scripted service replies from
    // its queue without waiting for anyone.
    dialogs->enqueue(int(DialogService::Yes));
    EXPECT_TRUE(AskNumberedQuestion(658));
    dialogs->enqueue(int(DialogService::No));
    EXPECT_FALSE(AskNumberedQuestion(658));
    ASSERT_EQ(dialogs->boxes().size(), 2);
    // A question shows the bare text, without the numbered heading that error boxes carry.
    EXPECT_EQ(dialogs->boxes().first().text, english(658));
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Question);
    EXPECT_EQ(dialogs->boxes().first().buttons, int(DialogService::Yes | DialogService::No));
}

TEST_P(uMessagesTest, WithoutTheTableTheEnglishTextsStandIn)
{
    // No connection at all, then a database that has lost its messages table.
    SetSystemDatabase(QStringLiteral("Global-Prod"), nullptr);
    // Both the message and its heading come from the built-in list here, yet an unknown number
    // still gives its digits.
    EXPECT_EQ(MessageText(640), english(640));
    EXPECT_EQ(MessageText(99999), QStringLiteral("99999"));
    EXPECT_EQ(MessageHeading(640), english(778) + QStringLiteral(" 640") + kLf);
    EXPECT_EQ(MessageHeading(99999), english(779) + kLf);
    EXPECT_EQ(TranslateMessage(QStringLiteral("Some text")), QStringLiteral("Some text"));
    ShowNumberedError(640, QStringLiteral("disk full"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text,
              english(778) + QStringLiteral(" 640") + kLf + english(640) + kLf + QStringLiteral("disk full"));

    // The connection is put back so that the next lookup meets a missing table and not a missing
    // connection.
    SetSystemDatabase(QStringLiteral("Global-Prod"), db);
    db->execute(QStringLiteral("DROP TABLE messages"));
    // Forces a fresh read, which now finds no table; a cached copy would hide the case.
    ReloadMessages();
    EXPECT_EQ(MessageText(641), english(641));
}

INSTANTIATE_TEST_SUITE_P(Drivers, uMessagesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

TEST(EnglishMessageTexts, CoverTheNumbersOfTheCommonFunctions)
{
    QHash<int, QString> texts;
    // The list is searched by number, so a repeated number would leave one of its texts
    // unreachable.
    for (const auto &[n, text] : EnglishMessageTexts()) {
        EXPECT_FALSE(texts.contains(n)) << "message " << n << " twice";
        texts.insert(n, text);
    }
    // A number missing from the hash gives an empty string, so this one check catches both absent
    // and blank texts.
    for (int n : {572, 638, 639, 640, 641, 642, 643, 658, 778, 779, 780, 813})
        EXPECT_FALSE(texts.value(n).trimmed().isEmpty()) << "message " << n;
}

} } // namespace KESTRUM_UNITY_ID
