/*
 * Tests what saving or deleting a page's record sets off: a prompt to add a row to the Career
 * table, and a reminder sent to a diary component. Triggers are rows in t_EvtCar and t_EvtDry that
 * name a dataset and a field or a marker. A test inserts its triggers, opens the page, queues its
 * replies in answers and works the page's buttons. The page collects its prompts in proposals,
 * accepted ones are read back from Career, and RecordingDiary writes down the calls that the diary
 * receives.
 */
#include "Clock.h"
#include "UnityId.h"
#include "PageScreenSite.h"
#include "UserInput.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "Jastrell.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// A diary component that records every property set and method called, in order.
class RecordingDiary : public AutomationObject
{
public:
    // The log is held by reference, so the list has to outlive the diary object; tests declare it
    // before the factory that creates the object.
    explicit RecordingDiary(QStringList &log)
        : m_log(log)
    {
    }
    bool putProperty(const QString &name, const QVariant &value) override
    {
        // A property is logged as name=value and a method as its bare name, so one list shows the
        // order of both.
        m_log << name + QLatin1Char('=') + value.toString();
        return true;
    }
    bool invoke(const QString &name, QVariantList &, QVariant &) override
    {
        m_log << name;
        // Accepts whatever method is called; the arguments are not logged and the result is left
        // as it was.
        return true;
    }

private:
    QStringList &m_log;
};

class CareerEventsTest : public PageScreenTest
{
protected:
    void SetUp() override
    {
        PageScreenTest::SetUp();
        // Set before the employee list is opened, so that the list is read with this name. It ends
        // up in the diary's contact text, "E1 - Mr Adams".
        emp().execute(QStringLiteral("update Master set PostName = 'Mr Adams' where StaffNo = 'E1'"));
        dmDts->OpenEmployeeList(QString());
        // DDate is registered as the table's date field, from which a new record's prompt takes
        // its date when the trigger names none.
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TABLES"),
                                         {{QStringLiteral("TABLENAME"), QStringLiteral("TSTNOTES")},
                                          {QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("Notes")},
                                          {QStringLiteral("DATASET"), QStringLiteral("qryTstNot")},
                                          {QStringLiteral("DATEFIELD"), QStringLiteral("DDate")}});
    }

    void trigger(const QString &dataSet, const QString &desc, const QString &field, const QString &dateField, const QString &text)
    {
        // The column for the field's description holds either a field's caption or a marker such
        // as OnNewRecordMarker, which makes the trigger act on new records. LTrigger is TRUE for
        // the triggers made here.
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("t_EvtCar"),
                                         {{QStringLiteral("ADataset"), dataSet}, {QStringLiteral("AEventFieldName"), field},
                                          {QStringLiteral("AEventFieldDesc"), desc}, {QStringLiteral("ADescription"), text},
                                          {QStringLiteral("LTrigger"), QStringLiteral("TRUE")}, {QStringLiteral("ADateField"), dateField}});
    }
    void note(int key, const QString &text, const QDate &date)
    {
        // A null text is stored as a NULL of string type and not as an empty string, so a test can
        // start from a field without a value.
        testsupport::TestSite::insertRow(emp(), QStringLiteral("TstNotes"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ANote"), text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text)},
                                          {QStringLiteral("DDate"), QDateTime(date, QTime(0, 0))}});
    }
    QStringList careerRows()
    {
        QStringList rows;
        // A row becomes "employee|date|event|new value|old value". NULL turns into an empty part,
        // so a row without values ends in two bars.
        for (const QVariantList &r :
             emp().select(QStringLiteral("select StaffNo, DDate, AEvent, NewValue, OldValue from Career order by IKey")).rows)
            rows << QStringList{r.value(0).toString(), r.value(1).toDateTime().date().toString(Qt::ISODate), r.value(2).toString(),
                                r.value(3).toString(), r.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }
    TfrmTstPage &notes() { return open(QStringLiteral("frmTstNotes"), QStringLiteral("qryTstNot")); }
    void add(TfrmTstPage &f, const QString &text, const QDate &date)
    {
        // Adds and saves through the page's own buttons, so the triggers run as in use; the two
        // fields are set on the query directly.
        f.cmdAdd->click();
        f.qryPage->fieldByName(QStringLiteral("ANote")).setAsString(text);
        f.qryPage->fieldByName(QStringLiteral("DDate")).setValue(QDateTime(date, QTime(0, 0)));
        f.cmdSave->click();
    }
    const QDate may1{2024, 5, 1};
};

