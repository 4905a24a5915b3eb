/*
 * Runs the life of an employee record screen: creation under the user's rights, following the
 * shared employee list, record commands, attachments, archive view and inserts for many employees.
 * The first entry of DataSets is the main query, and its EmpNo parameter ties it to the list's
 * current employee, so a change of employee closes, re-parameterises and reopens it. Record
 * commands run a Before hook, the base command and an After hook, while the record session holds
 * the lock from Edit to Save, Cancel or close. A save collects e-mails and career events first,
 * and applyUpdates hands them to the session when the base command writes the rows.
 */
#include "forms/fBaseHR.h"
#include "Aliases.h"
#include "Clock.h"
#include "UnityId.h"
#include "forms/fEmpLst.h"
#include "forms/Progress.h"
#include "forms/uGlobalUpChoice.h"

#include "Automation.h"
#include "Common.h"
#include "DBControl.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "forms/BackgroundPicture.h"
#include "forms/DropDownWidening.h"
#include "forms/MainWindowLookup.h"
#include "forms/PickListButtons.h"
#include "forms/RecordCountStatus.h"
#include "forms/ScreenTitleRow.h"
#include "forms/ExitNotifyDBEdit.h"
#include "Field.h"
#include "FilterDialog.h"
#include "IniFile.h"
#include "LocateDialog.h"
#include "forms/Popuplist.h"
#include "forms/fArchive.h"
#include "forms/fAttach.h"
#include "forms/fEvtCar.h"
#include "forms/uScanAttachment.h"
#include "d_EmpTrk.h"
#include "uCareerEvents.h"
#include <QDateEdit>
#include <QScopeGuard>
#include "SmtpMail.h"
#include "WaitCursor.h"
#include "uAttach.h"
#include "uErrorText.h"
#include "WidgetFactory.h"
#include "Query.h"
#include "dHelp.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fMainForm.h"
#include "forms/fTranslate.h"
#include "forms/RemovedComponent.h"
#include "logfile.h"
#include "uBaseHR.h"
#include "uHooks.h"
#include "uTableRights.h"
#include "uScreenServices.h"
#include "uBaseCmp.h"
#include "QueryTableModel.h"
#include "forms/uUserScreenApply.h"
#include "UpdateSql.h"
#include "forms/Superlab.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uSettings.h"
#include "forms/zqSetStatesUi.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRadioButton>
#include <utility>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The mark the field rights leave on a control they painted silver.
constexpr const char *kSilverByRights = "silverByFieldRights";

void showNumbered(int number, const QString &suffix = QString())
{
    dialogs::showMessage(MessageHeading(number) + MessageText(number) + suffix);
}

// Null when the employee data module does not exist, so callers test the result; the query itself
// belongs to that module and is shared by the screens.
Query *employeeList()
{
    return dmEmpDts ? &dmEmpDts->qryEmpDts : nullptr;
}

// Reads one field of the employee list's current row. A missing list, a closed list and an unknown
// field all give an empty text, so callers need no checks of their own, but they cannot tell these
// cases from an empty value.
QString employeeListValue(const QString &field)
{
    const Query *list = employeeList();
    if (!list || !list->active())
        return QString();
    const Field *f = list->findField(field);
    return f ? f->asString() : QString();
}

// The employee a row belongs to: its own staff number (in batch entry the one typed), else
// the employee list's current one.
QString rowStaffNo(const Query *row)
{
    const Field *f = row ? row->findField(QStringLiteral("StaffNo")) : nullptr;
    const QString staffNo = f ? f->asString() : QString();
    return staffNo.isEmpty() ? employeeListValue(QStringLiteral("StaffNo")) : staffNo;
}

// For the list's current employee the name is read straight from the row; for another one, such as
// a number typed in batch entry, it is looked up in the list. Without a list the name is empty.
QString postNameOf(const QString &staffNo)
{
    if (staffNo == employeeListValue(QStringLiteral("StaffNo")))
        return employeeListValue(QStringLiteral("PostName"));
    Query *list = employeeList();
    return list ? list->lookup(QStringLiteral("StaffNo"), staffNo, QStringLiteral("PostName")).toString() : QString();
}

// The site's background picture (TdmEmpCom::BackgroundPicturePath), looked for again only when
// the system folder changed: its name is matched in any case, which lists the folders on the
// way on every screen that opens. A file added, removed or renamed there changes the folder's
// time; a time within the last two seconds is not trusted, as a second change within one tick of
// a coarse file system clock would keep it.
QString backgroundPicturePath()
{
    // These three survive between calls and are shared by all screens. For a folder changed at
    // 12:00:00, a call at 12:00:01 finds it one second old, looks the picture up and leaves the
    // kept folder empty; a call at 12:00:03 looks again and keeps the answer; one at 12:00:05 with
    // the same folder time returns it at once.
    static QString folder;
    static QDateTime stamp;
    static QString found;
    const QString system = GetGlobalSystemDirectory();
    const QDateTime modified = QFileInfo(system).lastModified();
    // A folder whose time cannot be read is never settled, so a missing or empty system folder is
    // looked up on each call and not answered from an earlier one.
    const bool settled = modified.isValid() && modified.msecsTo(QDateTime::currentDateTime()) > 2000;
    if (settled && system == folder && modified == stamp)
        return found;
    found = TdmEmpCom::BackgroundPicturePath();
    folder = settled ? system : QString();
    stamp = modified;
    return found;
}

// The data dictionary's fields of a dataset that `read` picks (the mandatory or the masked
// ones); none without the dataset or the dictionary.
QList<DictionaryField> dictionaryFields(const Query *dataSet,
                                        QList<DictionaryField> (*read)(Database &, const QString &, const QString &))
{
    // The reader is chosen by function pointer, so the mandatory and the masked fields share this
    // null handling. An empty answer also means the caller may rely on a non-empty one having come
    // from an existing dataset.
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    return dataSet && vezoza ? read(*vezoza, dataSet->objectName(), LanguageCode) : QList<DictionaryField>();
}

// Where the overlay's controls go on a screen: its details page, its pages, its main source.
UserScreenTarget userScreenTarget(TfrmBaseHR &form)
{
    UserScreenTarget target;
    target.form = &form;
    target.detailsPage = form.tbsEdit;
    target.pages = form.pgcDetails;
    target.mainSource = form.DBNavigator->dataSource();
    return target;
}

} } // namespace KESTRUM_UNITY_ID

// The usual way in: the list grid is made with the screen, while the other constructor lets a
// descendant put it off.
TfrmBaseHR::TfrmBaseHR(QWidget *parent)
    : TfrmBaseHR(parent, false)
{
}

TfrmBaseHR::TfrmBaseHR(QWidget *parent, bool listGridLater)
    : TfrmBasePgc(parent, listGridLater)
{
    setObjectName(QStringLiteral("frmBaseHR"));
    setAttribute(Qt::WA_DeleteOnClose);

    imgBack1 = NewBackgroundLabel(this, "imgBack1");
    // A double-click on the picture lands on the label and not on the form, so eventFilter takes
    // it from there.
    imgBack1->installEventFilter(this);
    xpWindow1 = widgets::make<QWidget>(this, "xpWindow1");
    xpWindow1->hide();

    // The employee row above the pages.
    const ScreenTitleRow title = ScreenTitleRow::insert(this, ClientArea, "pnlEmployee", "Bevel1");
    QWidget *header = title.row;
    QHBoxLayout *row = title.layout;
    Image1 = title.icon;
    Label2 = title.title;
    Label2->setText(QStringLiteral("Employee"));
    Bevel1 = title.rule;
    // A long title takes a second line rather than pushing the row wider than a small window.
    Label2->setWordWrap(true);
    Label3 = widgets::label(header, "Label3", QStringLiteral("Name"));
    edtPostName = widgets::lineEdit(header, "edtPostName");
    edtPostName->setReadOnly(true);
    edtPostName->setStyleSheet(QStringLiteral("background-color: yellow;"));
    edtPostName->setMinimumWidth(150);
    // The tags are sets of bits tested against the screen state: 51 is 32+16+2+1, and 50, used
    // below for buttons that need a row, is the same without the 1. A tag of 0 matches no state,
    // so such a button is left out of the enabling.
    sbnPostName = Tagged(widgets::flatButton(header, "sbnPostName", QStringLiteral("...")), 51);
    sbnPostName->setToolTip(QStringLiteral("Employee List"));
    sbnQuickFind = Tagged(widgets::flatButton(header, "sbnQuickFind", QStringLiteral("Find")), 51);
    sbnQuickFind->setIcon(widgets::standardIcon(this, QStyle::SP_FileDialogContentsView));
    navEmpDetails = new ::DBNavigator(header);
    navEmpDetails->setObjectName(QStringLiteral("navEmpDetails"));
    SetTag(navEmpDetails, 51);
    // Leaves only Prior and Next, since this navigator moves the shared employee list and must not
    // offer to insert, delete or post employees from a record screen.
    for (int b = 0; b < ::DBNavigator::ButtonCount; ++b) {
        const auto button = static_cast<::DBNavigator::Button>(b);
        navEmpDetails->setButtonVisible(button, button == ::DBNavigator::nbPrior || button == ::DBNavigator::nbNext);
    }
    cmdGlobalUp = Tagged(widgets::flatButton(header, "cmdGlobalUp", QStringLiteral("&GlobalUp")), 51);
    cmdGlobalUp->setToolTip(QStringLiteral("Globally Insert Records"));
    cmdGlobalUp->hide(); // a descendant that offers the global insert shows it
    spnArchive = Tagged(widgets::flatButton(header, "spnArchive", QStringLiteral("A&rchive")), 51);
    spnArchive->setToolTip(QStringLiteral("Archive old records"));
    spnArchive->hide();
    // A record page that offers batch entry shows it (OfferBatchEntry); the screen states
    // enable it as they enable Add.
    cmdBatchEntry = Tagged(widgets::pushButton(header, "cmdBatchEntry", QStringLiteral("Batch Entry")), 51);
    cmdBatchEntry->hide();
    lblselected = widgets::label(header, "lblselected", QStringLiteral("Staff Number:"));
    lblselected->hide();
    edtCurSel = widgets::lineEdit(header, "edtCurSel");
    edtCurSel->hide();
    edtCurPostName = widgets::lineEdit(header, "edtCurPostName");
    edtCurPostName->setReadOnly(true);
    edtCurPostName->hide();
    spdSelect = Tagged(widgets::flatButton(header, "spdSelect", QStringLiteral("...")), 0);
    spdSelect->hide();
    row->addWidget(Image1);
    row->addWidget(Label2);
    row->addSpacing(12);
    row->addWidget(Label3);
    row->addWidget(edtPostName, 1);
    row->addWidget(sbnPostName);
    row->addWidget(sbnQuickFind);
    row->addWidget(navEmpDetails);
    row->addWidget(cmdGlobalUp);
    row->addWidget(spnArchive);
    row->addWidget(cmdBatchEntry);
    row->addWidget(lblselected);
    row->addWidget(edtCurSel);
    row->addWidget(edtCurPostName);
    row->addWidget(spdSelect);
    Bevel2 = new QFrame(ClientArea);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::Box);
    Bevel2->hide();

    imgBack2 = NewBackgroundLabel(tbsEdit, "imgBack2");

    // The attachments page.
    tbsAttach = new QWidget;
    tbsAttach->setObjectName(QStringLiteral("tbsAttach"));
    pgcDetails->addTab(tbsAttach, QStringLiteral("Attachments"));
    auto *attachLayout = new QVBoxLayout(tbsAttach);
    auto *attachButtons = new QHBoxLayout;
    cmdAddatt = Tagged(widgets::flatButton(tbsAttach, "cmdAddatt", QStringLiteral("Add")), 51);
    cmdEditatt = Tagged(widgets::flatButton(tbsAttach, "cmdEditatt", QStringLiteral("Edit")), 50);
    cmdDeleteatt = Tagged(widgets::flatButton(tbsAttach, "cmdDeleteatt", QStringLiteral("Delete")), 50);
    cmdAttOpen = Tagged(widgets::flatButton(tbsAttach, "cmdAttOpen", QStringLiteral("Open")), 50);
    spnScan = Tagged(widgets::flatButton(tbsAttach, "spnScan", QStringLiteral("Scan")), 51);
    cmdEmail = Tagged(widgets::flatButton(tbsAttach, "cmdEmail", QStringLiteral("Email")), 50);
    for (QToolButton *b : {cmdAddatt, cmdEditatt, cmdDeleteatt, cmdAttOpen, spnScan, cmdEmail})
        attachButtons->addWidget(b);
    attachButtons->addStretch();
    attachLayout->addLayout(attachButtons);
    imgBack3 = NewBackgroundLabel(tbsAttach, "imgBack3");
    // The grid is made and bound to the shared attachment list when its tab first shows it
    // (attachGrid, bindAttachmentGrid): until then it costs the screen nothing.
    m_attachLayout = attachLayout;
    // Covers each change of page, but the handler itself returns unless the attachments page is in
    // front, so turning to other pages reads nothing.
    connect(pgcDetails, &QTabWidget::currentChanged, this, [this] { RefreshShownAttachments(); });

    popTranslate = new QMenu(this);
    popTranslate->setObjectName(QStringLiteral("popTranslate"));
    mnuTranslate = popTranslate->addAction(QStringLiteral("&Translate"));
    mnuTranslate->setObjectName(QStringLiteral("mnuTranslate"));
    mnuTranslateForm = popTranslate->addAction(QStringLiteral("Translate &Form"));
    mnuTranslateForm->setObjectName(QStringLiteral("mnuTranslateForm"));
    mnuAllBlank = popTranslate->addAction(QStringLiteral("Display Blank Entries"));
    mnuAllBlank->setObjectName(QStringLiteral("mnuAllBlank"));
    // 63 is 32+16+8+4+2+1, the six lowest bits together.
    for (QAction *item : {mnuTranslate, mnuTranslateForm, mnuAllBlank})
        SetTag(item, 63);

    SetTag(cmdPrint, 50);
    DBNavigator->setButtonVisible(::DBNavigator::nbRefresh, false);
    // Without the employee data module the source stays null and the navigator unbound;
    // sbnQuickFindClick tests the same pointer before it searches.
    if (dmEmpDts) {
        m_dsEmpList = &dmEmpDts->dsEmpDts;
        navEmpDetails->setDataSource(m_dsEmpList);
    }

    // Routes a button's click through runCommand, so that exceptions leaving a handler end there.
    // The member pointer is copied into the connection, because the local variable is gone by the
    // time a button is clicked.
    auto wire = [this](QToolButton *button, void (TfrmBaseHR::*handler)()) {
        connect(button, &QToolButton::clicked, this, [this, handler] { runCommand([&] { (this->*handler)(); }); });
    };
    wire(cmdPrint, &TfrmBaseHR::cmdPrintClick);
    wire(cmdGlobalUp, &TfrmBaseHR::cmdGlobalUpClick);
    wire(spdSelect, &TfrmBaseHR::spdSelectClick);
    wire(spnArchive, &TfrmBaseHR::spnArchiveClick);
    wire(sbnPostName, &TfrmBaseHR::sbnPostNameClick);
    wire(sbnQuickFind, &TfrmBaseHR::sbnQuickFindClick);
    wire(cmdAddatt, &TfrmBaseHR::cmdAddattClick);
    wire(cmdEditatt, &TfrmBaseHR::cmdEditattClick);
    wire(cmdDeleteatt, &TfrmBaseHR::cmdDeleteattClick);
    wire(cmdAttOpen, &TfrmBaseHR::cmdAttOpenClick);
    wire(spnScan, &TfrmBaseHR::spnScanClick);
    wire(cmdEmail, &TfrmBaseHR::cmdEmailClick);
    connect(edtCurSel, &QLineEdit::editingFinished, this, [this] { runCommand([this] { edtCurSelExit(); }); });
    connect(cmdBatchEntry, &QPushButton::clicked, this, [this] { runCommand([this] { cmdBatchEntryClick(); }); });
    connect(navEmpDetails, &::DBNavigator::clicked, this, [this](::DBNavigator::Button button) {
        // Only the two moves that are shown lead to a reload; the navigator has moved the list
        // before it reports the click.
        if (button == ::DBNavigator::nbPrior || button == ::DBNavigator::nbNext)
            runCommand([this] { navEmpDetailsClick(); });
    });
    connect(mnuTranslate, &QAction::triggered, this, [this] { runCommand([this] { mnuTranslateClick(); }); });
    connect(mnuTranslateForm, &QAction::triggered, this, [this] { runCommand([this] { mnuTranslateFormClick(); }); });
    connect(mnuAllBlank, &QAction::triggered, this, [this] { runCommand([this] { mnuAllBlankClick(); }); });
    connect(MenuRecordRefresh, &QAction::triggered, this, [this] { runCommand([this] { DBNavigatorRefreshClick(); }); });
}

