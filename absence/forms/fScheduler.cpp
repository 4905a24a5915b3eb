/*
 * Shows absences as bars on a time chart and writes a bar the user moves back to its absence. The
 * first show sets the period and runs the full load: rows, then categories, colours and bars,
 * since each bar finds its row by staff number. Group, View and the two filter commands then
 * reload the bars, with EmployeeMode, Filters, Restricted and SelectedCategories shaping what is
 * read. A moved bar goes through the absence rules, after which the shared queries are put back on
 * the employee they were on. The chart's colours are read when it loads and stored when it closes.
 */
#include "fScheduler.h"

#include "Clock.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "GanttChart.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "fSchDialogs.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "logfile.h"
#include "uEmpAbs.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// Answers a reference to one function object shared by the whole program, so assigning to it
// replaces the way dialogs run for each scheduler until it is assigned again.
std::function<int(QDialog &)> &TfrmScheduler::RunDialog()
{
    static std::function<int(QDialog &)> run = [](QDialog &dialog) { return dialog.exec(); };
    return run;
}

TfrmScheduler::TfrmScheduler(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScheduler"));
    setWindowTitle(QStringLiteral("Scheduler"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    tlbMain = widgets::make<QToolBar>(this, "tlbMain");
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The slot pointer is captured by value because the lambda runs long after this call's
    // parameters are gone.
    auto action = [this](const QString &caption, QStyle::StandardPixmap icon, void (TfrmScheduler::*slot)()) {
        return AddChartCommand(*tlbMain, caption, icon, [this, slot] { (this->*slot)(); });
    };
    actGroup = action(QStringLiteral("Group"), QStyle::SP_FileDialogDetailedView, &TfrmScheduler::actGroupClick);
    actView = action(QStringLiteral("View"), QStyle::SP_FileDialogListView, &TfrmScheduler::actViewClick);
    actFilterEmployees = action(QStringLiteral("Filter Employees"), QStyle::SP_FileDialogContentsView,
                                &TfrmScheduler::actFilterEmployeesClick);
    actFilterCategories = action(QStringLiteral("Filter Categories"), QStyle::SP_FileDialogInfoView,
                                 &TfrmScheduler::actFilterCategoriesClick);
    actColours = action(QStringLiteral("Colours"), QStyle::SP_DesktopIcon, &TfrmScheduler::actColoursClick);
    actPrint = action(QStringLiteral("Print Chart"), QStyle::SP_DialogSaveButton, &TfrmScheduler::actPrintClick);
    tlbMain->addSeparator();
    actClose = tlbMain->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close Scheduler"));
    // Goes through close() so that closeEvent gets to store the chart colours.
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    // Unlocking is not offered: the bar types stay locked.
    btnUnlock = widgets::pushButton(this, "btnUnlock", QStringLiteral("Unlock"));
    btnUnlock->hide();
    layout->addWidget(tlbMain);

    AddChartPeriodRow(*layout, this, {"lblFrom", QStringLiteral("From"), "lblTo", QStringLiteral("To")}, dtpStart, dtpEnd, cmdApply,
                      [this] { ApplyPeriod(); });

    schHoliday = widgets::make<GanttChart>(this, "schHoliday");
    layout->addWidget(schHoliday, 1);
    connect(schHoliday, &GanttChart::barChanged, this, [this](int bar) { TfrmBaseBlank::runCommand([this, bar] { BarChanged(bar); }); });

    // Without the data modules, the database or the log file m_rules stays null, and BarChanged
    // then returns before it touches any of them.
    if (dmEmpHst && dmEmpDts && dmEmpCom && dmEmpCom->dbsEmp && dmEmpCom->zqLogFile)
        m_rules = std::make_unique<TEmpAbsRules>(dmEmpHst->qryEmpAbs, dmEmpHst->QryEmpAbsD, dmEmpDts->qryEmpDts, *dmEmpCom->dbsEmp,
                                                 *dmEmpCom->zqLogFile);
    ApplyChartColours();
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    resize(1000, 700);
}

TfrmScheduler::~TfrmScheduler() = default;

namespace { namespace KESTRUM_UNITY_ID {

// The first of the sixteen palette colours (white left out: a white bar would not show)
// that no bar type of the chart has; the j-th when all are taken.
QColor unusedPaletteColour(const GanttChart &chart, int j)
{
    // With bar types already in colours 0 and 1 the answer is colour 2, or the next free one if
    // that is white. The inner loop ends at the first bar type that has the colour.
    for (int k = 0; k < 16; ++k) {
        const QColor colour = scheduler::PaletteColour(k);
        if (colour == QColor(Qt::white))
            continue;
        bool used = false;
        for (int t = 0; t < chart.barTypeCount() && !used; ++t)
            used = chart.barType(t).fill == colour;
        if (!used)
            return colour;
    }
    return scheduler::PaletteColour(j);
}

} } // namespace KESTRUM_UNITY_ID

// Empty when the employee list is missing, closed or has no rows. BarChanged takes an empty answer
// to mean that there is no employee to go back to.
QString TfrmScheduler::currentStaffNo() const
{
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return QString();
    return dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
}

void TfrmScheduler::ApplyChartColours()
{
    const scheduler::ChartColours c = scheduler::ReadChartColours();
    using scheduler::ColourFromBgr;
    schHoliday->setRedraw(false);
    // Nothing stored yet (all black) keeps the chart's own look.
    if (c.chartBack || c.axisBack || c.axisText || c.legendBack || c.monthNumber) {
        schHoliday->setChartBackColor(ColourFromBgr(c.chartBack));
        schHoliday->setAxisBackColor(0, ColourFromBgr(c.axisBack));
        schHoliday->setAxisBackColor(1, ColourFromBgr(c.axisBack));
        schHoliday->setAxisTextColor(0, ColourFromBgr(c.axisText));
        schHoliday->setAxisTextColor(1, ColourFromBgr(c.axisText));
        schHoliday->setAxisText2Color(0, ColourFromBgr(c.axisText));
        schHoliday->setAxisText2Color(1, ColourFromBgr(c.axisText));
        schHoliday->setLegendBackColor(ColourFromBgr(c.legendBack));
        schHoliday->setMonthNumColor(ColourFromBgr(c.monthNumber));
    }
    // Kept only so that SaveChartColours can write it back; the chart itself is not given this
    // colour.
    m_nonWork = c.nonWork;
    // Painting is on again after this call whatever it was before, so a caller in the middle of a
    // load has to turn it off once more.
    schHoliday->setRedraw(true);
}

// One colour is stored for both axes, read from axis 0; ApplyChartColours gives it to axes 0 and 1
// alike.
void TfrmScheduler::SaveChartColours()
{
    using scheduler::ColourToBgr;
    scheduler::WriteChartColours({ColourToBgr(schHoliday->chartBackColor()), ColourToBgr(schHoliday->axisBackColor(0)),
                                  ColourToBgr(schHoliday->axisTextColor(0)), ColourToBgr(schHoliday->legendBackColor()),
                                  ColourToBgr(schHoliday->monthNumColor()), m_nonWork});
}

void TfrmScheduler::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once in a window's life. The flag is set before FormShow
    // runs, so a further one neither resets the period nor starts a second load.
    if (m_shown)
        return;
    m_shown = true;
    TfrmBaseBlank::runCommand([this] { FormShow(); });
}

void TfrmScheduler::closeEvent(QCloseEvent *event)
{
    SaveChartColours();
    QDialog::closeEvent(event);
}

void TfrmScheduler::FormShow()
{
    QDate start, end;
    // A leave year that cannot be read leaves at least one date invalid, and both are then
    // replaced below.
    try {
        start = LeaveYearStartDate();
        end = LeaveYearEndDate();
    } catch (const std::exception &) {
    }
    if (!start.isValid() || !end.isValid()) {
        // On 31 March 2024 this gives 1 March 2024 to 1 March 2025.
        start = wallclock::today().addDays(-30);
        end = start.addDays(365);
    }
    // A date set by the opener wins. MoveAbsence needs this value later, so it must be valid
    // before a bar can be moved.
    if (!LeaveYearEnd.isValid())
        LeaveYearEnd = end;
    dtpStart->setDate(start);
    // One day beyond the year's end, in step with the bars, which end on the day after their last
    // day: a year ending on 31 December shows 1 January here.
    dtpEnd->setDate(end.addDays(1));
    ApplyPeriod();
    // The current employee's row alone until "Group".
    schHoliday->setDisplayMode(GanttChart::RowsWithBars);
    FullLoad();
    SetButtons();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// A period of a single date is accepted. An end before the start is pulled up to the start, so the
// chart is not given a reversed scale.
void TfrmScheduler::ApplyPeriod()
{
    if (dtpEnd->date() < dtpStart->date()) {
        dialogs::showMessage(QStringLiteral("The end of the period must not lie before its start."));
        dtpEnd->setDate(dtpStart->date());
    }
    schHoliday->setTimeScale(dtpStart->date(), dtpEnd->date(), dtpStart->date());
}

// The order matters: rows before bars, the category lists before the statement that uses them, and
// locking last, because LockChart reaches only bar types that already exist.
void TfrmScheduler::FullLoad()
{
    schHoliday->setRedraw(false);
    LoadRows();
    if (dmEmpCom && dmEmpCom->dbsEmp)
        AllCategories = scheduler::AllCategories(*dmEmpCom->dbsEmp);
    SelectedCategories = AllCategories;
    ApplyChartColours();
    // ApplyChartColours has just turned painting on; without this the chart would repaint during
    // the rest of the load.
    schHoliday->setRedraw(false);
    LoadBars(EmployeeMode == 1);
    LockChart(true);
    SetButtons();
    schHoliday->setRedraw(true);
}

// The staff number is the row's key, by which LoadBars places its bars. Bars hold row positions,
// so a call here must be followed by LoadBars.
void TfrmScheduler::LoadRows()
{
    schHoliday->clearRows();
    if (!dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    for (const scheduler::ChartRow &row : scheduler::EmployeeRows(*dmEmpCom->dbsEmp, Filters, dmEmpDts, GetUserSecurityCode()))
        schHoliday->addRow(row.caption, row.staffNo);
}

void TfrmScheduler::LoadBars(bool allEmployees)
{
    // Taken before the loop, because the count grows as types are added. On the first load the
    // colour follows the record's position, not the category's: with records of categories A, A,
    // B, A gets colour 0 and B colour 2.
    const bool firstLoad = schHoliday->barTypeCount() == 0;
    schHoliday->setRedraw(false);
    schHoliday->clearBars();
    if (!dmEmpCom || !dmEmpCom->dbsEmp) {
        // Each way out has to turn painting on again, or the emptied chart would not be redrawn.
        schHoliday->setRedraw(true);
        return;
    }
    const scheduler::Statement s = scheduler::BarsStatement(allEmployees, currentStaffNo(), Filters, Restricted, SelectedCategories);
    const ResultSet rs = dmEmpCom->dbsEmp->select(s.sql, s.values);
    const int category = rs.columnIndex(QStringLiteral("ACategory"));
    const int staff = rs.columnIndex(QStringLiteral("Staffno"));
    const int start = rs.columnIndex(QStringLiteral("StartDate"));
    const int end = rs.columnIndex(QStringLiteral("EndDate"));
    const int reason = rs.columnIndex(QStringLiteral("AReason"));
    const int key = rs.columnIndex(QStringLiteral("IKey"));
    for (int j = 0; j < rs.rows.size(); ++j) {
        const QVariantList &r = rs.rows[j];
        const QString cat = r.value(category).toString();
        // Every category has a bar type of its own: one first met on a later load (Group, a
        // wider category filter) gets the first palette colour that no bar type has yet, so
        // that it is told apart from the others instead of being drawn as an unnamed bar.
        if (schHoliday->barTypeForKey(cat) < 0)
            schHoliday->addBarType({cat, cat, firstLoad ? scheduler::PaletteColour(j) : KESTRUM_UNITY_ID::unusedPaletteColour(*schHoliday, j), Qt::black,
                                    GanttChart::EditLocked});
        GanttChart::Bar bar;
        bar.row = schHoliday->rowForKey(r.value(staff).toString());
        bar.start = r.value(start).toDateTime().date();
        // The chart draws up to the day after the last day.
        bar.end = r.value(end).toDateTime().date().addDays(1);
        // Looked up again, since the type may have been added just above.
        bar.type = schHoliday->barTypeForKey(cat);
        bar.caption = r.value(reason).toString();
        // The staff number and the absence's key travel with the bar; BarChanged uses them to say
        // which absence was moved.
        bar.key1 = r.value(staff).toString();
        bar.key2 = r.value(key).toString();
        schHoliday->addBar(bar);
    }
    if (Locked)
        LockChart(true);
    schHoliday->setRedraw(true);
}

void TfrmScheduler::LockChart(bool locked)
{
    Locked = locked;
    for (int i = 0; i < schHoliday->barTypeCount(); ++i)
        schHoliday->setBarTypeEditMode(i, locked ? GanttChart::EditLocked : GanttChart::EditMoveStretch);
}

void TfrmScheduler::SetButtons()
{
    ShowGroupButton(*actGroup, *actView, *actFilterEmployees, EmployeeMode != 0);
}

// The mode is passed to LoadBars outright and EmployeeMode changes only afterwards, so a load that
// throws leaves the mode and the buttons as they were.
void TfrmScheduler::actGroupClick()
{
    if (EmployeeMode == 0) {
        schHoliday->setDisplayMode(GanttChart::AllRows);
        LoadBars(true);
        EmployeeMode = 1;
    } else {
        schHoliday->setDisplayMode(GanttChart::RowsWithBars);
        LoadBars(false);
        EmployeeMode = 0;
    }
    SetButtons();
}

void TfrmScheduler::actViewClick()
{
    ToggleChartView(*schHoliday, *actView);
    LoadBars(false);
}

void TfrmScheduler::actFilterEmployeesClick()
{
    if (!EditEmployeeFilters(this, Filters, RunDialog()))
        return;
    // LoadBars turns painting on at its end, so the new rows and their bars appear together.
    schHoliday->setRedraw(false);
    LoadRows();
    LoadBars(true);
}

void TfrmScheduler::actColoursClick()
{
    TfrmSchClrs dialog(schHoliday, this);
    RunDialog()(dialog);
}

void TfrmScheduler::actFilterCategoriesClick()
{
    EditChartCategories(this, AllCategories, SelectedCategories, RunDialog());
    // Must be set before the reload, because BarsStatement receives it along with the selected
    // categories.
    Restricted = true;
    LoadBars(EmployeeMode == 1);
}

void TfrmScheduler::actPrintClick()
{
    PrintChart(*schHoliday, this, RunDialog());
}

void TfrmScheduler::BarChanged(int bar)
{
    if (!m_rules || bar < 0 || bar >= schHoliday->barCount())
        return;
    // This refers to a bar inside the chart, so it must not be used after LoadBars has cleared the
    // bars; the branch that reloads returns at once.
    const GanttChart::Bar &b = schHoliday->bar(bar);
    const QString current = currentStaffNo();
    const scheduler::MoveResult result =
        scheduler::MoveAbsence(*m_rules, dmEmpHst->qryEmpAbs, dmEmpDts->qryEmpDts, *dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile,
                               {b.key1, b.key2.toInt(), b.start, b.end}, LeaveYearEnd, HoursPerDay, UnitText);
    // MoveAbsence works with the shared employee and absence queries. The absence query is closed
    // before its parameter changes, because the new value counts only when it is opened again.
    if (!current.isEmpty() && current != b.key1) {
        // Back to the employee the chart was opened on.
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), current);
        dmEmpHst->qryEmpAbs.close();
        dmEmpHst->qryEmpAbs.paramByName(QStringLiteral("EmpNo")).setAsString(current);
        dmEmpHst->qryEmpAbs.open();
    }
    if (!result.found) {
        // The absence is gone: the chart shows what is stored.
        LoadBars(EmployeeMode == 1);
        return;
    }
    // The result's end is the last day itself while a bar ends a day later: an absence cut to 14
    // June gets a bar up to 15 June.
    if (result.cut)
        schHoliday->setBarDates(bar, b.start, result.end.addDays(1));
}
