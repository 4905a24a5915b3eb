/*
 * Shows and edits one employee at a time from the list query of the employee module, with a
 * header, inner pages and an allowances tab over the same record. Pages are built when first
 * needed, so code that touches a page's controls must build it or test m_pageBuilt first. Moving
 * in the list fires afterScroll, which calls RefreshEmployeeView to work out the derived texts.
 * Saving runs its checks in cmdSaveClick, and the base's save then reaches applyUpdates, where
 * child rows, unit conversion and register writes are hung on the transaction. Other subsystems
 * plug their dialogs in through static function members that may be empty.
 */
#include "WaitCursor.h"
#include "forms/fEmpDts.h"
#include "uCensus.h"
#include "Clock.h"
#include "forms/fEmpRecPages.h"

#include "Aliases.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "FilterDialog.h"
#include "LocateDialog.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/uEmpDtsCensus.h"
#include "forms/Superlab.h"
#include "forms/fMainForm.h"
#include "uBaseHR.h"
#include "uDateText.h"
#include "uEmpDtsCalc.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uBaseBas.h"
#include "uTableRights.h"
#include "uUserScreen.h"
#include "uEmpSave.h"
#include "uEmpAllow.h"
#include "uMasterRowWrites.h"
#include "d_EmpTrk.h"
#include "AutomationError.h"
#include "forms/fexcel.h"
#include "uExcelExport.h"
#include "forms/uGridPrint.h"
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include "uSysNo.h"
#include "Automation.h"
#include "logfile.h"
#include "uConnections.h"
#include "Dbmanage.h"
#include "forms/fSelDropDown.h"
#include "forms/fSelDup.h"
#include "forms/frestrict.h"
#include "forms/fAddCmpTCrs.h"
#include "forms/fEmpTJob.h"
#include "uJobTraining.h"
#include "uRestrict.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Shared by all instances of the screen, and set back to 0 by FormShow, so the contact box starts
// at its first number each time the screen is shown.
int TfrmEmpDts::PhoneSlot = 0;

namespace { namespace KESTRUM_UNITY_ID {

// Yellow marks a field the user cannot write in, and service days that are up to date; red marks
// service days that are not.
const QString kYellow = QStringLiteral("background-color: #ffff00; color: black;");
const QString kRed = QStringLiteral("background-color: #ff0000; color: white;");

// Staff number, separator, forenames and surname of the current employee.
QString employeeName(const Query &q, const QString &separator)
{
    // A column the query lacks gives an empty text and not an exception, so the name can be put
    // together from any list that has some of the columns.
    const auto text = [&q](const char *column) {
        const Field *f = q.findField(QLatin1String(column));
        return f ? f->asString() : QString();
    };
    return text("StaffNo") + separator + text("Forenames") + QStringLiteral(" ") + text("Surname");
}

// Finds the main window by its object name among the top level windows. Callers must cope with
// null, the answer when no such window exists.
QWidget *mainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmMainForm"))
            return window;
    }
    return nullptr;
}

bool editing(const Query &q)
{
    return q.active() && (q.state() == dsEdit || q.state() == dsInsert);
}

// A missing column and a null value both give an invalid QDate, so callers have a single case to
// test for.
QDate dateOf(const Query &q, const char *column)
{
    const Field *f = q.findField(QLatin1String(column));
    return f && !f->isNull() ? f->asDateTime().date() : QDate();
}

// A grid of labelled fields in two column pairs: label, control, optional button.
void place(QGridLayout *grid, int row, int pair, QWidget *label, QWidget *control, QWidget *button = nullptr)
{
    // Each pair takes four grid columns: pair 0 has its label in 0 and its control in 1, pair 1 in
    // 4 and 5, pair 2 in 8 and 9. A button shares the control's cell, so edits with and without a
    // button begin at the same column.
    const int c = pair * 4;
    if (label)
        grid->addWidget(label, row, c);
    if (button) {
        grid->addLayout(widgets::editRow(control, button), row, c + 1);
    } else {
        grid->addWidget(control, row, c + 1);
    }
    // The buddy links the caption to its control, so a shortcut key in the caption moves the focus
    // there.
    if (auto *l = qobject_cast<QLabel *>(label))
        l->setBuddy(control);
}

// Sets up the column widths for two pairs as place() counts them: the controls in columns 1 and 5
// stretch, and column 2 is the gap between the pairs. A page with a third pair adds columns 6 and
// 9 itself.
QGridLayout *pageGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(5, 1);
    return grid;
}

// Gives the spare height to an empty row below the last one, which keeps the fields together at
// the top. It must be called after the last field has been placed, since it goes by the row count
// of that moment.
void finishGrid(QGridLayout *grid)
{
    grid->setRowStretch(grid->rowCount(), 1);
}

} } // namespace KESTRUM_UNITY_ID

using KESTRUM_UNITY_ID::place;

// ---------------------------------------------------------------------------------------
// Construction

TfrmEmpDts::TfrmEmpDts(QWidget *parent)
    : TfrmBaseHR(parent, true)
{
    setObjectName(QStringLiteral("frmEmpDts"));
    setWindowTitle(QStringLiteral("Employee Details"));
    HelpContext = 175;
    Label2->setText(QStringLiteral("Employee Details"));
    cmdExit->hide();
    // A master row written by another screen is read again when the user comes back here.
    connect(&MasterRowWrites::instance(), &MasterRowWrites::written, this, [this] { m_listBehind = true; });

    // The layout has to be on the page before the header and the pages are built, because both add
    // themselves to page->layout().
    auto *layout = new QVBoxLayout(tbsEdit);
    layout->setContentsMargins(4, 4, 4, 4);
    buildHeader(tbsEdit);
    buildPages(tbsEdit);
    buildAllowancesPage();
    // An inner page not built yet is built as its tab is shown.
    connect(pgcAddInfo, &QTabWidget::currentChanged, this, [this](int index) {
        // Compares widgets and not tab numbers, so the match does not depend on the order of the
        // tabs.
        for (int page = 0; page < PageCount; ++page) {
            if (pageOf(page) == pgcAddInfo->widget(index))
                ensurePage(page);
        }
    });

    if (dmEmpDts)
        DBNavigator->setDataSource(&dmEmpDts->dsEmpDts);
    // The navigator's refresh re-reads the list and stays on the employee.
    DBNavigator->setButtonVisible(::DBNavigator::nbRefresh, true);
    connect(DBNavigator, &::DBNavigator::clicked, this, [this](::DBNavigator::Button button) {
        if (button == ::DBNavigator::nbRefresh)
            runCommand([this] { DBNavigatorRefreshClick(); });
    });
    auto wire = [this](QToolButton *button, void (TfrmEmpDts::*handler)()) {
        connect(button, &QToolButton::clicked, this, [this, handler] { runCommand([&] { (this->*handler)(); }); });
    };
    wire(cmdCopy, &TfrmEmpDts::cmdCopyClick);
    wire(sbnRefresh, &TfrmEmpDts::sbnRefreshClick);
    wire(SpnTelUp, &TfrmEmpDts::SpnTelUpClick);
    wire(SpnTelDown, &TfrmEmpDts::SpnTelDownClick);
    connect(cmdManager, &QPushButton::clicked, this, [this] { runCommand([this] { cmdManagerClick(); }); });
    // The allowances are built and filled when their tab comes to the front, so opening the screen
    // costs nothing for them. This runs on each return to the tab, which also brings them up to
    // date.
    connect(pgcDetails, &QTabWidget::currentChanged, this, [this] {
        if (pgcDetails->currentWidget() == tbsAllow) {
            ensureAllowancesPage();
            runCommand([this] { tbsAllowShow(); });
        }
        // The list's headings are the captions the pages' labels give their columns.
        if (pgcDetails->currentWidget() == tbsBrowse)
            ensureAllPages();
    });
    // These seven boxes report key releases to eventFilter: the contact box to copy its text into
    // the record, the address lines to pass the focus on.
    for (QWidget *w : std::initializer_list<QWidget *>{edtTel, edtAddress1, edtAddress2, edtAddress3, edtAddress4, edtAddress5})
        w->installEventFilter(this);
    // Known As is filled from the forenames once they are written into the record.
    connect(edtForenames, &DBEdit::exited, this, [this] { runCommand([this] { edtForenamesExit(); }); });

    if (dmEmpDts)
        DataSets << &dmEmpDts->qryEmpDts;
    // Held in a function member, so the search can be replaced without opening the wizard. The
    // result tells cmdAddClick how to go on: 0 stops the add, 2 takes over the person found, and
    // the value DuplicateSearchResult starts with leads to a new employee filled from what was
    // searched for.
    RunDuplicateSearch = [this] {
        TfrmSelDup wizard(this);
        DuplicateSearchResult answer;
        if (wizard.showModal() != 1) {
            answer.result = 0;
        } else if (!wizard.NewEmployee) {
            answer.result = 2;
            answer.databaseName = wizard.DatabaseName;
            answer.staffNo = wizard.StaffNo;
        } else {
            const DuplicateSearchParams searched = wizard.Params();
            answer.surname = searched.surname;
            answer.forenames = searched.forename;
            answer.gender = searched.gender;
            answer.dateOfBirth = searched.dateOfBirth;
        }
        return answer;
    };
    OfferGlobalUpdate(); // opens the recalculation wizard
    // Runs after the header, the first page and the empty allowances tab exist, since FormCreate
    // works on their controls.
    createForm();
    // A copy adds an employee: table rights that take Add away take Copy with it.
    if (addTakenAway())
        cmdCopy->hide();
    // Tag 0 keeps a button out of the state masks, so once disabled here Copy is not enabled again
    // by a later change of state.
    if (Tag(cmdAdd) == 0) {
        cmdCopy->setEnabled(false);
        SetTag(cmdCopy, 0);
    }
}

TfrmEmpDts::~TfrmEmpDts() = default;

// A widget that has never been shown carries the hidden attribute too, but without the explicit
// one. Asking for both tells a deliberate hide() from a screen that is merely not on display yet.
bool TfrmEmpDts::addTakenAway() const
{
    // Hidden on purpose, not merely not shown yet.
    return cmdAdd->testAttribute(Qt::WA_WState_ExplicitShowHide) && cmdAdd->testAttribute(Qt::WA_WState_Hidden);
}

Query &TfrmEmpDts::list() const
{
    return dmEmpDts->qryEmpDts;
}

TSuperLabel *TfrmEmpDts::caption(QWidget *parent, const char *name, const QString &text, const QString &fieldNo)
{
    return NewFieldCaption(parent, name, text, fieldNo);
}

// Gives a label the dictionary's field number for its column, so that a site's own wording can be
// applied to it. A column without a number gets an empty one and the caption keeps the text passed
// in.
TSuperLabel *TfrmEmpDts::columnCaption(QWidget *parent, const char *name, const QString &text, const char *column)
{
    // The field numbers of the employee record's columns as the site's dictionary has them
    // (the lowest where two rows name a column), read once per screen.
    if (!m_columnFieldNosRead) {
        // Set before the reading, so a dictionary that cannot be read is tried once for the screen
        // and not again for each label.
        m_columnFieldNosRead = true;
        try {
            if (Database *db = SystemDatabase(aliases::VezozaVU())) {
                // The employee list's own dictionary rows (read once for the screen, its
                // captions too) hold the table's rows when the list writes it; else the table's
                // rows are read.
                QList<DictionaryField> rows;
                try {
                    if (const QList<DictionaryField> *listRows = dmEmpDts ? DataSetCaptions(&list()) : nullptr) {
                        for (const DictionaryField &row : *listRows) {
                            // The list's rows may come from several tables; only those of Master
                            // count here, whatever the case of the name.
                            if (row.tableName.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0)
                                rows << row;
                        }
                    }
                } catch (const DbError &) {
                    // The table's rows are read on their own.
                }
                // Still empty if the list had no rows for the table or could not be read; the
                // table's rows are then fetched directly.
                if (rows.isEmpty())
                    rows = DictionaryCaptions(*db, DictionaryRows::ofTable(QStringLiteral("Master")), QString());
                for (const DictionaryField &row : std::as_const(rows)) {
                    const QString key = row.fieldName.trimmed().toUpper();
                    // The first row to name a column wins and later ones are ignored, so the
                    // result depends on the order in which the rows arrive.
                    if (!key.isEmpty() && !m_columnFieldNos.contains(key))
                        m_columnFieldNos.insert(key, row.fieldNo.trimmed());
                }
            }
        } catch (const DbError &) {
            // Without the dictionary the captions keep their texts.
        }
    }
    return caption(parent, name, text, m_columnFieldNos.value(QString::fromLatin1(column).toUpper()));
}

// Makes a pick button with tag 12, which is 4 | 8: it works in those two states, adding and
// editing, and in no other.
TKOPopUpList *TfrmEmpDts::pick(QWidget *parent, const char *name, const QString &table, const QString &title, const QString &fieldNo)
{
    auto *button = NewPickListButton(parent, name, table, title, fieldNo);
    button->setFixedWidth(26);
    SetTag(button, 12);
    return button;
}

// This kind of edit is told apart by its type in cmdSaveClick, where a refused pick list entry
// stops the save. A column with a pick list should therefore be made here and not with
// editControl.
TExitNotifyDBEdit *TfrmEmpDts::pickEdit(QWidget *parent, const char *name, const char *column)
{
    DataSource *ds = dmEmpDts ? &dmEmpDts->dsEmpDts : nullptr;
    return makeDataControl<TExitNotifyDBEdit>(parent, name, ds, column, 12);
}

