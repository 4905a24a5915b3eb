/*
 * Gives a record screen its menu, button bar, navigator and scrolling client area, and runs the
 * cycle of browsing, adding, editing, saving and deleting over its datasets. FormCreate opens the
 * datasets; FormShow then prepares labels and pick lists and sets the first state.
 * UpdateButtonStates works out a form state from the navigator's dataset, and ApplyFormState
 * compares it with the tags of controls and menu items. While m_inCommand is set, the follower of
 * the navigator's source keeps quiet. A save posts the edited datasets first and then writes them
 * together through applyUpdates.
 */
#include "fBaseBas.h"

#include <QCoreApplication>

#include "Aliases.h"
#include "Clock.h"
#include "Common.h"
#include "DBCheckBox.h"
#include "DBControl.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBImage.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "ExitNotifyDBEdit.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "d_EmpCom.h"
#include "Field.h"
#include "FilterDialog.h"
#include "IniFile.h"
#include "LocateDialog.h"
#include "Popuplist.h"
#include "Query.h"
#include "Superlab.h"
#include "uConnections.h"
#include "uErrorText.h"
#include "uMessages.h"
#include "uBaseBas.h"
#include "UpdateSql.h"
#include "uSettings.h"
#include "WidgetFactory.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QHash>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Null counts as not editing, so callers can pass NavigatorDataSet() without testing it.
bool baseBasicEditing(const Query *q)
{
    return q && (q->state() == dsEdit || q->state() == dsInsert);
}

// The name part X of "edt" + X / "pop" + X: from the fourth character, at most 20.
QString suffix(const QString &name)
{
    // "edtTitle" and "popTitle" both give "Title", which is how an edit and its pick button find
    // each other. A name of three characters or fewer gives an empty string.
    return name.mid(3, 20);
}

// A component of the form by name, ignoring case as the original's lookup did.
QObject *find(const QObject *form, const QString &name)
{
    // Without this test an empty name would match the first unnamed child.
    if (name.isEmpty())
        return nullptr;
    const QList<QObject *> all = form->findChildren<QObject *>();
    for (QObject *o : all) {
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    }
    return nullptr;
}

// The form's components by name, ignoring case, for many look-ups in one pass over the
// form; a name held by several components finds the first, as find() does.
class ComponentIndex
{
public:
    // The index is a snapshot: components added, renamed or destroyed later are not reflected.
    // Build it, use it and drop it within one pass, as PrepareFormControls does.
    explicit ComponentIndex(const QObject *form)
    {
        const QList<QObject *> all = form->findChildren<QObject *>();
        m_byName.reserve(all.size());
        for (QObject *o : all) {
            const QString name = o->objectName();
            if (name.isEmpty())
                continue;
            const QString key = name.toCaseFolded();
            // insert() would replace an earlier entry, so the test is what lets the first holder
            // of a name win.
            if (!m_byName.contains(key))
                m_byName.insert(key, o);
        }
    }

    QObject *find(const QString &name) const { return name.isEmpty() ? nullptr : m_byName.value(name.toCaseFolded()); }

private:
    QHash<QString, QObject *> m_byName;
};

// A widget that is no line edit gives an empty string, which CheckPickListEntry takes as nothing
// chosen in the master.
QString baseBasicText(const QObject *edit)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(edit))
        return line->text();
    return QString();
}

} } // namespace KESTRUM_UNITY_ID