TfrmBaseHR::~TfrmBaseHR() = default;

// Turns the next save into one insert per staff number. The list is what marks the insert as
// pending, so an empty list starts nothing and leaves the caption beside the name alone.
// EndGlobalInsert must follow on each way out, or a later ordinary save would be taken for a
// global one.
void TfrmBaseHR::BeginGlobalInsert(const QStringList &staffNos)
{
    m_globalInsertStaff = staffNos;
    if (!staffNos.isEmpty())
        Label3->setText(MessageText(558));
}

void TfrmBaseHR::EndGlobalInsert()
{
    m_globalInsertStaff.clear();
    Label3->setText(MessageText(21));
}

// The position in DataSets decides which query is the main one, so a descendant has to add its
// record query first. Null as long as the list is empty, which callers must allow for.
Query *TfrmBaseHR::MainDataSet() const
{
    return DataSets.isEmpty() ? nullptr : DataSets.first();
}

bool TfrmBaseHR::employeesListed() const
{
    const Query *list = KESTRUM_UNITY_ID::employeeList();
    return list && list->active() && !list->isEmpty();
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

QString TfrmBaseHR::securityCode() const
{
    return m_creationSecurityCode ? *m_creationSecurityCode : GetUserSecurityCode();
}

// A window that has no native window yet may still be taken into the main window's area, so the
// wish is only noted as a property and acted on later. A window already created, or one inside
// another, gets the state at once, with its other state flags kept.
void TfrmBaseHR::openMaximised()
{
    if (isWindow() && !testAttribute(Qt::WA_WState_Created))
        setProperty(TfrmMainForm::OpenMaximisedProperty, true);
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmBaseHR::setVisible(bool visible)
{
    // Shown in a window of its own rather than adopted by the MDI area: maximised as asked.
    if (visible && isWindow() && property(TfrmMainForm::OpenMaximisedProperty).toBool()) {
        // The note is cleared before the state is set, so a window the user later restores and
        // hides is not maximised again when it is shown the next time.
        setProperty(TfrmMainForm::OpenMaximisedProperty, QVariant());
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    TfrmBasePgc::setVisible(visible);
}

// Builds the screen in a fixed order: window size, site controls and translation, table rights,
// employee parameter, then the base creation. The rights come before the base creation because
// they may rewrite the select or refuse the screen, and the parameter because the query must
// already name its employee when it opens. A screen without an open main query stops early, with
// its employee buttons off.
void TfrmBaseHR::FormCreate()
{
    // One read of the user's code serves the whole creation; a failed read is tried again
    // (and fails) where it is needed, as before.
    try {
        m_creationSecurityCode = GetUserSecurityCode();
    } catch (const DbError &) {
        m_creationSecurityCode.reset();
    }
    // The kept code is dropped on each way out, early returns and exceptions included, so it never
    // outlives the creation it was read for.
    const auto forget = qScopeGuard([this] { m_creationSecurityCode.reset(); });
    ShowBackgroundPicture(this, {imgBack1, imgBack2, imgBack3}, KESTRUM_UNITY_ID::backgroundPicturePath());

    // A screen built before the rule showed the button itself to offer it.
    if (!cmdGlobalUp->isHidden())
        m_globalUpOffered = true;
    applyGlobalUpdateRule();

    // Maximised unless a window size is kept: the kept size, with the screen's laid-out size for
    // what is not kept.
    const IniFile reraru(QStringLiteral("Reraru.Ini"));
    if (reraru.readBool(QStringLiteral("WindowSize"), QStringLiteral("Use"), false)) {
        // Clears a wish to open maximised that was noted earlier; otherwise setVisible would
        // override the kept size.
        setProperty(TfrmMainForm::OpenMaximisedProperty, QVariant());
        // Lays the screen out only if nobody has sized, shown or maximised it yet, so that
        // geometry() gives real numbers to fall back on. With only width=900 kept, for example,
        // the width is 900 and the other three values are those of the laid-out screen.
        if (isWindow() && !testAttribute(Qt::WA_Resized) && !isVisible() && !windowState().testFlag(Qt::WindowMaximized))
            adjustSize();
        const QRect now = geometry();
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(reraru.readInteger(QStringLiteral("WindowSize"), QStringLiteral("left"), now.left()),
                    reraru.readInteger(QStringLiteral("WindowSize"), QStringLiteral("top"), now.top()),
                    reraru.readInteger(QStringLiteral("WindowSize"), QStringLiteral("width"), now.width()),
                    reraru.readInteger(QStringLiteral("WindowSize"), QStringLiteral("Height"), now.height()));
    } else {
        openMaximised();
    }
    BatchEntryMode = false;
    const bool userScreens = reraru.readBool(QStringLiteral("Program"), QStringLiteral("RunTimeOn"), false);
    const bool languageOn = GetLanguageOn();
    // What changes controls by name finds the attachment grid, as when it was made with the screen.
    if (userScreens || languageOn)
        attachGrid();
    // The site's controls are added before the translation, so their texts are translated with the
    // rest.
    if (userScreens)
        ApplyUserDefinedScreen();
    if (languageOn)
        TranslateFormOrReport(this, LanguageCode); // shows message 10 with the error

    ScreenOpenAllowed = true;
    ApplyTableRights();
    // Refused by the table rights: the parameter is not set and the base creation does not run.
    // FormShow tests the same flag and skips its work if the window is shown before the queued
    // close arrives.
    if (!ScreenOpenAllowed) {
        // Closed once the creation has returned to the event loop.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    Query *main = MainDataSet();
    if (main) {
        // The employee details screen has the shared list itself as its main query; it is narrowed
        // by the user's security code instead of by one employee's number.
        if (main != KESTRUM_UNITY_ID::employeeList())
            setEmployeeParameter();
        else if (dmEmpDts)
            dmEmpDts->ApplyEmployeeFilter(*main, securityCode());
    }
    TfrmBasePgc::FormCreate();
    fetchAll();
    if (main)
        CurrentDatasetName = main->objectName();
    if (!main || !main->active()) {
        for (QWidget *w : std::initializer_list<QWidget *>{navEmpDetails, sbnPostName, sbnQuickFind}) {
            w->setEnabled(false);
            SetTag(w, 0); // stays off whatever the form state
        }
        return;
    }
    try {
        HelpContext = FormHelpContext(objectName());
    } catch (const DbError &) {
        // Without the help-context table the screen keeps its design-time context.
    }

    // Attachment rights: the user's rights on table FILES.
    QString rights;
    try {
        if (Database *central = SystemDatabase(aliases::CentralGlobal()))
            ReadTableRights(*central, securityCode(), QStringLiteral("FILES"), rights);
    } catch (const DbError &) {
        // Rights that cannot be read leave the buttons as designed.
    }
    // Buttons are only hidden here and never shown, so one a descendant has hidden stays hidden
    // whatever the rights on the table say.
    const AttachmentButtonRights shown = AttachmentRightsFor(rights);
    if (!shown.add)
        cmdAddatt->hide();
    if (!shown.scan)
        spnScan->hide();
    if (!shown.remove)
        cmdDeleteatt->hide();
    if (!shown.open)
        cmdAttOpen->hide();
    if (!shown.email)
        cmdEmail->hide();
    if (!shown.edit)
        cmdEditatt->hide();
}

void TfrmBaseHR::setEmployeeParameter()
{
    Query *main = MainDataSet();
    if (!main || main == KESTRUM_UNITY_ID::employeeList() || main->params().count() == 0)
        return; // a query without parameters opens unchanged
    // Only a parameter named EmpNo is filled; other parameters keep their values. With no current
    // employee it is set to an empty text, and AddOffered reads that as no employee to add a row
    // for.
    if (Param *p = main->params().findParam(QStringLiteral("EmpNo")))
        p->setAsString(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")));
}

void TfrmBaseHR::fetchAll()
{
    Query *main = MainDataSet();
    if (!main || !main->active() || !dmEmpCom || !dmEmpCom->dbsEmp)
        return;
    // A server result is fetched in parts: move through it so that the count is complete.
    if (dmEmpCom->dbsEmp->driverName().toUpper() == QLatin1String("MSSQL")) {
        // Steps up to 10000 rows forward, which makes the server hand them over, and returns to
        // the first row so the screen does not stay on the last one reached. Other drivers skip
        // this.
        main->moveBy(10000);
        main->first();
    }
}

// Completes the screen each time it is shown: lock numbers, counts, employee name, list titles,
// stored grid layout and the controls the site has removed. The removal comes last, so it also
// reaches controls that the steps before it made or changed. A refused screen skips all of this
// and only wires its frame and updates the attachment buttons.
void TfrmBaseHR::FormShow()
{
    if (ScreenOpenAllowed) {
        TfrmBasePgc::FormShow();
        if (GetTranslate()) {
            attachGrid(); // every control offers the translation menu
            for (QWidget *widget : findChildren<QWidget *>()) {
                // Controls with a menu policy of their own keep it. The test also makes a second
                // showing harmless: a control wired the first time has the custom policy by then,
                // so its signal is not connected twice.
                if (widget->contextMenuPolicy() != Qt::DefaultContextMenu)
                    continue;
                widget->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(widget, &QWidget::customContextMenuRequested, this,
                        [this, widget](const QPoint &at) {
                            // Remembered before the menu opens, because the menu's command is told
                            // only that it was chosen and not on which control.
                            m_translationTarget = widget;
                            popTranslate->popup(widget->mapToGlobal(at));
                        });
            }
        }
        const EmployeeScreenLockIds ids = EmployeeScreenLocks(objectName());
        LockId = ids.lockId;
        LockTestId = ids.lockTestId;
        pgcDetails->setCurrentWidget(tbsEdit);
        ShowRecordCounts();
        showEmployeeName();
        cmdGlobalUp->setEnabled(cmdAdd->isEnabled());
        // The attachment list is read when its tab is shown (RefreshShownAttachments).
        if (Query *main = MainDataSet())
            CurrentDatasetName = main->objectName();
        // Pick-list buttons are titled by their label.
        for (TKOPopUpList *button : findChildren<TKOPopUpList *>()) {
            // The names match after a prefix of three letters: a button pulSource finds the label
            // lblSource, and a label text of Source gives the title Source List. A button without
            // such a label keeps its title.
            const QString suffix = button->objectName().mid(3);
            if (const auto *label = findChild<QLabel *>(QStringLiteral("lbl") + suffix))
                button->Title = label->text() + QStringLiteral(" List");
        }
        // Where batch entry is offered it copies the state of Add, so rights that hide or disable
        // Add reach it as well. A screen that does not offer it keeps the button hidden.
        if (!cmdBatchEntry->isHidden()) {
            cmdBatchEntry->setEnabled(cmdAdd->isEnabled());
            cmdBatchEntry->setVisible(!cmdAdd->isHidden());
        }
        pgcDetails->setCurrentWidget(tbsEdit);
        LoadGridLayout();
        watchPickListsAndDropDowns(nullptr);
        // Components a site removed from this screen.
        try {
            if (Database *vezoza = SystemDatabase(aliases::VezozaVU())) {
                for (const QString &name : RemovedComponentNames(*vezoza, objectName())) {
                    // The attachment grid is made late, so a removal that names it has to create
                    // it first; otherwise the search would find nothing and the grid would appear
                    // when its tab is opened.
                    if (name == QLatin1String("grdattach"))
                        attachGrid();
                    // Out of reach rather than freed: the screen keeps pointers to it.
                    removeFromReach(findChild<QObject *>(name));
                }
            }
        } catch (const DbError &) {
            // A site without the removal table keeps every component.
        }
    }
    // In the main window the screen's own window is activated, not the program's.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()); frame && !m_frameActivationWired) {
        connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] { runCommand([this] { FormActivate(); }); });
        m_frameActivationWired = true;
    }
    UpdateAttachmentButtons();
}

void TfrmBaseHR::FormClose()
{
    // A screen that closes while it still holds its lock (closed without Save or Cancel)
    // gives it back.
    m_session.releaseLock();
    xpWindow1->setEnabled(false);
    // The live select and the first parameter's value are put back, but the query is left closed.
    // The value is read before setSql, as new SQL text brings a new set of parameters.
    if (ArchiveViewOn) {
        // The archive was shown: the live records come back for the next screen.
        if (Query *main = MainDataSet(); main && !SavedSql.isEmpty()) {
            const bool hasParam = main->params().count() > 0;
            const QVariant kept = hasParam ? main->params()[0].value() : QVariant();
            main->close();
            main->setSql(SavedSql);
            if (hasParam && main->params().count() > 0)
                main->params()[0].setValue(kept);
        }
        SavedSql.clear();
        ArchiveViewOn = false;
    }
    m_recordCount.clear();
    TfrmBasePgc::FormClose();
}

bool TfrmBaseHR::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        runCommand([this] { FormActivate(); });
    return TfrmBasePgc::event(e);
}

void TfrmBaseHR::FormActivate()
{
    Query *list = KESTRUM_UNITY_ID::employeeList();
    // The employee may only be changed while neither the list nor this screen is in an insert or
    // edit; a reload at that moment would close the query under the user's unsaved row.
    const bool browsing = list && list->active() && list->state() == dsBrowse && FormState() != fsAdding && FormState() != fsEditing;
    // A screen opened before there was an employee takes up the one added since.
    if (browsing && !AddOffered() && !list->isEmpty())
        ReloadForEmployee();
    // One whose employee was deleted since, the last one listed, drops his rows and no longer
    // offers Add: a row added there would belong to no employee.
    else if (browsing && list->isEmpty() && holdsAnEmployee())
        ReloadForEmployee();
    // What follows serves a loaded plug-in library that leaves an employee number in the ini file.
    if (PluginLibraryHandle == 0 || !list || !list->active() || list->state() != dsBrowse)
        return;
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    const QString staffNo = reraru.readString(QStringLiteral("Dll"), QStringLiteral("LastEmployeeNo"), QString());
    // The details screen shows the list itself, so moving the list is enough there; the other
    // screens must also reload their own rows. A number that is not in the list changes nothing.
    if (!staffNo.isEmpty() && list->locate(QStringLiteral("StaffNo"), staffNo) && !IsEmployeeDetailsForm(objectName()))
        ReloadForEmployee();
    // Emptied whether or not the employee was found, so a number is acted on once and does not
    // pull the list back on each later activation.
    reraru.writeString(QStringLiteral("Dll"), QStringLiteral("LastEmployeeNo"), QString());
}

// ---------------------------------------------------------------------------------------
// Employee, counts, state

void TfrmBaseHR::showEmployeeName()
{
    try {
        edtPostName->setText(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")) + QStringLiteral(" - ")
                             + KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("PostName")));
    } catch (const std::exception &) {
        // The name is only shown.
    }
}