void TfrmEmpDts::buildHeader(QWidget *page)
{
    DataSource *ds = dmEmpDts ? &dmEmpDts->dsEmpDts : nullptr;
    auto *header = new QWidget(page);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QGridLayout;
    left->setColumnStretch(1, 1);
    left->setColumnStretch(5, 1);
    left->setColumnMinimumWidth(2, 12);

    // With tag 0 the state masks pass this edit by, so it stays read-only in an ordinary edit.
    // Only setEmpNoWritable opens it, while an employee is being added or copied.
    edtEmpNo = makeDataControl<DBEdit>(page, "edtEmpNo", ds, "StaffNo", 0);
    SetWritable(edtEmpNo, false);
    edtTitle = pickEdit(page, "edtTitle", "ATitle");
    auto *popTitle = pick(page, "popTitle", QStringLiteral("Title"), QStringLiteral("Title List"), QStringLiteral("4"));
    place(left, 0, 0, columnCaption(page, "lblEmpNo", QStringLiteral("Employee No."), "StaffNo"), edtEmpNo);
    place(left, 0, 1, caption(page, "lblTitle", QStringLiteral("Title"), QStringLiteral("4")), edtTitle, popTitle);
    edtSurname = makeDataControl<DBEdit>(page, "edtSurname", ds, "Surname", 12);
    edtForenames = makeDataControl<DBEdit>(page, "edtForenames", ds, "Forenames", 12);
    place(left, 1, 0, columnCaption(page, "lblSurname", QStringLiteral("Surname"), "Surname"), edtSurname);
    place(left, 1, 1, columnCaption(page, "lblForenames", QStringLiteral("Forenames"), "Forenames"), edtForenames);
    edtKnownAs = makeDataControl<DBEdit>(page, "edtKnownAs", ds, "KnownAs", 12);
    edtStatus = makeDataControl<TExitNotifyDBEdit>(page, "edtStatus", ds, "AStatus", 0);
    auto *popStatus = pick(page, "popStatus", QStringLiteral("Status"), QStringLiteral("Status List"), QStringLiteral("70"));
    // Replaces the 12 that pick() gave it, so the status button does not follow the add and edit
    // states.
    SetTag(popStatus, 0);
    place(left, 2, 0, columnCaption(page, "lblKnownAs", QStringLiteral("Known As"), "KnownAs"), edtKnownAs);
    place(left, 2, 1, caption(page, "lblStatus", QStringLiteral("Status"), QStringLiteral("70")), edtStatus, popStatus);

    // One box for seven contact numbers; the hidden edits hold the columns.
    lblTel = widgets::label(page, "lblTel", MessageText(550));
    edtTel = widgets::lineEdit(page, "edtTel");
    SetTag(edtTel, 12);
    SpnTel = new QWidget(page);
    SpnTel->setObjectName(QStringLiteral("SpnTel"));
    // 63 has all of the bits from 1 to 32, so the arrows work in any of those states and the
    // numbers can be looked through without editing.
    SetTag(SpnTel, 63);
    auto *spin = new QVBoxLayout(SpnTel);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    SpnTelUp = widgets::toolButton(SpnTel, "SpnTelUp", QString());
    SpnTelUp->setArrowType(Qt::UpArrow);
    SpnTelDown = widgets::toolButton(SpnTel, "SpnTelDown", QString());
    SpnTelDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {SpnTelUp, SpnTelDown}) {
        b->setFixedSize(20, 12);
        spin->addWidget(b);
    }
    place(left, 3, 0, lblTel, edtTel, SpnTel);
    // These seven are data bound but never seen; ShowPhoneSlot reads the one for the current slot
    // and edtTelKeyUp writes to it.
    edtHome = makeDataControl<DBEdit>(page, "edtHome", ds, "HomeTel", 0);
    edtWork = makeDataControl<DBEdit>(page, "edtWork", ds, "WorkTel", 0);
    edtMobile = makeDataControl<DBEdit>(page, "edtMobile", ds, "MobileTel", 0);
    edtFax = makeDataControl<DBEdit>(page, "edtFax", ds, "FaxTel", 0);
    edtPager = makeDataControl<DBEdit>(page, "edtPager", ds, "PagerNo", 0);
    edtEmail = makeDataControl<DBEdit>(page, "edtEmail", ds, "EMAIL", 0);
    edtHomePage = makeDataControl<DBEdit>(page, "edtHomePage", ds, "AURL", 0);
    // Hidden explicitly, so the later pass that shows new controls leaves them alone.
    for (DBEdit *hidden : {edtHome, edtWork, edtMobile, edtFax, edtPager, edtEmail, edtHomePage})
        hidden->hide();

    lblClass = widgets::label(page, "lblClass", QString());
    cmdManager = widgets::pushButton(page, "cmdManager", QStringLiteral("Manager"));
    cmdManager->hide();
    lblStand = widgets::label(page, "lblStand", QStringLiteral("Standard ID"));
    edtStand = widgets::readOnlyEdit(page, "edtStand");
    lblBio = widgets::label(page, "lblBio", QStringLiteral("Bio ID"));
    edtBio = widgets::readOnlyEdit(page, "edtBio");
    place(left, 3, 1, lblStand, edtStand);
    place(left, 4, 1, lblBio, edtBio);
    auto *buttons = new QHBoxLayout;
    // 51 is 1 + 2 + 16 + 32, without 4 and 8, so Copy and Refresh are off while a record is being
    // added or edited.
    cmdCopy = Tagged(widgets::toolButton(page, "cmdCopy", QStringLiteral("Copy")), 51);
    cmdCopy->setToolTip(QStringLiteral("Copy current record"));
    sbnRefresh = Tagged(widgets::toolButton(page, "sbnRefresh", QStringLiteral("Refresh")), 51);
    sbnRefresh->setToolTip(QStringLiteral("Refresh the contents of a dataset"));
    buttons->addWidget(lblClass);
    buttons->addStretch();
    buttons->addWidget(cmdManager);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(sbnRefresh);
    left->addLayout(buttons, 5, 0, 1, 6);
    row->addLayout(left, 3);

    // The address.
    grpAddress = new QGroupBox(page);
    grpAddress->setObjectName(QStringLiteral("grpAddress"));
    auto *address = new QGridLayout(grpAddress);
    address->setContentsMargins(6, 4, 6, 4);
    address->setVerticalSpacing(2);
    // The heading of all five lines, not the caption of one column.
    lblAddress = caption(grpAddress, "lblAddress", QStringLiteral("Address"));
    address->addWidget(lblAddress, 0, 0);
    // An array of addresses of the members, so the loop can store each new edit in its own member.
    // Line i = 0 becomes edtAddress1 on column Address1 in grid row 1, below the heading.
    DBEdit **lines[] = {&edtAddress1, &edtAddress2, &edtAddress3, &edtAddress4, &edtAddress5};
    for (int i = 0; i < 5; ++i) {
        // The byte arrays are named variables because constData() is only good for as long as they
        // live.
        const QByteArray name = "edtAddress" + QByteArray::number(i + 1);
        const QByteArray column = "Address" + QByteArray::number(i + 1);
        *lines[i] = makeDataControl<DBEdit>(grpAddress, name.constData(), ds, column.constData(), 12);
        address->addWidget(*lines[i], i + 1, 0, 1, 2);
    }
    // The postcode is kept in column Address6, although its control is not one of the numbered
    // lines.
    edtPostcode = makeDataControl<DBEdit>(grpAddress, "edtPostcode", ds, "Address6", 12);
    auto *lblPostcode = columnCaption(grpAddress, "lblPostcode", QStringLiteral("Postcode"), "Address6");
    lblPostcode->setBuddy(edtPostcode);
    address->addWidget(lblPostcode, 6, 0);
    address->addWidget(edtPostcode, 6, 1);
    row->addWidget(grpAddress, 2);

    static_cast<QVBoxLayout *>(page->layout())->addWidget(header);
}

// Makes the seven tabs but fills only the first. The others stay empty until ensurePage builds
// them, and their tab widgets can already be named and compared meanwhile.
void TfrmEmpDts::buildPages(QWidget *page)
{
    pgcAddInfo = widgets::make<QTabWidget>(page, "pgcAddInfo");
    // A click on a tab takes the focus: the field typed in above is left then (Known As
    // follows the forenames), where otherwise the screen's scroll area only borrowed the focus.
    pgcAddInfo->tabBar()->setFocusPolicy(Qt::StrongFocus);
    static_cast<QVBoxLayout *>(page->layout())->addWidget(pgcAddInfo, 1);
    tbsTerms = widgets::tabPage(pgcAddInfo, "tbsTerms", QStringLiteral("Terms"));
    tbsLeave = widgets::tabPage(pgcAddInfo, "tbsLeave", QStringLiteral("Leave"));
    tbsPay = widgets::tabPage(pgcAddInfo, "tbsPay", QStringLiteral("Pay"));
    tbsDetails = widgets::tabPage(pgcAddInfo, "tbsDetails", QStringLiteral("Details"));
    tbsDates = widgets::tabPage(pgcAddInfo, "tbsDates", QStringLiteral("Dates"));
    tbsAdd = widgets::tabPage(pgcAddInfo, "tbsAdd", QStringLiteral("Add"));
    tbsExtra = widgets::tabPage(pgcAddInfo, "tbsExtra", QStringLiteral("Extra"));
    buildTermsPage();
    m_pageBuilt[pgTerms] = true;
}

// Null without the employee module; the controls are then made without a data source.
DataSource *TfrmEmpDts::listSource() const
{
    return dmEmpDts ? &dmEmpDts->dsEmpDts : nullptr;
}

DBDateEdit *TfrmEmpDts::dateControl(QWidget *parent, const char *name, const char *column, int tag)
{
    auto *d = makeDataControl<DBDateEdit>(parent, name, listSource(), column, tag);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

DBEdit *TfrmEmpDts::editControl(QWidget *parent, const char *name, const char *column, int tag)
{
    return makeDataControl<DBEdit>(parent, name, listSource(), column, tag);
}

void TfrmEmpDts::buildTermsPage()
{
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsTerms);
        struct Def { TExitNotifyDBEdit **edit; const char *name; const char *column; const char *pop; const char *label; QString caption; QString table; QString fieldNo; };
        const Def defs[] = {
            {&edtDivision, "edtDivision", "Division", "popDivision", "lblDivision", QStringLiteral("Division"), QStringLiteral("Division"), QStringLiteral("90")},
            {&edtDepartment, "edtDepartment", "Department", "popDepartment", "lblDepartment", QStringLiteral("Department"), QStringLiteral("Dept"), QStringLiteral("100")},
            {&edtJobTitle, "edtJobTitle", "JobTitle", "popJobTitle", "lblJobTitle", QStringLiteral("Job Title"), QStringLiteral("JobTitle"), QStringLiteral("110")},
            {&edtLocation, "edtLocation", "ALocation", "popLocation", "lblLocation", QStringLiteral("Location"), QStringLiteral("Location"), QStringLiteral("120")},
            {&edtFulltime, "edtFulltime", "FPTime", "popFulltime", "lblFulltime", QStringLiteral("Full \\ Part Time"), QStringLiteral("FullPart"), QStringLiteral("121")},
            {&edtContractType, "edtContractType", "ContractType", "popContractType", "lblContractType", QStringLiteral("Contract Type"), QStringLiteral("Contract"), QStringLiteral("122")},
            {&edtNoticePeriod, "edtNoticePeriod", "NoticePeriod", "popNoticePeriod", "lblNoticePeriod", QStringLiteral("Notice Period"), QStringLiteral("NoticePeriod"), QStringLiteral("124")},
        };
        // The counter fills the first pair of columns with four rows and then the second: i = 2
        // goes to row 2 of pair 0, and i = 6 to row 2 of pair 1. Seven entries leave row 3 of pair
        // 1 free, where the contract end date goes.
        int i = 0;
        for (const Def &d : defs) {
            *d.edit = pickEdit(tbsTerms, d.name, d.column);
            auto *button = pick(tbsTerms, d.pop, d.table, d.caption + QStringLiteral(" List"), d.fieldNo);
            place(g, i % 4, i / 4, caption(tbsTerms, d.label, d.caption, d.fieldNo), *d.edit, button);
            ++i;
        }
        dtpContractEndDate = dateControl(tbsTerms, "dtpContractEndDate", "ContractEndDate", 12);
        place(g, 3, 1, columnCaption(tbsTerms, "lblContractEndDate", QStringLiteral("Contract End Date"), "ContractEndDate"), dtpContractEndDate);
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    // Records which controls decide whether the tab is shown. showPageControls hides the tab when
    // each of them is hidden, so a control missing from this list cannot keep the tab on display
    // by itself.
    m_pageControls << qMakePair(tbsTerms, QList<QWidget *>{edtDivision, edtDepartment, edtJobTitle, edtLocation, edtFulltime,
                                                          edtContractType, dtpContractEndDate, edtNoticePeriod});
}

void TfrmEmpDts::buildLeavePage()
{
    DataSource *ds = listSource();
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsLeave);
        cboScheme = makeDataControl<DBLookupCombo>(tbsLeave, "cboScheme", ds, "ISchemeId", 12);
        if (dmGlobal) {
            Query &schemes = dmGlobal->qryLUScheme;
            cboScheme->setLookup(&schemes, QStringLiteral("ISchemeId"), QStringLiteral("AScheme"));
            // Built after the screen's creation: the page opens its lookup, which the screen's
            // close closes with the others.
            if (m_created && !LookupDataSets.contains(&schemes)) {
                // Added to LookupDataSets only when the page comes late. A page built before
                // FormCreate fills that list is covered there, and the contains() test prevents a
                // second entry.
                LookupDataSets << &schemes;
                try {
                    if (!schemes.active())
                        schemes.open();
                } catch (const std::exception &) {
                    // Without the schemes the box offers none, as a lookup the creation could not open.
                }
            }
        }
        place(g, 0, 0, columnCaption(tbsLeave, "lblScheme", QStringLiteral("Holiday Scheme"), "ISchemeId"), cboScheme);
        dtpSchEffDate = dateControl(tbsLeave, "dtpSchEffDate", "DSchEffDate", 12);
        place(g, 1, 0, columnCaption(tbsLeave, "lblSchEffDate", QStringLiteral("Scheme Effective Date"), "DSchEffDate"), dtpSchEffDate);
        edtWTE = editControl(tbsLeave, "edtWTE", "NWTE", 12);
        place(g, 2, 0, columnCaption(tbsLeave, "lblWTE", QStringLiteral("Whole Time Equivalent"), "NWTE"), edtWTE);
        chkManHol = makeDataControl<DBCheckBox>(tbsLeave, "chkManHol", ds, "LManHol", 0);
        // The column holds the words True and False, so the box needs its two values spelled out
        // before it can read or write it.
        chkManHol->setValueChecked(QStringLiteral("True"));
        chkManHol->setValueUnchecked(QStringLiteral("False"));
        place(g, 3, 0, columnCaption(tbsLeave, "lblManHol", QStringLiteral("Override Hol Allowance"), "LManHol"), chkManHol);
        // Tag 760 lies above 64, the highest tag the state pass in prepareLateControls acts on, so
        // whether this edit can be written in is decided by SetWritable alone.
        edtLeaveAllowance = editControl(tbsLeave, "edtLeaveAllowance", "LeaveAllowance", 760);
        edtExtra = editControl(tbsLeave, "edtExtra", "nExtraDays", 760);
        edtLeaveCF = editControl(tbsLeave, "edtLeaveCF", "LeaveCF", 760);
        edtLeaveTaken = editControl(tbsLeave, "edtLeaveTaken", "LeaveTaken", 760);
        edtLeaveRemaining = editControl(tbsLeave, "edtLeaveRemaining", "LeaveRemaining", 760);
        place(g, 0, 1, caption(tbsLeave, "lblLeaveAllowance", QStringLiteral("Allowance")), edtLeaveAllowance);
        place(g, 1, 1, caption(tbsLeave, "lblExtra", QStringLiteral("Extra Days")), edtExtra);
        place(g, 2, 1, caption(tbsLeave, "lblLeaveCF", QStringLiteral("Carried Forward")), edtLeaveCF);
        place(g, 3, 1, caption(tbsLeave, "lblLeaveTaken", QStringLiteral("Taken")), edtLeaveTaken);
        place(g, 4, 1, caption(tbsLeave, "lblLeaveRemaining", QStringLiteral("Remaining")), edtLeaveRemaining);
        for (DBEdit *e : std::initializer_list<DBEdit *>{edtLeaveAllowance, edtExtra, edtLeaveCF, edtLeaveTaken, edtLeaveRemaining})
            SetWritable(e, false);
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    // Connects to the real check box behind the deferred member, which exists from here on.
    connect(chkManHol.built(), &QCheckBox::clicked, this, [this] { runCommand([this] { chkManHolClick(); }); });
}

void TfrmEmpDts::buildPayPage()
{
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsPay);
        edtPayCurr = editControl(tbsPay, "edtPayCurr", "ACurrency", 760);
        edtPay = editControl(tbsPay, "edtPay", "NPay", 760);
        edtAdjPay = editControl(tbsPay, "edtAdjPay", "NAdjPay", 760);
        edtContractual = editControl(tbsPay, "edtContractual", "ContractualHours", 760);
        // A plain edit without a column: its text is worked out by ShowPayFigures and is not
        // stored.
        edtPayCalc = widgets::lineEdit(tbsPay, "edtPayCalc");
        SetTag(edtPayCalc, 760);
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtPayCurr, edtPay, edtAdjPay, edtContractual, edtPayCalc})
            SetWritable(e, false);
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtPay, edtAdjPay, edtContractual})
            e->setEnabled(false);
        lblPayUnit = widgets::label(tbsPay, "lblPayUnit", QStringLiteral("Per Annum"));
        lblPerWeek = widgets::label(tbsPay, "lblPerWeek", QStringLiteral("Per Week"));
        lblPayCalc = widgets::label(tbsPay, "lblPayCalc", MessageText(549));
        lblAdjPayUnit = widgets::label(tbsPay, "lblAdjPayUnit", MessageText(547));
        place(g, 0, 0, columnCaption(tbsPay, "lblPayCurr", QStringLiteral("Currency"), "ACurrency"), edtPayCurr);
        // The unit label takes the place of the button argument, so that it sits right beside the
        // amount.
        place(g, 1, 0, columnCaption(tbsPay, "lblPay", QStringLiteral("Pay"), "NPay"), edtPay, lblPayUnit);
        place(g, 2, 0, columnCaption(tbsPay, "lblAdjPay", QStringLiteral("Adjusted Pay"), "NAdjPay"), edtAdjPay, lblAdjPayUnit);
        place(g, 3, 0, columnCaption(tbsPay, "lblContractual", QStringLiteral("Contractual Hours"), "ContractualHours"), edtContractual, lblPerWeek);
        place(g, 4, 0, lblPayCalc, edtPayCalc);
        edtPension = editControl(tbsPay, "edtPension", "Spare4", 760);
        edtGrade = editControl(tbsPay, "edtGrade", "AGrade", 760);
        edtPointOnScale = editControl(tbsPay, "edtPointOnScale", "PointOnScale", 760);
        for (DBEdit *e : std::initializer_list<DBEdit *>{edtPension, edtGrade, edtPointOnScale})
            SetWritable(e, false);
        auto *lblGrade = columnCaption(tbsPay, "lblGrade", QStringLiteral("Grade"), "AGrade");
        auto *lblPointOnScale = columnCaption(tbsPay, "lblPointOnScale", QStringLiteral("Point on Scale"), "PointOnScale");
        auto *lblPension = columnCaption(tbsPay, "lblPension", QStringLiteral("Pension"), "Spare4");
        // The grade fields, hidden until pay grades are on, come last: without them the page
        // is as tall as its first column.
        edtCostCode = pickEdit(tbsPay, "edtCostCode", "CostCode");
        place(g, 0, 1, caption(tbsPay, "lblCostCode", QStringLiteral("Cost Code"), QStringLiteral("220")), edtCostCode,
              pick(tbsPay, "popCostCode", QStringLiteral("CostCode"), QStringLiteral("Cost Code List"), QStringLiteral("220")));
        edtPayroll = pickEdit(tbsPay, "edtPayroll", "Payroll");
        place(g, 1, 1, caption(tbsPay, "lblPayroll", QStringLiteral("Payroll"), QStringLiteral("225")), edtPayroll,
              pick(tbsPay, "popPayroll", QStringLiteral("Payroll"), QStringLiteral("Payroll List"), QStringLiteral("225")));
        edtTaxCode = editControl(tbsPay, "edtTaxCode", "TaxCode", 12);
        place(g, 2, 1, columnCaption(tbsPay, "lblTaxCode", QStringLiteral("Tax Code"), "TaxCode"), edtTaxCode);
        place(g, 3, 1, lblGrade, edtGrade);
        place(g, 4, 1, lblPointOnScale, edtPointOnScale);
        place(g, 5, 1, lblPension, edtPension);
        // Hidden here and shown again by applyPageSettings, which finds the three labels by name
        // because no member keeps them.
        for (QWidget *w : std::initializer_list<QWidget *>{lblGrade, lblPointOnScale, lblPension, edtGrade, edtPointOnScale, edtPension})
            w->hide(); // until pay grades are on
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    m_pageControls << qMakePair(tbsPay, QList<QWidget *>{edtPay, edtContractual, edtPension, edtGrade, edtPointOnScale, edtCostCode,
                                                        edtPayroll, edtTaxCode});
}

