/*
 * Edits a company's absence schemes: the options, the criteria values that pick absences, the
 * service bands and the first-year rules. Data-aware controls follow the scheme dataset by
 * themselves; ShowScheme fills the rest (radio buttons, plain lists, both grids) after each scroll
 * and after save, cancel and delete. Save and delete leave a job in m_pending, which applyUpdates
 * turns into a session step, so that the scheme row and its child rows are written together. Bands
 * take another path: their three buttons write directly through their own calls and then refill
 * the grid.
 */
#include "fCmpASch.h"

#include "Clock.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fAddAllowance.h"
#include "forms/Superlab.h"
#include "logfile.h"
#include "uGridColumns.h"
#include "uMessages.h"
#include "uSysNo.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <utility>
#include <algorithm>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmCmpASch::TfrmCmpASch(QWidget *parent)
    : TfrmBaseScheme(parent)
{
    setObjectName(QStringLiteral("frmCmpASch"));
    setWindowTitle(QStringLiteral("Absence Schemes"));
    DataSource *ds = &dmGlobal->dsCmpASch;
    // The controls are passed as references, so this call also fills the page's own members; the
    // lines below may use pgcScheme and the tab pages only after it.
    const SchemeOptionsLayout laid = layOutSchemeOptions(
        ds,
        {"edtSchemeName", "ASCHEME", "lblSchemeName", "cboAbsenceType", "ATYPE", "lblAbsenceType", QStringLiteral("Absence recorded in "),
         "LCARRYOVER", QStringLiteral("Carry Over Un-Used Entitlement"), "spnCarryForward", "ICARRYFORWARD", QStringLiteral("Days/Hours")},
        {pgcScheme, tbsOptions, tbsAllowances, edtSchemeName, cboAbsenceType, chkCarryOver, spnCarryForward, lblCarryUnit});
    tbs1stYear = widgets::tabPage(pgcScheme, "tbs1stYear", QStringLiteral("1st Year of Service"));

    // --- Options
    {
        // Here options is the Options group box and not the page tbsOptions. row is a copy that
        // starts at 3, below the rows the base class has laid out.
        auto [layout, options, ol, row] = laid;
        // Both radio buttons have the same parent, which makes them exclusive in Qt: checking one
        // unchecks the other. That is why the code elsewhere can read rb1 alone to know the kind
        // of period.
        rb1 = widgets::make<QRadioButton>(options, "rb1");
        rb1->setText(QStringLiteral("Rolling Period"));
        rb2 = widgets::make<QRadioButton>(options, "rb2");
        rb2->setText(QStringLiteral("Date"));
        SetTag(rb1, 12);
        SetTag(rb2, 12);
        ol->addWidget(rb1, row, 0);
        ol->addWidget(rb2, row++, 1);
        edtLength = schemeEdit(options, "edtLength", "ilength");
        cboPeriodType = makeDataControl<DBComboBox>(options, "cboPeriodType", ds, "aperiod", 12);
        cboPeriodType->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months"), QStringLiteral("Years")});
        ol->addWidget(widgets::label(options, "lblLength", QStringLiteral("Length of period")), row, 0);
        ol->addWidget(edtLength, row, 1);
        ol->addWidget(cboPeriodType, row++, 2);
        dtpStartDate = makeDataControl<DBDateEdit>(options, "dtpStartDate", ds, "dstart", 12);
        dtpEndDate = makeDataControl<DBDateEdit>(options, "dtpEndDate", ds, "dend", 12);
        for (DBDateEdit *d : {dtpStartDate, dtpEndDate})
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        ol->addWidget(widgets::label(options, "lblStartDate", QStringLiteral("Start Date")), row, 0);
        ol->addWidget(dtpStartDate, row++, 1);
        ol->addWidget(widgets::label(options, "lblEndDate", QStringLiteral("End Date")), row, 0);
        ol->addWidget(dtpEndDate, row++, 1);
        ol->setColumnStretch(3, 1);

        auto [criteria, cl] = widgets::groupBox<QGridLayout>(tbsOptions, "grpCriteria", QStringLiteral("Absence Criteria"));
        cboCaption = widgets::make<QComboBox>(criteria, "cboCaption");
        cboField = widgets::make<QComboBox>(criteria, "cboField");
        // A hidden twin of cboCaption: it holds the field name at the same index where cboCaption
        // holds the readable caption.
        cboField->hide();
        SetTag(cboCaption, 12);
        cl->addWidget(widgets::label(criteria, "lblFieldName", QStringLiteral("Field Name")), 0, 0);
        cl->addWidget(cboCaption, 0, 1);
        grdField = widgets::make<QTableWidget>(criteria, "grdField");
        grdField->setColumnCount(2);
        grdField->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Selected")});
        grdField->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        grdField->verticalHeader()->hide();
        SetTag(grdField, 12);
        cl->addWidget(grdField, 1, 0, 1, 2);
        layout->addWidget(options, 1, 0, 1, 2);
        layout->addWidget(criteria, 2, 0, 1, 2);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(1, 1);
    }

    // --- Allowances
    {
        auto *layout = new QVBoxLayout(tbsAllowances);
        grdAllowances = widgets::readOnlyTable(tbsAllowances, "grdAllowances",
                                               {QStringLiteral("Allowance"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Key")});
        // The hidden fourth column carries the key of the band, which cmdEditAllClick and
        // cmdDelAllowClick read back to find the row they act on.
        grdAllowances->setColumnHidden(3, true);
        grdAllowances->setSelectionBehavior(QAbstractItemView::SelectRows);
        layout->addWidget(grdAllowances, 1);
        auto *buttons = new QHBoxLayout;
        cmdAddAll = widgets::pushButton(tbsAllowances, "cmdAddAll", QStringLiteral("Add"));
        cmdEditAll = widgets::pushButton(tbsAllowances, "cmdEditAll", QStringLiteral("Edit"));
        cmdDelAllow = widgets::pushButton(tbsAllowances, "cmdDelAllow", QStringLiteral("Delete"));
        for (QPushButton *b : {cmdAddAll, cmdEditAll, cmdDelAllow}) {
            SetTag(b, 12);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        auto *note = widgets::label(tbsAllowances, "lblNote",
                                    QStringLiteral("When there is a contest between 2 allowances due to length of service, the employee "
                                                   "will always get the higher allowance"));
        note->setWordWrap(true);
        layout->addWidget(note);
        connect(cmdAddAll, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAddAllClick(); }); });
        connect(cmdEditAll, &QPushButton::clicked, this, [this] { runCommand([this] { cmdEditAllClick(); }); });
        connect(cmdDelAllow, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDelAllowClick(); }); });
    }

    // --- 1st year of service
    {
        auto *layout = new QGridLayout(tbs1stYear);
        // The counter is passed through the row helpers below, so the order of the calls is the
        // order of the rows on the page.
        int row = 0;
        addPerMonthRows(layout, row, tbs1stYear,
                        {"lblAllowPerMth", "spnAllowPerMth", "IALLPERMTHSERVED", "lblUnits", QStringLiteral("Units"), "cbxAnnual",
                         "LALLPERMTHSERVED"},
                        lblAllowPerMth, spnAllowPerMth, lblUnits, cbxAnnual);
        cboType = monthlyTypeList(tbs1stYear, "cboType");
        cboType->setEnabled(false);
        layout->addWidget(cboType, row++, 0, 1, 2);
        spnDaysHours = addMonthConsideredRow(layout, row, tbs1stYear, "lblDaysHours", "spnDaysHours", "IMONTHCONSIDERED");
        addRoundingRows(layout, row, tbs1stYear, "LROUNDING", QStringLiteral("Round Allowance"), chkRounding, cboRounding);
        cbxFull = schemeCheck(tbs1stYear, "cbxFull", "LINCLUDEEXCEPTIONS", QStringLiteral("Employees get full allowance in first year"));
        layout->addWidget(cbxFull, row++, 0, 1, 3);
        cmdAllowance = schemeCheck(tbs1stYear, "cmdAllowance", "LVARIABLESCHEME", QStringLiteral("Do not apply WTE to allowances"));
        layout->addWidget(cmdAllowance, row++, 0, 1, 3);
        layout->setRowStretch(row, 1);
        layout->setColumnStretch(3, 1);
    }

    // The criteria lists: captions of the field numbers, field names beside them.
    const QStringList names = CriteriaFieldNames();
    const QList<int> numbers = CriteriaFieldNumbers();
    // Both lists get one entry per turn, so an index means the same field in each. numbers must be
    // at least as long as names and in the same order.
    for (int i = 0; i < names.size(); ++i) {
        QString caption = FieldNumberCaption(numbers.at(i));
        // A field number without a caption shows its field name, so that no entry is blank.
        cboCaption->addItem(caption.isEmpty() ? names.at(i) : caption);
        cboField->addItem(names.at(i));
    }
    // QComboBox selects the first item added to an empty list by itself. Clearing that matters
    // because cmdSaveClick takes -1 to mean that no field was chosen.
    cboCaption->setCurrentIndex(-1);

    // The Selected cell shows Y or N as its box is ticked.
    connect(grdField, &QTableWidget::itemChanged, this, [](QTableWidgetItem *item) {
        if (item->column() != 1)
            return;
        const QString text = item->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
        // setText fires itemChanged again for the same cell; the comparison stops the second
        // round, as the text then already agrees with the box.
        if (item->text() != text)
            item->setText(text);
    });
    // clicked fires for the user's action and not for setChecked, so ShowScheme can set the
    // buttons without setting this off; it calls PeriodKindRule itself.
    connect(rb1, &QRadioButton::clicked, this, [this] { runCommand([this] { PeriodKindRule(); }); });
    connect(rb2, &QRadioButton::clicked, this, [this] { runCommand([this] { PeriodKindRule(); }); });
    connect(cboCaption, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        runCommand([this, index] {
            // cboField has to follow first, because FillCriteriaGrid reads the field name from
            // there.
            cboField->setCurrentIndex(index);
            FillCriteriaGrid();
        });
    });
    connect(chkRounding, &QCheckBox::clicked, this, [this] { cboRounding->setEnabled(editing() && chkRounding->isChecked()); });
    // toggled, unlike clicked, also fires when the box is changed by code, so the controls follow
    // there too. The edit additionally needs the scheme to be in edit or insert state.
    connect(cbxAnnual, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(lblAllowPerMth), static_cast<QWidget *>(lblUnits)})
            w->setEnabled(!on);
        spnAllowPerMth->setEnabled(!on && editing());
    });
    connect(cboRounding, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        Query &q = dmGlobal->qryCmpASch;
        // cboRounding is a plain list without a data source, so the choice gets into the record
        // only through this line, and a field can be set only while the dataset is being edited.
        if (editing())
            q.fieldByName(QStringLiteral("IROUNDINGTYPE")).setAsInteger(index);
    });
    connect(cboAbsenceType, qOverload<int>(&QComboBox::activated), this, [this] {
        // The choice must be in the record before the next line, as the unit labels take their
        // text from the ATYPE field and not from the box.
        cboAbsenceType->updateRecord();
        const QString unit = schemeText(dmGlobal->qryCmpASch, "ATYPE").trimmed();
        lblCarryUnit->setText(unit);
        lblUnits->setText(unit);
    });

    DBNavigator->setDataSource(ds);
    TdmGlobal &g = *dmGlobal;
    DataSets << &g.qryCmpASch;
    // Hooked only now that the controls exist, since a scroll runs ShowScheme and that touches
    // controls on every tab page.
    hookRefresh(true);
    createForm();
    Label2->setText(QStringLiteral("Company Absence Schemes"));
    if (g.qryCmpASch.active())
        ShowGridColumns(g.qryCmpASch, {{QStringLiteral("ASCHEME"), QStringLiteral("Scheme")},
                                       {QStringLiteral("ATYPE"), QStringLiteral("Type")},
                                       {QStringLiteral("lrolling"), QStringLiteral("Rolling")},
                                       {QStringLiteral("dstart"), QStringLiteral("Start Date")},
                                       {QStringLiteral("dend"), QStringLiteral("End Date")}});
    ShowScheme();
}

