/*
 * Enters absences and extra leave through the real screens and checks what each save leaves in the
 * employee database: the absence, its day rows, the time bank and the balance in Master. The
 * fixture builds a site for the current year and offers one opener for each screen, helpers that
 * type and leave fields as a user does, and helpers that turn rows into short strings to compare.
 * Leaving a field matters throughout, because the screens measure, cut and fill in defaults at
 * that moment. Message boxes are answered from a queue filled beforehand. The database tests run
 * once for each database kind; the small dialogs at the end need no site.
 */
#include "Clock.h"
#include "MainWindowStart.h"
#include "UnityId.h"
#include "uBaseBas.h"
#include "uHolSettings.h"
#include "forms/fAbsDialogs.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpAbsQuick.h"
#include "DBMemo.h"
#include "uAbsDialogs.h"
#include "forms/fEmpExtra.h"
#include "forms/fNewAbsDay.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/uAbsenceEntryScreens.h"
#include "forms/uGlobalUpChoice.h"
#include "forms/Superlab.h"
#include "forms/zqSetStatesUi.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "AbsenceTestSite.h"
#include "BarClicks.h"
#include "FirstStartSite.h"
#include "HolidaySetUp.h"
#include "uLocks.h"
#include "uCmpInf.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "forms/List.h"
#include "forms/Popuplist.h"
#include "Aliases.h"
#include "ModalWindows.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"
#include "forms/MerovelNav.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::clickBarItem;

// Stored dates are date and time values, so a plain day is written as its midnight.
QDateTime at(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// "Vasselin.koGlobalUp" as the tests need it: keeps what it was given, books a copy of the
// template for the listed employees but the first (annual leave, as the template) and passes
// over E3 as locked by another user.
struct GlobalUpLog
{
    // Keyed by property name, so a property set twice shows its last value only.
    QVariantMap given;
    QStringList calls;
};

class FakeGlobalUp : public AutomationObject
{
public:
    // Registers its members under the names the program calls. The log and the database are
    // borrowed, so both must outlive each object the factory makes.
    FakeGlobalUp(GlobalUpLog *log, Database *employee)
        : m_log(log)
        , m_employee(employee)
    {
        // One setter serves all eight properties. The lambda copies the pointer name, which points
        // at a string literal and therefore stays valid after the loop.
        for (const char *name : {"IniFile", "Database", "EmployeeCount", "FutureAbsence", "Employees", "KeyField", "PartDay",
                                 "FirstDayIsPart"})
            members().setter(QLatin1String(name), [this, name](const QVariant &v) { m_log->given.insert(QLatin1String(name), v); });
        members()
            .method("OpenDatabase", [this] { m_log->calls << QStringLiteral("open"); })
            .method("CloseDatabase", [this] { m_log->calls << QStringLiteral("close"); })
            .method("GlobalUpdate",
                    [this] {
                        // Reads what the setters stored, so Employees and KeyField must be given
                        // before this call, and the template must already be in Absence because
                        // the copies are selected from it. From E1||E2||E3|| the split drops the
                        // empty part after the last separator, mid(1) drops E1, whose row is the
                        // template, and E3 is passed over: E2 alone gets a copy, with key 9000.
                        m_log->calls << QStringLiteral("update");
                        const QStringList staff = m_log->given.value(QStringLiteral("Employees")).toString().split(QStringLiteral("||"),
                                                                                                                    Qt::SkipEmptyParts);
                        int key = 9000;
                        for (const QString &s : staff.mid(1)) {
                            if (s == QLatin1String("E3"))
                                continue;
                            m_employee->execute(
                                QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost, LActive, "
                                               "IsAnnualLeave) select :s, :k, ACategory, StartDate, EndDate, DaysLost, LActive, "
                                               "IsAnnualLeave from Absence where IKey = :t"),
                                {{QStringLiteral("s"), s}, {QStringLiteral("k"), key++},
                                 {QStringLiteral("t"), m_log->given.value(QStringLiteral("KeyField"))}});
                        }
                    })
            .getter("LockedEmployees", [] { return QStringLiteral("E3||"); });
    }

private:
    GlobalUpLog *m_log;
    Database *m_employee;
};

// A site with a leave year of the current calendar year, a days scheme (1) and an hours
// scheme (2), and employees E1 (days) and E2 (hours) with allowance 20 and 3 carried over.
class AbsenceEntryTest : public absencetest::AbsenceScreenSite
{
protected:
    void SetUp() override
    {
        // The first start's user, an administrator.
        CurrentUser = user;
        // Called after the user is set, so everything the base does while building the site runs
        // under that name.
        AbsenceScreenSite::SetUp();
    }

    // Taken from the member and not from the clock, so the whole fixture keeps one year even if
    // the date changes during the run.
    int leaveYear() const override { return year; }

