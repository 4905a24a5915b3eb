/*
 * Rolls the holiday year of the ticked employee databases into the next one, page by page. Next
 * does the work of the page being left: it saves the ticks, checks and reviews the databases,
 * takes the new year end, runs the roll and then deals with the diary and public holidays. A year
 * end that was broken off skips the review and goes straight to the roll with its stored date. The
 * roll handles window events while it works, and m_rolling and m_cancelRequested turn Cancel or
 * closing the window into a request to stop. Finishing and cancelling both end in done, which
 * refreshes the employee list and sees to the error log.
 */
#include "fWizEOY.h"
#include "DBDateEdit.h"

#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "Workbook.h"
#include "Field.h"
#include "ProgressPace.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "fYearEndHol.h"
#include "forms/fHelp.h"
#include "forms/uGridPrint.h"
#include "logfile.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uWizardPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

QString number(double value)
{
    return QString::number(value);
}

} } // namespace KESTRUM_UNITY_ID

// The pages must be added in the order of the Page values, because goTo uses the value as the
// index in the stack and the widgets below are parented through it.
TfrmWizEOY::TfrmWizEOY(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWizEOY"));
    setWindowTitle(QStringLiteral("Holiday End of Year"));
    resize(980, 560); // the review lists every column whole on a 1024x768 screen
    auto *outer = new QVBoxLayout(this);
    pages = widgets::make<QStackedWidget>(this, "pages");
    outer->addWidget(pages, 1);

    QVBoxLayout *layout = nullptr;
    // 0 Welcome
    layout = AddWizardPage(pages, "pgWelcome", QStringLiteral("Holiday End of Year"), QString());
    lblWelcome = widgets::label(pages->widget(pgWelcome), "lblWelcome",
                                QStringLiteral("This should only be done at the end of the company leave year. All other users should be "
                                               "logged out and the data should be backed up first.\n\nTick the databases to work on:"));
    lblWelcome->setWordWrap(true);
    layout->addWidget(lblWelcome);
    grdDatabase = widgets::readOnlyTable(pages->widget(pgWelcome), "grdDatabase",
                                         {QStringLiteral("Select"), QStringLiteral("Database"), QStringLiteral("Location")});
    // The location stays in the grid though it is hidden: selection() reads it from there to tell
    // the roll which database to open.
    grdDatabase->setColumnHidden(2, true);
    grdDatabase->horizontalHeader()->setStretchLastSection(false);
    grdDatabase->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdDatabase, 1);
    cbxEx = widgets::checkBox(pages->widget(pgWelcome), "cbxEx", QStringLiteral("Exclude Employees with date of leaving"), true);
    layout->addWidget(cbxEx);

    // 1 Verify
    layout = AddWizardPage(pages, "pgVerify", QStringLiteral("Verify"), QString());
    lblDatabase = widgets::label(pages->widget(pgVerify), "lblDatabase", QString());
    pbrDatabase = widgets::make<QProgressBar>(pages->widget(pgVerify), "pbrDatabase");
    layout->addWidget(lblDatabase);
    layout->addWidget(pbrDatabase);
    layout->addStretch(1);

    // 2 Review and the next year end
    layout = AddWizardPage(pages, "pgNextDate", QStringLiteral("Review"), QString());
    // The headings stand in the same order as the cells in addReviewRows; a column added here
    // needs its value there at the same position.
    grdPeriod = widgets::readOnlyTable(pages->widget(pgNextDate), "grdPeriod",
                                       {QStringLiteral("Emp. Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Scheme"),
                                        QStringLiteral("Division"), QStringLiteral("Department"), QStringLiteral("Extra"), QStringLiteral("C.F."),
                                        QStringLiteral("Allow."), QStringLiteral("Taken"), QStringLiteral("Rem."),
                                        QStringLiteral("C.F. To next period")});
    layout->addWidget(grdPeriod, 1);
    auto *dateRow = new QHBoxLayout;
    lblNextYearEnd = widgets::label(pages->widget(pgNextDate), "lblNextYearEnd", QStringLiteral("End of the next leave year:"));
    edtNextYearEnd = widgets::make<DBDateEdit>(pages->widget(pgNextDate), "edtNextYearEnd");
    edtNextYearEnd->setCalendarPopup(true);
    edtNextYearEnd->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateRow->addWidget(lblNextYearEnd);
    dateRow->addWidget(edtNextYearEnd);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);

    // 3 Process
    layout = AddWizardPage(pages, "pgProcess", QStringLiteral("Rolling the leave year"), QString());
    lblDB = widgets::label(pages->widget(pgProcess), "lblDB", QString());
    prgDBs = widgets::make<QProgressBar>(pages->widget(pgProcess), "prgDBs");
    lblEmp = widgets::label(pages->widget(pgProcess), "lblEmp", QString());
    prgEmps = widgets::make<QProgressBar>(pages->widget(pgProcess), "prgEmps");
    layout->addWidget(lblDB);
    layout->addWidget(prgDBs);
    layout->addWidget(lblEmp);
    layout->addWidget(prgEmps);
    layout->addStretch(1);

    // 4 Diary and 5 exceptions: the pages of the holiday frame
    fraHolidays = new TfraYearEndHolidays(pages);
    // Adding the frame's two page widgets to these layouts moves them into the wizard's own pages,
    // while the wizard goes on calling the frame for the work behind them.
    layout = AddWizardPage(pages, "pgDiaryPage", QStringLiteral("Diary"), QString());
    layout->addWidget(fraHolidays->pgDiary, 1);
    layout = AddWizardPage(pages, "pgHolidayException", QStringLiteral("Public holidays"), QString());
    layout->addWidget(fraHolidays->pgExceptions, 1);

    // 6 Finish
    layout = AddWizardPage(pages, "pgFinish", QStringLiteral("Finished"), QString());
    lblFinish = widgets::label(pages->widget(pgFinish), "lblFinish", QStringLiteral("The holiday year end is complete."));
    layout->addWidget(lblFinish);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    cmdExcel = widgets::pushButton(this, "cmdExcel", QStringLiteral("Excel"));
    cmdPrintset = widgets::pushButton(this, "cmdPrintset", QStringLiteral("Print Setup"));
    cmdPrint = widgets::pushButton(this, "cmdPrint", QStringLiteral("&Print"));
    cmdNext = widgets::pushButton(this, "cmdNext", QStringLiteral("Next >"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdPrintset);
    buttons->addWidget(cmdPrint);
    buttons->addStretch(1);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdNext, &QPushButton::clicked, this, &TfrmWizEOY::cmdNextClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmWizEOY::cmdCancelClick);
    connect(cmdExcel, &QPushButton::clicked, this, &TfrmWizEOY::cmdExcelClick);
    connect(cmdPrintset, &QPushButton::clicked, this, &TfrmWizEOY::cmdPrintsetClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmWizEOY::cmdPrintClick);

    InstallFormHelp(this);
    LoadDatabaseSelection();
    // Without the global data module m_resume stays empty and the wizard starts as for a new year
    // end.
    if (dmGlobal)
        m_resume = UnfinishedYearEnd(dmGlobal->dbsGlobalHR);
    if (m_resume) {
        lblWelcome->setText(QStringLiteral("A holiday year end into the leave year ending %1 was broken off. Next rolls the ticked "
                                           "databases that were not rolled yet.\n\nTick the databases to work on:")
                                .arg(m_resume->newEnd.toString(QStringLiteral("dd/MM/yyyy"))));
        // The box is read only when the review is built, and a resumed year end has no review.
        cbxEx->hide();
    }
    goTo(pgWelcome);
}

