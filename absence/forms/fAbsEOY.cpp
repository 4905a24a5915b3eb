/*
 * Leads the user through closing one period of an absence scheme, page by page, with cmdNextClick
 * and cmdBackClick choosing the page. The grdPeriod table is the working state: FillGrid writes
 * the members into it as text, CarryForwardRule fills its last column and picks out the negatives,
 * and GridRows reads it back for the update. The order matters, since each FillGrid resets the
 * carried figures. The closing itself starts only when the page with the new dates passes its
 * checks.
 */
#include "fAbsEOY.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "UnityId.h"
#include "DBDateEdit.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "forms/Progress.h"
#include "forms/uGridPrint.h"
#include "forms/uSharedForms.h"
#include "logfile.h"
#include "uAbsScheme.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

void info(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

// Hands the page's layout back through the last argument. The constructor reuses one pointer for
// this, so a page's widgets must be added before the next page is made.
QWidget *page(QStackedWidget *stack, const char *name, const QStringList &texts, QVBoxLayout **layout)
{
    auto *w = new QWidget(stack);
    w->setObjectName(QString::fromLatin1(name));
    *layout = new QVBoxLayout(w);
    for (const QString &t : texts) {
        auto *l = new QLabel(t, w);
        l->setWordWrap(true);
        (*layout)->addWidget(l);
    }
    stack->addWidget(w);
    return w;
}

// The section makes the object names differ between the two grids and is also passed to both print
// functions, so settings and printing must use the same text. The page is the context of the
// connections, which end with it.
QHBoxLayout *gridButtons(QWidget *parent, QTableWidget *grid, const QString &section)
{
    auto *row = new QHBoxLayout;
    auto *excel = widgets::pushButton(parent, "", QStringLiteral("Send to Excel"));
    auto *settings = widgets::pushButton(parent, "", QStringLiteral("Print Settings"));
    auto *print = widgets::pushButton(parent, "", QStringLiteral("Print"));
    excel->setObjectName(QStringLiteral("cmdExcel_") + section);
    settings->setObjectName(QStringLiteral("cmdPrintSettings_") + section);
    print->setObjectName(QStringLiteral("cmdPrint_") + section);
    QObject::connect(excel, &QPushButton::clicked, parent, [grid] { TfrmBaseBlank::runCommand([grid] { ExportGridToExcel(grid); }); });
    QObject::connect(settings, &QPushButton::clicked, parent,
                     [grid, section] { TfrmBaseBlank::runCommand([grid, section] { EditGridPrintSettings(grid, section); }); });
    QObject::connect(print, &QPushButton::clicked, parent,
                     [grid, section] { TfrmBaseBlank::runCommand([grid, section] { PrintGrid(grid, section); }); });
    row->addWidget(excel);
    row->addWidget(settings);
    row->addWidget(print);
    row->addStretch(1);
    return row;
}

QString number(double v)
{
    return QString::number(v, 'f', 2);
}

} } // namespace KESTRUM_UNITY_ID

