/*
 * Drives the anniversary reminder screen against a test site. Definitions are kept in the
 * AnnReminders table of one database, and a scan turns them into reminders in the AnnRem table of
 * the employee database. The screen lists the definitions with their counts in grdRem and the
 * reminders of the selected one in grdDetail, so tests store definitions, scan, and then compare
 * both grids and tables. Dialogs block the click that opens them, so the code that answers them is
 * set up before the click.
 */
#include "Clock.h"
#include "forms/fActRem.h"

#include "AnnRemSite.h"
#include "TestSite.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "uAnnRem.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uFirstStart.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QProcess>
#include <QTemporaryDir>
#include "ExcelApplication.h"
#include "IniFile.h"
#include "forms/fPrint.h"
#include "forms/fexcel.h"
#include <QLineEdit>
#include <QSpinBox>
#include "DialogService.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "Database.h"
#include "UserInput.h"
#include <QSet>
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

// Adds a fixed clock to the site's fixture. Today then brings up only the reminder a test arranges
// by moving E1's date of birth. The clock is a member, so it is already in force when SetUp()
// runs.
class ActRemForm : public annremtest::AnnRemSiteTest
{
protected:
    // A day that is no birthday or anniversary of joining of the site's employees, and not
    // 29 February (whose anniversaries of other years fall on 28 February).
    const wallclock::ScopedClock clock{QDate(2026, 9, 9)};
};

// Texts of one column from top to bottom, hidden columns included. Each cell must hold an item,
// since the pointer is used unchecked.
QStringList column(QTableWidget *grid, int col)
{
    QStringList list;
    for (int row = 0; row < grid->rowCount(); ++row)
        list << grid->item(row, col)->text();
    return list;
}

// Scans as of a day in May 2026 given explicitly, so the result does not hang on the fixture's
// clock.
TEST_P(ActRemForm, ListsTheDefinitionsTheirNewCountsAndTheVisibleDetails)
{
    // The number after the type is how many days ahead a reminder is raised: 1 for the start date,
    // 2 for the birthday.
    addDefinition(QStringLiteral("Start date"), 2, QStringLiteral("DateOfJoin"), QStringLiteral("Anniversary"), 1, 0, {});
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 2, 0,
                  QStringLiteral("%EMP% is %Year%"));
    // From 14 May the birthday definition reaches 16 May and the start date definition 15 May,
    // which is where the dates below come from.
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), QDate(2026, 5, 14), QDate(2026, 5, 14),
                             *common->zqLogFile);
    // E2 is outside the employee list.
    const QSet<QString> visible{QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E4")};
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, visible);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Anniversary Reminders"));
    // Birthday is listed first although it was added second.
    EXPECT_EQ(column(form.grdRem, 0), (QStringList{QStringLiteral("Birthday"), QStringLiteral("Start date")}));
    // The counts are filled in when the screen is shown; until then they read 0.
    EXPECT_EQ(column(form.grdRem, 1), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_TRUE(form.grdRem->isColumnHidden(2));
    form.show();
    EXPECT_EQ(column(form.grdRem, 1), (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    // This is the definition's key, 1 for Birthday, and not the row, which is 0. Showing the
    // screen has already selected that row.
    EXPECT_EQ(form.SelectedDefinition(), 1);
    // The later date comes first: E3 on the 16th, then E1 on the 14th.
    EXPECT_EQ(column(form.grdDetail, 0), (QStringList{QStringLiteral("E3"), QStringLiteral("E1")}));
    EXPECT_EQ(column(form.grdDetail, 3), (QStringList{QStringLiteral("16/05/2026"), QStringLiteral("14/05/2026")}));
    // The stored text "%EMP% is %Year%" appears with the name and the age reached on that date.
    EXPECT_EQ(column(form.grdDetail, 5), (QStringList{QStringLiteral("Cy Cole is 41"), QStringLiteral("Ann Adams is 46")}));
    // Selecting another definition refills the detail grid.
    form.grdRem->setCurrentCell(1, 0);
    QStringList joined = column(form.grdDetail, 0); // both on 15 May: order among them open
    joined.sort();
    EXPECT_EQ(joined, (QStringList{QStringLiteral("E1"), QStringLiteral("E4")}));
    form.close();
}

// Here the scan is started by the button and uses the current day, unlike the tests that call the
// scan function themselves.
TEST_P(ActRemForm, CheckRemindersScansToday)
{
    const QDate today = wallclock::today();
    // Exactly thirty years before today, so E1's birthday falls due with 0 days of notice.
    employee().execute(QStringLiteral("update Master set DOB = :d where StaffNo = 'E1'"), {{QStringLiteral("d"), today.addYears(-30)}});
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0, {});
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    form.show();
    // Opening the screen does not scan; the reminder appears only after the button is pressed.
    EXPECT_EQ(form.grdDetail->rowCount(), 0);
    // While it scans, the "Checking Reminders" window names the definition and the employee.
    QStringList seen;
    // The click returns only when the scan is over, so the look at the progress window is queued
    // beforehand. It runs when the scan lets events through; if it never did, the list would stay
    // empty and the check below would fail.
    QTimer::singleShot(0, [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("Checking Reminders"))
                if (auto *line = w->findChild<QLabel *>(QStringLiteral("lblCaption")))
                    seen << line->text();
    });
    form.btnCheck->click();
    EXPECT_FALSE(seen.isEmpty());
    // The test for an empty list keeps first() from being called on one, as the check before it
    // does not end the test.
    EXPECT_TRUE(seen.isEmpty() || seen.first().startsWith(QStringLiteral("Birthday - E"))) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(form.grdRem, 1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(form.grdDetail, 0), QStringList{QStringLiteral("E1")});
    form.btnExit->click();
    EXPECT_FALSE(form.isVisible());
}

