/*
 * Holds the dialogs that work with employee groups and ties them to the main window's commands.
 * RegisterGroupCommands is the entry point: its handlers open the dialogs, and the changes go
 * through the groups functions with the history module and the change log. ApplyEmployeeGroup
 * rebuilds the employee list for a group, an empty name standing for all employees. The grids
 * share fillGrid, whose optional check column decides where the staff number sits. The
 * EmployeeFilter variables are shared state: RunEmployeeFilter writes them, and the new group
 * wizard reads them.
 */
#include "fGroups.h"

#include "Common.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fBaseBas.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"
#include "logfile.h"
#include "uConnections.h"
#include "Aliases.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// Throws instead of handing out a null database, so callers use the reference without testing it.
// The wizard's Finish catches this DbError and shows message 203.
Database &groupsDb()
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp)
        throw DbError(QStringLiteral("The employee database is not open."));
    return *dmEmpCom->dbsEmp;
}

// Follows the same rule as groupsDb. Creating and deleting a group and adding or removing members
// all take this module as their first argument.
TdmEmpHst &groupsHistory()
{
    if (!dmEmpHst)
        throw DbError(QStringLiteral("The employee history module is not available."));
    return *dmEmpHst;
}

QTableWidget *newCheckGrid(QWidget *parent, const char *name, const QStringList &captions)
{
    QTableWidget *grid = widgets::readOnlyTable(parent, name, captions);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Rows of staff number, forenames and surname, after a check column when `ticks` is given.
void fillGrid(QTableWidget *grid, const QList<QStringList> &rows, bool checkColumn)
{
    // A grid can be refilled without being cleared: surplus rows go here, and setItem below
    // deletes the item it replaces.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        int column = 0;
        if (checkColumn) {
            auto *tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Exactly "Y" ticks the row; "N", an empty string or a missing first cell leaves it
            // unticked.
            tick->setCheckState(row.value(0) == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked);
            grid->setItem(r, column++, tick);
        }
        // With a check column, cell 0 of the row has been used as the tick, so copying starts at
        // cell 1 and grid column 1: {"Y", "12", "Ann", "Lee"} gives a ticked box, then 12, Ann,
        // Lee. Without one, cell 0 goes to column 0. Cells beyond the grid's last column are
        // dropped.
        for (int c = checkColumn ? 1 : 0; c < row.size() && column < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(row.at(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(r, column++, item);
        }
    }
    grid->resizeColumnsToContents();
}

// The staff numbers (column 1) of the ticked rows, from the last row up.
QStringList tickedStaff(const QTableWidget *grid)
{
    QStringList staff;
    // Expects a grid filled with a check column. Used on one without it, column 1 would be the
    // forenames, not the staff number.
    for (int r = grid->rowCount() - 1; r >= 0; --r)
        if (grid->item(r, 0) && grid->item(r, 0)->checkState() == Qt::Checked)
            staff << grid->item(r, 1)->text();
    return staff;
}

// Puts the tick in front of each row, which is the shape fillGrid wants with a check column:
// {"12", "Ann", "Lee"} with "N" becomes {"N", "12", "Ann", "Lee"}.
QList<QStringList> withTicks(const QList<QStringList> &rows, const QString &tick)
{
    QList<QStringList> ticked;
    for (const QStringList &row : rows)
        ticked.append(QStringList{tick} + row);
    return ticked;
}

void closeScreensButDetails(TfrmMainForm &form)
{
    // Spares the employee details window, recognised by its object name, because it shows the list
    // that the group commands rebuild. Renaming that form would make this loop close it as well.
    for (QMdiSubWindow *frame : form.MDIArea()->subWindowList())
        if (!frame->widget() || frame->widget()->objectName() != QLatin1String("frmEmpDts"))
            frame->close();
    // Lets the pending events of the closed windows run before the caller opens a dialog or
    // rebuilds the list.
    QApplication::processEvents();
}

// An empty result covers each case without a current employee: no data module, a closed query or
// an empty list. Callers test the string instead of repeating these checks.
QString currentStaffNo()
{
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return QString();
    return dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

// --- Select Group ------------------------------------------------------------------------------

TfrmGrpSel::TfrmGrpSel(const QStringList &names, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmGrpSel"));
    setWindowTitle(QStringLiteral("Select Group"));
    lblCaptionTop->setText(QStringLiteral("Select Group"));
    auto *layout = new QVBoxLayout(ClientArea);
    grdGroups = newCheckGrid(ClientArea, "grdGroups", {TranslateMessage(QStringLiteral("Group Name"))});
    QList<QStringList> rows;
    for (const QString &name : names)
        rows.append({name});
    fillGrid(grdGroups, rows, false);
    layout->addWidget(grdGroups);
    // ChosenGroup follows the current cell, so it is up to date before OK is pressed. When no row
    // is current, Qt passes -1 and the name is cleared.
    connect(grdGroups, &QTableWidget::currentCellChanged, this, [this](int row) {
        ChosenGroup = row >= 0 && grdGroups->item(row, 0) ? grdGroups->item(row, 0)->text() : QString();
    });
    // The first press of a double click has already made the row current, so ChosenGroup is set by
    // the time OK is run from here.
    connect(grdGroups, &QTableWidget::cellDoubleClicked, this, [this] { cmdokClick(); });
    resize(360, 400);
    createForm();
}

void TfrmGrpSel::cmdCancelClick()
{
    // Moving through the grid has already set ChosenGroup, so it is emptied here; a caller that
    // reads it after Cancel finds no group.
    ChosenGroup.clear();
    TfrmBasDialog::cmdCancelClick();
}

// --- Group Membership ---------------------------------------------------------------------------

TfrmGrpMem::TfrmGrpMem(const QString &postName, const QStringList &groupNames, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmGrpMem"));
    setWindowTitle(QStringLiteral("Group Membership"));
    lblCaptionTop->setText(QStringLiteral("Group Membership"));
    auto *layout = new QVBoxLayout(ClientArea);
    lblEmployee = widgets::label(ClientArea, "lblEmployee", postName + MessageText(672));
    lstGroups = widgets::make<QListWidget>(ClientArea, "lstGroups");
    lstGroups->addItems(groupNames);
    layout->addWidget(lblEmployee);
    layout->addWidget(lstGroups);
    // The dialog just displays names and changes nothing, so there is nothing to cancel.
    cmdCancel->hide();
    resize(360, 360);
    createForm();
}

// --- Add or remove the employee -------------------------------------------------------------------

TfrmAddEGroup::TfrmAddEGroup(const QString &label, const QStringList &offered, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEGroup"));
    setWindowTitle(QStringLiteral("Employee Groups"));
    lblCaptionTop->setText(QStringLiteral("Employee Groups"));
    auto *layout = new QVBoxLayout(ClientArea);
    lblText = widgets::label(ClientArea, "lblText", label);
    lblText->setWordWrap(true);
    cboGroup = widgets::make<QComboBox>(ClientArea, "cboGroup");
    cboGroup->addItems(offered);
    layout->addWidget(lblText);
    layout->addWidget(cboGroup);
    layout->addStretch();
    // With no group on offer OK is disabled, leaving Cancel as the way out; otherwise the first
    // group is preselected.
    cmdok->setEnabled(!offered.isEmpty());
    cboGroup->setCurrentIndex(offered.isEmpty() ? -1 : 0);
    resize(380, 200);
    createForm();
}

void TfrmAddEGroup::cmdokClick()
{
    // Callers take the group from cboGroup without testing it again, so an empty choice must not
    // get past this point. Returning before the inherited handler keeps the dialog open.
    if (cboGroup->currentText().isEmpty()) {
        dialogs::showMessage(MessageText(819));
        cboGroup->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}

// --- Field filter ---------------------------------------------------------------------------------

TfrmFilter::TfrmFilter(const groups::FilterLookup &lookup, QWidget *parent)
    : TfrmBasDialog(parent)
    , m_lookup(lookup)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filter"));
    lblCaptionTop->setText(QStringLiteral("Filter"));
    auto *layout = new QVBoxLayout(ClientArea);
    cboField = widgets::make<QComboBox>(ClientArea, "cboField");
    QStringList captions;
    for (const auto &pair : lookup)
        captions << pair.first;
    captions.sort(Qt::CaseInsensitive);
    cboField->addItems(captions);
    cboValue = widgets::make<QComboBox>(ClientArea, "cboValue");
    cboValue->setEditable(true);
    chkPartial = widgets::checkBox(ClientArea, "chkPartial", QStringLiteral("Include Partial Matches"));
    layout->addWidget(new QLabel(QStringLiteral("Please Select the Field to Search on"), ClientArea));
    layout->addWidget(cboField);
    layout->addWidget(new QLabel(QStringLiteral("Please Select from the Available Values"), ClientArea));
    layout->addWidget(cboValue);
    layout->addWidget(chkPartial);
    layout->addStretch();
    // Connected after the captions are added: filling the combo selects its first entry, and with
    // the signal already connected that alone would read the values of that field from the
    // database.
    connect(cboField, &QComboBox::currentTextChanged, this, [this] { runCommand([this] { cboFieldChange(); }); });
    resize(420, 260);
    createForm();
}

QString TfrmFilter::FieldNameForCaption(const QString &caption) const
{
    return groups::FieldNameForCaption(m_lookup, caption);
}

void TfrmFilter::cboFieldChange()
{
    cboValue->clear();
    const QString field = FieldNameForCaption(cboField->currentText());
    // The old values are gone by now, so a caption without a matching field leaves the value list
    // empty rather than showing the values of the field chosen before.
    if (field.isEmpty())
        return;
    QStringList values = groups::FilterValues(groupsDb(), TableName, field);
    values.sort();
    cboValue->addItems(values);
}

// Returns whether the caller should rebuild its list, not whether OK was pressed. OK stores the
// choice and gives true; Cancel with a filter in force removes that filter and also gives true;
// Cancel without one gives false.
bool RunEmployeeFilter(QWidget *parent)
{
    TfrmFilter filter(groups::ReadFilterLookup(RequireSystemDatabase(aliases::VezozaVU())), parent);
    filter.cboField->setCurrentIndex(filter.cboField->findText(EmployeeFilterCaption, Qt::MatchFixedString));
    // Called directly because setting the index emits no signal when it does not change, for
    // instance when the stored caption is the first entry, which is already selected. It clears
    // cboValue, so the stored value must be put back after it, not before.
    filter.cboFieldChange();
    filter.cboValue->setEditText(EmployeeFilterValue);
    filter.chkPartial->setChecked(EmployeeFilterPartial);
    if (filter.showModal() == TfrmBasDialog::mrOk) {
        // The field name is stored beside the caption: the name finds the column when rows are
        // filtered, and the caption finds the entry again the next time the dialog opens.
        EmployeeFilterField = filter.FieldNameForCaption(filter.cboField->currentText());
        EmployeeFilterPartial = filter.chkPartial->isChecked();
        EmployeeFilterValue = filter.cboValue->currentText();
        EmployeeFilterCaption = filter.cboField->currentText();
        return true;
    }
    // An empty field name is the sign that no filter is in force, so Cancel has nothing to undo.
    if (EmployeeFilterField.isEmpty())
        return false;
    EmployeeFilterField.clear();
    EmployeeFilterValue.clear();
    EmployeeFilterCaption.clear();
    return true;
}

// --- Employee selection grid ----------------------------------------------------------------------

TfrmSelEmpGrp::TfrmSelEmpGrp(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmSelEmpGrp"));
    setWindowTitle(QStringLiteral("Select Employee for Group"));
    lblCaptionTop->setText(QStringLiteral("Select Employee for Group"));
    auto *layout = new QVBoxLayout(ClientArea);
    grdEmployees = newCheckGrid(ClientArea, "grdEmployees", {QString(), QStringLiteral("Emp. No."), QStringLiteral("Forenames"),
                                                             QStringLiteral("Surname")});
    cmdFilter = widgets::commandButton(ClientArea, "cmdFilter", QStringLiteral("Filter"));
    layout->addWidget(grdEmployees);
    layout->addWidget(cmdFilter, 0, Qt::AlignLeft);
    connect(cmdFilter, &QPushButton::clicked, this, [this] { runCommand([this] { cmdFilterClick(); }); });
    resize(560, 480);
    createForm();
}

void TfrmSelEmpGrp::SetRows(const QList<QStringList> &rows)
{
    fillGrid(grdEmployees, rows, true);
}

QStringList TfrmSelEmpGrp::TickedStaff() const
{
    QStringList staff = tickedStaff(grdEmployees);
    // tickedStaff collects from the last row up; reversing gives the staff numbers in the order
    // the grid shows them.
    std::reverse(staff.begin(), staff.end());
    return staff;
}

void TfrmSelEmpGrp::cmdFilterClick()
{
    // The grid is filled anew after a changed or removed filter, so ticks the user set before
    // filtering are not carried over.
    if (RunEmployeeFilter(this) && dmEmpDts)
        SetRows(groups::SelectionRows(dmEmpDts->qryEmpDts));
}

// --- New group wizard -------------------------------------------------------------------------------

TfrmGrpNew::TfrmGrpNew(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmGrpNew"));
    lblCaptionTop->setText(QStringLiteral("New Group"));
    auto *layout = new QVBoxLayout(ClientArea);
    pgcWizard = widgets::make<QStackedWidget>(ClientArea, "pgcWizard");
    layout->addWidget(pgcWizard, 1);

    auto *welcome = new QWidget(pgcWizard);
    (new QVBoxLayout(welcome))
        ->addWidget(new QLabel(QStringLiteral("This wizard creates a new group of employees.\n\nClick Next to continue."), welcome));
    pgcWizard->addWidget(welcome);

    auto *selections = new QWidget(pgcWizard);
    auto *sel = new QVBoxLayout(selections);
    sel->addWidget(new QLabel(QStringLiteral("Selections"), selections));
    rbAll = widgets::make<QRadioButton>(selections, "rbAll", QStringLiteral("All Employees"));
    rbFilter = widgets::make<QRadioButton>(selections, "rbFilter", QStringLiteral("Filter By"));
    rbNone = widgets::make<QRadioButton>(selections, "rbNone", QStringLiteral("Default to No Employees"));
    cmdFilterOption = widgets::commandButton(selections, "cmdFilterOption", QStringLiteral("Filter Option"));
    rbNone->setChecked(true);
    // Set by hand because rbFilter starts unchecked and so emits no toggled signal; from then on
    // the connection below keeps the button in step with it.
    cmdFilterOption->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(rbAll), static_cast<QWidget *>(rbFilter), static_cast<QWidget *>(cmdFilterOption),
                       static_cast<QWidget *>(rbNone)})
        sel->addWidget(w, 0, Qt::AlignLeft);
    sel->addStretch();
    pgcWizard->addWidget(selections);
    connect(rbFilter, &QRadioButton::toggled, cmdFilterOption, &QWidget::setEnabled);
    connect(cmdFilterOption, &QPushButton::clicked, this, [this] { runCommand([this] { RunEmployeeFilter(this); }); });

    auto *members = new QWidget(pgcWizard);
    auto *mem = new QVBoxLayout(members);
    mem->addWidget(new QLabel(QStringLiteral("Choose Members"), members));
    grdMembers = newCheckGrid(members, "grdMembers", {QStringLiteral("Staff No"), QStringLiteral("Forenames"), QStringLiteral("Surname")});
    grdMembers->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuDelete = new QAction(QStringLiteral("&Delete"), grdMembers);
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    grdMembers->addAction(mnuDelete);
    connect(mnuDelete, &QAction::triggered, this, [this] {
        // Takes the row off the wizard's list and touches no database; Finish later reads the
        // members from the rows still in the grid. The current row is -1 when there is none.
        if (grdMembers->currentRow() >= 0)
            grdMembers->removeRow(grdMembers->currentRow());
    });
    mem->addWidget(grdMembers);
    pgcWizard->addWidget(members);

    auto *namePage = new QWidget(pgcWizard);
    auto *nm = new QVBoxLayout(namePage);
    nm->addWidget(new QLabel(QStringLiteral("Name"), namePage));
    txtName = widgets::lineEdit(namePage, "txtName");
    txtName->setMaxLength(20);
    nm->addWidget(txtName);
    nm->addStretch();
    pgcWizard->addWidget(namePage);
    connect(txtName, &QLineEdit::textChanged, this, [this] {
        // Next depends on the name on the last page alone. On the earlier pages it has to stay
        // enabled although the name is still empty.
        if (pgcWizard->currentIndex() == 3)
            cmdNext->setEnabled(!txtName->text().isEmpty());
    });

    cmdBack = widgets::commandButton(ClientArea, "cmdBack", QStringLiteral("< Back"));
    cmdNext = widgets::commandButton(ClientArea, "cmdNext", MessageText(242));
    cmdHelpWiz = widgets::commandButton(ClientArea, "cmdHelpWiz", QStringLiteral("Help"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdHelpWiz);
    layout->addLayout(buttons);
    // The wizard ends through Next on its last page, where Finish has to succeed first; a visible
    // OK would offer a way round that.
    cmdok->hide();
    connect(cmdNext, &QPushButton::clicked, this, [this] { runCommand([this] { cmdNextClick(); }); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { runCommand([this] { cmdBackClick(); }); });
    connect(cmdHelpWiz, &QPushButton::clicked, this, [this] { ShowHelpContext(this, HelpContext); });
    resize(560, 440);
    // Must come after the buttons and txtName are created, since showPage uses them.
    showPage(0);
    createForm();
}

// index counts from 0 and the title from 1, so page 0 reads "Step 1 of 4". Next is enabled on
// pages 0 to 2, and on page 3 once a name has been typed.
void TfrmGrpNew::showPage(int index)
{
    pgcWizard->setCurrentIndex(index);
    setWindowTitle(QStringLiteral("New Group - Step %1 of 4").arg(index + 1));
    lblCaptionTop->setText(windowTitle());
    cmdBack->setEnabled(index > 0);
    cmdNext->setEnabled(index != 3 || !txtName->text().isEmpty());
}

void TfrmGrpNew::fillMembers()
{
    QList<QStringList> rows;
    if (!rbNone->isChecked()) {
        // The employees of the current client class; "Filter By" keeps those passing the field filter.
        const ResultSet employees = groupsDb().select(
            QStringLiteral("select * from Master where upper(absclass) = upper(:absclass) order by Surname"),
            {{QStringLiteral("absclass"), GetCurrentClient()}});
        // -1 stands for no field filter, so "Filter By" without a field set in the filter dialog
        // gives the same rows as "All Employees".
        const int filterColumn = rbFilter->isChecked() && !EmployeeFilterField.isEmpty() ? employees.columnIndex(EmployeeFilterField) : -1;
        for (int r = 0; r < employees.rows.size(); ++r) {
            // The field filter is applied to the rows already fetched, not in the statement; the
            // client class is the part the database checks.
            if (filterColumn >= 0
                && !groups::FilterPasses(employees.rows.at(r).value(filterColumn).toString(), EmployeeFilterValue, EmployeeFilterPartial))
                continue;
            rows.append({employees.value(r, QStringLiteral("StaffNo")).toString(), employees.value(r, QStringLiteral("Forenames")).toString(),
                         employees.value(r, QStringLiteral("Surname")).toString()});
        }
    }
    // With "Default to No Employees" rows is still empty and this clears the grid, including
    // members left from an earlier pass with another selection. There is no check column, so the
    // staff number is in column 0.
    fillGrid(grdMembers, rows, false);
}

void TfrmGrpNew::cmdNextClick()
{
    switch (pgcWizard->currentIndex()) {
    case 0:
        showPage(1);
        break;
    case 1:
        // The list is rebuilt each time the user leaves the selections page, so rows deleted by
        // hand come back after going Back and Next again. Going back from the name page to the
        // members page does not rebuild it.
        fillMembers();
        showPage(2);
        break;
    case 2:
        showPage(3);
        // Next finishes the wizard from here on, so it takes a different text; cmdBackClick puts
        // the former one back.
        cmdNext->setText(MessageText(241));
        txtName->setFocus();
        break;
    case 3:
        // The modal result is set just when Finish reports success. After a refusal the wizard
        // stays on the name page.
        if (Finish())
            setModalResult(mrOk);
        break;
    }
}

void TfrmGrpNew::cmdBackClick()
{
    // Checked before the page changes, because the index is 3 only while the name page is still
    // showing.
    if (pgcWizard->currentIndex() == 3)
        cmdNext->setText(MessageText(242));
    showPage(qMax(0, pgcWizard->currentIndex() - 1));
}

// Checks the name, creates the group, then adds the rows of grdMembers to it. The order matters:
// the members are added under the group's name, so a refused name must stop the method before any
// are added. Returns false with the wizard usable again after any refusal or DbError.
bool TfrmGrpNew::Finish()
{
    WaitCursor wait;
    const QList<QPushButton *> buttons{cmdNext, cmdBack, cmdHelpWiz, cmdCancel};
    // Keeps a second press from starting the work again or leaving the page while it runs. On
    // success they stay disabled, since the wizard closes.
    for (QPushButton *b : buttons)
        b->setEnabled(false);
    // Each failure path calls this before its message, so the user gets the normal cursor and can
    // correct the name, go back or cancel.
    const auto enable = [&] {
        wait.restore();
        for (QPushButton *b : buttons)
            b->setEnabled(true);
    };
    const QString name = txtName->text();
    int refusal = 0;
    try {
        // 0 means the name is accepted, and the group is created only then. Any other value picks
        // the message below. A DbError from the check or from the creation is turned into 203, so
        // both kinds of failure leave through the same branch.
        refusal = groups::CheckNewGroupName(groupsDb(), name);
        if (refusal == 0)
            groups::CreateGroupName(groupsHistory(), RequireChangeLog(), name);
    } catch (const DbError &) {
        refusal = 203;
    }
    if (refusal != 0) {
        enable();
        // DoubleQuoteRefused is a marker with a text of its own, so it has to be tested before the
        // value is used as a message number. 203 is shown with its heading, the rest with the text
        // alone.
        if (refusal == groups::DoubleQuoteRefused)
            dialogs::showMessage(groups::DoubleQuoteText());
        else if (refusal == 203)
            dialogs::showMessage(MessageHeading(203) + MessageText(203));
        else
            dialogs::showMessage(MessageText(refusal));
        txtName->setFocus();
        return false;
    }
    QStringList staff;
    // Column 0 is the staff number here because this grid has no check column; in the grids of
    // TfrmGrpMnt it is column 1.
    for (int r = 0; r < grdMembers->rowCount(); ++r)
        staff << grdMembers->item(r, 0)->text();
    try {
        BatchesApplied = groups::AddMembers(groupsHistory(), RequireChangeLog(), name, staff);
    } catch (const DbError &e) {
        enable();
        dialogs::showMessage(e.message());
        return false;
    }
    wait.restore();
    return true;
}

// --- Maintain Group -------------------------------------------------------------------------------

TfrmGrpMnt::TfrmGrpMnt(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmGrpMnt"));
    setWindowTitle(QStringLiteral("Maintain Group"));
    lblCaptionTop->setText(QStringLiteral("Maintain Group"));
    auto *layout = new QVBoxLayout(ClientArea);
    auto *top = new QHBoxLayout;
    cboGroup = widgets::make<QComboBox>(ClientArea, "cboGroup");
    cboGroup->setMinimumContentsLength(20);
    cmdNewGroup = widgets::commandButton(ClientArea, "cmdNewGroup", QStringLiteral("New Group"));
    cmdDeleteGroup = widgets::commandButton(ClientArea, "cmdDeleteGroup", QStringLiteral("Delete Group"));
    cmdSelectList = widgets::commandButton(ClientArea, "cmdSelectList", QStringLiteral("Select from List"));
    top->addWidget(new QLabel(QStringLiteral("Group:"), ClientArea));
    top->addWidget(cboGroup, 1);
    top->addWidget(cmdNewGroup);
    top->addWidget(cmdDeleteGroup);
    top->addWidget(cmdSelectList);
    layout->addLayout(top);
    auto *lists = new QGridLayout;
    const QStringList captions{QStringLiteral("Sel"), QStringLiteral("Staff No"), QStringLiteral("Forenames"), QStringLiteral("Surname")};
    grdEmployees = newCheckGrid(ClientArea, "grdEmployees", captions);
    grdMembers = newCheckGrid(ClientArea, "grdMembers", captions);
    cmdInclude = widgets::commandButton(ClientArea, "cmdInclude", QStringLiteral(">"));
    cmdExclude = widgets::commandButton(ClientArea, "cmdExclude", QStringLiteral("<"));
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(cmdInclude);
    moves->addWidget(cmdExclude);
    moves->addStretch();
    lists->addWidget(new QLabel(QStringLiteral("Employees:"), ClientArea), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Employees in Group:"), ClientArea), 0, 2);
    lists->addWidget(grdEmployees, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(grdMembers, 1, 2);
    layout->addLayout(lists, 1);
    // Each change is written as soon as its button is pressed, so there is nothing left for Cancel
    // to take back.
    cmdCancel->hide();
    cmdInclude->setEnabled(false);
    cmdExclude->setEnabled(false);
    cmdSelectList->setVisible(false);

    popSelect = new QMenu(this);
    popSelect->setObjectName(QStringLiteral("popSelect"));
    QAction *all = popSelect->addAction(QStringLiteral("&Select All"));
    all->setObjectName(QStringLiteral("mnuSelectAll"));
    QAction *none = popSelect->addAction(QStringLiteral("&Deselect All"));
    none->setObjectName(QStringLiteral("mnuDeselectAll"));
    connect(all, &QAction::triggered, this, [this] { SelectAll(true); });
    connect(none, &QAction::triggered, this, [this] { SelectAll(false); });
    for (QTableWidget *grid : {grdEmployees, grdMembers}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
            // Both grids share one menu, so the grid that was clicked is noted before the menu
            // opens; SelectAll uses it to know whose rows to tick.
            m_lastGrid = grid;
            popSelect->popup(grid->viewport()->mapToGlobal(at));
        });
    }
    // activated fires for a choice by the user, not for changes made in code. fillNames can
    // therefore refill the combo without loading a group, and the methods that call it decide
    // themselves whether to call LoadGroup.
    connect(cboGroup, &QComboBox::activated, this, [this] { runCommand([this] { LoadGroup(); }); });
    connect(cmdInclude, &QPushButton::clicked, this, [this] { runCommand([this] { cmdIncludeClick(); }); });
    connect(cmdExclude, &QPushButton::clicked, this, [this] { runCommand([this] { cmdExcludeClick(); }); });
    connect(cmdSelectList, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSelectListClick(); }); });
    connect(cmdNewGroup, &QPushButton::clicked, this, [this] { runCommand([this] { cmdNewGroupClick(); }); });
    connect(cmdDeleteGroup, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDeleteGroupClick(); }); });
    fillNames(QString());
    resize(820, 560);
    createForm();
}

