/*
 * Finds employees whose pay-scale increment falls due between two dates and applies the increments
 * the user leaves ticked. The Start tab takes the dates; cmdStartClick swaps it for the Employees
 * tab and calls ListIncrementsDue, which keeps the found rows in m_rows and shows them in the
 * grid. cmdProceedClick then walks the grid and calls ApplyIncrement for the ticked rows. Grid row
 * r and m_rows entry r must stand for the same employee throughout, since the row number is the
 * link between them.
 */
#include "fWizInc.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "uEmployeeListScan.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "DialogService.h"
#include "d_EmpCom.h"
#include "forms/Progress.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmWizInc::TfrmWizInc(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmWizInc"));
    setWindowTitle(QStringLiteral("Increment Manager"));
    resize(860, 520);
    auto *layout = new QVBoxLayout(this);
    pgcInc = new QTabWidget(this);
    pgcInc->setObjectName(QStringLiteral("pgcInc"));
    layout->addWidget(pgcInc);

    tbsStart = new QWidget;
    tbsStart->setObjectName(QStringLiteral("tbsStart"));
    auto *start = new QGridLayout(tbsStart);
    auto *welcome = new QLabel(QStringLiteral("Welcome to the Increment Manager for Pay Scales"), tbsStart);
    QFont big = welcome->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    welcome->setFont(big);
    start->addWidget(welcome, 0, 0, 1, 3);
    start->addWidget(new QLabel(QStringLiteral("Please Select the dates you wish to check for Increments Due"), tbsStart), 1, 0, 1, 3);
    dtpFrom = new DBDateEdit(tbsStart);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new DBDateEdit(tbsStart);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *d : {dtpFrom, dtpTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    start->addWidget(new QLabel(QStringLiteral("From"), tbsStart), 2, 0);
    start->addWidget(dtpFrom, 2, 1);
    start->addWidget(new QLabel(QStringLiteral("To"), tbsStart), 3, 0);
    start->addWidget(dtpTo, 3, 1);
    start->setRowStretch(4, 1);
    start->setColumnStretch(2, 1);
    cmdStart = NewButton(tbsStart, QStringLiteral("cmdStart"), QStringLiteral("Start"));
    cmdExit = NewButton(tbsStart, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    auto *startButtons = new QHBoxLayout;
    startButtons->addStretch();
    startButtons->addWidget(cmdStart);
    startButtons->addWidget(cmdExit);
    start->addLayout(startButtons, 5, 0, 1, 3);
    pgcInc->addTab(tbsStart, QStringLiteral("Start"));

    tbsEmployees = new QWidget;
    tbsEmployees->setObjectName(QStringLiteral("tbsEmployees"));
    auto *employees = new QVBoxLayout(tbsEmployees);
    // The last column, index 8, holds the tick box that cmdProceedClick reads; moving or adding
    // columns means changing that index there and in ListIncrementsDue.
    grdEmp = NewReportGrid(tbsEmployees, QStringLiteral("grdEmp"),
                           {QStringLiteral("Emp. Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Scale"),
                            QStringLiteral("Current"), QStringLiteral("Next"), QStringLiteral(" Increment Due"),
                            QStringLiteral("Next Increment Due"), QStringLiteral("Process")});
    employees->addWidget(grdEmp);
    cmdCancel = NewButton(tbsEmployees, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    cmdProceed = NewButton(tbsEmployees, QStringLiteral("cmdProceed"), QStringLiteral("Proceed"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdProceed);
    employees->addLayout(buttons);
    pgcInc->addTab(tbsEmployees, QStringLiteral("Employees"));

    connect(cmdStart, &QPushButton::clicked, this, [this] { runCommand([this] { cmdStartClick(); }); });
    connect(cmdProceed, &QPushButton::clicked, this, [this] { runCommand([this] { cmdProceedClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // FormCreate uses the date fields and both tabs, so this comes after they are built.
    createForm();
}

void TfrmWizInc::FormCreate()
{
    // The range starts as today and the 30 days after it: opened on 1 March, it offers 1 March to
    // 31 March.
    dtpFrom->setDate(wallclock::today());
    dtpTo->setDate(wallclock::today().addDays(30));
    pgcInc->setTabVisible(pgcInc->indexOf(tbsEmployees), false);
    pgcInc->setCurrentWidget(tbsStart);
}

void TfrmWizInc::cmdStartClick()
{
    // The Employees tab is shown before Start is hidden, so one tab stays visible. Nothing brings
    // Start back, so another range needs the form opened again.
    pgcInc->setTabVisible(pgcInc->indexOf(tbsEmployees), true);
    pgcInc->setTabVisible(pgcInc->indexOf(tbsStart), false);
    pgcInc->setCurrentWidget(tbsEmployees);
    ListIncrementsDue();
}

void TfrmWizInc::ListIncrementsDue()
{
    grdEmp->setRowCount(0);
    {
        // The scan lives for this block, and the filter passed below borrows it by reference to
        // keep just the staff numbers it contains.
        EmployeeListScan scan;
        m_rows = increments::ListIncrementsDue(RequireSystemDatabase(aliases::Employee()),
                                               RequireSystemDatabase(aliases::VezozaVU()), dtpFrom->date(), dtpTo->date(),
                                               [&scan](const QString &staffNo) { return scan.contains(staffNo); });
    }
    // An invalid date, such as a missing next increment, gives an empty cell.
    const auto dateText = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    for (const increments::DueRow &r : std::as_const(m_rows)) {
        // Eight texts fill columns 0 to 7; column 8 gets its box below, ticked, so the user takes
        // employees out rather than choosing them.
        AppendGridRow(grdEmp, {r.staffNo, r.forenames, r.surname, r.grade, r.current, QString::number(r.next), dateText(r.due),
                               dateText(r.nextDue)});
        SetCheckCell(grdEmp, grdEmp->rowCount() - 1, 8, true);
    }
    grdEmp->resizeColumnsToContents();
    // With nobody due there is nothing to proceed with: the user is told so, rather than
    // being offered an update that would report pay records updated.
    cmdProceed->setEnabled(!m_rows.isEmpty());
    if (m_rows.isEmpty())
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             QStringLiteral("No employee on a pay scale has an increment due from %1 to %2.")
                                                 .arg(dateText(dtpFrom->date()), dateText(dtpTo->date())),
                                             DialogService::Information, DialogService::Ok);
}

// Hands on the row as it was listed, so the update can tell when the employee has been changed
// since. A message from the update is shown whatever the outcome.
bool TfrmWizInc::ApplyIncrement(int row)
{
    // The log table is dereferenced below, so a data module that is not open ends in an exception
    // here. It leaves the loop of cmdProceedClick too, and increments already applied are not
    // taken back there.
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw std::runtime_error("The employee data module is not open.");
    const increments::Result result =
        increments::ApplyIncrement(RequireSystemDatabase(aliases::Employee()), RequireSystemDatabase(aliases::VezozaVU()),
                                   *dmEmpCom->zqLogFile, m_rows.at(row), CurrentUserName(), wallclock::today());
    if (!result.message.isEmpty())
        DialogService::instance().messageBox(dialogs::productCaption(), result.message, DialogService::Information, DialogService::Ok);
    // The count is reported once at the end by cmdProceedClick.
    if (result.outcome == increments::Outcome::ChangedMeanwhile)
        ++m_changedMeanwhile;
    return result.outcome == increments::Outcome::Applied;
}

void TfrmWizInc::cmdProceedClick()
{
    // Proceed can be pressed again after a run that ended in an exception, so the count starts
    // afresh.
    m_changedMeanwhile = 0;
    {
        // The block ends the progress window before the closing message is shown.
        TfrmProgress progress(this);
        progress.setWindowTitle(QStringLiteral("Updating Pay Records"));
        // A progress bar with a range of 0 to 0 shows a busy bar, hence at least 1.
        progress.Meter->setMaximum(qMax(1, grdEmp->rowCount()));
        progress.show();
        for (int r = 0; r < grdEmp->rowCount() && r < m_rows.size(); ++r) {
            // The step comes before the tick is looked at, so the bar counts listed rows: with 10
            // listed and 3 ticked it still makes 10 steps.
            progress.StepIt();
            if (CheckCellText(grdEmp, r, 8) != QLatin1String("Y"))
                continue;
            progress.lblCaption->setText(m_rows.at(r).staffNo);
            // The loop holds up the event loop, so the caption and bar would not be redrawn
            // without this.
            QCoreApplication::processEvents();
            ApplyIncrement(r);
        }
    }
    // The user is told how many listed employees another user moved on after the list was
    // made: the list was not applied to them as shown.
    QString done = QStringLiteral("Updated Pay Records");
    if (m_changedMeanwhile > 0)
        done += QStringLiteral("\n\n%1 of the listed employees were left alone: another user changed their point or increment date "
                               "after this list was made (their increment was applied meanwhile). Run the Increment Manager again "
                               "to see them as they are now.")
                    .arg(m_changedMeanwhile);
    DialogService::instance().messageBox(dialogs::productCaption(), done, DialogService::Information, DialogService::Ok);
    close();
}