// A closed or missing query counts as 0. The details screen and the other screens write to
// separate panels, so the number of employees stays in view beside the number of records.
void TfrmBaseHR::ShowRecordCounts()
{
    const Query *main = MainDataSet();
    const int count = main && main->active() ? main->totalRecordCount() : 0;
    if (IsEmployeeDetailsForm(objectName()))
        RecordCountStatus::showPanel(QStringLiteral("pnlMainCount"), MainCountText(count));
    else
        RecordCountStatus::showPanel(QStringLiteral("pnlSubCount"), SubCountText(Label2->text(), count));
}

void TfrmBaseHR::SetMainFormState(int state)
{
    ::SetMainFormState(state);
}

// Brings the screen to the list's current employee. The parameter is set between close and open,
// since the open query still holds the previous employee's rows. The filter is cleared because it
// was chosen for those rows, and the attachments are read again only if their tab is in front.
void TfrmBaseHR::ReloadForEmployee()
{
    WaitCursor wait;
    showEmployeeName();
    ClearFilter();
    lblFilter->hide();
    Query *main = MainDataSet();
    if (!main)
        return;
    main->close();
    setEmployeeParameter();
    main->open();
    fetchAll();
    LoadFieldCaptions();
    UpdateButtonStates();
    ShowRecordCounts();
    RefreshShownAttachments();
}

void TfrmBaseHR::setEmployeeNavigationEnabled(bool enabled)
{
    sbnPostName->setEnabled(enabled);
    edtPostName->setEnabled(enabled);
}

// Decides what a lock covers. With the employee navigator in use it is the staff number, so two
// users cannot edit records of one employee on screens with the same lock numbers; where the
// navigator is hidden it is the main row's first field. isHidden tells whether the control itself
// was hidden, so the answer does not depend on the window being on the screen.
QString TfrmBaseHR::RecordLockKey() const
{
    if (!navEmpDetails->isHidden())
        return KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo"));
    const Query *main = MainDataSet();
    if (!main || !main->active() || main->fieldCount() == 0)
        return QString();
    return main->field(0).asString();
}

void TfrmBaseHR::navEmpDetailsClick()
{
    // The navigator has already moved the employee list.
    ReloadForEmployee();
}

// Leaves staffNo untouched unless an employee was chosen: both a cancelled list and an accepted
// one without a number return false. It does not reload anything; the caller decides what the
// number is for.
bool TfrmBaseHR::ChooseEmployee(QString &staffNo)
{
    TfrmEmpLst list(this, nullptr, KESTRUM_UNITY_ID::employeeList());
    if (list.exec() != QDialog::Accepted || list.SelectedStaffNo.isEmpty())
        return false;
    staffNo = list.SelectedStaffNo;
    return true;
}

void TfrmBaseHR::sbnPostNameClick()
{
    try {
        QString staffNo;
        if (!ChooseEmployee(staffNo))
            return;
        Query *list = KESTRUM_UNITY_ID::employeeList();
        // The chosen number is looked for without regard to case. Message 27 appears when the list
        // does not hold it, and the screen stays with its employee.
        if (list && list->locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive))
            ReloadForEmployee();
        else
            KESTRUM_UNITY_ID::showNumbered(27);
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
}

void TfrmBaseHR::sbnQuickFindClick()
{
    if (!m_dsEmpList)
        return;
    wwLocateDialog1()->setDataSource(m_dsEmpList);
    // Searching starts with the staff number only while no field is chosen, so the field the user
    // picked last is kept for the next search.
    if (wwLocateDialog1()->fieldValue().isEmpty())
        wwLocateDialog1()->setSearchField(QStringLiteral("StaffNo"));
    if (wwLocateDialog1()->execute())
        ReloadForEmployee();
}

void TfrmBaseHR::DBNavigatorRefreshClick()
{
    WaitCursor wait;
    Query *main = MainDataSet();
    if (!main)
        return;
    QStringList names;
    QVariantList values;
    if (main->active() && !main->isEmpty()) {
        // The row is remembered by its first two fields, or by one if there is no second. With
        // fields StaffNo and IKey holding 42 and 7, the search after reopening is for StaffNo;IKey
        // with those two values. An empty or closed query leaves the names empty and no search is
        // made.
        for (int i = 0; i < std::min(2, main->fieldCount()); ++i) {
            names << main->field(i).fieldName();
            values << main->field(i).value();
        }
    }
    main->close();
    main->open();
    try {
        if (!names.isEmpty())
            main->locate(names.join(QLatin1Char(';')), values);
    } catch (const DbError &) {
        // The refreshed records are shown from the first when the row is gone.
    }
    UpdateButtonStates();
    ShowRecordCounts();
}

void TfrmBaseHR::refreshCurrentRow()
{
    Query *main = MainDataSet();
    if (!main || !main->active())
        return;
    try {
        if (main == KESTRUM_UNITY_ID::employeeList()) {
            // The details screen re-reads the list without running its after-scroll work.
            const QString staffNo = KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo"));
            // The list's after-scroll handler is taken off during the re-read, as closing, opening
            // and locating each move the row. It is put back on the exception path too, or the
            // handler would be lost for each screen that shares the list.
            const DataSetNotifyEvent afterScroll = main->afterScroll;
            main->afterScroll = nullptr;
            try {
                main->close();
                main->open();
                main->locate(QStringLiteral("StaffNo"), staffNo);
            } catch (...) {
                main->afterScroll = afterScroll;
                throw;
            }
            main->afterScroll = afterScroll;
            return;
        }
        for (const char *key : {"IKey", "IEstabNo", "IApprNo"}) {
            const QString keyName = QString::fromLatin1(key);
            if (!main->findField(keyName))
                continue;
            // The row's values are read before the close, since they are gone afterwards. An empty
            // query gives nulls, and the null staff number then skips the search.
            const QVariantList current{main->isEmpty() ? QVariant() : main->fieldByName(QStringLiteral("StaffNo")).value(),
                                       main->isEmpty() ? QVariant() : main->fieldByName(keyName).value()};
            main->close();
            main->open();
            if (!current.first().isNull())
                main->locate(QStringLiteral("StaffNo;") + keyName, current);
        }
    } catch (const std::exception &) {
        // The records stay as they were read when they cannot be read again.
        try {
            // Reached when reading again failed: a query that was closed on the way is opened once
            // more, while one still open keeps its rows.
            if (!main->active())
                main->open();
        } catch (const std::exception &) {
            // Still unreadable: the screen shows no records rather than an error.
        }
    }
    fetchAll();
}

