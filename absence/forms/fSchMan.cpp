/*
 * Lets the user assign employees to absence schemes, report on period and rolling schemes, and
 * work with their saved historical periods. The constructor builds three tabs and ends with
 * LoadEmployees, which fills the employee grid, both scheme lists and a hidden snapshot grid;
 * saving then applies just the cells that differ from the snapshot. Period commands look up the
 * chosen scheme's id afresh, while rolling commands work from LastRolling, so BuildRollingReport
 * has to run before absences, a calculation or a history save can use it. Apart from Exit, the
 * buttons run their work through TfrmBaseBlank::runCommand. The calculations and database changes
 * are left to functions called from here.
 */
#include "fSchMan.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "DBDateEdit.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "fAbsDialogs.h"
#include "fAbsEOY.h"
#include "forms/fEmail.h"
#include "fRepTrnMatrix.h"
#include "fSavHis.h"
#include "fabsCalc.h"
#include "forms/Progress.h"
#include "forms/fBaseBlk.h"
#include "forms/uGridPrint.h"
#include "forms/uSharedForms.h"
#include "logfile.h"
#include "uAbsScheme.h"
#include "uLeave.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A scheme column's cell holds "Y" or "N" behind its check box; the box alone is shown.
class CheckOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning nothing hides the letter on screen only; the item's text stays, and PendingChanges
    // compares that text.
    QString displayText(const QVariant &, const QLocale &) const override { return {}; }
};

// One delegate serves all scheme columns of a grid, also after a reload. setItemDelegateForColumn
// does not take ownership, so the grid is made the parent and deletes it.
QStyledItemDelegate *checkOnly(QTableWidget *grid)
{
    // The view has a default delegate of the same base class as its child, so the object name is
    // what tells this one apart. CheckOnlyDelegate has no Q_OBJECT, hence the search by the base
    // type.
    auto *delegate = grid->findChild<QStyledItemDelegate *>(QStringLiteral("checkOnly"), Qt::FindDirectChildrenOnly);
    if (!delegate) {
        delegate = new CheckOnlyDelegate(grid);
        delegate->setObjectName(QStringLiteral("checkOnly"));
    }
    return delegate;
}

// The Print buttons and cmdPrinterSettingsClick pass this same section name, so the settings
// edited are those the prints refer to.
const QString printSection = QStringLiteral("frmSchman");

void info(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

QString number(double v)
{
    return QString::number(v, 'f', 2);
}

// A table cell that was never set has no item; it reads as empty text here instead of being
// dereferenced.
QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The progress window of a loop: caption, maximum, one step per item.
struct Progress
{
    // The form already exists when this body runs, because its member initialiser is carried out
    // first.
    Progress(const QString &caption, int maximum)
    {
        form->setWindowTitle(caption);
        form->lblCaption->setText(caption);
        // A progress bar whose limits are both 0 shows a busy indicator, so an empty list still
        // gets a maximum of 1.
        form->Meter->setMaximum(std::max(maximum, 1));
        form->show();
        // The caller's loop keeps control from the event loop, so the window is only painted if
        // events are handled here and after each step.
        QCoreApplication::processEvents();
    }
    void step(const QString &item)
    {
        form->lblCaption->setText(item);
        form->StepIt();
        QCoreApplication::processEvents();
    }
    // Owned by the Progress object, so the window goes away when that leaves scope, on an early
    // return or an exception too.
    std::unique_ptr<TfrmProgress> form = std::make_unique<TfrmProgress>();
};

// Wires a Print and an Excel button to one grid. `owner` is the context object that ends the
// connections with the dialog; the grid is captured as a bare pointer and must therefore live as
// long as the owner.
void gridButtonsFor(QPushButton *print, QPushButton *excel, QTableWidget *grid, QObject *owner)
{
    QObject::connect(print, &QPushButton::clicked, owner,
                     [grid] { TfrmBaseBlank::runCommand([grid] { PrintGrid(grid, printSection); }); });
    QObject::connect(excel, &QPushButton::clicked, owner, [grid] { TfrmBaseBlank::runCommand([grid] { ExportGridToExcel(grid); }); });
}

QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    // Created without a parent: the caller must hand the row to addLayout, which takes ownership.
    // The buttons remain children of their page.
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    // The stretch pushes the buttons to the left; a widget added to the row afterwards, as the
    // Employees tab does with chkAltEmail, ends up at the right edge.
    row->addStretch(1);
    return row;
}

} } // namespace KESTRUM_UNITY_ID