TfrmBaseBasic::TfrmBaseBasic(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmBaseBasic"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(4);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu bar inside the screen on platforms that would otherwise move it to the
    // desktop's own menu bar.
    MainMenu1->setNativeMenuBar(false);
    layout->setMenuBar(MainMenu1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlButtons"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    layout->addWidget(bar);

    auto add = [&](QToolButton *button) {
        barLayout->addWidget(button);
        return button;
    };
    // The last argument is the tag, a bit mask that ApplyFormState tests against the form state. A
    // widget with tag 0 is passed over there, while a menu item with tag 0 is disabled in a state
    // other than 0.
    cmdAdd = add(makeButton("cmdAdd", QStringLiteral("Add"), QStringLiteral("Add a New Record"), 51));
    cmdEdit = add(makeButton("cmdEdit", QStringLiteral("Edit"), QStringLiteral("Edit Record"), 50));
    cmdSave = add(makeButton("cmdSave", QStringLiteral("Save"), QStringLiteral("Update Record/Save this Record"), 12));
    cmdCancel = add(makeButton("cmdCancel", QStringLiteral("Cancel"), QStringLiteral("Revert Changes/Cancel"), 12));
    cmdDelete = add(makeButton("cmdDelete", QStringLiteral("Delete"), QStringLiteral("Delete Record"), 50));
    cmdFind = add(makeButton("cmdFind", QStringLiteral("Find"), QStringLiteral("Find"), 50));
    cmdFindAgain = add(makeButton("cmdFindAgain", QStringLiteral("FindNext"), QStringLiteral("Find again"), 50));
    cmdFilter = add(makeButton("cmdFilter", QStringLiteral("Filter"), QStringLiteral("Filter"), 50));
    cmdPrint = add(makeButton("cmdPrint", QStringLiteral("Print"), QStringLiteral("Print"), 0));
    cmdHelp = add(makeButton("cmdHelp", QStringLiteral("Help"), QStringLiteral("Help"), 51));
    cmdExit = add(makeButton("cmdExit", QStringLiteral("Exit"), QStringLiteral("Main|Main form"), 51));
    cmdAdd->setIcon(widgets::standardIcon(this, QStyle::SP_FileIcon));
    cmdEdit->setIcon(widgets::standardIcon(this, QStyle::SP_FileDialogDetailedView));
    cmdSave->setIcon(widgets::standardIcon(this, QStyle::SP_DialogSaveButton));
    cmdCancel->setIcon(widgets::standardIcon(this, QStyle::SP_DialogCancelButton));
    cmdDelete->setIcon(widgets::standardIcon(this, QStyle::SP_TrashIcon));
    cmdFind->setIcon(widgets::standardIcon(this, QStyle::SP_FileDialogContentsView));
    cmdFindAgain->setIcon(widgets::standardIcon(this, QStyle::SP_ArrowForward));
    cmdFilter->setIcon(widgets::standardIcon(this, QStyle::SP_FileDialogListView));
    cmdPrint->setIcon(widgets::standardIcon(this, QStyle::SP_ComputerIcon));
    cmdHelp->setIcon(widgets::standardIcon(this, QStyle::SP_DialogHelpButton));
    cmdExit->setIcon(widgets::standardIcon(this, QStyle::SP_DialogCloseButton));
    // Save and Cancel take the places of Add and Edit during an edit; showEditButtons makes the
    // swap.
    cmdSave->hide();
    cmdCancel->hide();

    lblFilter = widgets::label(bar, "lblFilter", QStringLiteral("Filter On"));
    SetTag(lblFilter, 0);
    QFont bold = lblFilter->font();
    bold.setBold(true);
    lblFilter->setFont(bold);
    lblFilter->setStyleSheet(QStringLiteral("color: red;"));
    lblFilter->hide();
    barLayout->addSpacing(8);
    barLayout->addWidget(lblFilter);
    barLayout->addStretch();

    // The member has the same name as its class, so inside this class the type needs the leading
    // "::".
    DBNavigator = new ::DBNavigator(bar);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    SetTag(DBNavigator, 51);
    // Hidden from the user, but still pressed from code: cmdEditClick uses nbEdit and
    // cmdCancelClick uses nbCancel. Adding, saving and deleting go through the screen's own
    // commands, which keep the buttons and the form state in step.
    for (::DBNavigator::Button hidden : {::DBNavigator::nbPriorPage, ::DBNavigator::nbInsert, ::DBNavigator::nbDelete,
                                         ::DBNavigator::nbEdit, ::DBNavigator::nbPost, ::DBNavigator::nbCancel,
                                         ::DBNavigator::nbNextPage})
        DBNavigator->setButtonVisible(hidden, false);
    DBNavigator->setEnabled(false);
    barLayout->addWidget(DBNavigator);

    // The controls scroll when the screen is smaller than they need (a small screen, a
    // large font), so that every one of them can still be reached.
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("sbxClientArea"));
    // The client area grows with the view, and scroll bars appear only when the view is smaller
    // than the area's minimum size.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    ClientArea = new QWidget;
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The scroll area takes ownership, which is why ClientArea was created without a parent.
    scroller->setWidget(ClientArea);
    layout->addWidget(scroller, 1);

    // The main menu.
    MenuFile = makeMenu("MenuFile", QStringLiteral("&File"), 51);
    MenuFileMain = makeItem(MenuFile, "MenuFileMain", QStringLiteral("&Main"), 51);
    MenuFilePrint = makeItem(MenuFile, "MenuFilePrint", QStringLiteral("&Print..."), 50);
    SetTag(MenuFile->addSeparator(), 0);
    MenuFileClose = makeItem(MenuFile, "MenuFileClose", QStringLiteral("&Close"), 51);
    MenuSearch = makeMenu("MenuSearch", QStringLiteral("&Search"), 50);
    MenuSearchFind = makeItem(MenuSearch, "MenuSearchFind", QStringLiteral("&Find..."), 50, QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuSearchSearchAgain = makeItem(MenuSearch, "MenuSearchSearchAgain", QStringLiteral("&Search Again"), 50, QKeySequence(Qt::Key_F3));
    MenuView = makeMenu("MenuView", QStringLiteral("&View"), 50);
    MenuViewFilter = makeItem(MenuView, "MenuViewFilter", QStringLiteral("&Filter..."), 50);
    SetTag(MenuView->addSeparator(), 0);
    MenuViewPriorPanel = makeItem(MenuView, "MenuViewPriorPanel", QStringLiteral("&Prior Panel"), 50, QKeySequence(Qt::SHIFT | Qt::Key_F4));
    MenuViewNextPanel = makeItem(MenuView, "MenuViewNextPanel", QStringLiteral("&Next Panel"), 0, QKeySequence(Qt::Key_F4));
    MenuViewPriorTabSheet = makeItem(MenuView, "MenuViewPriorTabSheet", QStringLiteral("Prior &TabSheet"), 0, QKeySequence(Qt::SHIFT | Qt::Key_F7));
    MenuViewNextTabSheet = makeItem(MenuView, "MenuViewNextTabSheet", QStringLiteral("Next Tab&Sheet"), 0, QKeySequence(Qt::Key_F7));
    for (QAction *panel : {MenuViewPriorPanel, MenuViewNextPanel, MenuViewPriorTabSheet, MenuViewNextTabSheet})
        panel->setEnabled(false);
    MenuRecord = makeMenu("MenuRecord", QStringLiteral("&Record"), 63);
    MenuRecordFirst = makeItem(MenuRecord, "MenuRecordFirst", QStringLiteral("&First"), 34, QKeySequence(Qt::CTRL | Qt::Key_F11));
    MenuRecordPrior = makeItem(MenuRecord, "MenuRecordPrior", QStringLiteral("&Prior"), 34, QKeySequence(Qt::Key_F11));
    MenuRecordNext = makeItem(MenuRecord, "MenuRecordNext", QStringLiteral("&Next"), 18, QKeySequence(Qt::Key_F12));
    MenuRecordLast = makeItem(MenuRecord, "MenuRecordLast", QStringLiteral("&Last"), 18, QKeySequence(Qt::CTRL | Qt::Key_F12));
    SetTag(MenuRecord->addSeparator(), 0);
    MenuRecordAdd = makeItem(MenuRecord, "MenuRecordAdd", QStringLiteral("&Add"), 51, QKeySequence(Qt::Key_Insert));
    MenuRecordDelete = makeItem(MenuRecord, "MenuRecordDelete", QStringLiteral("&Delete"), 50, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    MenuRecordEdit = makeItem(MenuRecord, "MenuRecordEdit", QStringLiteral("&Edit"), 50, QKeySequence(Qt::SHIFT | Qt::Key_F9));
    MenuRecordSave = makeItem(MenuRecord, "MenuRecordSave", QStringLiteral("&Save"), 12, QKeySequence(Qt::Key_F9));
    MenuRecordCancel = makeItem(MenuRecord, "MenuRecordCancel", QStringLiteral("&Cancel"), 12, QKeySequence(Qt::CTRL | Qt::Key_F9));
    SetTag(MenuRecord->addSeparator(), 0);
    MenuRecordRefresh = makeItem(MenuRecord, "MenuRecordRefresh", QStringLiteral("&Refresh"), 63);
    MenuDefaults = makeMenu("MenuDefaults", QStringLiteral("&Defaults"), 63);
    MenuOptions = makeMenu("MenuOptions", QStringLiteral("&Options"), 63);
    MenuHelp = makeMenu("MenuHelp", QStringLiteral("&Help"), 63);
    MenuHelpHelpTopics = makeItem(MenuHelp, "MenuHelpHelpTopics", QStringLiteral("&Help Topics"), 0);
    MenuHelpTask = makeItem(MenuHelp, "MenuHelpTask", QStringLiteral("&Task"), 63);
    MenuHelpAbout = makeItem(MenuHelp, "MenuHelpAbout", QStringLiteral("&About..."), 63);

    // Handlers, called through the virtual functions so that a descendant's replace them.
    bind(cmdAdd, &TfrmBaseBasic::cmdAddClick);
    bind(cmdEdit, &TfrmBaseBasic::cmdEditClick);
    bind(cmdSave, &TfrmBaseBasic::cmdSaveClick);
    bind(cmdCancel, &TfrmBaseBasic::cmdCancelClick);
    bind(cmdDelete, &TfrmBaseBasic::cmdDeleteClick);
    bind(cmdFind, &TfrmBaseBasic::MenuSearchFindClick);
    bind(cmdFindAgain, &TfrmBaseBasic::MenuSearchSearchAgainClick);
    bind(cmdFilter, &TfrmBaseBasic::cmdFilterClick);
    bind(cmdHelp, &TfrmBaseBasic::cmdHelpClick);
    bind(cmdExit, &TfrmBaseBasic::cmdExitClick);
    // Menu items share the handlers of the buttons, so an override of cmdAddClick, for one,
    // changes both ways of adding.
    bind(MenuRecordAdd, &TfrmBaseBasic::cmdAddClick);
    bind(MenuRecordEdit, &TfrmBaseBasic::cmdEditClick);
    bind(MenuRecordSave, &TfrmBaseBasic::cmdSaveClick);
    bind(MenuRecordCancel, &TfrmBaseBasic::cmdCancelClick);
    bind(MenuRecordDelete, &TfrmBaseBasic::cmdDeleteClick);
    bind(MenuSearchFind, &TfrmBaseBasic::MenuSearchFindClick);
    bind(MenuSearchSearchAgain, &TfrmBaseBasic::MenuSearchSearchAgainClick);
    bind(MenuViewFilter, &TfrmBaseBasic::MenuViewFilterClick);
    bind(MenuRecordFirst, &TfrmBaseBasic::MenuRecordFirstClick);
    bind(MenuRecordPrior, &TfrmBaseBasic::MenuRecordPriorClick);
    bind(MenuRecordNext, &TfrmBaseBasic::MenuRecordNextClick);
    bind(MenuRecordLast, &TfrmBaseBasic::MenuRecordLastClick);
    bind(MenuRecordRefresh, &TfrmBaseBasic::MenuRecordRefreshClick);
    bind(MenuFileClose, &TfrmBaseBasic::MenuFileCloseClick);
    // "About..." says which program and version the user runs.
    connect(MenuHelpAbout, &QAction::triggered, this, [] {
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             dialogs::productCaption() + QStringLiteral("\nVersion ")
                                                 + QCoreApplication::applicationVersion(),
                                             DialogService::Information, DialogService::Ok);
    });
}

TfrmBaseBasic::~TfrmBaseBasic() = default;

// Created on first use. Before FormCreate has run, m_dialogSource may not be filled yet;
// FormCreate therefore hands the source to a dialog that already exists.
LocateDialog *TfrmBaseBasic::wwLocateDialog1()
{
    if (!m_locateDialog) {
        m_locateDialog = new LocateDialog(this);
        m_locateDialog->setObjectName(QStringLiteral("wwLocateDialog1"));
        m_locateDialog->setMatchType(LocateDialog::MatchStart);
        m_locateDialog->setCaseSensitive(false);
        m_locateDialog->setDataSource(m_dialogSource);
    }
    return m_locateDialog;
}

// Created on first use like the locate dialog, and also given the field list that FillFilterFields
// kept for it.
FilterDialog *TfrmBaseBasic::dlgFilter()
{
    if (!m_filterDialog) {
        m_filterDialog = new FilterDialog(this);
        m_filterDialog->setObjectName(QStringLiteral("dlgFilter"));
        m_filterDialog->setMatchType(FilterDialog::MatchStart);
        m_filterDialog->setDataSource(m_dialogSource);
        m_filterDialog->setFields(m_filterFields);
    }
    return m_filterDialog;
}

void TfrmBaseBasic::ClearFilter()
{
    // Only the dialog sets a filter, so without it there is none.
    if (m_filterDialog)
        m_filterDialog->clearFilter();
}

QToolButton *TfrmBaseBasic::makeButton(const char *name, const QString &caption, const QString &hint, int tag)
{
    QToolButton *button = widgets::flatButton(this, name, caption);
    widgets::setHint(button, hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A mouse click on the button does not take the focus, so the control being typed in has not
    // written its text yet. That is why cmdSaveClick clears the focus itself.
    button->setFocusPolicy(Qt::TabFocus);
    SetTag(button, tag);
    return button;
}

QMenu *TfrmBaseBasic::makeMenu(const char *name, const QString &caption, int tag)
{
    QMenu *menu = MainMenu1->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    // The tag goes on the menu's action and not on the menu, because menuItems() walks actions and
    // ApplyFormState reads their tags.
    SetTag(menu->menuAction(), tag);
    return menu;
}

QAction *TfrmBaseBasic::makeItem(QMenu *menu, const char *name, const QString &caption, int tag,
                                 const QKeySequence &shortcut)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(QString::fromLatin1(name));
    SetTag(item, tag);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // Shortcuts act within this screen only: several screens share the main window.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut of this context answers to the widgets its action was added to. Adding the
        // item to the menu alone would tie it to the menu, not to the focus within the screen.
        addAction(item);
    }
    menu->addAction(item);
    return item;
}

