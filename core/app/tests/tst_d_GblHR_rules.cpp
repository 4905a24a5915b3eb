/*
 * Drives the datasets of the global data module against real databases and checks what they do on
 * insert, post and apply: numbering and defaults, audit lines, handling of failed saves, refusal
 * of overlapping bands, time texts and the busy cursor. Tests seed rows with plain SQL, work the
 * dataset, then compare fields, stored rows, audit lines or recorded dialog boxes. The fixture
 * adds the employee-common module only when a test asks for the change log, because saving behaves
 * differently without it. One fixture runs on the drivers that dbtest lists, the other on SQLite
 * alone.
 */
#include "UnityId.h"
#include "d_GblHR.h"

#include "d_EmpCom.h"
#include "logfile.h"

#include "Common.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// A site of its own for every test: Reraru.Ini, Zelquor.INI and aliases.ini in a private
// Windows folder pointing at new system databases that hold every declared table, plus a
// registered employee database, and the global data module over them.
class GlobalRules : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}, .globalModule = true};
    }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // Tests count boxes from zero, so a message raised while the site starts has to stop the
        // test here.
        ASSERT_TRUE(dialogs->boxes().isEmpty());
    }

    void TearDown() override
    {
        // The module goes first because it was created after the site and works on connections the
        // base class is about to take down.
        empCom.reset();
        DriverSiteTest::TearDown();
    }

    static IniFile reraru() { return testsupport::TestSite::reraru(); }

    // The employee-common module, which owns the change log.
    TLogFile &changeLog()
    {
        // Built on the first call, so a test can first see how saving behaves without a change
        // log. Later calls return the same log, which lets one test collect the lines of several
        // applies.
        if (!empCom) {
            empCom = std::make_unique<TdmEmpCom>();
            // It registers its own (unconnected) employee connection; keep the test's.
            SetSystemDatabase(QStringLiteral("Employee"), &employee());
        }
        return *empCom->zqLogFile;
    }

    // Null until changeLog() is called, and released in TearDown.
    std::unique_ptr<TdmEmpCom> empCom;
};

// Adds no behaviour; a separate type is needed because a parameterised suite is instantiated by
// name, and these tests run on SQLite only.
class GlobalRulesOnSqlite : public GlobalRules
{
};

