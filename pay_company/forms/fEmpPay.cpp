/*
 * Lets the user browse, add, edit and delete an employee's pay records, and run a pay update over
 * many employees at once. The controls are bound to one shared pay query. The change handlers
 * write a choice to its fields, then work out hours and pay figures from those fields, and Relabel
 * sets the captions from the boxes. Saving runs its checks in order, lets the base class store the
 * record, then copies the applicable pay to the employee's master row. The global update either
 * hands a batch to globpay::Run or opens a pending insert, which SaveGlobalInsert later copies to
 * the chosen staff.
 */
#include "fEmpPay.h"

#include "Clock.h"
#include "UnityId.h"

#include "Common.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "fDailyHours.h"
#include "fFmlaBuilder.h"
#include "fGlobPay.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fGlobUp.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uEmpPay.h"
#include "uFmlaBuilder.h"
#include "uGlobPay.h"
#include "uMessages.h"
#include "uPayTypes.h"
#include "uSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// The query belongs to the data module dmEmpHst, not to this screen, so its state, its cursor and
// its afterScroll hook outlast the form. dmEmpHst must exist before this is called.
Query &pay()
{
    return dmEmpHst->qryEmpPay;
}

// Handlers test this before they write to a field: a box can also be operated while the record is
// only being browsed, and then just the captions may change.
bool editing()
{
    return pay().state() == dsEdit || pay().state() == dsInsert;
}

// Company details, pay scales and formulas are read through this connection. The employees' own
// pay goes through dmEmpCom->dbsEmp, and the two must not be swapped.
Database &setupDb()
{
    return dmGlobal->dbsGlobalHR;
}

// Serves as the fallback where a grade has no weekly hours of its own. Callers pass it to
// value_or, which evaluates its argument first, so the query runs even when the grade does supply
// hours.
double companyHoursPerWeek()
{
    try {
        return setupDb().scalar(QStringLiteral("select HoursPerWeek from CompInfo")).toDouble();
    } catch (const DbError &) {
        return 0; // no company row yet
    }
}

// Keeps the main window out of use while a command of this screen runs: everything of it but
// the way down to this screen is disabled (the window itself stays enabled, or the command's
// own dialogs, children of this screen, would be disabled with it) and this screen's pages are
// disabled where they stand, so that the screen keeps its layout behind the command's
// questions. All is put back when the guard ends, whatever ends the command.
class MainWindowFrozen
{
public:
    // Walks from the main window down to the screen, disabling what branches off on the way. With
    // a main window holding a toolbar and a panel, and the screen inside the panel, the toolbar is
    // disabled and the panel is searched in its turn.
    MainWindowFrozen(QWidget *screen, QWidget *pages)
    {
        // With no top-level window named frmMainForm this stays null, the walk below has nothing
        // to do, and just the pages are disabled.
        QWidget *main = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmMainForm"))
                main = w;
        }
        QList<QWidget *> path;
        if (main)
            path << main;
        // The list holds only the main window and ancestors of the screen. Direct children are
        // enough at each level, because Qt disables a widget's descendants along with it.
        while (!path.isEmpty()) {
            const QWidget *w = path.takeLast();
            for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // Separate windows are passed over, since a dialog parented here must stay usable,
                // and so is the screen itself, which is the parent of the command's dialogs.
                if (child->isWindow() || child == screen)
                    continue;
                if (child->isAncestorOf(screen))
                    path << child;
                else if (child->isEnabled()) {
                    // Only widgets found enabled are disabled and remembered, so the destructor
                    // cannot switch on something that was already off before the command began.
                    child->setEnabled(false);
                    m_disabled << child;
                }
            }
        }
        if (pages && pages->isEnabled()) {
            pages->setEnabled(false);
            m_pages = pages;
        }
    }
    ~MainWindowFrozen()
    {
        // A widget may be destroyed while the command runs. Its QPointer is then null and is
        // skipped.
        for (const QPointer<QWidget> &w : std::as_const(m_disabled)) {
            if (w)
                w->setEnabled(true);
        }
        if (m_pages)
            m_pages->setEnabled(true);
    }
    // A copy would hold the same list and enable the widgets again when the first of the two
    // ended, in the middle of the command.
    MainWindowFrozen(const MainWindowFrozen &) = delete;
    MainWindowFrozen &operator=(const MainWindowFrozen &) = delete;

private:
    QList<QPointer<QWidget>> m_disabled;
    QPointer<QWidget> m_pages;
};

} } // namespace KESTRUM_UNITY_ID

