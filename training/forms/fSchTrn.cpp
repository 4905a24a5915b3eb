#include "fSchTrn.h"

#include "Clock.h"
#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "GanttChart.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fSchDialogs.h"
#include "forms/fBaseBlk.h"
#include "forms/fTranslate.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

std::function<int(QDialog &)> &TfrmSchTrn::RunDialog()
{
    static std::function<int(QDialog &)> run = [](QDialog &dialog) { return dialog.exec(); };
    return run;
}

TfrmSchTrn::TfrmSchTrn(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchTrn"));
    setWindowTitle(QStringLiteral("Training Planner Scheduler"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    tlbMain = widgets::make<QToolBar>(this, "tlbMain");
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const char *name, const QString &caption, QStyle::StandardPixmap icon, void (TfrmSchTrn::*slot)()) {
        QAction *a = AddChartCommand(*tlbMain, caption, icon, [this, slot] { (this->*slot)(); });
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        return a;
    };
    tbnGroup = action("tbnGroup", QStringLiteral("All Employees"), QStyle::SP_FileDialogDetailedView, &TfrmSchTrn::tbnGroupClick);
    tbnView = action("tbnView", QStringLiteral("Monthly View"), QStyle::SP_FileDialogListView, &TfrmSchTrn::tbnViewClick);
    tbnFilterEmployees = action("tbnFilterEmployees", QStringLiteral("Filter Employees"), QStyle::SP_FileDialogContentsView,
                                &TfrmSchTrn::tbnFilterEmployeesClick);
    tbnColours = action("tbnColours", QStringLiteral("Colours"), QStyle::SP_DesktopIcon, &TfrmSchTrn::tbnColoursClick);
    tbnFilterCategories = action("tbnFilterCategories", QStringLiteral("Filter Categories"), QStyle::SP_FileDialogInfoView,
                                 &TfrmSchTrn::tbnFilterCategoriesClick);
    tbnPrintChart = action("tbnPrintChart", QStringLiteral("Print Chart"), QStyle::SP_DialogSaveButton, &TfrmSchTrn::tbnPrintChartClick);
    tlbMain->addSeparator();
    tbnClose = tlbMain->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close Scheduler"));
    tbnClose->setObjectName(QStringLiteral("tbnClose"));
    connect(tbnClose, &QAction::triggered, this, [this] {
        SaveColours();
        accept();
    });
    layout->addWidget(tlbMain);

    AddChartPeriodRow(*layout, this, {"lblStart", QStringLiteral("Start Date"), "lblEnd", QStringLiteral("End Date")}, dtpStart,
                      dtpEnd, cmdApply, [this] { ApplyDateRange(); });

    schTraining = widgets::make<GanttChart>(this, "schTraining");
    layout->addWidget(schTraining, 1);
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    resize(1000, 700);
}

QString TfrmSchTrn::currentStaffNo() const
{
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return QString();
    return dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString().trimmed();
}

void TfrmSchTrn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmSchTrn::closeEvent(QCloseEvent *event)
{
    SaveColours();
    QDialog::closeEvent(event);
}

void TfrmSchTrn::FormShow()
{
    const int year = wallclock::today().year();
    dtpStart->setDate(QDate(year, 1, 1));
    dtpEnd->setDate(QDate(year + 1, 1, 1));
    LoadColours();
    AllEmployees = false;
    schTraining->setDisplayMode(GanttChart::RowsWithBars);
    Filters = scheduler::EmployeeFilters();
    Restricted = false;
    try {
        UpdateGroupButton();
        LoadEmployeeRows();
        LoadCourses();
        LoadBars(false);
        ApplyDateRange();
    } catch (const std::exception &error) {
        // The chart stays as far as it was built.
        dialogs::showMessage(MessageHeading(565) + MessageText(565) + QStringLiteral("\n\r") + QString::fromUtf8(error.what()));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    UpdateGroupButton();
}

void TfrmSchTrn::LoadColours()
{
    const trnchart::TplannerColours c = trnchart::ReadTplannerColours();
    using scheduler::ColourFromBgr;
    // Nothing stored yet (all black) keeps the chart's own look, so a new site's chart reads.
    if (!(c.chartBack || c.axisBack || c.axisText || c.legendBack || c.monthNumber))
        return;
    schTraining->setRedraw(false);
    schTraining->setChartBackColor(ColourFromBgr(c.chartBack));
    schTraining->setAxisBackColor(0, ColourFromBgr(c.axisBack));
    for (int line : {0, 1})
        schTraining->setAxisTextColor(line, ColourFromBgr(c.axisText));
    schTraining->setLegendBackColor(ColourFromBgr(c.legendBack));
    schTraining->setMonthNumColor(ColourFromBgr(c.monthNumber));
    schTraining->setRedraw(true);
}

void TfrmSchTrn::SaveColours()
{
    using scheduler::ColourToBgr;
    trnchart::WriteTplannerColours({ColourToBgr(schTraining->chartBackColor()), ColourToBgr(schTraining->axisBackColor(0)),
                                    ColourToBgr(schTraining->axisTextColor(0)), ColourToBgr(schTraining->legendBackColor()),
                                    ColourToBgr(schTraining->monthNumColor())});
}

void TfrmSchTrn::LoadEmployeeRows()
{
    schTraining->clearRows();
    if (!dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    // The employee list's own filter and the user's view restriction, then the chart's.
    for (const scheduler::ChartRow &row : scheduler::EmployeeRows(*dmEmpCom->dbsEmp, Filters, dmEmpDts, GetUserSecurityCode()))
        schTraining->addRow(row.caption, row.staffNo.trimmed());
}

void TfrmSchTrn::LoadCourses()
{
    AllCourses.clear();
    if (dmEmpCom && dmEmpCom->dbsEmp)
        AllCourses = trnchart::PlannedCourses(*dmEmpCom->dbsEmp);
    SelectedCourses = AllCourses;
}

void TfrmSchTrn::LoadBars(bool allEmployees)
{
    schTraining->setRedraw(false);
    schTraining->clearBars();
    if (dmEmpCom && dmEmpCom->dbsEmp) {
        const QList<trnchart::PlanBar> bars = trnchart::LoadPlanBars(
            *dmEmpCom->dbsEmp, trnchart::BarsStatement(allEmployees, currentStaffNo(), Filters, Restricted, SelectedCourses));
        for (int j = 0; j < bars.size(); ++j) {
            const trnchart::PlanBar &b = bars.at(j);
            // Only employees with a chart row: the list's filter and the user's view apply.
            const int row = schTraining->rowForKey(b.staffNo);
            if (row < 0)
                continue;
            // Every course gets a category, coloured by the position of its first row.
            if (schTraining->barTypeForKey(b.course) < 0)
                schTraining->addBarType({b.course, b.course, trnchart::ChartColour(j), Qt::black, GanttChart::EditLocked});
            GanttChart::Bar bar;
            bar.row = row;
            bar.start = b.start;
            bar.end = b.end;
            bar.type = schTraining->barTypeForKey(b.course);
            bar.caption = b.subject;
            bar.key1 = b.staffNo;
            bar.key2 = QString::number(b.key);
            schTraining->addBar(bar);
        }
    }
    schTraining->setRedraw(true);
}

void TfrmSchTrn::ApplyDateRange()
{
    schTraining->setTimeScale(dtpStart->date(), dtpEnd->date(), dtpStart->date());
}

void TfrmSchTrn::UpdateGroupButton()
{
    ShowGroupButton(*tbnGroup, *tbnView, *tbnFilterEmployees, AllEmployees);
}

void TfrmSchTrn::tbnGroupClick()
{
    AllEmployees = !AllEmployees;
    schTraining->setDisplayMode(AllEmployees ? GanttChart::AllRows : GanttChart::RowsWithBars);
    LoadBars(AllEmployees);
    UpdateGroupButton();
}

void TfrmSchTrn::tbnViewClick()
{
    ToggleChartView(*schTraining, *tbnView);
    LoadBars(false);
}

void TfrmSchTrn::tbnFilterEmployeesClick()
{
    if (!EditEmployeeFilters(this, Filters, RunDialog()))
        return;
    LoadEmployeeRows();
    LoadBars(true);
}

void TfrmSchTrn::tbnColoursClick()
{
    TfrmSchClrs dialog(schTraining, this);
    RunDialog()(dialog);
}

void TfrmSchTrn::tbnFilterCategoriesClick()
{
    EditChartCategories(this, AllCourses, SelectedCourses, RunDialog());
    Restricted = true;
    LoadBars(AllEmployees);
}

void TfrmSchTrn::tbnPrintChartClick()
{
    PrintChart(*schTraining, this, RunDialog());
}