TfrmSchMan::TfrmSchMan(QWidget *parent)
    : QDialog(parent)
{
    using KESTRUM_UNITY_ID::buttonRow;
    // The order below matters: the report fields are read before the headers that name them, and
    // the employees are loaded only after every grid and list exists.
    setObjectName(QStringLiteral("frmSchMan"));
    setWindowTitle(QStringLiteral("Absence Scheme Manager"));
    auto *layout = new QVBoxLayout(this);
    auto *banner = widgets::label(this, "lblBanner",
                                  QStringLiteral("Absence Schemes Manager - Apply the appropriate Absence Scheme(s) to your employees. "
                                                 "You may also run your Absence Reports here. "));
    banner->setWordWrap(true);
    layout->addWidget(banner);
    pgcMain = widgets::make<QTabWidget>(this, "pgcMain");
    layout->addWidget(pgcMain, 1);
    tbsEmp = widgets::tabPage(pgcMain, "tbsEmp", QStringLiteral("Employees"));
    tbsPeriod = widgets::tabPage(pgcMain, "tbsPeriod", QStringLiteral("Period Schemes"));
    xpTabSheet2 = widgets::tabPage(pgcMain, "xpTabSheet2", QStringLiteral("Rolling Period Schemes"));

    // Read once for the dialog's lifetime. The two fields fill columns 3 and 4 of the grids and
    // are passed on to each report query, so headers and values stay in agreement.
    ReportFields = ReadSchemeReportFields();
    QString caption1 = TableFieldCaption(QStringLiteral("master"), ReportFields.field1);
    QString caption2 = TableFieldCaption(QStringLiteral("master"), ReportFields.field2);
    // A field without a caption of its own is headed by its field name, so neither column is left
    // blank.
    if (caption1.isEmpty())
        caption1 = ReportFields.field1;
    if (caption2.isEmpty())
        caption2 = ReportFields.field2;
    // These five person columns, 0 to 4, open each of the grids. That is why scheme columns and
    // report figures start at column 5 throughout.
    const QStringList people{QStringLiteral("Emp. Num"), QStringLiteral("Forename"), QStringLiteral("Surname"), caption1, caption2};

    // --- Employees
    {
        auto *l = new QVBoxLayout(tbsEmp);
        grdEmp = widgets::make<QTableWidget>(tbsEmp, "grdEmp");
        // Just the person columns; LoadEmployees appends one column per scheme.
        grdEmp->setColumnCount(5);
        grdEmp->setHorizontalHeaderLabels(people);
        grdEmp->verticalHeader()->hide();
        grdEmp->setContextMenuPolicy(Qt::CustomContextMenu);
        // Hidden and in no layout: it only stores the cell texts as last loaded or saved, for
        // PendingChanges to compare with.
        grdChanges = widgets::make<QTableWidget>(tbsEmp, "grdChanges");
        grdChanges->hide();
        l->addWidget(grdEmp, 1);
        cmdSaveChanges = widgets::pushButton(tbsEmp, "cmdSaveChanges", QStringLiteral("Save Changes"));
        chkAltEmail = widgets::checkBox(tbsEmp, "chkAltEmail", QStringLiteral("Alternative Email Format"));
        auto *row = buttonRow({cmdSaveChanges});
        row->addWidget(chkAltEmail);
        l->addLayout(row);
        popEmp = new QMenu(this);
        popEmp->setObjectName(QStringLiteral("popEmp"));
        mnuSelectAll = popEmp->addAction(QStringLiteral("Select All"));
        mnuSelectAll->setObjectName(QStringLiteral("mnuSelectAll"));
        mnuDeselectAll = popEmp->addAction(QStringLiteral("Deselect All"));
        mnuDeselectAll->setObjectName(QStringLiteral("mnuDeselectAll"));
        // The column is remembered here because the menu's actions fire later and carry no
        // position. A click beyond the last column gives -1, which SelectColumn ignores.
        connect(grdEmp, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            m_rightClickedColumn = grdEmp->columnAt(pos.x());
            popEmp->popup(grdEmp->viewport()->mapToGlobal(pos));
        });
        connect(mnuSelectAll, &QAction::triggered, this, [this] { SelectColumn(m_rightClickedColumn, true); });
        connect(mnuDeselectAll, &QAction::triggered, this, [this] { SelectColumn(m_rightClickedColumn, false); });
        connect(cmdSaveChanges, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdSaveChangesClick(); }); });
        // Keeps the text in step with the check box, since saving compares texts. Ticking an "N"
        // cell sets "Y", which raises this signal once more; the second time the texts agree and
        // the handler stops.
        connect(grdEmp, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
            // Person columns have no check box, so their text must not be replaced by a letter.
            if (item->column() < 5)
                return;
            const QString text = item->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
            if (item->text() != text)
                item->setText(text);
        });
    }

    // --- Period schemes
    const QStringList periodHeaders = people + QStringList{QStringLiteral("Extra"), QStringLiteral("C.F."), QStringLiteral("Allow."),
                                                           QStringLiteral("Taken"), QStringLiteral("Rem."), QStringLiteral("Type")};
    {
        auto *l = new QVBoxLayout(tbsPeriod);
        auto *top = new QHBoxLayout;
        cboPeriodScheme = widgets::make<QComboBox>(tbsPeriod, "cboPeriodScheme");
        cboPeriodScheme->setMinimumWidth(240);
        top->addWidget(widgets::label(tbsPeriod, "lblPeriodScheme", QStringLiteral("Scheme")));
        top->addWidget(cboPeriodScheme);
        top->addStretch(1);
        l->addLayout(top);
        pgcPeriod = widgets::make<QTabWidget>(tbsPeriod, "pgcPeriod");
        l->addWidget(pgcPeriod, 1);
        QWidget *employees = widgets::tabPage(pgcPeriod, "tbsPeriodEmployees", QStringLiteral("Employees"));
        QWidget *historical = widgets::tabPage(pgcPeriod, "tbsPeriodHistorical", QStringLiteral("Historical"));
        auto *el = new QVBoxLayout(employees);
        lblDates = widgets::label(employees, "lblDates", QString());
        el->addWidget(lblDates);
        // Columns after the person's five: 5 Extra, 6 C.F., 7 Allow., 8 Taken, 9 Rem., 10 Type.
        // fillReportGrid writes in this order and cmdEditInfoClick addresses columns 5 to 9 by
        // number, so a new column means changing all three.
        grdPeriod = widgets::readOnlyTable(employees, "grdPeriod", periodHeaders);
        grdPeriod->setSelectionBehavior(QAbstractItemView::SelectRows);
        el->addWidget(grdPeriod, 1);
        cmdPeriodPrint = widgets::pushButton(employees, "cmdPeriodPrint", QStringLiteral("Print"));
        cmdPeriodExcel = widgets::pushButton(employees, "cmdPeriodExcel", QStringLiteral("Send to Excel"));
        cmdEndOfPeriod = widgets::pushButton(employees, "cmdEndOfPeriod", QStringLiteral("End of Period"));
        cmdRecalculate = widgets::pushButton(employees, "cmdRecalculate", QStringLiteral("Recalculate"));
        cmdPeriodShowAbs = widgets::pushButton(employees, "cmdPeriodShowAbs", QStringLiteral("Show Absences"));
        cmdEditInfo = widgets::pushButton(employees, "cmdEditInfo", QStringLiteral("Edit Information"));
        el->addLayout(buttonRow({cmdPeriodPrint, cmdPeriodExcel, cmdEndOfPeriod, cmdRecalculate, cmdPeriodShowAbs, cmdEditInfo}));
        auto *hl = new QVBoxLayout(historical);
        auto *histTop = new QHBoxLayout;
        cboPeriodHist = widgets::make<QComboBox>(historical, "cboPeriodHist");
        cboPeriodHist->setMinimumWidth(240);
        histTop->addWidget(widgets::label(historical, "lblPeriodHist", QStringLiteral("Please Select a Period to View")));
        histTop->addWidget(cboPeriodHist);
        histTop->addStretch(1);
        hl->addLayout(histTop);
        grdHistPeriod = widgets::readOnlyTable(historical, "grdHistPeriod", periodHeaders);
        hl->addWidget(grdHistPeriod, 1);
        cmdHistPeriodExcel = widgets::pushButton(historical, "cmdHistPeriodExcel", QStringLiteral("Send to Excel"));
        cmdHistPeriodPrint = widgets::pushButton(historical, "cmdHistPeriodPrint", QStringLiteral("Print"));
        hl->addLayout(buttonRow({cmdHistPeriodExcel, cmdHistPeriodPrint}));
        // The Print button comes before the Excel button in the arguments, whatever their order on
        // screen; both are QPushButton pointers, so the compiler would not notice a swap.
        KESTRUM_UNITY_ID::gridButtonsFor(cmdPeriodPrint, cmdPeriodExcel, grdPeriod, this);
        KESTRUM_UNITY_ID::gridButtonsFor(cmdHistPeriodPrint, cmdHistPeriodExcel, grdHistPeriod, this);
        // `activated` fires for a choice made by the user, not for setCurrentIndex or clear, so
        // refilling a list in code does not start its command.
        connect(cboPeriodScheme, qOverload<int>(&QComboBox::activated), this,
                [this] { TfrmBaseBlank::runCommand([this] { ShowPeriodScheme(); }); });
        connect(cboPeriodHist, qOverload<int>(&QComboBox::activated), this,
                [this] { TfrmBaseBlank::runCommand([this] { ShowPeriodHistory(); }); });
        connect(cmdEndOfPeriod, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdEndOfPeriodClick(); }); });
        connect(cmdRecalculate, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdRecalculateClick(); }); });
        connect(cmdPeriodShowAbs, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdPeriodShowAbsClick(); }); });
        connect(cmdEditInfo, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdEditInfoClick(); }); });
    }

    // --- Rolling period schemes
    {
        auto *l = new QVBoxLayout(xpTabSheet2);
        auto *top = new QHBoxLayout;
        cboRolling = widgets::make<QComboBox>(xpTabSheet2, "cboRolling");
        cboRolling->setMinimumWidth(200);
        dtpRolling = widgets::make<DBDateEdit>(xpTabSheet2, "dtpRolling");
        dtpRolling->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dtpRolling->setCalendarPopup(true);
        dtpRolling->setDate(wallclock::today());
        cmdBuildReport = widgets::pushButton(xpTabSheet2, "cmdBuildReport", QStringLiteral("Build Report"));
        cmdBuildMatrix = widgets::pushButton(xpTabSheet2, "cmdBuildMatrix", QStringLiteral("Build Matrix Report"));
        top->addWidget(widgets::label(xpTabSheet2, "lblRolling", QStringLiteral("Scheme")));
        top->addWidget(cboRolling);
        top->addWidget(widgets::label(xpTabSheet2, "lblRollingDate", QStringLiteral("Please Select the Date ")));
        top->addWidget(dtpRolling);
        top->addWidget(cmdBuildReport);
        top->addWidget(cmdBuildMatrix);
        top->addStretch(1);
        l->addLayout(top);
        pgcRolling = widgets::make<QTabWidget>(xpTabSheet2, "pgcRolling");
        l->addWidget(pgcRolling, 1);
        QWidget *current = widgets::tabPage(pgcRolling, "tbsRollCurrent", QStringLiteral("Current"));
        QWidget *historical = widgets::tabPage(pgcRolling, "tbsRollHistorical", QStringLiteral("Historical"));
        auto *cl = new QVBoxLayout(current);
        lblHistDates = widgets::label(current, "lblHistDates", QString());
        cl->addWidget(lblHistDates);
        // Without Extra and C.F., the figures sit at 5 Allow., 6 Taken and 7 Rem., with Type at 8.
        // cmdBuildMatrixClick takes its first five headers from this grid, and EmailBody takes all
        // of them.
        grdRolling = widgets::readOnlyTable(current, "grdRolling",
                                            people + QStringList{QStringLiteral("Allow."), QStringLiteral("Taken"), QStringLiteral("Rem."),
                                                                 QStringLiteral("Type")});
        grdRolling->setSelectionBehavior(QAbstractItemView::SelectRows);
        cl->addWidget(grdRolling, 1);
        cmdRollShowAbs = widgets::pushButton(current, "cmdRollShowAbs", QStringLiteral("Show Absences"));
        cmdSaveHistorical = widgets::pushButton(current, "cmdSaveHistorical", QStringLiteral("Save to Historical"));
        cmdRollExcel = widgets::pushButton(current, "cmdRollExcel", QStringLiteral("Send to Excel"));
        cmdRollPrint = widgets::pushButton(current, "cmdRollPrint", QStringLiteral("Print"));
        cmdEmail = widgets::pushButton(current, "cmdEmail", QStringLiteral("Email"));
        cmdShowCalc = widgets::pushButton(current, "cmdShowCalc", QStringLiteral("Show Calculation"));
        cl->addLayout(buttonRow({cmdRollShowAbs, cmdSaveHistorical, cmdRollExcel, cmdRollPrint, cmdEmail, cmdShowCalc}));
        auto *hl = new QVBoxLayout(historical);
        auto *histTop = new QHBoxLayout;
        cboHistRolling = widgets::make<QComboBox>(historical, "cboHistRolling");
        cboHistRolling->setMinimumWidth(240);
        histTop->addWidget(widgets::label(historical, "lblHistRolling", QStringLiteral("Please Select a Period to View")));
        histTop->addWidget(cboHistRolling);
        histTop->addStretch(1);
        hl->addLayout(histTop);
        // Here the dates of each saved row stand at 8 and 9 and Type moves to 10, which matches
        // fillReportGrid with withDates set.
        grdHistorical = widgets::readOnlyTable(historical, "grdHistorical",
                                               people + QStringList{QStringLiteral("Allow."), QStringLiteral("Taken"), QStringLiteral("Rem."),
                                                                    QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Type")});
        hl->addWidget(grdHistorical, 1);
        cmdHistRollPrint = widgets::pushButton(historical, "cmdHistRollPrint", QStringLiteral("Print"));
        cmdHistRollExcel = widgets::pushButton(historical, "cmdHistRollExcel", QStringLiteral("Send to Excel"));
        cmdRemove = widgets::pushButton(historical, "cmdRemove", QStringLiteral("Remove"));
        hl->addLayout(buttonRow({cmdHistRollPrint, cmdHistRollExcel, cmdRemove}));
        KESTRUM_UNITY_ID::gridButtonsFor(cmdRollPrint, cmdRollExcel, grdRolling, this);
        KESTRUM_UNITY_ID::gridButtonsFor(cmdHistRollPrint, cmdHistRollExcel, grdHistorical, this);
        // Choosing a scheme refreshes its saved periods only; the Current page keeps the last
        // built report until Build Report is pressed.
        connect(cboRolling, qOverload<int>(&QComboBox::activated), this,
                [this] { TfrmBaseBlank::runCommand([this] { FillRollingHistoryList(); }); });
        connect(cboHistRolling, qOverload<int>(&QComboBox::activated), this,
                [this] { TfrmBaseBlank::runCommand([this] { ShowRollingHistory(); }); });
        connect(cmdBuildReport, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { BuildRollingReport(); }); });
        connect(cmdBuildMatrix, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdBuildMatrixClick(); }); });
        connect(cmdRollShowAbs, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdRollShowAbsClick(); }); });
        connect(cmdSaveHistorical, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdSaveHistoricalClick(); }); });
        connect(cmdEmail, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdEmailClick(); }); });
        connect(cmdShowCalc, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { ShowAbsenceCalculation(); }); });
        connect(cmdRemove, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdRemoveClick(); }); });
    }

    // --- Outside the tabs
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("Exit"));
    cmdUpdatePast = widgets::pushButton(this, "cmdUpdatePast", QStringLiteral("Update Past Absences"));
    cmdPrinterSettings = widgets::pushButton(this, "cmdPrinterSettings", QStringLiteral("Printer Settings"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdUpdatePast);
    bottom->addWidget(cmdPrinterSettings);
    bottom->addStretch(1);
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);
    // Closing a visible QDialog goes through reject() and so through done(), which stores the
    // e-mail layout.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdUpdatePast, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdUpdatePastClick(); }); });
    connect(cmdPrinterSettings, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdPrinterSettingsClick(); }); });

    // The same section and key that done() writes; the standard layout applies while nothing is
    // stored.
    chkAltEmail->setChecked(IniFile(GlobalIniFileName()).readBool(QStringLiteral("AbsScheme"), QStringLiteral("Altemail"), false));
    // Last of the set-up steps that need the controls, as it fills grids and lists from more than
    // one tab.
    LoadEmployees();
    resize(1000, 700);
}