// Follows one reminder through a change of status, a change of notes and a cancelled change, then
// deletes its definition.
TEST_P(ActRemForm, StatusAndNotesAreChangedAndADefinitionDeletedThroughTheChangeLog)
{
    const QDate today = wallclock::today();
    employee().execute(QStringLiteral("update Master set DOB = :d where StaffNo = 'E1'"), {{QStringLiteral("d"), today.addYears(-30)}});
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0, QStringLiteral("Cake"));
    // Nobody joined on this day of the year, so this definition has no reminder and is the one
    // left after the deletion.
    addDefinition(QStringLiteral("Joined"), 2, QStringLiteral("DateOfJoin"), QStringLiteral("Anniversary"), 0, 0, {});
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), today, today, *common->zqLogFile);
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    form.show();
    ASSERT_EQ(form.grdDetail->rowCount(), 1);
    // The status and notes buttons work on the current row, so one has to be chosen first.
    form.grdDetail->setCurrentCell(0, 0);

    // Must be registered before the click below, which does not return until the dialog closes.
    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmRemStatus *>(modal);
        // A failed ASSERT leaves only this function, not the test, which goes on after the click.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Update Status"));
        dialog->cboStatus->setCurrentText(QStringLiteral("Waiting"));
        dialog->cmdok->click();
    });
    form.btnStatus->click();
    EXPECT_EQ(form.grdDetail->item(0, 4)->text(), QStringLiteral("Waiting"));
    // The count covers new reminders only, so it drops to 0 once the status is Waiting.
    EXPECT_EQ(column(form.grdRem, 1).first(), QStringLiteral("0"));

    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmRemDetail *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The reminder took its notes from the definition when it was scanned.
        EXPECT_EQ(dialog->memDetails->toPlainText(), QStringLiteral("Cake"));
        dialog->memDetails->setPlainText(QStringLiteral("Cake and candles"));
        dialog->cmdok->click();
    });
    form.btnDetails->click();
    // Read back from the table, because the grid alone would not show that the changes were
    // stored.
    const ResultSet row = employee().select(QStringLiteral("select AStatus, MNotes from AnnRem where StaffNo = 'E1'"));
    ASSERT_EQ(row.rows.size(), 1);
    EXPECT_EQ(row.rows[0].value(0).toString(), QStringLiteral("Waiting"));
    EXPECT_EQ(row.rows[0].value(1).toString(), QStringLiteral("Cake and candles"));
    EXPECT_EQ(form.grdDetail->item(0, 5)->text(), QStringLiteral("Cake and candles"));

    // A cancelled status leaves the row.
    testsupport::whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmRemStatus *>(modal);
        ASSERT_NE(dialog, nullptr);
        // A different status is chosen before cancelling; with the old one the check could not
        // tell Cancel from OK.
        dialog->cboStatus->setCurrentText(QStringLiteral("Finished"));
        dialog->cmdCancel->click();
    });
    form.btnStatus->click();
    EXPECT_EQ(employee().scalar(QStringLiteral("select AStatus from AnnRem")).toString(), QStringLiteral("Waiting"));

    // Deleting asks for confirmation, and the answer has to be waiting before the click.
    dialogs->enqueue(DialogService::Yes);
    form.grdRem->setCurrentCell(0, 0);
    form.btnDelete->click();
    EXPECT_EQ(column(form.grdRem, 0), QStringList{QStringLiteral("Joined")});
    // Only the Birthday definition has gone; Joined is still stored.
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select count(*) from AnnReminders")).toInt(), 1);
    EXPECT_EQ(employee().scalar(QStringLiteral("select count(*) from AnnRem")).toInt(), 1); // the reminder stays
}