void TfrmBaseBasic::bind(QToolButton *button, void (TfrmBaseBasic::*handler)())
{
    // The handler pointer is captured by value because bind has long returned when the click
    // comes. The screen as context object ends the connection when the screen is destroyed.
    connect(button, &QToolButton::clicked, this, [this, handler] { runCommand([&] { (this->*handler)(); }); });
}

void TfrmBaseBasic::bind(QAction *item, void (TfrmBaseBasic::*handler)())
{
    connect(item, &QAction::triggered, this, [this, handler] { runCommand([&] { (this->*handler)(); }); });
}

Query *TfrmBaseBasic::NavigatorDataSet() const
{
    return DBNavigator->dataSet();
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TfrmBaseBasic::FormCreate()
{
    // Opening goes in two stages, data first and lookups second. A failure in either closes what
    // was opened, sets this flag and leaves before the dialogs, captions and follower are set up.
    m_openFailed = false;
    for (Query *q : std::as_const(DataSets)) {
        try {
            q->open();
        } catch (const std::exception &error) {
            dialogs::showMessage(QStringLiteral("A problem has occurred when opening ") + q->objectName()
                                 + ErrorText(error));
            // Closes the whole list, so that datasets opened before the failing one do not stay
            // open.
            for (Query *open : std::as_const(DataSets))
                open->close();
            // The flag has to outlast this method: FormShow calls UpdateButtonStates later, and
            // the tags alone would switch the data buttons on again.
            m_openFailed = true;
            disableDataCommands();
            return;
        }
    }
    for (Query *q : std::as_const(LookupDataSets)) {
        try {
            q->open();
        } catch (const std::exception &) {
            // A lookup that cannot be opened leaves the screen without data, silently.
            for (Query *open : std::as_const(DataSets))
                open->close();
            for (Query *open : std::as_const(LookupDataSets))
                open->close();
            m_openFailed = true;
            disableDataCommands();
            return;
        }
    }
    cmdSave->hide();
    cmdCancel->hide();
    // Kept for the locate and filter dialogs, which may be created much later.
    m_dialogSource = DBNavigator->dataSource();
    if (m_locateDialog)
        m_locateDialog->setDataSource(m_dialogSource);
    if (m_filterDialog)
        m_filterDialog->setDataSource(m_dialogSource);
    // Needs the datasets open, since it reads the fields of the navigator's dataset.
    FillFilterFields();
    // Also fills the dictionary cache that PrepareFormControls draws on at the first show.
    LoadFieldCaptions();
    followNavigatorDataSet();
}

void TfrmBaseBasic::followNavigatorDataSet()
{
    // Moving the dataset from elsewhere (the grid, a descendant) keeps the browsing state true.
    DataSource *source = DBNavigator->dataSource();
    if (!source)
        return;
    // Drops the earlier connection, so that running this again leaves one follower and not two.
    disconnect(m_followConnection);
    m_followConnection = connect(source, &DataSource::recordChanged, this, [this] {
        // The dataset is asked for at the time of the signal, not captured, since the navigator
        // may have been given another. Commands, edits and the time before the first form state
        // are left alone, as those paths set the state themselves.
        const Query *q = NavigatorDataSet();
        if (m_inCommand || !q || q->state() != dsBrowse || m_formState == fsAdding || m_formState == fsEditing
            || m_formState == 0)
            return;
        // A move inside the rows keeps the browsing state: the controls are as it left them.
        const bool rows = q->active() && !q->isEmpty();
        // Saves walking over the controls for a plain move, such as from row 4 to row 5 of 10.
        // Reaching either end, or leaving it, goes on to UpdateButtonStates.
        if (m_formState == fsBrowse && rows && !q->eof() && !q->bof())
            return;
        UpdateButtonStates();
    });
}

void TfrmBaseBasic::disableDataCommands()
{
    for (QToolButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdFind, cmdFindAgain, cmdFilter, cmdPrint})
        b->setEnabled(false);
}

