/*
 * Checks the weekly hours sheets in two halves: first the HTML, date and naming helpers with plain
 * values in memory, then the whole dialog over a site's databases. The first half builds a
 * SheetEmployee, lets AppendEmployeeSheet add its lines and looks for exact lines among them. The
 * second half fills the databases, opens the dialog from the main window's menu and works its
 * controls from a handler. That handler has to be in place before the menu item is chosen, because
 * the modal dialog holds up the caller until it closes. Results are read from the written files,
 * the recorded message boxes, the paths given to the shell opener and the saved rows.
 */
#include "Clock.h"
#include "UnityId.h"
#include "forms/fSupSht.h"
#include "forms/uAttendanceScreens.h"

#include "AttendanceMenu.h"
#include "AttendanceSite.h"
#include "Common.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "forms/fMainForm.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uSupSheets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

// --- The table of one employee, from plain rows ---------------------------------------------

SheetEmployee plain()
{
    // A Monday to Friday week of 8 hours a day, which makes the 40 normal hours the tests look
    // for. The angle brackets in the name are there to show that it is escaped in the HTML.
    SheetEmployee e;
    e.staffNo = QStringLiteral("E001");
    e.name = QStringLiteral("Ann <Lee>");
    e.start = QDate(2026, 12, 7);
    for (int k = 0; k < 5; ++k)
        e.expected[k] = 8;
    return e;
}

// Gives the rowspan of the first line that has one, or an empty string when there is none. Cut at
// the quotes, a line such as <td width="9%" rowspan="7"> has 9% as part 1 and 7 as part 3, so this
// relies on exactly one quoted attribute standing before the rowspan.
QString rowSpan(const QStringList &lines)
{
    for (const QString &l : lines)
        if (l.contains(QLatin1String("rowspan=\"")))
            return l.section(QLatin1Char('"'), 3, 3);
    return {};
}

TEST(SupervisorSheet, PlainCellsWithoutLastWeekAndTheNameEscaped)
{
    // QStringList::contains compares whole strings, so leading spaces and the mixed case of the
    // tags are part of what is checked. A change to either in the sheet's markup needs the same
    // change here.
    QStringList lines;
    AppendEmployeeSheet(lines, plain());
    EXPECT_TRUE(lines.contains(QStringLiteral("  <td width=\"20%\"><strong>Employee:</strong> Ann &lt;Lee&gt;</td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("     <td width=\"9%\"><strong>Monday</strong></td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(8):___</FONT></P></td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<TD><Font size =\"2\">Normal Hours(40):_____</Font></td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" <td><Font size =\"2\">Morning OT(0):_______</FONT></td>")));
    EXPECT_EQ(lines.last(), QStringLiteral("<BR>"));
}

TEST(SupervisorSheet, LastWeekFiguresStandBesideTheExpectedTimes)
{
    SheetEmployee e = plain();
    e.lastWeek = true;
    // Monday alone has hours last week, so the day's cell and the week's total both show 7.5. The
    // 1.25 is a different figure, which keeps the overtime cell from passing with the wrong value.
    e.last.day[0] = 7.5;
    e.last.total = 7.5;
    e.last.ot1 = 1.25;
    QStringList lines;
    AppendEmployeeSheet(lines, e);
    EXPECT_TRUE(lines.contains(QStringLiteral("  <TD><p align=\"center\"><font size =\"2\">(8)<strong>(7.5)</strong>:___</FONT></P></td>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<TD><Font size =\"2\">Normal Hours(40)<Strong>(7.5)</Strong>:_____</Font></td>")));
    // In this cell the closing bracket stands inside the Strong tag, unlike in the two cells
    // above, and the text has to match as it is.
    EXPECT_TRUE(lines.contains(QStringLiteral("        <td><Font size =\"2\">Overtime 1(0)(<Strong>1.25)</Strong>:____</FONT></td>")));
}