// Creates the controls and binds each to its field of the pay query, then connects the handlers.
// createForm() stays last, after the controls, the data source and the data set lists have been
// set up.
TfrmEmpPay::TfrmEmpPay(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpPay"));
    setWindowTitle(QStringLiteral("Employee Pay Details"));
    Label2->setText(QStringLiteral("Employee Pay Details"));
    // The data source is a child of the screen and is destroyed with it, while the query it points
    // to lives on.
    auto *ds = new DataSource(&dmEmpHst->qryEmpPay, this);
    ds->setObjectName(QStringLiteral("dsEmpPay"));

    auto *grid = new QGridLayout(tbsEdit);
    // Each grid row is closed by the row++ in its last addWidget or addLayout call. A control
    // added to a row must go before that call, or it lands one row too low.
    int row = 0;
    const auto caption = [this](const char *name, const QString &text, const QString &no) { return NewFieldCaption(tbsEdit, name, text, no); };
    const auto edit = [&](const char *name, const char *field) { return makeDataControl<DBEdit>(tbsEdit, name, ds, field, 12); };
    // These boxes take no free text, so the handlers can compare and store currentText() as one of
    // the listed values.
    const auto list = [&](const char *name, const char *field) {
        auto *box = makeDataControl<DBComboBox>(tbsEdit, name, ds, field, 12);
        box->setEditable(false);
        return box;
    };
    // Left column: the terms; right column: the derived figures.
    dtpFromDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpFromDate", ds, "FromDate", 12);
    dtpToDate = makeDataControl<DBDateEdit>(tbsEdit, "dtpToDate", ds, "DToDate", 12);
    grid->addWidget(caption("lblFromDate", QStringLiteral("From Date"), QStringLiteral("500")), row, 0);
    grid->addWidget(dtpFromDate, row, 1);
    grid->addWidget(caption("lblToDate", QStringLiteral("To Date"), QStringLiteral("541")), row, 3);
    grid->addWidget(dtpToDate, row++, 4);
    cboPayBasis = list("cboPayBasis", "PayBasis");
    cboCurrency = makeDataControl<DBLookupCombo>(tbsEdit, "cboCurrency", ds, "ACurrency", 12);
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    grid->addWidget(caption("lblPayBasis", QStringLiteral("Pay Basis"), QStringLiteral("501")), row, 0);
    grid->addWidget(cboPayBasis, row, 1);
    grid->addWidget(caption("lblCurrency", QStringLiteral("Currency"), QStringLiteral("540")), row, 3);
    grid->addWidget(cboCurrency, row++, 4);
    edtConHours = edit("edtConHours", "ContractualHours");
    // The unit labels start empty. Relabel fills them from the chosen basis and period.
    lblConUnits = new QLabel(tbsEdit);
    lblConUnits->setObjectName(QStringLiteral("lblConUnits"));
    edtHourlyRate = edit("edtHourlyRate", "HourlyRate");
    grid->addWidget(caption("lblConHours", QStringLiteral("Contractual Hours"), QStringLiteral("502")), row, 0);
    grid->addWidget(edtConHours, row, 1);
    grid->addWidget(lblConUnits, row, 2);
    grid->addWidget(caption("lblHourlyRate", QStringLiteral("Hourly Rate"), QStringLiteral("509")), row, 3);
    grid->addWidget(edtHourlyRate, row++, 4);
    edtPay = edit("edtPay", "NPay");
    lblPayUnits = new QLabel(tbsEdit);
    lblPayUnits->setObjectName(QStringLiteral("lblPayUnits"));
    lblPayPer = caption("lblPayPer", QStringLiteral("Pay Per"), QStringLiteral("508"));
    edtMonthlyPay = edit("edtMonthlyPay", "MonthlyPay");
    btnAssignFormula = new QToolButton(tbsEdit);
    btnAssignFormula->setObjectName(QStringLiteral("btnAssignFormula"));
    btnAssignFormula->setText(QStringLiteral("..."));
    btnAssignFormula->setToolTip(QStringLiteral("Assign Formula"));
    // The formula button shares the grid cell of the monthly pay box, so hiding it when formulas
    // are off leaves no gap in the grid.
    auto *perRow = new QHBoxLayout;
    perRow->addWidget(edtMonthlyPay, 1);
    perRow->addWidget(btnAssignFormula);
    grid->addWidget(caption("lblPay", QStringLiteral("Pay"), QStringLiteral("503")), row, 0);
    grid->addWidget(edtPay, row, 1);
    grid->addWidget(lblPayUnits, row, 2);
    grid->addWidget(lblPayPer, row, 3);
    grid->addLayout(perRow, row++, 4);
    cboPayPeriod = list("cboPayPeriod", "PayPeriod");
    lblTimeHalf = caption("lblTimeHalf", QStringLiteral("Time And A Half"), QStringLiteral("510"));
    edtTimeHalf = edit("edtTimeHalf", "TimeHalf");
    grid->addWidget(caption("lblPayPeriod", QStringLiteral("Pay Period"), QStringLiteral("206")), row, 0);
    grid->addWidget(cboPayPeriod, row, 1);
    grid->addWidget(lblTimeHalf, row, 3);
    grid->addWidget(edtTimeHalf, row++, 4);
    cboOvertime = list("cboOvertime", "AllowOvertime");
    // OvertimeChange compares the box with exactly "Yes", so this wording and that test must
    // change together.
    cboOvertime->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    lblDoubleTime = caption("lblDoubleTime", QStringLiteral("Double Time"), QStringLiteral("511"));
    edtDoubleTime = edit("edtDoubleTime", "DoubleTime");
    grid->addWidget(caption("lblOvertime", QStringLiteral("Allow Overtime"), QStringLiteral("506")), row, 0);
    grid->addWidget(cboOvertime, row, 1);
    grid->addWidget(lblDoubleTime, row, 3);
    grid->addWidget(edtDoubleTime, row++, 4);
    edtReason = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtReason", ds, "AReason", 12);
    popReason = NewPickListButton(tbsEdit, "popReason", QStringLiteral("PayReason"), QStringLiteral("Reason"), QStringLiteral("519"));
    popReason->setFixedWidth(26);
    grid->addWidget(caption("lblReason", QStringLiteral("Reason"), QStringLiteral("519")), row, 0);
    grid->addWidget(edtReason, row, 1);
    grid->addWidget(popReason, row++, 2);
    // Grade and point get their items in FillLists, and only when UsePayGrades is set. Otherwise
    // FormCreate hides them with their captions.
    cboGrade = list("cboGrade", "AGrade");
    cboPoint = list("cboPoint", "APoint");
    edtPension = edit("edtPension", "Pension");
    lblGrade = caption("lblGrade", QStringLiteral("Grade"), QStringLiteral("516"));
    lblPoint = caption("lblPoint", QStringLiteral("Point On Scale"), QStringLiteral("517"));
    lblPension = caption("lblPension", QStringLiteral("Pension Contribution"), QStringLiteral("518"));
    grid->addWidget(lblGrade, row, 0);
    grid->addWidget(cboGrade, row, 1);
    grid->addWidget(lblPoint, row, 3);
    grid->addWidget(cboPoint, row++, 4);
    grid->addWidget(lblPension, row, 0);
    grid->addWidget(edtPension, row++, 1);
    btnViewDays = new QPushButton(QStringLiteral("View Days"), tbsEdit);
    btnViewDays->setObjectName(QStringLiteral("btnViewDays"));
    grid->addWidget(btnViewDays, row++, 0);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 90);

    // Page "Additional": user fields and the weekday hours.
    tbsAdditional = new QWidget(pgcDetails);
    tbsAdditional->setObjectName(QStringLiteral("tbsAdditional"));
    pgcDetails->insertTab(pgcDetails->indexOf(tbsEdit) + 1, tbsAdditional, QStringLiteral("Additional"));
    auto *extra = new QGridLayout(tbsAdditional);
    // Adds one caption and edit pair on the Additional page. The object names are derived from
    // name, so "UserNo1" gives lblUserNo1 and edtUserNo1.
    const auto extraRow = [&](int r, int c, const QString &name, const QString &text, const QString &no, const QString &field) {
        auto *label = NewFieldCaption(tbsAdditional, ("lbl" + name).toLatin1().constData(), text, no);
        auto *control = makeDataControl<DBEdit>(tbsAdditional, ("edt" + name).toLatin1().constData(), ds, field.toLatin1().constData(), 12);
        extra->addWidget(label, r, c);
        extra->addWidget(control, r, c + 1);
        return control;
    };
    // The three loops fill rows 0 to 11 of the left column without overlap: currencies in rows 0
    // to 6 with numbers 525 to 531, texts in rows 7 to 9 with 520 to 522, numbers in rows 10 and
    // 11 with 523 and 524. A longer loop would need the later offsets moved.
    for (int i = 1; i <= 7; ++i)
        extraRow(i - 1, 0, QStringLiteral("UserCurr%1").arg(i), QStringLiteral("User Currency %1").arg(i), QString::number(524 + i),
                 QStringLiteral("UserCurr%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        extraRow(6 + i, 0, QStringLiteral("UserText%1").arg(i), i == 1 ? QStringLiteral("User Text1") : QStringLiteral("User Text %1").arg(i),
                 QString::number(519 + i), QStringLiteral("UserText%1").arg(i));
    for (int i = 1; i <= 2; ++i)
        extraRow(9 + i, 0, QStringLiteral("UserNo%1").arg(i), QStringLiteral("User Number %1").arg(i), QString::number(522 + i),
                 QStringLiteral("UserNo%1").arg(i));
    const char *const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // The position in edtDays matches the position in emppay::WeekdayColumns(), Monday first. The
    // captions come from days and the fields from that list, so both must keep the same order.
    for (int i = 0; i < 7; ++i)
        edtDays << extraRow(i, 3, QLatin1String(days[i]), QLatin1String(days[i]), QString::number(23300 + i), emppay::WeekdayColumns().at(i));
    extra->setRowStretch(12, 1);
    extra->setColumnStretch(1, 1);
    extra->setColumnStretch(4, 1);
    extra->setColumnMinimumWidth(2, 24);

    // Sends each handler through runCommand instead of calling it straight from the signal. A new
    // control should be connected the same way.
    const auto wire = [this](auto *sender, auto signal, void (TfrmEmpPay::*handler)()) {
        connect(sender, signal, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    };
    // activated is emitted for a choice made by the user, not when code sets the box. Scrolling to
    // another record therefore does not run these handlers and write to the record.
    wire(cboPayBasis, &QComboBox::activated, &TfrmEmpPay::PayBasisChange);
    wire(cboPayPeriod, &QComboBox::activated, &TfrmEmpPay::PayPeriodChange);
    wire(cboOvertime, &QComboBox::activated, &TfrmEmpPay::OvertimeChange);
    wire(cboGrade, &QComboBox::activated, &TfrmEmpPay::GradeOrPointChange);
    wire(cboPoint, &QComboBox::activated, &TfrmEmpPay::GradeOrPointChange);
    wire(edtConHours, &QLineEdit::editingFinished, &TfrmEmpPay::ConHoursChange);
    wire(btnViewDays, &QPushButton::clicked, &TfrmEmpPay::btnViewDaysClick);
    wire(btnAssignFormula, &QToolButton::clicked, &TfrmEmpPay::btnAssignFormulaClick);

    DBNavigator->setDataSource(ds);
    DataSets << &dmEmpHst->qryEmpPay;
    LookupDataSets << &dmGlobal->qryCmpCur;
    OfferGlobalUpdate(); // the global pay update
    createForm();
}

// The data module may already be gone when the application shuts down, hence the test. FormClose
// clears the hook too; this covers a screen destroyed without being closed.
TfrmEmpPay::~TfrmEmpPay()
{
    // The pay query outlives the screen: its scroll no longer relabels this one.
    if (dmEmpHst)
        dmEmpHst->qryEmpPay.afterScroll = nullptr;
}

// Reads from the record, not from the box on the page, so a choice must be written to its field
// before code that relies on this runs. A field the query does not have reads as empty.
QString TfrmEmpPay::text(const char *field) const
{
    const Field *f = KESTRUM_UNITY_ID::pay().findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Reads the settings first, because the visibility of the controls and FillLists depend on them.
// The scroll hook is set last, when the lists that Relabel reads from have been filled.
void TfrmEmpPay::FormCreate()
{
    TfrmBaseHR::FormCreate();
    // Each option defaults to false, so an entry missing from the global file leaves its extra
    // controls or checks off.
    const IniFile global(GlobalIniFileName());
    UsePayGrades = global.readBool(QStringLiteral("General"), QStringLiteral("UsePayGrades"), false);
    PayHistWorkHours = global.readBool(QStringLiteral("General"), QStringLiteral("PayHistWorkHours"), false);
    AllowFormula = global.readBool(QStringLiteral("General"), QStringLiteral("AllowFormula"), false);
    CheckConHours = global.readBool(QStringLiteral("payhist"), QStringLiteral("CheckConHours"), false);
    for (QWidget *w : std::initializer_list<QWidget *>{lblGrade, cboGrade, lblPoint, cboPoint, lblPension, edtPension})
        w->setVisible(UsePayGrades);
    btnViewDays->setVisible(PayHistWorkHours);
    btnAssignFormula->setVisible(AllowFormula);
    // Must run before FillLists, which takes the captions of the points for its list. A failure
    // here does not keep the screen from opening.
    try {
        emppay::EnsurePointLabels(KESTRUM_UNITY_ID::setupDb());
    } catch (const DbError &) {
        // A dictionary that cannot be written lists the points it has.
    }
    FillLists();
    // The browse grid shows the record's terms only.
    static const QStringList shown{QStringLiteral("FROMDATE"), QStringLiteral("NPAY"), QStringLiteral("PAYBASIS"), QStringLiteral("PAYPERIOD"),
                                   QStringLiteral("CONTRACTUALHOURS"), QStringLiteral("ALLOWOVERTIME"), QStringLiteral("AREASON")};
    // Matched to shown by position: NPAY is at index 1 and gets "Pay". Add or remove entries in
    // both lists together. FormShow also looks for the title "From Date".
    const QStringList titles{QStringLiteral("From Date"), QStringLiteral("Pay"), QStringLiteral("Pay Basis"), QStringLiteral("Pay Period"),
                             QStringLiteral("Contractual Hours"), QStringLiteral("Allow Overtime"), QStringLiteral("Reason")};
    for (Field *field : KESTRUM_UNITY_ID::pay().fields()) {
        // The names in shown are upper case, so the field name is raised to match whatever case
        // the query returns. Fields not found give -1 and are hidden.
        const int at = shown.indexOf(field->fieldName().toUpper());
        field->setVisible(at >= 0);
        if (at >= 0)
            field->setDisplayLabel(titles.at(at));
    }
    // The lambda holds this while the query outlives the form, so the hook has to be cleared
    // before the form goes. FormClose and the destructor both do so.
    KESTRUM_UNITY_ID::pay().afterScroll = [this](Query &) {
        WaitCursor wait;
        Relabel();
        wait.restore();
    };
}

// Clears each list before filling it, so calling it again does not double the items. The grades
// are gathered in a local list first: if the select fails, the grade box stays empty rather than
// half filled, while points already added remain.
void TfrmEmpPay::FillLists()
{
    cboPayBasis->clear();
    cboPayBasis->addItems(PayBasisList());
    cboPayPeriod->clear();
    cboPayPeriod->addItems(emppay::PayPeriodList());
    if (UsePayGrades) {
        cboPoint->clear();
        cboGrade->clear();
        try {
            cboPoint->addItems(emppay::PointCaptions());
            QStringList grades;
            for (const QVariantList &r : KESTRUM_UNITY_ID::setupDb().select(QStringLiteral("select Grade from PayScale order by Grade")).rows)
                grades << r.value(0).toString();
            cboGrade->addItems(grades);
        } catch (const DbError &) {
            // Lists that cannot be read stay empty; the page still opens.
        }
    }
}

// Brings the cursor to the active pay record after the screen opens or the base class has handled
// a navigation click. During an edit or insert the cursor is left alone, as moving it would take
// the user off the record being typed.
void TfrmEmpPay::positionOnCurrent()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    if (q.active() && !q.isEmpty() && !KESTRUM_UNITY_ID::editing())
        dmEmpHst->LocateActivePay();
    // Called even when the cursor was not moved, since the scroll hook alone would then leave the
    // captions as they were.
    Relabel();
}

// Only the visual order of the header changes; the model's columns keep their indexes. The column
// is found by the title that FormCreate gave FROMDATE, so renaming it there stops the move here.
void TfrmEmpPay::FormShow()
{
    TfrmBaseHR::FormShow();
    // The list starts with the date a record applies from.
    if (QAbstractItemModel *model = grdBrowse->model()) {
        QHeaderView *header = grdBrowse->horizontalHeader();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("From Date"))
                header->moveSection(header->visualIndex(c), 0);
        }
    }
    positionOnCurrent();
}