// ---------------------------------------------------------------------------------------
// Record handlers

bool TfrmBaseHR::runBeforeHook(const QString &button)
{
    const Query *main = MainDataSet();
    // The row's key is kept for the After call, when the row may be gone, as it is after a delete;
    // 0 stands for no row. The Before hook runs even when it overrides the button, and the false
    // result then tells the caller to skip the built-in command.
    m_hookKey = main ? CurrentRowKey(*main, 0) : 0;
    RunHook(objectName(), button, m_hookKey, main ? main->objectName() : QString(), CurrentGroup,
            main ? CurrentRowStaffNo(*main) : QString(), QStringLiteral("Before"));
    return !HookOverrides(objectName(), button);
}

void TfrmBaseHR::runAfterHook(const QString &button)
{
    const Query *main = MainDataSet();
    m_hookKey = main ? CurrentRowKey(*main, m_hookKey) : m_hookKey;
    RunHook(objectName(), button, m_hookKey, main ? main->objectName() : QString(), CurrentGroup,
            main ? CurrentRowStaffNo(*main) : QString(), QStringLiteral("After"));
}

// False in one case only: a main query that has an EmpNo parameter with nothing but blanks in it.
// The employee list itself, a query without that parameter and a screen without a query all allow
// adding.
bool TfrmBaseHR::AddOffered() const
{
    const Query *main = MainDataSet();
    if (!main || main == KESTRUM_UNITY_ID::employeeList())
        return true;
    const Param *employee = main->params().findParam(QStringLiteral("EmpNo"));
    return !employee || !employee->asString().trimmed().isEmpty();
}

// Not simply the opposite of AddOffered: for a query without an EmpNo parameter AddOffered is true
// and this is false. FormActivate needs both, one to notice a first employee and the other to
// notice that the last one has gone.
bool TfrmBaseHR::holdsAnEmployee() const
{
    const Query *main = MainDataSet();
    if (!main || main == KESTRUM_UNITY_ID::employeeList())
        return false;
    const Param *employee = main->params().findParam(QStringLiteral("EmpNo"));
    return employee && !employee->asString().trimmed().isEmpty();
}

void TfrmBaseHR::cmdAddClick()
{
    if (!AddOffered())
        return;
    if (!runBeforeHook(QStringLiteral("cmdAdd")))
        return;
    // The base command puts the query into insert, so it has to come before the staff number is
    // written. The attachments page and the choice of another employee are shut off until Save or
    // Cancel, as both belong to the current employee and not to the unfinished row.
    TfrmBasePgc::cmdAddClick();
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), false);
    setEmployeeNavigationEnabled(false);
    if (Query *main = MainDataSet()) {
        try {
            main->fieldByName(QStringLiteral("StaffNo")).setAsString(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")));
        } catch (const std::exception &) {
            // A row without StaffNo is filled by its own screen.
        }
    }
    SetMainFormState(EditingRightsState);
    runAfterHook(QStringLiteral("cmdAdd"));
}

void TfrmBaseHR::cmdEditClick()
{
    // The row is read again before the hook and the lock, so the edit does not start from values
    // that another user has changed since the screen opened.
    refreshCurrentRow();
    if (!runBeforeHook(QStringLiteral("cmdEdit")))
        return;
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), false);
    setEmployeeNavigationEnabled(false);
    const QString key = RecordLockKey();
    auto stayBrowsing = [this] {
        // The edit did not start: the screen stays as it was.
        pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
        setEmployeeNavigationEnabled(true);
    };
    QString holder;
    // The lock is taken before the base command starts the edit and is kept afterwards; Save,
    // Cancel or closing the screen gives it back. An outcome other than Taken undoes the two
    // changes above and shows message 24 for a failed attempt, or 792 with the holder's name.
    const RecordSession::LockOutcome outcome = m_session.lock(key, LockTestId, LockId, CurrentUserName(), holder);
    if (outcome != RecordSession::LockOutcome::Taken) {
        stayBrowsing();
        if (outcome == RecordSession::LockOutcome::Failed)
            KESTRUM_UNITY_ID::showNumbered(24);
        else
            KESTRUM_UNITY_ID::showNumbered(792, QLatin1Char(' ') + holder);
        return;
    }
    try {
        TfrmBasePgc::cmdEditClick();
    } catch (...) {
        m_session.releaseLock();
        stayBrowsing();
        throw;
    }
    SetMainFormState(EditingRightsState);
    runAfterHook(QStringLiteral("cmdEdit"));
}

// Saves in stages: staff number of a batch row, hook, checks, e-mails and prompts, then the write.
// Each check returns before anything is written or any page is changed, leaving the screen in its
// edit with the lock held. The e-mails and career events gathered on the way are only queued, and
// applyUpdates takes them when the base command saves.
void TfrmBaseHR::cmdSaveClick()
{
    Query *main = MainDataSet();
    if (!TakeBatchEntryStaffNo())
        return;
    if (!runBeforeHook(QStringLiteral("cmdSave")))
        return;
    // Leaving a pick-list edit runs its check; a refused entry stops the save.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        const bool checked = qobject_cast<TExitNotifyDBEdit *>(focused) != nullptr;
        // Both flags are cleared before the focus leaves the edit, since its exit check sets them;
        // old values would stop a save whose entry is in order. They count only if the focused
        // control was an edit with an exit check.
        PickListCheckFailed = false;
        PickListEntryRejected = false;
        focused->clearFocus();
        if (checked && (PickListCheckFailed || PickListEntryRejected))
            return;
    }
    if (const QString field = CheckMandatoryFields(); !field.isEmpty()) {
        FocusFieldControl(field);
        return;
    }
    if (InputMasksEnabled()) {
        if (const QString field = CheckInputMasks(); !field.isEmpty()) {
            FocusFieldControl(field);
            return;
        }
    }
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
    m_session.begin(RecordSession::Operation::Save);
    m_pendingMails.clear();
    // The texts are composed before the post, while the rows still show whether they are new and
    // what they held. They stay in the pending list until the write.
    for (Query *q : std::as_const(DataSets))
        QueueDatasetEmail(q);

    // A global insert has its own storing loop and its own transaction handling, so it bypasses
    // the reminders, the prompts and the base save below.
    if (GlobalInsertPending()) {
        SaveGlobalInsert();
    } else {
        if (main) {
            RunDiaryReminders(main);
            // The career query is where accepted events are stored, so saving that query itself
            // asks for no further event.
            if (main->objectName() != QLatin1String("qryEmpCer"))
                RunCareerEventPrompts(main);
        }
        try {
            TfrmBasePgc::cmdSaveClick(); // posts, saves through the session (applyUpdates)
        } catch (...) {
            // Composed again on the next Save; kept here, they would be queued twice for a single
            // change.
            m_pendingMails.clear();
            m_pendingCareerEvents.clear();
            if (m_session.state() == RecordSession::State::Failed) {
                // Nothing was written and the error has been shown: the screen stays in its
                // edit with the user's changes and keeps its lock, so the next Save writes
                // them under the lock (or Cancel drops them and releases it).
                pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), false);
            }
            throw;
        }
        // Released only after the write went through. Work that ran after the commit may still
        // have failed, and those failures are reported now that the record is stored and unlocked.
        m_session.releaseLock();
        m_session.reportLaterFailures();
    }
    m_pendingMails.clear();
    setEmployeeNavigationEnabled(true);
    ShowRecordCounts();
    SetMainFormState(BrowseRightsState(employeesListed()));
    runAfterHook(QStringLiteral("cmdSave"));
    // In batch entry a finished save starts the next row at once and puts the cursor in the staff
    // number, so row follows row until Cancel.
    if (BatchEntryMode) {
        cmdAdd->click();
        edtCurSel->setFocus();
    }
}

// Called by the base commands when rows are to be written, for a save as well as a delete. The
// session's operation tells the two apart, which matters when it fails: a save keeps the user's
// edit and throws an abort, a delete drops its changes and returns normally.
void TfrmBaseHR::applyUpdates()
{
    TLogFile *log = ChangeLog();
    Database *employeeDb = dmEmpCom ? dmEmpCom->dbsEmp : nullptr;
    const bool saving = m_session.operation() == RecordSession::Operation::Save;
    // The career events the save raised go in with the record, in its transaction.
    if (const QList<CareerEvent> events = std::exchange(m_pendingCareerEvents, {}); saving && !events.isEmpty() && dmEmpTrk) {
        Query *career = &dmEmpTrk->qryEmpCer;
        m_session.addStep([career, events, log, employeeDb] { StoreCareerEvents(*career, events, log, employeeDb); });
        m_session.discardOnFailure(career);
    }
    // The e-mails announce the change only once it is stored. The queue takes its numbers in
    // transactions of its own, so it runs outside any transaction of the session; a queue that
    // cannot be reached is reported with the save's later failures.
    if (const QList<ChangeEmail> mails = std::exchange(m_pendingMails, {}); !mails.isEmpty()) {
        // The mails are copied into the function because it runs after the commit, when the member
        // list has long been emptied.
        m_session.afterCommit(aliases::CentralGlobal(), [mails] {
            Database &central = RequireSystemDatabase(aliases::CentralGlobal());
            for (const ChangeEmail &mail : mails)
                QueueComposedEmail(central, mail);
        });
    }
    // Noted before the save, so that a failed delete knows which datasets had changes to give
    // back.
    const QList<Query *> pending = PendingDataSets(DataSets);
    try {
        // The employee database carries the save's transaction.
        m_session.save(log, employeeDb, DataSets);
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        if (!saving) {
            // Nothing is deleted: the row comes back.
            for (Query *q : std::as_const(pending)) {
                if (q->active() && q->updatesPending())
                    q->cancelUpdates();
            }
            ShowNumberedError(5, ErrorText(error));
            return;
        }
        ShowNumberedError(793, ErrorText(error));
        // The save stops here, silently: the base leaves the screen in its edit.
        throw AbortError();
    }
}

// Deletes under the same lock as an edit, taken just for this command and given back on each path.
// The steps after the lock run for refused and failed deletes as well, so the buttons and counts
// match what is really there; only a completed delete leads to the career prompt.
void TfrmBaseHR::cmdDeleteClick()
{
    if (!runBeforeHook(QStringLiteral("cmdDelete")))
        return;
    bool done = false;
    const QString key = RecordLockKey();
    QString holder;
    const RecordSession::LockOutcome outcome = m_session.lock(key, LockTestId, LockId, CurrentUserName(), holder);
    if (outcome == RecordSession::LockOutcome::Held) {
        KESTRUM_UNITY_ID::showNumbered(792, QLatin1Char(' ') + holder);
    } else if (outcome == RecordSession::LockOutcome::Failed) {
        KESTRUM_UNITY_ID::showNumbered(24);
    } else {
        Query *main = MainDataSet();
        m_session.begin(RecordSession::Operation::Delete);
        m_pendingMails.clear();
        // Counted beforehand to recognise a delete that never reached the session. With 5 rows
        // before and 4 after and nothing pending, the row is gone; with 5 after, the user answered
        // No.
        const int rowsBefore = main && main->active() ? main->recordCount() : 0;
        if (main)
            QueueChangeEmail(main, false, DeleteEmailKey(main->objectName()));
        try {
            TfrmBasePgc::cmdDeleteClick(); // asks message 659, deletes, saves through the session (applyUpdates)
        } catch (...) {
            m_pendingMails.clear();
            m_session.releaseLock();
            throw;
        }
        // Answered No: nothing was saved, so nothing was deleted.
        switch (m_session.state()) {
        case RecordSession::State::Committed:
            done = true;
            break;
        case RecordSession::State::Failed:
            break;
        case RecordSession::State::Idle:
            done = main && main->active() && main->recordCount() < rowsBefore && !main->updatesPending();
            break;
        }
        m_pendingMails.clear();
        m_session.releaseLock();
        if (done)
            m_session.reportLaterFailures();
    }
    refreshCurrentRow();
    SetMainFormState(BrowseRightsState(employeesListed()));
    if (done) {
        RunDeleteCareerPrompt();
        ShowRecordCounts();
    }
    UpdateButtonStates();
    LoadFieldCaptions();
    runAfterHook(QStringLiteral("cmdDelete"));
    UpdateAttachmentButtons();
}

