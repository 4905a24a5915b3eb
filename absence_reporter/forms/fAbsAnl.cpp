/*
 * Builds the window of the absence analysis and carries a run from its settings page to its result
 * tables. The constructor creates and wires the controls; FormCreate then fills them from the ini
 * files and the databases, so it has to run before a report can. For a run, Selection copies the
 * controls into a RunSelection, RunAbsenceReport turns that into lastRun and lastExtras, and
 * fillTables and fillExtraTables write the tables. Grids filled through showGrid have a twin in
 * resultTables, found by object name, that keeps the unformatted values. The tick lists of
 * databases, categories, reasons and field values are shared by runs, saved reports and the
 * day-row reports. Those day-row reports (sick leave, weeks, weekdays) write to their grids
 * directly and leave lastRun as it is.
 */
#include "fAbsAnl.h"

#include "Aliases.h"
#include "Clock.h"
#include "DBDateEdit.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "fFilterSim.h"
#include "fRepExcel.h"
#include "fRepProgress.h"
#include "fSelField.h"
#include "fSelFilters.h"
#include "fChaGrid.h"
#include "fRepSettings.h"
#include "uAbsAnlData.h"
#include "uReporter.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QValueAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace absrep;

namespace { namespace KESTRUM_UNITY_ID {

// Section of the larvesh() file for the choices of a run. FormCreate reads these keys and
// saveRunSettings writes them back, so a key renamed in one place must be renamed in the other or
// the setting falls back to its default at the next start.
const QString kSlt = QStringLiteral("SLTSettings");
// The same section name is used in two files: "cbxConHours" is read from ReporterSettingsFile(),
// while "cbxUsedWTECON" and "con7to5" are read from the larvesh() file. Check which IniFile object
// a line uses before moving a key.
const QString kSettingsSection = QStringLiteral("Settings");
// Object names of the month boxes, January first. The constructor walks this array and
// kMonthDefaults with one index and appends the boxes to spMonths in that order, so entry m is
// month m + 1 in all three.
const char *const kMonthBoxes[] = {"spJan", "spFeb", "spMar", "spApr", "spMay", "spJun",
                                   "spJul", "spAug", "spSep", "spOct", "spNov", "spDec"};
// The twelve defaults add up to 22 + 20 + 22 + 21 + 8 x 22 = 261, the default of the yearly box
// spWork. The two are set separately, so a change to one default calls for a change to the other.
const int kMonthDefaults[] = {22, 20, 22, 21, 22, 22, 22, 22, 22, 22, 22, 22};
// The settings' spin boxes take any whole number.
constexpr int kSpinMinimum = -100000;
// QSpinBox runs from 0 to 99 unless told otherwise and clamps what setValue gives it: without a
// wide range a stored 261 working days would come up as 99.
constexpr int kSpinMaximum = 100000;

// The single way this form shows a plain message. It goes through the installed DialogService
// instead of QMessageBox, so whatever service is installed decides how the message appears.
void showBox(const QString &text)
{
    DialogService::instance().messageBox(QString::fromLatin1(ProductCode), text, DialogService::Information,
                                         DialogService::Ok);
}

// The progress form's two lines and bars: the database being read, then what in it is
// being analysed; window messages are processed at each step.
DayReportProgress progressOn(TfrmRepProgress &form)
{
    // Builds one callback per label and bar. The inner lambda copies the two pointers because the
    // parameters of the outer one are gone once it returns. The form must outlive the callbacks;
    // the callers create it in the block that makes the report call.
    const auto show = [](QLabel *label, QProgressBar *bar) {
        return [label, bar](int index, int count, const QString &text) {
            label->setText(text);
            // Whole per cent, rounded down: step 3 of 8 gives 300 / 8 = 37. A count of 0 sets the
            // bar to 0 instead of dividing by zero.
            bar->setValue(count > 0 ? index * 100 / count : 0);
            // The report runs on the thread of the window, so without this call the label and bar
            // would not be repainted until it ends. It also delivers clicks, which is why
            // btnGenerateEBIClick disables the window during its run.
            QCoreApplication::processEvents();
            return true;
        };
    };
    return {show(form.lblCaption1, form.pbrProgress1), show(form.lblCaption2, form.pbrProgress2)};
}

// Makes a table item by the type of the value: a double gets two decimals and stands on the right,
// a date reads dd/MM/yyyy, anything else shows its own text, so an integer 12 stays "12". The
// table that receives the item by setItem owns it.
QTableWidgetItem *cell(const QVariant &value)
{
    auto *item = new QTableWidgetItem;
    if (value.typeId() == QMetaType::Double) {
        const double v = value.toDouble();
        // The exact number is kept beside the text because the text is rounded: 7.126 reads "7.13"
        // while Qt::UserRole still holds 7.126.
        item->setData(Qt::UserRole, v);
        // NaN becomes an empty cell; QString::number would write "nan" into the table.
        item->setText(std::isnan(v) ? QString() : QString::number(v, 'f', 2));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (value.typeId() == QMetaType::QDate) {
        item->setData(Qt::UserRole, value);
        // An invalid date gives an empty text here, so a missing date needs no case of its own.
        item->setText(value.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    } else {
        item->setText(value.toString());
    }
    return item;
}

// Widens every column to show its whole header.
void fitHeaders(QTableWidget *g)
{
    // Measured in the header's own font, with 16 pixels to spare. Columns grow and do not shrink:
    // a header text 90 pixels wide takes a column of 100 to 106 and leaves one of 120 alone.
    const QFontMetrics metrics(g->horizontalHeader()->font());
    for (int c = 0; c < g->columnCount(); ++c) {
        const QTableWidgetItem *header = g->horizontalHeaderItem(c);
        // A column whose header was not set has no header item, and the pointer is null.
        if (header)
            g->setColumnWidth(c, std::max(g->columnWidth(c), metrics.horizontalAdvance(header->text()) + 16));
    }
}

// Fills a table with a header row and data rows; a table without rows keeps one empty row.
void setGrid(QTableWidget *g, const QStringList &headers, const QList<QVariantList> &rows)
{
    // clear() removes the cells and the header items but keeps the row and column counts and the
    // column widths. The counts and headers are therefore set again below, and a column widened
    // for an earlier report stays that wide.
    g->clear();
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    fitHeaders(g);
    // The size must be set before the cells are: QTableWidget does not take an item placed outside
    // its rows and columns.
    g->setRowCount(std::max<int>(1, int(rows.size())));
    // Cells beyond the last header are left out, and a row shorter than the header leaves its last
    // cells empty.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
            g->setItem(r, c, cell(rows[r][c]));
}

// The 13 month cells shared by the total and percentage tables: the figure before the period, then
// the twelve months. They stand under the headings of monthHeaderList, so the order must be the
// same in both.
QVariantList monthsOf(double before, const std::array<double, 12> &months)
{
    QVariantList v{before};
    for (double m : months)
        v << m;
    return v;
}

// One employee as 24 cells: 0 to 4 the keys, 5 "Before", 6 to 17 the months, 18 the total, 19 the
// work days, 20 the percentage lost, 21 hours per day, 22 WTE and 23 the cost. hideOptionalColumns
// and the threshold table count on these positions.
QVariantList employeeRow(const EmployeeTotal &e)
{
    QVariantList v{e.staffNo, e.forenames, e.surname, e.field1, e.field2};
    // Streaming one QVariantList into another appends its elements, so this adds 13 separate cells
    // and not one cell holding a list.
    v << monthsOf(e.before, e.months);
    v << e.total << e.workDays << e.percentLost << e.hoursPerDay << e.wte << e.cost;
    return v;
}

// One group as 22 cells, or 23 for a pair. The second value pushes everything after it one place
// on: the total cost is cell 20 for a group and 21 for a pair, and the average cost 21 and 22.
QVariantList groupRow(const GroupTotal &g, bool pair)
{
    QVariantList v{g.value1};
    if (pair)
        v << g.value2;
    v << monthsOf(g.before, g.months);
    v << g.total << g.noOfEmp << g.workDays << g.percentLost << g.avgHours << g.emps << g.totalCost << g.avgCost;
    return v;
}

// `keys` is the number of leading key columns: 5 for an employee, 2 for a pair, and any other
// number is treated as 1. With the 13 month cells and the percentage, the rows come to 19, 16 and
// 15 cells.
QVariantList percentRow(const PercentRow &p, int keys)
{
    QVariantList v;
    if (keys == 5)
        v << p.value1 << p.forenames << p.surname << p.field1 << p.field2;
    else if (keys == 2)
        v << p.value1 << p.value2;
    else
        v << p.value1;
    v << monthsOf(p.before, p.months);
    v << p.percentLost;
    return v;
}

// Headings for the cells of monthsOf. MonthHeaders must give twelve names for the period end, or
// the headings after the months stand over the wrong figures.
QStringList monthHeaderList(const QDate &periodEnd)
{
    QStringList h{QStringLiteral("Before")};
    for (const QString &m : MonthHeaders(periodEnd))
        h << m;
    return h;
}

// The headers of the run's tables for the chosen report fields, units and period end.
struct RunHeaders
{
    // Each list must be as long as the rows shown under it: 17 for absences (before additional
    // fields), 24 employees, 22 groups, 23 pairs, 19, 15 and 16 for the percentages, and 21 for
    // the threshold table.
    QStringList absences, employees, groups, pairs, employeePercent, groupPercent, pairPercent, threshold;
};

// Two separate choices change the wording: `inHours` names the work column of the totals, while
// `reportOnlyDays` names column 6 of the absence rows. One can say hours while the other says
// days.
RunHeaders runHeaders(const QString &f1, const QString &f2, bool reportOnlyDays, bool inHours, const QDate &periodEnd)
{
    const QStringList months = monthHeaderList(periodEnd);
    const QString work = inHours ? QStringLiteral("Work Hrs") : QStringLiteral("Work Days");
    const QStringList employeeKeys{QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), f1, f2};
    const QStringList groupTail{QStringLiteral("Total"), QStringLiteral("No. of Emp"), work, QStringLiteral("% Lost"),
                                QStringLiteral("Avg Hours"), QStringLiteral("Emps."), QStringLiteral("Total Cost"),
                                QStringLiteral("Avg Cost")};
    // The pair table has the same eight closing columns as the group table with two headings
    // worded differently. The indexes 0 and 5 are positions in groupTail and must follow any
    // change to it.
    QStringList pairTail = groupTail;
    pairTail[0] = QStringLiteral("Total Sick Days Taken to Date");
    pairTail[5] = QStringLiteral("Emps");
    RunHeaders h;
    // The order is that of the cells fillTables builds from an AbsenceRow. Columns 15 and 16, pay
    // per hour and costing, are the ones hidden without pay, and additional fields start at column
    // 17, which is also where LoadAbsenceRows looks for their captions.
    h.absences = {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), f1, QStringLiteral("Start Date"),
                  QStringLiteral("End Date"), reportOnlyDays ? QStringLiteral("Work Days") : QStringLiteral("Work Hours"),
                  QStringLiteral("Days"), QStringLiteral("Type"), QStringLiteral("Month"), QStringLiteral("Category"),
                  QStringLiteral("WTE"), f2, QStringLiteral("Reason"), QStringLiteral("Hours per day"), QStringLiteral("Pay per Hr"),
                  QStringLiteral("Costing")};
    h.employees = employeeKeys + months +
                  QStringList{QStringLiteral("Total Sick Days Taken to Date"), work, QStringLiteral("% Lost"),
                              QStringLiteral("Hrs Per Day"), QStringLiteral("WTE"), QStringLiteral("Cost")};
    h.groups = QStringList{f1} + months + groupTail;
    h.pairs = QStringList{f1, f2} + months + pairTail;
    h.employeePercent = employeeKeys + months + QStringList{QStringLiteral("% Lost")};
    h.groupPercent = QStringList{f1} + months + QStringList{QStringLiteral("% Lost")};
    h.pairPercent = QStringList{f1, f2} + months + QStringList{QStringLiteral("% Lost")};
    // The employee columns cut off after "% Lost", which makes 5 + 13 + 3 = 21. fillTables cuts
    // its rows to the same length.
    h.threshold = employeeKeys + months + QStringList{QStringLiteral("Total Sick Days Taken to Date"), work, QStringLiteral("% Lost")};
    return h;
}

// Ten headings, with each report field followed by its value at the date. Without a second field,
// headings 5 and 6 are empty texts, and both callers hide those two columns.
QStringList pointInTimeHeaders(const QString &f1, const QString &f2)
{
    return {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), f1,
            f1 + QStringLiteral(" at date"), f2, f2.isEmpty() ? QString() : f2 + QStringLiteral(" at date"),
            QStringLiteral("Join"), QStringLiteral("Leaving"), QStringLiteral("WTE")};
}

// The certified and uncertified table: the period, the total, then one column per value.
QStringList certifiedHeaders(const QDate &start, const QDate &end, const QStringList &values)
{
    // Two fixed columns come before the values, so the value with index v has its figures in
    // column 2 + v. With no values, as before the first run, the table has just these two.
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    return QStringList{start.toString(dateFormat) + QStringLiteral(" - ") + end.toString(dateFormat), QStringLiteral("Total")} +
           values;
}

// The sick-leave tracking table of a report year.
QStringList sickLeaveHeaders(int reportYear)
{
    // Gives 22 headings: eight fixed ones, the months in columns 8 to 19, the total in 20 and the
    // check in 21. btnGenerateClick writes to those numbers. For report year 2024 column 7 reads
    // "Total Days to 31/12/2023".
    QStringList headers{QStringLiteral("Staff No"), QStringLiteral("Staff Name"), QStringLiteral("Dept"), QStringLiteral("Start Date"),
                        QStringLiteral("Service in Days"), QStringLiteral("Service in Months"), QStringLiteral("Days Entitled"),
                        QStringLiteral("Total Days to ") + QDate(reportYear - 1, 12, 31).toString(QStringLiteral("dd/MM/yyyy"))};
    for (int m = 1; m <= 12; ++m)
        headers << ShortMonthName(m);
    headers << QStringLiteral("Total Sick Days Taken to Date") << QStringLiteral("Check");
    return headers;
}

} } // namespace KESTRUM_UNITY_ID