void TfrmEmpPay::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    positionOnCurrent();
}

void TfrmEmpPay::sbnQuickFindClick()
{
    TfrmBaseHR::sbnQuickFindClick();
    positionOnCurrent();
}

// The hook goes before the base class closes the form, so a scroll of the query during closing no
// longer touches this screen's labels.
void TfrmEmpPay::FormClose()
{
    KESTRUM_UNITY_ID::pay().afterScroll = nullptr;
    TfrmBaseHR::FormClose();
}

// Works from the text in the boxes rather than the fields, so a fresh choice shows its units
// before it is written to the record. The overtime controls are refreshed as well, because a
// scroll can bring a record with a different setting.
void TfrmEmpPay::Relabel()
{
    const QString basis = cboPayBasis->currentText();
    const PayTypeLabels labels = emppay::UnitLabels(basis, cboPayPeriod->currentText());
    lblPayUnits->setText(labels.pay);
    lblConUnits->setText(labels.contractual);
    lblPayPer->setText(labels.payPerPeriod);
    OvertimeChange();
}

// Affects visibility only and writes nothing. An empty box counts as no overtime and hides the
// rates.
void TfrmEmpPay::OvertimeChange()
{
    const bool shown = cboOvertime->currentText() == QLatin1String("Yes");
    for (QWidget *w : std::initializer_list<QWidget *>{lblTimeHalf, edtTimeHalf, lblDoubleTime, edtDoubleTime})
        w->setVisible(shown);
}