void TfrmGrpMnt::fillNames(const QString &select)
{
    cboGroup->clear();
    cboGroup->addItems(groups::GroupNames(groupsDb()));
    // An empty select leaves no group chosen. So does a name that is not in the list, because
    // findText gives -1 for it.
    cboGroup->setCurrentIndex(select.isEmpty() ? -1 : cboGroup->findText(select));
}

// Reads both grids again from the database instead of moving rows between them, so what is shown
// is what was stored. The ticks start empty each time. Without a group the two move buttons are
// disabled and the list button is hidden, which keeps the handlers behind them from running with
// an empty name.
void TfrmGrpMnt::LoadGroup()
{
    const QString group = cboGroup->currentText();
    Database &db = groupsDb();
    fillGrid(grdMembers, withTicks(groups::MemberRows(db, group), QString()), true);
    fillGrid(grdEmployees, withTicks(groups::NonMemberRows(db, group, GetCurrentClient()), QString()), true);
    cmdInclude->setEnabled(!group.isEmpty());
    cmdExclude->setEnabled(!group.isEmpty());
    cmdSelectList->setVisible(!group.isEmpty());
}

void TfrmGrpMnt::cmdIncludeClick()
{
    const QStringList staff = tickedStaff(grdEmployees);
    // With nothing ticked no change is written; the grids are still reloaded, which picks up
    // changes made elsewhere.
    if (!staff.isEmpty())
        groups::AddMembers(groupsHistory(), RequireChangeLog(), cboGroup->currentText(), staff, int(staff.size()));
    LoadGroup();
}