// Creates the controls with built-in defaults and connects them; stored settings and data come
// later, in FormCreate. GlbAbsAnl merely gets its database name here, and m_connect starts out as
// the connector that the report calls are given for opening employee databases.
TfrmAbsAnl::TfrmAbsAnl(QWidget *parent)
    : TfrmBasRep(parent)
    , GlbAbsAnl(std::make_unique<Database>())
    , m_connect(DefaultConnector())
{
    setObjectName(QStringLiteral("frmAbsAnl"));
    setWindowTitle(QStringLiteral("Absence Days Analysis "));
    GlbAbsAnl->setDatabaseName(aliases::GlbAbsAnl());

    // The page's controls scroll when the window is smaller than they need.
    auto *pageLayout = new QVBoxLayout(tabSettings);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroller = new QScrollArea(tabSettings);
    scroller->setObjectName(QStringLiteral("sbxSettings"));
    // Lets the page grow with the window; otherwise the scroll area would keep it at its own
    // preferred size.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pnlSettings"));
    scroller->setWidget(page);
    pageLayout->addWidget(scroller);
    // The controls below are created as children of tabSettings, but adding them to this layout
    // makes `page` their parent, and so they scroll with it. The hidden edits and pnlOptions are
    // in no layout and stay where they were created.
    auto *settings = new QGridLayout(page);
    // Dates are typed as a whole ("dd/mm/yyyy"), as in every date field of the program.
    dtpStart = new DBDateEdit(tabSettings);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new DBDateEdit(tabSettings);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cboField = new QComboBox(tabSettings);
    cboField->setObjectName(QStringLiteral("cboField"));
    cboField2 = new QComboBox(tabSettings);
    cboField2->setObjectName(QStringLiteral("cboField2"));
    cboGroups = new QComboBox(tabSettings);
    cboGroups->setObjectName(QStringLiteral("cboGroups"));
    spWork = widgets::spinBox(tabSettings, "spWork", KESTRUM_UNITY_ID::kSpinMinimum, KESTRUM_UNITY_ID::kSpinMaximum, 261);
    spThres = widgets::spinBox(tabSettings, "spThres", KESTRUM_UNITY_ID::kSpinMinimum, KESTRUM_UNITY_ID::kSpinMaximum, 7);
    // Running row of the settings grid. The last control of a line uses row++, so a new line can
    // be put in between without renumbering those after it.
    int row = 0;
    settings->addWidget(new QLabel(QStringLiteral("Start Date")), row, 0);
    settings->addWidget(dtpStart, row, 1);
    settings->addWidget(new QLabel(QStringLiteral("End Date")), row, 2);
    settings->addWidget(dtpEnd, row++, 3);
    settings->addWidget(new QLabel(QStringLiteral("Report Field")), row, 0);
    settings->addWidget(cboField, row, 1);
    settings->addWidget(new QLabel(QStringLiteral("Report Field 2")), row, 2);
    settings->addWidget(cboField2, row++, 3);
    settings->addWidget(new QLabel(QStringLiteral("Working Days")), row, 0);
    settings->addWidget(spWork, row, 1);
    settings->addWidget(new QLabel(QStringLiteral("Threshold")), row, 2);
    settings->addWidget(spThres, row++, 3);
    // The working days of the twelve months, six to a row.
    auto *months = new QGridLayout;
    // Each month takes two grid columns, name and box. March (m = 2) goes to row 0, columns 4 and
    // 5; August (m = 7) goes to row 1, columns 2 and 3.
    for (int m = 0; m < 12; ++m) {
        QSpinBox *spin = widgets::spinBox(tabSettings, KESTRUM_UNITY_ID::kMonthBoxes[m], KESTRUM_UNITY_ID::kSpinMinimum, KESTRUM_UNITY_ID::kSpinMaximum, KESTRUM_UNITY_ID::kMonthDefaults[m]);
        spin->setToolTip(ShortMonthName(m + 1));
        // From here on the index in spMonths is the month less one. Reading, saving, running and
        // report definitions all rely on it.
        spMonths << spin;
        auto *name = new QLabel(ShortMonthName(m + 1));
        name->setBuddy(spin);
        months->addWidget(name, m / 6, (m % 6) * 2);
        months->addWidget(spin, m / 6, (m % 6) * 2 + 1);
    }
    // The odd columns hold the boxes; they share the spare width while the names keep theirs.
    for (int c = 1; c < 12; c += 2)
        months->setColumnStretch(c, 1);
    settings->addLayout(months, row++, 0, 1, 5);
    settings->addWidget(new QLabel(QStringLiteral("Groups")), row, 0);
    settings->addWidget(cboGroups, row++, 1);

    // Selection passes the chosen text itself on to the run, not its index. The wording, capitals
    // included, is therefore data for the code that evaluates the filter and not just a label.
    const QStringList operators{QStringLiteral("Is equal to"), QStringLiteral("Is greater than or equal to"),
                                QStringLiteral("Is Less than or equal to"), QStringLiteral("Is not equal to")};
    // Creates one filter line and stores its five controls through references to the member
    // pointers, so both lines share this code. It also captures `row` by reference and moves it on
    // by one with each call.
    auto quickFilter = [&](QCheckBox *&on, QComboBox *&field, QComboBox *&op, QComboBox *&value, QCheckBox *&blanks,
                           int n, const char *fieldName, const char *opName, const char *valueName, const char *blankName) {
        on = widgets::checkBox(tabSettings, n == 1 ? "cbx1" : "cbx2", QStringLiteral("Filter %1 On").arg(n));
        field = widgets::make<QComboBox>(tabSettings, fieldName);
        op = widgets::make<QComboBox>(tabSettings, opName);
        op->addItems(operators);
        value = widgets::make<QComboBox>(tabSettings, valueName);
        // The user can type a value that the list does not hold; Selection reads the text of the
        // box and not the chosen entry.
        value->setEditable(true);
        blanks = widgets::checkBox(tabSettings, blankName, QStringLiteral("Show  Blanks"));
        settings->addWidget(on, row, 0);
        settings->addWidget(field, row, 1);
        settings->addWidget(op, row, 2);
        settings->addWidget(value, row, 3);
        settings->addWidget(blanks, row++, 4);
        // The pointers are captured by copy, because the reference parameters end with the call.
        // `activated` answers to a choice by the user and not to setCurrentIndex, so the value
        // list stays empty until a field is picked.
        connect(field, &QComboBox::activated, this, [this, field, value, on] { fillFilterValues(field, value, on); });
    };
    quickFilter(cbx1, cboFilterField, cboequal, cboFilterValue, cbxBlank, 1, "cboFilterField", "cboequal",
                "cboFilterValue", "cbxBlank");
    quickFilter(cbx2, cboFilterField2, cboEqual2, cboFilterValue2, cbxBlank2, 2, "cboFilterField2", "cboEqual2",
                "cboFilterValue2", "cbxBlank2");
    // The two hidden edits hold what the filter dialog returned: edtEmp goes into the RunSelection
    // as the employee, and edtFilter names the filter that cmdRunClick reads.
    edtEmp = new QLineEdit(tabSettings);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    edtEmp->hide();
    edtFilter = new QLineEdit(tabSettings);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->hide();

    // Holds the options as real controls that are not shown on this page. cmdSettingsClick hands
    // the panel to TfrmSettings and takes the values back, while runs and report definitions read
    // the controls here directly.
    pnlOptions = new QWidget(tabSettings);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    pnlOptions->hide();
    cbxConHours = widgets::checkBox(pnlOptions, "cbxConHours", QStringLiteral("Use Contractual Hours"));
    edtDefaultHours = widgets::lineEdit(pnlOptions, "edtDefaultHours", QStringLiteral("37.5"));
    // "caption" and "note" are dynamic properties: they travel with the control, so a dialog that
    // is given the panel can find the texts that belong to an option.
    edtDefaultHours->setProperty("caption", QStringLiteral("Default Hours"));
    cbxUsedWTECON = widgets::checkBox(pnlOptions, "cbxUsedWTECON", QStringLiteral("WTE Used"));
    cbxRepHours = widgets::checkBox(pnlOptions, "cbxRepHours", QStringLiteral("Report in Hours"));
    cbxPay = widgets::checkBox(pnlOptions, "cbxPay", QStringLiteral("Show Pay"), true);
    edtCost = widgets::lineEdit(pnlOptions, "edtCost", QStringLiteral("10.5"));
    edtCost->setProperty("caption", QStringLiteral("Increase Cost by %"));
    cbxWTE = widgets::checkBox(pnlOptions, "cbxWTE", QStringLiteral("Include WTE"));
    cbxShowAll = widgets::checkBox(pnlOptions, "cbxShowAll", QStringLiteral("Show Employees who have no absences"), true);
    cbxConvert = widgets::checkBox(pnlOptions, "cbxConvert", QStringLiteral("Convert from 5 day to 7 day"));
    cbxReason = widgets::checkBox(pnlOptions, "cbxReason", QStringLiteral("Restrict by Reason"));
    cbxHours = widgets::checkBox(pnlOptions, "cbxHours", QStringLiteral("Report using special field"));
    edtSpec = widgets::lineEdit(pnlOptions, "edtSpec", QStringLiteral("NABSHOURS"));
    edtSpec->setProperty("caption", QStringLiteral("Special Field"));
    cbxOnlyAsDays = widgets::checkBox(pnlOptions, "cbxOnlyAsDays", QStringLiteral("Report to Show Only Days"), true);
    cbxUsedAbsTypes = widgets::checkBox(pnlOptions, "cbxUsedAbsTypes", QStringLiteral("Show only used Absence types "), true);
    cbxcALCwd = widgets::checkBox(pnlOptions, "cbxcALCwd", QStringLiteral("Allow recalcuation of Working Days/Hours"));
    cbx7to5 = widgets::checkBox(pnlOptions, "cbx7to5", QStringLiteral("Convert from 7 day to 5 day"));
    cbxExecOnReport = widgets::checkBox(pnlOptions, "cbxExecOnReport", QStringLiteral("Summary  based on Report Fields"));
    cbxPit = widgets::checkBox(pnlOptions, "cbxPit", QStringLiteral("Point in time"));
    dtpPIT = widgets::make<DBDateEdit>(pnlOptions, "dtpPIT");
    dtpPIT->setDate(wallclock::today());
    edtEvent1 = widgets::lineEdit(pnlOptions, "edtEvent1");
    edtEvent2 = widgets::lineEdit(pnlOptions, "edtEvent2");
    cbxRepHours->setProperty("note", QStringLiteral("Used the hours columns for the report\nIf type is Days, figure used is Hours Column times\n"
                                                  "Contacted hours Figure"));
    cbxShowAll->setProperty("note", QStringLiteral("(Untick if you wish to restict by a field)"));
    cbxUsedAbsTypes->setProperty("note", QStringLiteral("(Requires a reboot to take affect)"));

    // The commands, five to a row, "Run Reports" last.
    auto *buttons = new QGridLayout;
    cmdDatabases = widgets::pushButton(tabSettings, "cmdDatabases", QStringLiteral("Select Database(s)"));
    cmdAbsTypes = widgets::pushButton(tabSettings, "cmdAbsTypes", QStringLiteral("Select Abs.Type(s)"));
    cmdReasons = widgets::pushButton(tabSettings, "cmdReasons", QStringLiteral("Select Abs.Reason(s)"));
    cmdFields = widgets::pushButton(tabSettings, "cmdFields", QStringLiteral("Select Field(s)"));
    cmdSettings = widgets::pushButton(tabSettings, "cmdSettings", QStringLiteral("Adjust Settings"));
    cmdFilters = widgets::pushButton(tabSettings, "cmdFilters", QStringLiteral("Filters"));
    cmdAddFields = widgets::pushButton(tabSettings, "cmdAddFields", QStringLiteral("Additional Fields"));
    cmdSaveReport = widgets::pushButton(tabSettings, "cmdSaveReport", QStringLiteral("Save Report Settings"));
    cmdRun = widgets::pushButton(tabSettings, "cmdRun", QStringLiteral("Run Reports"));
    int command = 0;
    // The position in this list is the position on the page: cmdFilters, index 5, opens the second
    // row and cmdRun, index 8, stands fourth in it.
    for (QPushButton *b : {cmdDatabases, cmdAbsTypes, cmdReasons, cmdFields, cmdSettings, cmdFilters, cmdAddFields,
                           cmdSaveReport, cmdRun}) {
        buttons->addWidget(b, command / 5, command % 5);
        ++command;
    }
    settings->addLayout(buttons, row++, 0, 1, 5);
    QLabel *version = widgets::label(tabSettings, "lblVersion", QStringLiteral("Version 2.0.0.6"));
    settings->addWidget(version, row++, 0);
    // The empty row below the last control takes the spare height, which keeps the controls
    // together at the top.
    settings->setRowStretch(row, 1);
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);

    connect(cmdDatabases, &QPushButton::clicked, this, &TfrmAbsAnl::cmdDatabasesClick);
    connect(cmdAbsTypes, &QPushButton::clicked, this, &TfrmAbsAnl::cmdAbsTypesClick);
    connect(cmdReasons, &QPushButton::clicked, this, &TfrmAbsAnl::cmdReasonsClick);
    connect(cmdFields, &QPushButton::clicked, this, &TfrmAbsAnl::cmdFieldsClick);
    connect(cmdSettings, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSettingsClick);
    connect(cmdRun, &QPushButton::clicked, this, &TfrmAbsAnl::cmdRunClick);
    connect(cmdFilters, &QPushButton::clicked, this, &TfrmAbsAnl::cmdFiltersClick);
    connect(cmdAddFields, &QPushButton::clicked, this, &TfrmAbsAnl::xpButton12Click);
    connect(cmdSaveReport, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSaveSettingsClick);
    // `activated` is not sent when code changes the index. That is why FormCreate and
    // LoadReportSettings call cboFieldChange themselves after they set the field.
    connect(cboField, &QComboBox::activated, this, &TfrmAbsAnl::cboFieldChange);

    tabAnalysis = new QWidget;
    tabAnalysis->setObjectName(QStringLiteral("tabAnalysis"));
    auto *analysis = new QVBoxLayout(tabAnalysis);
    pgcAnalysis = new QTabWidget(tabAnalysis);
    pgcAnalysis->setObjectName(QStringLiteral("pgcAnalysis"));
    analysis->addWidget(pgcAnalysis);
    // These tables start without a parent. The layout they are put into below, by gridPage or on
    // the point-in-time page, gives them one, and with it an owner.
    grdAbsReport = widgets::readOnlyTable(nullptr, "grdAbsReport");
    grdEmp = widgets::readOnlyTable(nullptr, "grdEmp");
    grdGroup = widgets::readOnlyTable(nullptr, "grdGroup");
    grdCombine = widgets::readOnlyTable(nullptr, "grdCombine");
    grdEmpPer = widgets::readOnlyTable(nullptr, "grdEmpPer");
    grdGroupPer = widgets::readOnlyTable(nullptr, "grdGroupPer");
    grdCombinePer = widgets::readOnlyTable(nullptr, "grdCombinePer");
    grdThreshold = widgets::readOnlyTable(nullptr, "grdThreshold");
    grdCert = widgets::readOnlyTable(nullptr, "grdCert");
    GrdEmpLst = widgets::readOnlyTable(nullptr, "GrdEmpLst");
    grdField1 = widgets::readOnlyTable(nullptr, "grdField1");
    grdCombo = widgets::readOnlyTable(nullptr, "grdCombo");
    QWidget *absPage = gridPage(grdAbsReport, "btnExcelAbs", QStringLiteral("Absence Report"));
    cmdSaveCsv = widgets::pushButton(absPage, "cmdSaveCsv", QStringLiteral("Save to CSV"));
    cmdLoadCsv = widgets::pushButton(absPage, "cmdLoadCsv", QStringLiteral("Load from CSV"));
    // gridPage names its button row "barButtons", which is how it is found here. Both buttons go
    // in at position 0, so the one inserted last comes first: Save, Load, then the stretch and the
    // Excel button.
    if (auto *bar = absPage->findChild<QHBoxLayout *>(QStringLiteral("barButtons"))) {
        bar->insertWidget(0, cmdLoadCsv);
        bar->insertWidget(0, cmdSaveCsv);
    }
    connect(cmdSaveCsv, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSaveCsvClick);
    connect(cmdLoadCsv, &QPushButton::clicked, this, &TfrmAbsAnl::cmdLoadCsvClick);
    gridPage(grdEmp, "btnExcelEmp", QStringLiteral("Employee"));
    gridPage(grdGroup, "btnExcelGroup", QStringLiteral("Group"));
    gridPage(grdCombine, "btnExcelCombine", QStringLiteral("Group2"));
    gridPage(grdEmpPer, "btnExcelEmpPer", QStringLiteral("Employee %"));
    gridPage(grdGroupPer, "btnExcelGroupPer", QStringLiteral("Group %"));
    gridPage(grdCombinePer, "btnExcelCombinePer", QStringLiteral("Group 2 %"));
    gridPage(grdThreshold, "btnExcelThreshold", QStringLiteral("Threshold"));
    gridPage(grdCert, "btnExcelCert", QStringLiteral("Cert. v Uncert."));
    // Point in Time: the employee list above the two totals tables.
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabPit"));
        auto *v = new QVBoxLayout(page);
        auto *totals = new QHBoxLayout;
        totals->addWidget(grdField1);
        totals->addWidget(grdCombo);
        v->addWidget(GrdEmpLst, 2);
        v->addLayout(totals, 1);
        auto *bar = new QHBoxLayout;
        bar->addStretch();
        for (QTableWidget *g : {GrdEmpLst, grdField1, grdCombo}) {
            // The QByteArray with the joined name is a temporary that lives until the end of this
            // statement, which is long enough for the call that reads its constData().
            auto *b = widgets::pushButton(page, (QByteArray("btnExcel") + g->objectName().toLatin1()).constData(),
                                          QStringLiteral("Write to Excel"));
            b->setToolTip(g == GrdEmpLst ? QStringLiteral("Employees") : g == grdField1 ? QStringLiteral("Field totals")
                                                                                        : QStringLiteral("Pair totals"));
            excelButtons.insert(g, b);
            connect(b, &QPushButton::clicked, this, [this, g] { WriteGridToExcel(g, objectName(), this); });
            bar->addWidget(b);
        }
        v->addLayout(bar);
        pgcAnalysis->addTab(page, QStringLiteral("Point in Time"));
        // The page stays hidden until fillExtraTables finds the point-in-time option ticked. It is
        // hidden through its tab, so its place in the order is kept.
        pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(page), false);
    }
    // Sick Leave Tracking: the allowance of each service band, Generate and the table.
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabSLT"));
        auto *v = new QVBoxLayout(page);
        auto *bands = new QHBoxLayout;
        auto allowance = [&](QLineEdit *&edit, const char *name, const QString &caption) {
            edit = widgets::lineEdit(page, name, QStringLiteral("0"));
            edit->setMaximumWidth(60);
            bands->addWidget(new QLabel(caption));
            bands->addWidget(edit);
        };
        allowance(edtAllow0to6, "edtAllow0to6", QStringLiteral("0 to 6 Months"));
        allowance(edtAllow6to24, "edtAllow6to24", QStringLiteral("6 to 24 Months"));
        allowance(edtAllow24to60, "edtAllow24to60", QStringLiteral("24 to 60 Months"));
        allowance(edtAllow60Plus, "edtAllow60Plus", QStringLiteral("60 Months plus"));
        // Hidden store of the report date as dd/MM/yyyy text. FormCreate sets it to the period
        // end, btnGenerateClick to the date of its report, and FillWeekList parses it.
        edtDateOfReport = widgets::lineEdit(page, "edtDateOfReport");
        edtDateOfReport->hide();
        bands->addStretch();
        btnGenerate = widgets::pushButton(page, "btnGenerate", QStringLiteral("Generate"));
        bands->addWidget(btnGenerate);
        v->addLayout(bands);
        grdSLT = widgets::readOnlyTable(page, "grdSLT");
        v->addWidget(grdSLT, 1);
        lblSltMonth = widgets::label(page, "lblSltMonth", QString());
        auto *bar = new QHBoxLayout;
        bar->addWidget(lblSltMonth);
        bar->addStretch();
        auto *excel = widgets::pushButton(page, "btnExcelSLT", QStringLiteral("Write to Excel"));
        bar->addWidget(excel);
        v->addLayout(bar);
        excelButtons.insert(grdSLT, excel);
        connect(excel, &QPushButton::clicked, this, [this] { WriteGridToExcel(grdSLT, objectName(), this); });
        connect(btnGenerate, &QPushButton::clicked, this, &TfrmAbsAnl::btnGenerateClick);
        pgcAnalysis->addTab(page, QStringLiteral("Sick Leave Tracking"));
    }
    // Emerging Business Issues: the weeks to report, the analysis field and week end day.
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabEBI"));
        auto *h = new QHBoxLayout(page);
        auto *left = new QVBoxLayout;
        cboAnlField = widgets::make<QComboBox>(page, "cboAnlField");
        cboAnlDay = widgets::make<QComboBox>(page, "cboAnlDay");
        // The order matters: ebiWeekDay is the index plus one, so Sunday is 1, Friday 6 and
        // Saturday 7. The empty entry at the end gives 8.
        cboAnlDay->addItems({QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                             QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"), QString()});
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Analysis Field"), cboAnlField);
        form->addRow(QStringLiteral("Week Ends on :"), cboAnlDay);
        left->addLayout(form);
        grdEBIWkSel = widgets::readOnlyTable(page, "grdEBIWkSel",
                                             {QStringLiteral("Select"), QStringLiteral("Week No"), QStringLiteral("Week End Date"),
                                              QStringLiteral("Status")});
        grdEBIWkSel->setColumnWidth(0, 50);
        grdEBIWkSel->setColumnWidth(1, 60);
        left->addWidget(grdEBIWkSel, 1);
        btnGenerateEBI = widgets::pushButton(page, "btnGenerateEBI", QStringLiteral("Generate"));
        left->addWidget(btnGenerateEBI);
        h->addLayout(left, 2);
        auto *right = new QVBoxLayout;
        grdEBI = widgets::readOnlyTable(page, "grdEBI",
                                        {QStringLiteral("Week No"), QStringLiteral("Week End Date"), QStringLiteral("Department"),
                                         QStringLiteral("Days Taken")});
        right->addWidget(grdEBI, 1);
        auto *excel = widgets::pushButton(page, "btnExcelEBI", QStringLiteral("Write to Excel"));
        right->addWidget(excel, 0, Qt::AlignRight);
        h->addLayout(right, 3);
        excelButtons.insert(grdEBI, excel);
        connect(excel, &QPushButton::clicked, this, [this] { WriteGridToExcel(grdEBI, objectName(), this); });
        connect(btnGenerateEBI, &QPushButton::clicked, this, &TfrmAbsAnl::btnGenerateEBIClick);
        // A click in the first column switches the week between "Y" and "N". This text is the
        // selection itself: btnGenerateEBIClick takes the rows that read "Y".
        connect(grdEBIWkSel, &QTableWidget::cellClicked, this, [this](int row, int column) {
            if (column == 0 && grdEBIWkSel->item(row, 0))
                grdEBIWkSel->item(row, 0)->setText(grdEBIWkSel->item(row, 0)->text() == QLatin1String("Y") ? QStringLiteral("N")
                                                                                                           : QStringLiteral("Y"));
        });
        connect(cboAnlDay, &QComboBox::activated, this, [this] { Globals().ebiWeekDay = cboAnlDay->currentIndex() + 1; });
        pgcAnalysis->addTab(page, QStringLiteral("Emerging Business Issues"));
    }
    // Trends: the absence days of the period by weekday.
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabTrends"));
        auto *v = new QVBoxLayout(page);
        auto *options = new QHBoxLayout;
        options->addWidget(new QLabel(QStringLiteral("Report By")));
        chkEmployee = widgets::checkBox(page, "chkEmployee", QStringLiteral("Employee"), true);
        chkDept = widgets::checkBox(page, "chkDept", QStringLiteral("Department"));
        chkField1 = widgets::checkBox(page, "chkField1", QStringLiteral("Field 1"));
        chkOverall = widgets::checkBox(page, "chkOverall", QStringLiteral("Overall Report"));
        for (QCheckBox *b : {chkEmployee, chkDept, chkField1, chkOverall})
            options->addWidget(b);
        options->addStretch();
        btnGenAbsByDay = widgets::pushButton(page, "btnGenAbsByDay", QStringLiteral("Generate"));
        options->addWidget(btnGenAbsByDay);
        v->addLayout(options);
        grdAbsByDay = widgets::readOnlyTable(page, "grdAbsByDay",
                                             {QStringLiteral("Staff No"), QStringLiteral("Name"), QStringLiteral("Month"),
                                              QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                              QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")});
        grdAbsByDay->setColumnWidth(0, 75);
        grdAbsByDay->setColumnWidth(1, 180);
        grdAbsByDay->setColumnWidth(2, 90);
        // Columns 3 to 9 are the weekdays, Sunday first. Both reports that fill this table write
        // day d to column 3 + d.
        for (int c = 3; c < 10; ++c)
            grdAbsByDay->setColumnWidth(c, 80);
        v->addWidget(grdAbsByDay, 1);
        auto *excel = widgets::pushButton(page, "btnExcelAbsByDay", QStringLiteral("Write to Excel"));
        v->addWidget(excel, 0, Qt::AlignRight);
        excelButtons.insert(grdAbsByDay, excel);
        connect(excel, &QPushButton::clicked, this, [this] { WriteGridToExcel(grdAbsByDay, objectName(), this); });
        connect(btnGenAbsByDay, &QPushButton::clicked, this, &TfrmAbsAnl::btnGenAbsByDayClick);
        connect(chkEmployee, &QCheckBox::clicked, this, &TfrmAbsAnl::chkEmployeeClick);
        connect(chkDept, &QCheckBox::clicked, this, &TfrmAbsAnl::chkDeptClick);
        // `clicked` comes from the user and not from setChecked, so ticking the other boxes in
        // here does not start their own handlers.
        connect(chkField1, &QCheckBox::clicked, this, [this] {
            // By report field 1 instead of the analysis field (and not by employee).
            chkDept->setChecked(false);
            chkEmployee->setChecked(!chkEmployee->isChecked());
            // Width 0 takes the staff number out of sight when rows are not per employee. The rows
            // are cleared below because they no longer match the new headings.
            grdAbsByDay->setColumnWidth(0, chkField1->isChecked() ? 0 : 75);
            grdAbsByDay->horizontalHeaderItem(1)->setText(chkField1->isChecked() ? cboField->currentText() : QStringLiteral("Name"));
            grdAbsByDay->setRowCount(0);
        });
        pgcAnalysis->addTab(page, QStringLiteral("Trends"));
    }
    // Taken before the summary pages are added, so it is the index the first of them will get, and
    // the target for the two hidden pages further down.
    const int firstSummaryPage = pgcAnalysis->count();
    buildSummaryPages();
    pgcMain->addTab(tabAnalysis, QStringLiteral("Analysis"));
    tabReports = buildReportsPage();
    pgcMain->addTab(tabReports, QStringLiteral("Reports"));
    // Must come before the loop below, which looks up tabManagement and tabGrouping in
    // pgcAnalysis.
    buildManagementPages();
    // The two pages that start hidden go before the summary pages, so that the last tab is one
    // that shows: the tab bar enables its scroll buttons by the end of its last tab, which a
    // hidden tab does not have, and the pages beyond the bar's edge could not be reached.
    for (QWidget *page : {tabManagement, tabGrouping})
        pgcAnalysis->tabBar()->moveTab(pgcAnalysis->indexOf(page), firstSummaryPage);

    // Graph: one bar per group of the group table (or its percentages).
    {
        auto *v = new QVBoxLayout(tabGraph);
        chtGroup = new QChartView(tabGraph);
        chtGroup->setObjectName(QStringLiteral("chtGroup"));
        chtGroup->setRenderHint(QPainter::Antialiasing);
        v->addWidget(chtGroup, 1);
        auto *bar = new QHBoxLayout;
        cbxPercent = widgets::checkBox(tabGraph, "cbxPercent", QStringLiteral("Use percentage amounts"));
        cmdShowChart = widgets::pushButton(tabGraph, "cmdShowChart", QStringLiteral("Show Chart"));
        cmdPrintChart = widgets::pushButton(tabGraph, "cmdPrintChart", QStringLiteral("Print"));
        bar->addWidget(cbxPercent);
        bar->addStretch();
        bar->addWidget(cmdShowChart);
        bar->addWidget(cmdPrintChart);
        v->addLayout(bar);
        connect(cmdShowChart, &QPushButton::clicked, this, &TfrmAbsAnl::cmdShowChartClick);
        connect(cmdPrintChart, &QPushButton::clicked, this, &TfrmAbsAnl::cmdPrintChartClick);
    }
}

// Puts a table on a page of its own with an Excel button and returns the page so that more buttons
// can be added. The page becomes the parent of the table, and callers rely on that when they find
// the tab by indexOf(grid->parentWidget()).
QWidget *TfrmAbsAnl::gridPage(QTableWidget *grid, const char *excelName, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tab") + grid->objectName());
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(grid, 1);
    auto *bar = new QHBoxLayout;
    bar->setObjectName(QStringLiteral("barButtons"));
    bar->addStretch();
    auto *excel = widgets::pushButton(page, excelName, QStringLiteral("Write to Excel"));
    bar->addWidget(excel);
    v->addLayout(bar);
    // Links the table to its Excel button, so the button can be looked up by table whatever its
    // object name is.
    excelButtons.insert(grid, excel);
    connect(excel, &QPushButton::clicked, this, [this, grid] { WriteGridToExcel(grid, objectName(), this); });
    pgcAnalysis->addTab(page, caption);
    return page;
}

// Builds the page of saved reports: the list, and the period a chosen report is to run for. Column
// 1 of the list holds the file path that cmdSelectReportClick and cmdDeleteReportClick work with,
// so it must remain the full path.
QWidget *TfrmAbsAnl::buildReportsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabReports"));
    auto *v = new QVBoxLayout(page);
    grdReports = widgets::readOnlyTable(page, "grdReports", {QStringLiteral("Report Name"), QStringLiteral("File Name")});
    grdReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the select and delete commands act on the current row alone.
    grdReports->setSelectionMode(QAbstractItemView::SingleSelection);
    grdReports->setColumnWidth(0, 260);
    grdReports->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdReports, 1);
    auto *grid = new QGridLayout;
    cboPeriod = widgets::make<QComboBox>(page, "cboPeriod");
    // applyReportPeriod casts the index of this box to PeriodChoice, so the entries must stand in
    // the order of that enum.
    cboPeriod->addItems({QStringLiteral("Fixed dates"), QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Quarter")});
    dtpRepStart = widgets::make<DBDateEdit>(page, "dtpRepStart");
    dtpRepEnd = widgets::make<DBDateEdit>(page, "dtpRepEnd");
    for (QDateEdit *d : {dtpRepStart, dtpRepEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cboYear = widgets::make<QComboBox>(page, "cboYear");
    cboMonth = widgets::make<QComboBox>(page, "cboMonth");
    for (int m = 1; m <= 12; ++m)
        cboMonth->addItem(QString::number(m));
    cboMonthYear = widgets::make<QComboBox>(page, "cboMonthYear");
    cboQuarter = widgets::make<QComboBox>(page, "cboQuarter");
    cboQuarter->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    cboQuarterYear = widgets::make<QComboBox>(page, "cboQuarterYear");
    cmdSelectReport = widgets::pushButton(page, "cmdSelectReport", QStringLiteral("Select Report"));
    cmdDeleteReport = widgets::pushButton(page, "cmdDeleteReport", QStringLiteral("Delete Report"));
    grid->addWidget(new QLabel(QStringLiteral("Period")), 0, 0);
    grid->addWidget(cboPeriod, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start Date")), 0, 2);
    grid->addWidget(dtpRepStart, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("End Date")), 0, 4);
    grid->addWidget(dtpRepEnd, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Year")), 1, 0);
    grid->addWidget(cboYear, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Month")), 1, 2);
    grid->addWidget(cboMonth, 1, 3);
    grid->addWidget(cboMonthYear, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Quarter")), 2, 2);
    grid->addWidget(cboQuarter, 2, 3);
    grid->addWidget(cboQuarterYear, 2, 4);
    grid->addWidget(cmdSelectReport, 1, 6);
    grid->addWidget(cmdDeleteReport, 2, 6);
    // The empty column 7 takes the spare width and keeps the controls to the left.
    grid->setColumnStretch(7, 1);
    v->addLayout(grid);
    connect(cmdSelectReport, &QPushButton::clicked, this, &TfrmAbsAnl::cmdSelectReportClick);
    connect(cmdDeleteReport, &QPushButton::clicked, this, &TfrmAbsAnl::cmdDeleteReportClick);
    return page;
}

// Defined here and not in the class because deleting the Database held by the unique_ptr GlbAbsAnl
// needs its full type, which this file includes.
TfrmAbsAnl::~TfrmAbsAnl() = default;

// The path is asked for anew at each call and not stored in the form, so readers and writers go
// through the same function.
QString TfrmAbsAnl::larvesh() const
{
    return LarveshIniFile();
}

// Loads the form in an order that matters: settings and period first, then the global database
// with the field captions, the database list, the categories of those databases, and finally the
// lists and headings built from them. A DbError in one stage is shown and the next stage still
// runs.
void TfrmAbsAnl::FormCreate()
{
    const IniFile lar(larvesh());
    const IniFile settings(ReporterSettingsFile());
    ReporterGlobals &g = Globals();

    dayLength = settings.readFloat(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("HoursLength"), 8.0);
    // Pay costs are offered, and on, unless the site turns them off.
    const bool payVisible = settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("payvisible"), true);
    cbxPay->setVisible(payVisible);
    // Where the option is hidden it is also unticked, as the user could not do so;
    // hideOptionalColumns then keeps the pay and cost columns out of sight.
    cbxPay->setChecked(payVisible);
    edtSpec->setText(g.hoursFieldName);
    cbxHours->setChecked(settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("UseNewFields"), false));
    cbxConHours->setChecked(settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxConHours"), false));
    cbxOnlyAsDays->setChecked(settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("OnlyAsDays"), true));
    cbxUsedAbsTypes->setChecked(settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("UsedAbsTypes"), true));
    cbxcALCwd->setChecked(settings.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("CalcWD"), false));
    pgcMain->setCurrentWidget(tabSettings);

    // Default period: the twelve whole months before the current one.
    const QDate today = wallclock::today();
    dtpStart->setDate(QDate(today.year() - 1, today.month(), 1));
    dtpEnd->setDate(QDate(today.year(), today.month(), 1).addDays(-1));
    dtpRepStart->setDate(dtpStart->date());
    dtpRepEnd->setDate(dtpEnd->date());
    // The three year boxes offer the year of the period end and the three before it, newest first:
    // 2024, 2023, 2022, 2021 for an end in 2024.
    for (QComboBox *years : {cboYear, cboMonthYear, cboQuarterYear}) {
        years->clear();
        for (int y = 0; y < 4; ++y)
            years->addItem(QString::number(dtpEnd->date().year() - y));
    }
    // Has to be set before FillWeekList is called below, which returns without a list when this
    // text is not a date.
    edtDateOfReport->setText(dtpEnd->date().toString(QStringLiteral("dd/MM/yyyy")));
    ListSavedReports();
    ShowSpecialReportButtons();

    cbxUsedWTECON->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxUsedWTECON"), false));
    cbxRepHours->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxRepHours"), false));
    cbx7to5->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("con7to5"), false));
    cbxExecOnReport->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("ExecOnReport"), false));
    spWork->setValue(lar.readInteger(KESTRUM_UNITY_ID::kSlt, QStringLiteral("WorkDays"), 261));
    spThres->setValue(lar.readInteger(KESTRUM_UNITY_ID::kSlt, QStringLiteral("threshold"), 7));
    for (int m = 0; m < 12; ++m)
        spMonths[m]->setValue(lar.readInteger(KESTRUM_UNITY_ID::kSlt, ShortMonthName(m + 1), KESTRUM_UNITY_ID::kMonthDefaults[m]));
    cbxWTE->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Wte"), false));
    cbxShowAll->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("ShowAll"), true));
    cbxConvert->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("convert"), false));
    cbxReason->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Showreason"), false));
    cbxPit->setChecked(lar.readBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("ShowPit"), false));
    dtpPIT->setDate(lar.readDate(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITDATE"), wallclock::today()));
    edtAllow0to6->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Allow0to6"), QStringLiteral("0")));
    edtAllow6to24->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Allow6to24"), QStringLiteral("0")));
    edtAllow24to60->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Allow24to60"), QStringLiteral("0")));
    edtAllow60Plus->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Allow60Plus"), QStringLiteral("0")));
    // findText gives -1 for a day it does not know, and the 0 makes that the first entry, Sunday.
    // A missing setting counts as Friday, index 5.
    cboAnlDay->setCurrentIndex(std::max(0, cboAnlDay->findText(lar.readString(QStringLiteral("EBISettings"), QStringLiteral("AnlDay"),
                                                                              QStringLiteral("Friday")))));
    // Set by hand because setCurrentIndex does not send `activated`, the signal that updates this
    // global when the user picks a day.
    g.ebiWeekDay = cboAnlDay->currentIndex() + 1;
    edtEvent1->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITField1")));
    edtEvent2->setText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITField2")));

    try {
        ConnectGlobalDatabase(*GlbAbsAnl);
        const QStringList captions = MasterFieldCaptions(*GlbAbsAnl);
        cboField->addItems(captions);
        // The empty first entry means "no second field". A stored caption that is no longer
        // offered also falls back to it, through the index 0 below.
        cboField2->addItem(QString());
        cboField2->addItems(captions);
        cboFilterField->addItems(captions);
        cboFilterField2->addItems(captions);
        cboField->setCurrentIndex(std::max(0, cboField->findText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Field1"),
                                                                                 QStringLiteral("Department")))));
        cboField2->setCurrentIndex(std::max(0, cboField2->findText(lar.readString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Field2")))));
        g.ebiFieldCaption = lar.readString(QStringLiteral("EBISettings"), QStringLiteral("AnlField"), QStringLiteral("Department"));
        // Caption and column name are kept together in the globals: the weekday report resolves
        // the caption again, while btnGenerateClick uses the name when the chosen field gives no
        // column.
        g.ebiFieldName = FieldNameOfCaption(*GlbAbsAnl, g.ebiFieldCaption);
        cboAnlField->addItems(captions);
        cboAnlField->setCurrentIndex(std::max(0, cboAnlField->findText(g.ebiFieldCaption)));
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }

    try {
        // A short-lived connection to the folder "dblist/" below the system directory, read as
        // Paradox tables. It is needed just to fill `databases`; if it fails, that list keeps what
        // it had and the form still opens.
        Database dbList;
        dbList.setDatabaseName(aliases::TavrenDBlist());
        dbList.setDriverName(QStringLiteral("STANDARD"));
        dbList.setParams({QStringLiteral("PATH=") +
                              GetIniSystemDirectory(EffectiveHrSettingsFile(g.hrSettingsFile)) + QStringLiteral("dblist/"),
                          QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")});
        dbList.open();
        databases = ReadDatabaseList(dbList, larvesh());
        dbList.close();
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }

    try {
        // Comes after both blocks above because it needs the open global database as well as the
        // list of databases.
        FillCategoryList(categories, g.usedAbsTypesOnly, g.categoryLookupSql, *GlbAbsAnl, databases, m_connect, larvesh());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }
    // Needs the report date and ebiWeekDay, which were both set further up.
    FillWeekList();
    // Setting the field index above did not trigger this, so the values, reasons and groups are
    // read here for the first time. It uses `databases`, which must be loaded by now.
    cboFieldChange();
    edtCountFrom->parentWidget()->setVisible(lar.readBool(QStringLiteral("General"), QStringLiteral("ShowCountFrom"), false));
    // The management pages show once their reports are made.
    for (QWidget *page : {tabManagement, tabGrouping})
        pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(page), false);
    dtpEndCloseUp(); // the working days of the default period, when they are recalculated
    // Last, because the headings take the report fields, the pay option and the period that were
    // set above.
    ShowTableHeaders();
}

// Rebuilds what depends on the report field: the caption of cmdFields, the field values, the
// reasons and the groups. Besides the user's choice, FormCreate, cmdDatabasesClick and
// LoadReportSettings call it when the field or the databases changed.
void TfrmAbsAnl::cboFieldChange()
{
    const QString caption = cboField->currentText();
    cmdFields->setText(caption + QStringLiteral("(s)"));
    // Emptied before the read, so that after an error no values of the former field are left to be
    // sent with a run.
    fieldValues.clear();
    reasons.clear();
    cboGroups->clear();
    try {
        // Without a connection to the global database the column stays empty, and the lists are
        // still asked for with the caption.
        const QString column = GlbAbsAnl->connected() ? FieldNameOfCaption(*GlbAbsAnl, caption) : QString();
        const FieldLists lists = ReadFieldLists(column, caption, databases, m_connect, larvesh());
        fieldValues = lists.values;
        reasons = lists.reasons;
        cboGroups->addItems(lists.groups);
    } catch (const DbError &e) {
        // After a failed read the box is left with one empty entry instead of none, so it has a
        // current group, an empty one.
        if (cboGroups->count() == 0)
            cboGroups->addItem(QString());
        KESTRUM_UNITY_ID::showBox(e.message());
    }
}

// Fills the value box of one quick filter from the column behind the chosen caption. The box is
// filled after the last database was read, so an error on the way leaves it empty and not half
// filled.
void TfrmAbsAnl::fillFilterValues(QComboBox *fieldBox, QComboBox *valueBox, QCheckBox *onBox)
{
    valueBox->clear();
    try {
        const QString column = FieldNameOfCaption(*GlbAbsAnl, fieldBox->currentText());
        // Shows the column name the filter will work on, not the caption picked in the box.
        onBox->setText(QStringLiteral("Filter on : ") + column);
        // The values of every ticked database, each listed once.
        QStringList values;
        for (const TickItem &db : databases) {
            if (!db.ticked)
                continue;
            auto conn = m_connect(db.location);
            // The comparison is case-sensitive: "Sales" from one database and "SALES" from another
            // are both listed. The values come in the order of the databases, without a sort over
            // the whole list.
            for (const QString &v : DistinctMasterValues(*conn, column))
                if (!values.contains(v))
                    values << v;
        }
        valueBox->addItems(values);
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }
}

// Lets the user tick items in a TfrmChaGrid. The caller's list is replaced only when the dialog is
// accepted; false tells the caller to store nothing.
bool TfrmAbsAnl::chooseTicks(QList<TickItem> &items, const QString &header)
{
    TfrmChaGrid dialog(header, items, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    items = dialog.items();
    return true;
}

// Reads the categories again for the databases ticked now. Without a connection to the global
// database it does nothing, and the present list stays.
void TfrmAbsAnl::RefillCategories()
{
    try {
        if (GlbAbsAnl->connected())
            FillCategoryList(categories, Globals().usedAbsTypesOnly, Globals().categoryLookupSql, *GlbAbsAnl, databases, m_connect, larvesh());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }
}

void TfrmAbsAnl::cmdDatabasesClick()
{
    if (chooseTicks(databases, QStringLiteral("Database"))) {
        StoreTickedSection(larvesh(), QStringLiteral("Databases"), databases);
        // A newly ticked database brings the categories it has booked.
        RefillCategories();
        // Field values, reasons and groups come from the databases too, so a changed choice of
        // databases means reading them again.
        cboFieldChange();
    }
}

void TfrmAbsAnl::cmdAbsTypesClick()
{
    if (chooseTicks(categories, QStringLiteral("Absence Type")))
        StoreTickedSection(larvesh(), QStringLiteral("AbsenceTypes"), categories);
}

void TfrmAbsAnl::cmdReasonsClick()
{
    if (chooseTicks(reasons, QStringLiteral("Reason")))
        StoreTickValues(larvesh(), QStringLiteral("reason"), reasons);
}

// The ticks are stored under the caption of the report field, so each field keeps a set of its own
// and a change of field does not overwrite that of another.
void TfrmAbsAnl::cmdFieldsClick()
{
    if (chooseTicks(fieldValues, cboField->currentText()))
        StoreTickValues(larvesh(), cboField->currentText(), fieldValues);
}

// Opens the options panel in its dialog. On cancel the method returns before TakeValuesBack, so
// neither the globals nor the ini file change.
void TfrmAbsAnl::cmdSettingsClick()
{
    TfrmSettings dialog(this, pnlOptions, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.TakeValuesBack();
    Globals().hoursFieldName = edtSpec->text();
    IniFile(ReporterSettingsFile()).writeString(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("HoursField"), edtSpec->text());
    // The run and the table headings read this global and not the box, so the tick has no effect
    // on them until it is copied here.
    Globals().reportOnlyDays = cbxOnlyAsDays->isChecked();
}

// A snapshot of the controls that changes nothing. The database columns, the additional fields and
// the named filter are not part of it; cmdRunClick adds those to its own copy. fillTables and
// LoadAbsenceRows call it again for the captions and options.
RunSelection TfrmAbsAnl::Selection() const
{
    RunSelection s;
    RunOptions &o = s.options;
    o.periodStart = dtpStart->date();
    o.periodEnd = dtpEnd->date();
    // The two conversions are separate options: cbxConvert (5 to 7 days) gives calendarDays, and
    // cbx7to5 gives workingDays.
    o.calendarDays = cbxConvert->isChecked();
    o.workingDays = cbx7to5->isChecked();
    o.showAll = cbxShowAll->isChecked();
    o.useContractualHours = cbxConHours->isChecked();
    o.defaultHours = edtDefaultHours->text();
    o.wteUsed = cbxUsedWTECON->isChecked();
    o.reportOnlyDays = Globals().reportOnlyDays;
    o.reportInHours = cbxRepHours->isChecked();
    o.includeWte = cbxWTE->isChecked();
    o.dayLength = dayLength;
    o.annualWorkDays = spWork->value();
    for (int m = 0; m < 12; ++m)
        o.monthWorkDays[size_t(m)] = spMonths[m]->value();
    o.threshold = spThres->value();
    // Field values go along with their ticks, unticked ones included, whereas categories and
    // reasons below are reduced to the ticked texts.
    for (const TickItem &v : fieldValues)
        o.fieldValues.append({v.text, v.ticked});
    s.field1Caption = cboField->currentText();
    s.field2Caption = cboField2->currentText();
    s.databases = databases;
    s.categories = TickedTexts(categories);
    s.reasons = TickedTexts(reasons);
    s.restrictByReason = cbxReason->isChecked();
    // The empty second member is the filter's column. It needs the database, so cmdRunClick fills
    // it in, and just for a filter that is on.
    s.filter1 = {cbx1->isChecked(), QString(), cboequal->currentText(), cbxBlank->isChecked(), cboFilterValue->currentText()};
    s.filter2 = {cbx2->isChecked(), QString(), cboEqual2->currentText(), cbxBlank2->isChecked(), cboFilterValue2->currentText()};
    s.employee = edtEmp->text();
    s.group = cboGroups->currentText();
    s.useSpecialField = cbxHours->isChecked();
    s.hoursFieldName = Globals().hoursFieldName;
    s.showPay = cbxPay->isChecked();
    s.costIncrease = edtCost->text();
    s.pointInTime = cbxPit->isChecked();
    s.pitDate = dtpPIT->date();
    s.pitEvent1 = edtEvent1->text();
    s.pitEvent2 = edtEvent2->text();
    return s;
}

// Stores the choices of a run so that FormCreate finds them at the next start. The options go to
// two files: the first five to ReporterSettingsFile(), the others to the larvesh() file. A new
// option has to be written to the file it is read from.
void TfrmAbsAnl::saveRunSettings()
{
    IniFile settings(ReporterSettingsFile());
    settings.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("UseNewFields"), cbxHours->isChecked());
    settings.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("OnlyAsDays"), cbxOnlyAsDays->isChecked());
    settings.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("UsedAbsTypes"), cbxUsedAbsTypes->isChecked());
    settings.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("CalcWD"), cbxcALCwd->isChecked());
    settings.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxConHours"), cbxConHours->isChecked());

    IniFile lar(larvesh());
    lar.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxUsedWTECON"), cbxUsedWTECON->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("con7to5"), cbx7to5->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("ExecOnReport"), cbxExecOnReport->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSettingsSection, QStringLiteral("cbxRepHours"), cbxRepHours->isChecked());
    lar.writeString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Field1"), cboField->currentText());
    lar.writeString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Field2"), cboField2->currentText());
    lar.writeInteger(KESTRUM_UNITY_ID::kSlt, QStringLiteral("WorkDays"), spWork->value());
    for (int m = 0; m < 12; ++m)
        lar.writeInteger(KESTRUM_UNITY_ID::kSlt, ShortMonthName(m + 1), spMonths[m]->value());
    lar.writeInteger(KESTRUM_UNITY_ID::kSlt, QStringLiteral("threshold"), spThres->value());
    lar.writeBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Wte"), cbxWTE->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("ShowAll"), cbxShowAll->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("ShowPit"), cbxPit->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("Showreason"), cbxReason->isChecked());
    lar.writeBool(KESTRUM_UNITY_ID::kSlt, QStringLiteral("convert"), cbxConvert->isChecked());
    lar.writeDate(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITDATE"), dtpPIT->date());
    lar.writeString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITField1"), edtEvent1->text());
    lar.writeString(KESTRUM_UNITY_ID::kSlt, QStringLiteral("PITField2"), edtEvent2->text());
    StoreTickValues(larvesh(), QStringLiteral("reason"), reasons);
}

void TfrmAbsAnl::cmdRunClick()
{
    // A run without a ticked category is refused before anything is stored.
    const QString refusal = CheckRunSelection(Selection());
    if (!refusal.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(refusal);
        return;
    }
    WaitCursor wait;
    try {
        saveRunSettings();
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(QString::fromUtf8(e.what()));
    }
    RunSelection s = Selection();
    pgcMain->setCurrentWidget(tabAnalysis);
    // The ticked additional fields become columns of the absence rows; the named filter's
    // conditions restrict the statement.
    s.extraFields = TickedAdditionalFields(ReadAdditionalFields(AdditionalFieldsFile()));
    // Kept in the form because fillTables takes a new Selection from the controls, and that does
    // not contain the additional fields.
    m_extraFields = s.extraFields;
    if (!edtFilter->text().isEmpty())
        s.namedFilter = ReadFilter(FilterFile(FilterFolder(), edtFilter->text()));
    try {
        s.field1Column = FieldNameOfCaption(*GlbAbsAnl, s.field1Caption);
        if (!s.field2Caption.isEmpty())
            s.field2Column = FieldNameOfCaption(*GlbAbsAnl, s.field2Caption);
        // A filter that is off keeps its empty column, so a caption that cannot be looked up does
        // not stop a run that does not use it.
        if (s.filter1.on)
            s.filter1.column = FieldNameOfCaption(*GlbAbsAnl, cboFilterField->currentText());
        if (s.filter2.on)
            s.filter2.column = FieldNameOfCaption(*GlbAbsAnl, cboFilterField2->currentText());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    // An empty column means that the caption of the report field has no column. The run groups by
    // this field, so it cannot start without one.
    if (s.field1Column.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(QStringLiteral("Please select a Report Field"));
        return;
    }
    TfrmRepProgress progress(this);
    progress.show();
    try {
        // The assignment happens only when the call returns: if it throws, lastRun still holds the
        // former result and the tables stay as they were. The point-in-time and certified figures
        // come back through the last argument, lastExtras.
        lastRun = RunAbsenceReport(s, m_connect, [&progress](int index, int count, const QString &name) {
            progress.lblCaption1->setText(name);
            progress.pbrProgress1->setValue(count > 0 ? index * 100 / count : 0);
            QCoreApplication::processEvents();
            return true;
        }, &lastExtras);
    } catch (const std::exception &e) {
        // DbError carries its text as a QString and that is used as it is. Other exceptions offer
        // just what(), which is read as UTF-8.
        const auto *db = dynamic_cast<const DbError *>(&e);
        KESTRUM_UNITY_ID::showBox(db ? db->message() : QString::fromUtf8(e.what()));
        return;
    }
    fillTables();
}

// Writes lastRun to the tables, whether it came from the databases or from a CSV file. The figures
// are those of the run, but the captions and the hours and pay options are read from the controls
// as they are now, and the order of the cells must match runHeaders.
void TfrmAbsAnl::fillTables()
{
    const ReportTables &t = lastRun;
    const RunSelection s = Selection();
    const QString f1 = s.field1Caption;
    const QString f2 = s.field2Caption;
    const bool hours = cbxRepHours->isChecked();
    const bool pay = cbxPay->isChecked();
    const KESTRUM_UNITY_ID::RunHeaders headers =
        KESTRUM_UNITY_ID::runHeaders(f1, f2, Globals().reportOnlyDays, hours, t.periodEnd);

    QList<QVariantList> rows;
    for (const AbsenceRow &r : t.absences)
        rows << QVariantList{r.staffNo, r.forenames, r.surname, r.field1, r.start, r.end, r.amount, r.days, r.type,
                             r.month, r.category, r.wte, r.field2, r.reason, r.hoursPerDay, r.payPerHour, r.cost};
    // Sets the table back to its 17 fixed columns first, so the additional columns of an earlier
    // run do not pile up.
    showGrid(grdAbsReport, headers.absences, rows);

    // The additional columns after column 16, headed with their captions.
    const QList<AdditionalField> &ticked = m_extraFields;
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        // The next free column: 17 for the first additional field, 18 for the second.
        const int column = grdAbsReport->columnCount();
        grdAbsReport->insertColumn(column);
        auto *header = new QTableWidgetItem(ticked.at(i).caption);
        // The heading shows the caption, and the column name stays with it for code that needs the
        // database field.
        header->setData(Qt::UserRole, ticked.at(i).column);
        grdAbsReport->setHorizontalHeaderItem(column, header);
        grdAbsReport->setColumnWidth(column, 100);
        for (int r = 0; r < t.absences.size(); ++r)
            grdAbsReport->setItem(r, column, new QTableWidgetItem(t.absences[r].extra.value(i)));
        // showGrid filled this twin before the column existed, so it is extended here as well;
        // otherwise it would lack the additional fields that the table shows.
        ResultTable &kept = resultTables[grdAbsReport->objectName()];
        kept.appendColumn(ticked.at(i).caption, 100);
        for (int r = 0; r < t.absences.size() && r < kept.rowCount(); ++r)
            kept.setCell(r, column, t.absences[r].extra.value(i));
    }

    rows.clear();
    for (const EmployeeTotal &e : t.employees)
        rows << KESTRUM_UNITY_ID::employeeRow(e);
    // The totals are an ordinary last row of the table and of its twin. Code that walks the kept
    // rows meets them after the employees.
    rows << KESTRUM_UNITY_ID::employeeRow(t.employeeTotal);
    showGrid(grdEmp, headers.employees, rows);

    rows.clear();
    for (const GroupTotal &g : t.groups)
        rows << KESTRUM_UNITY_ID::groupRow(g, false);
    rows << KESTRUM_UNITY_ID::groupRow(t.groupTotal, false);
    showGrid(grdGroup, headers.groups, rows);

    rows.clear();
    for (const GroupTotal &g : t.pairs)
        rows << KESTRUM_UNITY_ID::groupRow(g, true);
    GroupTotal pairTotal = t.pairTotal;
    rows << KESTRUM_UNITY_ID::groupRow(pairTotal, true);
    showGrid(grdCombine, headers.pairs, rows);

    // The third argument is the number of key columns percentRow writes, and it must suit the
    // headings passed with it: 5 for employees, 1 for groups, 2 for pairs.
    auto percentGrid = [&](QTableWidget *g, const QList<PercentRow> &src, int keys, const QStringList &gridHeaders) {
        QList<QVariantList> prow;
        for (const PercentRow &p : src)
            prow << KESTRUM_UNITY_ID::percentRow(p, keys);
        showGrid(g, gridHeaders, prow);
    };
    percentGrid(grdEmpPer, t.employeePercent, 5, headers.employeePercent);
    percentGrid(grdGroupPer, t.groupPercent, 1, headers.groupPercent);
    percentGrid(grdCombinePer, t.pairPercent, 2, headers.pairPercent);

    rows.clear();
    for (const EmployeeTotal &e : t.threshold) {
        QVariantList r = KESTRUM_UNITY_ID::employeeRow(e);
        // Keeps cells 0 to 20, up to the percentage lost, and drops hours per day, WTE and cost,
        // for which this table has no headings.
        rows << r.mid(0, 21);
    }
    showGrid(grdThreshold, headers.threshold, rows);
    // Called after the tables have their columns, because hiding a column that does not exist has
    // no effect.
    hideOptionalColumns(f2.isEmpty(), pay);

    // Taken from the result and not from the box, so the pair pages show when the run was really
    // made with a second field.
    const bool pairs = t.hasField2;
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(grdCombine->parentWidget()), pairs);
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(grdCombinePer->parentWidget()), pairs);
    fillExtraTables();
    btnCountFrom->setEnabled(true);
}