// Uses the grade's weekly hours, or the company's when the grade has none, and converts them for
// the pay basis. PayBasis and AGrade are read from the record, so callers must store a new choice
// first. The query must be in edit or insert state.
void TfrmEmpPay::setContractualHoursForBasis()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    const double weekly = emppay::GradeWeeklyHours(KESTRUM_UNITY_ID::setupDb(), text("AGrade")).value_or(KESTRUM_UNITY_ID::companyHoursPerWeek());
    Field &hours = q.fieldByName(QStringLiteral("ContractualHours"));
    hours.setAsFloat(emppay::ContractualHoursForBasis(text("PayBasis"), weekly, hours.asFloat()));
}

// The captions follow the choice in any state, but the record changes only during an edit. The
// order matters: the basis is stored, the contractual hours are derived from it, and the figures
// are worked out from both.
void TfrmEmpPay::PayBasisChange()
{
    Relabel();
    if (!KESTRUM_UNITY_ID::editing())
        return;
    try {
        KESTRUM_UNITY_ID::pay().fieldByName(QStringLiteral("PayBasis")).setAsString(cboPayBasis->currentText());
        setContractualHoursForBasis();
        emppay::CalcPayFigures(KESTRUM_UNITY_ID::pay());
    } catch (const DbError &) {
        // The figures are worked out again on save.
    }
}