void TfrmGrpMnt::cmdExcludeClick()
{
    const QStringList staff = tickedStaff(grdMembers);
    if (!staff.isEmpty())
        groups::RemoveMembers(groupsHistory(), RequireChangeLog(), cboGroup->currentText(), staff);
    LoadGroup();
}

void TfrmGrpMnt::SelectAll(bool ticked)
{
    // Falls back on the members grid when no context menu has been opened yet. Rows without a
    // check cell are skipped.
    QTableWidget *grid = m_lastGrid ? m_lastGrid : grdMembers;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0))
            grid->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmGrpMnt::cmdSelectListClick()
{
    const QString group = cboGroup->currentText();
    Database &db = groupsDb();
    QStringList members;
    for (const QString &staffNo : groups::GroupMembers(db, group))
        members << staffNo.toUpper();
    QList<QStringList> rows;
    for (const QStringList &row : groups::EmployeeRows(db))
        rows.append(QStringList{members.contains(row.value(0).toUpper()) ? QStringLiteral("Y") : QStringLiteral("N")} + row);
    TfrmSelEmpGrp select(this);
    select.SetRows(rows);
    if (select.showModal() != mrOk)
        return;
    // Ticked employees who are not members join; unticking never removes anyone.
    QStringList joining;
    // Compared with the member list read at the start, not with the ticks first shown, because the
    // dialog's Filter button may have replaced the rows meanwhile.
    for (const QString &staffNo : select.TickedStaff())
        if (!members.contains(staffNo.toUpper()))
            joining << staffNo;
    if (!joining.isEmpty())
        groups::AddMembers(groupsHistory(), RequireChangeLog(), group, joining);
    LoadGroup();
}