// Ends an edit, an insert, a pending global insert or batch entry alike. The lock is given back
// only after the base command has dropped the changes, so nobody else gets the row while this
// screen still holds an edit of it.
void TfrmBaseHR::cmdCancelClick()
{
    if (!runBeforeHook(QStringLiteral("cmdCancel")))
        return;
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
    // The list of employees is dropped first, so that the screen counts as an ordinary one again,
    // and the reload puts the current employee's name back where the group's name stood.
    if (GlobalInsertPending()) {
        EndGlobalInsert();
        ReloadForEmployee();
    }
    TfrmBasePgc::cmdCancelClick();
    if (BatchEntryMode)
        LeaveBatchEntry();
    // The log has collected changes for these datasets, and a cancelled edit must not leave them
    // there for the next save to write.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        dmEmpCom->zqLogFile->CancelAndClear(DataSets);
    setEmployeeNavigationEnabled(true);
    m_session.releaseLock();
    SetMainFormState(BrowseRightsState(employeesListed()));
    runAfterHook(QStringLiteral("cmdCancel"));
    LoadFieldCaptions();
    UpdateAttachmentButtons();
}

void TfrmBaseHR::cmdFilterClick()
{
    if (!runBeforeHook(QStringLiteral("cmdFilter")))
        return;
    TfrmBasePgc::cmdFilterClick();
    ShowRecordCounts();
    runAfterHook(QStringLiteral("cmdFilter"));
}

void TfrmBaseHR::MenuViewFilterClick()
{
    if (!runBeforeHook(QStringLiteral("MenuViewFilter")))
        return;
    TfrmBasePgc::cmdFilterClick();
    ShowRecordCounts();
    runAfterHook(QStringLiteral("cmdMenuViewFilter")); // the menu's "After" switch has its own key
}

void TfrmBaseHR::cmdHelpClick()
{
    if (!runBeforeHook(QStringLiteral("cmdHelp")))
        return;
    TfrmBasePgc::cmdHelpClick();
    runAfterHook(QStringLiteral("cmdHelp"));
}

void TfrmBaseHR::showHelp()
{
    ShowFormHelp(HelpContext, objectName(), windowTitle());
}

void TfrmBaseHR::cmdExitClick()
{
    // Before the base command, as that one closes the screen and the column widths can be read
    // only while the grid exists.
    if (TakeGridLayoutRequest(objectName()))
        SaveGridLayout();
    TfrmBasePgc::cmdExitClick();
}

// ---------------------------------------------------------------------------------------
// Save checks

QString TfrmBaseHR::CheckMandatoryFields()
{
    const QList<DictionaryField> fields = KESTRUM_UNITY_ID::dictionaryFields(MainDataSet(), MandatoryFields);
    if (fields.isEmpty())
        return QString();
    // Safe to use the main query unchecked: without one the field list is empty and the method has
    // already returned. A result below 0 means no field is empty; otherwise only the first empty
    // one is named, and its name tells the caller where to put the cursor.
    const int empty = FirstEmptyField(*MainDataSet(), fields);
    if (empty < 0)
        return QString();
    dialogs::showMessage(fields.at(empty).caption + QLatin1Char(' ') + MessageText(91));
    return fields.at(empty).fieldName;
}

bool TfrmBaseHR::InputMasksEnabled()
{
    const QString file = GlobalIniFileName();
    // Without a global ini file, or without the entry in it, the masks are off and the save skips
    // the check altogether.
    return !file.isEmpty() && IniFile(file).readBool(QStringLiteral("General"), QStringLiteral("MaskEnabled"), false);
}

QString TfrmBaseHR::CheckInputMasks()
{
    const Query *main = MainDataSet();
    const QList<DictionaryField> fields = KESTRUM_UNITY_ID::dictionaryFields(main, MaskedFields);
    for (const DictionaryField &f : fields) {
        try {
            // The checker is an automation object given three properties before its Result is
            // asked. The object is requested inside the try for each field, so a machine without
            // it passes all fields. A field that is not in the query is checked as an empty text,
            // and the first refusal ends the loop.
            AutomationHandle checker = automation::createOrGetActiveObject(QStringLiteral("Ivrosset.IvrossetApp"));
            const Field *value = main->findField(f.fieldName);
            checker->setProperty(QStringLiteral("FieldLabel"), f.fieldName);
            checker->setProperty(QStringLiteral("FieldValue"), value ? value->asString() : QString());
            checker->setProperty(QStringLiteral("FieldMask"), f.mask);
            if (!checker->call(QStringLiteral("Result")).toBool()) {
                dialogs::showMessage(checker->call(QStringLiteral("ErrorMessage")).toString());
                return f.fieldName;
            }
        } catch (const std::exception &) {
            // A field the checker cannot check (no checker installed) is let through.
        }
    }
    return QString();
}

void TfrmBaseHR::FocusFieldControl(const QString &fieldName)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        const auto *control = dynamic_cast<const DBControl *>(w);
        if (!control || control->dataField().compare(fieldName, Qt::CaseInsensitive) != 0)
            continue; // the dictionary may spell the field in capitals
        // Every page on the way to the control is brought to the front.
        for (QWidget *page = w; page && page != this; page = page->parentWidget()) {
            // A tab widget keeps its pages in a stack of its own, so a page's parent is the stack
            // and the stack's parent the tab widget. The page is then chosen through the tab
            // widget, which moves the tab bar along; a plain stack is set directly. Going on to
            // the form also opens outer pages around inner ones.
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            if (!stack)
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
        w->setFocus();
    }
}

void TfrmBaseHR::QueueDatasetEmail(Query *dataSet)
{
    const Query *main = MainDataSet();
    // A new row whose first save failed is edited again before the next: still an insert.
    const bool inserting = main && (main->state() == dsInsert || (main->active() && main->updateStatus() == usInserted));
    QueueChangeEmail(dataSet, !inserting, ChangeEmailKey(dataSet->objectName(), inserting));
}

// ---------------------------------------------------------------------------------------
// Seams of the services built later

void TfrmBaseHR::RunHook(const QString &formName, const QString &buttonName, int iKey, const QString &dataSetName,
                         const QString &group, const QString &staffNo, const QString &moment)
{
    ::RunHook(GlobalIniFileName(), formName, buttonName, iKey, dataSetName, group, staffNo, moment);
}

bool TfrmBaseHR::HookOverrides(const QString &formName, const QString &buttonName)
{
    return ::HookOverrides(GlobalIniFileName(), formName, buttonName);
}

bool TfrmBaseHR::ownAttachmentsRead() const
{
    // The list is shared by the employee screens: it is this screen's when it was read for its
    // employee and its page.
    if (!dmEmpDts || !dmEmpDts->qryAtt.active())
        return false;
    const Param *staff = dmEmpDts->qryAtt.params().findParam(QStringLiteral("tsStaffNo"));
    const Param *page = dmEmpDts->qryAtt.params().findParam(QStringLiteral("tsDataset"));
    return staff && page && staff->asString() == KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo"))
        && page->asString() == CurrentDatasetName;
}

void TfrmBaseHR::UpdateAttachmentButtons()
{
    // Edit, Delete, Open and Email need a row of this screen's list; Add and Scan follow the
    // screen state (Tag 51).
    const bool rows = ownAttachmentsRead() && dmEmpDts->qryAtt.recordCount() > 0;
    for (QToolButton *b : {cmdEditatt, cmdDeleteatt, cmdAttOpen, cmdEmail})
        b->setEnabled(rows);
    if (!grdattach)
        return; // widened when it is made and bound
    // File name, type and description at their design widths (in characters).
    const int charWidth = grdattach->fontMetrics().averageCharWidth();
    // With an average character 7 pixels wide the columns become at least 189, 140 and 336 pixels.
    // The larger of this and the present width is taken, so a column the user has widened does not
    // shrink.
    const int widths[] = {27, 20, 48};
    for (int column = 0; column < 3 && grdattach->model() && column < grdattach->model()->columnCount(); ++column)
        grdattach->setColumnWidth(column, qMax(grdattach->columnWidth(column), widths[column] * charWidth));
}

// Makes the attachment grid on first need and returns the same one from then on, so callers may
// use it freely. It is not bound to any data yet; bindAttachmentGrid does that, which keeps a
// translation or a site's overlay from reading attachments.
DBGrid *TfrmBaseHR::attachGrid()
{
    if (!grdattach) {
        grdattach = new DBGrid(tbsAttach);
        grdattach->setObjectName(QStringLiteral("grdattach"));
        grdattach->setReadOnly(true);
        m_attachLayout->addWidget(grdattach, 1);
        // Tab reaches it from the page's last button, as when it was made with the page.
        QWidget::setTabOrder(cmdEmail, grdattach);
        // Made while its page shows: shown with it, as the page's other controls are.
        if (tbsAttach->isVisible())
            grdattach->show();
    }
    return grdattach;
}

void TfrmBaseHR::bindAttachmentGrid()
{
    attachGrid();
    // The source is made once, for a grid that has none, and is owned by the screen. Each screen
    // has its own source on the one shared list.
    if (dmEmpDts && !grdattach->dataSource())
        grdattach->setDataSource(new DataSource(&dmEmpDts->qryAtt, this));
}

void TfrmBaseHR::RefreshShownAttachments()
{
    // The list is read only while its page is in front. A change of employee on another page costs
    // nothing, and the read is made up for when the tab is turned to.
    if (!dmEmpDts || pgcDetails->currentWidget() != tbsAttach)
        return;
    bindAttachmentGrid();
    try {
        dmEmpDts->OpenAttachments(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")), CurrentDatasetName);
    } catch (const std::exception &) {
        // The tab stays as it was; the list is only shown.
    }
    UpdateAttachmentButtons();
}

void TfrmBaseHR::grdattachCellChanged()
{
    UpdateAttachmentButtons();
}

QString TfrmBaseHR::TableDisplayName(const QString &dataSetName) const
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    return vezoza ? ::TableDisplayName(*vezoza, dataSetName) : QString();
}