TfrmAbsEOY::TfrmAbsEOY(const QString &schemeName, QWidget *parent)
    : QDialog(parent)
    , SchemeName(schemeName)
    , SchemeId(SchemeIdByName(schemeName).toInt())
{
    setObjectName(QStringLiteral("frmAbsEOY"));
    setWindowTitle(QStringLiteral("Absence End of Period Routine"));
    auto *layout = new QVBoxLayout(this);
    pages = widgets::make<QStackedWidget>(this, "pages");
    layout->addWidget(pages, 1);
    QVBoxLayout *l = nullptr;
    tbsWelcome = KESTRUM_UNITY_ID::page(pages, "tbsWelcome",
                                        {QStringLiteral("Welcome to the End of Period Maintenance Wizard!"),
                                         QStringLiteral("This process should only be carried out at the end of the period"),
                                         QStringLiteral("You are strongly advised to backup your Kestrum Data before continuing."),
                                         QStringLiteral("Please ensure that that totals for absences taken are correct. ")},
                                        &l);
    l->addStretch(1);
    const QStringList headers{QStringLiteral("Emp. Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Field1"),
                              QStringLiteral("Field2"),   QStringLiteral("Extra"),    QStringLiteral("C.F."),    QStringLiteral("Allow."),
                              QStringLiteral("Taken"),    QStringLiteral("Rem."),     QStringLiteral("C.F. To next period")};
    tbsCurrent = KESTRUM_UNITY_ID::page(pages, "tbsCurrent", {QStringLiteral("Please review the figures before and make sure that they are correct")}, &l);
    grdPeriod = widgets::readOnlyTable(tbsCurrent, "grdPeriod", headers);
    l->addWidget(grdPeriod, 1);
    l->addLayout(KESTRUM_UNITY_ID::gridButtons(tbsCurrent, grdPeriod, QStringLiteral("grdPeriod")));
    tbsNegative = KESTRUM_UNITY_ID::page(
        pages, "tbsNegative", {QStringLiteral("Below is a list employees who have a negative total. This will not be carried forward.")}, &l);
    // Leaves out the last heading, the amount for the next period; CarryForwardRule copies the
    // same ten columns.
    grdNeg = widgets::readOnlyTable(tbsNegative, "grdNeg", headers.mid(0, 10));
    l->addWidget(grdNeg, 1);
    l->addLayout(KESTRUM_UNITY_ID::gridButtons(tbsNegative, grdNeg, QStringLiteral("grdNeg")));
    tbsNewScheme = KESTRUM_UNITY_ID::page(pages, "tbsNewScheme", {}, &l);
    {
        auto *grid = new QGridLayout;
        // The read-only form has no calendar and no arrows. It shows the last period for
        // information, as the update takes only dtpStart and dtpEnd.
        const auto date = [this](const char *name, bool readOnly) {
            auto *d = widgets::make<DBDateEdit>(tbsNewScheme, name);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setCalendarPopup(!readOnly);
            d->setReadOnly(readOnly);
            if (readOnly)
                d->setButtonSymbols(QAbstractSpinBox::NoButtons);
            return d;
        };
        edtHistorical = widgets::lineEdit(tbsNewScheme, "edtHistorical");
        dtpStart = date("dtpStart", false);
        dtpEnd = date("dtpEnd", false);
        dtpStartPrev = date("dtpStartPrev", true);
        dtpEndPrev = date("dtpEndPrev", true);
        int row = 0;
        const auto add = [&](const QString &caption, QWidget *w) {
            grid->addWidget(new QLabel(caption, tbsNewScheme), row, 0);
            grid->addWidget(w, row++, 1);
        };
        add(QStringLiteral("Please enter the historical name for this year"), edtHistorical);
        add(QStringLiteral("Start date for next period"), dtpStart);
        add(QStringLiteral("End Date for next period"), dtpEnd);
        add(QStringLiteral("Start date for last period"), dtpStartPrev);
        add(QStringLiteral("End Date for Last period"), dtpEndPrev);
        edtHistorical->setMinimumWidth(320);
        grid->setColumnStretch(2, 1);
        l->addLayout(grid);
        l->addStretch(1);
    }
    tbsUpdating = KESTRUM_UNITY_ID::page(pages, "tbsUpdating", {QStringLiteral("Please wait while the employees schemes are been updated.")}, &l);
    lblEmployee = widgets::label(tbsUpdating, "lblEmployee", QStringLiteral("Employee"));
    pbUpdating = widgets::make<QProgressBar>(tbsUpdating, "pbUpdating");
    l->addWidget(lblEmployee);
    l->addWidget(pbUpdating);
    l->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdBack = widgets::pushButton(this, "cmdBack", QStringLiteral("Back"));
    cmdNext = widgets::pushButton(this, "cmdNext", QStringLiteral("Next"));
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBack, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdBackClick(); }); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdNextClick(); }); });
    pages->setCurrentWidget(tbsWelcome);
    resize(900, 560);
}

// Only the first show loads the scheme, so a dialog hidden and shown again keeps the dates and the
// name the user has typed.
void TfrmAbsEOY::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Shows the closing period and proposes the next one, with a name for the history; the user can
// change these proposals on the page with the new dates. If the scheme isn't found, the fields
// stay as the constructor left them.
void TfrmAbsEOY::FormShow()
{
    cmdBack->setEnabled(false);
    const SchemeDates scheme = ReadSchemeDates(SchemeId);
    if (!scheme.found) {
        KESTRUM_UNITY_ID::info(QStringLiteral("Unable to locate scheme"));
        return;
    }
    const QDate start = scheme.start.date();
    const QDate end = scheme.end.date();
    dtpStartPrev->setDate(start);
    dtpEndPrev->setDate(end);
    const PeriodDates next = ProposeNextPeriod(start, end);
    dtpStart->setDate(next.start);
    dtpEnd->setDate(next.end);
    edtHistorical->setText(HistoricalPeriodName(SchemeName, start, end));
}

void TfrmAbsEOY::showPage(QWidget *page)
{
    pages->setCurrentWidget(page);
}