void TfrmGrpMnt::cmdNewGroupClick()
{
    TfrmGrpNew wizard(this);
    wizard.showModal();
    // Goes by the typed name and not by the modal result. If the group was created but adding its
    // members failed and the user then cancelled, the group is still found and loaded. A name that
    // was never saved is not found, the index stays -1 and nothing is loaded.
    const QString name = wizard.txtName->text();
    if (name.isEmpty())
        return;
    fillNames(name);
    if (cboGroup->currentIndex() >= 0)
        LoadGroup();
}

void TfrmGrpMnt::cmdDeleteGroupClick()
{
    const QString group = cboGroup->currentText();
    // The empty test comes first, so the question is not asked when there is no group to delete.
    if (group.isEmpty() || !dialogs::askYesNo(MessageText(201)))
        return;
    groups::DeleteGroup(groupsHistory(), RequireChangeLog(), group);
    fillNames(QString());
    // The combo is now empty, so this also switches off the buttons that need a group.
    LoadGroup();
}

// --- The main window's commands ------------------------------------------------------------------------

void ApplyEmployeeGroup(TfrmMainForm &form, const QString &group)
{
    if (!dmEmpDts)
        return;
    // An empty group name selects all employees. The count that comes back steers the rest: 0
    // means the list has no employee to work on.
    const int count = groups::ApplyEmployeeGroup(*dmEmpDts, group, form.SecurityCode);
    // The list was built afresh: its captions come again and a filter of the Filter dialog has
    // gone with the old statement.
    for (QMdiSubWindow *frame : form.MDIArea()->subWindowList()) {
        // The cast gives null for a window that is not a TfrmBaseBasic, so the name is tested just
        // for those that are.
        if (auto *details = qobject_cast<TfrmBaseBasic *>(frame->widget());
            details && details->objectName() == QLatin1String("frmEmpDts")) {
            details->LoadFieldCaptions();
            details->lblFilter->hide();
        }
    }
    if (count == 0) {
        // An empty list: Open Database stays usable whatever the user's rights.
        if (QWidget *open = form.findChild<QWidget *>(QStringLiteral("tbnOpenDB"))) {
            open->setProperty("Tag", 0);
            open->setEnabled(true);
        }
    }
    // State 4 goes with an empty list and state 1 with a filled one.
    SetMainFormState(count == 0 ? 4 : 1);
    form.SetPanelText(QStringLiteral("pnlMainCount"), MessageText(586) + QLatin1Char(' ') + QString::number(count));
    form.SetPanelText(QStringLiteral("pnlGroup"), group.isEmpty() ? MessageText(569) : QStringLiteral("Group : ") + group);
    // Comes after SetMainFormState so that its result stands whatever that call did to the item:
    // from an empty group the user can still get back to all employees.
    if (QAction *showAll = form.MenuItemByName(QStringLiteral("ShowAllEmployees1")); showAll && count == 0)
        showAll->setEnabled(true);
}