// Opens the dialog on a new or on the current row of the shared attachment list. If another screen
// read the list last, it is read again for this employee and page first, since the row would
// otherwise be added to a foreign list. An empty caption keeps the dialog's own title, and
// fileName fills in a file that is already known.
void TfrmBaseHR::editAttachment(const QString &caption, bool insert, const QString &fileName)
{
    if (!dmEmpDts)
        return;
    WaitCursor wait;
    Query &att = dmEmpDts->qryAtt;
    if (!ownAttachmentsRead())
        dmEmpDts->OpenAttachments(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")), CurrentDatasetName);
    // Needed even if the attachments page was never shown: the dialog borrows the grid's data
    // source below.
    bindAttachmentGrid();
    TfrmAttach dialog(this);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (insert)
        att.insert();
    else
        att.edit();
    dialog.setDataSource(grdattach->dataSource());
    // The dialog has no edit bound to the owner or the page, so both are written here. The query
    // name links the row to this screen's records, while the dialog shows the readable table name
    // in its place.
    att.fieldByName(QStringLiteral("StaffNo")).setAsString(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")));
    const QString dataSetName = MainDataSet() ? MainDataSet()->objectName() : QString();
    att.fieldByName(QStringLiteral("AQryName")).setAsString(dataSetName);
    if (!fileName.isEmpty())
        att.fieldByName(QStringLiteral("FileName")).setAsString(fileName);
    dialog.edtQryName->setText(TableDisplayName(dataSetName));
    dialog.showModal();
    // A dialog closed any other way leaves no row half-made.
    if (att.state() == dsInsert || att.state() == dsEdit)
        att.cancel();
}

void TfrmBaseHR::RunDiaryReminders(Query *dataSet)
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    if (!vezoza || !dataSet)
        return;
    // Taken from the row being saved, because in batch entry its employee may differ from the one
    // the list stands on; the post name is looked up for the same number.
    const QString staffNo = KESTRUM_UNITY_ID::rowStaffNo(dataSet);
    for (const DiaryReminder &reminder : DiaryRemindersForSave(*vezoza, *dataSet))
        SendDiaryReminder(reminder, staffNo, KESTRUM_UNITY_ID::postNameOf(staffNo), CurrentUserName());
}

// Fills the event only when the dialog ends with 1, so a refusal leaves the caller's object as it
// was. The staff number is that of the employee list; a caller saving a row for someone else has
// to replace it afterwards. The type and date are read back from the dialog, as the user may
// change the suggestions.
bool TfrmBaseHR::AskCareerEvent(const QString &description, const QDate &date, const QString &explanation, CareerEvent &event)
{
    TfrmEvtCar dialog(this);
    dialog.edtEvent->setText(description);
    dialog.dtpEvent->setDate(date);
    dialog.lblEvent->setText(explanation);
    if (dialog.showModal() != 1)
        return false;
    event.staffNo = KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo"));
    event.date = dialog.dtpEvent->date();
    event.event = dialog.edtEvent->text();
    return true;
}

void TfrmBaseHR::RunCareerEventPrompts(Query *dataSet)
{
    // The accepted events wait for the save: they are stored only when it is written.
    m_pendingCareerEvents.clear();
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    if (!vezoza || !dataSet)
        return;
    const QList<CareerTrigger> triggers = CareerTriggers(*vezoza, dataSet->objectName());
    if (triggers.isEmpty())
        return;
    const QList<CareerPrompt> prompts = CareerPromptsForSave(
        *dataSet, triggers, DefaultDateField(*vezoza, dataSet->objectName()),
        [dataSet](const QString &field, const QString &dateField, const QDate &date) { return PreviousFieldValue(*dataSet, field, dateField, date); });
    for (const CareerPrompt &prompt : prompts) {
        CareerEvent event;
        const QString explanation = MessageText(22) + QStringLiteral(":\n") + prompt.description + QStringLiteral(".\n") + MessageText(23);
        // A declined event drops only itself; the remaining prompts are still asked.
        if (!AskCareerEvent(prompt.description, prompt.date, explanation, event))
            continue;
        event.staffNo = KESTRUM_UNITY_ID::rowStaffNo(dataSet); // the saved row's employee
        // The values come from the prompt, which was worked out before the save. Once the row is
        // written its former value could no longer be told from the new one.
        event.withValues = prompt.withValues;
        event.newValue = prompt.newValue;
        event.oldValue = prompt.oldValue;
        m_pendingCareerEvents << event;
    }
}

// Used after a delete, when the record's own transaction is over, so these rows are written
// separately. A failure is shown with message 793 and does not undo the delete; an abort passes on
// silently.
void TfrmBaseHR::storeCareerEvents(const QList<CareerEvent> &events)
{
    if (events.isEmpty() || !dmEmpTrk)
        return;
    try {
        StoreCareerEvents(dmEmpTrk->qryEmpCer, events, ChangeLog(), dmEmpCom ? dmEmpCom->dbsEmp : nullptr);
    } catch (const AbortError &) {
        throw;
    } catch (const std::exception &error) {
        // The record itself is saved; only the career rows are missing.
        ShowNumberedError(793, ErrorText(error));
    }
}

void TfrmBaseHR::RunDeleteCareerPrompt()
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    const Query *main = MainDataSet();
    if (!vezoza || !main)
        return;
    const QList<CareerTrigger> triggers = CareerTriggers(*vezoza, main->objectName());
    const CareerTrigger *trigger = DeleteTrigger(triggers);
    if (!trigger)
        return;
    CareerEvent event;
    // Today is offered as the date, because the row that might have supplied one has been deleted.
    // Only the trigger that DeleteTrigger picks is asked about, and without one there is no
    // question.
    if (AskCareerEvent(trigger->description, wallclock::today(),
                       QStringLiteral("The following career event has occurred:\n") + trigger->description
                           + QStringLiteral(".\nPlease select a suitable career event type and date."),
                       event))
        storeCareerEvents({event});
}
void TfrmBaseHR::ApplyUserDefinedScreen()
{
    ApplyUserScreen();
}

// ---------------------------------------------------------------------------------------
// User-defined overlay

QString TfrmBaseHR::UserScreenName() const
{
    return objectName();
}

QString TfrmBaseHR::UserScreenTableName() const
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    const Query *main = MainDataSet();
    return vezoza && main ? TableOfDataSet(*vezoza, main->objectName()) : QString();
}

// Lays the site's own controls and settings over the screen. Controls are created before the
// properties are applied, as the properties may name them. The query is then rebuilt so that the
// added fields are read, and the field rights are applied last, to cover controls that did not
// exist when the table rights ran. Without stored properties it ends after the creation.
void TfrmBaseHR::ApplyUserScreen()
{
    Database *globalProd = SystemDatabase(aliases::GlobalProd());
    if (!globalProd)
        return;
    const QString screen = UserScreenName();
    const QList<UserScreenComponent> components = ReadUserScreenComponents(*globalProd, screen);
    if (!components.isEmpty()) {
        if (IsEmployeeDetailsForm(objectName()) && dmEmpDts)
            RestrictQueryToPermittedFields(&dmEmpDts->qryEmpDts, QStringLiteral("master"));
        CreateUserScreenComponents(components);
    }
    const QList<UserScreenProperty> properties = ReadUserScreenProperties(*globalProd, screen);
    if (properties.isEmpty())
        return;
    ApplyUserScreenProperties(properties);
    try {
        // The added controls find their columns in the query rebuilt from the dictionary.
        RestrictQueryToPermittedFields(MainDataSet(), UserScreenTableName());
    } catch (const std::exception &error) {
        KESTRUM_UNITY_ID::showNumbered(11, ErrorText(error));
    }
    // The field rights reach the added and re-bound controls too.
    ApplyFieldRights(MainDataSet(), UserScreenTableName());
}

void TfrmBaseHR::CreateUserScreenComponents(const QList<UserScreenComponent> &rows)
{
    ::CreateUserScreenComponents(KESTRUM_UNITY_ID::userScreenTarget(*this), rows);
}

void TfrmBaseHR::ApplyUserScreenProperties(const QList<UserScreenProperty> &rows)
{
    UserScreenTarget target = KESTRUM_UNITY_ID::userScreenTarget(*this);
    // Edits that take part in a formula get an exit handler named formula, so leaving one
    // recalculates. The handler works on the screen's current row and ignores which edit was left.
    target.attachFormula = [this](TExitNotifyDBEdit *edit) {
        edit->setBaseExitHandler(QStringLiteral("formula"), [this](QObject *sender) { CalculateFormulaFields(sender); });
    };
    ::ApplyUserScreenProperties(target, rows);
}

// Works out all of the screen's formulas on each call and only while the row is in insert or edit.
// They run in stored order and each result is written to the row at once, so a later formula can
// use the result of an earlier one. A formula that throws ends the run, with the results before it
// kept.
void TfrmBaseHR::CalculateFormulaFields(QObject *)
{
    Query *main = MainDataSet();
    Database *globalProd = SystemDatabase(aliases::GlobalProd());
    if (!main || !globalProd || (main->state() != dsInsert && main->state() != dsEdit))
        return;
    try {
        for (const UserScreenProperty &row : ReadUserScreenProperties(*globalProd, UserScreenName())) {
            if (row.propIndex != FormulaPropertyIndex)
                continue;
            QStringList operands, operators;
            SplitFormulaText(row.value, *main, operands, operators);
            const double value = RoundToHundredths(EvaluateFormula(operands, operators));
            // The result goes to the edit the row names in its type column.
            auto *edit = findChild<TExitNotifyDBEdit *>(row.resultEdit);
            if (!edit)
                return;
            main->fieldByName(edit->dataField()).setAsFloat(value);
            edit->setText(QString::number(value));
        }
    } catch (const std::exception &) {
        // A formula that cannot be worked out leaves the fields as they are.
    }
}

// One opener for all screens, kept in a function-local static so that it exists by its first use
// whatever the order of start-up. As long as none is set, FormDblClick reports the designer as not
// available.
TfrmBaseHR::DesignerOpenerFn &TfrmBaseHR::DesignerOpener()
{
    static DesignerOpenerFn opener;
    return opener;
}

void TfrmBaseHR::FormDblClick()
{
    if (CurrentUserName().toUpper() != QLatin1String("QOR"))
        return;
    const QStringList components = UserScreenComponentList(this);
    if (DesignerOpener())
        DesignerOpener()(this, components, objectName(), windowTitle());
    else
        ShowNotAvailable(QStringLiteral("Screen Designer"));
}

void TfrmBaseHR::mouseDoubleClickEvent(QMouseEvent *event)
{
    TfrmBasePgc::mouseDoubleClickEvent(event);
    runCommand([this] { FormDblClick(); });
}

bool TfrmBaseHR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgBack1 && event->type() == QEvent::MouseButtonDblClick) {
        runCommand([this] { FormDblClick(); });
        // Reported as handled, so the label does not pass the double-click on to the form, where
        // it would open the designer a second time.
        return true;
    }
    return TfrmBasePgc::eventFilter(watched, event);
}

void TfrmBaseHR::QueueChangeEmail(Query *dataSet, bool oldValues, const QString &key)
{
    // Composing and sending are apart: here the text is made from the present values, and
    // applyUpdates sends it after the commit. An error is shown but not thrown, so a faulty mail
    // set-up does not stop a save or delete. No mail due means that nothing is appended.
    try {
        const Query *master = KESTRUM_UNITY_ID::employeeList();
        if (auto mail = ComposeChangeEmail(key, master && master->active() ? master : nullptr, dataSet, oldValues))
            m_pendingMails.append(*mail);
    } catch (const std::exception &error) {
        dialogs::showMessage(ErrorText(error));
    }
}

void TfrmBaseHR::cmdPrintClick()
{
    if (!runBeforeHook(QStringLiteral("cmdPrint")))
        return;
    // The report component's errors reach the error display; the "After" hook is then skipped.
    PrintScreenReport(objectName(), KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")));
    runAfterHook(QStringLiteral("cmdPrint"));
}

// ---------------------------------------------------------------------------------------
// Dependent pick lists, combo boxes, grid layout

void TfrmBaseHR::watchPickListsAndDropDowns(QWidget *area)
{
    m_pickLists.watch(area);
    m_dropDowns.watch(area);
}

void TfrmBaseHR::LoadGridLayout()
{
    // Without a stored layout the grid is left as it is (a list not shown yet stays unbound, a
    // grid not made yet unmade).
    const QList<GridColumnLayout> layout =
        ReadGridLayout(GridLayoutFile(objectName()), grdBrowse ? grdBrowse->objectName() : QStringLiteral("grdBrowse"));
    if (layout.isEmpty())
        return;
    ListGrid();
    auto *model = grdBrowse->tableModel();
    if (!model)
        return;
    QHeaderView *header = grdBrowse->horizontalHeader();
    // Each stored column is moved to the next place from the left. With columns A, B, C and a
    // stored order of C, A, the first step gives C, A, B and the second leaves A in place, so
    // unstored columns end up on the right. A stored field that the query no longer has takes up
    // no place.
    int position = 0;
    for (const GridColumnLayout &c : layout) {
        const Query *q = grdBrowse->dataSet();
        Field *field = q ? q->findField(c.field) : nullptr;
        const int column = field ? model->columnOf(field) : -1;
        if (column < 0)
            continue;
        header->moveSection(header->visualIndex(column), position++);
        if (c.width > 0)
            grdBrowse->setColumnWidth(column, c.width);
        if (!c.title.isEmpty())
            field->setDisplayLabel(c.title);
    }
}

void TfrmBaseHR::SaveGridLayout()
{
    auto *model = ListGrid()->tableModel();
    if (!model)
        return;
    QHeaderView *header = grdBrowse->horizontalHeader();
    QList<GridColumnLayout> layout;
    // Walks the columns as the user sees them and not as the model numbers them; the order in the
    // file is therefore the order LoadGridLayout restores. ListGrid comes first, as it makes the
    // list grid if the screen put it off.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (const Field *field = model->fieldAt(column))
            layout << GridColumnLayout{field->fieldName(), grdBrowse->columnWidth(column), field->displayLabel()};
    }
    WriteGridLayout(GridLayoutFile(objectName()), grdBrowse->objectName(), layout);
}

void TfrmBaseHR::Button1Click()
{
    const QWidget *focused = QApplication::focusWidget();
    dialogs::showMessage(focused ? focused->objectName() : QString());
}