// The cells follow the order of the headers. Field1 and Field2 stay blank, and the last column
// holds a plain 0 until CarryForwardRule runs, so that must follow a fill.
void TfrmAbsEOY::FillGrid()
{
    const QList<SchemeReportRow> rows = SchemeMembers(SchemeId, SchemeReportFields{});
    grdPeriod->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SchemeReportRow &r = rows.at(i);
        const QStringList cells{r.staffNo,
                                r.forenames,
                                r.surname,
                                QString(),
                                QString(),
                                KESTRUM_UNITY_ID::number(r.extra),
                                KESTRUM_UNITY_ID::number(r.carried),
                                KESTRUM_UNITY_ID::number(r.allowance),
                                KESTRUM_UNITY_ID::number(r.taken),
                                KESTRUM_UNITY_ID::number(r.remaining),
                                QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c)
            grdPeriod->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    grdPeriod->resizeColumnsToContents();
}

// The column numbers must match the cell order in FillGrid; 3 and 4 are skipped because they are
// blank. Text that isn't a number becomes 0. Index i in the list is row i of the grid, which
// CarryForwardRule relies on.
QList<SchemeReportRow> TfrmAbsEOY::GridRows() const
{
    QList<SchemeReportRow> rows;
    for (int i = 0; i < grdPeriod->rowCount(); ++i) {
        const auto cell = [&](int c) { return grdPeriod->item(i, c) ? grdPeriod->item(i, c)->text() : QString(); };
        SchemeReportRow r;
        r.staffNo = cell(0);
        r.forenames = cell(1);
        r.surname = cell(2);
        r.extra = cell(5).toDouble();
        r.carried = cell(6).toDouble();
        r.allowance = cell(7).toDouble();
        r.taken = cell(8).toDouble();
        r.remaining = cell(9).toDouble();
        r.carryNext = cell(10).toDouble();
        rows << r;
    }
    return rows;
}

// Empties the negatives first, so that running it again after Back doesn't list a member twice. If
// the scheme isn't found, the carried figures stay 0. FillGrid must have run, because the cells
// changed here have to exist.
void TfrmAbsEOY::CarryForwardRule()
{
    grdNeg->setRowCount(0);
    const SchemeDates scheme = ReadSchemeDates(SchemeId);
    if (!scheme.found)
        return;
    QList<SchemeReportRow> rows = GridRows();
    ApplyCarryForwardRule(rows, scheme.carryOver, scheme.carryMax);
    for (int i = 0; i < rows.size(); ++i) {
        grdPeriod->item(i, 10)->setText(rows.at(i).carryNext == 0 ? QStringLiteral("0") : KESTRUM_UNITY_ID::number(rows.at(i).carryNext));
        // Negatives are listed only for a scheme that carries over: with carryOver set, a member
        // with -1.50 remaining is copied to grdNeg, and one with 0.00 isn't.
        if (scheme.carryOver && rows.at(i).remaining < 0) {
            const int n = grdNeg->rowCount();
            grdNeg->insertRow(n);
            for (int c = 0; c < 10; ++c)
                grdNeg->setItem(n, c, new QTableWidgetItem(grdPeriod->item(i, c) ? grdPeriod->item(i, c)->text() : QString()));
        }
    }
}

// The step from the welcome page does the heavy work, recalculating each member before the figures
// are judged. A failed check of the name or the dates returns early and leaves the user on the
// same page.
void TfrmAbsEOY::cmdNextClick()
{
    QWidget *current = pages->currentWidget();
    if (current == tbsUpdating)
        return;
    // Next is off while the step runs, since processEvents would let a second click start it again
    // inside the first. The guard turns it back on at any return or exception, unless the update
    // page is showing.
    cmdNext->setEnabled(false);
    const auto enableNext = qScopeGuard([this] { cmdNext->setEnabled(pages->currentWidget() != tbsUpdating); });
    if (current == tbsWelcome) {
        cmdBack->setEnabled(true);
        showPage(tbsCurrent);
        // This first fill gives the loop its staff numbers; the totals are read again after the
        // recalculation.
        FillGrid();
        {
            auto progress = std::make_unique<TfrmProgress>();
            progress->setWindowTitle(QStringLiteral("Re-calculating Totals"));
            progress->Meter->setMaximum(grdPeriod->rowCount());
            progress->show();
            for (int i = 0; i < grdPeriod->rowCount(); ++i) {
                progress->lblCaption->setText(grdPeriod->item(i, 0)->text() + QStringLiteral(" - ") + grdPeriod->item(i, 1)->text()
                                              + QLatin1Char(' ') + grdPeriod->item(i, 2)->text());
                progress->StepIt();
                QCoreApplication::processEvents();
                RecalculateScheme(grdPeriod->item(i, 0)->text(), SchemeId);
            }
        }
        // Picks up the recalculated totals. The carry forward has to come after, as this fill
        // resets it to 0.
        FillGrid();
        CarryForwardRule();
    } else if (current == tbsCurrent) {
        showPage(grdNeg->rowCount() > 0 ? tbsNegative : tbsNewScheme);
    } else if (current == tbsNegative) {
        showPage(tbsNewScheme);
    } else if (current == tbsNewScheme) {
        if (edtHistorical->text().trimmed().isEmpty()) {
            KESTRUM_UNITY_ID::info(QStringLiteral("Please enter a name"));
            edtHistorical->setFocus();
            return;
        }
        // Equal dates pass, so a next period of one day is accepted.
        if (dtpEnd->date() < dtpStart->date()) {
            KESTRUM_UNITY_ID::info(QStringLiteral("Start date must be less than end date"));
            dtpStart->setFocus();
            return;
        }
        showPage(tbsUpdating);
        cmdBack->setEnabled(false);
        RunEndOfPeriod();
    }
}