TfrmSchMan::~TfrmSchMan() = default;

void TfrmSchMan::done(int result)
{
    // However the form ends (Exit, the close button, Escape), the e-mail layout is kept.
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("AbsScheme"), QStringLiteral("Altemail"), chkAltEmail->isChecked());
    QDialog::done(result);
}

// --- Employees ----------------------------------------------------------------------------------

void TfrmSchMan::LoadEmployees()
{
    // Filling the grid must not be taken for ticking, so the itemChanged handler is silenced until
    // this method returns. Only the grid's own signals are blocked; it still follows its model.
    const QSignalBlocker blocker(grdEmp);
    // Entry s of SchemeColumns is the scheme behind grid column 5 + s. The two have to be emptied
    // and rebuilt together, or a tick would be saved for another scheme.
    SchemeColumns.clear();
    grdEmp->setRowCount(0);
    // Cutting back to five columns drops the scheme columns of an earlier load.
    grdEmp->setColumnCount(5);
    cboPeriodScheme->clear();
    cboRolling->clear();
    for (const AbsenceSchemeEntry &s : ListAbsenceSchemes()) {
        // The count before the insertion is the new column's index: the first scheme gets 5, the
        // second 6.
        const int c = grdEmp->columnCount();
        grdEmp->insertColumn(c);
        grdEmp->setHorizontalHeaderItem(c, new QTableWidgetItem(s.name));
        grdEmp->setItemDelegateForColumn(c, KESTRUM_UNITY_ID::checkOnly(grdEmp));
        // Appended in the same pass as the column, which keeps the 5 + s relation: the third
        // scheme is entry 2 and column 7.
        SchemeColumns << s.id;
        (s.rolling ? cboRolling : cboPeriodScheme)->addItem(s.name);
    }
    // A combo box selects its first entry when filled, so the selection is cleared; the user has
    // to choose a scheme, and until then PeriodSchemeId gives 0.
    cboPeriodScheme->setCurrentIndex(-1);
    cboRolling->setCurrentIndex(-1);
    // The employee list as the program has it (its group and filter apply).
    ResultSet people;
    // Without a current list or its database the result stays empty and the grid simply has no
    // rows.
    if (Query *list = CurrentEmployeeMaster(); list && list->database()) {
        // The list's SQL is run again with its present parameter values into a separate result,
        // rather than by stepping through the shared query.
        QVariantMap params;
        for (const Param &p : list->params())
            params.insert(p.name(), p.value());
        people = list->database()->select(list->sql(), params);
    }
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Checking Employees"), int(people.rows.size()));
    // Pairs of staff number and scheme id, fetched once before the loops, so that no cell needs a
    // query of its own.
    const QList<QPair<QString, int>> assigned = AssignedSchemes();
    grdEmp->setRowCount(int(people.rows.size()));
    // A report field may be empty or absent from the employee list; its cells are then blank.
    // Trimming also matters for the staff number, which is compared exactly with the assigned
    // pairs below.
    const auto text = [&](int row, const QString &column) {
        return column.isEmpty() || people.columnIndex(column) < 0 ? QString() : people.value(row, column).toString().trimmed();
    };
    for (int i = 0; i < people.rows.size(); ++i) {
        const QString staffNo = text(i, QStringLiteral("staffno"));
        progress.step(staffNo);
        const QString cells[] = {staffNo, text(i, QStringLiteral("forenames")), text(i, QStringLiteral("surname")), text(i, ReportFields.field1),
                                 text(i, ReportFields.field2)};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Leaving out ItemIsEditable makes the person columns read-only.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grdEmp->setItem(i, c, item);
        }
        for (int s = 0; s < SchemeColumns.size(); ++s) {
            const bool member = assigned.contains(qMakePair(staffNo, SchemeColumns.at(s)));
            // Text and check state are both set here because the handler that normally keeps them
            // in step is blocked.
            auto *item = new QTableWidgetItem(member ? QStringLiteral("Y") : QStringLiteral("N"));
            // The box can be ticked but the text not typed over, so the cell can hold nothing but
            // "Y" or "N".
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
            grdEmp->setItem(i, 5 + s, item);
        }
    }
    // The snapshot the save compares with.
    grdChanges->setRowCount(grdEmp->rowCount());
    // Same size as the employee grid, person columns included. Each cell gets an item, even for an
    // empty text, because cmdSaveChangesClick later writes to these items without a null check.
    grdChanges->setColumnCount(grdEmp->columnCount());
    for (int r = 0; r < grdEmp->rowCount(); ++r)
        for (int c = 0; c < grdEmp->columnCount(); ++c)
            grdChanges->setItem(r, c, new QTableWidgetItem(KESTRUM_UNITY_ID::cell(grdEmp, r, c)));
}