// Writes the tables that come from lastExtras: the employees at the point in time with their
// totals, and the certified and uncertified sick leave. The column headings come from the controls
// as they are now.
void TfrmAbsAnl::fillExtraTables()
{
    const RunExtras &x = lastExtras;
    const QString f1 = cboField->currentText();
    const QString f2 = cboField2->currentText();
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QList<QVariantList> rows;
    // The dates are turned into text here because an open leaving date must read "N/A"; cell()
    // would leave an invalid date blank.
    for (const PointInTimeRow &p : x.pointInTime)
        rows << QVariantList{p.staffNo, p.forenames, p.surname, p.field1, p.field1At, p.field2, p.field2At,
                             p.joined.toString(dateFormat),
                             p.left.isValid() ? p.left.toString(dateFormat) : QStringLiteral("N/A"), p.wte};
    showGrid(GrdEmpLst, KESTRUM_UNITY_ID::pointInTimeHeaders(f1, f2), rows);
    GrdEmpLst->setColumnHidden(5, f2.isEmpty());
    GrdEmpLst->setColumnHidden(6, f2.isEmpty());
    rows.clear();
    for (const PointInTimeTotal &t : x.pitValues)
        rows << QVariantList{t.value1, t.total};
    showGrid(grdField1, {f1, QStringLiteral("Total")}, rows);
    rows.clear();
    for (const PointInTimeTotal &t : x.pitPairs)
        rows << QVariantList{t.value1, t.value2, t.total};
    showGrid(grdCombo, {f1, f2, QStringLiteral("Total")}, rows);
    // The three tables are filled in either case; the option decides just whether their page can
    // be seen.
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(GrdEmpLst->parentWidget()), cbxPit->isChecked());

    // Certified and uncertified sick leave: labels, the total and one column per value.
    const CertifiedTable &c = x.certified;
    // Filled by hand and not by showGrid, because the table shows its figures without fixed
    // decimals and has blank rows in between. Its twin in resultTables therefore has to be built
    // alongside.
    grdCert->clear();
    grdCert->setColumnCount(int(2 + c.values.size()));
    grdCert->setRowCount(11);
    const QStringList headers = KESTRUM_UNITY_ID::certifiedHeaders(dtpStart->date(), dtpEnd->date(), c.values);
    grdCert->setHorizontalHeaderLabels(headers);
    const QStringList labels = CertifiedRowLabels();
    // Eleven entries, one per table row: the figures stand at the even positions, and the zeros
    // only fill the places of the blank rows. The overall figure comes twice, at 0 and at 10. The
    // order must be that of CertifiedRowLabels.
    auto figures = [](const CertifiedFigures &f) {
        return QList<double>{f.overall, 0, f.certified, 0, f.longTerm, 0, f.shortTerm, 0, f.uncertified, 0, f.overall};
    };
    // Up to 15 significant digits without trailing zeros: 3 reads "3" and 7.5 reads "7.5", where
    // cell() would write "3.00" and "7.50".
    auto general = [](double v) { return QString::number(v, 'g', 15); };
    ResultTable &cert = resultTables[grdCert->objectName()];
    cert = ResultTable();
    cert.headers = headers;
    for (int r = 0; r < 11; ++r) {
        grdCert->setItem(r, 0, new QTableWidgetItem(labels.at(r)));
        cert.setCell(r, 0, labels.at(r));
        // A row without a label is a spacer. Skipping it keeps the zeros of figures() out of the
        // table.
        if (labels.at(r).isEmpty())
            continue;
        grdCert->setItem(r, 1, new QTableWidgetItem(general(figures(c.total).at(r))));
        // The twin gets the number itself, while the table gets its text.
        cert.setCell(r, 1, figures(c.total).at(r));
        for (int v = 0; v < c.values.size(); ++v) {
            grdCert->setItem(r, 2 + v, new QTableWidgetItem(general(figures(c.columns.at(v)).at(r))));
            cert.setCell(r, 2 + v, figures(c.columns.at(v)).at(r));
        }
    }
    grdCert->setColumnWidth(0, 200);
    for (int col = 2; col < grdCert->columnCount(); ++col)
        grdCert->setColumnWidth(col, 160);
}

