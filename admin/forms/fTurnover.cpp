/*
 * Builds the report window, one settings page and two result pages, and fills it from the user's
 * choices. FormCreate offers the groupings and classes and presets the dates; cmdRunClick turns
 * the controls into a range, a step, a grouping field with its values and a list of classes, and
 * fills both result grids from them. The figures come from the turnover functions, while the code
 * here gathers their input and lays out their rows. Employee data and grouping captions draw on
 * two databases, and both grids share one export routine and one set of export settings.
 */
#include "fTurnover.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "IniFile.h"
#include "Paths.h"
#include "forms/fexcel.h"
#include "forms/uGridPrint.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uTurnover.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

Database &employee()
{
    return RequireSystemDatabase(aliases::Employee());
}

Database &dictionary()
{
    return RequireSystemDatabase(aliases::VezozaVU());
}

} } // namespace KESTRUM_UNITY_ID

TfrmTurnOver::TfrmTurnOver(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmTurnOver"));
    setWindowTitle(QStringLiteral("Turnover Report"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    pgcTurnover = new QTabWidget(this);
    pgcTurnover->setObjectName(QStringLiteral("pgcTurnover"));
    layout->addWidget(pgcTurnover);

    // Made without a parent: addTab below hands the page to the tab widget, which owns it from
    // then on.
    tbsSettings = new QWidget;
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settings = new QGridLayout(tbsSettings);
    dtpStart = new DBDateEdit(tbsSettings);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new DBDateEdit(tbsSettings);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cboStep = new QComboBox(tbsSettings);
    cboStep->setObjectName(QStringLiteral("cboStep"));
    // The order counts: cmdRunClick takes index 1 as weekly.
    cboStep->addItems({QStringLiteral("Monthly"), QStringLiteral("Weekly")});
    cboGroupBY1 = new QComboBox(tbsSettings);
    cboGroupBY1->setObjectName(QStringLiteral("cboGroupBY1"));
    cboGroupBY1->setMinimumWidth(200);
    chkCurrentClass = new QCheckBox(QStringLiteral("Restict by Class"), tbsSettings);
    chkCurrentClass->setObjectName(QStringLiteral("chkCurrentClass"));
    chkCurrentClass->setChecked(true);
    grdClass = NewReportGrid(tbsSettings, QStringLiteral("grdClass"), {QStringLiteral("Classes"), QStringLiteral("Class")});
    grdClass->horizontalHeader()->setStretchLastSection(true);
    cmdRun = NewButton(tbsSettings, QStringLiteral("cmdRun"), QStringLiteral("Run Report"));
    cmdExit = NewButton(tbsSettings, QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    int row = 0;
    // row moves on with each line: the four captioned controls take rows 0 to 3 and the check box
    // row 4, which leaves row at 5.
    for (const auto &[caption, control] : {std::pair<const char *, QWidget *>{"Start Date", dtpStart}, {"End Date", dtpEnd},
                                          {"Steps", cboStep}, {"Group By", cboGroupBY1}}) {
        settings->addWidget(new QLabel(QLatin1String(caption), tbsSettings), row, 0);
        settings->addWidget(control, row++, 1);
    }
    settings->addWidget(chkCurrentClass, row++, 1);
    // With row at 5 the class grid spans six rows, 0 to 5. Row 5 is otherwise empty and takes the
    // spare height, and the buttons go below it in row 6.
    settings->addWidget(grdClass, 0, 2, row + 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    buttons->addWidget(cmdExit);
    settings->setRowStretch(row, 1);
    settings->addLayout(buttons, row + 1, 0, 1, 3);
    settings->setColumnStretch(2, 1);
    pgcTurnover->addTab(tbsSettings, QStringLiteral("Settings"));

    // Builds one result page and hands its widgets back through references to the members, so both
    // pages get the same layout and commands. The suffix keeps object names apart, as in cmdPrint
    // and cmdPrintL. The print button is passed before the settings button although it stands
    // after it on screen; both have the same type, so the compiler would not notice a swap.
    const auto resultPage = [this](QWidget *&page, const char *pageName, QTableWidget *&grid, const char *gridName,
                                   const QStringList &headers, const char *suffix, QPushButton *&excel, QPushButton *&preview,
                                   QPushButton *&print, QPushButton *&setup, QPushButton *&exit) {
        page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto *box = new QVBoxLayout(page);
        grid = NewReportGrid(page, QLatin1String(gridName), headers);
        box->addWidget(grid);
        auto *group = new QGroupBox(QStringLiteral("Print Options"), page);
        auto *row = new QHBoxLayout(group);
        const QString s = QLatin1String(suffix);
        excel = NewButton(group, QStringLiteral("cmdSaveToExcel") + s, QStringLiteral("Save to Excel"));
        preview = NewButton(group, QStringLiteral("cmdPreview") + s, QStringLiteral("Preview"));
        setup = NewButton(group, QStringLiteral("cmdSettings") + s, QStringLiteral("Settings"));
        print = NewButton(group, QStringLiteral("cmdPrint") + s, QStringLiteral("Print"));
        exit = NewButton(group, s.isEmpty() ? QStringLiteral("cmdExit2") : QStringLiteral("cmdExitL"), QStringLiteral("Exit"));
        for (QPushButton *b : {excel, preview, setup, print})
            row->addWidget(b);
        row->addStretch();
        row->addWidget(exit);
        box->addWidget(group);
        // The grid's object name serves as the section for printing, so the two grids go under
        // separate names.
        const QString section = QLatin1String(gridName);
        // grid refers to a member, and capturing it by copy stores the pointer it holds at this
        // moment. The connections must therefore come after NewReportGrid has assigned it.
        connect(excel, &QPushButton::clicked, this, [this, grid] { runCommand([this, grid] { SaveGridToExcel(grid); }); });
        connect(preview, &QPushButton::clicked, this, [grid, section] { runCommand([grid, section] { PreviewGrid(grid, section); }); });
        connect(setup, &QPushButton::clicked, this,
                [grid, section] { runCommand([grid, section] { EditGridPrintSettings(grid, section); }); });
        connect(print, &QPushButton::clicked, this, [grid, section] { runCommand([grid, section] { PrintGrid(grid, section); }); });
        connect(exit, &QPushButton::clicked, this, &QWidget::close);
        return group;
    };
    // The group box is kept for this page only; the second call drops the returned pointer, and
    // the page owns the box in both cases.
    grpPrint = resultPage(tbsTurnover, "tbsTurnover", grdTurnover, "grdTurnover",
                          {QStringLiteral("Start Date"), QStringLiteral("End Date"), QStringLiteral("Total Staff"),
                           QStringLiteral("Leavers"), QStringLiteral("Starters"), QStringLiteral("Turnover"), QString()},
                          "", cmdSaveToExcel, cmdPreview, cmdPrint, cmdSettings, cmdExit2);
    pgcTurnover->addTab(tbsTurnover, QStringLiteral("Turnover"));
    resultPage(tbsLeavers, "tbsLeavers", grdEmp, "grdEmp",
               {QStringLiteral("Emp Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Department"),
                QStringLiteral("Division"), QStringLiteral("Joined"), QStringLiteral("Left"), QStringLiteral("Length of Service"),
                QStringLiteral("Reason for Leaving")},
               "L", cmdSaveToExcelL, cmdPreviewL, cmdPrintL, cmdSettingsL, cmdExitL);
    pgcTurnover->addTab(tbsLeavers, QStringLiteral("Leavers"));

    connect(cboGroupBY1, &QComboBox::currentIndexChanged, this, [this] { cboGroupBY1Change(); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRunClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // Has to stay last, because FormCreate works on the pages, grids and combo boxes built above.
    createForm();
}

void TfrmTurnOver::FormCreate()
{
    using namespace KESTRUM_UNITY_ID;
    // In this window the switch changes two captions only, the title and the first result tab;
    // cmdRunClick does not look at it.
    if (IniFile(GlobalIniFileName()).readBool(QStringLiteral("Headcount"), QStringLiteral("On"), false)) {
        setWindowTitle(QStringLiteral("Headcount Report"));
        pgcTurnover->setTabText(pgcTurnover->indexOf(tbsTurnover), QStringLiteral("HeadCount"));
    }
    cboGroupBY1->clear();
    // The blank first entry stands for no grouping, and both cboGroupBY1Change and cmdRunClick
    // test for its empty text.
    cboGroupBY1->addItem(QString());
    cboGroupBY1->addItems(turnover::GroupingCaptions(dictionary(), employee()));
    grdClass->setRowCount(0);
    for (const QString &c : turnover::Classes(employee())) {
        // Column 0 holds the class and column 1 its tick, the two cells cmdRunClick reads back.
        // Classes start ticked, so an unchanged grouped run passes them all.
        AppendGridRow(grdClass, {c});
        SetCheckCell(grdClass, grdClass->rowCount() - 1, 1, true);
    }
    pgcTurnover->setCurrentWidget(tbsSettings);
    cboStep->setCurrentIndex(0);
    // Read once, so both dates come from the same day even around midnight. Opened on 14 May, the
    // range is 1 January to 14 May of that year.
    const QDate today = wallclock::today();
    dtpStart->setDate(QDate(today.year(), 1, 1));
    dtpEnd->setDate(today);
    // Called outright, so the check box matches the blank grouping without relying on the combo
    // box to signal a change.
    cboGroupBY1Change();
}

void TfrmTurnOver::cboGroupBY1Change()
{
    // Hiding the box leaves its tick as it was, which is why cmdRunClick tests the caption as well
    // as the tick.
    chkCurrentClass->setVisible(!cboGroupBY1->currentText().isEmpty());
}

void TfrmTurnOver::cmdRunClick()
{
    using namespace KESTRUM_UNITY_ID;
    const QDate start = dtpStart->date();
    const QDate end = dtpEnd->date();
    const QString caption = cboGroupBY1->currentText();
    QString field;
    QStringList values;
    QStringList classes;
    // Classes are gathered only for a grouped run with the box ticked. With A, B and C listed and
    // B unticked, the list is A and C. With no class ticked it stays empty, the same as without a
    // restriction.
    if (!caption.isEmpty() && chkCurrentClass->isChecked()) {
        for (int r = 0; r < grdClass->rowCount(); ++r) {
            if (CheckCellText(grdClass, r, 1) == QLatin1String("Y"))
                classes << grdClass->item(r, 0)->text();
        }
    }
    // Set on each run, so a run without classes also clears the text left by the one before.
    m_restriction = turnover::ClassRestrictionText(classes);
    // Column 6 has a blank heading until a run names it after the grouping. The grid takes
    // ownership of the new item and deletes the one it replaces.
    grdTurnover->setHorizontalHeaderItem(6, new QTableWidgetItem(caption));
    if (!caption.isEmpty()) {
        field = turnover::GroupingField(dictionary(), caption);
        // When no field is found for the caption, field and values both stay empty, and RunReport
        // gets the same arguments as for a run without grouping.
        if (!field.isEmpty())
            values = turnover::GroupingValues(employee(), field, classes);
    }
    // Emptied before the report runs, so an exception from it leaves a blank grid and not the
    // figures of an earlier range.
    grdTurnover->setRowCount(0);
    const QList<turnover::ReportRow> rows = turnover::RunReport(employee(), start, end, cboStep->currentIndex() == 1, field, values, classes);
    for (const turnover::ReportRow &r : rows)
        AppendGridRow(grdTurnover, r.cells);
    // The whole period's row is bold: bolded before the columns are sized, so it is not cut.
    if (grdTurnover->rowCount() > 0)
        SetRowBold(grdTurnover, grdTurnover->rowCount() - 1, 6);
    grdTurnover->resizeColumnsToContents();
    if (!values.isEmpty())
        grdTurnover->setColumnWidth(6, qMax(150, grdTurnover->columnWidth(6)));
    pgcTurnover->setCurrentWidget(tbsTurnover);
    // The leavers follow the same range and classes as the report, but neither the step nor the
    // grouping.
    grdEmp->setRowCount(0);
    for (const QStringList &leaver : turnover::ListLeavers(employee(), start, end, classes, turnover::ReasonField()))
        AppendGridRow(grdEmp, leaver);
    grdEmp->resizeColumnsToContents();
}

void TfrmTurnOver::SaveGridToExcel(QTableWidget *grid)
{
    IniFile settings(paths::join(paths::windowsDir(), QStringLiteral("dravolt.ini")));
    // The section is the window's object name and not the grid's, so both grids share one set of
    // remembered values, and renaming the object would lose them.
    const QString section = objectName();
    TfrmExcel dialog(this);
    // The dialog gets the grid itself and nothing is exported here; this method only fills in the
    // choices and remembers them.
    dialog.Grid = grid;
    dialog.edtFile->setText(settings.readString(section, QStringLiteral("FileName"), paths::drivePath(QStringLiteral("c:\\Export.xls"))));
    dialog.cbxHeader->setChecked(settings.readBool(section, QStringLiteral("header"), false));
    dialog.sprow->setValue(settings.readInteger(section, QStringLiteral("row"), 1));
    dialog.cboCol->setCurrentIndex(settings.readInteger(section, QStringLiteral("col"), 0));
    // Leaving without accepting returns before the writes, so the values remembered earlier stay.
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings.writeString(section, QStringLiteral("filename"), dialog.edtFile->text());
    settings.writeBool(section, QStringLiteral("header"), dialog.cbxHeader->isChecked());
    settings.writeInteger(section, QStringLiteral("row"), dialog.sprow->value());
    settings.writeInteger(section, QStringLiteral("col"), dialog.cboCol->currentIndex());
}