// The archive question through TfrmArchive: the choices the screen allows, its date.
bool TfrmBaseHR::RunArchiveDialog(QWidget *parent, const ArchiveDialogRequest &request, ArchiveChoice &choice)
{
    TfrmArchive dialog(parent);
    dialog.setWindowTitle(request.caption);
    dialog.setDateFieldCaption(request.dateFieldCaption);
    dialog.rbArchive->setEnabled(request.options.archiveEnabled);
    dialog.rbRetrieve->setEnabled(request.options.retrieveEnabled);
    dialog.rbToggle->setEnabled(request.options.toggleEnabled);
    // A screen showing the archive starts on Toggle. Otherwise Retrieve is preselected only if
    // Archive is barred and Retrieve is not, so that OK does not stand on a disabled choice.
    if (request.options.toggleSelected)
        dialog.rbToggle->setChecked(true);
    else if (!request.options.archiveEnabled && request.options.retrieveEnabled)
        dialog.rbRetrieve->setChecked(true);
    if (dialog.showModal() != 1)
        return false;
    // The dialog's enumeration and the request's are separate types, so they are matched by name
    // and do not depend on having the same order.
    switch (dialog.choice()) {
    case TfrmArchive::Archive:
        choice.action = ArchiveChoice::Archive;
        break;
    case TfrmArchive::Retrieve:
        choice.action = ArchiveChoice::Retrieve;
        break;
    case TfrmArchive::Toggle:
        choice.action = ArchiveChoice::Toggle;
        break;
    }
    choice.date = dialog.date();
    return true;
}

// Holds the function that asks the archive question, by default the real dialog. It can be
// replaced or emptied for all screens at once, and spnArchiveClick treats an empty one as not
// available.
TfrmBaseHR::ArchiveDialogFn &TfrmBaseHR::ArchiveDialog()
{
    static ArchiveDialogFn dialog = &TfrmBaseHR::RunArchiveDialog;
    return dialog;
}

// Gathers what the dialog may offer, asks, and then moves rows or switches the view. Once the
// question has been asked, the After hook runs even if it was cancelled or the work failed with a
// message; the early returns before it skip the hook.
void TfrmBaseHR::spnArchiveClick()
{
    if (!runBeforeHook(QStringLiteral("cmdArchive")))
        return;
    Query *main = MainDataSet();
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    Database *employeeDb = dmEmpCom ? dmEmpCom->dbsEmp : nullptr;
    if (!main || !vezoza || !employeeDb)
        return;
    ArchiveDialogRequest request;
    ArchiveTableInfo info;
    {
        WaitCursor wait;
        info = ArchiveTableOf(*vezoza, main->objectName());
        if (info.dateField.isEmpty())
            return; // no date field registered: nothing to archive by
        request.dateFieldCaption = ArchiveDateFieldCaption(*vezoza, main->objectName(), info.dateField, LanguageCode);
        request.caption = TranslateMessage(QStringLiteral("Archive")) + QLatin1Char(' ') + windowTitle();
        request.options = ArchiveOptionsFor(employeeDb->tableExists(ArchiveTableName(info.tableName)), ArchiveViewOn);
    }
    if (!ArchiveDialog()) {
        ShowNotAvailable(QStringLiteral("Archive"));
        return;
    }
    ArchiveChoice choice;
    if (ArchiveDialog()(this, request, choice)) {
        try {
            switch (choice.action) {
            case ArchiveChoice::Archive:
                // The archive table is prepared before any row is moved, as it may not exist yet;
                // the dialog offers choices according to whether it does.
                PrepareArchive(*employeeDb, *vezoza, info);
                ArchiveRows(*employeeDb, info, choice.date);
                DBNavigatorRefreshClick();
                break;
            case ArchiveChoice::Retrieve:
                RetrieveRows(*employeeDb, info, choice.date);
                DBNavigatorRefreshClick();
                break;
            case ArchiveChoice::Toggle:
                if (ArchiveViewOn) {
                    ArchiveViewOn = false;
                    ReopenWithSql(SavedSql, main);
                    SavedSql.clear();
                    SetArchiveViewButtons(false);
                } else {
                    ArchiveViewOn = true;
                    // The live statement is kept before it is rewritten for the archive table. It
                    // is the only copy, used to switch back and by FormClose, so it is cleared
                    // only after the live rows have been reopened.
                    SavedSql = main->sql();
                    ReopenWithSql(ReplaceTableName(SavedSql, info.tableName, ArchiveTableName(info.tableName)), main);
                    SetArchiveViewButtons(true);
                }
                break;
            }
        } catch (const AbortError &) {
            throw;
        } catch (const std::exception &error) {
            dialogs::showMessage(MessageHeading(89) + MessageText(89) + QStringLiteral("\n\r") + ErrorText(error));
        }
    }
    runAfterHook(QStringLiteral("cmdArchive"));
}

// While archived rows are shown, the screen's tool buttons are off except the one that switches
// back and Exit, so archived rows cannot be edited like live ones. The employee navigator goes
// with them, as a move would reload the screen. Afterwards all are switched on first and
// UpdateButtonStates then turns off those the state does not allow.
void TfrmBaseHR::SetArchiveViewButtons(bool archiveShown)
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button == spnArchive || button == cmdExit)
            continue;
        button->setEnabled(!archiveShown);
    }
    navEmpDetails->setEnabled(!archiveShown);
    if (!archiveShown)
        UpdateButtonStates(); // the state decides again which record buttons are usable
}

void TfrmBaseHR::ReopenWithSql(const QString &sql, Query *query)
{
    if (!query)
        return;
    const bool hasParam = query->params().count() > 0;
    // Setting new SQL text rebuilds the parameters, so the value of the first is carried over by
    // position: staff number 42 in the live select is 42 again in the archive select. Further
    // parameters are not carried over.
    const QVariant kept = hasParam ? query->params()[0].value() : QVariant();
    query->close();
    query->setSql(sql);
    if (hasParam && query->params().count() > 0)
        query->params()[0].setValue(kept);
    query->open();
    LoadFieldCaptions();
    ShowRecordCounts();
}
// Set from outside to open the translation window; shared by all screens and empty until then,
// which the three menu commands report as not available.
std::function<void(QWidget *target, bool blankLabels)> TfrmBaseHR::OpenTranslationWindow;

void TfrmBaseHR::mnuTranslateClick()
{
    // Falls back to the whole screen when no control was right-clicked or the one that was has
    // since been destroyed.
    if (OpenTranslationWindow)
        OpenTranslationWindow(m_translationTarget ? m_translationTarget.data() : this, false);
    else
        ShowNotAvailable(QStringLiteral("&Translate"));
}
void TfrmBaseHR::mnuTranslateFormClick()
{
    if (OpenTranslationWindow)
        OpenTranslationWindow(this, false);
    else
        ShowNotAvailable(QStringLiteral("Translate &Form"));
}
void TfrmBaseHR::mnuAllBlankClick()
{
    if (OpenTranslationWindow)
        OpenTranslationWindow(this, true);
    else
        ShowNotAvailable(QStringLiteral("Display Blank Entries"));
}
void TfrmBaseHR::cmdAddattClick()
{
    editAttachment(TranslateMessage(QStringLiteral("Add Attachment")), true);
    UpdateAttachmentButtons();
}
void TfrmBaseHR::cmdEditattClick()
{
    // The list must be the one read for this screen's employee and page; otherwise the shared
    // list's current row would belong to another screen.
    if (ownAttachmentsRead() && !dmEmpDts->qryAtt.isEmpty())
        editAttachment(QString(), false);
}
void TfrmBaseHR::cmdDeleteattClick()
{
    // The entry goes; the document file stays where it is.
    Query *att = dmEmpDts ? &dmEmpDts->qryAtt : nullptr;
    // The conditions are tested from left to right, so the question comes up only when there is an
    // own row to delete.
    if (att && ownAttachmentsRead() && !att->isEmpty()
        && DialogService::instance().messageBox(dialogs::productCaption(), MessageText(28), DialogService::Information,
                                         DialogService::Yes | DialogService::No)
               == DialogService::Yes) {
        att->deleteRecord();
        try {
            SavePendingDataSets(ChangeLog(), dmEmpCom ? dmEmpCom->dbsEmp : nullptr, {att});
        } catch (...) {
            // The row was removed from the cache only, so dropping the cached change brings it
            // back into the list before the error is passed on.
            att->cancelUpdates();
            UpdateAttachmentButtons();
            throw;
        }
    }
    UpdateAttachmentButtons();
}
void TfrmBaseHR::cmdAttOpenClick()
{
    if (!ownAttachmentsRead() || dmEmpDts->qryAtt.isEmpty())
        return;
    // Message 29 tells the user that the document could not be opened; the entry stays in the
    // list.
    if (!OpenAttachmentFile(dmEmpDts->qryAtt.fieldByName(QStringLiteral("FileName")).asString()))
        KESTRUM_UNITY_ID::showNumbered(29);
}
void TfrmBaseHR::spnScanClick()
{
    ScanNewAttachment(*this);
}
void TfrmBaseHR::cmdEmailClick()
{
    if (!ownAttachmentsRead() || dmEmpDts->qryAtt.isEmpty())
        return;
    try {
        EmailAttachmentFile(dmEmpDts->qryAtt.fieldByName(QStringLiteral("FileName")).asString());
    } catch (const MailError &error) {
        dialogs::showError(error.message());
    }
}

// ---------------------------------------------------------------------------------------
// Global insert and batch entry

void TfrmBaseHR::OfferGlobalUpdate()
{
    m_globalUpOffered = true;
    applyGlobalUpdateRule();
}

void TfrmBaseHR::OfferBatchEntry()
{
    cmdBatchEntry->show();
}

void TfrmBaseHR::SetGlobalUpdateAllowedByRights(bool allowed)
{
    m_globalUpByRights = allowed;
    applyGlobalUpdateRule();
}

bool TfrmBaseHR::GlobalUpdateShown() const
{
    // All three must hold: a descendant offers the insert, the rights do not bar it, and
    // GlobUp.ini allows it for this screen and user. The file is asked last, so a screen that
    // offers nothing does not read it.
    return m_globalUpOffered && m_globalUpByRights
        && GlobalInsertOffered(GetGlobalSystemDirectory() + QStringLiteral("GlobUp.ini"), objectName(), CurrentUserName());
}

// Works the visibility out anew from the stored flags each time, so it makes no difference whether
// the offer or the rights come first. Hiding the button directly would not last, as the next call
// would show it again.
void TfrmBaseHR::applyGlobalUpdateRule()
{
    cmdGlobalUp->setVisible(GlobalUpdateShown());
    cmdGlobalUp->setEnabled(cmdAdd->isEnabled());
}

void TfrmBaseHR::cmdGlobalUpClick()
{
    if (!runBeforeHook(QStringLiteral("cmdGlobalUp")))
        return;
    if (!cmdAdd->isEnabled())
        return;
    if (!GlobalUpChooserInstalled()) {
        ShowNotAvailable(QStringLiteral("Global Update"));
        return;
    }
    GlobalUpChoice choice;
    if (!ChooseGlobalUpEmployees(this, choice))
        return;
    if (choice.staffNos.isEmpty()) {
        KESTRUM_UNITY_ID::showNumbered(515);
        return;
    }
    // Set before the add so that the coming save is known to be a global one. The name box shows
    // the chosen group, or message 559 where employees were picked without one.
    BeginGlobalInsert(choice.staffNos);
    edtPostName->setText(choice.group.isEmpty() ? MessageText(559) : choice.group);
    cmdAdd->click();
    Query *main = MainDataSet();
    // A click returns no result, so the state of the query tells whether the add took place. If a
    // right, a hook or the screen refused it, the pending list must go at once, or the next
    // ordinary save would be stored for all of these employees.
    if (!main || main->state() != dsInsert) {
        // The add was refused: no insert is pending.
        EndGlobalInsert();
        showEmployeeName();
        return;
    }
    runAfterHook(QStringLiteral("cmdGlobalUp"));
}