// The numbers are positions in the rows built by employeeRow, groupRow and fillTables. The cost
// columns are 23 for employees, 20 and 21 for groups, and one further on, 21 and 22, for pairs. A
// column added before them there must be followed up here. False shows a column again.
void TfrmAbsAnl::hideOptionalColumns(bool noField2, bool noPay)
{
    grdAbsReport->setColumnHidden(15, noPay);
    grdAbsReport->setColumnHidden(16, noPay);
    grdEmp->setColumnHidden(4, noField2);
    grdEmp->setColumnHidden(23, noPay);
    grdGroup->setColumnHidden(20, noPay);
    grdGroup->setColumnHidden(21, noPay);
    grdCombine->setColumnHidden(21, noPay);
    grdCombine->setColumnHidden(22, noPay);
    grdEmpPer->setColumnHidden(4, noField2);
}

void TfrmAbsAnl::ShowTableHeaders()
{
    // Before the first run every table shows its columns, headed for the chosen fields and
    // period; the kept tables stay empty until a run fills them.
    const QString f1 = cboField->currentText();
    const QString f2 = cboField2->currentText();
    // There is no result yet, so the month headings follow the end date in the control; after a
    // run fillTables uses the period end of the result.
    const KESTRUM_UNITY_ID::RunHeaders h =
        KESTRUM_UNITY_ID::runHeaders(f1, f2, Globals().reportOnlyDays, cbxRepHours->isChecked(), dtpEnd->date());
    const std::pair<QTableWidget *, QStringList> grids[] = {
        {grdAbsReport, h.absences},
        {grdEmp, h.employees},
        {grdGroup, h.groups},
        {grdCombine, h.pairs},
        {grdEmpPer, h.employeePercent},
        {grdGroupPer, h.groupPercent},
        {grdCombinePer, h.pairPercent},
        {grdThreshold, h.threshold},
        {GrdEmpLst, KESTRUM_UNITY_ID::pointInTimeHeaders(f1, f2)},
        {grdField1, {f1, QStringLiteral("Total")}},
        {grdCombo, {f1, f2, QStringLiteral("Total")}},
        {grdCert, KESTRUM_UNITY_ID::certifiedHeaders(dtpStart->date(), dtpEnd->date(), {})},
        {grdSLT, KESTRUM_UNITY_ID::sickLeaveHeaders(dtpEnd->date().year())},
        {grdSumGroup, {f1, f2}}};
    // Uses setGrid and not showGrid, which would enter the table in resultTables. With no rows,
    // setGrid leaves one empty row under the headings.
    for (const auto &[grid, headers] : grids)
        KESTRUM_UNITY_ID::setGrid(grid, headers, {});
    hideOptionalColumns(f2.isEmpty(), !cbxPay->isChecked());
    GrdEmpLst->setColumnHidden(5, f2.isEmpty());
    GrdEmpLst->setColumnHidden(6, f2.isEmpty());
    grdCert->setColumnWidth(0, std::max(200, grdCert->columnWidth(0))); // the period, whole
    // The pair pages wait for a second report field, as after a run.
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(grdCombine->parentWidget()), !f2.isEmpty());
    pgcAnalysis->setTabVisible(pgcAnalysis->indexOf(grdCombinePer->parentWidget()), !f2.isEmpty());
}