TfrmCmpASch::~TfrmCmpASch()
{
    // The hooked handler captures this page, while the dataset belongs to dmGlobal. Left in place,
    // the next scroll would call ShowScheme on a destroyed object.
    hookRefresh(false);
}

bool TfrmCmpASch::editing() const
{
    return isEditing(dmGlobal->qryCmpASch);
}

int TfrmCmpASch::currentSchemeId() const
{
    const Query &q = dmGlobal->qryCmpASch;
    // 0 stands for "no current scheme"; the band commands and FillBandGrid stop on it, so a real
    // scheme must not have the number 0.
    return q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("ISCHEMEID")).asInteger() : 0;
}

void TfrmCmpASch::hookRefresh(bool on)
{
    // The destructor comes through here as well; if the data module no longer exists, there is no
    // dataset to give the handler back to.
    if (dmGlobal)
        hookSchemeScroll(dmGlobal->qryCmpASch, on, [this] { ShowScheme(); });
}

void TfrmCmpASch::FormShow()
{
    TfrmBaseCompany::FormShow();
    pgcScheme->setCurrentWidget(tbsOptions);
    ShowScheme();
}

void TfrmCmpASch::ShowScheme()
{
    const Query &q = dmGlobal->qryCmpASch;
    // The stored text is compared without regard to case or outer spaces, so "True" and "TRUE "
    // both count. A missing or empty value counts as not set.
    const bool annual = schemeText(q, "LALLPERMTHSERVED").trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    for (QWidget *w : {static_cast<QWidget *>(lblAllowPerMth), static_cast<QWidget *>(lblUnits)})
        w->setEnabled(!annual);
    spnAllowPerMth->setEnabled(!annual && editing());
    const bool rolling = schemeText(q, "lrolling").trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    // The buttons must match the record before PeriodKindRule runs: during an edit that method
    // writes the state of rb1 back to lrolling, so a stale button would overwrite the field.
    rb1->setChecked(rolling);
    rb2->setChecked(!rolling);
    PeriodKindRule();
    const QString unit = schemeText(q, "ATYPE").trimmed();
    lblCarryUnit->setText(unit);
    lblUnits->setText(unit);
    chkRounding->setText(MessageText(661) + QLatin1Char(' ') + unit);
    FillBandGrid();
    const QString field = schemeText(q, "aField").trimmed();
    // Stays -1 if the scheme has no field or one that is not in the list; both lists are then
    // cleared and the criteria grid comes out empty.
    int index = -1;
    for (int i = 0; i < cboField->count(); ++i)
        if (cboField->itemText(i).compare(field, Qt::CaseInsensitive) == 0)
            index = i;
    cboCaption->setCurrentIndex(index);
    cboField->setCurrentIndex(index);
    FillCriteriaGrid();
    // The clamp keeps the index inside the three entries: a stored 7 shows entry 2 and a stored -1
    // shows entry 0. Without a current scheme the first entry is shown.
    cboType->setCurrentIndex(std::clamp(q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("IMONTHLYTYPE")).asInteger() : 0, 0, 2));
    cboRounding->setCurrentIndex(std::clamp(q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("IROUNDINGTYPE")).asInteger() : 0, 0, 5));
    cboRounding->setEnabled(editing() && chkRounding->isChecked());
    // Entry 0 of cboType is "All Days", for which the number of days or hours served cannot be
    // edited.
    spnDaysHours->setEnabled(editing() && cboType->currentIndex() != 0);
}