// Inserts a row into one dataset after another without posting, and compares the key and defaults
// that the insert itself filled in with the table of cases.
TEST_P(GlobalRules, NewRowsGetKeysAndDefaults)
{
    TdmGlobal &dm = site->globalModule();
    Database &hr = dm.dbsGlobalHR;
    Database &gp = dm.dbsGlobalProd;
    // The parent rows get known keys, so the defaults expected below can be traced: scheme 1, rule
    // 7, course 5, absence scheme 3, holiday list 9 and overtime scheme Nights.
    hr.execute(QStringLiteral("insert into tCmpHSch (ISCHEMEID, ASCHEME) values (1, 'Standard')"));
    hr.execute(QStringLiteral("insert into tCmpHRu (ISchemeId, IRulId) values (1, 7)"));
    hr.execute(QStringLiteral("insert into tCmpTCrs (ICourseID, ACourse) values (5, 'First Aid')"));
    hr.execute(QStringLiteral("insert into tCmpASch (ISCHEMEID, ASCHEME) values (3, 'Sick Pay')"));
    gp.execute(QStringLiteral("insert into comHolList (ATEMPLATE, IKEY) values ('Bank', 9)"));
    gp.execute(QStringLiteral("insert into toverTme (ASCHEME) values ('Nights')"));

    // The masters bring their details along; the others open on their own.
    for (Query *master : {&dm.qryCmpHSch, &dm.qryCmpTCrs, &dm.qryCmpASch, &dm.qryCHList, &dm.qryOverTme})
        master->open();
    // Scheme 3 is given through the parameter, and the cases expect a new row of either dataset to
    // carry that same 3 in its ischemeid.
    for (Query *q : {&dm.qryCmpAAll, &dm.qryCmpAVal})
        q->paramByName(QStringLiteral("ischemeid")).setValue(3);

    struct Case
    {
        Query *dataSet;
        QString keyField; // empty: the row takes no new number
        QVariantMap defaults;
    };
    // Details come before the masters whose new rows move them.
    const QList<Case> cases{
        {&dm.qryDiary, QStringLiteral("iKey"), {}},
        {&dm.qryAccCtl, QStringLiteral("iKey"), {}},
        {&dm.qryClkAcc, QStringLiteral("iKey"), {}},
        {&dm.qryCmpHall, QStringLiteral("iAllowID"), {{QStringLiteral("iKey"), 1}}},
        {&dm.qryCmpHExp, QStringLiteral("iExceptionID"), {}},
        {&dm.qryRollHExp, QStringLiteral("iExceptionID"), {}},
        {&dm.qryCmpTSub, QString(), {{QStringLiteral("iCourseID"), 5}}},
        {&dm.qryCmpTJob, QString(), {{QStringLiteral("iCourseID"), 5}}},
        {&dm.qryCmpHRes, QStringLiteral("IKey"), {{QStringLiteral("IRulId"), 7}}},
        {&dm.qryOverExp, QStringLiteral("iKey"), {{QStringLiteral("Ascheme"), QStringLiteral("Nights")}}},
        {&dm.qryEngArea, QStringLiteral("iKey"), {}},
        {&dm.qryManClk, QStringLiteral("iKey"), {}},
        {&dm.qryArchScl, QStringLiteral("iKey"), {}},
        {&dm.QryEmail, QStringLiteral("iKey"), {}},
        {&dm.qryBreak, QStringLiteral("iKey"), {}},
        {&dm.qryAllPer, QStringLiteral("iKey"), {}},
        {&dm.qryAnnRem, QStringLiteral("iKey"), {}},
        {&dm.qryComHol, QStringLiteral("ikey"), {{QStringLiteral("ICOMHOLLIST"), 9}}},
        {&dm.qryInsUni, QStringLiteral("ICLOCKID"), {}},
        {&dm.qryCmpAAll, QStringLiteral("iKey"), {{QStringLiteral("ischemeid"), 3}}},
        {&dm.qryCmpAVal, QStringLiteral("iKey"), {{QStringLiteral("ischemeid"), 3}}},
        {&dm.qryClkMode, QStringLiteral("iKey"), {}},
        {&dm.qryIDLabel, QStringLiteral("iKey"), {}},
        {&dm.QryAbsUpd, QStringLiteral("iKey"), {}},
        {&dm.qryUpdFp, QStringLiteral("iKey"), {}},
        {&dm.qryMemset, QStringLiteral("iKey"), {}},
        {&dm.qryCmpHRu, QStringLiteral("IRulId"),
         {{QStringLiteral("ISchemeId"), 1}, {QStringLiteral("ITimePerm"), 1}, {QStringLiteral("LAllowProbation"), QStringLiteral("True")}}},
        {&dm.qryCmpHSch, QStringLiteral("iSchemeID"), {{QStringLiteral("AType"), QStringLiteral("Days")}, {QStringLiteral("ICarryForward"), 0}}},
        {&dm.qryCmpASch, QStringLiteral("iSchemeID"), {{QStringLiteral("AType"), QStringLiteral("Days")}, {QStringLiteral("ICarryForward"), 0}}},
        {&dm.qryCHList, QStringLiteral("iKey"), {}},
        {&dm.qryAllRul, QStringLiteral("iKey"), {}},
    };
    // The start value is read and not assumed, so the checks depend only on the steps: from 40,
    // the first keyed row must get 41 and the next 42.
    int last = hr.scalar(QStringLiteral("select iUnique from SYSNO")).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataSet->objectName().toStdString());
        // Masters and the details they brought along are already open and keep their current row;
        // only the rest are opened here.
        if (!c.dataSet->active())
            c.dataSet->open();
        ASSERT_NO_THROW(c.dataSet->insert());
        if (!c.keyField.isEmpty()) {
            // Each new row draws the next number of the one shared counter.
            EXPECT_EQ(c.dataSet->fieldByName(c.keyField).asInteger(), last + 1);
            // Skipped for the two course details, which have no key field here, so a number drawn
            // by them would upset the next keyed case.
            ++last;
        }
        // Both sides are compared as text, so an expected integer 1 matches a field that reads as
        // "1", whatever type the driver gives the column.
        for (auto it = c.defaults.cbegin(); it != c.defaults.cend(); ++it)
            EXPECT_EQ(c.dataSet->fieldByName(it.key()).asString(), it.value().toString()) << it.key().toStdString();
        // Cancelling drops the row but does not hand its number back; the next case still expects
        // a higher one.
        c.dataSet->cancel();
    }
    // Catches numbers drawn but not shown in a key field. Of the 31 cases 29 take a number, so a
    // counter that began at 40 must end at 69.
    EXPECT_EQ(hr.scalar(QStringLiteral("select iUnique from SYSNO")).toInt(), last);

    // Without an open overtime scheme the exception takes no scheme.
    dm.qryOverTme.close();
    // Kept after the counter check, since this insert can draw a number that the loop did not
    // count.
    dm.qryOverExp.insert();
    EXPECT_TRUE(dm.qryOverExp.fieldByName(QStringLiteral("Ascheme")).isNull());
    dm.qryOverExp.cancel();
}