// Compares the grid with the snapshot instead of recording clicks, so a box ticked and then
// cleared again yields no change. A cell gone from "N" to "Y" gives an assignment with true, from
// "Y" to "N" one with false.
QList<AssignmentChange> TfrmSchMan::PendingChanges() const
{
    QList<AssignmentChange> changes;
    // With schemes in the outer loop the changes come out grouped by scheme, and the progress text
    // of a save stays on one scheme before it moves on.
    for (int s = 0; s < SchemeColumns.size(); ++s)
        for (int r = 0; r < grdEmp->rowCount(); ++r) {
            const QString now = KESTRUM_UNITY_ID::cell(grdEmp, r, 5 + s);
            if (now != KESTRUM_UNITY_ID::cell(grdChanges, r, 5 + s))
                changes << AssignmentChange{KESTRUM_UNITY_ID::cell(grdEmp, r, 0), SchemeColumns.at(s), now == QLatin1String("Y")};
        }
    return changes;
}

void TfrmSchMan::cmdSaveChangesClick()
{
    // Collected before anything is written; the snapshot is brought up to date only at the end.
    // Should the update throw, the snapshot is untouched and the same changes are still pending.
    const QList<AssignmentChange> changes = PendingChanges();
    // Sized by the number of cells, the most that could change: 4 schemes and 50 employees give
    // 200.
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Updating employees"), int(SchemeColumns.size()) * grdEmp->rowCount());
    ApplyAssignmentChanges(RequireChangeLog(), changes, [&](const AssignmentChange &c) {
        // From scheme id back to its column header; an id that is not among the columns shows no
        // name.
        const int s = int(SchemeColumns.indexOf(c.schemeId));
        progress.step(QStringLiteral("Updating ") + (s >= 0 ? grdEmp->horizontalHeaderItem(5 + s)->text() : QString()));
    });
    // The saved state becomes the new baseline, so a second save finds no differences.
    for (int r = 0; r < grdEmp->rowCount(); ++r)
        for (int c = 0; c < grdEmp->columnCount(); ++c)
            grdChanges->item(r, c)->setText(KESTRUM_UNITY_ID::cell(grdEmp, r, c));
}