// Applies the chosen kind of period: a rolling scheme opens the length and its unit, a dated one
// opens the two dates and the carry-over controls. Outside an edit all six controls are disabled
// and the record is left alone. During an edit it also writes the choice to lrolling, so callers
// must set rb1 beforehand.
void TfrmCmpASch::PeriodKindRule()
{
    Query &q = dmGlobal->qryCmpASch;
    const bool edit = editing();
    if (edit) {
        q.fieldByName(QStringLiteral("lrolling")).setAsString(rb1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        // Missing values are filled for both kinds, so a new scheme gets a length of 1 and "Years"
        // even while Date is chosen. Values already present are kept.
        if (q.fieldByName(QStringLiteral("ilength")).isNull())
            q.fieldByName(QStringLiteral("ilength")).setAsInteger(1);
        if (q.fieldByName(QStringLiteral("aperiod")).asString().trimmed().isEmpty())
            q.fieldByName(QStringLiteral("aperiod")).setAsString(QStringLiteral("Years"));
    }
    const bool rolling = rb1->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(edtLength), static_cast<QWidget *>(cboPeriodType)})
        w->setEnabled(edit && rolling);
    for (QWidget *w : {static_cast<QWidget *>(dtpStartDate), static_cast<QWidget *>(dtpEndDate), static_cast<QWidget *>(chkCarryOver),
                       static_cast<QWidget *>(spnCarryForward)})
        w->setEnabled(edit && !rolling);
}