// Takes one scheme through insert, edit and delete with an apply after each, then saves one
// overtime scheme, and reads the audit file back. The refused save comes first because it needs
// the time before changeLog() creates the log.
TEST_P(GlobalRules, LoggedApplyWritesOneAuditLinePerChange)
{
    TdmGlobal &dm = site->globalModule();
    // Set before the changes are made, as the audit lines are later searched for this name.
    SaveCurrentUserName(QStringLiteral("clerk"));
    dm.qryCmpHSch.open();

    // Without the change log a logged dataset refuses to save.
    dm.qryCmpHSch.insert();
    dm.qryCmpHSch.fieldByName(QStringLiteral("AScheme")).setAsString(QStringLiteral("Unlogged"));
    dm.qryCmpHSch.post();
    EXPECT_THROW(Query::applyUpdates(dm.dbsGlobalHR, {&dm.qryCmpHSch}), DbError);
    EXPECT_EQ(dm.dbsGlobalHR.scalar(QStringLiteral("select count(*) from tCmpHSch")).toInt(), 0);
    // Without this the refused row would stay pending and go out with the next apply, adding a
    // scheme and an audit line that the counts below do not allow for.
    dm.qryCmpHSch.cancelUpdates();

    TLogFile &log = changeLog();
    dm.qryCmpHSch.insert();
    // Read before the apply, so the comparison below shows that the row is stored under the number
    // it got on insert.
    const int schemeId = dm.qryCmpHSch.fieldByName(QStringLiteral("iSchemeID")).asInteger();
    dm.qryCmpHSch.fieldByName(QStringLiteral("AScheme")).setAsString(QStringLiteral("Standard"));
    dm.qryCmpHSch.post();
    log.ApplyAndLog(dm.dbsGlobalHR, {&dm.qryCmpHSch});
    EXPECT_EQ(dm.dbsGlobalHR.scalar(QStringLiteral("select ISCHEMEID from tCmpHSch where ASCHEME = 'Standard'")).toInt(),
              schemeId);

    dm.qryCmpHSch.edit();
    // A new scheme starts with 0 here, which is why the audit line for this edit must show the old
    // value 0 followed by 5.
    dm.qryCmpHSch.fieldByName(QStringLiteral("ICarryForward")).setAsInteger(5);
    dm.qryCmpHSch.post();
    log.ApplyAndLog(dm.dbsGlobalHR, {&dm.qryCmpHSch});
    dm.qryCmpHSch.deleteRecord();
    log.ApplyAndLog(dm.dbsGlobalHR, {&dm.qryCmpHSch});
    EXPECT_EQ(dm.dbsGlobalHR.scalar(QStringLiteral("select count(*) from tCmpHSch")).toInt(), 0);

    // A logged dataset of Global-Prod.
    dm.qryOverTme.open();
    dm.qryOverTme.insert();
    // The apostrophe would end a quoted SQL literal early, so storing this row shows that the
    // value survives both the save and the logging.
    dm.qryOverTme.fieldByName(QStringLiteral("AScheme")).setAsString(QStringLiteral("O'Neill shift"));
    dm.qryOverTme.post();
    log.ApplyAndLog(dm.dbsGlobalProd, {&dm.qryOverTme});
    EXPECT_EQ(dm.dbsGlobalProd.scalar(QStringLiteral("select count(*) from toverTme")).toInt(), 1);

    const QStringList lines = ReadAuditFile(log.LogFileName());
    // Three lines for the scheme and one for the overtime row; the refused save must have left
    // none. It is an assertion because the checks below index into the list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("RI,")));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral(",dmGlobal,qryOverTme,"))) << lines.at(3).toStdString();
    // The order matches the order of the applies above: insert, modification, deletion.
    const QStringList kinds{QStringLiteral("RI,"), QStringLiteral("RM,"), QStringLiteral("RD,")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines.at(i).startsWith(kinds.at(i))) << lines.at(i).toStdString();
        EXPECT_TRUE(lines.at(i).contains(QStringLiteral(",clerk,"))) << lines.at(i).toStdString();
        EXPECT_TRUE(lines.at(i).contains(QStringLiteral(",dmGlobal,qryCmpHSch,"))) << lines.at(i).toStdString();
    }
    // Letter case is ignored because the field name is written differently here than in the code
    // that sets it.
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral(",ASCHEME,Standard"), Qt::CaseInsensitive));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral(",ICARRYFORWARD,0,5"), Qt::CaseInsensitive));
}