    void prepareSite() override
    {
        // Neither scheme counts weekends or exceptions, so a duration is in working days unless a
        // test switches weekends on.
        for (const auto &[id, type] : {std::pair{1, "Days"}, std::pair{2, "Hours"}})
            testsupport::AddHolidayScheme(*gbl, QString::fromLatin1(type),
                                          {{QStringLiteral("ISCHEMEID"), id}, {QStringLiteral("ATYPE"), QString::fromLatin1(type)},
                                           {QStringLiteral("LINCLUDEWEEKENDS"), QStringLiteral("False")},
                                           {QStringLiteral("LINCLUDEEXCEPTIONS"), QStringLiteral("False")}});
        // Each employee starts with 20 allowed and 3 carried over, so LeaveRemaining counts from
        // 23 in the expectations below. The 37.5 contractual hours stand for a day of 7.5. E3 is
        // on the days scheme like E1.
        for (const auto &[staff, scheme] : {std::pair{"E1", 1}, std::pair{"E2", 2}, std::pair{"E3", 1}})
            testsupport::TestSite::insertRow(emp(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)},
                                              {QStringLiteral("Surname"), QStringLiteral("Byrne")},
                                              {QStringLiteral("Forenames"), QStringLiteral("Pat")},
                                              {QStringLiteral("ISchemeId"), scheme}, {QStringLiteral("ContractualHours"), 37.5},
                                              {QStringLiteral("LeaveAllowance"), 20.0}, {QStringLiteral("nExtraDays"), 0.0},
                                              {QStringLiteral("LeaveTaken"), 0.0}, {QStringLiteral("LeaveCF"), 3.0},
                                              {QStringLiteral("DateOfJoin"), at(QDate(2020, 1, 1))}});
        // Choosing this category ticks the deduction from the leave allowance and fills in the
        // reason Rest; both turn up again in the expected rows.
        testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Annual"),
                                        {{QStringLiteral("LAnnual"), QStringLiteral("True")}, {QStringLiteral("LService"), QStringLiteral("True")},
                                         {QStringLiteral("NDuration"), 0.0}, {QStringLiteral("AReason"), QStringLiteral("Rest")}});
    }

    // A QPointer turns null when its form is destroyed, so a screen that closed and deleted
    // itself, or was never opened, is simply deleted as null.
    void closeScreens() override
    {
        delete extra.data();
        delete quick.data();
        delete screen.data();
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return emp().scalar(sql, params); }
    // A column name cannot be bound as a parameter, so it is put into the text, while the staff
    // number is bound. Pass column names written in the test only.
    double master(const char *column, const QString &staff = QStringLiteral("E1"))
    {
        return value(QStringLiteral("select %1 from Master where StaffNo = :s").arg(QLatin1String(column)), {{QStringLiteral("s"), staff}})
            .toDouble();
    }
    int count(const QString &table) { return value(QStringLiteral("select count(*) from ") + table).toInt(); }
    // Joins every box since the last clear. Comparing the whole string therefore also proves that
    // no other box came up, while contains and endsWith allow for earlier ones.
    QString boxes() const
    {
        QStringList texts;
        for (const auto &b : dialogs->boxes())
            texts << b.text;
        return texts.join(QLatin1Char('|'));
    }

    // The page opens on the current employee of the shared list, so the list is moved first. Boxes
    // raised while opening are dropped, so that a test sees only its own.
    TfrmEmpExtra &openExtra(const QString &staffNo = QStringLiteral("E1"))
    {
        dts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
        extra = new TfrmEmpExtra;
        extra->show();
        QApplication::processEvents();
        dialogs->clear();
        return *extra;
    }

    // Add comes first, since it starts the insert that the fields write into. Without a valid date
    // the page's own date stays.
    void addExtra(TfrmEmpExtra &f, const QString &amount, const QDate &dated = QDate())
    {
        f.cmdAdd->click();
        f.edtExtra->enterText(amount);
        if (dated.isValid())
            f.dtpExtra->enterDate(dated);
        f.cmdSave->click();
    }

    // The rules' dialog callbacks are emptied before the form is shown, so that a save in a test
    // is not held up by one of their questions. The openers share one employee list, so opening
    // another screen also moves the current employee.
    TfrmEmpAbsQuick &openQuick(const QString &staffNo = QStringLiteral("E1"))
    {
        dts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
        quick = new TfrmEmpAbsQuick;
        quick->rules().dialogs = {};
        quick->show();
        QApplication::processEvents();
        dialogs->clear();
        return *quick;
    }

    // Gives the full absence screen in browse; a test has to press Add itself, where quick entry
    // opens already in insert.
    TfrmEmpAbs &openAbsences(const QString &staffNo = QStringLiteral("E1"))
    {
        dts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
        screen = new TfrmEmpAbs;
        screen->rules().dialogs = {};
        screen->show();
        QApplication::processEvents();
        dialogs->clear();
        return *screen;
    }

    // One string per absence in date order, for example 29/12-31/12 Annual Rest True True Days
    // Family visit: the dates, category, reason, leave and service flags, unit and notes. The year
    // is left out, so two absences a year apart would read alike.
    QStringList splitRows()
    {
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("select StartDate, EndDate, ACategory, AReason, IsAnnualLeave, LService, "
                                                         "AType, MNotes from Absence order by StartDate"));
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char('-')
                    + r.value(1).toDateTime().date().toString(QStringLiteral("dd/MM")) + QLatin1Char(' ') + r.value(2).toString()
                    + QLatin1Char(' ') + r.value(3).toString() + QLatin1Char(' ') + r.value(4).toString() + QLatin1Char(' ')
                    + r.value(5).toString() + QLatin1Char(' ') + r.value(6).toString() + QLatin1Char(' ') + r.value(7).toString();
        return rows;
    }

    // Types one absence into the absence screen's edit page.
    void typeAbsence(TfrmEmpAbs &f, const QString &category, const QDate &start, const QDate &end)
    {
        // Each box is entered and left because the screen reacts to the leaving: the category
        // brings its defaults and the dates are measured. The category goes first, so the dates
        // entered after it have the last word.
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(category);
        testsupport::leave(f.edtCategory);
        testsupport::focusIn(f.dtpStartDate);
        f.dtpStartDate->enterDate(start);
        testsupport::leave(f.dtpStartDate);
        testsupport::focusIn(f.dtpEndDate);
        f.dtpEndDate->enterDate(end);
        testsupport::leave(f.dtpEndDate);
    }

    // One string per absence, such as E1=2 for two days or hours lost, ordered by employee and
    // then by date.
    QStringList absences()
    {
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("select StaffNo, DaysLost from Absence order by StaffNo, StartDate"));
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toDouble());
        return rows;
    }

    // E1 works a week template of 09:00-17:00 days, on the first `workDays` days of the week.
    void giveWeekTemplate(int workDays)
    {
        // The list runs from Monday, so 4 gives Monday to Thursday. The template starts four weeks
        // before the Monday the tests use, so it is in force on every day they book.
        QList<bool> days;
        for (int d = 0; d < 7; ++d)
            days << (d < workDays);
        absencetest::giveWeekTemplate(*gbl, *dts, *empCom->zqLogFile, QStringLiteral("E1"), QStringLiteral("Office"), monday().addDays(-28), days);
    }

    // A Monday of the current leave year.
    QDate monday() const
    {
        // Starts at 1 March and takes at most six steps, so the result lies between 1 and 7 March,
        // well away from the ends of the leave year.
        QDate d(year, 3, 1);
        while (d.dayOfWeek() != Qt::Monday)
            d = d.addDays(1);
        return d;
    }

    // Fixed when the fixture is built. A test that sets the clock later still gets its dates in
    // this year.
    const int year = wallclock::today().year();
    const QString user = GetWindowsUserName();
    QPointer<TfrmEmpExtra> extra;
    QPointer<TfrmEmpAbsQuick> quick;
    QPointer<TfrmEmpAbs> screen;
};

// --- Extra leave ------------------------------------------------------------------------------------

TEST_P(AbsenceEntryTest, ExtraLeaveOfTheLeaveYearChangesTheBalanceOnSaveAndOnDelete)
{
    // Follows one balance through two additions, one that must not count and a delete. Remaining
    // is 20 + 3 + extra: 1.5 and 2 give 26.5, and taking the 2 away again gives 24.5.
    TfrmEmpExtra &f = openExtra();
    EXPECT_EQ(f.lblUnits->text(), QStringLiteral("Days"));
    addExtra(f, QStringLiteral("1.5"));
    EXPECT_EQ(value(QStringLiteral("select ABy from ExtraDays")).toString(), user) << boxes().toStdString();
    EXPECT_EQ(value(QStringLiteral("select DOn from ExtraDays")).toDateTime().date(), wallclock::today());
    addExtra(f, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(master("nExtraDays"), 3.5);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 26.5);
    // Extra leave of the previous leave year counts there, not now.
    addExtra(f, QStringLiteral("4"), QDate(year - 1, 6, 1));
    // The third row is stored, yet the balance stays at 3.5: a row counts by its date, not by its
    // existence.
    EXPECT_EQ(count(QStringLiteral("ExtraDays")), 3);
    EXPECT_DOUBLE_EQ(master("nExtraDays"), 3.5);
    // A delete recomputes the balance too.
    Query &q = dmEmpHst->qryEmpExtra;
    // The delete works on the current record, so the row of 2 has to be found first.
    ASSERT_TRUE(q.locate(QStringLiteral("NExtra"), 2.0));
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("ExtraDays")), 2) << boxes().toStdString();
    EXPECT_DOUBLE_EQ(master("nExtraDays"), 1.5);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 24.5);
    // The page is still open here, so a lock must be given back with each save and delete, not
    // only when the page closes.
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);
}

TEST_P(AbsenceEntryTest, ExtraLeaveThatFailsToSaveWritesNothingAndKeepsWhatWasTyped)
{
    // Two failures, one before the database is reached and one in its last write. In both the
    // insert stays open with the typed amount, so the user can simply save again.
    TfrmEmpExtra &f = openExtra(QStringLiteral("E2"));
    EXPECT_EQ(f.lblUnits->text(), QStringLiteral("Hours"));
    f.cmdAdd->click();
    // Only a growing number of boxes is asked for, as the wrong amount is refused on entry and
    // again on the save.
    const qsizetype before = dialogs->boxes().size();
    EXPECT_FALSE(f.edtExtra->enterText(QStringLiteral("lots")));
    f.cmdSave->click();
    EXPECT_GT(dialogs->boxes().size(), before);
    EXPECT_EQ(f.edtExtra->text(), QStringLiteral("lots"));
    EXPECT_EQ(dmEmpHst->qryEmpExtra.state(), dsInsert);
    EXPECT_EQ(count(QStringLiteral("ExtraDays")), 0);

    // The balance is the save's last write: when it fails, the row is not stored either.
    dts->qryEmpDts.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("disk full")); };
    // The balance update throws from here on. The extra row is written before it, so finding
    // ExtraDays empty shows that both writes share one transaction.
    f.edtExtra->enterText(QStringLiteral("7.5"));
    f.cmdSave->click();
    EXPECT_TRUE(boxes().contains(QStringLiteral("disk full")));
    EXPECT_EQ(count(QStringLiteral("ExtraDays")), 0);
    EXPECT_DOUBLE_EQ(master("nExtraDays", QStringLiteral("E2")), 0.0);
    EXPECT_NE(dmEmpHst->qryEmpExtra.state(), dsBrowse);
    // The amount had already been taken by the field before the save failed, so it comes back with
    // two decimals and not as typed.
    EXPECT_EQ(f.edtExtra->text(), QStringLiteral("7.50"));

    // Puts back the handler that writes and logs the record. The next save succeeds without
    // anything being typed again.
    dts->qryEmpDts.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(*dmEmpCom->zqLogFile, ds, kind); };
    f.cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("ExtraDays")), 1) << boxes().toStdString();
    EXPECT_DOUBLE_EQ(master("nExtraDays", QStringLiteral("E2")), 7.5);
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);
}