TfrmWizEOY::~TfrmWizEOY() = default;

int TfrmWizEOY::page() const
{
    return pages->currentIndex();
}

// Excel, Print Setup and Print work on the review grid, so they show on that page alone. The page
// changes before the work it stands for starts, so that its labels and bars are in view.
void TfrmWizEOY::goTo(Page page)
{
    pages->setCurrentIndex(page);
    cmdExcel->setVisible(page == pgNextDate);
    cmdPrintset->setVisible(page == pgNextDate);
    cmdPrint->setVisible(page == pgNextDate);
}

// Answers unticked databases too, with their flag off; callers have to test it. Each row needs an
// item in all three columns, as LoadDatabaseSelection provides, because the items are used without
// a null check.
QList<YearEndDatabase> TfrmWizEOY::selection() const
{
    QList<YearEndDatabase> databases;
    for (int row = 0; row < grdDatabase->rowCount(); ++row)
        databases.append({grdDatabase->item(row, 1)->text(), grdDatabase->item(row, 2)->text(),
                          grdDatabase->item(row, 0)->checkState() == Qt::Checked});
    return databases;
}

void TfrmWizEOY::LoadDatabaseSelection()
{
    QList<DatabaseListEntry> list;
    try {
        list = ListedDatabases();
    } catch (const std::exception &error) {
        // The wizard still opens after a failure, with an empty grid.
        dialogs::showMessage(ErrorText(error));
    }
    LoadDatabaseSelection(list);
}