// From the page with the new dates this goes straight to the figures, even if the negatives were
// shown on the way; grdNeg is kept, so Next shows them again. After a return to the welcome page,
// the next step forward recalculates the members afresh.
void TfrmAbsEOY::cmdBackClick()
{
    QWidget *current = pages->currentWidget();
    if (current == tbsCurrent) {
        showPage(tbsWelcome);
        cmdBack->setEnabled(false);
    } else if (current == tbsNegative || current == tbsNewScheme) {
        showPage(tbsCurrent);
    }
}

// Passes on the rows as the grid holds them, so the update works with the figures the user saw.
// The log is checked first, and the exception leaves before the update starts.
void TfrmAbsEOY::RunEndOfPeriod()
{
    cmdNext->setEnabled(false);
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("The change log is not open."));
    TLogFile &log = *dmEmpCom->zqLogFile;
    const QList<SchemeReportRow> rows = GridRows();
    pbUpdating->setRange(0, int(rows.size()));
    pbUpdating->setValue(0);
    // The leading :: picks the free function; without it the name would mean this method. The
    // callback names the member, moves the bar by one and lets the window repaint.
    LastResult = ::RunEndOfPeriod(log, SchemeId, rows, edtHistorical->text(), dtpStart->date(), dtpEnd->date(), wallclock::now(),
                                  [this](const SchemeReportRow &r) {
                                      lblEmployee->setText(r.staffNo + QStringLiteral(" - ") + r.forenames + QLatin1Char(' ') + r.surname);
                                      pbUpdating->setValue(pbUpdating->value() + 1);
                                      QCoreApplication::processEvents();
                                  });
    switch (LastResult.outcome) {
    case EndOfPeriodResult::SchemeMissing:
        // Nothing was written: only Cancel is left.
        cmdBack->setEnabled(false);
        return;
    // The dialog still closes after this message, and LastResult keeps the outcome for the caller.
    case EndOfPeriodResult::MembersFailed:
        KESTRUM_UNITY_ID::info(LastResult.error);
        break;
    case EndOfPeriodResult::DatesFailed:
        // The members' history and carry are saved; the scheme still has its old dates.
        while (LastResult.outcome == EndOfPeriodResult::DatesFailed) {
            // The question shows the error of the latest attempt. The loop ends when the dates are
            // written or the answer isn't Yes; in the second case the outcome stays DatesFailed.
            const int answer = DialogService::instance().messageBox(
                QStringLiteral("Kestrum"),
                QStringLiteral("The employees' totals were saved, but the scheme's new dates could not be written:\n%1\n\n"
                               "Do you want to write the new dates again?")
                    .arg(LastResult.error),
                DialogService::Warning, DialogService::Yes | DialogService::No);
            if (answer != DialogService::Yes)
                break;
            try {
                // Writes the dates alone: running the whole update again would repeat the members'
                // part, which is already saved.
                WriteSchemeDates(log, SchemeId, dtpStart->date(), dtpEnd->date());
                LastResult.outcome = EndOfPeriodResult::Done;
            } catch (const DbError &e) {
                LastResult.error = e.message();
            }
        }
        break;
    case EndOfPeriodResult::Done:
        break;
    }
    // Reached for Done, for MembersFailed and for dates given up, so an accepted dialog is no
    // proof of success; LastResult.outcome is what tells.
    accept();
}