TEST_P(AbsenceEntryTest, TheMainWindowsExtraLeaveItemOpensThePage)
{
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceEntryScreens();
    auto window = std::make_unique<TfrmMainForm>();
    window->show();
    // Rights and window state are set by hand here, after which the item can be chosen; the
    // employee is chosen last, since the page opens on that one.
    window->Rights()->LoadStates();
    SetMainFormState(1);
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E1"));
    testsupport::chooseMenuItem(window->menuBar(), window->MenuItemByName(QStringLiteral("MnuExtraDays")));
    QApplication::processEvents();
    TfrmEmpExtra *screen = nullptr;
    // The page is made by the command, so it has to be looked for among the child windows. The
    // local name hides the fixture's screen, and the page is destroyed with the window, not by
    // closeScreens.
    for (QMdiSubWindow *frame : window->MDIArea()->subWindowList()) {
        if (auto *s = qobject_cast<TfrmEmpExtra *>(frame->widget()))
            screen = s;
    }
    ASSERT_NE(screen, nullptr) << boxes().toStdString();
    addExtra(*screen, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 25.0) << boxes().toStdString();
    window.reset();
    TfrmMainForm::ClearRegistrations();
}

// --- Absence detail entry ------------------------------------------------------------------------------

// The dialog for an employee on a day, as the opener prepares it.
std::unique_ptr<TfrmNewAbsDay> detailEntry(Query &list, const QString &staffNo, const QDate &day, int key = 0,
                                           const QString &rights = QString())
{
    // Key 0 means a new absence. The employee, key and rights are set before the day and before
    // LoadAbsence, which needs them to find the stored absence and to decide on the Delete button.
    list.locate(QStringLiteral("StaffNo"), staffNo);
    auto dialog = std::make_unique<TfrmNewAbsDay>();
    dialog->EmployeeNo = staffNo;
    dialog->AbsenceKey = key;
    dialog->UserRights = rights;
    dialog->SetDay(day);
    if (key != 0)
        dialog->LoadAbsence();
    // Shown as its opener shows it; the keyboard focus moves only in the active window.
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QApplication::processEvents();
    return dialog;
}

// A click into the picker, a date chosen there, and on to the next control: the picker's exit
// step runs as it does for the user.
void enterPicker(QDateTimeEdit *picker, const QDateTime &at)
{
    testsupport::focusIn(picker);
    picker->setDateTime(at);
    testsupport::leave(picker);
}

void enterPicker(QDateTimeEdit *picker, const QDate &on)
{
    // Changes the day only; the time shown in the picker is kept, since it counts when the
    // employee has a week template.
    enterPicker(picker, QDateTime(on, picker->time()));
}

// The picker left as it is.
void leavePicker(QDateTimeEdit *picker)
{
    // Leaving without a change is enough to make the dialog propose a duration, and the tests use
    // it for just that.
    testsupport::focusIn(picker);
    testsupport::leave(picker);
}

// Text typed into a list box that takes typed text, over what it showed.
void typeInto(QComboBox *box, const QString &text)
{
    // The old text is selected so that the keys replace it. The box is not left afterwards, so
    // what follows in the dialog must come from the text itself.
    testsupport::focusIn(box);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
}

// Books one day, stretches it to two and deletes it. After each step the absence, its day rows and
// the balance must agree.
TEST_P(AbsenceEntryTest, DetailEntryBooksEditsAndDeletesAnAbsence)
{
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday());
    EXPECT_FALSE(d->cmdDelete->isVisibleTo(d.get()));
    typeInto(d->cboCategory, QStringLiteral("Annual"));
    EXPECT_TRUE(d->cbxLeave->isChecked());
    EXPECT_EQ(d->cboReason->currentText(), QStringLiteral("Rest"));
    // Nothing proposed until a picker is left.
    d->cmdOk->click();
    // The duration is still empty, so OK is refused. The comparison is with the whole text, so
    // this is also the only box.
    EXPECT_EQ(boxes(), QStringLiteral("Duration value must be a float - Please change it"));
    leavePicker(d->dtpEnd);
    // On the days scheme the duration is in days and the other box shows the same time in hours, 1
    // day being 7.5.
    EXPECT_EQ(d->edtDuration->text(), QStringLiteral("1.00"));
    EXPECT_EQ(d->edtOther->text(), QStringLiteral("7.50"));
    d->cmdOk->click();
    ASSERT_EQ(d->result(), TfrmNewAbsDay::Saved) << boxes().toStdString();
    // A new absence gets its key with the save; it is kept here to open the same absence again. On
    // each later assignment the new dialog is built before the old one is destroyed.
    const int key = d->AbsenceKey;
    EXPECT_NE(key, 0);
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E1=1")});
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NHours from Absence")).toDouble(), 7.5);
    EXPECT_EQ(value(QStringLiteral("select AType from Absence")).toString(), QStringLiteral("Days"));
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 1.0);

    // Edited: a longer absence rebuilds its day rows.
    d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday(), key);
    // A stored duration is shown as 1, while a proposed one is shown as 1.00.
    EXPECT_EQ(d->edtDuration->text(), QStringLiteral("1"));
    EXPECT_EQ(d->cboCategory->currentText(), QStringLiteral("Annual"));
    enterPicker(d->dtpEnd, monday().addDays(1));
    d->cmdOk->click();
    ASSERT_EQ(d->result(), TfrmNewAbsDay::Saved) << boxes().toStdString();
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E1=2")});
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 2);
    // 2 and not 3: the edit replaces the day already counted instead of adding the new duration to
    // it.
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 2.0);

    // Delete: only with full rights; it takes the day rows and the balance with it.
    EXPECT_FALSE(detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday(), key, QStringLiteral("READ"))->cmdDelete->isVisibleTo(nullptr));
    // The rights are given in lower case and are accepted. isHidden asks for the button's own
    // setting, independent of its window.
    d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday(), key, QStringLiteral("full"));
    EXPECT_FALSE(d->cmdDelete->isHidden());
    dialogs->enqueue(DialogService::Yes);
    d->cmdDelete->click();
    // A delete closes the dialog with the same result as a save, so a caller has to look at
    // AbsenceDeleted to tell them apart.
    EXPECT_EQ(d->result(), TfrmNewAbsDay::Saved);
    EXPECT_TRUE(d->AbsenceDeleted);
    EXPECT_EQ(count(QStringLiteral("Absence")), 0);
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 0);
    EXPECT_DOUBLE_EQ(master("LeaveTaken"), 0.0);
    EXPECT_DOUBLE_EQ(master("LeaveRemaining"), 23.0);
}

TEST_P(AbsenceEntryTest, DetailEntryNamesTheAbsenceColumnsFromTheDictionary)
{
    // The user renames a column's caption (a double click on it); the dialog names the column
    // so from then on.
    {
        // The first dialog lives in its own block, so it is gone before the second is built and
        // the caption can only come from what was stored.
        auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday());
        auto *category = d->findChild<TSuperLabel *>(QStringLiteral("lblACategory"));
        ASSERT_NE(category, nullptr);
        // The label's link to the dictionary; without it the double click would have no column to
        // rename, so the test stops here with its reason.
        ASSERT_FALSE(category->FieldNo.isEmpty()) << "the site's dictionary has no row for the column";
        dialogs->enqueue(QStringLiteral("Kind of Absence"));
        QTest::mouseDClick(category, Qt::LeftButton);
        EXPECT_EQ(category->text(), QStringLiteral("Kind of Absence"));
        // Cancelled on purpose: the rename is stored at once and does not depend on saving the
        // absence.
        d->cmdCancel->click();
    }
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday());
    auto *category = d->findChild<TSuperLabel *>(QStringLiteral("lblACategory"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->text(), QStringLiteral("Kind of Absence"));
    // The other columns keep the names they had.
    EXPECT_EQ(d->findChild<TSuperLabel *>(QStringLiteral("lblAReason"))->text(), QStringLiteral("Reason"));
}