void TfrmBaseBasic::FormShow()
{
    ApplyScaling();
    PrepareFormControls();
    // Set after PrepareFormControls, which on the first show may reuse the rows read at creation.
    // Later shows read the labels' rows again.
    m_shownOnce = true;
    UpdateButtonStates();
    // Date pickers offer the years from seventeen years back in their year list.
    const int firstYear = wallclock::now().addSecs(-qint64(6209.25 * 86400)).date().year();
    // The 6209.25 days used for the start are 17 years of 365.25 days.
    for (DBDateEdit *picker : findChildren<DBDateEdit *>())
        picker->setYearPopupStart(firstYear);
}

void TfrmBaseBasic::FormClose()
{
    // The filter goes first, while the datasets are still open.
    ClearFilter();
    for (Query *q : std::as_const(DataSets))
        q->close();
    for (Query *q : std::as_const(LookupDataSets))
        q->close();
}

// Sets canClose to false or leaves it as it is, so the caller has to pass it in as true. With no
// edit in progress nothing is asked.
void TfrmBaseBasic::FormCloseQuery(bool &canClose)
{
    if (!KESTRUM_UNITY_ID::baseBasicEditing(NavigatorDataSet()))
        return;
    if (AskNumberedQuestion(660)) {
        // A save that fails, or that a check refused (its box shown), keeps the screen open
        // with the changes.
        if (!runCommand([this] { cmdSaveClick(); }) || !SaveCompleted())
            canClose = false;
    } else {
        cmdCancelClick();
    }
}

// A save can end without an exception and still not be done, as when a badly typed date stops it.
// The dataset still being in edit is what tells the two apart.
bool TfrmBaseBasic::SaveCompleted() const
{
    return !KESTRUM_UNITY_ID::baseBasicEditing(NavigatorDataSet());
}

void TfrmBaseBasic::ApplyScaling()
{
    const int scaling = ::IniFile(QStringLiteral("Reraru.Ini")).readInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), 100);
    // Zero and negative values are ignored. A scaling already applied returns too, so a size the
    // user has given the screen since then is kept.
    if (scaling <= 0 || scaling == m_appliedScaling)
        return;
    // Scaled from the design size each time, so that showing the screen again does not grow it.
    if (m_designSize.isEmpty()) {
        m_designSize = size();
        m_designPointSize = font().pointSize();
    }
    // A font set in pixels has a point size of -1; it is left alone and only the window is scaled.
    if (m_designPointSize > 0) {
        QFont f = font();
        // Whole-number division rounds down: 9 points at 125 give 1125 / 100 = 11. The lower bound
        // of 1 keeps a tiny scaling from asking for size 0.
        f.setPointSize(std::max(1, m_designPointSize * scaling / 100));
        setFont(f);
    }
    resize(m_designSize * scaling / 100);
    m_appliedScaling = scaling;
}

// Answers null without a database or for a dataset with no name. Otherwise the pointer leads into
// m_dictionaryCaptions: use it before the next call, because an insert may move the entries.
const QList<DictionaryField> *TfrmBaseBasic::DataSetCaptions(const Query *q)
{
    Database *db = SystemDatabase(aliases::VezozaVU());
    if (!db || !q || q->objectName().isEmpty())
        return nullptr;
    // The dictionary is read once for the screen (when it is created, so that another user's
    // change shows on the next screen); moving and saving apply the same rows again.
    const QString table = q->updateObject() ? q->updateObject()->tableName() : QString();
    auto cached = m_dictionaryCaptions.constFind(dictionaryKey(q));
    if (cached == m_dictionaryCaptions.constEnd()) {
        QList<DictionaryField> read = DictionaryCaptions(*db, DictionaryRows::ofDataSet(q->objectName()), LanguageCode);
        // A dataset that TABLES knows under another name finds its table by the one it writes.
        if (read.isEmpty() && !table.isEmpty())
            read = DictionaryCaptions(*db, DictionaryRows::ofTable(table), LanguageCode);
        // An empty result is stored as well, so a dataset unknown to the dictionary is not read
        // again at each save.
        cached = m_dictionaryCaptions.insert(dictionaryKey(q), read);
    }
    return &*cached;
}

// Table and language are part of the key, so a dataset that turns to another table, or a change of
// language, gets rows of its own. A dataset qBooks writing BOOKS in language E has the key
// "qBooks|BOOKS|E".
QString TfrmBaseBasic::dictionaryKey(const Query *q)
{
    const QString table = q->updateObject() ? q->updateObject()->tableName() : QString();
    return q->objectName() + QLatin1Char('|') + table + QLatin1Char('|') + LanguageCode;
}