TEST_P(CareerEventsTest, ARecordLevelTriggerOnANewRecordPromptsOnceWithTheDefaultDate)
{
    // The trigger names no date field, yet the proposal is dated 1 May: the date comes from DDate,
    // the date field registered in TABLES.
    trigger(QStringLiteral("qryTstNot"), OnNewRecordMarker(), NoFieldMarker(), QString(), QStringLiteral("Note added"));
    TfrmTstPage &f = notes();
    // Replies are queued before the save because the prompt appears during it. True records the
    // event; with nothing queued it is ignored.
    f.answers << true;
    add(f, QStringLiteral("First"), may1);
    ASSERT_EQ(f.proposals.size(), 1);
    EXPECT_EQ(f.proposals[0].date, may1);
    EXPECT_TRUE(f.proposals[0].explanation.contains(QStringLiteral("Note added")));
    // No field is watched, so the new and old values are both empty.
    EXPECT_EQ(careerRows(), QStringList{QStringLiteral("E1|2024-05-01|Note added||")});
}

TEST_P(CareerEventsTest, AFieldChangeComparesNullAsEmptyAndProposesTodayOnEdit)
{
    trigger(QStringLiteral("qryTstNot"), QStringLiteral("Note"), QStringLiteral("ANote"), QString(), QStringLiteral("Note changed"));
    note(1, QString(), may1);
    TfrmTstPage &f = notes();

    // Nothing to nothing: no prompt.
    f.cmdEdit->click();
    // Changes another field while the note stays NULL, so the save happens but the watched field
    // has not changed.
    f.qryPage->fieldByName(QStringLiteral("DDate")).setValue(QDateTime(may1.addDays(1), QTime(0, 0)));
    f.cmdSave->click();
    EXPECT_TRUE(f.proposals.isEmpty());

    // Nothing to a value: a prompt dated today (an edit does not use the default date field);
    // Ignore records nothing.
    f.cmdEdit->click();
    f.qryPage->fieldByName(QStringLiteral("ANote")).setAsString(QStringLiteral("Set"));
    f.cmdSave->click();
    ASSERT_EQ(f.proposals.size(), 1);
    EXPECT_EQ(f.proposals[0].date, wallclock::today());
    // Ignoring the prompt leaves out the career row but does not undo the save: the next edit
    // finds "Set" as the old value.
    EXPECT_TRUE(careerRows().isEmpty());

    f.answers << true;
    f.cmdEdit->click();
    f.qryPage->fieldByName(QStringLiteral("ANote")).setAsString(QStringLiteral("Again"));
    f.cmdSave->click();
    EXPECT_EQ(careerRows(), QStringList{QStringLiteral("E1|") + wallclock::today().toString(Qt::ISODate)
                                        + QStringLiteral("|Note changed|Again|Set")});
}

TEST_P(CareerEventsTest, ANewRecordComparesWithTheEmployeesPreviousRecord)
{
    trigger(QStringLiteral("qryTstNot"), OnNewRecordMarker(), QStringLiteral("ANote"), QStringLiteral("DDate"), QStringLiteral("Grade"));
    // The later-dated row has the higher key. A new record of May 2024 has to be compared with
    // 2020, the last one before its own date, and not with 2030.
    note(1, QStringLiteral("G1"), QDate(2020, 1, 1));
    note(2, QStringLiteral("G2"), QDate(2030, 1, 1));
    TfrmTstPage &f = notes();
    // The first add raises no prompt, so one of the two replies remains unused.
    f.answers << true << true;
    add(f, QStringLiteral("G1"), may1); // same as the record before it (2020): no prompt
    EXPECT_TRUE(f.proposals.isEmpty());
    // G3 differs from G1, which is the grade in the 2020 record as well as in the one just added.
    add(f, QStringLiteral("G3"), may1);
    ASSERT_EQ(f.proposals.size(), 1);
    EXPECT_EQ(careerRows(), QStringList{QStringLiteral("E1|2024-05-01|Grade|G3|G1")});
}