// Shows the rows and keeps them in resultTables under the object name of the table. The twin holds
// the values unrounded and just the real rows: for an empty result the table shows one blank row
// and the twin has none. It is replaced whole, so columns appended to an earlier one are gone.
void TfrmAbsAnl::showGrid(QTableWidget *grid, const QStringList &headers, const QList<QVariantList> &rows)
{
    KESTRUM_UNITY_ID::setGrid(grid, headers, rows);
    ResultTable &kept = resultTables[grid->objectName()];
    kept = ResultTable();
    kept.headers = headers;
    kept.rows = rows;
}

// ---- Reports page ----------------------------------------------------------------------

void TfrmAbsAnl::ListSavedReports()
{
    // The absrep:: prefix is needed: the method has the same name and would otherwise be found
    // first.
    const QList<SavedReport> reports = absrep::ListSavedReports(ReportsFolder());
    grdReports->setRowCount(int(reports.size()));
    for (int r = 0; r < reports.size(); ++r) {
        grdReports->setItem(r, 0, new QTableWidgetItem(reports[r].name));
        grdReports->setItem(r, 1, new QTableWidgetItem(reports[r].path));
    }
    // Selects the first report so that the select and delete commands have a current row from the
    // start.
    if (!reports.isEmpty())
        grdReports->selectRow(0);
}