// Runs at creation and again after a save, a cancel and a filter. The repeats take their rows from
// the cache in DataSetCaptions.
void TfrmBaseBasic::LoadFieldCaptions()
{
    for (Query *q : std::as_const(DataSets)) {
        const QList<DictionaryField> *rows = DataSetCaptions(q);
        if (!rows)
            continue;
        for (const DictionaryField &row : *rows) {
            // A caption doubles an ampersand for the labels; a grid's heading shows one.
            if (Field *f = q->findField(row.fieldName))
                f->setDisplayLabel(QString(row.caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        // The key column is hidden whatever caption the dictionary gave it; datasets without an
        // "ikey" field are passed over.
        if (Field *key = q->findField(QStringLiteral("ikey")))
            key->setVisible(false);
    }
}

// Gives a field the text of the label beside it, for fields whose display label is still their own
// name. It must therefore run after the dictionary captions have been set.
void TfrmBaseBasic::LoadControlCaptions()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        // The buddy links a label to its control. A TSuperLabel starts as its own buddy, which is
        // no DBControl, so the cast gives null and the label is skipped until a form names its
        // control.
        auto *control = dynamic_cast<DBControl *>(label->buddy());
        Field *f = control ? control->field() : nullptr;
        // A caption the data dictionary gave the field stays.
        if (!f || f->displayLabel() != f->fieldName())
            continue;
        // Strips what belongs to a label and not to a heading: "&Title :" becomes "Title :", then
        // "Title " without the colon, and the last trim gives "Title".
        QString text = label->text();
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        while (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (!text.trimmed().isEmpty())
            f->setDisplayLabel(text.trimmed());
    }
}

void TfrmBaseBasic::FillFilterFields()
{
    QStringList names;
    if (const Query *q = NavigatorDataSet()) {
        for (const Field *f : q->fields()) {
            if (f->dataType() != ftBCD)
                names << f->fieldName();
        }
    }
    // Kept for a filter dialog created later. BCD fields are left out, and without a navigator
    // dataset the list is empty.
    m_filterFields = names;
    if (m_filterDialog)
        m_filterDialog->setFields(names);
}

// Works in a fixed order: dictionary captions for labels and fields, then label texts for fields
// that got none, then the pick buttons, and last the exit checks of edits that have a pick button.
void TfrmBaseBasic::PrepareFormControls()
{
    const QList<TSuperLabel *> labels = findChildren<TSuperLabel *>();
    Database *db = SystemDatabase(aliases::VezozaVU());
    Query *nav = NavigatorDataSet();
    // LABEL rows of the labels on the form, by field number. On the screen's first show the
    // rows of the navigator's table read at its creation serve (a field number names one row);
    // only the other numbers are read.
    QHash<QString, DictionaryField> rows;
    QHash<QString, const DictionaryField *> created;
    // The shortcut is limited to the first show, so that a caption renamed since then is read
    // afresh when the screen is shown again.
    if (db && !m_shownOnce && nav && !nav->objectName().isEmpty()) {
        if (const auto found = m_dictionaryCaptions.constFind(dictionaryKey(nav)); found != m_dictionaryCaptions.constEnd()) {
            for (const DictionaryField &row : *found)
                created.insert(row.fieldNo, &row);
        }
    }
    QVariantList numbers;
    for (const TSuperLabel *label : labels) {
        if (label->FieldNo.isEmpty())
            continue;
        const QVariant number = LabelFieldKey(label->FieldNo);
        // Only whole numbers are matched against the rows from creation; a field number of another
        // form goes to the query.
        if (number.typeId() == QMetaType::Int) {
            if (const DictionaryField *row = created.value(number.toString())) {
                rows.insert(row->fieldNo, *row);
                continue;
            }
        }
        // Labels may share a field number; it is asked for once and its row serves them all.
        if (!numbers.contains(number))
            numbers << number;
    }
    if (db && !numbers.isEmpty()) {
        for (const DictionaryField &row : DictionaryCaptions(*db, DictionaryRows::byFieldNumbers(numbers), LanguageCode))
            rows.insert(row.fieldNo, row);
    }
    for (TSuperLabel *label : labels) {
        label->IniFile = QStringLiteral("Reraru.Ini");
        // Set before the tests that skip a label, so the lock also holds for one without a field
        // number or a dictionary row.
        label->PreventChange = LabelCaptionsLocked;
        if (label->FieldNo.isEmpty())
            continue;
        const auto found = rows.constFind(LabelFieldKey(label->FieldNo).toString());
        if (found == rows.constEnd())
            continue;
        label->setText(found->caption);
        // The navigator's field takes the caption too, so its display label agrees with the label
        // on the screen.
        if (!found->fieldName.isEmpty() && nav) {
            if (Field *f = nav->findField(found->fieldName))
                f->setDisplayLabel(found->caption);
        }
    }

    // After the dictionary pass, because it touches only the fields that pass left with their own
    // name.
    LoadControlCaptions();

    const QList<TKOPopUpList *> buttons = findChildren<TKOPopUpList *>();
    if (!buttons.isEmpty() && CheckFormPopupsEnabled()) {
        QList<PickButton> registered;
        for (const TKOPopUpList *button : buttons)
            registered << PickButton{button->objectName(), button->FieldNo, button->Table};
        // This path requires the system database, where the captions before it are merely skipped
        // when none is connected.
        RegisterPickButtons(RequireSystemDatabase(aliases::VezozaVU()), windowTitle(), objectName(), registered);
    }
    // Built once, because the two loops that follow look up a partner for one component after
    // another; find() would walk the whole form each time.
    const KESTRUM_UNITY_ID::ComponentIndex components(this);
    for (TKOPopUpList *button : buttons) {
        button->IniFile = QStringLiteral("Reraru.Ini");
        button->PreventChange = PickListsLocked;
        // popTitle is given the copying handler only if the screen has an edtTitle. A button
        // without a partner keeps the OnClick it had.
        if (components.find(QStringLiteral("edt") + KESTRUM_UNITY_ID::suffix(button->objectName())))
            button->OnClick = [this](TKOPopUpList *sender) { CopyPickedValue(sender); };
    }
    for (TExitNotifyDBEdit *edit : findChildren<TExitNotifyDBEdit *>()) {
        const QString name = edit->objectName();
        if (!name.startsWith(QLatin1String("edt"), Qt::CaseInsensitive))
            continue;
        // edtTitle is checked only if popTitle exists and is a pick button. With PickListsLocked
        // an unknown value is refused; otherwise the user may add it to the list.
        if (!qobject_cast<TKOPopUpList *>(components.find(QStringLiteral("pop") + KESTRUM_UNITY_ID::suffix(name))))
            continue;
        // Added beside the screen's own exit handler (the category step of the absence
        // screen, for one), which runs first; a second show replaces only this check.
        if (PickListsLocked)
            edit->setBaseExitHandler(QStringLiteral("pickList"), [this](QObject *sender) { RequirePickListEntry(sender); });
        else
            edit->setBaseExitHandler(QStringLiteral("pickList"), [this](QObject *sender) { CheckPickListEntry(sender); });
    }
}

// ---------------------------------------------------------------------------------------
// States

void TfrmBaseBasic::UpdateButtonStates()
{
    const Query *q = NavigatorDataSet();
    // A record still being added or edited (the screen shown again mid-edit) keeps Save and
    // Cancel: the buttons follow the dataset, not the rows it had before.
    if (q && q->active() && (q->state() == dsInsert || q->state() == dsEdit)) {
        // The swap of buttons is repeated here because a descendant or the dataset itself may have
        // begun the edit without cmdAddClick or cmdEditClick.
        showEditButtons(true);
        ApplyFormState(q->state() == dsInsert ? fsAdding : fsEditing);
        return;
    }
    // The order of the tests matters. An empty dataset comes first, as it has no position to speak
    // of, and the end is tested before the beginning, so a dataset that reports both counts as at
    // its end.
    if (!q || !q->active() || q->isEmpty()) {
        // Has to come before the filter button is switched on, since applying the state sets that
        // button by its tag.
        ApplyFormState(fsEmpty);
        // A filter that left no rows can be changed.
        if (!lblFilter->isHidden())
            cmdFilter->setEnabled(true);
    } else if (q->eof()) {
        ApplyFormState(fsAtEnd);
    } else if (q->bof()) {
        ApplyFormState(fsAtBeginning);
    } else {
        ApplyFormState(fsBrowse);
    }
}

// Lists the menu actions depth first without recursion: the entries of a submenu go to the front
// of the pending list, so File is followed by its own items and then by Search.
QList<QAction *> TfrmBaseBasic::menuItems() const
{
    QList<QAction *> result;
    QList<QAction *> pending = MainMenu1->actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        // An action that hangs in two menus is listed once, and a menu that led back to itself
        // could not keep the loop running.
        if (result.contains(a))
            continue;
        result << a;
        if (QMenu *sub = a->menu())
            pending = sub->actions() + pending;
    }
    return result;
}

// The one place where tags become enabled or read-only controls. Things that overrule the tags,
// AddOffered and a failed opening, come after the loops for that reason.
void TfrmBaseBasic::ApplyFormState(int state)
{
    m_formState = state;
    // An item is on when its tag holds the bits of the state. Tag 50 is 32 + 16 + 2: for a state
    // of 16 the test gives 16 and the item is on, for a state of 4 it gives 0 and the item is off.
    for (QAction *item : menuItems())
        item->setEnabled((Tag(item) & state) == state);
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *date = qobject_cast<DBDateEdit *>(w))
            date->setTwoDigitYearEpoch(1951);
        const int tag = Tag(w);
        // Tags outside 1 to 64 mean the widget does not take part, and it keeps whatever state it
        // has. Untagged containers stay enabled this way, and so do the controls inside them.
        if (tag <= 0 || tag > 64)
            continue;
        const bool usable = (tag & state) == state;
        auto *control = dynamic_cast<DBControl *>(w);
        // Data controls become read-only instead of disabled, so their contents can still be
        // focused and copied. An image is the exception and falls through to setEnabled.
        if (control && !qobject_cast<DBImage *>(w)) {
            control->setReadOnly(!usable);
            continue;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setReadOnly(!usable);
            continue;
        }
        w->setEnabled(usable);
    }
    // Overrules the tags for both ways of adding, the button and the menu item.
    if (!AddOffered()) {
        cmdAdd->setEnabled(false);
        MenuRecordAdd->setEnabled(false);
    }
    // Last, so that a screen whose datasets did not open keeps its data buttons off in whatever
    // state it is given.
    if (m_openFailed)
        disableDataCommands();
}