TEST_P(AbsenceEntryTest, DetailEntryProposesTheDurationFromTheScheme)
{
    struct Case
    {
        const char *staff;
        double contractual;
        bool weekends;
        const char *duration, *other;
    };
    // E1 is on days and E2 on hours, so the two figures change places. 37.5 over five days gives
    // 7.5 hours; with no contractual hours a day counts as 8; with weekends included 35 is spread
    // over seven days and gives 5.
    for (const Case &c : {Case{"E1", 37.5, false, "1.00", "7.50"}, Case{"E1", 0, false, "1.00", "8.00"},
                          Case{"E2", 37.5, false, "7.50", "1.00"}, Case{"E2", 35, true, "5.00", "1.00"}}) {
        SCOPED_TRACE(c.staff);
        emp().execute(QStringLiteral("update Master set ContractualHours = :h where StaffNo = :s"),
                      {{QStringLiteral("h"), c.contractual}, {QStringLiteral("s"), QLatin1String(c.staff)}});
        // Both schemes are changed, so the setting applies whichever one the employee is on.
        for (int scheme : {1, 2})
            testsupport::EditHolidayScheme(*gbl, scheme, {{QStringLiteral("LINCLUDEWEEKENDS"), c.weekends ? QStringLiteral("True") : QStringLiteral("False")}});
        // Master was changed by a direct statement behind the open list. It is opened again, or
        // the dialog would still be given the hours of the case before.
        dts->qryEmpDts.close();
        dts->qryEmpDts.open();
        auto d = detailEntry(dts->qryEmpDts, QLatin1String(c.staff), monday());
        leavePicker(d->dtpStart);
        EXPECT_EQ(d->edtDuration->text(), QLatin1String(c.duration));
        EXPECT_EQ(d->edtOther->text(), QLatin1String(c.other));
    }
}

// An employee with a week template: the absence is measured against the template's own days
// and times (two whole days and a morning of 09:00-17:00 days), not as working days.
TEST_P(AbsenceEntryTest, DetailEntryMeasuresAgainstTheEmployeesWeekTemplate)
{
    // Monday 09:00 to Wednesday 13:00 is two whole days of 8 hours and 4 hours of the third: 2.5
    // days and 20 hours. With the contractual 7.5 hours a day the second figure would come out
    // lower.
    const QDate first = monday();
    giveWeekTemplate(5);
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), first);
    enterPicker(d->dtpStart, QDateTime(first, QTime(9, 0)));
    enterPicker(d->dtpEnd, QDateTime(first.addDays(2), QTime(13, 0)));
    EXPECT_EQ(d->edtDuration->text(), QStringLiteral("2.50")); // days
    EXPECT_EQ(d->edtOther->text(), QStringLiteral("20.00"));   // hours
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxes().toStdString();
}

// The absence screen measures a typed absence against the employee's week template too: a
// Monday-to-Friday absence of an employee who works Monday to Thursday lasts four days, and
// has a day row for each of the four, so the rows add up to the duration.
TEST_P(AbsenceEntryTest, TheAbsenceScreenMeasuresAgainstTheEmployeesWeekTemplate)
{
    giveWeekTemplate(4);
    TfrmEmpAbs &f = openAbsences();
    f.cmdAdd->click();
    typeAbsence(f, QStringLiteral("Annual"), monday(), monday().addDays(4));
    // Read from the open record before the save, so the duration was worked out when the end date
    // was left.
    EXPECT_EQ(hst->qryEmpAbs.fieldByName(QStringLiteral("DaysLost")).asFloat(), 4.0) << boxes().toStdString();
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E1=4")});
    QStringList days;
    for (const QVariantList &r : emp().select(QStringLiteral("select DDate, NDuration from tAbsDate order by DDate")).rows)
        days << r.value(0).toDateTime().date().toString(QStringLiteral("ddd")) + QLatin1Char('=') + QString::number(r.value(1).toDouble());
    EXPECT_EQ(days, (QStringList{QStringLiteral("Mon=1"), QStringLiteral("Tue=1"), QStringLiteral("Wed=1"), QStringLiteral("Thu=1")}));
}

// The dates typed as users type them, over what the pickers show ("11/3/2025", or with the
// year's two digits), each taken on leaving the picker and measured at once.
TEST_P(AbsenceEntryTest, DetailEntryTakesTypedDates)
{
    const QDate first = monday();
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), first);
    // The cases run on one dialog, each starting from the dates the last one left. Monday to
    // Wednesday is 3 days; moving the start to Tuesday keeps the end and leaves 2.
    const struct
    {
        QDateTimeEdit *picker;
        QString typed;
        QDate start, end;
        const char *duration;
    } cases[] = {
        {d->dtpEnd, first.addDays(2).toString(QStringLiteral("d/M/yyyy")), first, first.addDays(2), "3.00"},
        {d->dtpStart, first.addDays(1).toString(QStringLiteral("dd/MM/yy")), first.addDays(1), first.addDays(2), "2.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        testsupport::focusIn(c.picker);
        // The keys go in without selecting or clearing first, so the picker itself must let typed
        // text replace the date it shows.
        QTest::keyClicks(c.picker, c.typed);
        testsupport::leave(c.picker);
        EXPECT_EQ(d->dtpStart->date(), c.start);
        EXPECT_EQ(d->dtpEnd->date(), c.end);
        EXPECT_EQ(d->edtDuration->text(), QLatin1String(c.duration));
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxes().toStdString();
}

TEST_P(AbsenceEntryTest, DetailEntryCutsAtTheLeaveYearEndAndFollowsTheStart)
{
    // Picked on the calendar or entered: the end is cut when the box is left, never when its
    // calendar opens.
    std::unique_ptr<TfrmNewAbsDay> d;
    // Each round gets a new dialog, and the one from the last round is used after the loop; that
    // is why it is declared outside.
    for (const bool picked : {true, false}) {
        SCOPED_TRACE(picked ? "picked on the calendar" : "entered");
        d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), QDate(year, 12, 30));
        dialogs->clear();
        if (picked) {
            testsupport::pickOnCalendar(d->dtpEnd, QDate(year + 1, 1, 2));
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxes().toStdString();
            // The picked 2 January still stands here. Only leaving the box cuts it to 31 December,
            // with one message.
            EXPECT_EQ(d->dtpEnd->date(), QDate(year + 1, 1, 2));
            testsupport::leave(d->dtpEnd);
        } else {
            enterPicker(d->dtpEnd, QDate(year + 1, 1, 2));
        }
        EXPECT_EQ(d->dtpEnd->date(), QDate(year, 12, 31));
        EXPECT_EQ(dialogs->boxes().size(), 1);
    }
    // A start after the leave-year end is accepted as it is.
    dialogs->clear();
    // The start goes first: once it lies in the next year, the old year's end is no limit for the
    // end date any more, and 6 January stays without a message.
    enterPicker(d->dtpStart, QDate(year + 1, 1, 5));
    enterPicker(d->dtpEnd, QDate(year + 1, 1, 6));
    EXPECT_EQ(d->dtpEnd->date(), QDate(year + 1, 1, 6));
    // A start moved past the end takes the end with it; without a week template the time stays.
    enterPicker(d->dtpStart, QDateTime(QDate(year + 1, 1, 9), QTime(9, 0)));
    EXPECT_EQ(d->dtpEnd->dateTime(), QDateTime(QDate(year + 1, 1, 9), QTime(9, 0)));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxes().toStdString();
}

