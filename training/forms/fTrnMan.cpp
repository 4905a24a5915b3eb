#include "fTrnMan.h"
#include "forms/uGridPrint.h"

#include "Aliases.h"
#include "Clock.h"
#include "WidgetFactory.h"
#include "Common.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "fEmpTCom.h"
#include "fEmpTPl.h"
#include "fEmpTrn.h"
#include "fSelRep.h"
#include "fSelSingleDate.h"
#include "uTrnReports.h"
#include "fViewTrn.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uLeave.h"
#include "uTraining.h"
#include "DBDateEdit.h"
#include "DialogService.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"
#include "forms/uSharedForms.h"
#include "uConnections.h"
#include "uSettings.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSplitter>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

const QString kSection = QStringLiteral("TrainingManager");
const QString kPrintSection = QStringLiteral("frmTrnMan");
constexpr int kProgressRole = Qt::UserRole + 1;

// A progress value as a bar on silver: red up to 33, yellow up to 66, green above.
class ProgressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant value = index.data(kProgressRole);
        if (!value.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int percent = value.toInt();
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(r, QColor(192, 192, 192));
        static const QColor bands[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 0)};
        painter->fillRect(QRect(r.left(), r.top(), r.width() * qBound(0, percent, 100) / 100, r.height()),
                          bands[int(ProgressBandOf(percent))]);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignCenter, QString::number(percent));
    }
};

QTableWidget *makeGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // Every heading reads whole before a report fills the grid.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
    return grid;
}

// Makes room for a column and heads it; new columns get the width given, or their heading's.
void ensureColumn(QTableWidget *grid, int column, const QString &header, int width)
{
    while (grid->columnCount() <= column) {
        const int c = grid->columnCount();
        grid->insertColumn(c);
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(header));
        grid->setColumnWidth(c, std::max(width, grid->horizontalHeader()->sectionSizeHint(c)));
    }
}

void setText(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

void setProgress(QTableWidget *grid, int row, int column, int percent)
{
    auto *item = new QTableWidgetItem(QString::number(percent));
    item->setData(kProgressRole, percent);
    grid->setItem(row, column, item);
}

void resetGrid(QTableWidget *grid, int keepColumns)
{
    grid->setRowCount(0);
    grid->setColumnCount(keepColumns);
}

// A row of a summary grid: the name, how many items it has, then the items, a column each.
void addListRow(QTableWidget *grid, const QString &name, const QStringList &items)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    setText(grid, row, 0, name);
    setText(grid, row, 1, QString::number(items.size()));
    for (int k = 0; k < items.size(); ++k) {
        ensureColumn(grid, k + 2, QString(), 120);
        setText(grid, row, k + 2, items.at(k));
    }
}

QString printSettingsFile()
{
    return paths::join(GetLocalDataDirectory(), QStringLiteral("printset.ini"));
}

void loadPrintSettings(QPrinter &printer)
{
    if (!QFileInfo::exists(printSettingsFile()))
        return;
    const IniFile ini(printSettingsFile());
    printer.setPageOrientation(ini.readInteger(kPrintSection, QStringLiteral("Orientation"), 1) == 1 ? QPageLayout::Landscape
                                                                                                       : QPageLayout::Portrait);
}