// Stores the row the user has filled in once for each chosen employee, behind a progress window
// with a Cancel button. StoreGlobalInsert does the storing and sees this screen only through the
// callbacks in env. They refer to local variables, so env must not be used once this method has
// returned.
void TfrmBaseHR::SaveGlobalInsert()
{
    Query *main = MainDataSet();
    const QStringList staffNos = GlobalInsertStaff();
    if (!main || staffNos.isEmpty())
        return;
    TfrmProgress progress(this);
    // Until the commit the user may stop the insert, leaving nothing stored.
    bool cancelled = false;
    auto *stop = new QPushButton(QStringLiteral("Cancel"), &progress);
    stop->setObjectName(QStringLiteral("cmdCancelInsert"));
    progress.layout()->addWidget(stop);
    connect(stop, &QPushButton::clicked, &progress, [&cancelled] { cancelled = true; });
    GlobalInsertEnv env;
    env.cancelled = [&cancelled] { return cancelled; };
    env.log = ChangeLog();
    env.employeeDb = dmEmpCom ? dmEmpCom->dbsEmp : nullptr;
    env.lockId = LockId;
    env.lockTestId = LockTestId;
    env.user = CurrentUserName();
    env.progressStart = [&progress](int count) {
        progress.setWindowTitle(MessageText(14));
        progress.lblCaption->setText(MessageText(15));
        progress.Meter->setMaximum(count);
        progress.Meter->setValue(0);
        progress.show();
    };
    env.progressStep = [&progress](int index, const QString &staffNo) {
        progress.lblCaption->setText(MessageText(561) + QLatin1Char(' ') + staffNo);
        progress.StepIt();
        // True for the indexes 1, 11, 21 and so on. Handling events here also lets a click on
        // Cancel through, which would otherwise wait in the queue while the loop runs; handling
        // them at each step would slow the insert.
        if (index % 10 == 1)
            QCoreApplication::processEvents(); // keeps the progress window painted
    };
    env.report = [](const QString &text) { dialogs::showMessage(text); };
    // Runs after success and after failure and leads back to browsing. The pending list is cleared
    // before the reload, which then shows the current employee's name and rows again, and
    // enableControls balances the disableControls below.
    auto finish = [&] {
        main->enableControls();
        progress.hide();
        EndGlobalInsert();
        cmdAdd->show();
        cmdEdit->show();
        cmdSave->hide();
        cmdCancel->hide();
        UpdateButtonStates();
        ReloadForEmployee();
        pgcDetails->setTabVisible(pgcDetails->indexOf(tbsAttach), true);
        pgcDetails->setTabVisible(pgcDetails->indexOf(tbsBrowse), true);
    };
    main->disableControls();
    try {
        LastGlobalInsert = StoreGlobalInsert(*main, staffNos, env);
    } catch (...) {
        // The open row is cancelled first and the cached rows after it, so that none of the
        // employees' rows is left to be written by a later save. The screen is then restored
        // before the error goes on.
        if (main->state() == dsInsert || main->state() == dsEdit)
            main->cancel();
        if (main->updatesPending())
            main->cancelUpdates();
        finish();
        throw;
    }
    finish();
}

void TfrmBaseHR::cmdBatchEntryClick()
{
    edtCurSel->setText(KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")));
    // Setting the text from code does not raise the signal that the user finished editing, so the
    // name lookup is called by hand.
    edtCurSelExit();
    cmdAdd->click();
    Query *main = MainDataSet();
    if (!main || main->state() != dsInsert)
        return; // the add was refused
    // Switched on only after the add was accepted, so a refused one leaves the normal employee row
    // in place. From here on, Save takes the staff number from the edit box and not from the list.
    BatchEntryMode = true;
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, edtPostName, sbnPostName, sbnQuickFind, navEmpDetails, Bevel1})
        w->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{edtCurSel, edtCurPostName, lblselected, spdSelect})
        w->show();
    edtCurSel->setFocus();
}

// Outside batch entry there is nothing to take and the save goes on. In batch entry the typed
// number has to be a known employee: message 27 and false stop the save with the cursor back in
// the box. A search that succeeds also moves the shared employee list to that number.
bool TfrmBaseHR::TakeBatchEntryStaffNo()
{
    Query *main = MainDataSet();
    if (!BatchEntryMode || !main)
        return true;
    // The current employee's number typed in another case is stored as the list spells
    // it, so the row never names a number that is not there.
    const QString staffNo = BatchEntryStaffNo(edtCurSel->text(), KESTRUM_UNITY_ID::employeeListValue(QStringLiteral("StaffNo")),
                                              [](const QString &typed) {
                                                  Query *list = KESTRUM_UNITY_ID::employeeList();
                                                  return list && list->locate(QStringLiteral("StaffNo"), typed);
                                              });
    if (staffNo.isEmpty()) {
        KESTRUM_UNITY_ID::showNumbered(27);
        edtCurSel->setFocus();
        return false;
    }
    main->fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
    return true;
}

void TfrmBaseHR::edtCurSelExit()
{
    QString postName;
    try {
        const Query *list = KESTRUM_UNITY_ID::employeeList();
        // The name is read straight from the database, which leaves the employee list where it
        // stands while numbers are being typed. An unknown number or a failed read leads to no
        // error message; after a failure the box is simply emptied.
        if (Database *db = list ? list->database() : nullptr)
            postName = StaffPostName(*db, edtCurSel->text());
    } catch (const DbError &) {
        // The post name is only shown.
    }
    edtCurPostName->setText(postName);
}

void TfrmBaseHR::spdSelectClick()
{
    QString staffNo;
    if (!ChooseEmployee(staffNo))
        return;
    edtCurSel->setText(staffNo);
    edtCurSelExit();
}

// Brings the normal employee row back and swaps out the batch controls. The query is closed and
// reopened for the list's current employee, since the rows just entered may have belonged to
// others and the list may have moved on the way.
void TfrmBaseHR::LeaveBatchEntry()
{
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, edtPostName, sbnPostName, sbnQuickFind, navEmpDetails, Bevel1})
        w->show();
    BatchEntryMode = false;
    for (QWidget *w : std::initializer_list<QWidget *>{edtCurSel, edtCurPostName, lblselected, spdSelect})
        w->hide();
    if (Query *main = MainDataSet()) {
        main->close();
        setEmployeeParameter();
        QCoreApplication::processEvents();
        main->open();
    }
    showEmployeeName();
}

// ---------------------------------------------------------------------------------------
// Table and field rights

void TfrmBaseHR::ApplyTableRights()
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!vezoza || !central)
        return;
    QString code;
    try {
        code = securityCode();
    } catch (const DbError &) {
        return; // without the users table no rights apply
    }
    for (Query *q : std::as_const(DataSets)) {
        QString table, rights;
        bool found = false;
        try {
            table = TableOfDataSet(*vezoza, q->objectName());
            if (table.isEmpty())
                continue;
            rights = ReadTableRights(*central, code, table, &found);
        } catch (const DbError &) {
            continue; // rights that cannot be read leave the dataset as designed
        }
        if (rights == QLatin1String("None")) {
            ApplyTableRightsToButtons(rights);
            ScreenOpenAllowed = false;
            return;
        }
        if (found && rights != QLatin1String("Full")) {
            ApplyTableRightsToButtons(rights);
            ApplyFieldRights(q, table);
        }
    }
}

void TfrmBaseHR::ApplyTableRightsToButtons(const QString &rights)
{
    const TableButtonEffect effect = TableButtonEffectOf(rights);
    if (effect.closeScreen) {
        dialogs::showMessage(MessageText(903));
        return; // the caller closes the screen
    }
    if (effect.hideDelete)
        cmdDelete->hide();
    // Goes through the rule instead of hiding the button, because applyGlobalUpdateRule may run
    // again later and would undo a plain hide.
    if (effect.hideGlobalUp || effect.hideRecordButtons)
        SetGlobalUpdateAllowedByRights(false);
    if (effect.disableAdd) {
        cmdAdd->setEnabled(false);
        SetTag(cmdAdd, 0); // no screen state enables it again
        cmdBatchEntry->setEnabled(false);
        SetTag(cmdBatchEntry, 0);
    }
    if (effect.hideRecordButtons) {
        for (QToolButton *b : {cmdAdd, cmdGlobalUp, cmdEdit, cmdSave, cmdCancel, cmdDelete})
            b->hide();
        cmdBatchEntry->hide();
    }
}

void TfrmBaseHR::ApplyFieldRights(Query *dataSet, const QString &tableName)
{
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!dataSet || !central)
        return;
    QMap<QString, QString> rights;
    try {
        rights = ReadFieldRights(*central, securityCode(), tableName);
    } catch (const DbError &) {
        return; // field rights that cannot be read leave the controls as designed
    }
    if (rights.isEmpty())
        return;
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<DBControl *>(w);
        if (!control || control->dataField().isEmpty())
            continue;
        const QString field = control->dataField();
        // The rights are kept under lower-case names, so a control on StaffNo is looked up as
        // staffno. Controls without an entry, or with a right other than the two below, are left
        // as they are.
        const auto right = rights.constFind(field.toLower());
        if (right == rights.constEnd())
            continue;
        // The pick list beside the field ("pop" + the edit's name after its prefix), whatever
        // kind of edit the screen built.
        auto hidePickButton = [this, w] {
            // The name is cut to 20 characters: edtDepartmentLocationCode gives
            // popDepartmentLocatio, and a short edtGrade gives popGrade.
            if (QWidget *pick = findChild<QWidget *>((QStringLiteral("pop") + w->objectName().mid(3)).left(20)))
                pick->hide();
        };
        if (*right == QLatin1String("None")) {
            // Unbound before the query is rebuilt at the end of the method, as the control would
            // otherwise look for a column that is no longer read.
            control->setDataField(QString());
            w->setFocusPolicy(Qt::NoFocus);
            QPalette silver = w->palette();
            silver.setColor(QPalette::Base, Qt::lightGray);
            w->setPalette(silver);
            w->setProperty(KESTRUM_UNITY_ID::kSilverByRights, true);
            w->hide();
            HideFieldCaption(field, tableName);
            // A caption made for the control (a record page's) rather than from the dictionary.
            for (QLabel *label : findChildren<QLabel *>())
                if (label->buddy() == w)
                    label->hide();
            hidePickButton();
        } else if (*right == QLatin1String("Read Only")) {
            SetTag(w, 64); // no screen state holds the bit 64: never enabled for input
            // Switched off at once as well, since the tag only keeps later state changes from
            // enabling it. The yellow ground marks a field that can be read but not changed.
            w->setEnabled(false);
            w->setFocusPolicy(Qt::NoFocus);
            QPalette yellow = w->palette();
            yellow.setColor(QPalette::Base, Qt::yellow);
            w->setPalette(yellow);
            hidePickButton();
        }
    }
    RestrictQueryToPermittedFields(dataSet, tableName);
}

bool TfrmBaseHR::PaintedSilverByRights(const QWidget *control)
{
    return control && control->property(KESTRUM_UNITY_ID::kSilverByRights).toBool();
}

void TfrmBaseHR::HideFieldCaption(const QString &fieldName, const QString &tableName)
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    const int number = vezoza ? FieldNumberOf(*vezoza, fieldName, tableName) : 0;
    // A number of 0 means the dictionary does not know the field, and then no caption is touched.
    if (number == 0)
        return;
    for (TSuperLabel *label : findChildren<TSuperLabel *>()) {
        if (label->FieldNo == QString::number(number))
            label->hide();
    }
}

// Rewrites the dataset's select, insert, modify and delete so that they name only columns the user
// may read. All texts are worked out before the query is closed, and if that fails the message is
// shown with the old statements still in force. The rights are read without a handler here, so a
// database error reaches the caller.
void TfrmBaseHR::RestrictQueryToPermittedFields(Query *dataSet, const QString &tableName)
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    Database *central = SystemDatabase(aliases::CentralGlobal());
    UpdateSql *update = dataSet ? dataSet->updateObject() : nullptr;
    if (!vezoza || !central || !update)
        return;
    const QMap<QString, QString> rights = ReadFieldRights(*central, securityCode(), tableName);
    if (rights.isEmpty())
        return; // a table without field rights keeps its statements
    // A table writer (UpdateSql::forTable) gives no modify text: its shown text compares columns
    // the restricted select no longer reads, so the modify is made from the key columns.
    const QString modify = update->tableName().isEmpty() ? update->modifySql() : QString();
    const RestrictedStatements restricted = RestrictStatements(tableName, RightsColumns(*vezoza, dataSet->database(), tableName), rights,
                                                               update->keyFields(),
                                                               dataSet->sql(), modify, update->insertSql());
    if (!restricted.ok) {
        dialogs::showMessage(restricted.error); // the query stays as it was
        return;
    }
    // Nor can its delete compare columns no longer read: the row is found by its key.
    QString remove = update->deleteSql();
    // A writer that only knows its table and keys gets a delete by key: with StaffNo and IKey as
    // keys, the row is found by those two columns alone. Statements written by hand keep their own
    // delete text.
    if (!update->tableName().isEmpty() && !update->keyFields().isEmpty()) {
        QList<UpdateSql::KeyColumn> keys;
        for (const QString &key : update->keyFields())
            keys.append({key});
        remove = UpdateSql::deleteStatement(update->tableName(), keys);
    }
    // A query that was closed stays closed, so rights applied during creation do not open it
    // before its employee parameter has been set.
    const bool wasOpen = dataSet->active();
    dataSet->close();
    dataSet->setSql(restricted.select);
    update->setModifySql(restricted.modify);
    update->setInsertSql(restricted.insert);
    update->setDeleteSql(remove);
    if (wasOpen)
        dataSet->open();
}