TEST(SupervisorSheet, NotesSpanSevenRowsOrMoreForEventsOrAllowances)
{
    // Seven rows is the least. Nine events on one day raise the span to 9, five allowances raise
    // it to 8, and four allowances give 7, which is no more than the least. The larger need
    // decides, so two events beside five allowances still give 8.
    const struct
    {
        int events, allowances;
        const char *span;
    } cases[] = {{0, 0, "7"}, {9, 0, "9"}, {2, 5, "8"}, {3, 4, "7"}};
    for (const auto &c : cases) {
        SheetEmployee e = plain();
        // The events all go to one day, because it is the longest day's list that the notes cell
        // has to stand beside.
        for (int i = 0; i < c.events; ++i)
            e.events[2] << QStringLiteral("09:00<br>10:00");
        for (int i = 0; i < c.allowances; ++i)
            e.allowances << SheetAllowance{QStringLiteral("A&B"), QStringLiteral("Meal"), 2, 3.5};
        QStringList lines;
        AppendEmployeeSheet(lines, e);
        EXPECT_EQ(rowSpan(lines), QLatin1String(c.span)) << c.events << " " << c.allowances;
        if (c.allowances > 0) {
            EXPECT_TRUE(lines.contains(QStringLiteral("<BR><Font size=\"2\"> A&amp;B - Meal 2@3.5</font>")));
        }
    }
}

TEST(SupervisorSheet, StartDatesFileNamesAndHours)
{
    const QDate monday(2026, 11, 30);
    EXPECT_EQ(SheetStartDate(QDate(2026, 12, 7), monday), QDate(2026, 12, 7));  // already a Monday
    EXPECT_EQ(SheetStartDate(QDate(2026, 12, 8), monday), QDate(2026, 12, 14)); // Tuesday: the next Monday
    // The slash is dropped from the staff number, as it would otherwise be read as a folder
    // separator and split the file name.
    EXPECT_EQ(SheetFileName(QStringLiteral("Ann Lee"), QStringLiteral("E/1")), QStringLiteral("Ann Lee E1.html"));
    // The folder name loses its spaces, apostrophe and slash, the date is written as ddMMyyyy, and
    // the trailing slash of the root is not doubled.
    EXPECT_EQ(SheetFolder(QStringLiteral("/data/"), QStringLiteral("Jo O'Neil/B"), QDate(2026, 12, 9)),
              QStringLiteral("/data/Sheets/JoONeilB/09122026/"));
    // Minutes become hours: 450 / 60 is 7.5, and 95 / 60 is 1.5833, which is shown as 1.58.
    EXPECT_DOUBLE_EQ(SheetHours(450), 7.5);
    EXPECT_EQ(SheetNumber(SheetHours(95)), QStringLiteral("1.58"));
    EXPECT_EQ(SheetHeader(QStringLiteral("ann"), QDateTime(QDate(2026, 12, 9), QTime(8, 5))).at(3),
              QStringLiteral("content=\"text/html; charset=utf-8\">"));
}

// --- The dialog over a site -------------------------------------------------------------------