TEST_P(AbsenceEntryTest, DetailEntryRefusesBadInputAndAFailedSaveWritesNothing)
{
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday());
    leavePicker(d->dtpEnd);
    d->cbxTimeBank->setChecked(true);
    d->memNotes->setPlainText(QStringLiteral("Swapped shift"));
    struct Case
    {
        std::function<void()> type;
        QString message;
    };
    // The cases build on each other, so their order matters. Each one mends what the last was
    // refused for and brings in the next fault: no number, then leave together with the time bank,
    // then no category, then a duration of 0.
    const QList<Case> cases{
        {[&] { d->edtDuration->setText(QStringLiteral("one")); }, QStringLiteral("Duration value must be a float - Please change it")},
        {[&] { d->edtDuration->setText(QStringLiteral("1")); d->cbxLeave->setChecked(true); },
         QStringLiteral("You cannot deduct from both leave allowance and the time bank.")},
        {[&] { d->cbxLeave->setChecked(false); }, QStringLiteral("You Must Select a Category")},
        {[&] { d->cboCategory->setCurrentText(QStringLiteral("Lieu")); d->edtDuration->setText(QStringLiteral("0")); },
         MessageHeading(190) + MessageText(190)}};
    for (const Case &c : cases) {
        dialogs->clear();
        c.type();
        d->cmdOk->click();
        EXPECT_EQ(boxes(), c.message);
        // 0 means that the dialog has not been closed.
        EXPECT_EQ(d->result(), 0);
    }
    EXPECT_EQ(d->memNotes->toPlainText(), QStringLiteral("Swapped shift"));
    d->edtDuration->setText(QStringLiteral("1"));

    // The balance is the save's last write: when it fails, nothing is stored.
    dts->qryEmpDts.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("disk full")); };
    // The category, duration and time bank tick are all valid now, so the failing balance update
    // is the only thing left to stop the save. All three tables must be empty, which takes one
    // transaction around every write.
    dialogs->clear();
    d->cmdOk->click();
    EXPECT_TRUE(boxes().contains(QStringLiteral("disk full")));
    EXPECT_EQ(d->result(), 0);
    for (const char *table : {"Absence", "tAbsDate", "CarryFor"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;
    EXPECT_EQ(d->edtDuration->text(), QStringLiteral("1"));

    // With the usual handler back the same dialog saves as it stands, which shows that the failed
    // attempt left nothing half done in it.
    dts->qryEmpDts.onUpdateRecord = [](Query &ds, UpdateKind kind) { return LogAndApplyUpdate(*dmEmpCom->zqLogFile, ds, kind); };
    d->cmdOk->click();
    ASSERT_EQ(d->result(), TfrmNewAbsDay::Saved) << boxes().toStdString();
    EXPECT_EQ(count(QStringLiteral("tAbsDate")), 1);
    // The time bank is kept in hours with time taken as a minus: one day is -7.5. The row is tied
    // to the absence by its key and takes over the notes, which end in a line break there.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select LAmount from CarryFor")).toDouble(), -7.5);
    EXPECT_EQ(value(QStringLiteral("select IHolKey from CarryFor")).toInt(), d->AbsenceKey);
    EXPECT_EQ(value(QStringLiteral("select MNotes from CarryFor")).toString(), QStringLiteral("Swapped shift\n"));
}

TEST_P(AbsenceEntryTest, DetailEntryListsDefaultsRulesAndDayRowsFollowTheSetUp)
{
    // The categories of a type come from a list named popCategory_ with the type's name after it.
    // Back is added after Flu but shown before it, so the boxes sort their entries.
    Database &hr = gbl->dbsGlobalHR;
    for (const auto &[list, entry] : {std::pair{"Absence Type", "Sick"}, std::pair{"popCategory_Sick", "Flu"},
                                      std::pair{"popCategory_Sick", "Back"}, std::pair{"Absence Reason", "Rest"}})
        AddPickEntry(hr, QLatin1String(list), QLatin1String(entry));
    auto items = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    auto d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday());
    // The site's own types and the one the user added; the categories depend on the type chosen.
    EXPECT_EQ(items(d->cboType), (QStringList{QStringLiteral("Absence"), QStringLiteral("Holiday"), QStringLiteral("Off-Site Work"),
                                              QStringLiteral("Sick")}));
    // No type is chosen yet, so there is no list to read from.
    EXPECT_EQ(items(d->cboCategory), QStringList());
    typeInto(d->cboType, QStringLiteral("Sick"));
    EXPECT_EQ(items(d->cboCategory), (QStringList{QStringLiteral("Back"), QStringLiteral("Flu")}));

    // A category without defaults leaves what was there.
    d->cbxService->setChecked(true);
    // Values that a category with defaults would be able to overwrite; Flu has none, so all three
    // must stand.
    d->cboReason->setCurrentText(QStringLiteral("Mine"));
    d->edtAddCost->setValue(5);
    typeInto(d->cboCategory, QStringLiteral("Flu"));
    EXPECT_TRUE(d->cbxService->isChecked());
    EXPECT_EQ(d->cboReason->currentText(), QStringLiteral("Mine"));
    EXPECT_DOUBLE_EQ(d->edtAddCost->value(), 5.0);

    // A paid-leave rule asks for the pay; its Cancel keeps the figures there were.
    testsupport::AddPaidLeaveRule(*gbl, 1, QStringLiteral("Flu"));
    // Counts the questions and answers as if Cancel had been pressed. It is set on this one
    // dialog, so the dialog opened further down needs its own.
    int asked = 0;
    d->rules().rules.dialogs.confirmPay = [&asked](vasselin::TAbsConfModel &, const QList<vasselin::GlobalUpdateUi::EarlierAbsence> &,
                                                   const QString &) {
        ++asked;
        return false;
    };
    leavePicker(d->dtpEnd);
    d->cmdOk->click();
    ASSERT_EQ(d->result(), TfrmNewAbsDay::Saved) << boxes().toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select DaysLost from Absence")).toDouble(), 1.0);
    // The cancelled question does not stop the save: the absence is stored with its one day and no
    // pay deducted.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NPayDed from Absence")).toDouble(), 0.0);

    // An edit that keeps the duration keeps the day rows as they are.
    emp().execute(QStringLiteral("update tAbsDate set NDuration = 0.5"));
    // The key is read from the old dialog before the assignment replaces it. The day row was set
    // to 0.5 directly, so a rebuild would put it back to 1 and be noticed.
    d = detailEntry(dts->qryEmpDts, QStringLiteral("E1"), monday(), d->AbsenceKey);
    d->rules().rules.dialogs = {};
    d->cboReason->setCurrentText(QStringLiteral("Rest"));
    d->cmdOk->click();
    ASSERT_EQ(d->result(), TfrmNewAbsDay::Saved) << boxes().toStdString();
    EXPECT_EQ(value(QStringLiteral("select AReason from Absence")).toString(), QStringLiteral("Rest"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select NDuration from tAbsDate")).toDouble(), 0.5);
}

TEST_P(AbsenceEntryTest, DetailEntryOpensForAStaffNumber)
{
    // An unknown staff number is turned down before a dialog opens, so no answer has to be
    // prepared for it.
    EXPECT_EQ(ShowAbsenceDetailEntry(nullptr, QStringLiteral("X9"), monday()), TfrmNewAbsDay::Cancelled);
    EXPECT_TRUE(boxes().endsWith(MessageText(27)));
    // The call further down blocks in the dialog's own event loop, and this shot runs there. It is
    // therefore set before the call.
    QTimer::singleShot(0, [this] {
        auto *d = qobject_cast<TfrmNewAbsDay *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("E3 Pat Byrne"));
        leavePicker(d->dtpEnd);
        typeInto(d->cboCategory, QStringLiteral("Lieu"));
        d->cmdOk->click();
        // A refused save leaves the dialog open, and the call would never return. Cancelling lets
        // the test go on and fail on the result instead.
        if (d->isVisible())
            d->cmdCancel->click();
    });
    // The number is typed in lower case, but the absence is stored under E3.
    EXPECT_EQ(ShowAbsenceDetailEntry(nullptr, QStringLiteral("e3"), monday()), TfrmNewAbsDay::Saved) << boxes().toStdString();
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E3=1")});
}

// --- Global insert --------------------------------------------------------------------------------------

TEST_P(AbsenceEntryTest, AGlobalInsertBooksTheChosenEmployeesAndNamesThoseItPassedOver)
{
    // Declared before the factory, so the log outlives the objects that write to it.
    GlobalUpLog log;
    automation::ScopedFactory library(QStringLiteral("Vasselin.koGlobalUp"),
                                      [&] { return std::make_shared<FakeGlobalUp>(&log, &emp()); });
    // Opened on E2 although E1 is first in the list below: the insert goes by the chosen
    // employees, not by the one on screen.
    TfrmEmpAbs &f = openAbsences(QStringLiteral("E2"));
    // What the base's global-insert dialog leaves when employees were chosen.
    f.cmdAdd->click();
    // Comes after Add, since it turns the insert already open into a global one.
    f.BeginGlobalInsert({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")});
    typeAbsence(f, QStringLiteral("Annual"), monday(), monday().addDays(1));
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    EXPECT_EQ(log.given.value(QStringLiteral("Employees")).toString(), QStringLiteral("E1||E2||E3||"));
    EXPECT_EQ(log.given.value(QStringLiteral("EmployeeCount")).toInt(), 3);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("open"), QStringLiteral("update"), QStringLiteral("close")}));
    const int key = emp().scalar(QStringLiteral("select IKey from Absence where StaffNo = 'E1'")).toInt();
    // The key handed over is that of E1's stored absence, so the screen saves the first employee
    // itself and the library copies from that row to the others.
    EXPECT_EQ(log.given.value(QStringLiteral("KeyField")).toInt(), key);
    EXPECT_EQ(absences(), (QStringList{QStringLiteral("E1=2"), QStringLiteral("E2=2")}));
    // The first employee's absence went through every step of a save.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from tAbsDate where IAbsNo = :k"), {{QStringLiteral("k"), key}}).toInt(), 2);
    EXPECT_FALSE(emp().scalar(QStringLiteral("select TotalCost from Absence where IKey = :k"), {{QStringLiteral("k"), key}}).isNull());
    // Every listed employee's balance counts the copies.
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E1")), 2.0);
    // The library inserts only the absence, so E2's balance of 2 must have been worked out by the
    // screen afterwards. E3 was passed over and stays at 0.
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E2")), 2.0);
    EXPECT_DOUBLE_EQ(master("LeaveTaken", QStringLiteral("E3")), 0.0);
    EXPECT_EQ(f.LastGlobalUpSkipped(), QStringList{QStringLiteral("E3")});
    EXPECT_TRUE(boxes().contains(QStringLiteral("another user is editing them:\nE3"))) << boxes().toStdString();
    // The screen is back to its ordinary heading, and both signs of the global mode are off, so
    // the next save concerns one employee again.
    EXPECT_EQ(f.Label3->text(), MessageText(21));
    EXPECT_FALSE(f.rules().GlobalUpMode);
    EXPECT_FALSE(f.GlobalInsertPending());
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);

    // Cancelled or without a choice, the global mode does not outlive the dialog.
    {
        ScopedGlobalUpChooser cancelled([](QWidget *, GlobalUpChoice &) { return false; });
        testsupport::click(f.cmdGlobalUp);
    }
    EXPECT_FALSE(f.rules().GlobalUpMode);
}