void TfrmEmpDts::buildDetailsPage()
{
    DataSource *ds = listSource();
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsDetails);
        dtpDOB = dateControl(tbsDetails, "dtpDOB", "DOB", 12);
        place(g, 0, 0, columnCaption(tbsDetails, "lblDOB", QStringLiteral("Date of Birth"), "DOB"), dtpDOB);
        edtAge = widgets::lineEdit(tbsDetails, "edtAge");
        SetWritable(edtAge, false);
        place(g, 1, 0, caption(tbsDetails, "lblAge", QStringLiteral("Age")), edtAge);
        cboBloodType = makeDataControl<DBComboBox>(tbsDetails, "cboBloodType", ds, "ABloodType", 0);
        cboBloodType->addItems({QStringLiteral("A Negative"), QStringLiteral("A Positive"), QStringLiteral("AB Negative"),
                                QStringLiteral("AB Positive"), QStringLiteral("B Negative"), QStringLiteral("B Positive"),
                                QStringLiteral("O Negative"), QStringLiteral("O Positive")});
        place(g, 2, 0, columnCaption(tbsDetails, "lblBloodType", QStringLiteral("Blood Type"), "ABloodType"), cboBloodType);
        edtNInumber = editControl(tbsDetails, "edtNInumber", "NInumber", 12);
        place(g, 3, 0, columnCaption(tbsDetails, "lblNInumber", QStringLiteral("RSI Number"), "NInumber"), edtNInumber);
        edtMaiden = editControl(tbsDetails, "edtMaiden", "MaidenName", 12);
        place(g, 4, 0, columnCaption(tbsDetails, "lblMaiden", QStringLiteral("Maiden Name"), "MaidenName"), edtMaiden);
        cboGender = makeDataControl<DBComboBox>(tbsDetails, "cboGender", ds, "Gender", 12);
        cboGender->addItems({QStringLiteral("Female"), QStringLiteral("Male")});
        place(g, 0, 1, columnCaption(tbsDetails, "lblGender", QStringLiteral("Gender"), "Gender"), cboGender);
        edtEthnic = pickEdit(tbsDetails, "edtEthnic", "Ethnic");
        place(g, 1, 1, caption(tbsDetails, "lblEthnic", QStringLiteral("Ethnic Origin"), QStringLiteral("235")), edtEthnic,
              pick(tbsDetails, "popEthnic", QStringLiteral("Ethnic"), QStringLiteral("Ethnic Origin List"), QStringLiteral("235")));
        edtMarital = pickEdit(tbsDetails, "edtMarital", "MaritalStatus");
        place(g, 2, 1, caption(tbsDetails, "lblMarital", QStringLiteral("Marital Status"), QStringLiteral("240")), edtMarital,
              pick(tbsDetails, "popMarital", QStringLiteral("Marital"), QStringLiteral("Marital Status List"), QStringLiteral("240")));
        edtDriving = pickEdit(tbsDetails, "edtDriving", "DrivingLicence");
        place(g, 3, 1, caption(tbsDetails, "lblDriving", QStringLiteral("Driving Licence"), QStringLiteral("250")), edtDriving,
              pick(tbsDetails, "popDriving", QStringLiteral("Driving"), QStringLiteral("Driving Licence"), QStringLiteral("250")));
        // Hidden until the census link puts it in the place of the edit of its column.
        cboCensus = widgets::make<QComboBox>(tbsDetails, "cboCensus");
        cboCensus->hide();
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    // The date picker has to report losing the focus, for that is when eventFilter suggests a
    // retirement date. It is done here because the picker does not exist before this page is
    // built.
    dtpDOB->installEventFilter(this);
    m_pageControls << qMakePair(tbsDetails, QList<QWidget *>{dtpDOB, cboBloodType, edtNInumber, edtMaiden, cboGender, edtEthnic,
                                                            edtMarital, edtDriving});
}

void TfrmEmpDts::buildDatesPage()
{
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsDates);
        dtpDateOfJoin = dateControl(tbsDates, "dtpDateOfJoin", "DateofJoin", 12);
        dtpEndOfProbat = dateControl(tbsDates, "dtpEndOfProbat", "DateEndProbation", 12);
        dtpRetirement = dateControl(tbsDates, "dtpRetirement", "DateOfRetire", 12);
        dtpPensionScheme = dateControl(tbsDates, "dtpPensionScheme", "DatePensionJoin", 12);
        dtpDateOfLeaving = dateControl(tbsDates, "dtpDateOfLeaving", "DateofLeaving", 12);
        dtpIncrementDate = dateControl(tbsDates, "dtpIncrementDate", "DIncrementDate", 0);
        place(g, 0, 0, columnCaption(tbsDates, "lblDateOfJoin", QStringLiteral("Date of Joining"), "DateOfJoin"), dtpDateOfJoin);
        place(g, 1, 0, columnCaption(tbsDates, "lblEndOfProbat", QStringLiteral("End of Probation"), "DateEndProbation"), dtpEndOfProbat);
        place(g, 2, 0, columnCaption(tbsDates, "lblRetirement", QStringLiteral("Retirement Date"), "DateOfRetire"), dtpRetirement);
        place(g, 3, 0, columnCaption(tbsDates, "lblPensionScheme", QStringLiteral("Pension Scheme Join"), "DatePensionJoin"), dtpPensionScheme);
        place(g, 4, 0, columnCaption(tbsDates, "lblDateOfLeaving", QStringLiteral("Date of Leaving"), "DateOfLeaving"), dtpDateOfLeaving);
        // Five rows a column, so that the page fits under the header in the first window.
        place(g, 4, 1, columnCaption(tbsDates, "lblIncrementDate", QStringLiteral("Increment Date"), "DIncrementDate"), dtpIncrementDate);
        edtTransferred = editControl(tbsDates, "edtTransferred", "Spare3", 12);
        place(g, 0, 1, caption(tbsDates, "lblTransferred", QStringLiteral("Transferred Service (Years)")), edtTransferred);
        edtService = widgets::lineEdit(tbsDates, "edtService");
        edtScheme = widgets::lineEdit(tbsDates, "edtScheme");
        edtServiceDays = widgets::lineEdit(tbsDates, "edtServiceDays");
        // Three texts worked out from the record; being no data controls, they are filled by
        // ShowDerivedDates and showServiceDays.
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{edtService, edtScheme, edtServiceDays})
            SetWritable(e, false);
        place(g, 1, 1, caption(tbsDates, "lblService", QStringLiteral("Length of Service")), edtService);
        lblScheme = caption(tbsDates, "lblTimeInScheme", QStringLiteral("Time in Scheme"));
        place(g, 2, 1, lblScheme, edtScheme);
        place(g, 3, 1, caption(tbsDates, "lblServiceDays", QStringLiteral("Service Days")), edtServiceDays);
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    m_pageControls << qMakePair(tbsDates, QList<QWidget *>{dtpDateOfJoin, dtpEndOfProbat, dtpRetirement, dtpPensionScheme,
                                                          edtTransferred, dtpDateOfLeaving, dtpIncrementDate});
}

void TfrmEmpDts::buildAddPage()
{
    {
        QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(tbsAdd);
        // The targets are Deferred members and not plain pointers, since this page may not have
        // been built when other code names them.
        struct Def { Deferred<TExitNotifyDBEdit> *edit; const char *name; const char *column; const char *pop; const char *label; QString caption; QString table; QString fieldNo; };
        const Def defs[] = {
            {&edtUser1, "edtUser1", "User1", "popUser1", "lblUser1", QStringLiteral("User 1"), QStringLiteral("User1"), QStringLiteral("14")},
            {&edtUser2, "edtUser2", "User2", "popUser2", "lblUser2", QStringLiteral("User 2"), QStringLiteral("User2"), QStringLiteral("15")},
            {&edtUser3, "edtUser3", "User3", "popUser3", "lblUser3", QStringLiteral("User 3"), QStringLiteral("User3"), QStringLiteral("16")},
            {&edtUser4, "edtUser4", "User4", "popUser4", "lblUser4", QStringLiteral("User 4"), QStringLiteral("User4"), QStringLiteral("17")},
            {&edtContributionLetter, "edtContributionLetter", "ContributionLetter", "popContributionLetter", "lblContributionLetter",
             QStringLiteral("Contribution Letter"), QStringLiteral("User5"), QStringLiteral("223")},
        };
        // Five rows down the first pair. Each button's list title is the caption with " List"
        // added, so User 1 offers "User 1 List".
        int i = 0;
        for (const Def &d : defs) {
            *d.edit = pickEdit(tbsAdd, d.name, d.column);
            place(g, i, 0, caption(tbsAdd, d.label, d.caption, d.fieldNo), *d.edit,
                  pick(tbsAdd, d.pop, d.table, d.caption + QStringLiteral(" List"), d.fieldNo));
            ++i;
        }
        edtUserNo1 = pickEdit(tbsAdd, "edtUserNo1", "UserNo1");
        edtUserNo2 = pickEdit(tbsAdd, "edtUserNo2", "UserNo2");
        dtpUserDate1 = dateControl(tbsAdd, "dtpUserDate1", "UserDate1", 12);
        dtpUserDate2 = dateControl(tbsAdd, "dtpUserDate2", "UserDate2", 12);
        place(g, 0, 1, caption(tbsAdd, "lblUserNo1", QStringLiteral("User Number 1")), edtUserNo1);
        place(g, 1, 1, caption(tbsAdd, "lblUserNo2", QStringLiteral("User Number 2")), edtUserNo2);
        place(g, 2, 1, columnCaption(tbsAdd, "lblUserDate1", QStringLiteral("User Date 1"), "UserDate1"), dtpUserDate1);
        place(g, 3, 1, columnCaption(tbsAdd, "lblUserDate2", QStringLiteral("User Date 2"), "UserDate2"), dtpUserDate2);
        KESTRUM_UNITY_ID::finishGrid(g);
    }
    m_pageControls << qMakePair(tbsAdd, QList<QWidget *>{edtUser1, edtUser2, edtUser3, edtUser4, edtContributionLetter,
                                                        dtpUserDate1, dtpUserDate2, edtUserNo1, edtUserNo2});
}

void TfrmEmpDts::buildExtraPage()
{
    {
        auto *extraLayout = new QVBoxLayout(tbsExtra);
        extraLayout->setContentsMargins(2, 2, 2, 2);
        lblExtra = widgets::label(tbsExtra, "lblExtra", QStringLiteral("Extra"));
        QFont bold = lblExtra->font();
        bold.setBold(true);
        lblExtra->setFont(bold);
        pgcExtra = widgets::make<QTabWidget>(tbsExtra, "pgcExtra");
        // The heading sits beside the inner tabs, where it costs no row of the page.
        lblExtra->setContentsMargins(0, 0, 6, 0);
        pgcExtra->setCornerWidget(lblExtra, Qt::TopRightCorner);
        extraLayout->addWidget(pgcExtra, 1);
        tbsExtra1 = widgets::tabPage(pgcExtra, "tbsExtra1", QStringLiteral("Extra1"));
        tbsExtra2 = widgets::tabPage(pgcExtra, "tbsExtra2", QStringLiteral("Extra2"));
        // Each inner page in three columns of four rows, so that it fits under the header and
        // the inner tabs in the first window: the extra lines first, then the dates.
        const auto grid = [](QWidget *page) {
            QGridLayout *g = KESTRUM_UNITY_ID::pageGrid(page);
            g->setColumnMinimumWidth(6, 16);
            g->setColumnStretch(9, 1);
            return g;
        };
        QGridLayout *g1 = grid(tbsExtra1);
        int at = 0;
        for (int i = 1; i <= 9; ++i, ++at) {
            const QByteArray n = QByteArray::number(i);
            auto *e = editControl(tbsExtra1, ("edtExtra" + n).constData(), ("AextraLine" + n).constData(), 12);
            e->setObjectName(QStringLiteral("edtExtra") + QString::number(i));
            edtExtraLines << e;
            auto *button = pick(tbsExtra1, ("popExtra" + n).constData(), QStringLiteral("ExtraLine") + QString::number(i),
                                QStringLiteral("Extra Line %1 List").arg(i), QString::number(ExtraLineFieldNumber(i)));
            place(g1, at % 4, at / 4,
                  caption(tbsExtra1, ("lblExtra" + n).constData(), QStringLiteral("Extra Line %1").arg(i),
                          QString::number(ExtraLineFieldNumber(i))),
                  e, button);
        }
        for (int i = 1; i <= 3; ++i, ++at) {
            const QByteArray n = QByteArray::number(i);
            auto *d = dateControl(tbsExtra1, ("dtpExtra" + n).constData(), ("DEXTRADATE" + n).constData(), 12);
            dtpExtraDates << d;
            place(g1, at % 4, at / 4, columnCaption(tbsExtra1, ("lblExtraDate" + n).constData(), QStringLiteral("Extra Date %1").arg(i),
                                                            ("DEXTRADATE" + n).constData()), d);
        }
        KESTRUM_UNITY_ID::finishGrid(g1);
        QGridLayout *g2 = grid(tbsExtra2);
        at = 0;
        for (int i = 10; i <= 15; ++i, ++at) {
            const QByteArray n = QByteArray::number(i);
            auto *e = editControl(tbsExtra2, ("edtExtraLine" + n).constData(), ("AEXTRALINE" + n).constData(), 12);
            edtExtraLines << e;
            // Each line's own caption and list: line 10 is the dictionary's last line of the first
            // ten, line 11 the first of the later six.
            auto *button = pick(tbsExtra2, ("popExtraLine" + n).constData(), QStringLiteral("ExtraLine") + QString::number(i),
                                QStringLiteral("Extra Line %1 List").arg(i), QString::number(ExtraLineFieldNumber(i)));
            place(g2, at % 4, at / 4,
                  caption(tbsExtra2, ("lblExtraLine" + n).constData(), QStringLiteral("Extra Line %1").arg(i),
                          QString::number(ExtraLineFieldNumber(i))),
                  e, button);
        }
        for (int i = 4; i <= 9; ++i, ++at) {
            const QByteArray n = QByteArray::number(i);
            auto *d = dateControl(tbsExtra2, ("dtpExtra" + n).constData(), ("DEXTRADATE" + n).constData(), 12);
            dtpExtraDates << d;
            place(g2, at % 4, at / 4, columnCaption(tbsExtra2, ("lblExtraDate" + n).constData(), QStringLiteral("Extra Date %1").arg(i),
                                                            ("DEXTRADATE" + n).constData()), d);
        }
        KESTRUM_UNITY_ID::finishGrid(g2);
    }
    // Done after both inner pages exist, so the screen opens on the first.
    pgcExtra->setCurrentWidget(tbsExtra1);
}