void TfrmSchMan::SelectColumn(int column, bool select)
{
    // Covers the -1 of a click outside the columns as well as the five person columns, which have
    // no boxes to set.
    if (column < 5 || column >= grdEmp->columnCount())
        return;
    // Each setCheckState raises itemChanged, whose handler changes the letter. Nothing reaches the
    // database before Save Changes.
    for (int r = 0; r < grdEmp->rowCount(); ++r)
        if (QTableWidgetItem *item = grdEmp->item(r, column))
            item->setCheckState(select ? Qt::Checked : Qt::Unchecked);
}

// --- Period schemes -----------------------------------------------------------------------------

int TfrmSchMan::PeriodSchemeId() const
{
    // 0 means that no scheme is chosen, or that the lookup gave nothing usable as a number.
    // Callers treat it as "none", so a real scheme must not have the id 0.
    return cboPeriodScheme->currentIndex() < 0 ? 0 : SchemeIdByName(cboPeriodScheme->currentText()).toInt();
}

bool TfrmSchMan::requirePeriodScheme()
{
    // The period commands call this first and leave at once on false; the user has been told by
    // then.
    if (PeriodSchemeId() != 0)
        return true;
    KESTRUM_UNITY_ID::info(QStringLiteral("Please select a scheme"));
    return false;
}

void TfrmSchMan::fillReportGrid(QTableWidget *grid, const QList<SchemeReportRow> &rows, bool withExtra, bool withDates)
{
    // The flags must fit the headers of the grid passed in. Period grids use withExtra: 5 + 2 + 3
    // + 1 = 11 columns. The rolling report uses neither and has 9; the rolling history uses
    // withDates and has 5 + 3 + 2 + 1 = 11.
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SchemeReportRow &r = rows.at(i);
        QStringList cells{r.staffNo, r.forenames, r.surname, r.field1, r.field2};
        if (withExtra)
            cells << KESTRUM_UNITY_ID::number(r.extra) << KESTRUM_UNITY_ID::number(r.carried);
        cells << KESTRUM_UNITY_ID::number(r.allowance) << KESTRUM_UNITY_ID::number(r.taken) << KESTRUM_UNITY_ID::number(r.remaining);
        if (withDates)
            cells << r.start.toString(QStringLiteral("dd/MM/yyyy")) << r.end.toString(QStringLiteral("dd/MM/yyyy"));
        // Type comes last whichever flags are set, so its column index differs from grid to grid.
        cells << r.type;
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    grid->resizeColumnsToContents();
}