// How a failed apply ends for each update-error rule: a failed insert of these datasets is
// abandoned silently; a failed modification or deletion of the set-up datasets is reported
// in the numbered box; one of a company car reaches the caller.
TEST_P(GlobalRules, FailedUpdatesFollowTheirDatasetsRule)
{
    TdmGlobal &dm = site->globalModule();
    Database &hr = dm.dbsGlobalHR;
    TLogFile &log = changeLog();
    // Silent and Box both end in AbortError and differ only in whether a box was shown. Raised
    // lets the DbError itself through, with no box.
    enum class Outcome { Silent, Box, Raised };
    struct Case
    {
        Query *dataSet;
        QString table, keyField, keyValue, textField;
        UpdateKind kind;
        Outcome outcome;
        // Number of the expected message, read only for Box; the other outcomes carry 0.
        int message;
    };
    // Every case has a key value of its own, because the insert cases leave their stored row in
    // the table and a repeated key would make a later seeding fail.
    const QList<Case> cases{
        {&dm.qryCmpHExp, QStringLiteral("tCmpHExp"), QStringLiteral("IEXCEPTIONID"), QStringLiteral("901"),
         QStringLiteral("ADESCRIPTION"), ukModify, Outcome::Box, 4},
        {&dm.qryCmpHExp, QStringLiteral("tCmpHExp"), QStringLiteral("IEXCEPTIONID"), QStringLiteral("902"),
         QStringLiteral("ADESCRIPTION"), ukDelete, Outcome::Box, 5},
        {&dm.qryCmpHExp, QStringLiteral("tCmpHExp"), QStringLiteral("IEXCEPTIONID"), QStringLiteral("903"),
         QStringLiteral("ADESCRIPTION"), ukInsert, Outcome::Silent, 0},
        {&dm.qryCmpCur, QStringLiteral("TCurrncy"), QStringLiteral("ACurrency"), QStringLiteral("EUR"),
         QStringLiteral("ADescription"), ukModify, Outcome::Box, 4},
        {&dm.qryCmpCar, QStringLiteral("CompCar"), QStringLiteral("AREG"), QStringLiteral("01-D-1"),
         QStringLiteral("AMAKE"), ukModify, Outcome::Raised, 0},
        {&dm.qryCmpCar, QStringLiteral("CompCar"), QStringLiteral("AREG"), QStringLiteral("01-D-2"),
         QStringLiteral("AMAKE"), ukDelete, Outcome::Raised, 0},
        {&dm.qryCmpCar, QStringLiteral("CompCar"), QStringLiteral("AREG"), QStringLiteral("01-D-3"),
         QStringLiteral("AMAKE"), ukInsert, Outcome::Silent, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataSet->objectName().toStdString() + " " + c.keyValue.toStdString());
        dialogs->clear();
        // Table and column names cannot be bound as parameters, so they are put into the text,
        // while the key value is bound.
        const QString stored = QStringLiteral("insert into %1 (%2) values (:key)").arg(c.table, c.keyField);
        const QVariant key = c.keyField == QStringLiteral("IEXCEPTIONID") ? QVariant(c.keyValue.toInt()) : QVariant(c.keyValue);
        hr.execute(stored, {{QStringLiteral("key"), key}});
        // Opened afresh after the seeding, so that the row just stored is among those the dataset
        // holds.
        c.dataSet->close();
        c.dataSet->open();
        if (c.kind == ukInsert) {
            // A second row with the stored key.
            c.dataSet->insert();
            // Replaces any number drawn on insert with the stored key. The post still succeeds,
            // since it only keeps the change pending; the duplicate shows when it is applied.
            c.dataSet->fieldByName(c.keyField).setValue(key);
            c.dataSet->post();
        } else {
            // If the row were not found, the edit or deletion below would hit whichever row
            // happens to be current.
            ASSERT_TRUE(c.dataSet->locate(c.keyField, key));
            if (c.kind == ukModify) {
                c.dataSet->edit();
                c.dataSet->fieldByName(c.textField).setAsString(QStringLiteral("changed"));
                c.dataSet->post();
            } else {
                c.dataSet->deleteRecord();
            }
            // Someone else removed the row meanwhile.
            hr.execute(QStringLiteral("delete from %1 where %2 = :key").arg(c.table, c.keyField),
                       {{QStringLiteral("key"), key}});
        }
        switch (c.outcome) {
        case Outcome::Silent:
            EXPECT_THROW(log.ApplyAndLog(hr, {c.dataSet}), AbortError);
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            break;
        case Outcome::Box:
            EXPECT_THROW(log.ApplyAndLog(hr, {c.dataSet}), AbortError);
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().at(0).caption, QStringLiteral("Kestrum"));
            EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Information);
            // Only the beginning is compared, so the box may add details after the numbered
            // message. A failed modification expects message 4, a failed deletion message 5.
            EXPECT_TRUE(dialogs->boxes().at(0).text.startsWith(MessageHeading(c.message) + MessageText(c.message)))
                << dialogs->boxes().at(0).text.toStdString();
            break;
        case Outcome::Raised:
            EXPECT_THROW(log.ApplyAndLog(hr, {c.dataSet}), DbError);
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            break;
        }
        // A change that was not saved must not leave a line waiting, or the next successful apply
        // could record it.
        EXPECT_TRUE(log.Lines().isEmpty());
        // The failed change is still pending, and qryCmpHExp and qryCmpCar serve several cases, so
        // it has to go before the next one.
        c.dataSet->cancelUpdates();
        c.dataSet->close();
    }
}