// Collects what a saved report consists of. It also serves as the second argument of
// LoadReportDefinition. The two quick filters and the employee are not part of it. A field added
// here must be added to ApplyDefinition too, or it will be saved without being restored.
ReportDefinition TfrmAbsAnl::CurrentDefinition() const
{
    auto ticks = [](const QList<TickItem> &items) {
        TickList list;
        for (const TickItem &i : items)
            list.append({i.text, i.ticked});
        return list;
    };
    ReportDefinition d;
    d.databases = ticks(databases);
    d.categories = ticks(categories);
    d.reasons = ticks(reasons);
    d.fieldValues = ticks(fieldValues);
    for (int m = 0; m < 12; ++m)
        d.months[size_t(m)] = spMonths[m]->value();
    d.pit = cbxPit->isChecked();
    d.pitDate = dtpPIT->date();
    d.pitField1 = edtEvent1->text();
    d.pitField2 = edtEvent2->text();
    d.start = dtpStart->date();
    d.end = dtpEnd->date();
    d.field1 = cboField->currentText();
    d.field2 = cboField2->currentText();
    d.work = spWork->value();
    d.thres = spThres->value();
    d.group = cboGroups->currentText();
    d.calcWD = cbxcALCwd->isChecked();
    d.wte = cbxWTE->isChecked();
    d.all = cbxShowAll->isChecked();
    d.convert = cbxConvert->isChecked();
    d.con7to5 = cbx7to5->isChecked();
    d.execOnReport = cbxExecOnReport->isChecked();
    d.reason = cbxReason->isChecked();
    d.hours = cbxHours->isChecked();
    d.filter = edtFilter->text();
    d.conHours = cbxConHours->isChecked();
    d.usedWTECON = cbxUsedWTECON->isChecked();
    d.repHours = cbxRepHours->isChecked();
    d.pay = cbxPay->isChecked();
    d.defaultHours = edtDefaultHours->text();
    d.cost = edtCost->text();
    return d;
}