void TfrmBaseBasic::showEditButtons(bool editing)
{
    cmdAdd->setVisible(!editing);
    cmdEdit->setVisible(!editing);
    cmdSave->setVisible(editing);
    cmdCancel->setVisible(editing);
}

void TfrmBaseBasic::pressNavigator(::DBNavigator::Button button)
{
    DBNavigator->btnClick(button);
}

// ---------------------------------------------------------------------------------------
// Record commands

void TfrmBaseBasic::cmdAddClick()
{
    Query *q = NavigatorDataSet();
    if (!q)
        return;
    // The rollback puts the flag back even when append() throws; otherwise the follower would stay
    // silent from then on.
    QScopedValueRollback<bool> busy(m_inCommand, true);
    // Taken before append() leaves the current record, since cmdCancelClick returns to this
    // bookmark.
    pressNavigator(::DBNavigator::nbSaveBookmark);
    q->append();
    showEditButtons(true);
    ApplyFormState(fsAdding);
}

void TfrmBaseBasic::cmdEditClick()
{
    Query *q = NavigatorDataSet();
    if (!q)
        return;
    QScopedValueRollback<bool> busy(m_inCommand, true);
    // Remembered so that Cancel comes back to this record, as after Add.
    pressNavigator(::DBNavigator::nbSaveBookmark);
    pressNavigator(::DBNavigator::nbEdit);
    // Reached only when the edit has begun: an exception from the press leaves the browsing
    // buttons and state as they were.
    showEditButtons(true);
    ApplyFormState(fsEditing);
}

void TfrmBaseBasic::cmdSaveClick()
{
    // Keeps the follower quiet while the posts and the write move the datasets through their
    // states.
    QScopedValueRollback<bool> busy(m_inCommand, true);
    // A date being typed that is no date stops the save (its box said why).
    if (!DBDateEdit::commitFocusedTyping())
        return;
    // The focused control writes what is being typed.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Remembers which datasets were in edit, so that a failed write puts just these back and not
    // the others of the screen.
    QList<Query *> posted;
    for (Query *q : std::as_const(DataSets)) {
        if (KESTRUM_UNITY_ID::baseBasicEditing(q)) {
            // Posting comes before writing for the whole list. An exception here leaves the method
            // before applyUpdates, so nothing has been written.
            q->post();
            posted << q;
        }
    }
    try {
        applyUpdates();
    } catch (...) {
        // Nothing was written: the screen stays in its edit with what the user typed (the
        // changes are still in the cache), to be corrected and saved again, or cancelled.
        for (Query *q : std::as_const(posted)) {
            try {
                if (q->active() && !q->isEmpty() && q->state() == dsBrowse)
                    q->edit();
            } catch (const std::exception &) {
                // The save's own error is the one to report; the changes are cached either way.
            }
        }
        // Rethrows the original error, so the lines after it, which return the screen to browsing,
        // run only for a save that was written.
        throw;
    }
    showEditButtons(false);
    // Cleared ahead of the end of the method, so that record changes from here on are followed
    // again. The rollback then restores the value it found.
    m_inCommand = false;
    UpdateButtonStates();
    LoadFieldCaptions();
}