// The allowance bands of one scheme may not share a service year; a post that would make
// them overlap is refused: a new band goes, an edited band gets its values back.
TEST_P(GlobalRulesOnSqlite, OverlappingAllowanceBandsAreRefused)
{
    TdmGlobal &dm = site->globalModule();
    Database &hr = dm.dbsGlobalHR;
    hr.execute(QStringLiteral("insert into tCmpHSch (ISCHEMEID, ASCHEME) values (1, 'Standard')"));
    hr.execute(QStringLiteral("insert into tCmpHSch (ISCHEMEID, ASCHEME) values (2, 'Zed')"));
    using Band = std::pair<int, int>;
    // A band runs from its first to its last service year, both included. With 0 to 5 stored, 5 to
    // 10 shares year 5 and is refused, while 6 to 10 is accepted.
    struct Case
    {
        const char *name;
        QList<Band> stored;
        int edited; // index into stored; -1: a new band
        Band posted;
        bool accepted;
    };
    // The last case shows that an edited band is not compared with its own stored values: 6 to 10
    // becomes 6 to 12, which overlaps its old self but not 0 to 5. Enclosing bands need their own
    // cases, since neither end of 0 to 20 lies inside 5 to 10.
    const QList<Case> cases{
        {"touching at an end", {{0, 5}}, -1, {5, 10}, false},
        {"adjacent", {{0, 5}}, -1, {6, 10}, true},
        {"enclosing", {{5, 10}}, -1, {0, 20}, false},
        {"enclosed", {{0, 20}}, -1, {5, 10}, false},
        {"across two", {{0, 5}, {10, 15}}, -1, {3, 12}, false},
        {"in a gap", {{0, 5}, {10, 15}}, -1, {6, 9}, true},
        {"edited into overlap", {{0, 5}, {6, 10}}, 1, {4, 10}, false},
        {"edited to enclose", {{0, 5}, {6, 10}}, 1, {0, 10}, false},
        {"edited within itself", {{0, 5}, {6, 10}}, 1, {6, 12}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        // Closed while the table is refilled; reopening the scheme below reads its bands anew.
        dm.qryCmpHSch.close();
        hr.execute(QStringLiteral("delete from tCmpHall"));
        int id = 100;
        for (const Band &b : c.stored) {
            hr.execute(QStringLiteral("insert into tCmpHall (IAllowId, IKey, IServiceFrom, IServiceTo) values (:id, 1, :f, :t)"),
                       {{QStringLiteral("id"), ++id}, {QStringLiteral("f"), b.first}, {QStringLiteral("t"), b.second}});
        }
        // A band of another scheme never counts.
        hr.execute(QStringLiteral("insert into tCmpHall (IAllowId, IKey, IServiceFrom, IServiceTo) values (99, 2, 0, 100)"));
        dm.qryCmpHSch.open();
        Query &bands = dm.qryCmpHall;
        // Holds only if scheme 1 is the current one and the bands follow it. The 0 to 100 band of
        // scheme 2 would overlap any band posted here, so counting it would make the accepted
        // cases fail.
        ASSERT_EQ(bands.recordCount(), c.stored.size());
        if (c.edited >= 0) {
            ASSERT_TRUE(bands.locate(QStringLiteral("IServiceFrom"), c.stored.at(c.edited).first));
            bands.edit();
        } else {
            // The new band takes its scheme from the current scheme row, so only its two years are
            // filled in below.
            bands.append();
        }
        bands.fieldByName(QStringLiteral("IServiceFrom")).setAsInteger(c.posted.first);
        bands.fieldByName(QStringLiteral("IServiceTo")).setAsInteger(c.posted.second);
        QList<Band> expected = c.stored;
        if (c.accepted) {
            EXPECT_NO_THROW(bands.post());
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            if (c.edited >= 0)
                expected[c.edited] = c.posted;
            else
                expected.append(c.posted);
        } else {
            EXPECT_THROW(bands.post(), AbortError);
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().at(0).text, QStringLiteral("Overlapping Allowance"));
            // A refused band must not stay behind as a pending change that a later apply would
            // save.
            EXPECT_FALSE(bands.updatesPending());
        }
        // Holds for both outcomes: after a refusal the row is no longer being edited either.
        EXPECT_EQ(bands.state(), dsBrowse);
        QList<Band> shown;
        for (bands.first(); !bands.eof(); bands.next()) {
            shown.append({bands.fieldByName(QStringLiteral("IServiceFrom")).asInteger(),
                          bands.fieldByName(QStringLiteral("IServiceTo")).asInteger()});
        }
        // Sorted on both sides because only the set of bands matters, not where an appended band
        // lands in the dataset.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

// Posts a start and an end time and checks the text fields beside them. Seconds are cut off and
// not rounded: 17:05:40 gives 17:05.
TEST_P(GlobalRulesOnSqlite, TemplateTimesAreCopiedToTheirTexts)
{
    TdmGlobal &dm = site->globalModule();
    // The parameters select the template, and for the day also the weekday, before the queries are
    // opened.
    dm.qryCmpWeek.paramByName(QStringLiteral("ATemplate")).setValue(QStringLiteral("W1"));
    dm.qryCmpDay.paramByName(QStringLiteral("ATemplate")).setValue(QStringLiteral("D1"));
    dm.qryCmpDay.paramByName(QStringLiteral("ADayOfWeek")).setValue(QStringLiteral("Monday"));
    for (Query *q : {&dm.qryCmpWeek, &dm.qryCmpDay}) {
        SCOPED_TRACE(q->objectName().toStdString());
        q->open();
        q->insert();
        q->fieldByName(QStringLiteral("ADayOfWeek")).setAsString(QStringLiteral("Monday"));
        q->fieldByName(QStringLiteral("TStart")).setAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(8, 30)));
        q->fieldByName(QStringLiteral("TEnd")).setAsDateTime(QDateTime(QDate(1899, 12, 30), QTime(17, 5, 40)));
        q->post();
        EXPECT_EQ(q->fieldByName(QStringLiteral("AStart")).asString(), QStringLiteral("08:30"));
        EXPECT_EQ(q->fieldByName(QStringLiteral("AEnd")).asString(), QStringLiteral("17:05"));
        q->edit();
        // A cleared time must empty its text as well; otherwise the old 17:05 would remain beside
        // a missing end time.
        q->fieldByName(QStringLiteral("TEnd")).clear();
        q->post();
        EXPECT_TRUE(q->fieldByName(QStringLiteral("AEnd")).asString().isEmpty());
        // Nothing was applied, so this drops the row before it reaches the database.
        q->cancelUpdates();
        q->close();
    }
}