void TfrmSchMan::ShowPeriodScheme()
{
    // Also serves as the refresh after a recalculation or an end of period. With id 0 it empties
    // the grid and the list of periods.
    const int id = PeriodSchemeId();
    // Read before the members, because the scheme's unit goes into their query.
    const SchemeDates scheme = ReadSchemeDates(id);
    fillReportGrid(grdPeriod, id ? SchemeMembers(id, ReportFields, scheme.unit) : QList<SchemeReportRow>(), true, false);
    // Saved periods belong to one scheme, so the list is refilled, left without a selection, and
    // the rows of the period shown before are removed.
    cboPeriodHist->clear();
    cboPeriodHist->addItems(id ? HistoricalNames(id) : QStringList());
    cboPeriodHist->setCurrentIndex(-1);
    grdHistPeriod->setRowCount(0);
    // An unknown scheme clears the label, so the dates of the previous one do not linger.
    lblDates->setText(scheme.found ? QStringLiteral("This Scheme runs from ") + scheme.start.date().toString(QStringLiteral("dd/MM/yyyy"))
                                         + QStringLiteral(" to ") + scheme.end.date().toString(QStringLiteral("dd/MM/yyyy"))
                                   : QString());
}

void TfrmSchMan::ShowPeriodHistory()
{
    const int id = PeriodSchemeId();
    // Stays empty unless both a scheme and a period are chosen, and filling the grid with no rows
    // then clears it.
    QList<SchemeReportRow> rows;
    if (id && cboPeriodHist->currentIndex() >= 0)
        rows = HistoricalRows(id, cboPeriodHist->currentText(), ReportFields);
    fillReportGrid(grdHistPeriod, rows, true, false);
}

void TfrmSchMan::cmdEditInfoClick()
{
    if (!requirePeriodScheme())
        return;
    // currentRow is -1 when no row is current; the command then ends without a message.
    const int row = grdPeriod->currentRow();
    if (row < 0)
        return;
    TfrmedtAbsSch dialog(this);
    // Columns 5 and 6 are Extra and C.F. The dialog starts from the texts on screen, which have
    // two decimals.
    dialog.edtExtra->setText(KESTRUM_UNITY_ID::cell(grdPeriod, row, 5));
    dialog.edtCF->setText(KESTRUM_UNITY_ID::cell(grdPeriod, row, 6));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString staffNo = KESTRUM_UNITY_ID::cell(grdPeriod, row, 0);
    const int id = PeriodSchemeId();
    SetExtraAndCarryForward(RequireChangeLog(), staffNo, id, dialog.edtExtra->text().toDouble(), dialog.edtCF->text().toDouble());
    // The figures are read back because the allowance and remainder may follow from the two values
    // entered. Only this row is rewritten, in columns 5 to 9, which leaves the selection where it
    // was.
    for (const SchemeReportRow &r : SchemeMembers(id, ReportFields))
        if (r.staffNo == staffNo) {
            const double values[] = {r.extra, r.carried, r.allowance, r.taken, r.remaining};
            for (int c = 0; c < 5; ++c)
                grdPeriod->item(row, 5 + c)->setText(KESTRUM_UNITY_ID::number(values[c]));
        }
}

void TfrmSchMan::cmdRecalculateClick()
{
    if (!requirePeriodScheme())
        return;
    const int id = PeriodSchemeId();
    // One step for each employee in the grid, as the loop below goes through the rows shown.
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Re-calculating Totals"), grdPeriod->rowCount());
    for (int r = 0; r < grdPeriod->rowCount(); ++r) {
        progress.step(KESTRUM_UNITY_ID::cell(grdPeriod, r, 0) + QStringLiteral(" - ") + KESTRUM_UNITY_ID::cell(grdPeriod, r, 1)
                      + QLatin1Char(' ') + KESTRUM_UNITY_ID::cell(grdPeriod, r, 2));
        // The staff number in column 0 is the key; the forename and surname serve the progress
        // text only.
        RecalculateScheme(KESTRUM_UNITY_ID::cell(grdPeriod, r, 0), id);
    }
    // The grid still holds the totals from before the loop, so the scheme is loaded again.
    ShowPeriodScheme();
}

void TfrmSchMan::cmdEndOfPeriodClick()
{
    if (!requirePeriodScheme())
        return;
    const SchemeDates scheme = ReadSchemeDates(PeriodSchemeId());
    // Compares date and time, not just the day. The question appears only while the period is
    // still running; once the end has been reached the wizard opens directly.
    if (wallclock::now() < scheme.end
        && DialogService::instance().messageBox(
               QStringLiteral("Kestrum"),
               QStringLiteral("Today is before the end of the period for this scheme, are you sure you wish to run the end of Period?"),
               DialogService::Question, DialogService::Yes | DialogService::No)
               != DialogService::Yes)
        return;
    // The wizard is given the scheme's name rather than its id. Cancelling it leaves before any
    // recalculation.
    TfrmAbsEOY wizard(cboPeriodScheme->currentText(), this);
    if (wizard.exec() != QDialog::Accepted)
        return;
    // The members' totals for the new period.
    const int id = PeriodSchemeId();
    // The members are listed after the wizard has finished, not taken from the grid, whose rows
    // date from before it.
    for (const SchemeReportRow &r : SchemeMembers(id, ReportFields))
        RecalculateScheme(r.staffNo, id);
    // The grid, the list of saved periods and the dates label were all filled before the wizard
    // ran, so all three are loaded again.
    ShowPeriodScheme();
}

void TfrmSchMan::ShowAbsences(const QString &staffNo, const QString &name, int schemeId, const QDate &start, const QDate &end)
{
    // Both tabs end up here, each with its own scheme and dates, so the check for a missing scheme
    // is made here too.
    if (!schemeId) {
        KESTRUM_UNITY_ID::info(QStringLiteral("Please select a scheme"));
        return;
    }
    TfrmShowAbs dialog(this);
    dialog.setWindowTitle(QStringLiteral("Show Absences for ") + staffNo + QStringLiteral(" - ") + name);
    const QString captions[] = {TableFieldCaption(QStringLiteral("absence"), QStringLiteral("aabstype")),
                                TableFieldCaption(QStringLiteral("absence"), QStringLiteral("ACategory")),
                                TableFieldCaption(QStringLiteral("absence"), QStringLiteral("AReason"))};
    // The three captions go to columns 2 to 4, after the start and end dates. An empty caption
    // leaves the dialog's own header in place.
    for (int i = 0; i < 3; ++i)
        if (!captions[i].isEmpty())
            dialog.grdAbs->setHorizontalHeaderItem(2 + i, new QTableWidgetItem(captions[i]));
    // The values follow the grid's column order: start, end, type, category, reason, amount, used.
    // Amounts are shown unrounded to two places, unlike the report grids.
    for (const SchemeAbsence &a : SchemeAbsences(staffNo, schemeId, start, end))
        dialog.AddAbsence({a.start.toString(QStringLiteral("dd/MM/yyyy")), a.end.toString(QStringLiteral("dd/MM/yyyy")), a.type, a.category,
                           a.reason, QString::number(a.amount), QString::number(a.used)});
    dialog.exec();
}