TEST_P(AbsenceEntryTest, TheGlobalInsertButtonAsksForTheEmployeesAndBooksThem)
{
    GlobalUpLog log;
    automation::ScopedFactory library(QStringLiteral("Vasselin.koGlobalUp"),
                                      [&] { return std::make_shared<FakeGlobalUp>(&log, &emp()); });
    // The chooser below reads both variables by reference, so changing them later changes its
    // answer without installing a new one.
    QStringList chosen{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
    bool ok = true;
    ScopedGlobalUpChooser chooser([&](QWidget *, GlobalUpChoice &choice) {
        choice.staffNos = chosen;
        return ok;
    });
    TfrmEmpAbs &f = openAbsences(QStringLiteral("E2"));
    ASSERT_FALSE(f.cmdGlobalUp->isHidden());
    f.cmdGlobalUp->click();
    // Here the button itself starts the insert once employees are chosen; Add is not pressed.
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert) << boxes().toStdString();
    EXPECT_EQ(f.Label3->text(), MessageText(558));
    EXPECT_EQ(f.edtPostName->text(), MessageText(559));
    EXPECT_TRUE(f.rules().GlobalUpMode);
    typeAbsence(f, QStringLiteral("Annual"), monday(), monday().addDays(1));
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    EXPECT_EQ(log.given.value(QStringLiteral("Employees")).toString(), QStringLiteral("E1||E2||E3||"));
    EXPECT_EQ(absences(), (QStringList{QStringLiteral("E1=2"), QStringLiteral("E2=2")}));
    EXPECT_TRUE(boxes().contains(QStringLiteral("another user is editing them:\nE3"))) << boxes().toStdString();
    EXPECT_FALSE(f.rules().GlobalUpMode);

    // Cancelled, or nobody chosen: no insert starts and the next save is an ordinary one.
    for (const auto &[accept, staff] : {std::pair{false, chosen}, std::pair{true, QStringList()}}) {
        dialogs->clear();
        ok = accept;
        chosen = staff;
        f.cmdGlobalUp->click();
        EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsBrowse);
        EXPECT_FALSE(f.rules().GlobalUpMode);
        EXPECT_EQ(f.Label3->text(), MessageText(21));
        // Choosing nobody is answered with a message, cancelling with none, as the user meant to
        // stop.
        EXPECT_EQ(boxes(), accept ? MessageHeading(515) + MessageText(515) : QString());
    }
}

TEST_P(AbsenceEntryTest, DetailEntryOfAStoredAbsenceHoldsTheEmployeesAbsenceLock)
{
    emp().execute(QStringLiteral("insert into Absence (StaffNo, IKey, ACategory, StartDate, EndDate, DaysLost) "
                                 "values ('E1', 77, 'Annual', :d, :d, 1)"),
                  {{QStringLiteral("d"), at(monday())}});
    // Each lock as its id, record and user, read from the table so that locks of other users are
    // seen too.
    auto locks = [this] {
        QStringList rows;
        for (const QVariantList &r : emp().select(QStringLiteral("select ALockID, ALockRecord, ALockUser from TLock order by ALockUser")).rows)
            rows << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString();
        return rows;
    };
    // Another user on the employee's absences: the stored absence is not opened.
    ASSERT_TRUE(LockRecordIn(emp(), QStringLiteral("E1"), QStringLiteral("frmEmpAbs"), QStringLiteral("frmEmpAbs"), QStringLiteral("BOB")));
    // The lock is kept under the absence screen's name, so this dialog and that screen shut each
    // other out for one employee. The message names the holder, and the holder's lock is left
    // alone.
    EXPECT_EQ(ShowAbsenceDetailEntry(nullptr, QStringLiteral("E1"), monday(), 77), TfrmNewAbsDay::Cancelled);
    EXPECT_EQ(boxes(), MessageHeading(792) + MessageText(792) + QStringLiteral(" BOB"));
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmEmpAbs|E1|BOB")});

    // Free: held while the dialog is open, given back when it closes; a new absence takes none.
    emp().execute(QStringLiteral("delete from TLock"));
    QStringList whileOpen;
    // 77 opens the stored absence and 0 a new one. The shot uses the loop's variables by
    // reference, which holds because it runs inside the blocking call of the same round.
    for (const int key : {77, 0}) {
        QTimer::singleShot(0, [&] {
            whileOpen = locks();
            if (auto *d = qobject_cast<TfrmNewAbsDay *>(QApplication::activeModalWidget()))
                d->cmdCancel->click();
        });
        EXPECT_EQ(ShowAbsenceDetailEntry(nullptr, QStringLiteral("E1"), monday(), key), TfrmNewAbsDay::Cancelled);
        EXPECT_EQ(whileOpen, key ? QStringList{QStringLiteral("frmEmpAbs|E1|") + user} : QStringList());
        EXPECT_TRUE(locks().isEmpty());
    }
}

// --- Year-end split ---------------------------------------------------------------------------------

TEST_P(AbsenceEntryTest, AnAbsenceAcrossTheYearEndIsSplitWhenTheUserAgrees)
{
    const QDate from(year, 12, 29), to(year + 1, 1, 3);
    // The three answers stand for three endings, not three buttons on one box. Yes splits and
    // saves both parts, No keeps the first part only, and Cancel agrees to the split but then
    // cancels the second part. That is why the question itself is answered Yes for Cancel as well.
    for (const int answer : {int(DialogService::Yes), int(DialogService::No), int(DialogService::Cancel)}) {
        SCOPED_TRACE(answer);
        emp().execute(QStringLiteral("delete from Absence"));
        TfrmEmpAbs &f = openAbsences();
        f.cmdAdd->click();
        f.memNotes->setPlainText(QStringLiteral("Family visit"));
        // Text set by the program does not reach the record by itself, so it is handed over here.
        f.memNotes->updateRecord();
        testsupport::focusIn(f.edtCategory);
        f.edtCategory->enterText(QStringLiteral("Annual"));
        testsupport::leave(f.edtCategory);
        testsupport::focusIn(f.dtpStartDate);
        f.dtpStartDate->enterDate(from);
        testsupport::leave(f.dtpStartDate);
        testsupport::focusIn(f.dtpEndDate);
        f.dtpEndDate->enterDate(to);
        dialogs->enqueue(DialogService::Ok); // 179
        dialogs->enqueue(answer == DialogService::No ? DialogService::No : DialogService::Yes);
        // Leaving the end date raises two boxes, the notice and the question, so both answers are
        // queued before this line.
        testsupport::leave(f.dtpEndDate);
        EXPECT_TRUE(boxes().contains(QStringLiteral("spanned the Holiday Year End"))) << boxes().toStdString();
        EXPECT_EQ(f.dtpEndDate->value(), QDate(year, 12, 31));
        // Saves the first part, already cut to 31 December. What happens to the days after it
        // depends on the answer given above.
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
        const QString first = QStringLiteral("29/12-31/12 Annual Rest True True Days Family visit");
        if (answer == DialogService::No) {
            EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsBrowse);
            EXPECT_EQ(splitRows(), QStringList{first});
        } else {
            // The second part waits in insert, prefilled, with its own duration.
            ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
            EXPECT_EQ(f.dtpStartDate->value(), QDate(year + 1, 1, 1));
            EXPECT_EQ(f.dtpEndDate->value(), to);
            EXPECT_EQ(f.memNotes->toPlainText(), QStringLiteral("Family visit"));
            // How many of 1 to 3 January are working days changes with the year, so the expected
            // number is computed, with weekends and exceptions left out as in the scheme.
            EXPECT_DOUBLE_EQ(dmEmpHst->qryEmpAbs.fieldByName(QStringLiteral("NDays")).asFloat(),
                             WorkingDaysBetween(false, false, QDate(year + 1, 1, 1), to));
            if (answer == DialogService::Cancel) {
                f.cmdCancel->click();
                EXPECT_EQ(splitRows(), QStringList{first});
                // Cancelling ends the split, so the next absence typed is not taken for a second
                // part.
                EXPECT_FALSE(f.rules().YearEndSplit);
            } else {
                f.cmdSave->click();
                ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
                EXPECT_EQ(splitRows(), (QStringList{first, QStringLiteral("01/01-03/01 Annual Rest True True Days Family visit")}));
                EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsBrowse);
            }
        }
        EXPECT_EQ(count(QStringLiteral("TLock")), 0);
        // Each round opens its own screen. The pointer turns null here, so closing the screens at
        // the end does not delete it twice.
        delete screen.data();
        dialogs->clear();
    }
}