// Rebuilds the value rows for the chosen field from the criteria stored for the scheme. Ticks that
// have not been saved are therefore replaced whenever this runs, for example when another field is
// picked.
void TfrmCmpASch::FillCriteriaGrid()
{
    const int schemeId = currentSchemeId();
    const QString field = cboField->currentIndex() >= 0 ? cboField->currentText() : QString();
    const QList<CriteriaRow> rows = field.isEmpty() ? QList<CriteriaRow>() : CriteriaRowsFor(field, StoredCriteria(schemeId));
    // Each setItem below would fire itemChanged and run the Y/N handler for a grid that is still
    // being built; the text and the box are set consistently here anyway.
    const QSignalBlocker blocker(grdField);
    // Going through 0 rows deletes the old items, so none of the previous field's cells remain.
    grdField->setRowCount(0);
    grdField->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *value = new QTableWidgetItem(rows.at(i).value);
        // Leaving out the editable flag means the value cannot be typed over; in the second column
        // the flags allow ticking the box but not typing.
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdField->setItem(i, 0, value);
        auto *selected = new QTableWidgetItem(rows.at(i).selected ? QStringLiteral("Y") : QStringLiteral("N"));
        selected->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        selected->setCheckState(rows.at(i).selected ? Qt::Checked : Qt::Unchecked);
        grdField->setItem(i, 1, selected);
    }
}