void TfrmSchMan::cmdPeriodShowAbsClick()
{
    if (!requirePeriodScheme())
        return;
    const int row = grdPeriod->currentRow();
    if (row < 0)
        return;
    // The period comes from the scheme itself; the rolling counterpart has to take it from the
    // last built report.
    const SchemeDates scheme = ReadSchemeDates(PeriodSchemeId());
    ShowAbsences(KESTRUM_UNITY_ID::cell(grdPeriod, row, 0),
                 KESTRUM_UNITY_ID::cell(grdPeriod, row, 1) + QLatin1Char(' ') + KESTRUM_UNITY_ID::cell(grdPeriod, row, 2), PeriodSchemeId(),
                 scheme.start.date(), scheme.end.date());
}

void TfrmSchMan::cmdPrinterSettingsClick()
{
    // The dialog is opened on grdPeriod, but the section is shared by the Print buttons of all
    // four report grids.
    EditGridPrintSettings(grdPeriod, KESTRUM_UNITY_ID::printSection);
}

// --- Rolling period schemes ---------------------------------------------------------------------

void TfrmSchMan::BuildRollingReport()
{
    // No selection gives an empty name; whether a scheme was located is judged from report.found
    // below.
    const QString name = cboRolling->currentIndex() < 0 ? QString() : cboRolling->currentText();
    // The number of rows is not known before the build, so the changing employee name is what
    // shows progress.
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Getting details"), 1);
    RollingReport report = BuildRollingRows(name, dtpRolling->date(), ReportFields, [&](const SchemeReportRow &r) {
        progress.step(r.forenames + QLatin1Char(' ') + r.surname);
    });
    // Stored even when no scheme was found. LastRolling.found is then false, and the commands that
    // depend on it stop instead of using an earlier report.
    LastRolling = report;
    if (!report.found) {
        KESTRUM_UNITY_ID::info(QStringLiteral("Unable to locate scheme"));
        return;
    }
    // Neither extra columns nor dates: the one period that applies to all rows is given in the
    // label instead.
    fillReportGrid(grdRolling, report.rows, false, false);
    FillRollingHistoryList();
    lblHistDates->setText(QStringLiteral("This Scheme runs from ") + report.start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" to ")
                          + report.end.toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmSchMan::FillRollingHistoryList()
{
    // The same rule as PeriodSchemeId, applied to the rolling list: 0 when nothing is selected,
    // and the list of periods then stays empty.
    const int id = cboRolling->currentIndex() < 0 ? 0 : SchemeIdByName(cboRolling->currentText()).toInt();
    cboHistRolling->clear();
    cboHistRolling->addItems(id ? HistoricalNames(id) : QStringList());
    cboHistRolling->setCurrentIndex(-1);
    // The rows shown belonged to a period that is no longer selected.
    grdHistorical->setRowCount(0);
}

void TfrmSchMan::ShowRollingHistory()
{
    const int id = cboRolling->currentIndex() < 0 ? 0 : SchemeIdByName(cboRolling->currentText()).toInt();
    QList<SchemeReportRow> rows;
    // Both a scheme and a period are needed; otherwise the empty list clears the grid.
    if (id && cboHistRolling->currentIndex() >= 0)
        rows = HistoricalRows(id, cboHistRolling->currentText(), ReportFields);
    fillReportGrid(grdHistorical, rows, false, true);
}

void TfrmSchMan::cmdRollShowAbsClick()
{
    const int row = grdRolling->currentRow();
    // One message serves both cases: no current row, and no successfully built report.
    if (row < 0 || !LastRolling.found) {
        KESTRUM_UNITY_ID::info(QStringLiteral("Please select a scheme"));
        return;
    }
    // Scheme and dates come from the report and not from the combo box and date field, which may
    // have been changed since it was built.
    ShowAbsences(KESTRUM_UNITY_ID::cell(grdRolling, row, 0),
                 KESTRUM_UNITY_ID::cell(grdRolling, row, 1) + QLatin1Char(' ') + KESTRUM_UNITY_ID::cell(grdRolling, row, 2),
                 LastRolling.schemeId, LastRolling.start, LastRolling.end);
}

void TfrmSchMan::ShowAbsenceCalculation()
{
    const int row = grdRolling->currentRow();
    TfrmAbsCalc dialog(this);
    // The person is taken from the current row, or left empty without one; the scheme and end date
    // are those of the last report.
    dialog.ShowAbsenceCalculation(row < 0 ? QString() : KESTRUM_UNITY_ID::cell(grdRolling, row, 0), LastRolling.scheme, LastRolling.end);
    // The dialog appears only if that report had found its scheme.
    if (LastRolling.found)
        dialog.showModal();
}

void TfrmSchMan::cmdSaveHistoricalClick()
{
    if (!LastRolling.found || LastRolling.rows.isEmpty())
        return; // nothing built, or an empty report: nothing to save
    TfrmSavHis dialog(this);
    // Only a suggestion made from the scheme and its dates; the text as the user leaves it is the
    // name that gets saved.
    dialog.edtName->setText(HistoricalPeriodName(LastRolling.scheme, LastRolling.start, LastRolling.end));
    if (dialog.exec() != QDialog::Accepted)
        return;
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Saving records"), 1);
    // Saves the rows held in LastRolling, not the cells of the grid, so what is stored matches the
    // dates it was built with.
    SaveRollingHistory(RequireChangeLog(), LastRolling, dialog.edtName->text(), wallclock::today());
    // Makes the new period available on the Historical page, with none selected.
    FillRollingHistoryList();
}

void TfrmSchMan::cmdRemoveClick()
{
    const int id = cboRolling->currentIndex() < 0 ? 0 : SchemeIdByName(cboRolling->currentText()).toInt();
    // Without a scheme and a chosen period there is nothing to remove, so the question is not
    // asked.
    if (!id || cboHistRolling->currentIndex() < 0)
        return;
    if (!dialogs::askYesNo(QStringLiteral("Are you sure? This will remove all record for this historical period.")))
        return;
    // The staff numbers are those of the rows displayed for the period. They have to be gathered
    // before FillRollingHistoryList empties the grid.
    QStringList staff;
    for (int r = 0; r < grdHistorical->rowCount(); ++r)
        staff << KESTRUM_UNITY_ID::cell(grdHistorical, r, 0);
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Deleting records"), 1);
    RemoveHistoricalPeriod(RequireChangeLog(), id, cboHistRolling->currentText(), staff);
    // Drops the removed name from the list and its rows from the grid.
    FillRollingHistoryList();
}

QString TfrmSchMan::EmailSubject() const
{
    // The subject follows the combo box and date field as they stand now, while the body is taken
    // from the grid.
    return QStringLiteral("Email for ") + cboRolling->currentText() + QStringLiteral(" on ") + dtpRolling->date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString TfrmSchMan::EmailBody() const
{
    const bool alternative = chkAltEmail->isChecked();
    // The check box selects the line format for the whole message, the header included, so header
    // and rows are laid out by the same function.
    const auto line = [alternative](const QStringList &cells) { return alternative ? EmailLineAlternative(cells) : EmailLine(cells); };
    QStringList header;
    for (int c = 0; c < grdRolling->columnCount(); ++c)
        header << grdRolling->horizontalHeaderItem(c)->text();
    // The header line comes first, then one line per grid row, each closed in the same way; an
    // empty grid gives the header alone.
    QString body = line(header) + QStringLiteral("\n\r");
    for (int r = 0; r < grdRolling->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grdRolling->columnCount(); ++c)
            cells << KESTRUM_UNITY_ID::cell(grdRolling, r, c);
        body += line(cells) + QStringLiteral("\n\r");
    }
    return body;
}

void TfrmSchMan::cmdEmailClick()
{
    TfrmEmail email(this);
    // Without wrapping, a wide row stays on one line and is reached with the horizontal scroll
    // bar.
    email.memEmail->setLineWrapMode(QPlainTextEdit::NoWrap);
    email.memEmail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    email.memEmail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    email.edtSubject->setText(EmailSubject());
    email.memEmail->setPlainText(EmailBody());
    // Either pointer may be null, in which case the form opens on the page it chooses itself.
    if (email.pgcMain && email.tbsEmail)
        email.pgcMain->setCurrentWidget(email.tbsEmail);
    email.showModal();
}

void TfrmSchMan::cmdBuildMatrixClick()
{
    TfrmSelList selection(this);
    selection.setWindowTitle(QStringLiteral("List of absence schemes"));
    QStringList names;
    // The choice is offered from the rolling list, so the text of a ticked box can be found there
    // again below.
    for (int i = 0; i < cboRolling->count(); ++i)
        names << cboRolling->itemText(i);
    FillSelectionList(&selection, names, names);
    if (selection.exec() != QDialog::Accepted)
        return;
    TfrmRepTrnMatrix matrix(this);
    QStringList headers;
    // The matrix shares the five person headers of the rolling grid, including the two report
    // field captions.
    for (int c = 0; c < 5; ++c)
        headers << grdRolling->horizontalHeaderItem(c)->text();
    QList<QStringList> rows;
    // First column of the next scheme's group of three. The first ticked scheme takes 5 to 7, the
    // second 8 to 10, the third 11 to 13.
    int column = 5;
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Absence scheme report"), int(selection.Boxes().size()));
    for (QCheckBox *box : selection.Boxes()) {
        // Stepped before the check, so boxes left unticked count too and the bar agrees with its
        // maximum.
        progress.step(box->text());
        if (!box->isChecked())
            continue;
        // Three headers for each ticked scheme, with its name over the first. They must be matched
        // by the step of 3 in `column`.
        headers << box->text() << QStringLiteral("Taken") << QStringLiteral("Remaining");
        // BuildRollingReport reads its scheme from the combo box, so this has to come first.
        // Afterwards the Rolling tab and LastRolling are left at the last scheme ticked.
        cboRolling->setCurrentIndex(cboRolling->findText(box->text()));
        BuildRollingReport();
        // Adds this scheme's figures to the rows gathered so far, starting at `column`;
        // LastRolling has just been replaced by the call above.
        MergeIntoMatrix(rows, column, LastRolling.rows);
        column += 3;
    }
    matrix.grdRolling->setColumnCount(int(headers.size()));
    matrix.grdRolling->setHorizontalHeaderLabels(headers);
    matrix.grdRolling->setRowCount(int(rows.size()));
    // Limited by the length of the row as well as by the headers, so a row shorter than the header
    // is not read past its end.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size() && c < headers.size(); ++c)
            matrix.grdRolling->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    matrix.showModal();
}

// --- Outside the tabs ---------------------------------------------------------------------------

void TfrmSchMan::cmdUpdatePastClick()
{
    // The question decides only how the calculation is made. The update runs after either answer,
    // and anything other than Yes means without wte.
    const bool useWte = DialogService::instance().messageBox(QStringLiteral("Kestrum"), QStringLiteral("Do you wish to use wte in this calculation?"),
                                                             DialogService::Question, DialogService::Yes | DialogService::No)
                        == DialogService::Yes;
    // No total is known here, so the bar is not stepped; the callback changes the title and the
    // text instead.
    KESTRUM_UNITY_ID::Progress progress(QStringLiteral("Update Types"), 1);
    // Two callbacks: the first reports progress, the second shows an error together with its
    // statement in a message box.
    UpdatePastAbsences(
        useWte,
        [&](const QString &caption, const QString &item) {
            progress.form->setWindowTitle(caption);
            progress.form->lblCaption->setText(item);
            // Repaints the window while the update holds control, as Progress::step does for the
            // other loops.
            QCoreApplication::processEvents();
        },
        [](const QString &error, const QString &statement) { KESTRUM_UNITY_ID::info(error + QLatin1Char(' ') + statement); });
}