// Unlike a change of basis, this leaves the contractual hours alone, as they depend on the basis
// and the grade but not on the period.
void TfrmEmpPay::PayPeriodChange()
{
    Relabel();
    if (!KESTRUM_UNITY_ID::editing())
        return;
    try {
        KESTRUM_UNITY_ID::pay().fieldByName(QStringLiteral("PayPeriod")).setAsString(cboPayPeriod->currentText());
        emppay::CalcPayFigures(KESTRUM_UNITY_ID::pay());
    } catch (const DbError &) {
        // The figures are worked out again on save.
    }
}

// Stores both boxes, whichever one changed, since the pay is looked up by the pair. A pair with no
// pay leaves amount and currency as they are, but hours and figures are still worked out again for
// the new grade.
void TfrmEmpPay::GradeOrPointChange()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    if (!KESTRUM_UNITY_ID::editing())
        return;
    q.fieldByName(QStringLiteral("AGrade")).setAsString(cboGrade->currentText());
    q.fieldByName(QStringLiteral("APoint")).setAsString(cboPoint->currentText());
    if (const auto gradePay = emppay::GradePointPay(KESTRUM_UNITY_ID::setupDb(), cboGrade->currentText(), cboPoint->currentText())) {
        q.fieldByName(QStringLiteral("NPay")).setAsFloat(gradePay->amount);
        q.fieldByName(QStringLiteral("ACurrency")).setAsString(gradePay->currency);
        // Supplies a default only where the field is empty: a blank PayPeriod becomes "Monthly",
        // while one already chosen is kept. Pay and currency above are always replaced when the
        // pair has a pay.
        const auto fill = [&q](const char *field, const char *value) {
            if (q.fieldByName(QLatin1String(field)).asString().isEmpty())
                q.fieldByName(QLatin1String(field)).setAsString(QLatin1String(value));
        };
        fill("PayBasis", "Salary");
        fill("PayPeriod", "Monthly");
        fill("AllowOvertime", "No");
    }
    setContractualHoursForBasis();
    emppay::CalcPayFigures(q);
    // Comes last because the defaults filled in above may have changed the basis, period or
    // overtime that the captions depend on.
    Relabel();
}

// Applies only to a record being added, so editing an existing one does not replace its daily
// hours. When EarlierWeekdayHours finds no match for the typed hours, the even split made by
// cmdAddClick stays.
void TfrmEmpPay::ConHoursChange()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    if (q.state() != dsInsert || !dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    bool ok = false;
    const double hours = edtConHours->text().trimmed().toDouble(&ok);
    if (!ok)
        return; // a non-numeric entry is checked on save
    try {
        const auto days = emppay::EarlierWeekdayHours(*dmEmpCom->dbsEmp, text("StaffNo"), hours, wallclock::today());
        if (!days)
            return;
        for (int i = 0; i < 7; ++i)
            q.fieldByName(emppay::WeekdayColumns().at(i)).setValue(days->at(i));
        dialogs::showInformation(
            QStringLiteral("Daily Hours have been set to match the previous record - Please review this on the \"Additional\" tab"));
    } catch (const DbError &) {
        // The hours of Add stay.
    }
}

// Lets the base class open the insert, then fills in the starting values. If the query is not in
// insert state afterwards, nothing is written.
void TfrmEmpPay::cmdAddClick()
{
    // A formula result kept from an earlier edit must not reach this record when it is saved.
    FormulaPay.reset();
    TfrmBaseHR::cmdAddClick();
    Query &q = KESTRUM_UNITY_ID::pay();
    if (q.state() != dsInsert)
        return;
    q.fieldByName(QStringLiteral("FromDate")).setAsDateTime(wallclock::now());
    const double hours = emppay::GradeWeeklyHours(KESTRUM_UNITY_ID::setupDb(), text("AGrade")).value_or(KESTRUM_UNITY_ID::companyHoursPerWeek());
    q.fieldByName(QStringLiteral("ContractualHours")).setAsFloat(hours);
    // Spreads the weekly hours evenly over Monday to Friday: 37.5 gives 7.5 on each of the five
    // days and 0 on Saturday and Sunday.
    for (int i = 0; i < 7; ++i)
        q.fieldByName(emppay::WeekdayColumns().at(i)).setAsFloat(i < 5 ? hours / 5 : 0);
    q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
    Relabel();
    dtpFromDate->setFocus();
}

