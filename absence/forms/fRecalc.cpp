/*
 * Collects in a wizard which employees, sections and dates to recalculate, then hands them to
 * RunRecalculation(). Pages change only through goTo(), and Next on the date page starts
 * process(). The run blocks the GUI thread, so its callbacks update the progress page and pump the
 * event loop; that is how a Cancel click reaches reject(), which only raises m_cancelRequested for
 * the run to read. After success, failure or cancel, process() reloads the employee list and tells
 * the outcome on the finish page.
 */
#include "fRecalc.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fHelp.h"
#include "logfile.h"
#include "uConnections.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSchWiz.h"
#include "uSettings.h"
#include "uWizEOY.h"
#include "uWizardPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Pages must be added in the order of enum Page, as its values are the indexes into the stacked
// widget, both for pages->widget() here and in goTo(). goTo(pagWelcome) comes last because it sets
// the state of cmdBack and cmdNext, which exist only once the button row is made.
TfrmRecalc::TfrmRecalc(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRecalc"));
    setWindowTitle(QStringLiteral("Recalculate"));
    // CustomizeWindowHint with only the title hint leaves out the system menu and the close
    // button, so the wizard is left through its own buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(540, 420);
    auto *outer = new QVBoxLayout(this);
    pages = widgets::make<QStackedWidget>(this, "pages");
    outer->addWidget(pages, 1);

    QVBoxLayout *welcome = AddWizardPage(
        pages, "pagWelcome", QStringLiteral("Recalculation Wizard"),
        QStringLiteral("This wizard recalculates the calculated fields of the employee records: the day, month and year of "
                       "history rows, currencies, pay figures, absence costs and days, and on each employee the post name, "
                       "age, pay summary, holiday allowance, leave taken, leave remaining and service days.\n\n"
                       "Click Next to continue."));
    welcome->addStretch(1);

    QVBoxLayout *select = AddWizardPage(pages, "pagSelect", QStringLiteral("Select Employees"),
                                                       QStringLiteral("Which employees do you wish to update?"));
    QWidget *selectPage = pages->widget(pagSelect);
    rdoAll = widgets::make<QRadioButton>(selectPage, "rdoAll", QStringLiteral("Update all employees"));
    rdoGroup = widgets::make<QRadioButton>(selectPage, "rdoGroup", QStringLiteral("Update employees in the following group:"));
    cboGroups = widgets::make<QComboBox>(selectPage, "cboGroups");
    cboGroups->setToolTip(QStringLiteral("Group Name"));
    rdoAll->setChecked(true);
    cboGroups->setEnabled(false);
    select->addWidget(rdoAll);
    select->addWidget(rdoGroup);
    select->addWidget(cboGroups);
    select->addStretch(1);
    connect(rdoAll, &QRadioButton::clicked, this, &TfrmRecalc::rdoAllClick);
    connect(rdoGroup, &QRadioButton::clicked, this, &TfrmRecalc::rdoGroupClick);

    QVBoxLayout *options = AddWizardPage(pages, "pagOptions", QStringLiteral("Select Sections"),
                                                        QStringLiteral("Tick the sections you wish to recalculate."));
    lvwSections = widgets::make<QListWidget>(pages->widget(pagOptions), "lvwSections");
    // Row i stands for RecalcSection(i). setSectionChecked() and process() rely on the same
    // numbering, so the list must not be sorted or filtered.
    for (int i = 0; i < RecalcSectionCount; ++i) {
        auto *item = new QListWidgetItem(RecalcSectionCaption(RecalcSection(i)), lvwSections);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    options->addWidget(lvwSections, 1);

    QVBoxLayout *date = AddWizardPage(pages, "pagDate", QStringLiteral("Date Range"),
                                                     QStringLiteral("Recalculate every record, or only the records dated within a range."));
    QWidget *datePage = pages->widget(pagDate);
    cbxAllRecords = widgets::checkBox(datePage, "cbxAllRecords", QStringLiteral("Recalculate all Records"), true);
    edtFromDate = widgets::make<DBDateEdit>(datePage, "edtFromDate");
    edtToDate = widgets::make<DBDateEdit>(datePage, "edtToDate");
    for (QDateEdit *e : {edtFromDate, edtToDate}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setEnabled(false);
    }
    // The range starts with the leave year, or with 1 January of the current year if there is no
    // valid start date: a wizard opened on 20 May would then offer 1 January to 20 May.
    const QDate start = LeaveYearStartDate();
    edtFromDate->setDate(start.isValid() ? start : QDate(wallclock::today().year(), 1, 1));
    edtToDate->setDate(wallclock::today());
    auto *range = new QFormLayout;
    range->addRow(QStringLiteral("From date:"), edtFromDate);
    range->addRow(QStringLiteral("To date:"), edtToDate);
    date->addWidget(cbxAllRecords);
    date->addLayout(range);
    date->addStretch(1);
    connect(cbxAllRecords, &QCheckBox::clicked, this, &TfrmRecalc::cbxAllRecordsClick);

    QVBoxLayout *process = AddWizardPage(pages, "pagProcess", QStringLiteral("Recalculating"),
                                                        QStringLiteral("Please wait while the records are recalculated."));
    QWidget *processPage = pages->widget(pagProcess);
    lblSection = widgets::label(processPage, "lblSection", QString());
    lblEmployee = widgets::label(processPage, "lblEmployee", QString());
    pbrProgress = widgets::make<QProgressBar>(processPage, "pbrProgress");
    process->addWidget(lblSection);
    process->addWidget(lblEmployee);
    process->addWidget(pbrProgress);
    process->addStretch(1);

    QVBoxLayout *finish = AddWizardPage(pages, "pagFinish", QStringLiteral("Finished"), QString());
    lblFinish = widgets::label(pages->widget(pagFinish), "lblFinish", QString());
    lblFailed = widgets::label(pages->widget(pagFinish), "lblFailed", QString());
    for (QLabel *l : {lblFinish, lblFailed})
        l->setWordWrap(true);
    finish->addWidget(lblFinish);
    finish->addWidget(lblFailed);
    finish->addStretch(1);

    const WizardButtons buttons = AddWizardButtons(this, outer);
    cmdHelp = buttons.help;
    cmdBack = buttons.back;
    cmdNext = buttons.next;
    cmdCancel = buttons.cancel;
    connect(cmdNext, &QPushButton::clicked, this, &TfrmRecalc::cmdNextClick);
    connect(cmdBack, &QPushButton::clicked, this, &TfrmRecalc::cmdBackClick);

    // A database failure here is shown but does not stop the wizard: the group list stays empty,
    // and updating all employees can still be chosen.
    try {
        cboGroups->addItems(EmployeeGroupNames(RequireSystemDatabase(QStringLiteral("Employee"))));
    } catch (const DbError &error) {
        dialogs::showMessage(error.message());
    }
    // No group is preselected, so the empty check in cmdNextClick() holds the user on the page
    // until one is picked.
    cboGroups->setCurrentIndex(-1);
    goTo(pagWelcome);
}

int TfrmRecalc::page() const
{
    return pages->currentIndex();
}

void TfrmRecalc::setSectionChecked(RecalcSection section, bool on)
{
    lvwSections->item(int(section))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Back is enabled on pages 1 to 3 only (select, options, date); once the run has started there is
// no way back to the choices.
void TfrmRecalc::goTo(Page page)
{
    pages->setCurrentIndex(page);
    cmdBack->setEnabled(page > pagWelcome && page <= pagDate);
    cmdNext->setText(page == pagFinish ? QStringLiteral("Finish") : QStringLiteral("Next >"));
}

void TfrmRecalc::rdoAllClick()
{
    cboGroups->setCurrentIndex(-1);
    cboGroups->setEnabled(false);
}

void TfrmRecalc::rdoGroupClick()
{
    cboGroups->setEnabled(true);
    cboGroups->setFocus();
}

void TfrmRecalc::cbxAllRecordsClick()
{
    edtFromDate->setEnabled(!cbxAllRecords->isChecked());
    edtToDate->setEnabled(!cbxAllRecords->isChecked());
}

void TfrmRecalc::cmdBackClick()
{
    if (page() > pagWelcome && page() <= pagDate)
        goTo(Page(page() - 1));
}

// Leaves pagSelect only with a usable choice, starts the run from pagDate and closes with Accepted
// from pagFinish. The default branch steps through the plain pages, such as pagOptions (2) to
// pagDate (3); on pagProcess (4) it does nothing, as process() itself moves on to the finish page.
void TfrmRecalc::cmdNextClick()
{
    switch (page()) {
    case pagSelect:
        if (rdoGroup->isChecked() && cboGroups->currentText().trimmed().isEmpty()) {
            dialogs::showWarning(MessageText(200));
            cboGroups->setFocus();
            return;
        }
        goTo(pagOptions);
        return;
    case pagDate:
        process();
        return;
    case pagFinish:
        accept();
        return;
    default:
        if (page() < pagDate)
            goTo(Page(page() + 1));
    }
}

// During a run process() is still on the call stack, below the processEvents() call that delivered
// the click, so the dialog must stay open. The flag reaches the run through context.cancelled, and
// the button stays disabled until process() ends.
void TfrmRecalc::reject()
{
    if (m_running) {
        m_cancelRequested = true;
        cmdCancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

// Runs the ticked sections synchronously and fills the finish page. m_running must be set before
// the first callback and cleared only after RunRecalculation() has returned, because reject()
// decides by it whether to stop the run or close the dialog.
void TfrmRecalc::process()
{
    cmdBack->setEnabled(false);
    cmdNext->setEnabled(false);
    m_running = true;
    m_cancelRequested = false;
    cmdCancel->setEnabled(true);
    goTo(pagProcess);
    cmdBack->setEnabled(false);
    QList<RecalcSection> sections;
    for (int i = 0; i < RecalcSectionCount; ++i) {
        if (lvwSections->item(i)->checkState() == Qt::Checked)
            sections << RecalcSection(i);
    }
    const QString group = rdoGroup->isChecked() ? cboGroups->currentText().trimmed() : QString();
    // The group chosen stays the program's current group.
    if (!group.isEmpty())
        CurrentGroup = group;
    // Declared outside the if so that what LibraryRecalcObjects() returns lives until the run is
    // over, as context.library is taken from it. With LibraryReplaced set, the caller's Library is
    // used instead.
    RecalcLibraryObjects objects;
    RecalcLibrary library = Library;
    if (!LibraryReplaced) {
        objects = LibraryRecalcObjects();
        library = objects.library;
    }
    // Emptied first so that, if something below throws before RunRecalculation() returns, the
    // finish page tells only of m_runError.
    m_result = {};
    m_runError.clear();
    try {
        if (!dmEmpCom || !dmEmpCom->zqLogFile)
            throw std::runtime_error("The change log is not set up");
        RecalcContext context{RequireSystemDatabase(QStringLiteral("Employee")), RequireSystemDatabase(QStringLiteral("Vezoza-VU")),
                              *dmEmpCom->zqLogFile};
        // An empty group means that rdoAll was chosen. The dates are passed even when all records
        // are ticked; the first value carries that choice.
        context.options = {cbxAllRecords->isChecked(), group, edtFromDate->date(), edtToDate->date()};
        // Only the employees of the user's employee list (security code, view restriction and
        // the current group).
        if (dmEmpDts && !RestrictToVisibleStaff(*dmEmpDts, GetUserSecurityCode(), context.options))
            throw std::runtime_error("The employee list could not be restricted");
        context.library = library;
        context.defaultCurrency = DefaultCurrency;
        context.absencePartDay = GetAbsencePartDay();
        context.exceptionRule = ReadHolidayExceptionRule();
        context.leaveYearStart = LeaveYearStartDate();
        context.leaveYearEnd = LeaveYearEndDate();
        context.fault = Fault;
        // The lower bound of 1 matters when there is nothing to count: a range of 0 to 0 would
        // turn the bar into a busy indicator. processEvents() repaints the page and lets a click
        // on Cancel through.
        context.progress = [this](const QString &staffNo, int done, int count) {
            pbrProgress->setRange(0, qMax(1, count));
            pbrProgress->setValue(done);
            lblEmployee->setText(staffNo);
            QApplication::processEvents();
        };
        context.cancelled = [this] { return m_cancelRequested; };
        context.sectionStarted = [this](RecalcSection s) {
            lblSection->setText(MessageText(RecalcSectionMessage(s)));
            QApplication::processEvents();
        };
        // Each section is committed when it is done; a failure is shown and the next section
        // runs; a cancel ends the run.
        m_result = RunRecalculation(context, sections);
        for (const auto &f : std::as_const(m_result.failed))
            dialogs::showMessage(RecalcSectionCaption(f.first) + QStringLiteral(": ") + f.second);
        // A finished master section counts as the service-days update of the file sync.
        if (m_result.done.contains(RecalcSection::MasterDetails))
            MarkServiceDaysSyncRun(GlobalIniFileName(), wallclock::today());
    } catch (const DbError &e) {
        m_runError = e.message();
        dialogs::showMessage(e.message());
    } catch (const std::exception &e) {
        m_runError = QString::fromUtf8(e.what());
        dialogs::showMessage(m_runError);
    }
    m_running = false;
    if (!m_result.employeeErrors.isEmpty())
        dialogs::showMessage(m_result.employeeErrors.join(QLatin1Char('\n')));
    // Set after a finished, failed or cancelled run alike, so Processed() tells that a run took
    // place, not that it succeeded; Result() has the details.
    m_processed = true;
    // The employee list shows the new figures, on the employee it showed.
    if (dmEmpDts && dmEmpDts->qryEmpDts.active()) {
        Query &list = dmEmpDts->qryEmpDts;
        // Read before close(), as the current row is lost with it. An empty list has no staff
        // number to return to and is only reloaded.
        const QString currentStaff = list.isEmpty() ? QString() : list.fieldByName(QStringLiteral("StaffNo")).asString();
        list.close();
        list.open();
        if (!currentStaff.isEmpty())
            list.locate(QStringLiteral("StaffNo"), currentStaff);
    }
    lblSection->setText(MessageText(263));
    pbrProgress->hide();
    lblFinish->setText(MessageText(263));
    QStringList failed;
    if (!m_runError.isEmpty())
        failed << m_runError;
    for (const auto &f : m_result.failed)
        failed << RecalcSectionCaption(f.first) + QStringLiteral(": ") + f.second;
    QString text = failed.isEmpty() ? QString() : QStringLiteral("These sections were not finished:\n") + failed.join(QLatin1Char('\n'));
    // If Cancel stopped the third section after the first was done and the second had failed, the
    // text names the second as not finished, the third as the place of the cancel and the first as
    // recalculated before it.
    if (m_result.cancelledIn) {
        // What a cancel left: the sections committed before it, and the section it stopped.
        QStringList done;
        for (RecalcSection s : std::as_const(m_result.done))
            done << RecalcSectionCaption(s);
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + QStringLiteral("The recalculation was cancelled in \"%1\": ")
                    .arg(RecalcSectionCaption(*m_result.cancelledIn))
            + QStringLiteral("its records and those of the sections after it were left as they were.");
        // For these two sections the sentence above, that records were left as they were, needs an
        // exception: the active marks set before the cancel remain.
        if (*m_result.cancelledIn == RecalcSection::MasterDetails)
            text += QStringLiteral(" Ended absences it had already marked active stay so.");
        else if (*m_result.cancelledIn == RecalcSection::PayHistory)
            text += QStringLiteral(" Started pay records it had already marked active stay so.");
        text += done.isEmpty() ? QStringLiteral(" No section was recalculated.")
                               : QStringLiteral(" Recalculated before the cancel: ") + done.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    lblFailed->setText(text);
    goTo(pagFinish);
    cmdNext->setEnabled(true);
    cmdCancel->setEnabled(true);
}