void TfrmBaseBasic::cmdCancelClick()
{
    QScopedValueRollback<bool> busy(m_inCommand, true);
    // Goes through the whole list, because a save may have posted datasets other than the
    // navigator's.
    for (Query *q : std::as_const(DataSets)) {
        if (KESTRUM_UNITY_ID::baseBasicEditing(q))
            q->cancel();
        // Changes posted but not written (a save that failed) are given up as well.
        if (q->active() && q->cachedUpdates() && q->updatesPending())
            q->cancelUpdates();
    }
    // The edit is cancelled before the bookmark is restored: the move back to the record
    // remembered by Add or Edit needs a dataset that is no longer in edit.
    pressNavigator(::DBNavigator::nbCancel);
    pressNavigator(::DBNavigator::nbRestoreBookmark);
    showEditButtons(false);
    m_inCommand = false;
    UpdateButtonStates();
    LoadFieldCaptions();
}

// Without a dataset, or when the question is answered with no, only the buttons are brought up to
// date.
void TfrmBaseBasic::cmdDeleteClick()
{
    Query *q = NavigatorDataSet();
    if (q && AskNumberedQuestion(659)) {
        QScopedValueRollback<bool> busy(m_inCommand, true);
        // The record leaves the dataset first and applyUpdates writes the deletion after it, which
        // is why a failed write has a pending change to take back.
        q->deleteRecord();
        try {
            applyUpdates();
        } catch (...) {
            // The record comes back when the delete cannot be written.
            if (q->cachedUpdates() && q->updatesPending())
                q->cancelUpdates();
            // The error leaves the method from here, so the refresh at its end would not be
            // reached and is done before the rethrow.
            m_inCommand = false;
            UpdateButtonStates();
            throw;
        }
        showEditButtons(false);
    }
    m_inCommand = false;
    UpdateButtonStates();
}

void TfrmBaseBasic::applyUpdates()
{
    // The navigator's connection carries the save's transaction.
    const Query *nav = NavigatorDataSet();
    // Without a navigator dataset the connection passed is null. The whole list goes along, not
    // only the navigator's dataset, so master and detail changes are handed over together.
    SavePendingDataSets(ChangeLog(), nav ? nav->database() : nullptr, DataSets);
}

// ---------------------------------------------------------------------------------------
// Navigation, find, filter, help