// One definition is added and then edited, with a refused attempt without a name on the way.
TEST_P(ActRemForm, DefinitionsAreAddedAndEditedWithTheirChecks)
{
    // The employee's date columns as the site's dictionary captions them.
    QString born, joined;
    // The captions are taken from the dictionary, as the dialog offers these and not the column
    // names. Names are compared without regard to case, so the dictionary's spelling does not
    // matter.
    for (const LabelRegistration &label : MasterDateLabels()) {
        if (label.fieldName.compare(QLatin1String("DOB"), Qt::CaseInsensitive) == 0)
            born = label.caption;
        if (label.fieldName.compare(QLatin1String("DateOfJoin"), Qt::CaseInsensitive) == 0)
            joined = label.caption;
    }
    // An empty caption means the column was not found, and the choices in the dialogs would select
    // nothing.
    ASSERT_FALSE(born.isEmpty());
    ASSERT_FALSE(joined.isEmpty());
    // Counted straight from the dictionary table, as a figure independent of the dialog's own
    // list.
    const int dates = vezoza().scalar(QStringLiteral("select count(*) from LABEL where upper(TABLENAME) = 'MASTER' and upper(ATYPE) = 'D'")).toInt();
    ASSERT_GE(dates, 2);
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    form.show();
    // Capturing by reference is fine here: the function runs inside the click below, while the
    // test's variables still exist.
    testsupport::whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmAddRem *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cboDateField->count(), dates); // the date columns only
        EXPECT_EQ(dialog->cboDateField->findText(QStringLiteral("Job Title")), -1);
        EXPECT_EQ(dialog->spnDays->value(), 1);
        // The refusal shows a message and leaves the dialog open, so the same function can go on
        // to fill it in.
        dialog->cmdok->click(); // no name yet: refused
        EXPECT_TRUE(dialog->isVisible());
        dialog->edtName->setText(QStringLiteral("Birthday"));
        dialog->cboDateField->setCurrentText(born);
        // This type brings up the number of years, which the Anniversary type hides again further
        // down.
        dialog->cboType->setCurrentText(QStringLiteral("Once Off"));
        EXPECT_FALSE(dialog->spnYears->isHidden());
        dialog->spnYears->setValue(5);
        dialog->cmdok->click();
    });
    form.btnAdd->click();
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Please enter a name"));
    const ResultSet added = vezoza().select(QStringLiteral("select AName, ADateField, ADateCaption, AType, IDays, IYears from AnnReminders"));
    ASSERT_EQ(added.rows.size(), 1);
    // The caption chosen by the user is turned back into its column name for storing; the caption
    // itself is kept beside it.
    EXPECT_EQ(added.rows[0].value(1).toString(), QStringLiteral("DOB"));
    EXPECT_EQ(added.rows[0].value(2).toString(), born);
    EXPECT_EQ(added.rows[0].value(3).toString(), QStringLiteral("Once Off"));
    EXPECT_EQ(added.rows[0].value(5).toInt(), 5);
    EXPECT_EQ(column(form.grdRem, 0), QStringList{QStringLiteral("Birthday")});

    form.grdRem->setCurrentCell(0, 0);
    // The edit dialog opens with the values of the selected definition, which is checked before
    // they are changed.
    testsupport::whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmAddRem *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edtName->text(), QStringLiteral("Birthday"));
        EXPECT_EQ(dialog->cboDateField->currentText(), born);
        dialog->edtName->setText(QStringLiteral("Start"));
        dialog->cboDateField->setCurrentText(joined);
        dialog->cboType->setCurrentText(QStringLiteral("Anniversary"));
        EXPECT_TRUE(dialog->spnYears->isHidden());
        dialog->cmdok->click();
    });
    form.btnEdit->click();
    // Still one row: editing changed the definition in place and did not add another.
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select count(*) from AnnReminders")).toInt(), 1);
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select ADateField from AnnReminders where AName = 'Start'")).toString(),
              QStringLiteral("DateOfJoin"));
    EXPECT_EQ(column(form.grdRem, 0), QStringList{QStringLiteral("Start")});
}