// Fills in daily hours for a record that has none, taking an empty NMON as the sign. In that case
// all seven columns are set; if NMON holds a value, 0 included, none is touched.
void TfrmEmpPay::cmdEditClick()
{
    FormulaPay.reset();
    TfrmBaseHR::cmdEditClick();
    Query &q = KESTRUM_UNITY_ID::pay();
    if (q.state() != dsEdit || !q.fieldByName(QStringLiteral("NMON")).isNull())
        return;
    // The same split as for a new record, but from the record's own contractual hours: 40 gives 8
    // on each weekday and 0 at the weekend.
    const double hours = q.fieldByName(QStringLiteral("ContractualHours")).asFloat();
    for (int i = 0; i < 7; ++i)
        q.fieldByName(emppay::WeekdayColumns().at(i)).setAsFloat(i < 5 ? hours / 5 : 0);
}

// Opens for viewing in any state. The hours are written back only if the dialog is closed with
// Yes, something was changed and the record is being edited. Note that exec() is compared with
// QDialogButtonBox::Yes, not with QDialog::Accepted.
void TfrmEmpPay::btnViewDaysClick()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    TfrmDailyHours days(this);
    QStringList hours;
    for (const QString &column : emppay::WeekdayColumns())
        hours << q.fieldByName(column).asString();
    days.setHours(hours);
    if (days.exec() != QDialogButtonBox::Yes || !days.Changed || !KESTRUM_UNITY_ID::editing())
        return;
    const QStringList typed = days.hours();
    // The dialog received the hours in WeekdayColumns() order and the typed values are stored by
    // that same index.
    for (int i = 0; i < 7; ++i)
        q.fieldByName(emppay::WeekdayColumns().at(i)).setAsString(typed.at(i));
}

// Formulas are assigned per pay period, so a period must be chosen first. The builder then ends in
// one of three ways: ResultYes drops the formula result and returns to the standard figures,
// Accepted evaluates the assigned formula, and anything else changes nothing.
void TfrmEmpPay::btnAssignFormulaClick()
{
    if (cboPayPeriod->currentText().isEmpty()) {
        dialogs::showInformation(MessageText(510));
        cboPayPeriod->setFocus();
        return;
    }
    const QString letter = formulas::PeriodLetter(cboPayPeriod->currentText());
    int result = 0;
    {
        // The block limits the builder's life: it is destroyed before its result is acted on.
        TfrmFmlaBuilder builder(formulas::AssignedFormula(letter), letter, this);
        result = builder.exec();
    }
    Query &q = KESTRUM_UNITY_ID::pay();
    if (result == TfrmFmlaBuilder::ResultYes) {
        FormulaPay.reset();
        Relabel();
        emppay::CalcPayFigures(q);
        return;
    }
    if (result != QDialog::Accepted)
        return;
    // The assignment is looked up again rather than reused from before the dialog, because the
    // user may have assigned another formula in it.
    const auto formula = formulas::FormulaByKey(KESTRUM_UNITY_ID::setupDb(), formulas::AssignedFormula(letter).toInt());
    if (!formula)
        return;
    const double value = formulas::EvaluateFormula(formula->name, text("StaffNo"), q.fieldByName(QStringLiteral("IKey")).asInteger());
    if (KESTRUM_UNITY_ID::editing()) {
        // Keeps the result as text with two decimals, so 1234.5 is held as "1234.50", together
        // with the basis and period it applies to. cmdSaveClick compares these before it uses the
        // value again.
        FormulaPay = FormulaResult{QString::number(value, 'f', 2), text("PayBasis"), text("PayPeriod")};
        q.fieldByName(QStringLiteral("MonthlyPay")).setAsString(FormulaPay->value);
    }
}