void TfrmWizEOY::LoadDatabaseSelection(const QList<DatabaseListEntry> &list)
{
    // The leading :: is needed: inside the class the plain name finds the member functions and
    // hides the free one.
    const QList<YearEndDatabase> databases = ::LoadDatabaseSelection(list);
    grdDatabase->setRowCount(int(databases.size()));
    for (int row = 0; row < databases.size(); ++row) {
        auto *select = new QTableWidgetItem;
        // Leaving out the editable and selectable flags makes the cell a tick box and nothing
        // else.
        select->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        select->setCheckState(databases[row].selected ? Qt::Checked : Qt::Unchecked);
        grdDatabase->setItem(row, 0, select);
        grdDatabase->setItem(row, 1, new QTableWidgetItem(databases[row].name));
        grdDatabase->setItem(row, 2, new QTableWidgetItem(databases[row].location));
    }
    grdDatabase->resizeColumnToContents(0);
}

void TfrmWizEOY::SaveDatabaseSelection()
{
    ::SaveDatabaseSelection(selection());
}

bool TfrmWizEOY::IsDatabaseSelected(const QString &name) const
{
    return ::IsDatabaseSelected(selection(), name);
}

void TfrmWizEOY::addReviewRows(const QList<YearEndReviewRow> &rows)
{
    using KESTRUM_UNITY_ID::number;
    // The rows are added in one step, not one insert (and one signal to the view) each.
    int row = grdPeriod->rowCount();
    // New rows go below those already there, so the databases follow one another: with 40 rows
    // present and 25 to add, the grid grows to 65 and filling starts at index 40.
    grdPeriod->setRowCount(row + int(rows.size()));
    for (const YearEndReviewRow &r : rows) {
        const QStringList cells{r.staffNo, r.forenames, r.surname, r.scheme, r.division, r.department, number(r.extraDays),
                                number(r.carriedForward), number(r.allowance), number(r.taken), number(r.remaining), r.carryPreview};
        for (int column = 0; column < cells.size(); ++column)
            grdPeriod->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
}

// A database that cannot be opened or queried ends the check with false, which leaves Next
// disabled. An error while building a review is reported and the check goes on to the next
// database.
bool TfrmWizEOY::VerifyYearEndDatabases()
{
    const QList<YearEndDatabase> databases = selection();
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an empty list gets a
    // maximum of 1.
    pbrDatabase->setRange(0, std::max<int>(1, int(databases.size())));
    pbrDatabase->setValue(0);
    // Emptied first, because addReviewRows only appends.
    grdPeriod->setRowCount(0);
    Database &vezoza = dmGlobal->dbsGlobalHR;
    // The schemes and the closing period come from the global database and are read once, so each
    // employee database is reviewed against the same figures.
    const YearEndSchemes schemes = ReadYearEndSchemes(vezoza);
    const YearEndPeriod period = ClosingLeavePeriod(vezoza);
    int i = 0;
    for (const YearEndDatabase &database : databases) {
        // Unticked databases count as well: with the second of three unticked, the label goes from
        // 1 to 3 and the bar still reaches its end.
        ++i;
        if (database.selected) {
            lblDatabase->setText(MessageText(258) + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + MessageText(259) + QLatin1Char(' ')
                                 + QString::number(databases.size()) + QStringLiteral(" - ") + database.name);
            // The loop holds the window's thread, so without this the label would not be repainted
            // until the check was over.
            QCoreApplication::processEvents();
            std::unique_ptr<Database> db;
            try {
                db = Open ? Open(database.location) : OpenListedEmployeeDatabase(database.location);
                // The count itself is not used. The query makes sure that the Master table can be
                // read before the review relies on it.
                db->scalar(QStringLiteral("SELECT count(*) FROM Master"));
            } catch (const std::exception &error) {
                dialogs::showMessage(MessageHeading(157) + MessageText(157) + QLatin1Char(' ') + database.name + QLatin1Char(' ')
                                     + MessageText(158) + MessageLineBreak() + MessageText(159) + MessageLineBreak()
                                     + ErrorText(error));
                pbrDatabase->setValue(i);
                return false;
            }
            try {
                const QList<YearEndReviewRow> review = BuildYearEndReview(*db, schemes, period, cbxEx->isChecked());
                // The archive is written before the rows are shown, so a database whose archive
                // fails adds nothing to the grid.
                WriteYearEndArchive(*db, review, period, *dmEmpCom->zqLogFile);
                addReviewRows(review);
            } catch (const std::exception &error) {
                dialogs::showMessage(QStringLiteral("Error when building report. ") + ErrorText(error));
            }
        }
        pbrDatabase->setValue(i);
    }
    grdPeriod->resizeColumnsToContents();
    return true;
}

// Needs m_nextYearEnd set by the caller. True means that the roll ran through; after false,
// cmdNextClick leaves Next disabled, so the later pages are not reached without a completed roll.
bool TfrmWizEOY::RollHolidayYear()
{
    WaitCursor wait;
    YearEndProgress progress;
    // The callbacks run from within the roll. The events they process repaint the page and also
    // let a click on Cancel through.
    progress.database = [this](const QString &name, int index, int count) {
        lblDB->setText(MessageText(258) + QStringLiteral(" - ") + name);
        prgDBs->setRange(0, count);
        prgDBs->setValue(index);
        QCoreApplication::processEvents();
    };
    // The employee's number and the bar a few times a second: repainted for every employee,
    // they took longer than the roll itself.
    progress.employee = [this, pace = std::make_shared<ProgressPace>()](const QString &staffNo, int done, int count) {
        if (!pace->due(done, count))
            return;
        lblEmp->setText(staffNo);
        // At least 1, again to keep the bar from becoming a busy indicator when there are no
        // employees.
        prgEmps->setRange(0, qMax(1, count));
        prgEmps->setValue(done);
        QCoreApplication::processEvents();
    };
    // The roll asks this while it works; the buttons only set the flag and do not stop anything
    // themselves.
    progress.cancelled = [this] { return m_cancelRequested; };
    // Cancel stays live while the figures are calculated.
    m_rolling = true;
    // Only a request made during this run may count.
    m_cancelRequested = false;
    // cmdNextClick has disabled Cancel before coming here, so it has to be enabled again for the
    // length of the roll.
    cmdCancel->setEnabled(true);
    bool done = false;
    try {
        m_errors = RunYearEndRoll(dmGlobal->dbsGlobalHR, selection(), m_nextYearEnd, *dmEmpCom->zqLogFile, Open, Allowances, progress);
        prgDBs->setValue(prgDBs->maximum());
        done = true;
    } catch (const YearEndCancelled &error) {
        // The wizard stays open on its page and says why nothing was done.
        m_rolling = false;
        // The normal cursor comes back before the user has to read or answer something, here and
        // in the two places below.
        wait.restore();
        lblDB->setText(QString::fromUtf8(error.what()));
        lblEmp->clear();
        return false;
    } catch (const std::exception &error) {
        // Cleared on each way out: left on, done would go on taking a close for a cancel request
        // and the window could not be closed.
        m_rolling = false;
        wait.restore();
        dialogs::showMessage(ErrorText(error));
        return false;
    }
    m_rolling = false;
    wait.restore();
    if (!m_errors.isEmpty()) {
        WriteYearEndErrorLog(m_errors);
        // Set after the write, so a write that throws leaves it off and done tries again when the
        // wizard closes.
        m_errorLogWritten = true;
        if (dialogs::askYesNo(MessageText(214) + MessageLineBreak() + MessageText(215)))
            OpenDocumentWithDesktop(YearEndErrorLogName());
    }
    return done;
}

// The switch acts on the page being left. Both buttons are disabled first, because the work
// processes events and a second click could otherwise start it again in the middle.
void TfrmWizEOY::cmdNextClick()
{
    cmdNext->setEnabled(false);
    cmdCancel->setEnabled(false);
    // Hidden for the duration of the step; goTo shows them again when it arrives at the review.
    cmdExcel->hide();
    cmdPrintset->hide();
    cmdPrint->hide();
    bool enableNext = true;
    try {
        switch (page()) {
        case pgWelcome:
            SaveDatabaseSelection();
            if (m_resume) {
                // The date comes from the year end that was broken off, so the databases still to
                // be rolled get the same one as those already done.
                m_nextYearEnd = m_resume->newEnd;
                goTo(pgProcess);
                enableNext = RollHolidayYear();
            } else {
                goTo(pgVerify);
                enableNext = VerifyYearEndDatabases();
            }
            break;
        case pgVerify:
            // Only a proposal: the user can change it, and the date is read back from the field
            // when the review page is left.
            edtNextYearEnd->setDate(ProposedNextYearEnd(LeaveYearEndDate()));
            goTo(pgNextDate);
            break;
        case pgNextDate:
            m_nextYearEnd = edtNextYearEnd->date();
            goTo(pgProcess);
            enableNext = RollHolidayYear();
            break;
        case pgProcess:
            goTo(pgDiary);
            break;
        case pgDiary:
            // Runs before the page is shown, with the same year end that the roll used.
            fraHolidays->RollHolidayExceptions(m_nextYearEnd);
            goTo(pgHolidayException);
            break;
        case pgHolidayException:
            if (fraHolidays->cbxPublicHolidays->isChecked()) {
                // The frame takes list entries instead of the wizard's own records, so the ticked
                // databases are converted, with the entry's middle field left empty.
                QList<DatabaseListEntry> chosen;
                for (const YearEndDatabase &database : selection()) {
                    if (database.selected)
                        chosen.append({database.name, QString(), database.location});
                }
                fraHolidays->AddPublicHolidayAbsences(chosen, Open);
            }
            // The next click finds the last page, which falls to the default branch and closes the
            // wizard.
            cmdNext->setText(QStringLiteral("Finish"));
            goTo(pgFinish);
            break;
        default:
            accept();
            // Leaves without enabling the buttons again, since the dialog is closing.
            return;
        }
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
    // After a failed check or a roll that did not complete Next stays off, and the user can only
    // cancel or close.
    cmdNext->setEnabled(enableNext);
    cmdCancel->setEnabled(true);
}

// During a roll this only records the request, and the button goes off because one request is
// enough. The roll ends when it next asks, and cmdNextClick then enables Cancel again.
void TfrmWizEOY::cmdCancelClick()
{
    if (m_rolling) {
        m_cancelRequested = true;
        cmdCancel->setEnabled(false);
        return;
    }
    reject();
}

// Sheet positions count from 1 and row 1 holds the headings, so the grid's row 4, column 2 lands
// in row 6, column 3. Cells take the text shown in the grid, and a missing item becomes an empty
// text. Errors from writing are left to the caller.
void TfrmWizEOY::ExportReview(const QString &fileName)
{
    office::Sheet sheet;
    sheet.name = QStringLiteral("Review");
    for (int column = 0; column < grdPeriod->columnCount(); ++column) {
        office::Cell heading;
        heading.value = grdPeriod->horizontalHeaderItem(column)->text();
        heading.format.bold = true;
        sheet.cells.insert({1, column + 1}, heading);
        for (int row = 0; row < grdPeriod->rowCount(); ++row) {
            office::Cell cell;
            cell.value = grdPeriod->item(row, column) ? grdPeriod->item(row, column)->text() : QString();
            sheet.cells.insert({row + 2, column + 1}, cell);
        }
    }
    office::WorkbookData workbook;
    workbook.sheets.append(sheet);
    office::writeWorkbook(workbook, fileName);
}

void TfrmWizEOY::cmdExcelClick()
{
    QString fileName =
        DialogService::instance().getSaveFileName(QStringLiteral("Save to Excel"), QString(), QStringLiteral("Excel|*.xlsx|All files|*.*"));
    // An empty name means that the user cancelled the file dialog.
    if (fileName.isEmpty())
        return;
    // A plain "review" becomes "review.xlsx", while "review.xls" stays as typed.
    if (!fileName.contains(QLatin1Char('.')))
        fileName += QStringLiteral(".xlsx");
    try {
        ExportReview(fileName);
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
}

// The name given here must be the same as in cmdPrintClick, or printing would not use the settings
// edited here.
void TfrmWizEOY::cmdPrintsetClick()
{
    // The review's print settings, kept for this wizard beside those of the other grids.
    EditGridPrintSettings(grdPeriod, QStringLiteral("frmEoy"));
}

void TfrmWizEOY::cmdPrintClick()
{
    // The review prints as shown, with the print settings kept for this wizard.
    PrintGrid(grdPeriod, QStringLiteral("frmEoy"));
}

namespace { namespace KESTRUM_UNITY_ID {

// The program's employee list read again on the employee it was on, so that the screens open
// beside the wizard show the rolled balances; a list being edited is left alone.
void reloadEmployeeList()
{
    if (!dmEmpDts)
        return;
    Query &list = dmEmpDts->qryEmpDts;
    // Closing the query would throw away an edit in progress or updates not yet applied, and a
    // closed list has nothing to refresh.
    if (!list.active() || list.state() != dsBrowse || list.updatesPending())
        return;
    // Read before the query closes, since its fields are needed to find the row again. An empty
    // list gives an empty number and no search.
    const QString staffNo = list.isEmpty() ? QString() : list.fieldByName(QStringLiteral("StaffNo")).asString();
    list.close();
    list.open();
    if (!staffNo.isEmpty())
        list.locate(QStringLiteral("StaffNo"), staffNo);
}

} } // namespace KESTRUM_UNITY_ID

// QDialog's accept and reject both arrive here, so this runs for Finish, Cancel and closing the
// window.
void TfrmWizEOY::done(int result)
{
    // Closing the window while the roll works cancels the roll instead.
    if (m_rolling) {
        m_cancelRequested = true;
        return;
    }
    try {
        // A list that cannot be read again is reported, but it does not keep the wizard open.
        KESTRUM_UNITY_ID::reloadEmployeeList();
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
    // The list of employees without a scheme is kept, empty when none was missing.
    if (!m_errorLogWritten) {
        try {
            WriteYearEndErrorLog(m_errors);
        } catch (const std::exception &error) {
            dialogs::showMessage(ErrorText(error));
        }
        m_errorLogWritten = true;
    }
    QDialog::done(result);
}