QPointer<TfrmTrnMan> &currentManager()
{
    static QPointer<TfrmTrnMan> window;
    return window;
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

namespace { namespace KESTRUM_UNITY_ID {
// A report's restriction: its "restrict by" box above the list of names it restricts to, as
// a column of the page's choices.
std::pair<QCheckBox *, QListWidget *> restrictionColumn(QWidget *page, QHBoxLayout *choices, const char *box, const QString &caption,
                                                       const char *list, int listHeight = 130)
{
    auto *column = new QVBoxLayout;
    auto *check = new QCheckBox(caption, page);
    check->setObjectName(QString::fromLatin1(box));
    auto *names = new QListWidget(page);
    names->setObjectName(QString::fromLatin1(list));
    names->setMaximumHeight(listHeight);
    column->addWidget(check);
    column->addWidget(names);
    choices->addLayout(column, 1);
    return {check, names};
}

// A label over a column of choices: it wraps rather than widening the window past a
// 1024 x 768 screen.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}
} } // namespace KESTRUM_UNITY_ID

TfrmTrnMan::TfrmTrnMan(Database &employeeDb, Database &vezoza, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_employeeDb(employeeDb)
    , m_vezoza(vezoza)
{
    setObjectName(QStringLiteral("frmTrnMan"));
    setWindowTitle(QStringLiteral("Training Manager"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);

    // Mandatory subjects: the status grid, its legend and progress.
    auto *subjects = new QWidget(pcMain);
    auto *subjectsLayout = new QVBoxLayout(subjects);
    grdSubjects = makeGrid(subjects, "grdSubjects",
                           {QStringLiteral("Employee Number"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                            QStringLiteral("Job Title"), QStringLiteral("Course Name"), QStringLiteral("Progress")});
    grdSubjects->setItemDelegateForColumn(5, new ProgressDelegate(grdSubjects));
    subjectsLayout->addWidget(grdSubjects, 1);
    pbRec = new QProgressBar(subjects);
    pbRec->setObjectName(QStringLiteral("pbRec"));
    pbRec->setVisible(false);
    subjectsLayout->addWidget(pbRec);
    auto *legendRow = new QHBoxLayout;
    const IniFile ini(QStringLiteral("Reraru.Ini"));
    for (const TrnLegendEntry &entry : TrnLegend()) {
        auto *square = new QToolButton(subjects);
        square->setObjectName(entry.square);
        square->setFixedSize(22, 18);
        square->setAutoRaise(false);
        square->setToolTip(QStringLiteral("Change the colour"));
        legend.insert(entry.square, square);
        const QColor colour = ColourFromName(ini.readString(kSection, entry.square, TrnColourText(entry.rgb)));
        square->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
        square->setProperty("colour", colour);
        const QString name = entry.square;
        connect(square, &QToolButton::clicked, this, [this, name] { shpPlanningMouseDown(name); });
        legendRow->addWidget(square);
        auto *label = new QLabel(entry.caption, subjects);
        legendRow->addWidget(label);
        legendRow->addSpacing(12);
    }
    legendRow->addStretch(1);
    const auto cellButton = [subjects, legendRow](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, subjects);
        b->setObjectName(QString::fromLatin1(name));
        b->hide();
        legendRow->addWidget(b);
        return b;
    };
    cmdComplete = cellButton("cmdComplete", QStringLiteral("Complete"));
    cmdView = cellButton("cmdView", QStringLiteral("View Details"));
    cmdHist = cellButton("cmdHist", QStringLiteral("History"));
    cmdPlan = cellButton("cmdPlan", QStringLiteral("Planner"));
    cmdEditHist = cellButton("cmdEditHist", QStringLiteral("Edit History"));
    connect(cmdComplete, &QPushButton::clicked, this, &TfrmTrnMan::cmdCompleteClick);
    connect(cmdView, &QPushButton::clicked, this, &TfrmTrnMan::cmdViewClick);
    connect(cmdHist, &QPushButton::clicked, this, &TfrmTrnMan::cmdHistClick);
    connect(cmdPlan, &QPushButton::clicked, this, &TfrmTrnMan::cmdPlanClick);
    connect(cmdEditHist, &QPushButton::clicked, this, &TfrmTrnMan::cmdEditHistClick);
    connect(grdSubjects, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { grdSubjectsSelectCell(row, column); });
    legendRow->addSpacing(12);
    cmdShow = new QPushButton(QStringLiteral("Show Progress"), subjects);
    cmdShow->setObjectName(QStringLiteral("cmdShow"));
    legendRow->addWidget(cmdShow);
    subjectsLayout->addLayout(legendRow);
    pcMain->addTab(subjects, QStringLiteral("Mandatory Subjects"));

    grdEmp = makeGrid(pcMain, "grdEmp", {QStringLiteral("Emp. Num."), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                                         QStringLiteral("Job Title")});
    pcMain->addTab(grdEmp, QStringLiteral("Mandatory Courses"));
    pcMain->addTab(makeMandatoryReportPage(), QStringLiteral("Mandatory Reports"));
    pcMain->addTab(makeExpiredReportPage(), QStringLiteral("Expired Subjects"));
    pcMain->addTab(makeGeneralReportPage(), QStringLiteral("General Reports"));
    grdCourses = makeGrid(pcMain, "grdCourses", {QStringLiteral("Course Name"), QStringLiteral("Count")});
    pcMain->addTab(grdCourses, QStringLiteral("Course Summary"));
    grdJobs = makeGrid(pcMain, "grdJobs", {QStringLiteral("Job Title"), QStringLiteral("Count")});
    pcMain->addTab(grdJobs, QStringLiteral("Job Details"));

    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    cmdFilter = button("cmdFilter", QStringLiteral("Change Filter"));
    buttons->addStretch(1);
    cmdExcel = button("cmdExcel", QStringLiteral("Excel"));
    cmdPrint = button("cmdPrint", QStringLiteral("Print"));
    cmdSettings = button("cmdSettings", QStringLiteral("Settings"));
    cmdExit = button("cmdExit", QStringLiteral("Exit"));
    layout->addLayout(buttons);

    connect(cmdShow, &QPushButton::clicked, this, &TfrmTrnMan::cmdShowClick);
    connect(cmdExit, &QPushButton::clicked, this, &TfrmTrnMan::cmdExitClick);
    connect(cmdExcel, &QPushButton::clicked, this, &TfrmTrnMan::cmdExcelClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmTrnMan::cmdPrintClick);
    connect(cmdSettings, &QPushButton::clicked, this, &TfrmTrnMan::cmdSettingsClick);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmTrnMan::cmdFilterClick);

    OpenedFromTrainingManager = false;
    buildCourseSummary();
    Build();
    fillReportLists();
    pcMain->setCurrentIndex(0);
}

QWidget *TfrmTrnMan::makeMandatoryReportPage()
{
    auto *page = new QWidget(pcMain);
    auto *layout = new QVBoxLayout(page);
    auto *choices = new QHBoxLayout;
    auto *kindBox = new QVBoxLayout;
    kindBox->addWidget(new QLabel(QStringLiteral("Report"), page));
    cboReports = new QComboBox(page);
    cboReports->setObjectName(QStringLiteral("cboReports"));
    cboReports->addItems(MandatoryReportKinds());
    kindBox->addWidget(cboReports);
    cmdBuildRep = new QPushButton(QStringLiteral("Build Report"), page);
    cmdBuildRep->setObjectName(QStringLiteral("cmdBuildRep"));
    kindBox->addWidget(cmdBuildRep);
    kindBox->addStretch(1);
    choices->addLayout(kindBox);
    const auto restriction = [page, choices](const char *box, const QString &caption, const char *list) {
        return restrictionColumn(page, choices, box, caption, list);
    };
    std::tie(cbxCourseNo, grdCourseNo) = restriction("cbxCourseNo", QStringLiteral("I wish to Restrict by Course"), "grdCourseNo");
    std::tie(cbxSubjectNo, grdSubjectNo) = restriction("cbxSubjectNo", QStringLiteral("I wish to Restrict by Subject"), "grdSubjectNo");
    auto *fieldsColumn = new QVBoxLayout;
    fieldsColumn->addWidget(KESTRUM_UNITY_ID::wrapped(QStringLiteral("Please Select the Additional Fields in the Report"), page));
    grdMandFields = new QListWidget(page);
    grdMandFields->setObjectName(QStringLiteral("grdMandFields"));
    grdMandFields->setMaximumHeight(130);
    fieldsColumn->addWidget(grdMandFields);
    choices->addLayout(fieldsColumn, 1);
    layout->addLayout(choices);
    grdListCourse = makeGrid(page, "grdListCourse",
                             {QStringLiteral("Employee Number"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                              QStringLiteral("Job Title"), QStringLiteral("Course Name"), QStringLiteral("Subject"),
                              QStringLiteral("Expired"), QStringLiteral("Update")});
    layout->addWidget(grdListCourse, 1);
    auto *quick = new QHBoxLayout;
    quick->addStretch(1);
    cmdPlanner = new QPushButton(QStringLiteral("Quick Planner"), page);
    cmdPlanner->setObjectName(QStringLiteral("cmdPlanner"));
    AdvSmoothButton3 = new QPushButton(QStringLiteral("Quick History"), page);
    AdvSmoothButton3->setObjectName(QStringLiteral("AdvSmoothButton3"));
    quick->addWidget(cmdPlanner);
    quick->addWidget(AdvSmoothButton3);
    layout->addLayout(quick);
    connect(cmdBuildRep, &QPushButton::clicked, this, &TfrmTrnMan::cmdBuildRepClick);
    connect(cmdPlanner, &QPushButton::clicked, this, &TfrmTrnMan::cmdPlannerClick);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &TfrmTrnMan::AdvSmoothButton3Click);
    return page;
}

QWidget *TfrmTrnMan::makeExpiredReportPage()
{
    auto *page = new QWidget(pcMain);
    auto *layout = new QVBoxLayout(page);
    auto *choices = new QHBoxLayout;
    auto *dates = new QVBoxLayout;
    dates->addWidget(KESTRUM_UNITY_ID::wrapped(QStringLiteral("Please Select the date to run the report for"), page));
    dtpExpired = new DBDateEdit(page);
    dtpExpired->setObjectName(QStringLiteral("dtpExpired"));
    dtpExpired->setValue(wallclock::today());
    dates->addWidget(dtpExpired);
    cbxSelect = new QCheckBox(QStringLiteral("Only Show Subjects that have expired since"), page);
    cbxSelect->setObjectName(QStringLiteral("cbxSelect"));
    cbxSelect->setChecked(true);
    dates->addWidget(cbxSelect);
    dtpSince = new DBDateEdit(page);
    dtpSince->setObjectName(QStringLiteral("dtpSince"));
    dtpSince->setValue(wallclock::today().addDays(-730));
    dates->addWidget(dtpSince);
    cmdBuild = new QPushButton(QStringLiteral("Build Report"), page);
    cmdBuild->setObjectName(QStringLiteral("cmdBuild"));
    dates->addWidget(cmdBuild);
    dates->addStretch(1);
    choices->addLayout(dates);
    const auto restriction = [page, choices](const char *box, const QString &caption, const char *list) {
        return restrictionColumn(page, choices, box, caption, list);
    };
    std::tie(cbxSubject, grdSelected) = restriction("cbxSubject", QStringLiteral("I wish to restrict by subject"), "grdSelected");
    std::tie(cbxCourse, grdSelCourse) = restriction("cbxCourse", QStringLiteral("I wish to restrict by Course"), "grdSelCourse");
    layout->addLayout(choices);
    grdExpired = makeGrid(page, "grdExpired",
                          {QStringLiteral("Employee Number"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                           QStringLiteral("Job Title"), QStringLiteral("Course Name"), QStringLiteral("Subject"),
                           QStringLiteral("Expired")});
    layout->addWidget(grdExpired, 1);
    connect(cmdBuild, &QPushButton::clicked, this, &TfrmTrnMan::cmdBuildClick);
    return page;
}

QWidget *TfrmTrnMan::makeGeneralReportPage()
{
    auto *page = new QWidget(pcMain);
    auto *layout = new QVBoxLayout(page);
    auto *choices = new QHBoxLayout;
    auto *form = new QGridLayout;
    int row = 0;
    cboType = new QComboBox(page);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("Training History"), QStringLiteral("Training Planner"), QStringLiteral("Subject Status Report")});
    form->addWidget(KESTRUM_UNITY_ID::wrapped(QStringLiteral("Please Select the area on which you wish to report"), page), row++, 0, 1, 2);
    form->addWidget(cboType, row++, 0, 1, 2);
    cboDate = new QComboBox(page);
    cboDate->setObjectName(QStringLiteral("cboDate"));
    form->addWidget(new QLabel(QStringLiteral("Please Select the Date field"), page), row++, 0, 1, 2);
    form->addWidget(cboDate, row++, 0, 1, 2);
    lblFilter = new QLabel(QStringLiteral("Please Select a filter"), page);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    cboFilter = new QComboBox(page);
    cboFilter->setObjectName(QStringLiteral("cboFilter"));
    cboFilter->addItems(SubjectStatusFilters());
    form->addWidget(lblFilter, row++, 0, 1, 2);
    form->addWidget(cboFilter, row++, 0, 1, 2);
    const int year = wallclock::today().addDays(-365).year();
    const auto dated = [&](const char *box, const QString &caption, const char *picker, const QDate &date) {
        auto *check = new QCheckBox(caption, page);
        check->setObjectName(QString::fromLatin1(box));
        check->setChecked(true);
        auto *edit = new DBDateEdit(page);
        edit->setObjectName(QString::fromLatin1(picker));
        edit->setValue(date);
        form->addWidget(check, row, 0);
        form->addWidget(edit, row++, 1);
        return std::pair{check, edit};
    };
    std::tie(cbxStart, dtpStart) = dated("cbxStart", QStringLiteral("Do you wish to restrict by From Date"), "dtpStart", QDate(year, 1, 1));
    std::tie(cbxEnd, dtpEnd) = dated("cbxEnd", QStringLiteral("Do you wish to restrict by To Date"), "dtpEnd", QDate(year, 12, 31));
    auto *buttons = new QHBoxLayout;
    for (auto [button, name, caption] : {std::tuple{&cmdReport, "cmdReport", "Build Report"}, std::tuple{&cmdSaveRep, "cmdSaveRep", "Save Report"},
                                         std::tuple{&cmdLoadRep, "cmdLoadRep", "Load Report"}}) {
        *button = new QPushButton(QString::fromLatin1(caption), page);
        (*button)->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(*button);
    }
    form->addLayout(buttons, row++, 0, 1, 2);
    form->setRowStretch(row, 1);
    choices->addLayout(form);
    const auto restriction = [page, choices](const char *box, const QString &caption, const char *list) {
        return restrictionColumn(page, choices, box, caption, list, 160);
    };
    std::tie(cbxRepSub, grdRepSubject) = restriction("cbxRepSub", QStringLiteral("I wish to restrict by subject"), "grdRepSubject");
    std::tie(cbxRepCourse, grdRepCourse) = restriction("cbxRepCourse", QStringLiteral("I wish to restrict by Course"), "grdRepCourse");
    auto *fieldsColumn = new QVBoxLayout;
    lblFields = KESTRUM_UNITY_ID::wrapped(QStringLiteral("Please Select the Additional fields in the report"), page);
    lblFields->setObjectName(QStringLiteral("lblFields"));
    grdFields = new QListWidget(page);
    grdFields->setObjectName(QStringLiteral("grdFields"));
    grdFields->setMaximumHeight(160);
    fieldsColumn->addWidget(lblFields);
    fieldsColumn->addWidget(grdFields);
    choices->addLayout(fieldsColumn, 1);
    layout->addLayout(choices);
    grdRep = makeGrid(page, "grdRep",
                      {QStringLiteral("Employee Number"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                       QStringLiteral("Job Title"), QStringLiteral("Course Name"), QStringLiteral("Subject"), QStringLiteral("Ikey")});
    // The record key of each row stays in the grid for the program, out of the user's sight.
    grdRep->setColumnHidden(6, true);
    layout->addWidget(grdRep, 1);
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] { cboTypeChange(); });
    connect(cmdReport, &QPushButton::clicked, this, &TfrmTrnMan::cmdReportClick);
    connect(cmdSaveRep, &QPushButton::clicked, this, &TfrmTrnMan::cmdSaveClick);
    connect(cmdLoadRep, &QPushButton::clicked, this, &TfrmTrnMan::cmdLoadClick);
    cboTypeChange();
    return page;
}