// Runs the numbered checks before the base class stores anything. A check that fails, or a
// question answered with No, returns with the record still in edit, so the user can correct it and
// save again.
void TfrmEmpPay::cmdSaveClick()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    if (!KESTRUM_UNITY_ID::editing()) {
        TfrmBaseHR::cmdSaveClick();
        return;
    }
    // Both steps must come before the checks: several of them read the fields, which would
    // otherwise still hold the values from before the last typing.
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // the edit being typed in writes its text
    emit q.updateDataRequested(); // and every other edit with text not yet in the record
    // 1. The daily hours against the contractual hours.
    if (PayHistWorkHours) {
        // This check compares the texts in the boxes, while check 4 compares the stored fields.
        // With both settings on, the user can be asked twice about the same difference.
        bool ok = false;
        const double contractual = edtConHours->text().trimmed().toDouble(&ok);
        if (!ok) {
            dialogs::showError(QStringLiteral("'%1' is not a valid floating point value").arg(edtConHours->text()));
            pgcDetails->setCurrentWidget(tbsEdit);
            edtConHours->setFocus();
            return;
        }
        QStringList boxes;
        for (const DBEdit *e : std::as_const(edtDays))
            boxes << e->text();
        const double sum = emppay::SumDailyHours(boxes);
        // Hours such as 7.4 have no exact binary form, so the sums are compared with a small
        // tolerance instead of for equality. A real difference does not forbid the save; the user
        // decides.
        if (std::abs(sum - contractual) > 1e-9
            && !dialogs::askYesNo(QStringLiteral("Contractual Hours of : ") + QString::number(contractual)
                                  + QStringLiteral(" does not match the sum of the daily hours : ") + QString::number(sum)
                                  + QStringLiteral(" - Do you want to Save anyway?")))
            return;
    }
    // 2. The end date not before the start.
    const QDateTime to = q.fieldByName(QStringLiteral("DToDate")).asDateTime();
    // An empty end date is not valid and skips the check, leaving the record open-ended. An end
    // equal to the start is accepted.
    if (to.isValid() && to < q.fieldByName(QStringLiteral("FromDate")).asDateTime()) {
        dialogs::showInformation(MessageHeading(818) + MessageText(818));
        return;
    }
    // 3. A pay period.
    if (text("PayPeriod").isEmpty()) {
        dialogs::showInformation(MessageText(510));
        cboPayPeriod->setFocus();
        return;
    }
    // 4. The weekday hours balance with the contractual hours.
    if (CheckConHours) {
        double sum = 0;
        for (const QString &column : emppay::WeekdayColumns()) {
            // An empty day is stored as 0 in the record, not merely counted as 0, so it stays 0
            // once the record is saved.
            if (q.fieldByName(column).isNull())
                q.fieldByName(column).setAsFloat(0);
            sum += q.fieldByName(column).asFloat();
        }
        if (std::abs(sum - q.fieldByName(QStringLiteral("ContractualHours")).asFloat()) > 1e-9
            && !dialogs::askYesNo(QStringLiteral("Contractual Hours does not balance with week day hours. Are you sure you wish to save this record? ")))
            return;
    }
    // 5. The day, month, year and day name of FromDate.
    emppay::StampFromDate(q);
    // 6. A record dated in the future becomes current now only when the user says so.
    q.fieldByName(QStringLiteral("LActive")).setAsString(QStringLiteral("True"));
    bool copyNow = false;
    // Compares with the present moment, not just the day. A past or present date leaves LActive
    // "True" and copyNow false; a future date with Yes gives "True" and copyNow true; with No it
    // gives "False" and copyNow false.
    if (q.fieldByName(QStringLiteral("FromDate")).asDateTime() > wallclock::now()) {
        copyNow = dialogs::askYesNo(MessageText(706));
        if (!copyNow)
            q.fieldByName(QStringLiteral("LActive")).setAsString(QStringLiteral("False"));
    }
    // 7. The derived figures; a formula's result given in this edit stays while the basis
    // and period it was worked out for are unchanged.
    emppay::CalcPayFigures(q);
    // Must follow CalcPayFigures, which would otherwise replace the formula's amount. If the basis
    // or period has changed since, the stored result no longer applies and the standard figure
    // stands.
    if (FormulaPay && FormulaPay->basis == text("PayBasis") && FormulaPay->period == text("PayPeriod"))
        q.fieldByName(QStringLiteral("MonthlyPay")).setAsString(FormulaPay->value);
    // 8, 9. Mandatory fields and the save itself (the base shows the field's box).
    const bool globalInsert = GlobalInsertPending();
    // Read before the save, like globalInsert: afterwards the cursor may be on another record, and
    // SaveGlobalInsert ends the pending state that globalInsert reports.
    const int key = q.fieldByName(QStringLiteral("IKey")).asInteger();
    TfrmBaseHR::cmdSaveClick();
    // Still being in edit state after the base class's save means that the record was not stored,
    // so the master row must not be updated.
    if (KESTRUM_UNITY_ID::editing()) {
        // A mandatory field was empty: show its page.
        if (QWidget *focused = QApplication::focusWidget(); focused && tbsAdditional->isAncestorOf(focused))
            pgcDetails->setCurrentWidget(tbsAdditional);
        return;
    }
    // 10. The master row.
    if (globalInsert)
        return;
    // The record's own key is passed only when the user chose to make a future record current now.
    // Otherwise 0 leaves the choice of record to CopyPayToMaster.
    copyCurrentToMaster(copyNow ? key : 0);
}

// Brings the master row in line with the pay history after a save or delete. A payKey of 0 stands
// for the active pay, any other value for that one record. Without an employee number, employee
// database or log query it returns without a message.
void TfrmEmpPay::copyCurrentToMaster(int payKey)
{
    Query &q = KESTRUM_UNITY_ID::pay();
    const QString staffNo = q.paramByName(QStringLiteral("EmpNo")).asString();
    if (staffNo.isEmpty() || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        return;
    // A refusal and a database error both show message 514, the error with its own text added. The
    // pay record is already stored by then, so the method carries on and positions the cursor
    // either way.
    try {
        if (!emppay::CopyPayToMaster(*dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile, staffNo, payKey))
            dialogs::showError(MessageText(514));
    } catch (const DbError &e) {
        dialogs::showError(MessageText(514) + MessageLineBreak() + e.message());
    }
    if (payKey == 0)
        dmEmpHst->LocateActivePay();
    else
        q.locate(QStringLiteral("IKey"), payKey);
    Relabel();
}

// The record count shows whether the base class really deleted something. Going from 3 to 2
// updates the master row; a delete the user declined leaves 3 and the master row untouched.
void TfrmEmpPay::cmdDeleteClick()
{
    const int before = KESTRUM_UNITY_ID::pay().recordCount();
    TfrmBaseHR::cmdDeleteClick();
    if (KESTRUM_UNITY_ID::pay().recordCount() != before)
        copyCurrentToMaster(0);
}

// Saves a pending global insert by copying the typed values to the chosen staff instead of posting
// the record on screen. The values and the staff list have to be taken before q.cancel() and
// EndGlobalInsert() discard them.
void TfrmEmpPay::SaveGlobalInsert()
{
    Query &q = KESTRUM_UNITY_ID::pay();
    if (!KESTRUM_UNITY_ID::editing() || !GlobalInsertPending())
        return;
    const QVariantMap record = emppay::RecordValues(q);
    QString mailError;
    // mailError is kept apart from the copying itself: it is shown to the user, but the rest of
    // the method goes on as usual.
    globpay::CopyRecordToAll(*dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile, GlobalInsertStaff(), record, CurrentUserName(), &mailError);
    if (!mailError.isEmpty())
        dialogs::showMessage(mailError);
    // The typed record served only as a template. It is cancelled so that it is not stored as well
    // as the copies.
    q.cancel();
    EndGlobalInsert();
    // Browsing again: the insert's Save and Cancel give way to Add and Edit, and the list and
    // attachment pages come back.
    cmdAdd->show();
    cmdEdit->show();
    cmdSave->hide();
    cmdCancel->hide();
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsBrowse), true);
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
    dialogs::showInformation(MessageText(511) + QLatin1Char('\n') + MessageText(512));
    SetMainFormState(1);
    ReloadForEmployee();
    UpdateButtonStates();
}