// Runs the export through its dialog with a file and a header chosen, then reads the workbook with
// an outside program.
TEST_P(ActRemForm, TheListedRemindersGoToAWorkbookAndTheChoicesAreKept)
{
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 2, 0,
                  QStringLiteral("%EMP% is %Year%"));
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), QDate(2026, 5, 14), QDate(2026, 5, 14),
                             *common->zqLogFile);
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    form.show();
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("reminders.xlsx"));
    QStringList opened;
    office::RegisterExcelApplication();
    // Records the path in place of opening the workbook and reports success.
    office::SetDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    // Takes the place of running the export dialog modally: it fills in the dialog, writes the
    // file and reports acceptance. A captured variable is used, so it must not outlive this test.
    TfrmPrint::RunExport = [&book](TfrmExcel &d) {
        d.edtFile->setText(book);
        d.cbxHeader->setChecked(true);
        testsupport::click(d.cmdwrite);
        return int(QDialog::Accepted);
    };
    form.btnExcel->click();
    // No message is expected on the way, so the text of any that appeared is reported as a
    // failure.
    for (const auto &b : dialogs->boxes())
        ADD_FAILURE() << b.text.toStdString();
    // Both hooks are shared and refer to local variables. They are put back before the ASSERT
    // below, which could leave the test early.
    TfrmPrint::RunExport = [](TfrmExcel &d) { return d.exec(); };
    office::SetDocumentOpener({});
    // The choices are kept under the screen's own name, here the section frmActRem.
    EXPECT_EQ(IniFile(TfrmPrint::ExportSettingsFile()).readString(QStringLiteral("frmActRem"), QStringLiteral("filename")), book);
    EXPECT_TRUE(IniFile(TfrmPrint::ExportSettingsFile()).readBool(QStringLiteral("frmActRem"), QStringLiteral("header"), false));
    QProcess csv;
    // Needs the program xlsx2csv on the path; -a converts all sheets. If it cannot be started, the
    // wait below returns false.
    csv.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-a"), book});
    ASSERT_TRUE(csv.waitForFinished(20000));
    const QString text = QString::fromUtf8(csv.readAllStandardOutput());
    // One unbroken string, so the order of the columns is checked along with their captions.
    EXPECT_TRUE(text.contains(QStringLiteral("Emp. Num,Forenames,Surname,Date,Status,Details"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cy Cole is 41"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ikey"))) << text.toStdString(); // the hidden key column
}

// Every column of both lists reads whole, the notes included, at the screen's opening size and
// on a 1024x768 screen, without maximising the window.
TEST_P(ActRemForm, EveryColumnReadsWholeAtItsOpeningSizeAndAt1024x768)
{
    const QDate today = wallclock::today();
    employee().execute(QStringLiteral("update Master set DOB = :d where StaffNo = 'E1'"), {{QStringLiteral("d"), today.addYears(-30)}});
    // The long name and notes give the columns something wide to fit.
    addDefinition(QStringLiteral("Birthdays of the office"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0,
                  QStringLiteral("%EMP% will be %Year% on %Date%"));
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), today, today, *common->zqLogFile);
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    // Taken before the screen is shown, so it is the size the form gives itself.
    const QSize opening = form.size();
    EXPECT_LE(opening.width(), 1024);
    EXPECT_LE(opening.height(), 700);
    form.show();
    ASSERT_EQ(form.grdDetail->rowCount(), 1);
    // The form's own size first, then the full width of a small screen with some height left over
    // for what surrounds the window.
    for (const QSize &size : {opening, QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        // Ends a maximised state, in which the new size would not take effect.
        form.showNormal();
        form.resize(size);
        // Lets the layout and the columns settle before they are measured.
        QApplication::processEvents();
        for (QTableWidget *grid : {form.grdRem, form.grdDetail}) {
            SCOPED_TRACE(grid->objectName().toStdString());
            int used = 0;
            // The last column is left out, both of the width checks and of the sum.
            for (int c = 0; c < grid->columnCount() - 1; ++c) {
                SCOPED_TRACE(grid->horizontalHeaderItem(c)->text().toStdString());
                // The cast is needed because QTableView makes sizeHintForColumn() protected, while
                // it is public in QAbstractItemView. The hint covers the cells; the next check
                // covers the heading.
                EXPECT_GE(grid->columnWidth(c), static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c));
                EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c));
                used += grid->columnWidth(c);
            }
            EXPECT_LE(used, grid->viewport()->width()); // no column past the right edge
        }
    }
    form.close();
}

// Each test runs once for each database kind, which is also part of its name.
INSTANTIATE_TEST_SUITE_P(Drivers, ActRemForm, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