QList<CriteriaRow> TfrmCmpASch::CriteriaRows() const
{
    QList<CriteriaRow> rows;
    for (int i = 0; i < grdField->rowCount(); ++i)
        rows << CriteriaRow{grdField->item(i, 0)->text(), grdField->item(i, 1)->checkState() == Qt::Checked};
    return rows;
}

void TfrmCmpASch::FillBandGrid()
{
    const QList<SchemeBand> bands = currentSchemeId() ? ReadSchemeBands(currentSchemeId()) : QList<SchemeBand>();
    // Existing rows are reused: setItem deletes the item it replaces, and a smaller count drops
    // the surplus rows. With no current scheme the count is 0.
    grdAllowances->setRowCount(int(bands.size()));
    for (int i = 0; i < bands.size(); ++i) {
        const SchemeBand &b = bands.at(i);
        const QString cells[] = {QString::number(b.allowance), QString::number(b.from), QString::number(b.to), QString::number(b.key)};
        for (int c = 0; c < 4; ++c)
            grdAllowances->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void TfrmCmpASch::cmdAddClick()
{
    TfrmBaseCompany::cmdAddClick();
    Query &q = dmGlobal->qryCmpASch;
    // If the base class did not get the dataset into insert state, the defaults below must not be
    // written to whatever record is current.
    if (q.state() != dsInsert)
        return;
    pgcScheme->setCurrentWidget(tbsOptions);
    const QDateTime now = wallclock::now();
    q.fieldByName(QStringLiteral("dstart")).setAsDateTime(now);
    // The end is a fixed 365 days on and not a calendar year: from 1 January of a common year it
    // gives 1 January of the next.
    q.fieldByName(QStringLiteral("dend")).setAsDateTime(now.addDays(365));
    q.fieldByName(QStringLiteral("LINCLUDEEXCEPTIONS")).setAsString(QStringLiteral("True"));
    q.fieldByName(QStringLiteral("LVARIABLESCHEME")).setAsString(QStringLiteral("False"));
    rb1->setChecked(false);
    // Date is the starting kind, set before PeriodKindRule so that lrolling is stored as "False"
    // and the date controls are opened.
    rb2->setChecked(true);
    PeriodKindRule();
    cboCaption->setCurrentIndex(-1);
    // With no field chosen, FillCriteriaGrid shows no rows, and the save is refused until the user
    // picks one.
    cboField->setCurrentIndex(-1);
    FillCriteriaGrid();
    FillBandGrid();
    edtSchemeName->setFocus();
}

void TfrmCmpASch::cmdEditClick()
{
    TfrmBaseCompany::cmdEditClick();
    if (!editing())
        return;
    // While the scheme was only being viewed, ShowScheme kept these controls disabled. They are
    // opened here again by the same conditions, now that the dataset is in edit state.
    PeriodKindRule();
    cboRounding->setEnabled(chkRounding->isChecked());
    spnAllowPerMth->setEnabled(!cbxAnnual->isChecked());
    spnDaysHours->setEnabled(cboType->currentIndex() != 0);
    edtSchemeName->setFocus();
}

void TfrmCmpASch::cmdSaveClick()
{
    Query &q = dmGlobal->qryCmpASch;
    if (!editing())
        return;
    if (cboCaption->currentIndex() < 0) {
        pgcScheme->setCurrentWidget(tbsOptions);
        cboCaption->setFocus();
        schemeInfo(QStringLiteral("You must select a criteria Field"));
        return;
    }
    // The index comes from the visible caption list and the name from its hidden twin, so the
    // record gets the field name and not the caption.
    q.fieldByName(QStringLiteral("aField")).setAsString(cboField->itemText(cboCaption->currentIndex()));
    // A rolling scheme has no use for the two dates, so they are checked only for a dated one.
    // Only the day counts: start and end on the same day pass, whatever their times.
    if (!rb1->isChecked()) {
        const QDate start = q.fieldByName(QStringLiteral("dstart")).asDateTime().date();
        const QDate end = q.fieldByName(QStringLiteral("dend")).asDateTime().date();
        if (end < start) {
            schemeInfo(QStringLiteral("The start date must be before the end date"));
            return;
        }
    }
    // The keys first: the counter has a write transaction of its own.
    m_pending = Pending{Pending::Save, q.fieldByName(QStringLiteral("ISCHEMEID")).asInteger(), CriteriaRows(), 0};
    m_pending.firstKey = NextSystemNumbers(QStringLiteral("iUnique"), NewCriteriaCount(m_pending.schemeId, m_pending.rows));
    // Clears the job on every way out, including an exception or a save that never reaches
    // applyUpdates, so that it cannot be picked up by a later write.
    const auto clear = qScopeGuard([this] { m_pending = {}; });
    TfrmBaseCompany::cmdSaveClick(); // writes through applyUpdates below; a failure shows message 4
    // Refills the plain controls and both grids from what is now stored.
    ShowScheme();
}

void TfrmCmpASch::applyUpdates()
{
    // Taking the job and emptying m_pending in one go makes sure it is used once; a further call
    // finds None and writes just the dataset's rows.
    const Pending pending = std::exchange(m_pending, Pending{});
    if (pending.kind == Pending::None) {
        TfrmBaseCompany::applyUpdates();
        return;
    }
    // The scheme row and its criteria values (or, for a deletion, its bands and values) are
    // written in the session's one transaction.
    TLogFile *log = &RequireChangeLog();
    QObject *written = session().stepOwner(); // the datasets of the steps, kept until the save ends
    // The steps hold copies of the job, because m_pending is already empty and the local variable
    // ends with this method.
    if (pending.kind == Pending::Save)
        session().addStepBeforeRows([log, pending, written] {
            SaveSchemeCriteria(*log, pending.schemeId, pending.rows, pending.firstKey, written);
        });
    else
        session().addStepBeforeRows([log, pending, written] { DeleteSchemeChildren(*log, pending.schemeId, written); });
    // Must come after the step has been added, since this call does the writing that the step is
    // to be part of.
    TfrmBaseCompany::applyUpdates();
}

void TfrmCmpASch::cmdCancelClick()
{
    TfrmBaseCompany::cmdCancelClick();
    // The radio buttons, plain lists and criteria grid are not bound to the dataset, so they would
    // go on showing the abandoned input without this.
    ShowScheme();
}

void TfrmCmpASch::cmdDeleteClick()
{
    // The scheme goes with its bands and criteria values (applyUpdates); the employees'
    // ABSSCHEMES rows stay.
    m_pending = Pending{Pending::Delete, currentSchemeId(), {}, 0};
    // If the base class ends without deleting, the job is dropped here and cannot remove child
    // rows later.
    const auto clear = qScopeGuard([this] { m_pending = {}; });
    TfrmBaseCompany::cmdDeleteClick();
    ShowScheme();
}

void TfrmCmpASch::cmdAddAllClick()
{
    const int schemeId = currentSchemeId();
    if (!schemeId)
        return;
    TfrmAddAllowance dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SaveSchemeBand(RequireChangeLog(), schemeId,
                   SchemeBand{0, dialog.edtAllow->text().toDouble(), dialog.edtFrom->text().toDouble(), dialog.edtTo->text().toDouble()});
    // The grid is read again from the stored bands, which also brings the new band's key into the
    // hidden column.
    FillBandGrid();
}

void TfrmCmpASch::cmdEditAllClick()
{
    const int schemeId = currentSchemeId();
    const int row = grdAllowances->currentRow();
    // currentRow is -1 when no band is selected.
    if (!schemeId || row < 0)
        return;
    const int key = grdAllowances->item(row, 3)->text().toInt();
    // The band is read afresh instead of being taken from the grid's texts. If its key is no
    // longer among the scheme's bands, the command ends without opening the dialog.
    const QList<SchemeBand> bands = ReadSchemeBands(schemeId);
    const auto found = std::find_if(bands.cbegin(), bands.cend(), [key](const SchemeBand &b) { return b.key == key; });
    if (found == bands.cend())
        return;
    TfrmAddAllowance dialog(this);
    dialog.edtAllow->setText(QString::number(found->allowance));
    dialog.edtFrom->setText(QString::number(found->from));
    dialog.edtTo->setText(QString::number(found->to));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Passing the same key ties the new numbers to the band that was opened.
    SaveSchemeBand(RequireChangeLog(), schemeId,
                   SchemeBand{key, dialog.edtAllow->text().toDouble(), dialog.edtFrom->text().toDouble(), dialog.edtTo->text().toDouble()});
    FillBandGrid();
}

void TfrmCmpASch::cmdDelAllowClick()
{
    const int schemeId = currentSchemeId();
    const int row = grdAllowances->currentRow();
    if (!schemeId || row < 0)
        return;
    // The key from the hidden column names the band together with the scheme id, so the row's
    // position in the grid plays no part in what is deleted.
    DeleteSchemeBand(RequireChangeLog(), schemeId, grdAllowances->item(row, 3)->text().toInt());
    FillBandGrid();
}