// On Cancel both output arguments keep their former values. An empty group means the range was not
// chosen by group, and the caller then shows message 559 in its place.
bool TfrmEmpPay::ChooseGlobalUpdateRange(QStringList &staffNos, QString &group)
{
    TfrmGlobUp range(this);
    if (range.showModal() != TfrmBasDialog::mrOk)
        return false;
    staffNos = range.SelectedStaff;
    group = range.rdoGroup->isChecked() ? range.cboGroups->currentText() : QString();
    return true;
}

// Asks for confirmation, then the range, then the kind of update. A new record is typed on this
// screen and saved later through SaveGlobalInsert; the other kinds run here as one batch with a
// progress window.
void TfrmEmpPay::cmdGlobalUpClick()
{
    // The update is offered only while Add is available, so it does not start over an unfinished
    // edit.
    if (!cmdAdd->isEnabled())
        return;
    // Until the command ends; kind 4 ends it early, as its record is typed on this screen.
    std::optional<KESTRUM_UNITY_ID::MainWindowFrozen> frozen(std::in_place, this, pgcDetails);
    Query &emps = dmEmpDts->qryEmpDts;
    // The employee shown at the start, so that restore can return to them after the run. It stays
    // empty if the employee query is not open.
    const QString remembered = emps.active() ? emps.fieldByName(QStringLiteral("StaffNo")).asString() : QString();
    if (!dialogs::askYesNo(MessageText(770)))
        return;
    QStringList staff;
    QString group;
    if (!ChooseGlobalUpdateRange(staff, group))
        return;
    if (staff.isEmpty()) {
        dialogs::showInformation(MessageHeading(515) + MessageText(515));
        return;
    }
    // From here the screen is in global insert mode. A path out of this method must either call
    // restore or leave the insert pending for SaveGlobalInsert to finish.
    BeginGlobalInsert(staff);
    edtPostName->setText(group.isEmpty() ? MessageText(559) : group);
    // Returns to the remembered employee before reloading, so that the pay shown afterwards is
    // theirs, with any record the run has just added.
    const auto restore = [&] {
        if (emps.active())
            emps.locate(QStringLiteral("StaffNo"), remembered);
        EndGlobalInsert();
        ReloadForEmployee();
    };
    // The pay the user decides the update on, read before the dialog: another user's update
    // committed while this one waits to read or lock is then seen by its check.
    const std::shared_ptr<const globpay::PayRead> read = globpay::ReadPay(*dmEmpCom->dbsEmp, staff);
    TfrmGlobPay dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        restore();
        return;
    }
    if (dialog.kind() == globpay::NewRecord) {
        // The typed record is copied to every listed employee when it is saved.
        frozen.reset();
        // Calls the base class directly, bypassing this class's cmdAddClick and its starting hours
        // and present date. The date and reason come from the dialog instead. The guard is
        // released first, or the pages would still be disabled for typing.
        TfrmBaseHR::cmdAddClick();
        Query &q = KESTRUM_UNITY_ID::pay();
        if (q.state() == dsInsert) {
            q.fieldByName(QStringLiteral("FromDate")).setAsDateTime(dialog.fromDate());
            q.fieldByName(QStringLiteral("AReason")).setAsString(dialog.reason());
            q.fieldByName(QStringLiteral("ACurrency")).setAsString(DefaultCurrency);
        }
        return;
    }

    globpay::Options options;
    options.kind = dialog.kind();
    options.amount = dialog.amount();
    options.date = dialog.fromDate();
    options.reason = dialog.reason();
    options.read = read;
    // Declared outside the block that runs the update because the callbacks in options refer to it
    // and are used throughout the run. A minimum duration of 0 shows the window without the usual
    // delay.
    QProgressDialog progress(MessageText(560), QStringLiteral("Cancel"), 0, staff.size(), this);
    progress.setWindowTitle(MessageText(560));
    progress.setMinimumDuration(0);
    options.progress = GlobalPayProgress(progress, staff);
    // Cancelled before its commit, the run leaves nothing written.
    options.cancelled = [&progress] { return progress.wasCanceled(); };
    SetMainFormState(8);
    tbsEdit->setEnabled(false);
    globpay::Outcome outcome;
    {
        // A scope guard puts the page and the main form's state back even if Run throws. The state
        // depends on whether the employee query has any rows at that point.
        const auto enable = qScopeGuard([&] {
            tbsEdit->setEnabled(true);
            SetMainFormState(emps.active() && !emps.isEmpty() ? 1 : 2);
        });
        outcome = globpay::Run(*dmEmpCom->dbsEmp, KESTRUM_UNITY_ID::setupDb(), *dmEmpCom->zqLogFile, staff, options);
    }
    progress.close();
    // How it went: the error that left nothing written, or how many records were added and
    // who was left out and why.
    if (!outcome.error.isEmpty())
        dialogs::showError(outcome.error);
    else
        dialogs::showInformation(globpay::ClosingText(outcome));
    // Reported separately from outcome.error, so a mail problem is shown after the closing text as
    // well as after an error.
    if (!outcome.mailError.isEmpty())
        dialogs::showMessage(outcome.mailError);
    restore();
}