// Puts a definition back into the controls. The start and end dates are not applied: the period of
// a saved report comes from the Reports page, through applyReportPeriod.
void TfrmAbsAnl::ApplyDefinition(const ReportDefinition &d)
{
    // Ticks are matched by position, not by text, so both lists must be in the same order. Where
    // one is longer, the rest is left alone: three stored ticks for five items change the first
    // three.
    auto ticks = [](QList<TickItem> &items, const TickList &list) {
        for (int i = 0; i < items.size() && i < list.size(); ++i)
            items[i].ticked = list.at(i).second;
    };
    ticks(databases, d.databases);
    ticks(categories, d.categories);
    ticks(reasons, d.reasons);
    ticks(fieldValues, d.fieldValues);
    cbxConHours->setChecked(d.conHours);
    cbxRepHours->setChecked(d.repHours);
    cbxPay->setChecked(d.pay);
    cbxUsedWTECON->setChecked(d.usedWTECON);
    edtDefaultHours->setText(d.defaultHours);
    edtCost->setText(d.cost);
    for (int m = 0; m < 12; ++m)
        spMonths[m]->setValue(d.months[size_t(m)]);
    cbxPit->setChecked(d.pit);
    dtpPIT->setDate(d.pitDate);
    edtEvent1->setText(d.pitField1);
    edtEvent2->setText(d.pitField2);
    // Selecting the caption does not refill the values list.
    cboField->setCurrentIndex(cboField->findText(d.field1));
    // A second field that is not offered falls back to entry 0, the empty one, which means no
    // second field.
    cboField2->setCurrentIndex(std::max(0, cboField2->findText(d.field2)));
    spWork->setValue(d.work);
    spThres->setValue(d.thres);
    cboGroups->setCurrentIndex(std::max(0, cboGroups->findText(d.group)));
    cbxWTE->setChecked(d.wte);
    cbxShowAll->setChecked(d.all);
    cbxConvert->setChecked(d.convert);
    cbx7to5->setChecked(d.con7to5);
    cbxExecOnReport->setChecked(d.execOnReport);
    cbxReason->setChecked(d.reason);
    cbxHours->setChecked(d.hours);
    edtFilter->setText(d.filter);
    cbxcALCwd->setChecked(d.calcWD);
}

void TfrmAbsAnl::cmdSaveSettingsClick()
{
    QString name;
    // A cancelled box and a name of nothing but blanks both end here. The trimming is for this
    // test alone; the name is stored as typed.
    if (!DialogService::instance().inputQuery(QStringLiteral("Report"), QStringLiteral("Please enter report name"), name)
        || name.trimmed().isEmpty())
        return;
    ReportDefinition d = CurrentDefinition();
    d.name = name;
    try {
        SaveReportDefinition(ReportsFolder(), d);
    } catch (const std::exception &e) {
        const auto *ini = dynamic_cast<const IniFileError *>(&e);
        KESTRUM_UNITY_ID::showBox(ini ? ini->message() : QString::fromUtf8(e.what()));
        return;
    }
    // Read from the folder again, so the list shows the new report where a fresh start would show
    // it.
    ListSavedReports();
}

void TfrmAbsAnl::LoadReportSettings(const QString &fileName)
{
    // The definition's databases first: when they are not those ticked now, the categories,
    // values, reasons and groups of the databases it ticks are listed before its ticks of those
    // lists are applied (a new site's own reports tick a database nobody has ticked yet).
    const ReportDefinition definition = LoadReportDefinition(fileName, CurrentDefinition());
    // Remembers whether a tick differs, since reading the categories and field values again means
    // going through the databases and can be spared when nothing changed.
    bool changed = false;
    for (int i = 0; i < databases.size() && i < definition.databases.size(); ++i) {
        changed = changed || databases[i].ticked != definition.databases.at(i).second;
        databases[i].ticked = definition.databases.at(i).second;
    }
    if (changed) {
        RefillCategories();
        // The field is set before cboFieldChange, which reads it from the box. A caption that is
        // not offered leaves the present field in place.
        if (const int field = cboField->findText(definition.field1); field >= 0)
            cboField->setCurrentIndex(field);
        cboFieldChange();
        // Loaded a second time because ticks go by position: the first load was made with the old
        // lists, and this one is given the lists just read.
        ApplyDefinition(LoadReportDefinition(fileName, CurrentDefinition()));
    } else {
        ApplyDefinition(definition);
    }
    // Choosing a saved report also runs it. cmdRunClick stores the settings first, so those of the
    // report become the ones read at the next start.
    cmdRunClick();
}

void TfrmAbsAnl::cmdSelectReportClick()
{
    const int row = grdReports->currentRow();
    if (row < 0 || !grdReports->item(row, 1))
        return;
    // Comes before the load, as that ends with the run, which takes its period from dtpStart and
    // dtpEnd.
    applyReportPeriod();
    LoadReportSettings(grdReports->item(row, 1)->text());
}

void TfrmAbsAnl::applyReportPeriod()
{
    // An empty box has index -1; the 0 makes that the first choice, the fixed dates.
    const auto choice = PeriodChoice(std::max(0, cboPeriod->currentIndex()));
    // Month and quarter have year boxes of their own; for the other choices the year comes from
    // cboYear. toInt gives 0 for a text that is not a number.
    const int year = (choice == PeriodChoice::Month     ? cboMonthYear
                      : choice == PeriodChoice::Quarter ? cboQuarterYear
                                                        : cboYear)
                         ->currentText()
                         .toInt();
    // The month and quarter boxes start at 1 and their indexes at 0: the third entry, index 2, is
    // March or the third quarter.
    const auto period = ReportPeriod(choice, dtpRepStart->date(), dtpRepEnd->date(), year, cboMonth->currentIndex() + 1,
                                     cboQuarter->currentIndex() + 1);
    dtpStart->setDate(period.first);
    dtpEnd->setDate(period.second);
}