// Replaces the module's cursor hook with a recorder and opens the course master, once with its
// detail tables in place and once with one of them missing.
TEST_P(GlobalRulesOnSqlite, CourseDetailsAreReadUnderTheHourglass)
{
    TdmGlobal &dm = site->globalModule();
    dm.dbsGlobalHR.execute(QStringLiteral("insert into tCmpTCrs (ICourseID, ACourse) values (5, 'First Aid')"));
    dm.dbsGlobalHR.execute(QStringLiteral("insert into tCmpTSub (ICourseID, ASubject) values (5, 'Burns')"));
    QList<bool> cursor;
    // Calls are noted in order, so {true, false} means the cursor went busy once and was given
    // back once.
    dm.busyCursor = [&cursor](bool busy) { cursor.append(busy); };
    dm.qryCmpTCrs.open();
    EXPECT_EQ(cursor, (QList<bool>{true, false}));
    EXPECT_EQ(dm.qryCmpTSub.recordCount(), 1);

    // A detail that cannot open still gives the cursor back.
    cursor.clear();
    // With the table gone, opening the course master fails on a detail while the cursor is busy.
    // The error must reach the caller, and the closing false must still be recorded.
    dm.dbsGlobalHR.execute(QStringLiteral("drop table tCmpTJob"));
    dm.qryCmpTCrs.close();
    EXPECT_THROW(dm.qryCmpTCrs.open(), DbError);
    EXPECT_EQ(cursor, (QList<bool>{true, false}));
}

// The suite parameter is the driver kind: the first suite runs once for each kind that
// kindVector() returns, the second only with "sqlite".
INSTANTIATE_TEST_SUITE_P(Drivers, GlobalRules, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Sqlite, GlobalRulesOnSqlite, ::testing::Values(QStringLiteral("sqlite")), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