class SupervisorSheets : public attendancetest::AttendanceSiteTest
{
protected:
    // Builds a site whose employees have templates, template events and leave before the main form
    // is made. Registrations are cleared first so that those of an earlier test do not add to the
    // new ones.
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        LanguageCode = QStringLiteral("EN");
        ReloadMessages();
        // E001 and W001 share the name Ann Lee, so the staff number has to keep their files apart.
        // The apostrophe in O'Neil goes in as a bound value, so it cannot end the SQL string.
        for (const char *row : {"E001|Ann|Lee", "W001|Ann|Lee", "N001|Bob|O'Neil"}) {
            const QStringList v = QString::fromLatin1(row).split(QLatin1Char('|'));
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname) values (:s, :f, :n)"),
                                 {{QStringLiteral("s"), v.at(0)}, {QStringLiteral("f"), v.at(1)}, {QStringLiteral("n"), v.at(2)}});
        }
        // E001's sheet shows last week's figures: ticked in Assign Employee Templates.
        ASSERT_TRUE(attendance::AssignEmployeeTemplates(*emp, *common->zqLogFile, employeeDb(), QStringLiteral("E001"), [this] {
            emp->qryCreWeek.fieldByName(QStringLiteral("LLastWeek")).setAsString(QStringLiteral("True"));
            return true;
        }));
        // 30 December 1899 is day zero of the date-time values used here, so these rows hold a
        // time of day and no real date. This one is work from 09:00 to 12:00; the next is a break
        // from 12:00 to 12:30, which the sheet prints in bold.
        prod().execute(QStringLiteral("insert into TTplDay (ADayTemplate, ADayOfWeek, TStart, TEnd, LBreak) values "
                                      "('37.5 hour week', 'Monday', :s, :e, 'FALSE')"),
                       {{QStringLiteral("s"), at(QDate(1899, 12, 30), 9)}, {QStringLiteral("e"), at(QDate(1899, 12, 30), 12)}});
        prod().execute(QStringLiteral("insert into TTplDay (ADayTemplate, ADayOfWeek, TStart, TEnd, LBreak) values "
                                      "('37.5 hour week', 'Monday', :s, :e, 'true')"),
                       {{QStringLiteral("s"), at(QDate(1899, 12, 30), 12)}, {QStringLiteral("e"), at(QDate(1899, 12, 30), 12, 30)}});
        // A day of annual leave on Tuesday 8 December for W001 (a days scheme: times the day's hours).
        employeeDb().execute(QStringLiteral("insert into Absence (StaffNo, IKey, IsAnnualLeave) values ('W001', 1, 'TRUE')"));
        employeeDb().execute(QStringLiteral("insert into tAbsDate (StaffNo, IAbsNo, Ikey, DDate, NDuration) values ('W001', 1, 1, :d, 1)"),
                             {{QStringLiteral("d"), at(QDate(2026, 12, 8), 0)}});
        emp->OpenEmployeeList(QString());
        TfrmMainForm::ClearRegistrations();
        RegisterAttendanceScreens();
        attendancetest::turnTimeAndAttendanceOn();
        form = std::make_unique<TfrmMainForm>();
        // Records the path instead of starting a browser, and answers true as if the sheet had
        // been opened. The lambda holds this fixture, so TearDown has to take it out again.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Drops the boxes raised while setting up, so that a test counts only its own.
        dialogs->clear();
    }
    void TearDown() override
    {
        // The form goes first, while the databases and data modules of the base fixture are still
        // there; the base TearDown comes last.
        form.reset();
        SetShellOpener({});
        TfrmMainForm::ClearRegistrations();
        // Override cursors are a stack shared by the whole application. The loop pops what a
        // failed test may have left, so the next test starts with none.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        AttendanceSiteTest::TearDown();
    }

    // Opens the sheet dialog through the menu and runs act inside it, returning once the dialog
    // has closed. A failed ASSERT in act leaves act alone, so reject still closes the dialog and
    // the test does not hang in it.
    void run(const std::function<void(TfrmSupSht &)> &act)
    {
        testsupport::whenModal([act](QWidget *w) {
            auto *sheet = qobject_cast<TfrmSupSht *>(w);
            ASSERT_NE(sheet, nullptr);
            act(*sheet);
            sheet->reject();
        });
        attendancetest::chooseItem(*form, "mnuSupSheet");
    }

    // Sets the box of each row, so staff not in the list are unticked as well and an empty list
    // clears them all.
    static void tick(TfrmSupSht &s, const QStringList &staff)
    {
        for (int i = 0; i < s.lstStaff->topLevelItemCount(); ++i)
            s.lstStaff->topLevelItem(i)->setCheckState(0, staff.contains(s.lstStaff->topLevelItem(i)->text(0)) ? Qt::Checked : Qt::Unchecked);
    }

    // Finds a row by the staff number in column 0, or gives nullptr. The tests use the result
    // directly, so they ask for employees that SetUp has added.
    static QTreeWidgetItem *item(TfrmSupSht &s, const QString &staff)
    {
        for (int i = 0; i < s.lstStaff->topLevelItemCount(); ++i)
            if (s.lstStaff->topLevelItem(i)->text(0) == staff)
                return s.lstStaff->topLevelItem(i);
        return nullptr;
    }
    // The box shows entries such as "E001  -  Ann Lee", so the staff number is matched as the
    // start of the text. With no match findText gives -1 and the box is left with no choice.
    static void chooseForeman(TfrmSupSht &s, const QString &staff)
    {
        s.cboForeman->setCurrentIndex(s.cboForeman->findText(staff, Qt::MatchStartsWith));
    }

    static QString text(const QString &file)
    {
        // Opened without the text flag, so \r\n stays as written on Windows too and the tests can
        // look for it. A file that cannot be opened gives an empty string, which fails the later
        // check.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QStringList opened;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(SupervisorSheets, IndividualSheetsOneFileEachWithTemplateTimesAndLeave)
{
    QTemporaryDir out;
    QStringList written;
    run([&](TfrmSupSht &s) {
        ASSERT_EQ(s.lstStaff->topLevelItemCount(), 3);
        chooseForeman(s, QStringLiteral("E001"));
        EXPECT_EQ(s.cboForeman->currentText(), QStringLiteral("E001  -  Ann Lee"));
        EXPECT_TRUE(s.edtDir->text().endsWith(QStringLiteral("Sheets/AnnLee/") + wallclock::today().toString(QStringLiteral("ddMMyyyy")) + QLatin1Char('/')));
        s.resize(1024, 700);
        // The dialog is shown and its events are handled first, so that the layout has placed the
        // controls before they are checked at this size.
        s.show();
        QApplication::processEvents();
        EXPECT_EQ(testsupport::unusableControls(&s), QStringList());
        s.dtpBegin->setDate(QDate(2026, 12, 7));
        s.edtDir->setText(out.path());
        tick(s, {QStringLiteral("E001"), QStringLiteral("W001")});
        s.cmdsave->click();
        // Copied out here because the dialog and its list are not to be used once run has
        // returned.
        written = s.WrittenFiles;
        // E001's "Last Week" had no rows: plain from now on.
        EXPECT_EQ(item(s, QStringLiteral("E001"))->text(3), QStringLiteral("False"));
    });
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
    ASSERT_EQ(written, (QStringList{QDir(out.path()).filePath(QStringLiteral("Ann Lee E001.html")),
                                    QDir(out.path()).filePath(QStringLiteral("Ann Lee W001.html"))}));
    EXPECT_EQ(opened, written);
    const QString e001 = text(written.at(0));
    EXPECT_TRUE(e001.contains(QStringLiteral("<font size =\"2\">(8):___</FONT>"))); // 480 minutes as hours
    EXPECT_TRUE(e001.contains(QStringLiteral(" <td>09:00<br>12:00</td>\r\n")));
    EXPECT_TRUE(e001.contains(QStringLiteral(" <td><strong>12:00<br>12:30</strong></td>\r\n")));
    EXPECT_TRUE(e001.contains(QStringLiteral("<p><strong>Foreman</strong> :Ann Lee  </p>")));
    // W001 names a week template, not a cycle: its week is used as it stands; leave is a day of 8 hours.
    EXPECT_TRUE(text(written.at(1)).contains(QStringLiteral("H:<input type=\"checkbox\" checked name=\"C1\" value=\"ON\">8 </FONT>")));
}

// Sheets the desktop cannot open (no web browser) are written and named in one box.
TEST_P(SupervisorSheets, SheetsTheDesktopCannotOpenAreNamedInOneBox)
{
    // Takes the place of the recording opener from SetUp and reports failure for both sheets, so
    // opening fails after the files have been written.
    SetShellOpener([](const QString &) { return false; });
    QTemporaryDir out;
    run([&](TfrmSupSht &s) {
        chooseForeman(s, QStringLiteral("E001"));
        s.dtpBegin->setDate(QDate(2026, 12, 7));
        s.edtDir->setText(out.path());
        tick(s, {QStringLiteral("E001"), QStringLiteral("W001")});
        s.cmdsave->click();
    });
    ASSERT_EQ(dialogs->boxes().size(), 1);
    const QString box = dialogs->boxes().first().text;
    EXPECT_TRUE(box.contains(QStringLiteral("could not be opened"))) << box.toStdString();
    for (const char *name : {"Ann Lee E001.html", "Ann Lee W001.html"}) {
        const QString file = QDir(out.path()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFileInfo::exists(file)) << name;
        EXPECT_TRUE(box.contains(file)) << name;
    }
}

TEST_P(SupervisorSheets, GroupAndSubordinatesAreSavedAndACancelledCombinedFileWritesNothing)
{
    run([&](TfrmSupSht &s) {
        chooseForeman(s, QStringLiteral("E001"));
        tick(s, {QStringLiteral("W001"), QStringLiteral("N001")});
        // Individual sheets are switched off, which leaves the combined file as the one thing to
        // write. The empty reply stands for the cancelled save dialog, and one has to be queued
        // before each click on save.
        s.cbxInd->setChecked(false);
        s.cbxGroup->setChecked(true);
        s.cbxSub->setChecked(true);
        dialogs->enqueue(QString()); // the save dialog cancelled
        s.cmdsave->click();
        // The group's name was empty: message 202, the subordinates are still saved.
        ASSERT_FALSE(dialogs->boxes().isEmpty());
        EXPECT_EQ(dialogs->boxes().first().text, MessageText(202));
        EXPECT_FALSE(s.cbxSub->isChecked());
        EXPECT_TRUE(s.WrittenFiles.isEmpty());
        // With a name given the group is saved and its box unticks itself. The subordinates' box
        // went off at the first click, so they are not saved twice and tEmpSub keeps two rows.
        s.edtGroup->setText(QStringLiteral("Night shift"));
        dialogs->enqueue(QString());
        s.cmdsave->click();
        EXPECT_FALSE(s.cbxGroup->isChecked());
        // "Manager/Suborinates" ticks the foreman's subordinates.
        tick(s, {});
        // The ticks were cleared just before, so the two that come back can only be from the
        // subordinates saved at the first click. The foreman is not his own subordinate.
        s.rbManSub->click();
        EXPECT_EQ(item(s, QStringLiteral("W001"))->checkState(0), Qt::Checked);
        EXPECT_EQ(item(s, QStringLiteral("N001"))->checkState(0), Qt::Checked);
        EXPECT_EQ(item(s, QStringLiteral("E001"))->checkState(0), Qt::Unchecked);
    });
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from tEmpSub where StaffNo = 'E001'")).toInt(), 2);
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select AType from GrpNames where GroupName = 'Night shift'")).toString(), QStringLiteral("AType"));
    EXPECT_EQ(employeeDb().scalar(QStringLiteral("select count(*) from Groups where GroupName = 'Night shift'")).toInt(), 2);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(SupervisorSheets, LastWeeksRowsGiveTheFiguresAndTheClockedEvents)
{
    const QDate previous(2026, 11, 30);
    // The minutes of Monday to Wednesday. Each row also has 30 minutes of NOT1 and 15 of
    // NMorningOT, and its day name is 'x', so the figures have to find their day without that
    // name.
    const int minutes[] = {450, 95, 0};
    for (int k = 0; k < 3; ++k)
        employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADayOfWeek, DDayOfWeek, DWeekDate, IActualHours, NOT1, "
                                            "NOT2, NOT3, NMorningOT) values ('E001', :k, 'x', :d, :w, :m, 30, 0, 0, 15)"),
                             {{QStringLiteral("k"), k + 1}, {QStringLiteral("d"), at(previous.addDays(k), 0)},
                              {QStringLiteral("w"), at(previous, 0)}, {QStringLiteral("m"), minutes[k]}});
    employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, ADayOfWeek, DWeekDate, TEventTimeStart, TEventTimeEnd) "
                                        "values ('E001', 1, 'MONDAY', :w, :s, :e)"),
                         {{QStringLiteral("w"), at(previous, 0)}, {QStringLiteral("s"), at(previous, 7, 55)}, {QStringLiteral("e"), at(previous, 16, 2)}});
    // The week beginning on a Wednesday moves to the cycle's Monday.
    const SheetEmployee e = LoadSheetEmployee(employeeDb(), prod(), QStringLiteral("E001"), QStringLiteral("Ann Lee"),
                                              QStringLiteral("day cycle"), true, QDate(2026, 12, 2));
    EXPECT_EQ(e.start, QDate(2026, 12, 7));
    ASSERT_TRUE(e.lastWeek);
    EXPECT_DOUBLE_EQ(e.last.day[0], 7.5);
    // Figures are rounded to two decimals before they are stored, since 95 / 60 would not equal
    // 1.58 otherwise. The total of 545 minutes is 9.08 hours, three times 30 minutes is 1.5, and
    // three times 15 is 0.75.
    EXPECT_DOUBLE_EQ(e.last.day[1], 1.58);
    EXPECT_DOUBLE_EQ(e.last.total, 9.08);
    EXPECT_DOUBLE_EQ(e.last.ot1, 1.5);
    EXPECT_DOUBLE_EQ(e.last.morningOT, 0.75);
    EXPECT_DOUBLE_EQ(e.expected[0], 8);
    EXPECT_EQ(e.events[0], QStringList{QStringLiteral("07:55<br>16:02")});
    EXPECT_TRUE(e.events[1].isEmpty());
}

// Runs the dialog tests once for each database kind in the list. The plain TEST cases need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(Drivers, SupervisorSheets, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