void TfrmAbsAnl::cmdDeleteReportClick()
{
    const int row = grdReports->currentRow();
    if (row < 0 || !grdReports->item(row, 1))
        return;
    // The file itself is deleted below and not just its line in the list, hence the question
    // first.
    if (DialogService::instance().messageBox(QString::fromLatin1(ProductCode),
                                             QStringLiteral("Are you sure you wish to remove this file?"),
                                             DialogService::Question, DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    QFile::remove(grdReports->item(row, 1)->text());
    grdReports->removeRow(row);
}

// ---- Additional fields and filters ----------------------------------------------------

void TfrmAbsAnl::xpButton12Click()
{
    // Pairs of caption and column name, in that order. The statement returns them the other way
    // round, which is why value(1) comes before value(0) below.
    QList<QPair<QString, QString>> dictionary;
    try {
        ConnectGlobalDatabase(*GlbAbsAnl);
        const ResultSet rs = GlbAbsAnl->select(QStringLiteral("Select FieldName, caption from Label "
                                                              "where Upper(TableName) = 'MASTER' order by fieldname"));
        for (const QVariantList &r : rs.rows)
            dictionary.append({r.value(1).toString(), r.value(0).toString()});
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    QList<AdditionalField> fields = ReadAdditionalFields(AdditionalFieldsFile());
    QStringList captions;
    for (int i = 0; i < cboField->count(); ++i)
        captions << cboField->itemText(i);
    // Brings the stored choice together with the captions this form offers, so the dialog starts
    // from both.
    MergeAdditionalFields(fields, captions, dictionary);
    TfrmSelField dialog(fields, AdditionalFieldsFile(), this);
    // The answer is not needed here: the dialog is given the path of the file, and cmdRunClick
    // reads the ticked fields from that file at the next run.
    dialog.exec();
}

// Gathers what the filter dialogs need, so that they do not depend on this form. The databases and
// the connector are taken as they are at the moment of the call, so a new context is made each
// time a dialog opens.
FilterContext TfrmAbsAnl::filterContext() const
{
    FilterContext c;
    for (int i = 0; i < cboField->count(); ++i)
        c.captions << cboField->itemText(i);
    // The lambda keeps a plain pointer to the global database, so the context must not outlive
    // this form. An error in the look-up becomes an empty column name, and the dialog gets no
    // exception from it.
    Database *global = GlbAbsAnl.get();
    c.columnOf = [global](const QString &caption) {
        try {
            return global->connected() ? FieldNameOfCaption(*global, caption) : QString();
        } catch (const DbError &) {
            return QString();
        }
    };
    c.databases = databases;
    c.connect = m_connect;
    c.larvesh = larvesh();
    c.folder = FilterFolder();
    return c;
}

void TfrmAbsAnl::cmdFiltersClick()
{
    // The setting chooses between two dialogs. TfrmFilterSim hands nothing back to this form,
    // while TfrmSelFilters starts with the employee and filter name in use and returns them when
    // accepted.
    if (IniFile(ReporterSettingsFile()).readBool(QStringLiteral("Filter"), QStringLiteral("New"), false)) {
        TfrmFilterSim dialog(filterContext(), this);
        dialog.exec();
        return;
    }
    TfrmSelFilters dialog(filterContext(), this);
    dialog.edtEmp->setText(edtEmp->text());
    dialog.edtFilter->setText(edtFilter->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    edtEmp->setText(dialog.edtEmp->text().trimmed());
    edtFilter->setText(dialog.edtFilter->text());
}

// ---- Absence rows as a table file -----------------------------------------------------

void TfrmAbsAnl::cmdSaveCsvClick()
{
    QString name = DialogService::instance().getSaveFileName(QStringLiteral("Save to CSV"), QString(),
                                                             QStringLiteral("CSV File (*.csv)"));
    if (name.isEmpty())
        return;
    // "rows" becomes "rows.csv", while a name that has a suffix, such as "rows.txt", is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    // The table as shown: its header, then every row.
    QList<QStringList> table;
    QStringList headers;
    // Goes through the hidden columns as well. LoadAbsenceRows takes the additional fields from
    // column 17 on, so a left-out pay column would shift them.
    for (int c = 0; c < grdAbsReport->columnCount(); ++c)
        headers << (grdAbsReport->horizontalHeaderItem(c) ? grdAbsReport->horizontalHeaderItem(c)->text() : QString());
    table << headers;
    for (int r = 0; r < grdAbsReport->rowCount(); ++r) {
        QStringList cells;
        // Cells without an item are written as empty texts, so that a row has as many cells as the
        // header. Numbers are written as shown, which is with two decimals.
        for (int c = 0; c < grdAbsReport->columnCount(); ++c)
            cells << (grdAbsReport->item(r, c) ? grdAbsReport->item(r, c)->text() : QString());
        table << cells;
    }
    try {
        WriteCsvFile(name, table);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::showBox(QString::fromUtf8(e.what()));
    }
}

void TfrmAbsAnl::cmdLoadCsvClick()
{
    const QString name = DialogService::instance().getOpenFileName(QStringLiteral("Load from CSV"), QString(),
                                                                   QStringLiteral("Cvs File (*.csv)"));
    if (!name.isEmpty())
        LoadAbsenceRows(name);
}

// Rebuilds the report from a saved table without reading the absences from the employee databases.
// The working days, threshold and other options are those set now, and so are the report fields,
// which need not be those the file was written with.
void TfrmAbsAnl::LoadAbsenceRows(const QString &fileName)
{
    QString column1, column2;
    try {
        column1 = FieldNameOfCaption(*GlbAbsAnl, cboField->currentText());
        if (!cboField2->currentText().isEmpty())
            column2 = FieldNameOfCaption(*GlbAbsAnl, cboField2->currentText());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    if (column1.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(QStringLiteral("Please select a Report Field"));
        return;
    }
    const QList<QStringList> table = ReadCsvFile(fileName);
    // The captions after the 17 fixed columns become the additional fields of this result. Their
    // column names are unknown here and stay empty. A header of 17 columns or fewer gives none.
    m_extraFields.clear();
    if (!table.isEmpty())
        for (const QString &caption : table.first().mid(17))
            m_extraFields << AdditionalField{true, caption, QString()};
    const RunSelection s = Selection();
    // Whether pairs are built depends on the second field having a column now, which in turn
    // decides if fillTables shows the pair pages.
    lastRun = BuildReportTables(AbsenceRowsFromTable(table), s.options, !column2.isEmpty());
    fillTables();
}

// ---- Group chart -------------------------------------------------------------------

void TfrmAbsAnl::cmdShowChartClick()
{
    // Draws the groups of lastRun, so it follows the last run or the last loaded file. Every group
    // gets a bar set of its own, which gives it its own colour and line in the legend.
    const bool percent = cbxPercent->isChecked();
    auto *series = new QBarSeries;
    double maximum = 0;
    for (qsizetype i = 0; i < lastRun.groups.size(); ++i) {
        // The percentages are matched to the groups by index, so both lists must have the same
        // order. value() returns a default entry when the percentage list is shorter.
        const double value = percent ? lastRun.groupPercent.value(i).percentLost : lastRun.groups.at(i).total;
        // The figure is part of the legend text, for example "Sales - 12.50%", or "Sales - 12.50"
        // for days or hours.
        auto *set = new QBarSet(lastRun.groups.at(i).value1 + QStringLiteral(" - ") + QString::number(value, 'f', 2)
                                + (percent ? QStringLiteral("%") : QString()));
        *set << value;
        series->append(set);
        maximum = std::max(maximum, value);
    }
    auto *chart = new QChart;
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    // A single category, named after the report field: the bars of the groups stand side by side
    // above it.
    x->append(cboField->currentText());
    chart->addAxis(x, Qt::AlignBottom);
    // The series can be attached because both it and the axis already belong to the chart.
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // With no groups or nothing but zeros the axis goes from 0 to 1, as a range from 0 to 0 would
    // have no height.
    y->setRange(0, maximum > 0 ? maximum : 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setTitle(percent ? QStringLiteral("% Lost") : QStringLiteral("Total"));
    // setChart hands the previous chart back to the caller, so it is remembered here and deleted
    // once the new one is in place. Without that, each drawing would leave a chart in memory.
    QChart *old = chtGroup->chart();
    chtGroup->setChart(chart);
    delete old;
}

void TfrmAbsAnl::cmdPrintChartClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintChart(printer);
}

void TfrmAbsAnl::PrintChart(QPrinter &printer)
{
    // Has to come before the painter starts: by then the first page is begun with the orientation
    // it has.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // The chart fills the page as far as its shape allows: a view of 800 x 400 on a page of 3000 x
    // 2000 becomes 3000 x 1500. Setting the window to the view's own rectangle below lets it be
    // drawn in its own coordinates.
    QSize size = chtGroup->size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(chtGroup->rect());
    chtGroup->render(&painter);
}

// ---- Day-row reports -----------------------------------------------------------------

DayReportSource TfrmAbsAnl::daySource(const QString &fieldColumn) const
{
    // What the three day-row reports have in common: databases, connector, ticked categories and
    // the column to add up. The caller looks up `fieldColumn` and passes the result to
    // CheckDayReportSource before reading.
    DayReportSource s;
    s.databases = databases;
    s.connect = m_connect;
    s.categories = TickedTexts(categories);
    s.fieldColumn = fieldColumn;
    // With the special-field option the amounts come from the site's hours column; otherwise they
    // come from DaysLost.
    s.amountColumn = cbxHours->isChecked() ? Globals().hoursFieldName : QStringLiteral("DaysLost");
    return s;
}

void TfrmAbsAnl::FillWeekList()
{
    // The date is read back from the hidden edit. If it is not a date, the method returns and the
    // table keeps its rows.
    const QDate reportDate = QDate::fromString(edtDateOfReport->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate today = wallclock::today();
    if (!reportDate.isValid())
        return;
    // The prefix selects the function in absrep; without it the name would mean this method.
    const QList<WeekEntry> weeks = absrep::FillWeekList(reportDate.year(), today, Globals().ebiWeekDay);
    const QList<WeekSelectRow> rows = WeekSelection(weeks, reportDate, today, larvesh());
    grdEBIWkSel->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Filling the list starts each week at "N", so weeks picked before are no longer selected.
        grdEBIWkSel->setItem(r, 0, new QTableWidgetItem(QStringLiteral("N")));
        grdEBIWkSel->setItem(r, 1, new QTableWidgetItem(QString::number(rows[r].number)));
        grdEBIWkSel->setItem(r, 2, new QTableWidgetItem(rows[r].date.toString(QStringLiteral("dd/MM/yyyy"))));
        grdEBIWkSel->setItem(r, 3, new QTableWidgetItem(rows[r].status));
    }
}

void TfrmAbsAnl::btnGenerateClick()
{
    const QStringList texts{edtAllow0to6->text(), edtAllow6to24->text(), edtAllow24to60->text(), edtAllow60Plus->text()};
    Allowances allowances;
    // The allowances are checked before anything is stored or read, so a wrong entry leaves the
    // saved ones untouched.
    if (!ParseAllowances(texts, allowances)) {
        KESTRUM_UNITY_ID::showBox(QStringLiteral("The allowances must be whole numbers of days."));
        return;
    }
    // The field chosen now, as the detail header shows it: the values follow the choice at once,
    // not only after the next start reads the saved one.
    QString column;
    try {
        column = FieldNameOfCaption(*GlbAbsAnl, cboAnlField->currentText());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    // An unknown field falls back to the column used last and leaves the globals alone. A known
    // one replaces caption and name together, so the two keep belonging to each other.
    if (column.isEmpty())
        column = Globals().ebiFieldName;
    else {
        Globals().ebiFieldCaption = cboAnlField->currentText();
        Globals().ebiFieldName = column;
    }
    const DayReportSource source = daySource(column);
    const QString refusal = CheckDayReportSource(source);
    if (!refusal.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(refusal);
        return;
    }
    Globals().tickedCategoryList = SelectedCategoryList(source.categories);
    try {
        // Same order as `texts` above; the index links a key to its edit. A failure to store is
        // shown, and the report is made all the same.
        const char *keys[] = {"Allow0to6", "Allow6to24", "Allow24to60", "Allow60Plus"};
        for (int i = 0; i < 4; ++i)
            WriteReporterSetting(KESTRUM_UNITY_ID::kSlt, QString::fromLatin1(keys[i]), texts[i].trimmed());
        WriteReporterSetting(QStringLiteral("EBISettings"), QStringLiteral("AnlField"), cboAnlField->currentText());
        WriteReporterSetting(QStringLiteral("EBISettings"), QStringLiteral("AnlDay"), cboAnlDay->currentText());
    } catch (const IniFileError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
    }
    pgcMain->setCurrentWidget(tabAnalysis);
    pgcAnalysis->setCurrentWidget(grdSLT->parentWidget());
    WaitCursor wait;
    SltReport report;
    try {
        // The progress form lives inside the try block, so it is gone before the tables are filled
        // and also before an error is shown.
        TfrmRepProgress progress(this);
        progress.show();
        report = SickLeaveTracking(source, allowances, wallclock::today(), KESTRUM_UNITY_ID::progressOn(progress));
    } catch (const std::exception &e) {
        // The normal cursor comes back before the message box, which waits for the user.
        wait.restore();
        const auto *db = dynamic_cast<const DbError *>(&e);
        KESTRUM_UNITY_ID::showBox(db ? db->message() : QString::fromUtf8(e.what()));
        return;
    }
    wait.restore();
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    edtDateOfReport->setText(report.reportDate.toString(dateFormat));
    const QStringList headers = KESTRUM_UNITY_ID::sickLeaveHeaders(report.reportYear);
    auto general = [](double v) { return QString::number(v, 'g', 15); };
    grdSLT->clear();
    grdSLT->setColumnCount(int(headers.size()));
    grdSLT->setHorizontalHeaderLabels(headers);
    KESTRUM_UNITY_ID::fitHeaders(grdSLT);
    grdSLT->setRowCount(int(report.rows.size()));
    for (int r = 0; r < report.rows.size(); ++r) {
        const SltRow &row = report.rows[r];
        // Four cells for everybody; with a joining date the service, the allowance and the days up
        // to last year make it eight, columns 0 to 7. Without one those columns stay empty, as
        // nothing can be counted from it.
        QStringList cells{row.staffNo, row.postName, row.field, row.joined.toString(dateFormat)};
        if (row.joined.isValid())
            cells << QString::number(row.serviceDays) << QString::number(row.serviceMonths) << QString::number(row.allowance)
                  << general(row.toLastYear);
        for (int c = 0; c < cells.size(); ++c)
            grdSLT->setItem(r, c, new QTableWidgetItem(cells[c]));
        for (int m = 0; m < 12; ++m) {
            // A month that was not counted stays empty and uncoloured, which sets it apart from a
            // counted month of 0.
            if (!row.counted[size_t(m)])
                continue;
            auto *item = new QTableWidgetItem(general(row.months[size_t(m)]));
            item->setBackground(QColor(0, 255, 255));
            // Month m goes to column 8 + m: March (m = 2) to column 10, December to 19. The total
            // and the check follow in 20 and 21.
            grdSLT->setItem(r, 8 + m, item);
        }
        if (row.anyMonth) {
            grdSLT->setItem(r, 20, new QTableWidgetItem(general(row.total)));
            grdSLT->setItem(r, 21, new QTableWidgetItem(row.check));
        }
        // Colours the whole row. It comes after the months so that its colour replaces theirs, and
        // cells without an item need one first, as the colour belongs to the item.
        if (row.check == QLatin1String("Problem"))
            for (int c = 0; c < grdSLT->columnCount(); ++c) {
                if (!grdSLT->item(r, c))
                    grdSLT->setItem(r, c, new QTableWidgetItem);
                grdSLT->item(r, c)->setBackground(QColor(255, 166, 166));
            }
    }
    // The report month's periods of absence in the absence-rows table, each followed by
    // an empty row, and the weekday totals in the trends table.
    grdAbsReport->clear();
    // This takes over the table of the absence rows with six columns of its own. lastRun is not
    // touched, and the next fillTables puts the 17 columns back.
    grdAbsReport->setColumnCount(6);
    grdAbsReport->setHorizontalHeaderLabels({QStringLiteral("Staff No"), QStringLiteral("Staff Name"), cboAnlField->currentText(),
                                             QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Days")});
    // Three periods need 3 x 2 - 1 = 5 rows and stand in rows 0, 2 and 4. Without any, the sum
    // would be -1 and becomes 0.
    grdAbsReport->setRowCount(std::max(0, int(report.detail.size()) * 2 - 1)); // no trailing empty row
    for (int i = 0; i < report.detail.size(); ++i) {
        const SltDetail &d = report.detail[i];
        const QStringList cells{d.staffNo, d.postName, d.field, d.first.toString(dateFormat), d.last.toString(dateFormat), general(d.sum)};
        for (int c = 0; c < 6; ++c)
            grdAbsReport->setItem(i * 2, c, new QTableWidgetItem(cells[c]));
    }
    lblSltMonth->setText(QStringLiteral("Absence Report for Month :") + QString::number(report.reportMonth));
    // One row of totals for all employees. The columns for number, name and month get no new text
    // here; the weekdays go to columns 3 to 9.
    grdAbsByDay->setRowCount(1);
    for (int d = 0; d < 7; ++d)
        grdAbsByDay->setItem(0, 3 + d, new QTableWidgetItem(general(report.weekdays[size_t(d)])));
}

void TfrmAbsAnl::btnGenerateEBIClick()
{
    QString column;
    try {
        column = FieldNameOfCaption(*GlbAbsAnl, cboAnlField->currentText());
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    const DayReportSource source = daySource(column);
    const QString refusal = CheckDayReportSource(source);
    if (!refusal.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(refusal);
        return;
    }
    Globals().tickedCategoryList = SelectedCategoryList(source.categories);
    // The chosen weeks are read back from the cells of the table, with the date in the format
    // FillWeekList wrote. That format must be the same in both places.
    QList<WeekSelectRow> weeks;
    for (int r = 0; r < grdEBIWkSel->rowCount(); ++r)
        if (grdEBIWkSel->item(r, 0) && grdEBIWkSel->item(r, 0)->text() == QLatin1String("Y"))
            weeks << WeekSelectRow{grdEBIWkSel->item(r, 1)->text().toInt(),
                                   QDate::fromString(grdEBIWkSel->item(r, 2)->text(), QStringLiteral("dd/MM/yyyy")),
                                   grdEBIWkSel->item(r, 3)->text()};
    // Showing progress also processes clicks, so a second report could be started in the middle of
    // this one. The window is enabled again after the try block, whether or not the report failed.
    setEnabled(false);
    QList<EbiRow> rows;
    // The error is kept as text and shown later, when the progress form has gone and the window
    // accepts input again.
    QString error;
    try {
        TfrmRepProgress progress(this);
        progress.show();
        rows = EmergingIssues(source, weeks, KESTRUM_UNITY_ID::progressOn(progress));
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        error = db ? db->message() : QString::fromUtf8(e.what());
    }
    setEnabled(true);
    if (!error.isEmpty()) {
        // An error is shown in place of "Report Ready".
        KESTRUM_UNITY_ID::showBox(error);
        return;
    }
    grdEBI->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{QString::number(rows[r].week), rows[r].weekEnd.toString(QStringLiteral("dd/MM/yyyy")), rows[r].value,
                                QString::number(rows[r].days, 'g', 15)};
        for (int c = 0; c < 4; ++c)
            grdEBI->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    KESTRUM_UNITY_ID::showBox(QStringLiteral("Report Ready"));
}

// Fills the weekday table for the period of the settings page. The rows are grouped by report
// field 1 when chkField1 is ticked and otherwise by the analysis field kept in the globals.
void TfrmAbsAnl::btnGenAbsByDayClick()
{
    QString column;
    try {
        column = FieldNameOfCaption(*GlbAbsAnl, chkField1->isChecked() ? cboField->currentText() : Globals().ebiFieldCaption);
    } catch (const DbError &e) {
        KESTRUM_UNITY_ID::showBox(e.message());
        return;
    }
    Globals().ebiFieldName = column;
    const DayReportSource source = daySource(column);
    const QString refusal = CheckDayReportSource(source);
    if (!refusal.isEmpty()) {
        KESTRUM_UNITY_ID::showBox(refusal);
        return;
    }
    Globals().tickedCategoryList = SelectedCategoryList(source.categories);
    QList<TrendRow> rows;
    try {
        TfrmRepProgress progress(this);
        progress.show();
        // The end date goes through TrendsEnd first, so the period read is not necessarily the one
        // typed. The employee and overall boxes are passed on together as the options of the
        // report.
        rows = DayOfWeekTrends(source, dtpStart->date(), TrendsEnd(dtpEnd->date()),
                               {chkEmployee->isChecked(), chkOverall->isChecked()}, KESTRUM_UNITY_ID::progressOn(progress));
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        KESTRUM_UNITY_ID::showBox(db ? db->message() : QString::fromUtf8(e.what()));
        return;
    }
    // The totals are worked out from the rows before they are appended, so they do not count
    // themselves and stand at the end of the table.
    rows << AddGrandTotals(rows);
    grdAbsByDay->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TrendRow &t = rows[r];
        const QStringList keys{t.staffNo, t.name, t.month};
        for (int c = 0; c < 3; ++c)
            grdAbsByDay->setItem(r, c, new QTableWidgetItem(keys[c]));
        // Day 0 is Sunday, which goes to column 3, and Saturday, day 6, goes to column 9. The
        // figures keep up to 15 significant digits, so 1.5 days reads "1.5".
        for (int d = 0; d < 7; ++d)
            grdAbsByDay->setItem(r, 3 + d, new QTableWidgetItem(QString::number(t.days[size_t(d)], 'g', 15)));
    }
}

// Employee and department exclude each other, and after a click exactly one of the two is ticked;
// report field 1 is switched off. The overall box is independent of them. The table is emptied
// because its rows belong to the former grouping.
void TfrmAbsAnl::chkEmployeeClick()
{
    chkDept->setChecked(!chkEmployee->isChecked());
    chkField1->setChecked(false);
    grdAbsByDay->setColumnWidth(0, chkEmployee->isChecked() ? 75 : 0);
    grdAbsByDay->horizontalHeaderItem(1)->setText(chkEmployee->isChecked() ? QStringLiteral("Name") : QStringLiteral("Department"));
    grdAbsByDay->setRowCount(0);
}

void TfrmAbsAnl::chkDeptClick()
{
    // Sets the employee box to the opposite and leaves the rest to chkEmployeeClick. With the
    // department just ticked, the employee box goes off, and chkEmployeeClick sets the department
    // to "not employee", which is ticked again, so the click stands.
    chkEmployee->setChecked(!chkDept->isChecked());
    chkEmployeeClick();
}