void TfrmTrnMan::cboTypeChange()
{
    const auto type = GeneralReportType(cboType->currentIndex());
    const bool status = type == GeneralReportType::SubjectStatus;
    cboDate->setEnabled(!status);
    cbxRepSub->setVisible(!status);
    lblFields->setVisible(!status);
    grdFields->setVisible(!status);
    lblFilter->setVisible(status);
    cboFilter->setVisible(status);
    grdRep->setColumnHidden(4, status);
    if (status) {
        cbxStart->setChecked(false);
        cbxEnd->setChecked(false);
        return;
    }
    grdRep->setColumnWidth(4, 100);
    loadFieldList(grdFields, m_fields, GeneralReportTable(type));
}

void TfrmTrnMan::loadFieldList(QListWidget *list, QList<TrnExtraField> &fields, const QString &table)
{
    fields = ReportExtraFields(m_vezoza, m_employeeDb, table);
    list->clear();
    for (const TrnExtraField &f : std::as_const(fields)) {
        auto *item = new QListWidgetItem(f.caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (list != grdFields)
        return;
    m_dateChoices = ReportDateChoices(fields, GeneralReportType(cboType->currentIndex()));
    cboDate->clear();
    for (const auto &[caption, column] : std::as_const(m_dateChoices))
        cboDate->addItem(caption);
    cboDate->setCurrentIndex(0);
}

void TfrmTrnMan::cmdReportClick()
{
    const auto ticked = [](QListWidget *list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                names << list->item(i)->text();
        return names;
    };
    if (GeneralReportType(cboType->currentIndex()) == GeneralReportType::SubjectStatus) {
        buildSubjectStatusReport();
        return;
    }
    const QStringList subjects = ticked(grdRepSubject), courses = ticked(grdRepCourse);
    if (cbxRepSub->isChecked() && subjects.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one subject"));
        return;
    }
    if (cbxRepCourse->isChecked() && courses.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one course"));
        return;
    }
    GeneralReportOptions options;
    options.type = GeneralReportType(cboType->currentIndex());
    const int dateIndex = cboDate->currentIndex();
    if (dateIndex >= 0 && dateIndex < m_dateChoices.size())
        options.dateField = m_dateChoices.at(dateIndex).second;
    options.from = cbxStart->isChecked() ? dtpStart->value() : QDate();
    options.to = cbxEnd->isChecked() ? dtpEnd->value() : QDate();
    options.subjects = cbxRepSub->isChecked() ? &subjects : nullptr;
    options.courses = cbxRepCourse->isChecked() ? &courses : nullptr;
    for (int i = 0; i < grdFields->count() && i < m_fields.size(); ++i)
        if (grdFields->item(i)->checkState() == Qt::Checked)
            options.fields << m_fields.at(i);
    const QList<GeneralReportRow> report = GeneralReport(m_employeeDb, model.employees, options);
    grdRep->setRowCount(0);
    grdRep->setColumnCount(7);
    for (const TrnExtraField &f : std::as_const(options.fields))
        ensureColumn(grdRep, grdRep->columnCount(), f.caption, 100);
    for (const GeneralReportRow &r : report) {
        const int row = grdRep->rowCount();
        grdRep->insertRow(row);
        const QStringList values = QStringList{r.row.staffNo, r.row.forenames, r.row.surname, r.row.jobTitle, r.row.course,
                                               r.row.subject, QString::number(r.key)}
                                   + r.extra;
        for (int c = 0; c < values.size(); ++c)
            setText(grdRep, row, c, values.at(c));
    }
    for (int c = 0; c < 7; ++c)
        grdRep->resizeColumnToContents(c);
}

void TfrmTrnMan::buildSubjectStatusReport()
{
    grdRep->setRowCount(0);
    SubjectStatusOptions options;
    for (int i = 0; i < grdRepSubject->count(); ++i)
        if (grdRepSubject->item(i)->checkState() == Qt::Checked)
            options.subjects << grdRepSubject->item(i)->text();
    if (options.subjects.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one subject"));
        return;
    }
    QStringList courses;
    for (int i = 0; i < grdRepCourse->count(); ++i)
        if (grdRepCourse->item(i)->checkState() == Qt::Checked)
            courses << grdRepCourse->item(i)->text();
    if (cbxRepCourse->isChecked() && courses.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one course"));
        return;
    }
    options.courses = cbxRepCourse->isChecked() ? &courses : nullptr;
    options.from = cbxStart->isChecked() ? dtpStart->value() : QDate();
    options.to = cbxEnd->isChecked() ? dtpEnd->value() : QDate();
    // The end picker carries the time of day, so an expiry on the end date has passed.
    options.reference = cbxEnd->isChecked() ? QDateTime(dtpEnd->value(), wallclock::currentTime()) : wallclock::now();
    options.filter = SubjectStatusFilter(std::max(0, cboFilter->currentIndex()));
    const QList<SubjectStatusRow> report = SubjectStatusReport(m_employeeDb, model.employees, options);
    grdRep->setColumnCount(7);
    for (const QString &caption : {QStringLiteral("Status"), QStringLiteral("Scheduled"), QStringLiteral("Completed"), QStringLiteral("Expires")})
        ensureColumn(grdRep, grdRep->columnCount(), caption, 100);
    const auto date = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    for (const SubjectStatusRow &r : report) {
        const int row = grdRep->rowCount();
        grdRep->insertRow(row);
        const QStringList values{r.row.staffNo, r.row.forenames, r.row.surname, r.row.jobTitle, QString(), r.row.subject, QString(),
                                 r.status, date(r.scheduled), date(r.completed), date(r.expires)};
        for (int c = 0; c < values.size(); ++c)
            setText(grdRep, row, c, values.at(c));
    }
    for (int c = 0; c < 4; ++c)
        grdRep->resizeColumnToContents(c);
    grdRep->resizeColumnToContents(5);
}

void TfrmTrnMan::cmdSaveClick()
{
    QString name;
    if (!DialogService::instance().inputQuery(QStringLiteral("Report Name"), QStringLiteral("Please select a name"), name)
        || name.trimmed().isEmpty())
        return;
    GeneralReportDefinition d;
    d.name = name.trimmed();
    d.type = cboType->currentIndex();
    d.dateIndex = cboDate->currentIndex();
    d.filter = cboFilter->currentIndex();
    d.start = cbxStart->isChecked();
    d.end = cbxEnd->isChecked();
    d.from = dtpStart->value();
    d.to = dtpEnd->value();
    d.restrictSubjects = cbxRepSub->isChecked();
    d.restrictCourses = cbxRepCourse->isChecked();
    for (auto [list, target] : {std::pair{grdRepSubject, &d.subjects}, std::pair{grdRepCourse, &d.courses}, std::pair{grdFields, &d.fields}})
        for (int i = 0; i < list->count(); ++i)
            *target << qMakePair(list->item(i)->text(), list->item(i)->checkState() == Qt::Checked);
    SaveReportDefinition(ReportDefinitionFolder(GetGlobalSystemDirectory()), d);
}

void TfrmTrnMan::cmdLoadClick()
{
    QString path;
    {
        TfrmSelRep dialog(ReportDefinitions(ReportDefinitionFolder(GetGlobalSystemDirectory())), this);
        if (dialog.showModal() != TfrmBasDialog::mrOk)
            return;
        path = dialog.SelectedPath();
    }
    if (path.isEmpty())
        return;
    const GeneralReportDefinition d = LoadReportDefinition(path);
    // The type first: it refills the date fields that the definition then picks from.
    cboType->setCurrentIndex(qBound(0, d.type, cboType->count() - 1));
    cboTypeChange();
    cboDate->setCurrentIndex(qBound(0, d.dateIndex, cboDate->count() - 1));
    cboFilter->setCurrentIndex(qBound(0, d.filter, cboFilter->count() - 1));
    cbxStart->setChecked(d.start);
    cbxEnd->setChecked(d.end);
    if (d.from.isValid())
        dtpStart->setValue(d.from);
    if (d.to.isValid())
        dtpEnd->setValue(d.to);
    cbxRepSub->setChecked(d.restrictSubjects);
    cbxRepCourse->setChecked(d.restrictCourses);
    // Names not in the file keep their ticks.
    for (auto [list, saved] : {std::pair{grdRepSubject, d.subjects}, std::pair{grdRepCourse, d.courses}, std::pair{grdFields, d.fields}})
        for (int i = 0; i < list->count(); ++i)
            for (const auto &[name, on] : saved)
                if (name.compare(list->item(i)->text(), Qt::CaseInsensitive) == 0)
                    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmTrnMan::cmdBuildClick()
{
    const auto ticked = [](QListWidget *list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                names << list->item(i)->text();
        return names;
    };
    const QStringList subjects = ticked(grdSelected), courses = ticked(grdSelCourse);
    if (cbxSubject->isChecked() && subjects.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one subject"));
        return;
    }
    if (cbxCourse->isChecked() && courses.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Please select at least one course"));
        return;
    }
    ExpiredReportOptions options;
    // The chosen day at the time of day of the build, as the picker holds it.
    options.runAt = QDateTime(dtpExpired->value(), wallclock::currentTime());
    options.since = cbxSelect->isChecked() ? dtpSince->value() : QDate();
    options.subjects = cbxSubject->isChecked() ? &subjects : nullptr;
    options.courses = cbxCourse->isChecked() ? &courses : nullptr;
    const QList<TrnReportRow> report = ExpiredSubjectsReport(m_employeeDb, model.employees, options);
    grdExpired->setRowCount(0);
    for (const TrnReportRow &r : report) {
        const int row = grdExpired->rowCount();
        grdExpired->insertRow(row);
        const QStringList values{r.staffNo, r.forenames, r.surname, r.jobTitle, r.course, r.subject,
                                 r.expiry.toString(QStringLiteral("dd/MM/yyyy"))};
        for (int c = 0; c < values.size(); ++c)
            setText(grdExpired, row, c, values.at(c));
    }
    grdExpired->resizeColumnsToContents();
}

void TfrmTrnMan::fillReportLists()
{
    loadFieldList(grdMandFields, m_mandFields, QStringLiteral("MASTER"));
    const QString folder = ReportDefinitionFolder(GetGlobalSystemDirectory());
    for (int i = 0; i < grdMandFields->count(); ++i)
        if (MandatoryExtraFieldTicked(folder, grdMandFields->item(i)->text()))
            grdMandFields->item(i)->setCheckState(Qt::Checked);
    const QStringList historySubjects = HistoryNames(m_employeeDb, false), historyCourses = HistoryNames(m_employeeDb, true);
    for (auto [list, names] : {std::pair{grdSelected, historySubjects}, std::pair{grdSelCourse, historyCourses},
                               std::pair{grdRepSubject, historySubjects}, std::pair{grdRepCourse, historyCourses}}) {
        list->clear();
        for (const QString &name : names) {
            auto *item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    // The courses that job titles require, and their subjects.
    QStringList courses, subjects;
    for (const TrnManJob &job : std::as_const(model.jobs))
        for (const QString &course : job.courses)
            if (!course.trimmed().isEmpty() && !courses.contains(course)) {
                courses << course;
                if (const TrnManCourse *known = model.FindCourse(course))
                    for (const QString &subject : known->subjects)
                        if (!subject.trimmed().isEmpty() && !subjects.contains(subject))
                            subjects << subject;
            }
    for (auto [list, names] : {std::pair{grdCourseNo, courses}, std::pair{grdSubjectNo, subjects}}) {
        list->clear();
        for (const QString &name : names) {
            auto *item = new QListWidgetItem(name, list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

void TfrmTrnMan::cmdBuildRepClick()
{
    const auto ticked = [](QListWidget *list) {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                names << list->item(i)->text();
        return names;
    };
    const QStringList courses = ticked(grdCourseNo), subjects = ticked(grdSubjectNo);
    const int kind = cboReports->currentIndex();
    QList<QPair<QString, bool>> ticks;
    QList<TrnExtraField> fields;
    for (int i = 0; i < grdMandFields->count() && i < m_mandFields.size(); ++i) {
        const bool on = grdMandFields->item(i)->checkState() == Qt::Checked;
        ticks << qMakePair(grdMandFields->item(i)->text(), on);
        if (on)
            fields << m_mandFields.at(i);
    }
    SaveMandatoryExtraFields(ReportDefinitionFolder(GetGlobalSystemDirectory()), ticks);
    const QList<TrnReportRow> report = MandatoryReport(model, kind, cbxCourseNo->isChecked() ? &courses : nullptr,
                                                       cbxSubjectNo->isChecked() ? &subjects : nullptr);
    QHash<QString, const TrnManEmployee *> employees;
    for (const TrnManEmployee &e : std::as_const(model.employees))
        employees.insert(e.staffNo.toUpper(), &e);
    grdListCourse->setRowCount(0);
    grdListCourse->setColumnCount(8);
    for (const TrnExtraField &f : std::as_const(fields))
        ensureColumn(grdListCourse, grdListCourse->columnCount(), f.caption, 100);
    for (const TrnReportRow &r : report) {
        const int row = grdListCourse->rowCount();
        grdListCourse->insertRow(row);
        const QStringList values{r.staffNo, r.forenames, r.surname, r.jobTitle, r.course, r.subject,
                                 r.expiry.isValid() ? r.expiry.toString(QStringLiteral("dd/MM/yyyy")) : QString()};
        for (int c = 0; c < values.size(); ++c)
            setText(grdListCourse, row, c, values.at(c));
        auto *update = new QTableWidgetItem;
        update->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        update->setCheckState(Qt::Unchecked);
        grdListCourse->setItem(row, 7, update);
        if (const TrnManEmployee *e = employees.value(r.staffNo.toUpper()))
            for (int k = 0; k < fields.size(); ++k)
                setText(grdListCourse, row, 8 + k, ExtraFieldText(fields.at(k), *e));
    }
    for (int c = 0; c <= 5; ++c)
        grdListCourse->resizeColumnToContents(c);
    grdListCourse->setColumnHidden(6, !MandatoryReportShowsExpiry(kind));
    grdListCourse->setColumnWidth(6, 80);
}

void TfrmTrnMan::cmdPlannerClick()
{
    quickUpdate(false);
}

void TfrmTrnMan::AdvSmoothButton3Click()
{
    quickUpdate(true);
}

void TfrmTrnMan::quickUpdate(bool toHistory)
{
    QDate date;
    {
        TfrmSelSingleDate dialog(this);
        dialog.lblCaption->setText(toHistory ? QStringLiteral("Please Select Date for the Training History")
                                             : QStringLiteral("Please Select Date for the Planned Training"));
        if (dialog.showModal() != TfrmBasDialog::mrOk)
            return;
        // A date only: the columns hold days.
        date = dialog.dtpdate->value();
    }
    if (!date.isValid() || !dmEmpHst || !dmGlobal)
        return;
    Query &rows = toHistory ? dmEmpHst->qryEmpTrn : dmEmpHst->qryEmpTpl;
    Query &courses = dmGlobal->qryCmpTCrs;
    Query &subjects = dmGlobal->qryCmpTSub;
    struct Closer
    {
        Query &rows;
        ~Closer() { rows.close(); }
    } closer{rows};
    rows.close();
    rows.open();
    if (!courses.active())
        courses.open();
    for (int row = grdListCourse->rowCount() - 1; row >= 0; --row) {
        QTableWidgetItem *update = grdListCourse->item(row, 7);
        if (!update || update->checkState() != Qt::Checked)
            continue;
        const QString staffNo = grdListCourse->item(row, 0)->text();
        const QString course = grdListCourse->item(row, 4)->text();
        const QString subject = grdListCourse->item(row, 5)->text();
        // A row whose course or subject is gone stays in the report.
        if (!courses.locate(QStringLiteral("ACourse"), course, loCaseInsensitive)
            || !subjects.locate(QStringLiteral("ASubject"), subject, loCaseInsensitive))
            continue;
        const QString courseName = courses.fieldByName(QStringLiteral("ACOURSE")).asString();
        if (toHistory) {
            AddQuickHistoryRow(rows, subjects, courseName, staffNo, date);
            dmEmpCom->zqLogFile->ApplyAndLog(*dmEmpCom->dbsEmp, {&rows});
        } else {
            const CoursePlan request{courseName, {subject}, {staffNo}, date, date};
            if (PlanCourse(rows, subjects, request, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp).lastApplyFailed)
                break;
        }
        grdListCourse->removeRow(row);
        QCoreApplication::processEvents();
    }
    cmdShowClick();
}

QColor TfrmTrnMan::StatusColour(TrnStatus status) const
{
    for (const TrnLegendEntry &entry : TrnLegend())
        if (entry.status == status)
            return legend.value(entry.square)->property("colour").value<QColor>();
    return Qt::white;
}

QTableWidget *TfrmTrnMan::ActiveGrid() const
{
    QWidget *page = pcMain->currentWidget();
    if (auto *grid = qobject_cast<QTableWidget *>(page))
        return grid;
    return page ? page->findChild<QTableWidget *>() : nullptr;
}

void TfrmTrnMan::buildCourseSummary()
{
    model.LoadCatalogue(m_vezoza);
    resetGrid(grdCourses, 2);
    for (const TrnManCourse &course : std::as_const(model.courses))
        addListRow(grdCourses, course.name, course.subjects);
    grdCourses->resizeColumnToContents(0);
}

QList<TrnManEmployee> TfrmTrnMan::employeeList() const
{
    QList<TrnManEmployee> list;
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active())
        return list;
    const Query &q = dmEmpDts->qryEmpDts;
    const auto column = [&q](const char *name) {
        const Field *field = q.findField(QString::fromLatin1(name));
        return field ? field->index() : -1;
    };
    const int staff = column("StaffNo"), fore = column("Forenames"), sur = column("Surname"), job = column("JobTitle");
    const auto value = [&q](int row, int c) { return c < 0 ? QString() : q.valueAt(row, c).toString().trimmed(); };
    QStringList names;
    for (int c = 0; c < q.fieldCount(); ++c)
        names << q.fields().at(c)->fieldName().toUpper();
    for (int row = 0; row < q.recordCount(); ++row) {
        TrnManEmployee e{value(row, staff), value(row, fore), value(row, sur), value(row, job), {}, {}, {}};
        for (int c = 0; c < names.size(); ++c)
            e.fields.insert(names.at(c), q.valueAt(row, c));
        list << e;
    }
    return list;
}

void TfrmTrnMan::Build()
{
    WaitCursor wait;
    model.LoadCatalogue(m_vezoza);
    model.Build(employeeList());
    model.ComputeStatuses(m_employeeDb, wallclock::now());
    wait.restore();
    fillGrids();
}

void TfrmTrnMan::fillGrids()
{
    resetGrid(grdJobs, 2);
    for (const TrnManJob &job : std::as_const(model.jobs))
        addListRow(grdJobs, job.jobTitle, job.courses);
    grdJobs->resizeColumnToContents(0);

    resetGrid(grdEmp, 4);
    for (const TrnManEmployee &employee : std::as_const(model.employees)) {
        const int row = grdEmp->rowCount();
        grdEmp->insertRow(row);
        setText(grdEmp, row, 0, employee.staffNo);
        setText(grdEmp, row, 1, employee.forenames);
        setText(grdEmp, row, 2, employee.surname);
        setText(grdEmp, row, 3, employee.jobTitle);
        for (int k = 0; k < employee.courses.size(); ++k) {
            if (grdEmp->columnCount() <= 4 + 2 * k) {
                ensureColumn(grdEmp, 4 + 2 * k, QStringLiteral("Courses"), 150);
                ensureColumn(grdEmp, 5 + 2 * k, QStringLiteral("Progress"), 50);
                grdEmp->setItemDelegateForColumn(5 + 2 * k, new ProgressDelegate(grdEmp));
            }
            setText(grdEmp, row, 4 + 2 * k, employee.courses.at(k));
        }
    }

    resetGrid(grdSubjects, 6);
    for (const TrnManRow &statusRow : std::as_const(model.rows)) {
        const int row = grdSubjects->rowCount();
        grdSubjects->insertRow(row);
        const QStringList values{statusRow.staffNo, statusRow.forenames, statusRow.surname, statusRow.jobTitle, statusRow.course};
        for (int c = 0; c < values.size(); ++c)
            setText(grdSubjects, row, c, values.at(c));
        for (int k = 0; k < statusRow.cells.size(); ++k) {
            ensureColumn(grdSubjects, k + 6, QStringLiteral("Subject"), 100);
            setText(grdSubjects, row, k + 6, statusRow.cells.at(k).subject);
        }
    }
    showStatuses();
}

void TfrmTrnMan::showStatuses()
{
    for (int row = 0; row < model.rows.size() && row < grdSubjects->rowCount(); ++row) {
        const TrnManRow &statusRow = model.rows.at(row);
        for (int k = 0; k < statusRow.cells.size(); ++k) {
            QTableWidgetItem *item = grdSubjects->item(row, k + 6);
            if (!item)
                continue;
            const TrnManCell &cell = statusRow.cells.at(k);
            item->setBackground(StatusColour(cell.status));
            item->setForeground(Qt::black);
            item->setToolTip(cell.expiry.isValid() ? QStringLiteral("Expires ") + cell.expiry.toString(QStringLiteral("dd/MM/yyyy"))
                                                   : QString());
        }
        if (statusRow.progress >= 0)
            setProgress(grdSubjects, row, 5, statusRow.progress);
        else
            setText(grdSubjects, row, 5, QString());
    }
    for (int row = 0; row < model.employees.size() && row < grdEmp->rowCount(); ++row) {
        const TrnManEmployee &employee = model.employees.at(row);
        for (int k = 0; k < employee.progress.size(); ++k)
            setProgress(grdEmp, row, 5 + 2 * k, employee.progress.at(k));
    }
    for (int c = 0; c <= 4; ++c)
        grdSubjects->resizeColumnToContents(c);
    for (int c = 6; c < grdSubjects->columnCount(); ++c) {
        grdSubjects->resizeColumnToContents(c);
        grdSubjects->setColumnWidth(c, qMax(100, grdSubjects->columnWidth(c)));
    }
    // The cell buttons follow the recomputed status of the selected cell.
    grdSubjectsSelectCell(grdSubjects->currentRow(), grdSubjects->currentColumn());
}

void TfrmTrnMan::cmdShowClick()
{
    pbRec->setMaximum(qMax(1, int(model.rows.size())));
    pbRec->setValue(0);
    pbRec->setVisible(true);
    try {
        model.ComputeStatuses(m_employeeDb, wallclock::now());
    } catch (...) {
        pbRec->setVisible(false);
        throw;
    }
    pbRec->setValue(pbRec->maximum());
    showStatuses();
    pbRec->setVisible(false);
}

const TrnManCell *TfrmTrnMan::currentCell(const TrnManRow **row) const
{
    const int r = grdSubjects->currentRow(), k = grdSubjects->currentColumn() - 6;
    if (r < 0 || r >= model.rows.size() || k < 0 || k >= model.rows.at(r).cells.size())
        return nullptr;
    if (row)
        *row = &model.rows.at(r);
    return &model.rows.at(r).cells.at(k);
}

void TfrmTrnMan::grdSubjectsSelectCell(int row, int column)
{
    const int k = column - 6;
    const bool subjectCell = row >= 0 && row < model.rows.size() && k >= 0 && k < model.rows.at(row).cells.size();
    const TrnCellButtons b =
        TrnCellButtonsFor(subjectCell ? model.rows.at(row).cells.at(k).status : TrnStatus::NoRecord, subjectCell);
    cmdComplete->setVisible(b.complete);
    cmdView->setVisible(b.view);
    cmdHist->setVisible(b.history);
    cmdPlan->setVisible(b.planner);
    cmdEditHist->setVisible(b.editHistory);
}

bool TfrmTrnMan::openKeyedRow(bool plan, const QString &staffNo, int key)
{
    if (!dmEmpHst || key <= 0)
        return false;
    Query &rows = plan ? dmEmpHst->qryEmpTpl : dmEmpHst->qryEmpTrn;
    rows.close();
    rows.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
    rows.open();
    if (!rows.locate(QStringLiteral("IKey"), key)) {
        rows.close();
        return false;
    }
    if (dmEmpDts && dmEmpDts->qryEmpDts.active())
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
    return true;
}

void TfrmTrnMan::cmdCompleteClick()
{
    const TrnManRow *row = nullptr;
    const TrnManCell *cell = currentCell(&row);
    if (cell && (cell->status == TrnStatus::Planned || cell->status == TrnStatus::PlanCom)
        && openKeyedRow(true, row->staffNo, cell->key)) {
        Query &plan = dmEmpHst->qryEmpTpl;
        Query &history = dmEmpHst->qryEmpTrn;
        struct Closer
        {
            Query &plan, &history;
            ~Closer()
            {
                history.close();
                plan.close();
            }
        } closer{plan, history};
        const QString staffNo = row->staffNo;
        TfrmEmpTCom dialog(this);
        dialog.memNotes->setPlainText(plan.fieldByName(QStringLiteral("MNOTES")).asString());
        dialog.edtCourseType->setText(plan.fieldByName(QStringLiteral("ACOURSETYPE")).asString());
        if (dialog.showModal() == TfrmBasDialog::mrOk) {
            history.close();
            history.paramByName(QStringLiteral("EMPNO")).setAsString(staffNo);
            history.open();
            // The payroll cost takes the duration in the unit of the employee's holiday scheme.
            int scheme = 0;
            if (dmEmpDts && dmEmpDts->qryEmpDts.active())
                if (const Field *f = dmEmpDts->qryEmpDts.findField(QStringLiteral("ISchemeID")))
                    scheme = f->asInteger();
            const CompletionValues values{dialog.dtpDate->value(),     dialog.cboCompleted->currentText(),
                                          dialog.edtAssessment->text(), dialog.edtAddCost->text(),
                                          dialog.memNotes->toPlainText(), dialog.edtCourseType->text(), SchemeType(scheme)};
            CompletePlannedCourse(plan, history, values, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, GetCalcTrainingCost(),
                                  PayrollCost(*dmEmpCom->dbsEmp));
        }
    }
    cmdShowClick();
}

void TfrmTrnMan::cmdViewClick()
{
    const TrnManRow *row = nullptr;
    const TrnManCell *cell = currentCell(&row);
    if (!cell)
        return;
    const QString staffNo = row->staffNo;
    const int key = cell->key;
    if (cell->status == TrnStatus::Planned || cell->status == TrnStatus::PlanCom) {
        if (!openKeyedRow(true, staffNo, key))
            return;
        int result = 0;
        {
            TfrmViewTPl dialog(dmEmpHst->qryEmpTpl, this);
            result = dialog.showModal();
        }
        dmEmpHst->qryEmpTpl.close();
        if (result == TfrmBasDialog::mrOk) {
            cmdCompleteClick();
        } else if (result == TfrmViewTPl::mrEdit) {
            handOver(781, staffNo);
            if (dmEmpHst->qryEmpTpl.active() && dmEmpHst->qryEmpTpl.locate(QStringLiteral("IKey"), key)) {
                if (auto *page = findChildPage(QStringLiteral("frmEmpTPl")))
                    static_cast<TfrmEmpTPl *>(page)->cmdEditClick();
            }
        }
        return;
    }
    if (!openKeyedRow(false, staffNo, key))
        return;
    int result = 0;
    {
        TFrmViewTrn dialog(dmEmpHst->qryEmpTrn, this);
        result = dialog.showModal();
    }
    dmEmpHst->qryEmpTrn.close();
    if (result == TFrmViewTrn::mrEdit)
        editHistory(staffNo, key);
}

template <class Page>
void TfrmTrnMan::addForCurrentCell(int tag, Query &rows)
{
    const TrnManRow *row = nullptr;
    const TrnManCell *cell = currentCell(&row);
    if (!cell)
        return;
    const QString course = row->course, subject = cell->subject;
    auto *page = qobject_cast<Page *>(handOver(tag, row->staffNo));
    if (!page)
        return;
    page->cmdAddClick();
    rows.fieldByName(QStringLiteral("ACOURSE")).setAsString(course);
    rows.fieldByName(QStringLiteral("ASUBJECT")).setAsString(subject);
}

void TfrmTrnMan::cmdPlanClick()
{
    addForCurrentCell<TfrmEmpTPl>(781, dmEmpHst->qryEmpTpl);
}

void TfrmTrnMan::cmdHistClick()
{
    addForCurrentCell<TfrmEmpTrn>(780, dmEmpHst->qryEmpTrn);
}

void TfrmTrnMan::cmdEditHistClick()
{
    const TrnManRow *row = nullptr;
    const TrnManCell *cell = currentCell(&row);
    if (cell)
        editHistory(row->staffNo, cell->key);
}

void TfrmTrnMan::editHistory(const QString &staffNo, int key)
{
    auto *page = qobject_cast<TfrmEmpTrn *>(handOver(780, staffNo));
    if (!page)
        return;
    Query &history = dmEmpHst->qryEmpTrn;
    if (history.active() && history.locate(QStringLiteral("IKey"), key))
        page->cmdEditClick();
    else
        history.close();
}

QWidget *TfrmTrnMan::findChildPage(const QString &name) const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<TfrmMainForm *>(w))
            for (QMdiSubWindow *frame : main->MDIArea()->subWindowList())
                if (frame->widget() && frame->widget()->objectName() == name)
                    return frame->widget();
    return nullptr;
}

QWidget *TfrmTrnMan::handOver(int tag, const QString &staffNo)
{
    TfrmMainForm *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if ((main = qobject_cast<TfrmMainForm *>(w)))
            break;
    if (!main)
        return nullptr;
    OpenedFromTrainingManager = true;
    if (dmEmpDts && dmEmpDts->qryEmpDts.active())
        dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
    hide();
    main->activateWindow();
    main->RunScreenCommand(tag, nullptr, -1, QString());
    return findChildPage(tag == 781 ? QStringLiteral("frmEmpTPl") : QStringLiteral("frmEmpTrn"));
}

void TfrmTrnMan::cmdExitClick()
{
    close();
}

void TfrmTrnMan::cmdExcelClick()
{
    if (QTableWidget *grid = ActiveGrid())
        ExportGridToExcel(grid);
}

void TfrmTrnMan::PrintActiveGrid(QPrinter &printer)
{
    QTableWidget *grid = ActiveGrid();
    if (!grid)
        return;
    // The grid's text is printed, page by page with its header row, not a picture of it.
    GridPrintSettings settings;
    settings.title = windowTitle() + QStringLiteral(" - ") + pcMain->tabText(pcMain->currentIndex());
    RenderGrid(printer, *grid, settings);
}

void TfrmTrnMan::cmdPrintClick()
{
    QPrinter printer;
    loadPrintSettings(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintActiveGrid(printer);
}

void TfrmTrnMan::cmdSettingsClick()
{
    QPrinter printer;
    loadPrintSettings(printer);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        IniFile(printSettingsFile())
            .writeInteger(kPrintSection, QStringLiteral("Orientation"),
                          printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

void TfrmTrnMan::cmdFilterClick()
{
    TfrmEmpDts *details = nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("frmEmpDts"))
            if ((details = qobject_cast<TfrmEmpDts *>(widget)))
                break;
    if (!details)
        return;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    details->cmdFilterClick();
    Build();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
}

void TfrmTrnMan::shpPlanningMouseDown(const QString &square)
{
    QToolButton *button = legend.value(square);
    if (!button)
        return;
    const QColor chosen = QColorDialog::getColor(button->property("colour").value<QColor>(), this);
    if (chosen.isValid())
        SetLegendColour(square, chosen);
}

void TfrmTrnMan::SetLegendColour(const QString &square, const QColor &colour)
{
    QToolButton *button = legend.value(square);
    if (!button)
        return;
    button->setProperty("colour", colour);
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
    IniFile(QStringLiteral("Reraru.Ini")).writeString(kSection, square, TrnColourText(colour.rgb() & 0xFFFFFF));
    // The statuses are the model's, so the cells take the new colour at once.
    showStatuses();
}

void TfrmTrnMan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (OpenedFromTrainingManager) {
        OpenedFromTrainingManager = false;
        cmdShowClick();
    }
    if (!isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void RegisterTrainingManager()
{
    TfrmMainForm::RegisterCommand(QStringLiteral("MnuTrainMan"), [](TfrmMainForm &) {
        if (!dmEmpCom || !dmEmpCom->dbsEmp)
            return;
        // A window left from an earlier opening goes first.
        delete currentManager().data();
        QWidget *details = nullptr;
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == QLatin1String("frmEmpDts"))
                details = widget;
        QWidget *pages = details ? details->findChild<QTabWidget *>() : nullptr;
        const bool pagesShown = pages && pages->isVisible();
        if (pages)
            pages->setVisible(false);
        auto *window = new TfrmTrnMan(*dmEmpCom->dbsEmp, RequireSystemDatabase(aliases::VezozaVU()));
        if (pages)
            pages->setVisible(pagesShown);
        currentManager() = window;
        window->show();
        widgets::keepOnScreen(window);
    });
}