void TfrmBaseBasic::MenuRecordFirstClick()
{
    pressNavigator(::DBNavigator::nbFirst);
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuRecordPriorClick()
{
    pressNavigator(::DBNavigator::nbPrior);
}

void TfrmBaseBasic::MenuRecordNextClick()
{
    pressNavigator(::DBNavigator::nbNext);
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuRecordLastClick()
{
    pressNavigator(::DBNavigator::nbLast);
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuRecordRefreshClick()
{
    pressNavigator(::DBNavigator::nbRefresh);
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuFileCloseClick()
{
    close();
    // close() can be refused, for instance when a save asked for on closing fails. The screen then
    // stays, and its buttons have to match the dataset.
    UpdateButtonStates();
}

void TfrmBaseBasic::cmdExitClick()
{
    close();
}

void TfrmBaseBasic::cmdHelpClick()
{
    showHelp();
}

// Climbs from the focused widget to the screen, because the focus may be in an inner editor of a
// grid or a compound control. An empty answer means that no field was found.
QString TfrmBaseBasic::ActiveFieldName()
{
    for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
        // A grid ends the search even when it has no selected column. An image is passed over
        // instead, and the climb goes on to its parents.
        if (const auto *grid = qobject_cast<DBGrid *>(w)) {
            const Field *f = grid->selectedField();
            return f ? f->fieldName() : QString();
        }
        if (const auto *control = dynamic_cast<DBControl *>(w)) {
            if (!qobject_cast<DBImage *>(w))
                return control->dataField();
        }
    }
    return QString();
}

void TfrmBaseBasic::MenuSearchFindClick()
{
    LocateDialog *locate = wwLocateDialog1();
    locate->setDataSource(DBNavigator->dataSource());
    const QString field = ActiveFieldName();
    // The last search text is kept while the field stays the same, so a second Find offers it
    // again. Moving to another field clears it, as the old text belonged to the other column.
    if (locate->searchField() != field) {
        locate->setFieldValue(QString());
        locate->setSearchField(field);
    }
    locate->execute();
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuSearchSearchAgainClick()
{
    LocateDialog *locate = wwLocateDialog1();
    // Before a first search the focused field is taken. Once there is a search text its field
    // stays, even if the focus has moved to another column.
    if (locate->fieldValue().isEmpty())
        locate->setSearchField(ActiveFieldName());
    locate->findNext();
    UpdateButtonStates();
}

// Starts again from the unfiltered rows each time, so a new filter replaces the former one and
// does not narrow it further.
void TfrmBaseBasic::cmdFilterClick()
{
    Query *q = NavigatorDataSet();
    if (!q)
        return;
    FilterDialog *filter = dlgFilter();
    int before = 0;
    {
        WaitCursor wait;
        filter->setDataSource(DBNavigator->dataSource());
        filter->clearFilter();
        // Closing and opening after the filter is cleared gives the full row count to compare
        // with. The block ends before the dialog opens, so the wait cursor is gone by then.
        q->close();
        q->open();
        LoadFieldCaptions();
        before = q->recordCount();
    }
    filter->execute();
    // The label tells whether rows are missing, not whether a filter was entered: 120 rows cut to
    // 30 show it, while a filter that keeps all 120 does not.
    lblFilter->setVisible(q->active() && q->recordCount() < before);
    // Must follow the label, since UpdateButtonStates looks at it to leave the filter button
    // usable when no rows remain.
    UpdateButtonStates();
}

void TfrmBaseBasic::MenuViewFilterClick()
{
    cmdFilterClick();
}

// ---------------------------------------------------------------------------------------
// Pick lists

bool TfrmBaseBasic::CheckFormPopupsEnabled()
{
    const QString file = GlobalIniFileName();
    // The check is off unless it is asked for: a missing settings file and a missing entry both
    // give false.
    if (file.isEmpty())
        return false;
    return ::IniFile(file).readBool(QStringLiteral("General"), QStringLiteral("CheckFormPopups"), false);
}

// Turns "popTitle" into "edtTitle" and looks that up. Null when there is no such component or it
// is not a widget.
QWidget *TfrmBaseBasic::partnerEdit(const QString &buttonName) const
{
    return qobject_cast<QWidget *>(KESTRUM_UNITY_ID::find(this, QStringLiteral("edt") + KESTRUM_UNITY_ID::suffix(buttonName)));
}

int TfrmBaseBasic::countPickEntry(const QString &listName, const QString &value)
{
    return PickEntryCount(RequireSystemDatabase(aliases::VezozaVU()), listName, value);
}

// The strict check, for screens whose pick lists are locked: a value missing from the list is
// taken out, the user is told and the list opens. An empty value passes, and nothing is checked
// outside an edit.
void TfrmBaseBasic::RequirePickListEntry(QObject *sender)
{
    // Cleared before the tests, so a refusal from an earlier exit does not linger when this one
    // finds nothing wrong.
    PickListCheckFailed = false;
    if (!KESTRUM_UNITY_ID::baseBasicEditing(NavigatorDataSet()))
        return;
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return;
    try {
        const auto *button = qobject_cast<TKOPopUpList *>(
            KESTRUM_UNITY_ID::find(this, QStringLiteral("pop") + KESTRUM_UNITY_ID::suffix(edit->objectName())));
        if (!button)
            return;
        const QString listName = button->Table;
        const QString value = edit->text();
        if (listName.isEmpty() || value.isEmpty() || countPickEntry(listName, value) != 0)
            return;
        // The refused value leaves the field as well as the edit.
        if (auto *dbEdit = qobject_cast<DBEdit *>(edit))
            dbEdit->enterText(QString());
        else
            edit->clear();
        // value was copied before the edit was emptied, so the message can still quote what was
        // refused.
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             MessageHeading(175) + QStringLiteral("v \"") + value + MessageText(175),
                                             DialogService::Question, DialogService::Ok);
        edit->setFocus();
        PickListCheckFailed = true;
        if (auto *exitEdit = qobject_cast<TExitNotifyDBEdit *>(edit))
            exitEdit->keepFocus();
        // Comes after the box is closed and the focus is back, so the list opens over the edit it
        // will fill.
        OpenPickListForEdit(edit->objectName());
    } catch (const std::exception &) {
        // A check that cannot run lets the value stand.
    }
}

// The lenient check: finds the list that applies to the edit and leaves it to OfferNewPickEntry to
// ask about a value it lacks. The list may depend on what is chosen in a master edit.
void TfrmBaseBasic::CheckPickListEntry(QObject *sender)
{
    if (!KESTRUM_UNITY_ID::baseBasicEditing(NavigatorDataSet()))
        return;
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return;
    try {
        const QString buttonName = QStringLiteral("pop") + KESTRUM_UNITY_ID::suffix(edit->objectName());
        QString listName;
        QString master;
        const bool slave = FindSlaveMaster(buttonName, master);
        const QWidget *masterEdit = slave ? partnerEdit(master) : nullptr;
        if (slave && !masterEdit)
            return; // no edit for the master: no check
        const QString masterValue = masterEdit ? KESTRUM_UNITY_ID::baseBasicText(masterEdit) : QString();
        if (!masterValue.isEmpty()) {
            // The list of a dependent button is named after the master's value: popTown under a
            // master edit holding "France" uses "popTown_France". With the master edit empty, the
            // button's own list is used.
            listName = buttonName + QLatin1Char('_') + masterValue;
        } else {
            // No master, or nothing chosen in it: the button's own list.
            const auto *button = qobject_cast<TKOPopUpList *>(KESTRUM_UNITY_ID::find(this, buttonName));
            if (!button)
                return;
            listName = OwnPickListTable(button);
        }
        OfferNewPickEntry(edit, listName, edit->text());
    } catch (const std::exception &) {
        // A check that cannot run lets the value stand.
    }
}

// Asks whether an unknown value shall join the list. Yes stores it; no keeps the focus in the edit
// and opens the list, and unlike RequirePickListEntry it leaves the typed value standing.
void TfrmBaseBasic::OfferNewPickEntry(QWidget *edit, const QString &listName, const QString &value)
{
    if (listName.isEmpty() || value.isEmpty())
        return;
    PickListCheckFailed = false;
    WaitCursor wait;
    if (countPickEntry(listName, value) != 0)
        return;
    // Restored before the question, so the user does not answer it under a wait cursor.
    wait.restore();
    if (AskNumberedQuestion(658)) {
        AddPickEntry(RequireSystemDatabase(aliases::VezozaVU()), listName, value);
    } else {
        PickListCheckFailed = true;
        if (auto *exitEdit = qobject_cast<TExitNotifyDBEdit *>(edit))
            exitEdit->keepFocus();
        OpenPickListForEdit(edit->objectName());
    }
}

// Presses the button as the user would, so its usual click handling runs. An edit without a pick
// button changes nothing.
void TfrmBaseBasic::OpenPickListForEdit(const QString &editName)
{
    if (auto *button = qobject_cast<TKOPopUpList *>(KESTRUM_UNITY_ID::find(this, QStringLiteral("pop") + editName.mid(3))))
        button->click();
}

bool TfrmBaseBasic::FindSlaveMaster(const QString &buttonName, QString &master)
{
    return PickListMaster(RequireSystemDatabase(aliases::VezozaVU()), buttonName, master);
}

// Takes the entry chosen in a pick list into the partner edit and, for a data control, into the
// record. An empty ValueOut or a missing partner leaves both as they are.
void TfrmBaseBasic::CopyPickedValue(TKOPopUpList *sender)
{
    try {
        if (!sender || sender->ValueOut.isEmpty())
            return;
        auto *edit = qobject_cast<QLineEdit *>(partnerEdit(sender->objectName()));
        if (!edit)
            return;
        // Tested first because a line edit cuts a longer text without a word: 12 characters for a
        // limit of 10 are refused as a whole.
        if (sender->ValueOut.size() > edit->maxLength()) {
            // The entry would be cut to what the column holds: refused instead.
            dialogs::showError(DBEdit::tooLongMessage(sender->ValueOut, edit->maxLength()));
            return;
        }
        edit->setText(sender->ValueOut);
        // Text set from code does not count as typing in a line edit, so the field is written
        // directly. A plain edit has no field and gets the text alone.
        if (const auto *control = dynamic_cast<DBControl *>(edit)) {
            if (Query *q = NavigatorDataSet())
                q->fieldByName(control->dataField()).setAsString(sender->ValueOut);
        }
        edit->setFocus();
    } catch (const std::exception &) {
        // The entry is not taken when the record cannot take it (not editing): nothing to say.
    }
}

bool TfrmBaseBasic::RegisterPickButton(const QString &formCaption, const QString &buttonName, const QString &formName,
                                       const QString &fieldNo, const QString &listName)
{
    // A list of one goes through the same registration as a whole screen, and first() takes the
    // answer for that single button.
    return RegisterPickButtons(RequireSystemDatabase(aliases::VezozaVU()), formCaption, formName,
                               {PickButton{buttonName, fieldNo, listName}})
        .first();
}