// Adds the tab only. Its grids and menus are made by ensureAllowancesPage, so code using them must
// call that first.
void TfrmEmpDts::buildAllowancesPage()
{
    tbsAllow = new QWidget;
    tbsAllow->setObjectName(QStringLiteral("tbsAllow"));
    pgcDetails->addTab(tbsAllow, QStringLiteral("Allowances"));
}

void TfrmEmpDts::ensureAllowancesPage()
{
    if (m_allowancesBuilt)
        return;
    // Set at the start, so a second call returns at once and the controls are not made twice.
    m_allowancesBuilt = true;
    auto *layout = new QVBoxLayout(tbsAllow);
    lblemp = widgets::label(tbsAllow, "lblemp", QString());
    layout->addWidget(lblemp);
    const QStringList headers{QStringLiteral("Allowance Name"), QStringLiteral("Start"), QStringLiteral("End"),
                              QStringLiteral("Allowance"),      QStringLiteral("Carry For."), QStringLiteral("Extra"),
                              QStringLiteral("Used"),           QStringLiteral("Rem.")};
    // Builds a title line with its ">>" button and a grid below it. The grid is returned and the
    // button comes back through the reference, so one helper serves both halves of the tab.
    const auto section = [this, layout](const QString &title, const char *gridName, const char *buttonName,
                                        const QStringList &titles, QToolButton *&button) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(title, tbsAllow));
        row->addStretch();
        button = Tagged(widgets::flatButton(tbsAllow, buttonName, QStringLiteral(">>")), 51);
        row->addWidget(button);
        layout->addLayout(row);
        QTableWidget *grid = widgets::readOnlyTable(tbsAllow, gridName, titles);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        layout->addWidget(grid, 1);
        return grid;
    };
    grdHist = section(QStringLiteral("Holiday allowance history"), "grdHist", "cmdNewDetailList", headers, cmdNewDetailList);
    // The second grid has two columns more than the first: Type is column 8 and ID column 9. The
    // menu commands read both by these numbers, so a new header must not be put in front of them.
    grdAllow = section(QStringLiteral("Absence schemes"), "grdAllow", "cmdAbsSch",
                       headers + QStringList{QStringLiteral("Type"), QStringLiteral("ID")}, cmdAbsSch);
    // The scheme's ID is for the commands and not for the user; a hidden column still gives its
    // text.
    grdAllow->setColumnHidden(9, true);

    // Makes one context menu whose items all call the same function with their object name. The
    // names are therefore what the choice is made by, and the visible texts can change freely.
    const auto menu = [this](const char *name, QTableWidget *grid, const std::vector<std::pair<const char *, const char *>> &items,
                             const std::function<void(const QString &)> &run) {
        auto *m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        for (const auto &[object, text] : items) {
            QAction *action = m->addAction(QString::fromLatin1(text));
            action->setObjectName(QLatin1String(object));
            const QString objectName = action->objectName();
            // run and the name are copied into the handler, because both the parameter and the
            // loop variable are gone by the time an item is clicked.
            connect(action, &QAction::triggered, this, [this, run, objectName] { runCommand([&] { run(objectName); }); });
        }
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [m, grid](const QPoint &at) { m->popup(grid->viewport()->mapToGlobal(at)); });
        return m;
    };
    // Turns a menu position into an action for the given grid. The callers pass indexOf() of a
    // list that leaves out the Print item, so Print arrives as -1 and takes the default branch.
    const auto output = [this](QTableWidget *grid, int item) {
        switch (item) {
        case 0: GridSaveClick(grid); break;
        case 1: GridPreviewClick(grid); break;
        case 2: GridPrintSettingsClick(grid); break;
        default: GridPrintClick(grid); break;
        }
    };
    popHist = menu("popHist", grdHist,
                   {{"MenuItem8", "Save to File"}, {"MenuItem9", "Print Preview"}, {"MenuItem10", "Print Settings"}, {"MenuItem11", "Print"}},
                   [this, output](const QString &name) {
                       output(grdHist, QStringList{QStringLiteral("MenuItem8"), QStringLiteral("MenuItem9"), QStringLiteral("MenuItem10")}.indexOf(name));
                   });
    popAllow = menu("popAllow", grdAllow,
                    {{"ViewAbsence1", "View Absence(s)"}, {"AssignScheme1", "Assign Scheme"}, {"mnuEdit", "Edit Infomation"},
                     {"MenuItem1", "Save to File"}, {"MenuItem2", "Print Preview"}, {"MenuItem3", "Print Settings"}, {"MenuItem4", "Print"}},
                    [this, output](const QString &name) {
                        if (name == QLatin1String("ViewAbsence1"))
                            ViewAbsence1Click();
                        else if (name == QLatin1String("AssignScheme1"))
                            AssignScheme1Click();
                        else if (name == QLatin1String("mnuEdit"))
                            mnuEditClick();
                        else
                            output(grdAllow, QStringList{QStringLiteral("MenuItem1"), QStringLiteral("MenuItem2"), QStringLiteral("MenuItem3")}.indexOf(name));
                    });
    connect(cmdNewDetailList, &QToolButton::clicked, this, [this] { runCommand([this] { cmdNewDetailListClick(); }); });
    connect(cmdAbsSch, &QToolButton::clicked, this, [this] { runCommand([this] { cmdAbsSchClick(); }); });
    // A page built while it shows shows its controls, as one built hidden does when shown.
    if (tbsAllow->isVisible()) {
        for (QWidget *child : tbsAllow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
    if (m_shown)
        prepareLateControls(tbsAllow);
}

// ---------------------------------------------------------------------------------------
// Form life cycle

void TfrmEmpDts::FormCreate()
{
    // 1-3
    CopySourceStaffNo.clear();
    // Standard ID and Bio ID start hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{edtStand, edtBio, lblStand, lblBio})
        w->hide();
    // 4: the table password has no meaning for these databases.
    // 5
    const QString globalIni = GlobalIniFileName();
    const IniFile global(globalIni);
    m_nInumberLocked = !globalIni.isEmpty() && global.readBool(QStringLiteral("Settings"), QStringLiteral("PPSNOINPAYROLL"), false);
    // A site may rename the Extra tab. Without the setting the tab's present text is the default,
    // so the caption stays as it was.
    m_extraCaption = global.readString(QStringLiteral("Settings"), QStringLiteral("ExtraCaption"), pgcAddInfo->tabText(pgcAddInfo->indexOf(tbsExtra)));
    pgcAddInfo->setTabText(pgcAddInfo->indexOf(tbsExtra), m_extraCaption);
    m_censusOn = global.readBool(QStringLiteral("Census"), QStringLiteral("IsOn"), false);
    m_managerOn = global.readBool(QStringLiteral("Manager"), QStringLiteral("IsOn"), false);
    // 6
    m_usePayGrades = GetUsePayGrades();
    // From here on ensurePage applies the site's settings to a page as it builds it. Pages built
    // earlier are caught up by the loop further down.
    m_settingsRead = true;
    // The pages a site changes are built before the changes reach the controls; on a site
    // that keeps the design, a page is built when it is first needed.
    const bool siteChanges = siteChangesControls();
    if (siteChanges) {
        // Has to come after the settings are read and before the base's creation, which must find
        // the controls it is to change.
        ensureAllPages();
        ensureAllowancesPage();
    }
    // The employee list's grid (over a hundred columns) is made and laid out when the List tab
    // first shows; a site that changes the screen's components gets it made and bound with the
    // screen, before the changes name it.
    BindListWhenShown = !siteChanges;
    if (siteChanges)
        ListGrid();
    // Covers the Terms page, built in the constructor before any setting was read. Applying the
    // settings twice to a page does no harm, since they only set fixed values.
    for (int page = 0; page < PageCount; ++page) {
        if (m_pageBuilt[page])
            applyPageSettings(page);
    }
    const bool censusOn = m_censusOn;
    const bool managerOn = m_managerOn;
    // 7
    // The list belongs to the data module, which outlives the screen: a screen deleted without
    // being closed leaves a handler that does nothing.
    if (dmEmpDts)
        list().afterScroll = [screen = QPointer<TfrmEmpDts>(this)](Query &) {
            if (screen)
                screen->RefreshEmployeeView();
        };
    // The scheme names are read with the Leave page, the one page that shows them.
    if (dmGlobal) {
        // The Leave page's own query is listed only if that page is built; otherwise
        // buildLeavePage adds it when it opens it.
        LookupDataSets = {&dmGlobal->qryCmpHSch};
        if (m_pageBuilt[pgLeave])
            LookupDataSets << &dmGlobal->qryLUScheme;
    }
    // 8
    TfrmBaseHR::FormCreate();
    if (HelpContext == 0)
        HelpContext = 175; // the design's context when the site's help table names none
    // 9-10
    if (censusOn) {
        // Runs after the base's creation and needs the Details page, which is there because a site
        // with the census on counts as one that changes controls.
        SetUpCensusCode(*this);
        connect(cboCensus, &QComboBox::activated, this, [this] { runCommand([this] { cboCensusChange(); }); });
    }
    if (managerOn)
        SetUpManagerButton(*this);
    // 11
    pgcAddInfo->setCurrentWidget(tbsTerms);
    // Pages built from now on know they are late: buildLeavePage opens its lookup itself and
    // preparePage treats the labels.
    m_created = true;
}

// ---------------------------------------------------------------------------------------
// Pages built on first need

QWidget *TfrmEmpDts::pageOf(int page) const
{
    // The array must follow the order of the pg constants, because the page number is used as the
    // index. A number out of range gives null.
    QWidget *const pages[PageCount] = {tbsTerms, tbsLeave, tbsPay, tbsDetails, tbsDates, tbsAdd, tbsExtra};
    return page >= 0 && page < PageCount ? pages[page] : nullptr;
}

// Names the columns of a page without building it. setFallbackCaptions uses this to leave those
// columns alone while they wait for their labels, so a column added to a page belongs here too.
QStringList TfrmEmpDts::PageColumns(int page)
{
    switch (page) {
    case pgTerms:
        return {QStringLiteral("Division"), QStringLiteral("Department"), QStringLiteral("JobTitle"), QStringLiteral("ALocation"),
                QStringLiteral("FPTime"), QStringLiteral("ContractType"), QStringLiteral("NoticePeriod"), QStringLiteral("ContractEndDate")};
    case pgLeave:
        return {QStringLiteral("ISchemeId"), QStringLiteral("DSchEffDate"), QStringLiteral("NWTE"), QStringLiteral("LManHol"),
                QStringLiteral("LeaveAllowance"), QStringLiteral("nExtraDays"), QStringLiteral("LeaveCF"), QStringLiteral("LeaveTaken"),
                QStringLiteral("LeaveRemaining")};
    case pgPay:
        return {QStringLiteral("ACurrency"), QStringLiteral("NPay"), QStringLiteral("NAdjPay"), QStringLiteral("ContractualHours"),
                QStringLiteral("Spare4"), QStringLiteral("AGrade"), QStringLiteral("PointOnScale"), QStringLiteral("CostCode"),
                QStringLiteral("Payroll"), QStringLiteral("TaxCode")};
    case pgDetails:
        return {QStringLiteral("DOB"), QStringLiteral("ABloodType"), QStringLiteral("NInumber"), QStringLiteral("MaidenName"),
                QStringLiteral("Gender"), QStringLiteral("Ethnic"), QStringLiteral("MaritalStatus"), QStringLiteral("DrivingLicence")};
    case pgDates:
        return {QStringLiteral("DateofJoin"), QStringLiteral("DateEndProbation"), QStringLiteral("DateOfRetire"),
                QStringLiteral("DatePensionJoin"), QStringLiteral("DateofLeaving"), QStringLiteral("DIncrementDate"), QStringLiteral("Spare3")};
    case pgAdd:
        return {QStringLiteral("User1"), QStringLiteral("User2"), QStringLiteral("User3"), QStringLiteral("User4"),
                QStringLiteral("ContributionLetter"), QStringLiteral("UserNo1"), QStringLiteral("UserNo2"), QStringLiteral("UserDate1"),
                QStringLiteral("UserDate2")};
    case pgExtra: {
        QStringList columns;
        for (int i = 1; i <= 9; ++i)
            columns << QStringLiteral("AextraLine%1").arg(i);
        for (int i = 10; i <= 15; ++i)
            columns << QStringLiteral("AEXTRALINE%1").arg(i);
        for (int i = 1; i <= 9; ++i)
            columns << QStringLiteral("DEXTRADATE%1").arg(i);
        return columns;
    }
    default:
        return {};
    }
}

// Tells whether the site alters the screen's components, in which case everything is built at
// once. The settings in memory are asked first, and the database only when none of them is on.
bool TfrmEmpDts::siteChangesControls() const
{
    if (m_censusOn || m_managerOn || GetLanguageOn() || GetTranslate() || UserScreensEnabled())
        return true;
    try {
        if (Database *vezoza = SystemDatabase(aliases::VezozaVU())) {
            if (!RemovedComponentNames(*vezoza, objectName()).isEmpty())
                return true;
            Database *central = SystemDatabase(aliases::CentralGlobal());
            const QString table = dmEmpDts ? TableOfDataSet(*vezoza, list().objectName()) : QString();
            // Field rights are looked up for the table behind the list; without a central database
            // or a known table this test is skipped.
            if (central && !table.isEmpty() && !ReadFieldRights(*central, GetUserSecurityCode(), table).isEmpty())
                return true;
        }
    } catch (const DbError &) {
        // What cannot be read changes nothing on the screen.
    }
    return false;
}

void TfrmEmpDts::ensureAllPages()
{
    for (int page = 0; page < PageCount; ++page)
        ensurePage(page);
}

// Builds a page the first time it is asked for and brings it to the state the rest of the screen
// is in. A number out of range or a page already built does nothing, so callers need not check.
void TfrmEmpDts::ensurePage(int page)
{
    if (page < 0 || page >= PageCount || m_pageBuilt[page])
        return;
    // Marked before building, so that a call arriving during the build does not start it again.
    m_pageBuilt[page] = true;
    QWidget *pageWidget = pageOf(page);
    switch (page) {
    case pgLeave: buildLeavePage(); break;
    case pgPay: buildPayPage(); break;
    case pgDetails: buildDetailsPage(); break;
    case pgDates: buildDatesPage(); break;
    case pgAdd: buildAddPage(); break;
    case pgExtra: buildExtraPage(); break;
    default: break;
    }
    // A page built while it shows shows its controls, as one built hidden does when shown.
    if (pageWidget->isVisible()) {
        for (QWidget *child : pageWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
    // The settings come before preparePage, whose last steps show or hide parts according to which
    // controls are hidden.
    if (m_settingsRead)
        applyPageSettings(page);
    preparePage(page);
}

void TfrmEmpDts::applyPageSettings(int page)
{
    switch (page) {
    case pgDetails:
        if (m_nInumberLocked) {
            // The tag becomes 0 so that the state masks no longer touch the edit; without that,
            // the next add or edit would make it writable again.
            SetTag(edtNInumber, 0);
            SetWritable(edtNInumber, false);
        }
        break;
    case pgExtra:
        lblExtra->setText(m_extraCaption);
        break;
    case pgPay:
        if (m_usePayGrades) {
            for (const char *name : {"lblGrade", "lblPointOnScale", "lblPension"})
                tbsPay->findChild<QWidget *>(QLatin1String(name))->show();
            for (QWidget *w : std::initializer_list<QWidget *>{edtGrade, edtPointOnScale, edtPension})
                w->show();
        }
        break;
    default:
        break;
    }
}

// Gives controls made after the screen was shown what the others had from the base. It covers the
// whole container, so it can be used for the inner pages and for the allowances tab alike.
void TfrmEmpDts::prepareLateControls(QWidget *container)
{
    // What the show of the bases does to the controls.
    PrepareFormControls();
    if (const int state = FormState(); state != 0) {
        // The screen's state, as the bases give it to every control by its tag.
        for (QWidget *w : container->findChildren<QWidget *>()) {
            if (auto *date = qobject_cast<DBDateEdit *>(w))
                date->setTwoDigitYearEpoch(1951);
            const int tag = Tag(w);
            // Controls without a tag, and those with a large one such as 760, are not governed by
            // the state and keep what they have.
            if (tag <= 0 || tag > 64)
                continue;
            // The control is usable when its tag contains the state's bits. With state 4, tag 12
            // gives 12 & 4 = 4 and is usable, while tag 51 gives 0 and is not.
            const bool usable = (tag & state) == state;
            // The data controls are tried first because some of them are line edits as well. Both
            // kinds of edit become read-only, so their text can still be read and copied; anything
            // else is disabled.
            if (auto *control = dynamic_cast<DBControl *>(w))
                control->setReadOnly(!usable);
            else if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->setReadOnly(!usable);
            else
                w->setEnabled(usable);
        }
    }
}

// Brings a new page level with the screen: nothing more than the labels before the first show, and
// after it the control states, captions, rights, visibility and the figures of the current
// employee.
void TfrmEmpDts::preparePage(int page)
{
    QWidget *pageWidget = pageOf(page);
    if (m_created) {
        for (QLabel *label : pageWidget->findChildren<QLabel *>())
            label->setAutoFillBackground(false);
    }
    if (!m_shown)
        return; // the screen's show prepares it with the others
    prepareLateControls(pageWidget);
    // 6209.25 days are 17 years of 365.25 days, so on 1 June 2024 the year lists begin at 2007.
    const int firstYear = wallclock::now().addSecs(-qint64(6209.25 * 86400)).date().year();
    for (DBDateEdit *picker : pageWidget->findChildren<DBDateEdit *>())
        picker->setYearPopupStart(firstYear);
    for (TKOPopUpList *button : pageWidget->findChildren<TKOPopUpList *>()) {
        // Dropping the first three letters links a button to its label: popEthnic gives Ethnic,
        // and so lblEthnic. The list's title then follows the label's present text, including one
        // the site has changed.
        const QString suffix = button->objectName().mid(3);
        if (const auto *label = findChild<QLabel *>(QStringLiteral("lbl") + suffix))
            button->Title = label->text() + QStringLiteral(" List");
    }
    watchPickListsAndDropDowns(pageWidget);
    // The captions the page's labels give their columns, where nothing named one before.
    setFallbackCaptions();
    // What this screen's show does.
    if (page == pgLeave) {
        try {
            if (dmGlobal && dmGlobal->IsAdministrator())
                SetWritable(edtLeaveCF, true);
        } catch (const std::exception &) {
            // Without the users table nobody is taken for an administrator.
        }
        // Before the first activation FormActivate does this for the page.
        if (m_activated)
            setLeaveAllowanceWritable();
    }
    showPageControls(page);
    showPageRecord(page);
}

// Hides a tab whose listed controls are all hidden, and lets companion labels and boxes follow the
// field they belong to. A negative page number means every built page; otherwise only the one
// given is treated.
void TfrmEmpDts::showPageControls(int page)
{
    for (const auto &[pageWidget, controls] : std::as_const(m_pageControls)) {
        if (page >= 0 && pageWidget != pageOf(page))
            continue;
        // Uses isHidden because isVisible would be false for the controls of any tab that is not
        // in front, and would take away tabs that have fields to show.
        const bool any = std::any_of(controls.begin(), controls.end(), [](const QWidget *w) { return !w->isHidden(); });
        pgcAddInfo->setTabVisible(pgcAddInfo->indexOf(pageWidget), any);
    }
    if ((page < 0 && m_pageBuilt[pgPay]) || page == pgPay) {
        // The calculated pay goes with the pay itself: where the pay is hidden, the figure derived
        // from it is hidden too, and it takes the same style.
        edtPayCalc->setStyleSheet(edtPay->styleSheet());
        edtPayCalc->setVisible(!edtPay->isHidden());
        lblPayCalc->setVisible(!edtPayCalc->isHidden());
        lblPayUnit->setVisible(!edtPay->isHidden());
        lblPerWeek->setVisible(!edtContractual->isHidden());
    }
    if ((page < 0 && m_pageBuilt[pgDates]) || page == pgDates) {
        lblScheme->setVisible(!dtpPensionScheme->isHidden());
        edtScheme->setVisible(!dtpPensionScheme->isHidden());
    }
    if ((page < 0 && m_pageBuilt[pgDetails]) || page == pgDetails) {
        edtAge->setVisible(!dtpDOB->isHidden());
        if (QWidget *label = tbsDetails->findChild<QWidget *>(QStringLiteral("lblAge")))
            label->setVisible(!edtAge->isHidden());
    }
}

// Fills the texts a page works out for itself when the page is built after the employee was shown.
// Pages with bound controls only need nothing here.
void TfrmEmpDts::showPageRecord(int page)
{
    if (!dmEmpDts)
        return;
    switch (page) {
    case pgDetails:
    case pgDates:
        ShowDerivedDates();
        if (page == pgDates)
            showServiceDays();
        break;
    case pgPay:
        ShowPayFigures();
        break;
    default:
        break;
    }
}

// Opens the allowance to typing only when the employee's scheme is a variable one. It waits for an
// open list and a built page, since it needs the scheme from one and the edit from the other.
void TfrmEmpDts::setLeaveAllowanceWritable()
{
    if (!dmEmpDts || !list().active() || !m_pageBuilt[pgLeave])
        return;
    const Field *scheme = list().findField(QStringLiteral("ISchemeId"));
    SetWritable(edtLeaveAllowance, scheme && !scheme->isNull() && IsVariableScheme(scheme->asInteger()));
}

void TfrmEmpDts::setFallbackCaptions()
{
    // The list's columns that neither the data dictionary nor a built page's label names a
    // caption for; a column of a page not built yet waits for its label.
    if (!dmEmpDts || !list().active())
        return;
    QSet<QString> waiting;
    for (int page = 0; page < PageCount; ++page) {
        if (!m_pageBuilt[page]) {
            for (const QString &column : PageColumns(page))
                waiting.insert(column.toUpper());
        }
    }
    for (Field *f : list().fields()) {
        // A label equal to the field name means that nothing has named the column yet. A column on
        // an unbuilt page is left alone, because giving it a caption here would stop its own label
        // from naming it later.
        if (f->displayLabel() == f->fieldName() && !waiting.contains(f->fieldName().toUpper()))
            f->setDisplayLabel(MasterColumnCaption(f->fieldName()));
    }
}

void TfrmEmpDts::FormShow()
{
    // 1
    try {
        if (m_pageBuilt[pgLeave] && dmGlobal && dmGlobal->IsAdministrator())
            SetWritable(edtLeaveCF, true);
    } catch (const std::exception &) {
        // Without the users table nobody is taken for an administrator.
    }
    // A site changed after the screen was made (components removed since) has every page built.
    if ((!m_allowancesBuilt || !std::all_of(std::begin(m_pageBuilt), std::end(m_pageBuilt), [](bool built) { return built; }))
        && siteChangesControls()) {
        ensureAllPages();
        ensureAllowancesPage();
        ListGrid();
    }
    // 2
    TfrmBaseHR::FormShow();
    // Set after the base's show, which has prepared the controls that existed by then. A page
    // built later sees the flag and prepares itself.
    m_shown = true;
    setFallbackCaptions();
    // 3
    PhoneSlot = 0;
    // An invalid date forces serviceDaysDaily to read the settings files again for this showing.
    m_serviceDaysCheckedOn = QDate();
    RefreshEmployeeView();
    // 4-6: the pages shown only when one of their controls is
    showPageControls(-1);
    const QWidget *addressLines[] = {edtAddress1, edtAddress2, edtAddress3, edtAddress4, edtAddress5, edtPostcode};
    // The address box and its heading are shown only if at least one of the five lines or the
    // postcode is.
    const bool address = std::any_of(std::begin(addressLines), std::end(addressLines), [](const QWidget *w) { return !w->isHidden(); });
    grpAddress->setVisible(address);
    lblAddress->setVisible(address);
    // 7
    pgcAddInfo->setCurrentWidget(tbsTerms);
    WaitCursor::restoreAll();
}

void TfrmEmpDts::FormActivate()
{
    TfrmBaseHR::FormActivate();
    if (!dmEmpDts)
        return;
    // The list's rows as they now are, unless an edit of this screen is under way.
    if (m_listBehind && list().active() && list().state() == dsBrowse && !list().updatesPending()) {
        m_listBehind = false;
        // The number is taken before the list is closed and is looked for again afterwards; an
        // empty list passes an empty one, and nothing is located.
        locateStaffNo(list().isEmpty() ? QString() : list().fieldByName(QStringLiteral("StaffNo")).asString());
        RefreshEmployeeView();
    } else if (list().active() && list().state() == dsBrowse && !list().isEmpty()
               && !edtPostName->text().startsWith(list().fieldByName(QStringLiteral("StaffNo")).asString() + QStringLiteral(" - "))) {
        // The list was moved by a screen that held back this screen's following of it: the
        // name shown is that of the row shown.
        RefreshEmployeeView();
    }
    CurrentDatasetName = DataSets.isEmpty() ? QString() : DataSets.first()->objectName();
    try {
        dmEmpDts->OpenAttachments(list().active() && !list().isEmpty() ? list().fieldByName(QStringLiteral("StaffNo")).asString() : QString(),
                                  CurrentDatasetName);
    } catch (const std::exception &) {
        // The screen works without its attachment list.
    }
    if (dmGlobal && !dmGlobal->qryCmpHSch.active())
        dmGlobal->qryCmpHSch.open();
    // A Leave page built after this sets the allowance's state itself in preparePage.
    m_activated = true;
    setLeaveAllowanceWritable();
}

void TfrmEmpDts::FormClose()
{
    // The query lives on in its module, so the handler is taken off before the screen goes.
    if (dmEmpDts)
        list().afterScroll = nullptr;
    DataSets.clear();
    TfrmBaseHR::FormClose();
}

// ---------------------------------------------------------------------------------------
// Following the current employee

void TfrmEmpDts::RefreshEmployeeView()
{
    // Runs for each move in the list. The methods called here skip pages that are not built, so a
    // move costs only what the user can see.
    if (!dmEmpDts)
        return;
    WaitCursor wait;
    ShowDerivedDates();
    ShowPhoneSlot();
    ShowPayFigures();
    Query &q = list();
    const bool employee = q.active() && !q.isEmpty() && !q.fieldByName(QStringLiteral("StaffNo")).asString().isEmpty();
    // Stays null without a current employee or without the column; the box then shows the number
    // alone or nothing.
    const Field *postName = employee ? q.findField(QStringLiteral("PostName")) : nullptr;
    edtPostName->setText(employee ? q.fieldByName(QStringLiteral("StaffNo")).asString() + QStringLiteral(" - ") + (postName ? postName->asString() : QString())
                                  : QString());
    // Filling the allowances reads the database, so it is done on a move only while their tab is
    // in front.
    if (employee && pgcDetails->currentWidget() == tbsAllow)
        FillAllowancesTab();
    showServiceDays();
    // The attachment list is read for the employee when its tab is shown (and again when the
    // tab is opened), not on every move.
    RefreshShownAttachments();
}

void TfrmEmpDts::showServiceDays()
{
    if (!m_pageBuilt[pgDates])
        return; // shown when the page is built
    const Query &q = list();
    const bool employee = q.active() && !q.isEmpty() && !q.fieldByName(QStringLiteral("StaffNo")).asString().isEmpty();
    // No current row, or a new one without a number, clears the text and leaves the colour as it
    // was.
    if (!employee) {
        edtServiceDays->clear();
        return;
    }
    if (const Field *days = q.findField(QStringLiteral("NServiceDays")))
        edtServiceDays->setText(ServiceDaysText(days->value()));
    const bool daily = serviceDaysDaily();
    // Yellow and message 859 say the figure is kept up to date, red and message 860 that it is
    // not.
    edtServiceDays->setStyleSheet(daily ? KESTRUM_UNITY_ID::kYellow : KESTRUM_UNITY_ID::kRed);
    edtServiceDays->setToolTip(MessageText(daily ? 859 : 860));
}

bool TfrmEmpDts::serviceDaysDaily()
{
    // Two settings files are read once a day, not on every move through the list; showing
    // or refreshing the screen reads them again.
    const QDate today = wallclock::today();
    if (m_serviceDaysCheckedOn != today) {
        // Either fact is enough, and the second is not looked up if the first holds. The day is
        // stored with the answer, so the first call after midnight asks again.
        m_serviceDaysDaily = GetServiceDaysCurrent() || ServiceDaysUpdatedToday();
        m_serviceDaysCheckedOn = today;
    }
    return m_serviceDaysDaily;
}

// Works out age, length of service and time in the scheme as of today. They sit on two pages that
// are built separately, so each page's boxes are touched only if that page exists.
void TfrmEmpDts::ShowDerivedDates()
{
    const Query &q = list();
    const QDate today = wallclock::today();
    const bool age = m_pageBuilt[pgDetails];
    if (!m_pageBuilt[pgDates]) {
        // The age alone, or nothing: the other texts are shown when their page is built.
        if (age)
            edtAge->setText(q.active() && !q.isEmpty() && q.findField(QStringLiteral("DOB"))
                                ? DateDifferenceText(KESTRUM_UNITY_ID::dateOf(q, "DOB"), today)
                                : QString());
        return;
    }
    if (!q.active() || q.isEmpty()) {
        if (age)
            edtAge->clear();
        edtService->clear();
        edtScheme->clear();
        return;
    }
    if (age)
        edtAge->setText(q.findField(QStringLiteral("DOB")) ? DateDifferenceText(KESTRUM_UNITY_ID::dateOf(q, "DOB"), today) : QString());
    // Both columns must be there; the leaving date may still be empty, and then an invalid date is
    // passed on.
    if (q.findField(QStringLiteral("DateofJoin")) && q.findField(QStringLiteral("DateofLeaving")))
        edtService->setText(LengthOfServiceText(KESTRUM_UNITY_ID::dateOf(q, "DateofJoin"), KESTRUM_UNITY_ID::dateOf(q, "DateofLeaving"), today));
    const Field *spare3 = q.findField(QStringLiteral("Spare3"));
    if (q.findField(QStringLiteral("DatePensionJoin")) && q.findField(QStringLiteral("DateofLeaving")) && spare3) {
        // A transferred service that is not a number counts as none rather than failing on
        // every move to the employee.
        QString transferred;
        try {
            transferred = spare3->asString();
        } catch (const std::exception &) {
            transferred.clear();
        }
        edtScheme->setText(TimeInSchemeText(KESTRUM_UNITY_ID::dateOf(q, "DatePensionJoin"), KESTRUM_UNITY_ID::dateOf(q, "DateofLeaving"),
                                            transferred, today));
    }
}

void TfrmEmpDts::ShowPayFigures()
{
    const Query &q = list();
    if (!q.active() || !m_pageBuilt[pgPay])
        return; // shown when the page is built
    // If one of the four columns is missing the page keeps its texts, since the figures cannot be
    // worked out from the rest.
    for (const char *column : {"NPay", "PayBasis", "ContractualHours", "PayPeriod"}) {
        if (!q.findField(QLatin1String(column)))
            return;
    }
    if (q.isEmpty()) {
        edtPayCalc->clear();
        return;
    }
    // The monthly pay is passed as a function, so the history module is asked only if the
    // calculation needs it. Without that module it counts as 0.
    const PayFigureTexts t = PayFigures(q.fieldByName(QStringLiteral("PayBasis")).asString(), q.fieldByName(QStringLiteral("NPay")).asFloat(),
                                        q.fieldByName(QStringLiteral("ContractualHours")).asFloat(),
                                        q.fieldByName(QStringLiteral("PayPeriod")).asString(),
                                        [] { return dmEmpHst ? dmEmpHst->CurrentMonthlyPay() : 0.0; });
    lblAdjPayUnit->setText(t.adjustedUnitLabel);
    lblPerWeek->setText(t.perWeekLabel);
    lblPayUnit->setText(t.payUnitLabel);
    lblPayCalc->setText(t.perPeriodLabel);
    edtPayCalc->setText(t.payCalc);
}

void TfrmEmpDts::ShowPhoneSlot()
{
    // The leading :: picks the free function that describes a slot; without it the name means the
    // static member holding the current slot number.
    const PhoneSlotDef &slot = ::PhoneSlot(PhoneSlot);
    DBEdit *hidden = phoneEdit(PhoneSlot);
    lblTel->setText(MessageText(slot.message));
    // The visible box takes text, length limit, style and tag from the hidden edit, so limits and
    // rights set on the real column hold for what the user sees.
    edtTel->setText(hidden->text());
    edtTel->setMaxLength(hidden->maxLength());
    edtTel->setStyleSheet(hidden->styleSheet());
    SetTag(edtTel, Tag(hidden));
    // Writable only while the list is in insert or edit, whatever the slot.
    edtTel->setReadOnly(!(dmEmpDts && KESTRUM_UNITY_ID::editing(list())));
}

DBEdit *TfrmEmpDts::phoneEdit(int slot) const
{
    // The order must match the slot definitions, because the slot number indexes both. A number
    // out of range is brought to the nearest end, so 9 gives the last edit.
    DBEdit *const edits[PhoneSlotCount] = {edtHome, edtWork, edtMobile, edtFax, edtPager, edtEmail, edtHomePage};
    return edits[std::clamp(slot, 0, PhoneSlotCount - 1)];
}

void TfrmEmpDts::SpnTelUpClick()
{
    // Only the slot shown changes; what was typed before has already gone into the record with
    // each key.
    PhoneSlot = NextPhoneSlot(PhoneSlot, true);
    ShowPhoneSlot();
}

void TfrmEmpDts::SpnTelDownClick()
{
    PhoneSlot = NextPhoneSlot(PhoneSlot, false);
    ShowPhoneSlot();
}

// Copies the text on each key release, since the visible box has no column of its own. Both the
// hidden edit and the field are set, so that switching slots and back shows the new text.
void TfrmEmpDts::edtTelKeyUp()
{
    if (edtTel->isReadOnly() || !dmEmpDts || !KESTRUM_UNITY_ID::editing(list()))
        return;
    const PhoneSlotDef &slot = ::PhoneSlot(PhoneSlot);
    phoneEdit(PhoneSlot)->setText(edtTel->text());
    list().fieldByName(QLatin1String(slot.column)).setAsString(edtTel->text());
}

void TfrmEmpDts::edtAddressKeyUp(int line, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    DBEdit *next[] = {edtAddress2, edtAddress3, edtAddress4, edtAddress5, edtPostcode};
    if (line >= 1 && line <= 5)
        next[line - 1]->setFocus();
}

// Watches the boxes registered with installEventFilter and takes nothing away from them: every
// event goes on to the base, whose answer is returned.
bool TfrmEmpDts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == edtTel) {
            runCommand([this] { edtTelKeyUp(); });
        } else {
            const QObject *lines[] = {edtAddress1, edtAddress2, edtAddress3, edtAddress4, edtAddress5};
            for (int i = 0; i < 5; ++i) {
                if (watched == lines[i])
                    runCommand([this, i, key] { edtAddressKeyUp(i + 1, key); });
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Compares with built(), the picker that exists so far, as this filter also runs while the
        // Details page has not been made.
        if (watched == dtpDOB.built())
            runCommand([this] { dtpDOBExit(); });
    }
    return TfrmBaseHR::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Field helpers

void TfrmEmpDts::edtForenamesExit()
{
    // Acts only while the record is in insert or edit, so tabbing through the fields of a record
    // being looked at changes nothing.
    Query &q = list();
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    Field *knownAs = q.findField(QStringLiteral("KnownAs"));
    const Field *forenames = q.findField(QStringLiteral("Forenames"));
    // Known As left empty (never typed, or cleared) takes the first forename; a name there stays,
    // and forenames left empty give none.
    if (!knownAs || !forenames || !knownAs->asString().trimmed().isEmpty())
        return;
    const QString name = KnownAsFromForenames(forenames->asString().trimmed());
    if (!name.isEmpty())
        knownAs->setAsString(name);
}

// Suggests a retirement date from the date of birth and the company's retirement age. A date
// already there is kept, and without a valid date of birth nothing is suggested.
void TfrmEmpDts::dtpDOBExit()
{
    Query &q = list();
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    try {
        Field &retire = q.fieldByName(QStringLiteral("DateOfRetire"));
        if (!retire.isNull())
            return;
        const QDate dob = KESTRUM_UNITY_ID::dateOf(q, "DOB");
        if (!dob.isValid() || !dmGlobal)
            return;
        Query &company = dmGlobal->qryCmpInf;
        // The company query may be in use elsewhere, so it is closed again only if it was opened
        // here.
        const bool wasOpen = company.active();
        if (!wasOpen)
            company.open();
        const int age = company.isEmpty() ? 0 : company.fieldByName(QStringLiteral("RetireAge")).asInteger();
        if (!wasOpen)
            company.close();
        // Sets the field only when a date comes back; with no company row the age passed is 0.
        if (const auto date = RetirementDate(dob, age))
            retire.setAsDateTime(date->startOfDay());
    } catch (const std::exception &) {
        // The retirement date is only a suggestion: it stays as it was.
    }
}

// Overriding the allowance by hand opens its edit; clearing the tick closes it again.
void TfrmEmpDts::chkManHolClick()
{
    SetWritable(edtLeaveAllowance, chkManHol->isChecked());
}

// Sets read-only and colour together, so that yellow can be relied on to mean "not writable". Data
// controls are asked first because they have their own way of being read-only.
void TfrmEmpDts::SetWritable(QWidget *control, bool writable)
{
    if (auto *data = dynamic_cast<DBControl *>(control))
        data->setReadOnly(!writable);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setReadOnly(!writable);
    // Setting a style sheet restyles the control even when it is the one it has.
    const QString sheet = writable ? QString() : KESTRUM_UNITY_ID::kYellow;
    if (control->styleSheet() != sheet)
        control->setStyleSheet(sheet);
}

// ---------------------------------------------------------------------------------------
// Leave allowance and service days

void TfrmEmpDts::RecalcLeaveAllowance()
{
    // Decides who owns the allowance. With the override ticked or a variable scheme it is the
    // user's and the edit is opened; otherwise the library works it out, and the edit is closed.
    Query &q = list();
    const Field *scheme = q.findField(QStringLiteral("ISchemeId"));
    if (chkManHol->isChecked() || (scheme && !scheme->isNull() && IsVariableScheme(scheme->asInteger()))) {
        SetWritable(edtLeaveAllowance, true);
        return;
    }
    if (KESTRUM_UNITY_ID::editing(q)) {
        // A failure to obtain the library object reaches the caller.
        const std::optional<double> allowance =
            LibraryLeaveAllowance(q, q.database() ? q.database()->databaseName() : QString(), LeaveYearStartDate(), LeaveYearEndDate());
        if (allowance) {
            q.fieldByName(QStringLiteral("LeaveAllowance")).setAsFloat(*allowance);
            // The remaining days depend on the allowance just written, so they follow at once.
            SetLeaveRemaining(q);
        }
    }
    SetWritable(edtLeaveAllowance, false);
}

// Recalculates for a save. A read-only edit is the sign that the allowance is the library's to
// work out; one the user could type in is kept, and only the remaining days are brought into line.
void TfrmEmpDts::SaveLeaveAllowance()
{
    Query &q = list();
    if (edtLeaveAllowance->isReadOnly()) {
        const std::optional<double> allowance =
            LibraryLeaveAllowance(q, q.database() ? q.database()->databaseName() : QString(), LeaveYearStartDate(), LeaveYearEndDate());
        if (allowance)
            q.fieldByName(QStringLiteral("LeaveAllowance")).setAsFloat(*allowance);
    }
    SetLeaveRemaining(q);
}

// Brings the stored service days up to the present moment, counted from the site's leave date
// field or from the joining date without the global module. The box then turns yellow, as the
// figure is known to be current.
void TfrmEmpDts::UpdateServiceDays()
{
    Query &q = list();
    if (!q.active() || q.isEmpty())
        return;
    const QString leaveField = dmGlobal ? dmGlobal->GetLeaveDateField() : QStringLiteral("DateOfJoin");
    ::UpdateServiceDays(q, leaveField, Now());
    if (const Field *days = q.findField(QStringLiteral("NServiceDays"))) {
        edtServiceDays->setText(ServiceDaysText(days->value()));
        edtServiceDays->setStyleSheet(KESTRUM_UNITY_ID::kYellow);
        edtServiceDays->setToolTip(MessageText(859));
    }
}

// ---------------------------------------------------------------------------------------
// Filters, finding and refreshing

int TfrmEmpDts::CountEmployeeRows()
{
    // Counts by walking the list from first to last row, and then puts the user back on the row
    // they were on.
    Query &q = list();
    if (!q.active())
        return 0;
    const DataSetNotifyEvent afterScroll = q.afterScroll;
    // Without this each step of the walk would refresh the whole view for another employee. The
    // handler is put back only after the return to the marked row.
    q.afterScroll = nullptr;
    const Bookmark mark = q.bookmark();
    q.disableControls();
    int count = 0;
    q.first();
    while (!q.eof()) {
        ++count;
        q.next();
    }
    // The mark may no longer be valid; the list then stays where the walk ended.
    if (q.bookmarkValid(mark))
        q.gotoBookmark(mark);
    q.enableControls();
    q.afterScroll = afterScroll;
    return count;
}

// Writes a text into the main window's status bar. If the window found is not the real class, a
// label of the panel's name is looked for below it, and if there is none the text is dropped.
void TfrmEmpDts::setStatusPanel(const QString &panel, const QString &text)
{
    QWidget *main = KESTRUM_UNITY_ID::mainWindow();
    if (auto *form = qobject_cast<TfrmMainForm *>(main)) {
        form->SetPanelText(panel, text);
        return;
    }
    QWidget *bar = main ? main->findChild<QWidget *>(QStringLiteral("stbKestrum")) : nullptr;
    if (QLabel *label = bar ? bar->findChild<QLabel *>(panel) : nullptr)
        label->setText(text);
}

void TfrmEmpDts::cmdFilterClick()
{
    ensureAllPages(); // the filter offers the columns by the captions of the pages' labels
    Query &q = list();
    dlgFilter()->setDataSource(&dmEmpDts->dsEmpDts);
    // The old filter is cleared and the list read again before the dialog opens, so a new filter
    // starts from the full list and does not narrow the last result.
    dlgFilter()->clearFilter();
    q.close();
    q.open();
    // The captions are loaded again because the list has just been closed and reopened.
    LoadFieldCaptions();
    if (dlgFilter()->execute()) {
        lblFilter->show();
    } else {
        lblFilter->hide();
        if (!q.active())
            q.open();
    }
    RefreshEmployeeView();
    setStatusPanel(QStringLiteral("pnlMainCount"), MainCountText(CountEmployeeRows()));
    UpdateButtonStates();
}

void TfrmEmpDts::MenuViewFilterClick()
{
    ensureAllPages();
    Query &q = list();
    dlgFilter()->setDataSource(&dmEmpDts->dsEmpDts);
    dlgFilter()->clearFilter();
    q.open();
    // The filter narrows the list's own statement: the rows before it are what it is measured by.
    m_rowsBeforeFilter = q.recordCount();
    try {
        dlgFilter()->execute();
    } catch (const std::exception &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
    }
    if (!q.active())
        q.open();
    int count = 0;
    {
        WaitCursor wait;
        RefreshEmployeeView();
        count = CountEmployeeRows();
    }
    // Fewer rows than before is taken as the sign of a filter. With 120 rows before and 45 after
    // the label shows; with 120 after it stays hidden, even if a filter was entered that leaves
    // none out.
    lblFilter->setVisible(count < m_rowsBeforeFilter);
    UpdateButtonStates();
    ShowRecordCounts();
    setStatusPanel(QStringLiteral("pnlMainCount"), QStringLiteral("No. of Employees : ") + QString::number(count));
    setStatusPanel(QStringLiteral("pnlGroup"), QStringLiteral("Filter Active"));
}

void TfrmEmpDts::MenuSearchFindClick()
{
    ensureAllPages(); // the search offers the columns by the captions of the pages' labels
    TfrmBaseHR::MenuSearchFindClick();
    RefreshEmployeeView();
}

void TfrmEmpDts::MenuSearchSearchAgainClick()
{
    ensureAllPages();
    TfrmBaseHR::MenuSearchSearchAgainClick();
    RefreshEmployeeView();
}

// Reads the list again and goes back to the employee given. An empty number leaves it on the row
// the opening gave, and so does one that is no longer found.
void TfrmEmpDts::locateStaffNo(const QString &staffNo)
{
    m_serviceDaysCheckedOn = QDate();
    Query &q = list();
    q.close();
    q.open();
    if (!staffNo.isEmpty())
        q.locate(QStringLiteral("StaffNo"), staffNo);
    ShowRecordCounts();
}

void TfrmEmpDts::DBNavigatorRefreshClick()
{
    TfrmBaseHR::DBNavigatorRefreshClick();
    WaitCursor wait;
    const QString staffNo = list().active() && !list().isEmpty() ? list().fieldByName(QStringLiteral("StaffNo")).asString() : QString();
    locateStaffNo(staffNo);
}

void TfrmEmpDts::sbnRefreshClick()
{
    try {
        const QString staffNo = list().active() && !list().isEmpty() ? list().fieldByName(QStringLiteral("StaffNo")).asString() : QString();
        locateStaffNo(staffNo);
        // The allowances come from other tables than the list, so they are read again separately
        // when they are in front.
        if (pgcDetails->currentWidget() == tbsAllow)
            FillAllowancesTab();
    } catch (const std::exception &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
    }
}

void TfrmEmpDts::sbnPostNameClick()
{
    // The employee-list pick of the base, moving the list this screen shows (the base's
    // reload would read the list again from its first row).
    try {
        QString chosen;
        if (ChooseEmployee(chosen)) {
            // Found without regard to case. If the chosen number is not in the list as it stands,
            // message 27 is shown and the current employee stays.
            if (list().locate(QStringLiteral("StaffNo"), chosen, loCaseInsensitive))
                RefreshEmployeeView();
            else
                dialogs::showMessage(MessageHeading(27) + MessageText(27));
        }
    } catch (const AbortError &) {
        // An abort is not an error to report here: it is passed on so that the whole command ends.
        throw;
    } catch (const std::exception &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
    }
    if (pgcDetails->currentWidget() == tbsAllow)
        FillAllowancesTab();
}

void TfrmEmpDts::sbnQuickFindClick()
{
    ensureAllPages();
    wwLocateDialog1()->setDataSource(&dmEmpDts->dsEmpDts);
    // Only a dialog without a field starts on the staff number; a field chosen earlier is kept.
    if (wwLocateDialog1()->fieldValue().isEmpty())
        wwLocateDialog1()->setSearchField(QStringLiteral("StaffNo"));
    if (wwLocateDialog1()->execute())
        RefreshEmployeeView();
    UpdateButtonStates();
}

void TfrmEmpDts::navEmpDetailsClick()
{
    // The small navigator has moved the list; the after-scroll work has shown the employee.
    UpdateButtonStates();
}

void TfrmEmpDts::cmdGlobalUpClick()
{
    // A false result means the update was not run outside, and the wizard installed in
    // OpenRecalculation takes over.
    if (!RunExternalGlobalUpdate()) {
        if (OpenRecalculation)
            OpenRecalculation();
        else
            notAvailableHere(QStringLiteral("Recalculation Wizard"));
    }
    LoadFieldCaptions();
}

// ---------------------------------------------------------------------------------------
// Commands whose screens belong to the absence subsystem (installed at start)

TfrmEmpDts::AbsenceUnitsConverter TfrmEmpDts::ConvertAbsenceUnits;
// These functions belong to the class and not to one screen, and are empty until something
// installs them. Code here tests them before calling and tells the user, or does nothing, when
// they are missing.
std::function<TfrmEmpDts::AbsenceUnitsConversion(Query &, bool)> TfrmEmpDts::PlanAbsenceUnitsConversion;
std::function<void()> TfrmEmpDts::OpenRecalculation;
std::function<void(const QString &, const QStringList &, const QList<QStringList> &)> TfrmEmpDts::ShowAbsences;
std::function<bool(double &, double &)> TfrmEmpDts::EditSchemeExtras;
std::function<bool(const QStringList &, const QStringList &, QStringList &)> TfrmEmpDts::PickSchemes;

void TfrmEmpDts::notAvailableHere(const QString &caption)
{
    if (auto *main = qobject_cast<TfrmMainForm *>(KESTRUM_UNITY_ID::mainWindow()))
        main->ScreenNotAvailable(caption);
    else
        dialogs::showMessage(QStringLiteral("\"") + caption + QStringLiteral("\" is not available in this version of Kestrum."));
}

void TfrmEmpDts::cmdNewDetailListClick()
{
    ensureAllowancesPage();
    // The menu opens at the button's right edge, the same menu as a right click on the grid.
    popHist->popup(cmdNewDetailList->mapToGlobal(QPoint(cmdNewDetailList->width(), 0)));
}

void TfrmEmpDts::cmdAbsSchClick()
{
    ensureAllowancesPage();
    popAllow->popup(cmdAbsSch->mapToGlobal(QPoint(cmdAbsSch->width(), 0)));
}

void TfrmEmpDts::cboCensusChange() { CensusCodeChanged(*this); }
void TfrmEmpDts::cmdManagerClick() { ManagerClicked(*this); }

void TfrmEmpDts::tbsAllowShow()
{
    ensureAllowancesPage();
    FillAllowancesTab();
    const Query &q = list();
    const bool employee = q.active() && !q.isEmpty();
    lblemp->setText(employee ? KESTRUM_UNITY_ID::employeeName(q, QStringLiteral(" ")) : QString());
}

// Fills both grids for the current employee, and empties them when there is none, so that no rows
// of the one shown before remain.
void TfrmEmpDts::FillAllowancesTab()
{
    ensureAllowancesPage();
    const auto fill = [](QTableWidget *grid, const QList<QStringList> &rows) {
        // Going down to 0 rows first discards the old cells; otherwise a shorter new row would
        // leave old texts standing.
        grid->setRowCount(0);
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        grid->resizeColumnsToContents();
    };
    const Query &q = list();
    if (!q.active() || q.isEmpty()) {
        fill(grdHist, {});
        fill(grdAllow, {});
        return;
    }
    AllowanceEmployee employee;
    employee.staffNo = q.fieldByName(QStringLiteral("StaffNo")).asString();
    const auto day = [&q](const QString &column) {
        const Field *f = q.findField(column);
        return f && !f->isNull() ? f->asDateTime().date() : QDate();
    };
    if (const Field *wte = q.findField(QStringLiteral("nwte")))
        employee.wte = wte->asFloat();
    // The site may name the field that service is counted from; DateOfJoin is used when it names
    // none.
    QString serviceField = IniFile(GlobalIniFileName()).readString(QStringLiteral("General"), QStringLiteral("LeaveDateField"));
    if (serviceField.isEmpty())
        serviceField = QStringLiteral("DateOfJoin");
    employee.serviceStart = day(serviceField);
    employee.joinDate = day(QStringLiteral("DateOfJoin"));
    employee.leavingDate = day(QStringLiteral("DateOfLeaving"));
    employee.contractEndDate = day(QStringLiteral("ContractEndDate"));
    WaitCursor wait;
    fill(grdHist, ReadAllowanceHistory(employee.staffNo));
    fill(grdAllow, ReadEmployeeSchemes(employee, wallclock::today()));
    grdAllow->setColumnHidden(9, true);
}

void TfrmEmpDts::ViewAbsence1Click()
{
    // Needs a selected row and an installed viewer; without either the command does nothing.
    const int row = grdAllow->currentRow();
    if (row < 0 || !ShowAbsences)
        return;
    const auto cell = [this, row](int c) { return grdAllow->item(row, c) ? grdAllow->item(row, c)->text() : QString(); };
    // Reads the period from the cells' text, so the format must be the one the grid is filled
    // with. A row with no valid start or end is passed over.
    const QDate start = QDate::fromString(cell(1), QStringLiteral("dd/MM/yyyy"));
    const QDate end = QDate::fromString(cell(2), QStringLiteral("dd/MM/yyyy"));
    if (!start.isValid() || !end.isValid())
        return;
    bool numeric = false;
    const int schemeId = cell(9).toInt(&numeric);
    const Query &q = list();
    const QString staffNo = q.fieldByName(QStringLiteral("StaffNo")).asString();
    QList<QStringList> rows;
    {
        WaitCursor wait;
        // Column 8 tells rolling schemes from the others. A scheme cell that is no number is
        // passed on as -1, so that it is not taken for scheme 0.
        rows = SchemeAbsences(staffNo, numeric ? schemeId : -1, cell(8).toUpper() == QLatin1String("ROLLING"), start, end);
    }
    const auto caption = [](const QString &field, const QString &fallback) {
        const QString text = FieldCaption(field, QStringLiteral("absence"));
        return text.isEmpty() ? fallback : text;
    };
    const QStringList headers{QStringLiteral("Start Date"), QStringLiteral("End Date"), caption(QStringLiteral("aabstype"), QStringLiteral("Type")),
                              caption(QStringLiteral("ACategory"), QStringLiteral("Category")),
                              caption(QStringLiteral("AReason"), QStringLiteral("Reason")), QStringLiteral("Amount"), QStringLiteral("Used")};
    ShowAbsences(QStringLiteral(" for ") + KESTRUM_UNITY_ID::employeeName(q, QStringLiteral(" - ")), headers, rows);
}

void TfrmEmpDts::mnuEditClick()
{
    const int row = grdAllow->currentRow();
    if (row < 0)
        return;
    const auto cell = [this, row](int c) { return grdAllow->item(row, c) ? grdAllow->item(row, c)->text() : QString(); };
    // Only fixed schemes have extras that can be edited; the type is read from column 8 without
    // regard to case.
    if (cell(8).toUpper() != QLatin1String("FIXED")) {
        dialogs::showMessage(QStringLiteral("You can only edit allowance for fixed schemes."));
        return;
    }
    if (!EditSchemeExtras) {
        notAvailableHere(QStringLiteral("Edit Infomation"));
        return;
    }
    // Extra is column 5 and carried forward column 4. The dialog changes both values through
    // references and they are stored only when it returns true.
    double extra = cell(5).toDouble();
    double carried = cell(4).toDouble();
    if (!EditSchemeExtras(extra, carried) || !dmEmpTrk)
        return;
    const QString staffNo = list().fieldByName(QStringLiteral("StaffNo")).asString();
    WaitCursor wait;
    StoreSchemeExtras(*dmEmpTrk, staffNo, cell(9).toInt(), extra, carried);
    FillAllowancesTab();
    // Filling the grid again loses the selection. The same row is chosen once more, or the last
    // one if the grid has become shorter.
    grdAllow->selectRow(std::min(row, grdAllow->rowCount() - 1));
}

// Offers the schemes the employee is not on yet and works out the allowances for each one ticked.
// With none left it says so and opens nothing.
void TfrmEmpDts::AssignScheme1Click()
{
    const QString staffNo = list().fieldByName(QStringLiteral("StaffNo")).asString();
    const SchemeChoice choice = UnassignedSchemes(staffNo);
    if (choice.ids.isEmpty()) {
        dialogs::showMessage(QStringLiteral("Employee is on all schemes"));
        return;
    }
    if (!PickSchemes) {
        notAvailableHere(QStringLiteral("Assign Scheme"));
        return;
    }
    QStringList ticked;
    if (!PickSchemes(choice.names, choice.ids, ticked) || !dmEmpTrk)
        return;
    {
        WaitCursor wait;
        for (const QString &id : ticked)
            dmEmpTrk->RecalcSchemeAllowances(staffNo, id.toInt());
    }
    FillAllowancesTab();
}

void TfrmEmpDts::GridSaveClick(QTableWidget *grid)
{
    QString fileName = DialogService::instance().getSaveFileName(QString(), QString(), QStringLiteral("Excel File (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    // A name typed without an extension gets .xlsx; one with an extension of its own is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");
    try {
        SaveGridAsWorkbook(TfrmExcel::GridContents(*grid), fileName);
    } catch (const AutomationError &e) {
        dialogs::showError(e.message());
        // After a failed save there is no workbook to open, so the shell is not called.
        return;
    }
    OpenWithShell(fileName);
}

void TfrmEmpDts::GridPreviewClick(QTableWidget *grid) { PreviewGrid(grid, grid->objectName()); }
void TfrmEmpDts::GridPrintSettingsClick(QTableWidget *grid) { EditGridPrintSettings(grid, grid->objectName()); }
void TfrmEmpDts::GridPrintClick(QTableWidget *grid) { PrintGrid(grid, grid->objectName()); }

// ---------------------------------------------------------------------------------------
// Adding, copying, editing and saving an employee

namespace { namespace KESTRUM_UNITY_ID {

void showNumberedBox(int number)
{
    dialogs::showMessage(MessageHeading(number) + MessageText(number));
}

// Gives the unit the employee's scheme counts in, or an empty text without a scheme or when it
// cannot be read. cmdSaveClick takes an empty starting unit to mean that nothing has to be
// converted.
QString schemeUnit(const Query &q)
{
    const Field *scheme = q.findField(QStringLiteral("ISchemeId"));
    if (!scheme || scheme->isNull())
        return QString();
    try {
        return SchemeType(scheme->asInteger());
    } catch (const std::exception &) {
        return QString();
    }
}

QString textOf(const Query &q, const char *column)
{
    const Field *f = q.findField(QLatin1String(column));
    return f ? f->asString() : QString();
}

} } // namespace KESTRUM_UNITY_ID

void TfrmEmpDts::setEmpNoWritable(bool writable)
{
    SetWritable(edtEmpNo, writable);
    // A number that cannot be changed is left out of the tab order but can still be clicked, for
    // instance to copy it.
    edtEmpNo->setFocusPolicy(writable ? Qt::StrongFocus : Qt::ClickFocus);
}

// Chooses between four ways of adding: the outside wizard, a copy, taking over a person found by
// the search, and a new record. A copy goes past both the wizard and the search, because
// CopySourceStaffNo already says what to add.
void TfrmEmpDts::cmdAddClick()
{
    ensureAllPages(); // a record being written has all its controls
    const bool wizard = IniFile(QStringLiteral("Reraru.Ini")).readBool(QStringLiteral("Program"), QStringLiteral("AddWizard"), false);
    if (wizard && CopySourceStaffNo.isEmpty()) {
        runAddWizard();
        return;
    }
    edtTel->setReadOnly(false);
    if (!CopySourceStaffNo.isEmpty()) {
        startCopy();
        return;
    }
    const DuplicateSearchResult search = RunDuplicateSearch();
    if (search.result == 0) {
        // The add was given up, so the contact box opened above is closed again.
        edtTel->setReadOnly(true);
        return;
    }
    if (search.result == 2) {
        TakeOverExistingPerson(search.databaseName, search.staffNo);
        return;
    }
    startNewEmployee(search);
}

void TfrmEmpDts::runAddWizard()
{
    try {
        const AutomationHandle wizard = automation::createOrGetActiveObject(QStringLiteral("Dobrennic.Dobrennic"));
        wizard->setProperty(QStringLiteral("Addemployee"), true);
        wizard->call(QStringLiteral("view"));
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
    // The wizard stores the employee itself: the list is read again.
    DBNavigatorRefreshClick();
}

void TfrmEmpDts::startNewEmployee(const DuplicateSearchResult &search)
{
    // Opened before the base starts the insert, and closed again below if the base refuses it.
    setEmpNoWritable(true);
    TfrmBaseHR::cmdAddClick();
    Query &q = list();
    if (!KESTRUM_UNITY_ID::editing(q)) {
        setEmpNoWritable(false);
        return;
    }
    m_adding = true;
    // These boxes have no column behind them, so starting a new row does not empty them and they
    // would still show the previous employee.
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{edtPayCalc, edtAge, edtService, edtScheme, edtTel})
        box->clear();
    q.fieldByName(QStringLiteral("StaffNo")).setAsString(GenerateStaffNumber(QStringLiteral("StaffNo")));
    edtEmpNo->setFocus();
    const struct
    {
        const char *column;
        const QString &value;
    } searched[] = {{"Surname", search.surname}, {"ForeNames", search.forenames}, {"Gender", search.gender}};
    // What was typed in the search is carried into the new record; empty values are skipped so
    // that they do not overwrite what the insert has set.
    for (const auto &s : searched) {
        if (Field *f = q.findField(QLatin1String(s.column)); f && !s.value.isEmpty())
            f->setAsString(s.value);
    }
    if (Field *dob = q.findField(QStringLiteral("DOB")); dob && search.dateOfBirth.isValid())
        dob->setAsDateTime(search.dateOfBirth.startOfDay());
}

void TfrmEmpDts::cmdCopyClick()
{
    ensureAllPages();
    const Query &q = list();
    // Repeats the conditions of the button, including the right to add, so that a call from
    // elsewhere cannot get around them.
    if (!q.active() || q.isEmpty() || KESTRUM_UNITY_ID::editing(q) || addTakenAway() || Tag(cmdAdd) == 0)
        return;
    // This number is what marks a copy until the save or a cancel clears it: cmdAddClick reads it
    // to choose the way, and applyUpdates to copy the child rows.
    CopySourceStaffNo = q.fieldByName(QStringLiteral("StaffNo")).asString();
    cmdAddClick();
}

void TfrmEmpDts::startCopy()
{
    setEmpNoWritable(true);
    TfrmBaseHR::cmdAddClick();
    if (!KESTRUM_UNITY_ID::editing(list())) {
        setEmpNoWritable(false);
        return;
    }
    m_adding = true;
    edtEmpNo->setFocus();
    // Done before the number is set, since the copied fields may include the source's own number.
    CopyEmployeeFields();
    // The copied number is always replaced; without generation the user types one.
    list().fieldByName(QStringLiteral("StaffNo")).setAsString(GenerateStaffNumber(QStringLiteral("StaffNo")));
}

void TfrmEmpDts::CopyEmployeeFields()
{
    Query &q = list();
    Database &db = *q.database();
    ::CopyEmployeeFields(q, db, CopySourceStaffNo);
    QString chosen;
    // The copy keeps the source's classification unless the user picks another.
    if (TfrmSelDropDown::Select(QString(), QStringLiteral("Please select new classification "), EmployeeClassifications(db), chosen, this)) {
        if (Field *absClass = q.findField(QStringLiteral("absClass")))
            absClass->setAsString(chosen);
    }
    // Today without the time of day, as a typed date is stored: a time would count the copy's
    // first day short in its service days and keep it out of reports that end today.
    q.fieldByName(QStringLiteral("dateofjoin")).setAsDateTime(wallclock::today().startOfDay());
    // The copy stands for somebody just joining, so a leaving date taken from the source is
    // removed.
    q.fieldByName(QStringLiteral("dateofleaving")).clear();
}

// Copies bank, emergency contact, training and pay rows from the source employee to the new one.
// It runs as a step of the save from applyUpdates, when the new staff number is settled.
void TfrmEmpDts::CopyChildRows()
{
    if (CopySourceStaffNo.isEmpty() || !dmEmpCom || !dmEmpCom->zqLogFile)
        return;
    const QString newStaffNo = list().fieldByName(QStringLiteral("StaffNo")).asString();
    Database &employeeDb = RequireSystemDatabase(aliases::Employee());
    QList<QPair<Query *, QString>> tables;
    tables << qMakePair(&dmEmpDts->qryEmpBnk, QStringLiteral("Bank")) << qMakePair(&dmEmpDts->qryEmpEct, QStringLiteral("Emergenc"));
    if (dmEmpHst)
        tables << qMakePair(&dmEmpHst->qryEmpTrn, QStringLiteral("TRAINING")) << qMakePair(&dmEmpHst->qryEmpPay, QStringLiteral("payhist"));
    for (const auto &[dataSet, table] : std::as_const(tables)) {
        // Opened on the new employee, so that only the copies are written.
        dataSet->close();
        // The parameter is set only where the query has one, while the query is closed.
        if (dataSet->params().findParam(QStringLiteral("EmpNo")))
            dataSet->paramByName(QStringLiteral("EmpNo")).setValue(newStaffNo);
        ::CopyChildRows(*dataSet, table, CopySourceStaffNo, newStaffNo, employeeDb, *dmEmpCom->zqLogFile);
    }
}

void TfrmEmpDts::TakeOverExistingPerson(const QString &databaseName, const QString &staffNo)
{
    QString number = staffNo;
    // For a person already in this database nothing is transferred, and the method goes straight
    // to finding and editing them.
    if (databaseName.compare(GetCurrentDatabaseName(), Qt::CaseInsensitive) != 0) {
        try {
            const AutomationHandle sync = automation::createOrGetActiveObject(QStringLiteral("Quenmar.DBSyncTransferObject"));
            QVariantList args{QStringLiteral("Master"),      QStringLiteral("Staffno"),   number,
                              DatabaseLocationByName(databaseName), QStringLiteral("Employee"), GetCurrentDatabaseLocation(),
                              GetGlobalSystemDirectory(),    QStringLiteral("Reraru.Ini"), true};
            sync->call(QStringLiteral("LoadDBSyncTransfer"), args);
            // The call may change its arguments: the third holds the staff number the person has
            // after the transfer, which need not be the one sent.
            number = args.at(2).toString();
            SetHrLinkDatabase(number, GetCurrentDatabaseName());
        } catch (const std::exception &error) {
            dialogs::showMessage(ErrorText(error));
        }
    }
    list().close();
    list().open();
    ShowRecordCounts();
    // Read again first, since a person just transferred is not in the rows loaded before. If the
    // number is found the record opens for editing.
    if (list().locate(QStringLiteral("StaffNo"), number))
        cmdEditClick();
}

void TfrmEmpDts::cmdEditClick()
{
    // The pages not built yet are built as their tabs show, in the state of the edit.
    edtTel->setReadOnly(false);
    TfrmBaseHR::cmdEditClick();
    if (!KESTRUM_UNITY_ID::editing(list())) {
        // Refused (another user holds the employee): nothing changes.
        edtTel->setReadOnly(true);
        return;
    }
    edtSurname->setFocus();
    // Shows the slot again now that the list is in edit, which makes the contact box writable.
    ShowPhoneSlot();
    RecalcLeaveAllowance();
    // Remembers the unit at the start of the edit. The save compares it with the unit of the
    // scheme then chosen to see whether the absences have to be converted.
    EditStartSchemeUnit = KESTRUM_UNITY_ID::schemeUnit(list());
}

void TfrmEmpDts::cmdCancelClick()
{
    // Cleared first, so that the next add is not taken for a copy.
    CopySourceStaffNo.clear();
    if (m_adding)
        setEmpNoWritable(false);
    m_adding = false;
    TfrmBaseHR::cmdCancelClick();
    // The figures may have been worked out from values now given up, so they are shown again from
    // the stored record.
    ShowPayFigures();
    ShowDerivedDates();
    edtTel->setReadOnly(true);
    edtLeaveAllowance->setStyleSheet(KESTRUM_UNITY_ID::kYellow);
}

// Takes a save through in a fixed order: typing is brought into the record, the record is checked,
// a change of unit is planned, the leave figures are set, and the base then writes. A return
// before the base's call leaves the record in edit. What follows the write, such as prompts and
// the refresh of the boxes, runs only once the record is no longer being edited.
void TfrmEmpDts::cmdSaveClick()
{
    Query &q = list();
    if (!KESTRUM_UNITY_ID::editing(q))
        return;
    WaitCursor wait;
    // The checks of a save may bring any page's control to the front.
    ensureAllPages();
    // A date being typed that is no date stops the save (its box said why).
    if (!DBDateEdit::commitFocusedTyping())
        return;
    // A pending edit reaches its field; a pick-list entry refused on leaving stops the save.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        // The type is noted before the focus goes, because clearing it runs the check that sets
        // the two flags. They are reset first, so that an earlier refusal does not stop this save.
        const bool checked = qobject_cast<TExitNotifyDBEdit *>(focused) != nullptr;
        PickListCheckFailed = false;
        PickListEntryRejected = false;
        focused->clearFocus();
        if (checked && (PickListCheckFailed || PickListEntryRejected))
            return;
    }
    const bool adding = m_adding;
    const QString serviceField = dmGlobal ? dmGlobal->GetServiceDateField() : QStringLiteral("DateOfJoin");
    const QString leaveField = dmGlobal ? dmGlobal->GetLeaveDateField() : QStringLiteral("DateOfJoin");

    EmployeeSaveCheckInput check;
    check.adding = adding;
    check.serviceDateField = serviceField;
    // The check itself knows nothing of the screen; the lookups it needs are handed in as
    // functions and run only when it calls them.
    check.schemeKnown = [](int schemeId) {
        Database *db = dmGlobal ? dmGlobal->qryLUScheme.database() : nullptr;
        return db && HolidaySchemeExists(*db, schemeId);
    };
    check.deriveNameAndAge = [] {
        dmEmpDts->ComposePostName();
        dmEmpDts->CalcAge();
    };
    check.staffNoFree = [](const QString &staffNo) { return IsStaffNoFree(staffNo); };
    const EmployeeSaveFault fault = CheckEmployeeForSave(q, check);
    switch (fault) {
    case EmployeeSaveFault::None:
        break;
    case EmployeeSaveFault::UnknownScheme: {
        // A new office has no scheme to choose yet.
        Database *db = dmGlobal ? dmGlobal->qryLUScheme.database() : nullptr;
        // Without a database to ask, schemes are assumed to exist, so the text does not claim that
        // there are none.
        const bool anySchemes = !db || SiteHasHolidaySchemes(*db);
        dialogs::showMessage(UnknownSchemeText(MessageHeading(185), MessageText(185), MessageText(530), anySchemes));
        // The page is brought to the front before the focus is set, since a control on a hidden
        // tab cannot take it.
        pgcAddInfo->setCurrentWidget(tbsLeave);
        cboScheme->setFocus();
        return;
    }
    case EmployeeSaveFault::NoDateOfJoin:
        KESTRUM_UNITY_ID::showNumberedBox(531);
        pgcAddInfo->setCurrentWidget(tbsDates);
        dtpDateOfJoin->setFocus();
        return;
    case EmployeeSaveFault::NoStaffNo:
    case EmployeeSaveFault::StaffNoTaken:
        KESTRUM_UNITY_ID::showNumberedBox(EmployeeSaveFaultMessage(fault));
        edtEmpNo->setFocus();
        return;
    default:
        KESTRUM_UNITY_ID::showNumberedBox(EmployeeSaveFaultMessage(fault));
        return;
    }

    // Must be worked out before the write, while the record still knows its old values.
    const EmployeeChangeFlags flags = WorkOutChangeFlags(q, adding, leaveField, serviceField);
    const QString unit = flags.scheme ? KESTRUM_UNITY_ID::schemeUnit(q) : QString();
    // Three things must hold: the scheme changed, the old unit is known, and the two differ apart
    // from case. From DAYS to days nothing is converted; from DAYS to HOURS it is.
    const bool convertUnits = flags.scheme && !EditStartSchemeUnit.isEmpty() && unit.compare(EditStartSchemeUnit, Qt::CaseInsensitive) != 0;
    AbsenceUnitsConversion conversion;
    if (convertUnits) {
        // What would stop the save after the wizard (the base's mandatory fields and input
        // masks, the allowance's library) goes first, so that the user is not asked how to
        // convert the absences for a save that is then refused.
        if (const QString empty = CheckMandatoryFields(); !empty.isEmpty()) {
            FocusFieldControl(empty);
            return;
        }
        if (InputMasksEnabled()) {
            if (const QString refused = CheckInputMasks(); !refused.isEmpty()) {
                FocusFieldControl(refused);
                return;
            }
        }
        SaveLeaveAllowance();
        if (!PlanAbsenceUnitsConversion) {
            dialogs::showMessage(QStringLiteral("The new holiday scheme counts in ") + unit + QStringLiteral(" and the old one in ")
                                 + EditStartSchemeUnit
                                 + QStringLiteral(". Converting the employee's absences is not available yet, so nothing was stored."));
            return;
        }
        // The absences are converted between days and hours with the row's write (applyUpdates).
        conversion = PlanAbsenceUnitsConversion(q, EditStartSchemeUnit.compare(QStringLiteral("DAYS"), Qt::CaseInsensitive) == 0);
        if (!conversion)
            return;
    }
    // With a conversion the allowance has already been worked out above, so it is not done twice.
    if ((flags.any() || adding) && !convertUnits)
        SaveLeaveAllowance();
    // The balance goes in with the row it belongs to (one write of the row).
    SetLeaveBalance(q, RequireSystemDatabase(aliases::Employee()));

    const QString staffNo = KESTRUM_UNITY_ID::textOf(q, "StaffNo");

    // A save that fails after the conversion set the leave figures in the new units (and
    // rolled the conversion back) puts back the figures of the absences as stored.
    QVariantMap leaveFigures;
    // Taken just before the write, with the leave still in the old unit.
    for (const char *name : {"LeaveTaken", "LeaveRemaining", "nExtraDays"})
        leaveFigures.insert(QLatin1String(name), q.fieldByName(QLatin1String(name)).value());
    const auto restoreLeaveFigures = [&] {
        // Nothing to put back without a conversion, or once the record has been stored and has
        // left edit.
        if (!conversion || !KESTRUM_UNITY_ID::editing(q))
            return;
        for (auto it = leaveFigures.cbegin(); it != leaveFigures.cend(); ++it)
            q.fieldByName(it.key()).setValue(it.value());
    };
    // Handed over through a member because applyUpdates is reached by way of the base and takes no
    // arguments. The guard below empties it however this method ends, so a stale plan cannot be
    // applied to a later save.
    m_unitsConversion = conversion;
    const auto planEnd = qScopeGuard([this] { m_unitsConversion = {}; });

    // The row, its balance, the converted absences, the copied child rows and the career
    // rows are written in one transaction (applyUpdates); the register and census rows after
    // it has committed.
    try {
        TfrmBaseHR::cmdSaveClick();
    } catch (...) {
        // The figures are put right first, and then the exception goes on to the caller.
        restoreLeaveFigures();
        throw;
    }
    if (KESTRUM_UNITY_ID::editing(q)) {
        restoreLeaveFigures();
        return; // a check of the base stopped it, or the save failed and was rolled back
    }
    // The stored absences now count in the new unit, so a further save must not convert them
    // again.
    if (convertUnits)
        EditStartSchemeUnit = unit;
    m_adding = false;
    // From here the record is stored; the service days are worked out from its dates.
    UpdateServiceDays();
    // The number is checked after the save, so the outcome does not hold the employee back.
    if (!edtNInumber->text().trimmed().isEmpty() && q.database())
        CheckPpsNumber(*q.database(), staffNo, edtNInumber->text());
    if (adding) {
        const QString global = GlobalIniFileName();
        if (!global.isEmpty() && IniFile(global).readBool(QStringLiteral("General"), QStringLiteral("RestrictNewEmployee"), false))
            RestrictNewEmployee();
        setEmpNoWritable(false);
    }
    if (flags.jobTitle)
        PromptJobTraining(staffNo, KESTRUM_UNITY_ID::textOf(q, "JobTitle"));
    ShowPayFigures();
    ShowDerivedDates();
    // The Name box names the employee stored (the first one of an empty list too).
    edtPostName->setText(KESTRUM_UNITY_ID::textOf(q, "StaffNo") + QStringLiteral(" - ") + KESTRUM_UNITY_ID::textOf(q, "PostName"));
    edtTel->setReadOnly(true);
    if (!edtJobTitle->text().trimmed().isEmpty()) {
        const QString global = GlobalIniFileName();
        if (!global.isEmpty() && IniFile(global).readBool(QStringLiteral("General"), QStringLiteral("AutoAddJobTitles"), false))
            PromptAddJobTitle(edtJobTitle->text());
    }
    CopySourceStaffNo.clear();
    edtLeaveAllowance->setStyleSheet(KESTRUM_UNITY_ID::kYellow);
}

// Adds the screen's own work to the base's transaction. The steps are only queued here and run at
// their places when the base applies them: the conversion before the row, the child rows with the
// save, and the register and census entries after the commit.
void TfrmEmpDts::applyUpdates()
{
    Query &q = list();
    if (session().operation() == RecordSession::Operation::Save && q.active() && !q.isEmpty()) {
        if (!CopySourceStaffNo.isEmpty() && dmEmpDts) {
            session().addStep([this] { CopyChildRows(); });
            // Copied once: whatever the steps after the commit do, the next save copies nothing.
            session().onCommitted([this] { CopySourceStaffNo.clear(); });
            // After a failed save these queries still hold copied rows that were never stored;
            // discarding them keeps the copies from being written along with a later save.
            for (Query *copied : {&dmEmpDts->qryEmpBnk, &dmEmpDts->qryEmpEct})
                session().discardOnFailure(copied);
            if (dmEmpHst) {
                session().discardOnFailure(&dmEmpHst->qryEmpTrn);
                session().discardOnFailure(&dmEmpHst->qryEmpPay);
            }
        }
        // The absences are restated in the new scheme's units in the save's transaction, before
        // the row is written with the leave taken in those units: both are stored or neither.
        if (AbsenceUnitsConversion conversion = std::exchange(m_unitsConversion, {})) {
            session().addStepBeforeRows([this, conversion] {
                Query &row = list();
                conversion(row, session().stepOwner());
                // The conversion may leave the row in browse, so it is put back into edit before
                // the balance is set.
                if (row.state() != dsEdit && row.state() != dsInsert)
                    row.edit();
                SetLeaveBalance(row, RequireSystemDatabase(aliases::Employee()));
            });
        }
        // Written only once the row is stored, so a failed save leaves no register row behind.
        const QString staffNo = KESTRUM_UNITY_ID::textOf(q, "StaffNo");
        const QString postName = KESTRUM_UNITY_ID::textOf(q, "PostName");
        const QString forenames = KESTRUM_UNITY_ID::textOf(q, "Forenames");
        const QString surname = KESTRUM_UNITY_ID::textOf(q, "Surname");
        const QString gender = KESTRUM_UNITY_ID::textOf(q, "Gender");
        const QDate dob = KESTRUM_UNITY_ID::dateOf(q, "DOB");
        if (Database *vezoza = SystemDatabase(aliases::VezozaVU())) {
            session().afterCommit(*vezoza, [=](Database &) { RegisterHrLink(staffNo, postName, forenames, surname, gender, dob); });
        }
        // The census post commits on its own database in a unit of its own.
        session().afterCommit(aliases::KCensus(), [this] { RegisterCensusPost(*this); });
    }
    TfrmBaseHR::applyUpdates();
}

// Lets the user choose whose access to the new employee is restricted. Closing the dialog in any
// other way than OK stores nothing.
void TfrmEmpDts::RestrictNewEmployee()
{
    TfrmRestrictUserlist dialog(this);
    const Query &q = list();
    dialog.lblName->setText(RestrictedRecordName(KESTRUM_UNITY_ID::textOf(q, "Forenames"), KESTRUM_UNITY_ID::textOf(q, "Surname")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    RestrictEmployee(RequireSystemDatabase(aliases::CentralGlobal()), KESTRUM_UNITY_ID::textOf(q, "StaffNo"), dialog.CheckedSecurityCodes());
}

void TfrmEmpDts::PromptJobTraining(const QString &staffNo, const QString &jobTitle)
{
    if (!dmGlobal || !dmEmpHst || !dmEmpCom || !dmEmpCom->zqLogFile)
        return;
    Query &requirements = dmGlobal->qryCmpTReq;
    Query &planner = dmEmpHst->qryEmpTpl;
    // Both queries are shared with other screens through their modules, so they are closed on each
    // way out, after an exception too.
    auto closeAll = [&] {
        requirements.close();
        planner.close();
    };
    try {
        requirements.close();
        requirements.paramByName(QStringLiteral("tsJobTitle")).setAsString(jobTitle);
        requirements.open();
        Database &employeeDb = RequireSystemDatabase(aliases::Employee());
        const QList<RequiredTraining> needed = TrainingStillNeeded(ReadRequiredTraining(requirements), employeeDb, staffNo);
        // The planner is opened and the dialog shown only if some training of the job is still
        // missing for this employee.
        if (!needed.isEmpty()) {
            planner.close();
            if (Param *p = planner.params().findParam(QStringLiteral("EmpNo")))
                p->setAsString(staffNo);
            planner.open();
            TfrmEmpTJob dialog(staffNo, jobTitle, needed, planner, *dmEmpCom->zqLogFile, employeeDb, this);
            dialog.exec();
        }
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
}

// Offers to add a job title to the courses that do not list it. Nothing is asked when there are no
// such courses, and only the ticked ones are changed.
void TfrmEmpDts::PromptAddJobTitle(const QString &jobTitle)
{
    Database *db = dmGlobal ? dmGlobal->qryCmpTJob.database() : nullptr;
    if (!db)
        return;
    const QList<QPair<int, QString>> courses = CoursesWithoutJobTitle(*db, jobTitle);
    if (courses.isEmpty())
        return;
    TfrmAddCmpTCrs dialog(this);
    dialog.lblMessage->setText(AddJobTitleQuestion(jobTitle));
    for (const auto &[id, course] : courses)
        dialog.AddCourse(id, course);
    if (dialog.exec() == QDialog::Accepted)
        AddJobTitleToCourses(*db, jobTitle, dialog.CheckedCourseIds());
}

// ---------------------------------------------------------------------------------------

void RegisterEmployeeScreens()
{
    // The screen is handed over as a function, so it is made when it is opened and not at program
    // start.
    TfrmMainForm::RegisterScreen(590, QStringLiteral("frmEmpDts"), [] { return new TfrmEmpDts; });
    RegisterEmployeeRecordPages();
    // The census and manager links are turned on in Site Switches.
    census::RegisterSiteSwitches();
}