// In batch entry a new record is compared with the previous record of the employee typed.
TEST_P(CareerEventsTest, ABatchEntryRecordComparesWithTheTypedEmployeesPreviousRecord)
{
    emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, PostName) values ('E2', 'Brown', 'Ms Brown')"));
    // The list is opened again so that it includes E2, who was inserted after SetUp had opened it.
    dmDts->OpenEmployeeList(QString());
    trigger(QStringLiteral("qryTstNot"), OnNewRecordMarker(), QStringLiteral("ANote"), QStringLiteral("DDate"), QStringLiteral("Grade"));
    testsupport::TestSite::insertRow(vezoza(), QStringLiteral("t_EvtDry"),
                                     {{QStringLiteral("ADataset"), QStringLiteral("qryTstNot")}, {QStringLiteral("AFieldName"), QStringLiteral("DDate")},
                                      {QStringLiteral("ADetails"), QStringLiteral("Review due")}, {QStringLiteral("LTrigger"), QStringLiteral("TRUE")}});
    QStringList diaryLog;
    // While this object is in scope, creating an object by that name gives a RecordingDiary.
    // Diaries made for separate saves share the one log, which is declared first and so outlives
    // them.
    automation::ScopedFactory diary(QStringLiteral("Jastrell.JastrellObject"), [&diaryLog] { return std::make_shared<RecordingDiary>(diaryLog); });
    note(1, QStringLiteral("G1"), QDate(2020, 1, 1));
    testsupport::TestSite::insertRow(emp(), QStringLiteral("TstNotes"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("IKey"), 2},
                                      {QStringLiteral("ANote"), QStringLiteral("G2")},
                                      {QStringLiteral("DDate"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    TfrmTstPage &f = notes();
    f.cmdBatchEntry->show(); // as a site's screen customisation shows it
    testsupport::click(f.cmdBatchEntry);
    ASSERT_TRUE(f.BatchEntryMode);
    f.answers << true << true;
    // The expected counts are running totals. E1's previous grade is G1 and E2's is G2, so a
    // comparison with the wrong employee would prompt for the first entry.
    const struct
    {
        const char *note;
        int prompts;
    } entries[] = {{"G2", 0}, {"G1", 1}}; // E2's previous grade is G2
    for (const auto &e : entries) {
        SCOPED_TRACE(e.note);
        testsupport::typeAndLeave(f.edtCurSel, QStringLiteral("E2"));
        f.qryPage->fieldByName(QStringLiteral("ANote")).setAsString(QLatin1String(e.note));
        f.qryPage->fieldByName(QStringLiteral("DDate")).setValue(QDateTime(may1, QTime(0, 0)));
        testsupport::click(f.cmdSave);
        EXPECT_EQ(f.proposals.size(), e.prompts);
    }
    EXPECT_EQ(careerRows(), QStringList{QStringLiteral("E2|2024-05-01|Grade|G1|G2")});
    // Each row's diary reminder names the employee typed.
    EXPECT_EQ(diaryLog.filter(QStringLiteral("Contact=")),
              (QStringList{QStringLiteral("Contact=E2 - Ms Brown"), QStringLiteral("Contact=E2 - Ms Brown")}));
    testsupport::click(f.cmdCancel);
}

TEST_P(CareerEventsTest, AFailedSaveStoresNoCareerRowAndTheCareerScreenRaisesNone)
{
    trigger(QStringLiteral("qryTstNot"), OnNewRecordMarker(), NoFieldMarker(), QString(), QStringLiteral("Note added"));
    trigger(QStringLiteral("qryEmpCer"), OnNewRecordMarker(), NoFieldMarker(), QString(), QStringLiteral("Career added"));
    TfrmTstPage &f = notes();
    // Makes the write itself fail. The prompt has been shown and accepted by then, so the test
    // proves that an accepted event is not stored when its record is not.
    f.qryPage->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    f.answers << true;
    add(f, QStringLiteral("Lost"), may1);
    EXPECT_EQ(f.proposals.size(), 1);
    EXPECT_TRUE(careerRows().isEmpty());
    // Gives up the record that could not be saved before another page is opened.
    f.cmdCancel->click();

    // A trigger exists for this dataset too, but adding a career row must not prompt for a further
    // career row.
    TfrmTstPage &career = open(QStringLiteral("frmTstCareer"), QStringLiteral("qryEmpCer"));
    add(career, QStringLiteral("x"), may1);
    EXPECT_TRUE(career.proposals.isEmpty());
}

TEST_P(CareerEventsTest, TheDeletePromptFollowsOnlyAnAppliedDelete)
{
    trigger(QStringLiteral("qryTstNot"), OnDeleteRecordMarker(), QStringLiteral("<<Delete>>"), QString(), QStringLiteral("Note removed"));
    note(1, QStringLiteral("a"), may1);
    TfrmTstPage &f = notes();
    // Answers No to the delete question, so the record stays and no prompt may follow.
    dialogs->enqueue(int(DialogService::No));
    f.cmdDelete->click();
    EXPECT_TRUE(f.proposals.isEmpty());
    f.answers << true;
    dialogs->enqueue(int(DialogService::Yes));
    f.cmdDelete->click();
    ASSERT_EQ(f.proposals.size(), 1);
    // A delete proposes today's date, although the deleted record was dated 1 May.
    EXPECT_EQ(f.proposals[0].date, wallclock::today());
    EXPECT_EQ(careerRows(), QStringList{QStringLiteral("E1|") + wallclock::today().toString(Qt::ISODate) + QStringLiteral("|Note removed||")});
}

TEST_P(CareerEventsTest, ADiaryReminderGetsItsPropertiesInOrderAlsoForACenturysChange)
{
    // This diary trigger watches DDate, so a save that changes just the note sends nothing.
    testsupport::TestSite::insertRow(vezoza(), QStringLiteral("t_EvtDry"),
                                     {{QStringLiteral("ADataset"), QStringLiteral("qryTstNot")}, {QStringLiteral("AFieldName"), QStringLiteral("DDate")},
                                      {QStringLiteral("ADetails"), QStringLiteral("Review due")}, {QStringLiteral("LTrigger"), QStringLiteral("TRUE")}});
    note(1, QStringLiteral("a"), QDate(2023, 2, 1));
    QStringList log;
    automation::ScopedFactory diary(QStringLiteral("Jastrell.JastrellObject"), [&log] { return std::make_shared<RecordingDiary>(log); });
    TfrmTstPage &f = notes();
    f.cmdEdit->click();
    f.qryPage->fieldByName(QStringLiteral("ANote")).setAsString(QStringLiteral("b")); // the date unchanged: none
    f.cmdSave->click();
    EXPECT_TRUE(log.isEmpty());
    f.cmdEdit->click();
    // Day, month and the last two digits of the year stay the same. A comparison of dates with
    // two-digit years would see no change from 2023 to 2123 and send no reminder.
    f.qryPage->fieldByName(QStringLiteral("DDate")).setValue(QDateTime(QDate(2123, 2, 1), QTime(0, 0)));
    f.cmdSave->click();
    // Ten properties and one method call. An assertion is used because the lines below index into
    // the log.
    ASSERT_EQ(log.size(), 11) << log.join(QLatin1Char('|')).toStdString();
    QStringList names;
    for (const QString &entry : log)
        names << entry.section(QLatin1Char('='), 0, 0);
    // LoadReminder has to come last: a property set after it would arrive too late for the
    // reminder being loaded.
    EXPECT_EQ(names, (QStringList{QStringLiteral("IniFile"), QStringLiteral("ReminderDate"), QStringLiteral("ReminderType"),
                                  QStringLiteral("Description"), QStringLiteral("Contact"), QStringLiteral("CurrentUser"),
                                  QStringLiteral("ReminderKey"), QStringLiteral("KeyField"), QStringLiteral("DatabaseType"),
                                  QStringLiteral("ContactsSQL"), QStringLiteral("LoadReminder")}));
    EXPECT_EQ(log[0], QStringLiteral("IniFile=Reraru.Ini"));
    // The year must reach the diary with all four digits, or the century would be lost on the way.
    EXPECT_TRUE(log[1].contains(QStringLiteral("2123"))) << log[1].toStdString();
    EXPECT_EQ(log[2], QStringLiteral("ReminderType=3"));
    EXPECT_EQ(log[3], QStringLiteral("Description=Review due"));
    EXPECT_EQ(log[4], QStringLiteral("Contact=E1 - Mr Adams"));
    EXPECT_EQ(log[5], QStringLiteral("CurrentUser=") + CurrentUserName()); // the first start's user
}

// Runs these tests once for each database kind in kindVector.
INSTANTIATE_TEST_SUITE_P(Drivers, CareerEventsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