// --- Quick entry ----------------------------------------------------------------------------------

TEST_P(AbsenceEntryTest, QuickEntryBooksAbsencesForEachStaffNumberTyped)
{
    // Books for two employees from one form and then tries what must not be stored. The form goes
    // back to insert after every save, so nothing is pressed between absences.
    TfrmEmpAbsQuick &f = openQuick();
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(f.edtCurSel->text(), QStringLiteral("E1"));
    EXPECT_TRUE(f.edtCurSel->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdAdd->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdDelete->isVisibleTo(&f));
    typeAbsence(f, QStringLiteral("Training"), monday(), monday().addDays(1));
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    // Straight back in insert for the next one, typed in lower case.
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    f.edtCurSel->setText(QStringLiteral("e3"));
    typeAbsence(f, QStringLiteral("Training"), monday(), monday());
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    // The number typed in lower case is replaced by the stored one, and the absence goes to E3
    // although the form was opened on E1.
    EXPECT_EQ(f.edtCurSel->text(), QStringLiteral("E3"));
    EXPECT_EQ(absences(), (QStringList{QStringLiteral("E1=2"), QStringLiteral("E3=1")}));
    EXPECT_EQ(count(QStringLiteral("TLock")), 0);

    // An unknown and an empty staff number save nothing and keep what was typed.
    f.edtCurSel->setText(QStringLiteral("X9"));
    typeAbsence(f, QStringLiteral("Training"), monday(), monday());
    f.cmdSave->click();
    EXPECT_TRUE(boxes().endsWith(MessageText(27))) << boxes().toStdString();
    // Only the staff number is changed; the absence typed for X9 is still there and is refused a
    // second time, now for the missing number.
    f.edtCurSel->setText(QString());
    f.cmdSave->click();
    EXPECT_TRUE(boxes().endsWith(MessageText(831))) << boxes().toStdString();
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(f.edtCategory->text(), QStringLiteral("Training"));
    EXPECT_EQ(absences().size(), 2);

    // Closing the form asks to save what was typed; a save its checks refuse keeps the form
    // open with the absence typed (and the main window editing it).
    dialogs->clear();
    // Yes to the question whether to save. The staff number is still empty, so the save fails its
    // check, and the close has to be given up with it.
    dialogs->enqueue(DialogService::Yes);
    f.close();
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(boxes().endsWith(MessageText(831))) << boxes().toStdString();
    EXPECT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    EXPECT_EQ(f.edtCategory->text(), QStringLiteral("Training"));
    EXPECT_EQ(absences().size(), 2);

    // Cancel leaves the quick form.
    f.cmdCancel->click();
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(absences().size(), 2);
}

// Quick entry is the absence screen kept in insert: dates picked on its calendars count as typed
// ones, so the category typed after them keeps them whatever its default duration.
TEST_P(AbsenceEntryTest, QuickEntryKeepsTheDatesPickedOnTheCalendar)
{
    // A default of 2 days would end the absence on Tuesday. The picked end is Wednesday, so
    // keeping it and losing it give different results, 3 days or 2.
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Course"), {{QStringLiteral("NDuration"), 2.0}});
    TfrmEmpAbsQuick &f = openQuick();
    ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
    for (const auto &[box, date] : {std::pair{f.dtpStartDate, monday()}, std::pair{f.dtpEndDate, monday().addDays(2)}}) {
        testsupport::pickOnCalendar(box, date);
        testsupport::leave(box);
    }
    // The dates come first here, the reverse of typeAbsence, because the question is what the
    // category does to dates already chosen.
    testsupport::focusIn(f.edtCategory);
    f.edtCategory->enterText(QStringLiteral("Course"));
    testsupport::leave(f.edtCategory);
    EXPECT_EQ(f.dtpEndDate->value(), monday().addDays(2));
    f.cmdSave->click();
    ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E1=3")});
    f.cmdCancel->click(); // leaves the quick form
    QApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
}

// In quick entry as on the absence screen: an end typed or picked equal to the one shown
// (today) stays after the category, and a category picked from its list gets its defaults
// (the leave allowance deduction) as a typed one does.
TEST_P(AbsenceEntryTest, QuickEntryKeepsAnEndEqualToTodayAndGivesAListedCategoryItsDefaults)
{
    const QDate start = monday(), today = monday().addDays(2);
    // Set before the form opens, so that the end date it proposes is this Wednesday. The end
    // entered below is then equal to the one shown, which a screen watching only for changed
    // values would miss.
    const wallclock::ScopedClock clock(today);
    testsupport::AddAbsenceCategory(*gbl, QStringLiteral("Leave"),
                                    {{QStringLiteral("LAnnual"), QStringLiteral("True")}, {QStringLiteral("NDuration"), 1.0}});
    // Two separate settings: the row above holds the category's defaults, this one makes it an
    // entry of the list that the button opens.
    AddPickEntry(RequireSystemDatabase(aliases::VezozaVU()), QStringLiteral("Absence Category"), QStringLiteral("Leave"));
    // Two rounds cover both ways of giving the end date and both ways of giving the category, each
    // once.
    const struct
    {
        bool endPicked; // on the calendar, else typed
        bool categoryFromList; // else typed
    } cases[] = {{false, true}, {true, false}};
    TfrmEmpAbsQuick &f = openQuick();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "end picked " << c.endPicked << ", category from list " << c.categoryFromList);
        ASSERT_EQ(dmEmpHst->qryEmpAbs.state(), dsInsert);
        // The whole test rests on the proposed end being today, so it is checked again for the
        // second round.
        ASSERT_EQ(f.dtpEndDate->value(), today);
        testsupport::focusIn(f.dtpStartDate);
        QTest::keyClicks(f.dtpStartDate, start.toString(QStringLiteral("dd/MM/yyyy")));
        testsupport::leave(f.dtpStartDate);
        if (c.endPicked) {
            testsupport::pickOnCalendar(f.dtpEndDate, today);
        } else {
            testsupport::focusIn(f.dtpEndDate);
            QTest::keyClicks(f.dtpEndDate, today.toString(QStringLiteral("dd/MM/yyyy")));
        }
        testsupport::leave(f.dtpEndDate);
        if (c.categoryFromList) {
            // Registered before the click on popCategory, which does not return until the list has
            // closed.
            testsupport::whenModal([](QWidget *w) {
                auto *list = qobject_cast<TfrmGenList *>(w);
                ASSERT_NE(list, nullptr) << w->metaObject()->className();
                ASSERT_TRUE(list->Table1->locate(list->EntryColumn, QStringLiteral("Leave")));
                list->cmdOK->click();
            });
            QTest::mouseClick(f.popCategory, Qt::LeftButton);
            QApplication::setActiveWindow(f.window()); // back in the screen's window
            QApplication::processEvents();
        } else {
            testsupport::focusIn(f.edtCategory);
            f.edtCategory->enterText(QStringLiteral("Leave"));
        }
        testsupport::leave(f.edtCategory);
        // The default of 1 day would have moved the end back to Monday. Today stays, so the
        // absence lasts the 3 days found in the table.
        EXPECT_EQ(f.dtpEndDate->value(), today);
        EXPECT_TRUE(f.chkAnnualLeave->isChecked());
        f.cmdSave->click();
        ASSERT_TRUE(f.LastSaveDone()) << boxes().toStdString();
        const ResultSet rows = emp().select(QStringLiteral("select EndDate, DaysLost, IsAnnualLeave from Absence order by IKey"));
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.rows.last().value(0).toDateTime().date(), today);
        EXPECT_DOUBLE_EQ(rows.rows.last().value(1).toDouble(), 3.0);
        EXPECT_EQ(rows.rows.last().value(2).toString().toUpper(), QStringLiteral("TRUE"));
        // The next round books the same dates again, so the day rows and the absence are removed
        // to leave it one row to find.
        emp().execute(QStringLiteral("delete from tAbsDate"));
        emp().execute(QStringLiteral("delete from Absence"));
    }
    f.cmdCancel->click();
    QApplication::processEvents();
}