void RegisterGroupCommands()
{
    const auto selectGroup = [](TfrmMainForm &form) {
        // The screens are closed before the group is chosen, so they stay closed even when the
        // dialog is cancelled.
        closeScreensButDetails(form);
        TfrmGrpSel dialog(groups::GroupNames(groupsDb()));
        if (dialog.showModal() == TfrmBasDialog::mrOk && !dialog.ChosenGroup.isEmpty())
            ApplyEmployeeGroup(form, dialog.ChosenGroup);
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuSelectGroup"), selectGroup);
    TfrmMainForm::RegisterCommand(QStringLiteral("tbnGroup"), selectGroup);
    TfrmMainForm::RegisterCommand(QStringLiteral("ShowAllEmployees1"), [](TfrmMainForm &form) {
        closeScreensButDetails(form);
        // Read before the list is rebuilt, which loses the current position; locate below then
        // returns to the same employee.
        const QString staffNo = currentStaffNo();
        ApplyEmployeeGroup(form, QString());
        if (!staffNo.isEmpty() && dmEmpDts)
            dmEmpDts->qryEmpDts.locate(QStringLiteral("StaffNo"), staffNo);
    });
    TfrmMainForm::RegisterCommand(QStringLiteral("GroupMembership1"), [](TfrmMainForm &) {
        const QString staffNo = currentStaffNo();
        const QString postName = dmEmpDts && !staffNo.isEmpty() ? dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("PostName")).asString()
                                                               : QString();
        TfrmGrpMem dialog(postName, groups::GroupsOf(groupsDb(), staffNo));
        dialog.showModal();
    });
    // Builds one handler for both commands. add is captured by value because the returned handler
    // runs long after this call has ended. It decides the wording, the groups offered and whether
    // the member is added or removed.
    const auto addOrRemove = [](bool add) {
        return [add](TfrmMainForm &form) {
            const QString staffNo = currentStaffNo();
            // An empty list (an empty database, or a group without members) has no employee to
            // add or remove: the item stays usable (its rights row serves a set-up screen too),
            // so the box says why nothing happens.
            if (staffNo.isEmpty()) {
                dialogs::showMessage(MessageText(866));
                return;
            }
            const QString label = add ? MessageText(820) + QLatin1Char(' ') + staffNo + QLatin1Char(' ') + MessageText(821)
                                      : MessageText(823) + QLatin1Char(' ') + staffNo + QLatin1Char(' ') + MessageText(822);
            TfrmAddEGroup dialog(label, groups::GroupsOffered(groupsDb(), staffNo, add));
            if (dialog.showModal() != TfrmBasDialog::mrOk)
                return;
            const QString group = dialog.cboGroup->currentText();
            if (add) {
                groups::AddMembers(groupsHistory(), RequireChangeLog(), group, {staffNo});
            } else {
                groups::RemoveMembers(groupsHistory(), RequireChangeLog(), group, {staffNo});
                // Removing someone from the group on display changes the list, so it is built
                // again. Removal from another group leaves the displayed list as it is.
                if (group == CurrentGroup)
                    ApplyEmployeeGroup(form, group);
            }
        };
    };
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuAddEGroup"), addOrRemove(true));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuRemEGroup"), addOrRemove(false));
    TfrmMainForm::RegisterCommand(QStringLiteral("mnuMaintainGroups"), [](TfrmMainForm &) {
        TfrmGrpMnt screen;
        screen.showModal();
    });
}