TEST_P(AbsenceEntryTest, TheMainWindowsBatchEntryCommandOpensQuickEntry)
{
    TfrmMainForm::ClearRegistrations();
    RegisterAbsenceEntryScreens();
    // The program's window shown on the site, its start completed.
    auto window = std::make_unique<TfrmMainForm>();
    ASSERT_TRUE(testsupport::showStarted(*window)) << boxes().toStdString();
    // Chosen after the start has finished, so this is the employee the form is opened for.
    dts->qryEmpDts.locate(QStringLiteral("StaffNo"), QStringLiteral("E2"));
    // The design hides the menu item; the Employment bar of a new site carries the command.
    clickBarItem(*window, "olbbtnlstHistory", QStringLiteral("H + A Batch Entry"));
    QApplication::processEvents();
    TfrmEmpAbsQuick *screen = nullptr;
    for (QMdiSubWindow *frame : window->MDIArea()->subWindowList()) {
        if (auto *s = qobject_cast<TfrmEmpAbsQuick *>(frame->widget()))
            screen = s;
    }
    ASSERT_NE(screen, nullptr) << boxes().toStdString();
    ASSERT_TRUE(screen->isVisible());
    // The form was made by the command and not by openQuick, so the rules' callbacks are emptied
    // here before the save.
    screen->rules().dialogs = {};
    EXPECT_EQ(screen->edtCurSel->text(), QStringLiteral("E2"));
    // The form proposes E2, but what counts for the save is the number in the box.
    screen->edtCurSel->setText(QStringLiteral("E1"));
    typeAbsence(*screen, QStringLiteral("Training"), monday(), monday());
    screen->cmdSave->click();
    EXPECT_TRUE(screen->LastSaveDone()) << boxes().toStdString();
    EXPECT_EQ(absences(), QStringList{QStringLiteral("E1=1")});
    window.reset();
    TfrmMainForm::ClearRegistrations();
}

INSTANTIATE_TEST_SUITE_P(Drivers, AbsenceEntryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// --- The small dialogs ------------------------------------------------------------------------------

TEST(AbsenceDialogs, SelectDatesProposesLastYearsStartToThisYearsEndAndRefusesAnEndBeforeTheStart)
{
    TfrmSelectdates dialog(nullptr, QDate(2010, 3, 15));
    dialog.show();
    QApplication::processEvents();
    // The start is the first day of the year found 366 days back: from 15 March 2010 that is 14
    // March 2009, so 1 January 2009.
    EXPECT_EQ(dialog.dtpStartdate->date(), QDate(2009, 1, 1));
    EXPECT_EQ(dialog.dtpEnddate->date(), QDate(2010, 12, 31));
    // On 1 January the day 366 days earlier lies in the year before the last.
    EXPECT_EQ(absdialogs::DefaultPeriod(QDate(2010, 1, 1)).start, QDate(2008, 1, 1));

    auto owned = std::make_unique<ScriptedDialogService>();
    // install takes the service over, so a plain pointer is kept for reading its boxes; it is good
    // for as long as this service stays installed.
    ScriptedDialogService *service = owned.get();
    DialogService::install(std::move(owned));
    dialog.dtpEnddate->setDate(QDate(2008, 12, 31));
    dialog.cmdOK->click();
    // Rejected is also the result of a dialog nobody has answered yet, so the message counted next
    // is what shows the refusal.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(service->boxes().size(), 1);
    EXPECT_TRUE(service->boxes().first().text.endsWith(MessageText(209)));
    // The same day as the start: a period of one day is accepted.
    dialog.dtpEnddate->setDate(QDate(2009, 1, 1));
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A caller's own dates stay, and a new start takes the end with it.
    TfrmSelectdates kept(nullptr, QDate(2010, 3, 15));
    // Set before the dialog is shown, because showing it would otherwise put the proposed dates
    // in. The new start of 4 May 2011 lies after the old end in 2010, so the end moves to the same
    // day.
    kept.KeepDates = true;
    kept.dtpStartdate->setDate(QDate(2011, 5, 4));
    kept.show();
    QApplication::processEvents();
    EXPECT_EQ(kept.dtpEnddate->date(), QDate(2011, 5, 4));
}

TEST(AbsenceDialogs, SelectDatesWithTheEndHiddenTakesAStartAfterThisYearsEnd)
{
    auto owned = std::make_unique<ScriptedDialogService>();
    ScriptedDialogService *service = owned.get();
    DialogService::install(std::move(owned));
    TfrmSelectdates dialog(nullptr, QDate(2010, 3, 15));
    dialog.lblEnd->hide();
    dialog.dtpEnddate->hide();
    dialog.show();
    QApplication::processEvents();
    // Later than the end proposed for 2010. The user cannot see that date, so it must not lead to
    // a refusal.
    dialog.dtpStartdate->setDate(QDate(2011, 2, 1));
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(service->boxes().isEmpty());
}

TEST(AbsenceDialogs, FortyFiveItemsFillColumnsOfTwentyTwentyAndFive)
{
    QStringList captions, keys;
    for (int i = 0; i < 45; ++i) {
        captions << QStringLiteral("Scheme %1").arg(i);
        // The keys run from 100 to 144, apart from the positions, so ticks 3 and 44 must come back
        // as 103 and 144 and not as box numbers.
        keys << QString::number(100 + i);
    }
    TfrmSelList dialog;
    FillSelectionList(&dialog, captions, keys);
    const QList<QCheckBox *> boxes = dialog.Boxes();
    ASSERT_EQ(boxes.size(), 45);
    QMap<int, int> perColumn;
    // Counts the boxes by their left edge. Columns lie 200 apart and take 20 each, so 45 boxes
    // fill 0 and 200 and leave 5 for 400; three columns then need the width of 600 asked for
    // below.
    for (const QPoint &p : absdialogs::LayoutTicks(45).positions)
        ++perColumn[p.x()];
    EXPECT_EQ(perColumn, (QMap<int, int>{{0, 20}, {200, 20}, {400, 5}}));
    EXPECT_GE(dialog.gbTemplates->width(), 600);
    EXPECT_GE(dialog.gbTemplates->height(), 460);
    EXPECT_GT(dialog.cmdCancel->x(), dialog.cmdok->x());
    EXPECT_LE(dialog.cmdCancel->geometry().right(), dialog.width());
    boxes.at(3)->setChecked(true);
    boxes.at(44)->setChecked(true);
    EXPECT_EQ(dialog.TickedKeys(), (QStringList{QStringLiteral("103"), QStringLiteral("144")}));
}

TEST(AbsenceDialogs, SchemeValuesAreCheckedExtraDaysFirst)
{
    struct Case
    {
        const char *extra, *carried, *message;
    };
    // With both boxes wrong only the message about the extra days comes back, as they are checked
    // first. Decimals pass and so does a negative carry forward, and an empty result means that
    // both are accepted.
    for (const Case &c : {Case{"", "", "please enter a valid number for extra days"},
                          Case{"2", "x", "please enter a valid number for Carry Forward"},
                          Case{"1.5", "-2", ""}})
        EXPECT_EQ(absdialogs::CheckSchemeValues(QLatin1String(c.extra), QLatin1String(c.carried)), QLatin1String(c.message)) << c.extra;
    TfrmedtAbsSch dialog;
    dialog.edtCF->setText(QStringLiteral("3"));
    // Only the carried forward days are filled in, so OK is refused; the same dialog accepts once
    // the extra days are there too.
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.edtExtra->setText(QStringLiteral("2"));
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} } // namespace KESTRUM_UNITY_ID
