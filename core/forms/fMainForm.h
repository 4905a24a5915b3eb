#pragma once

#include "MerovelNav.h"
#include "uNavigation.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Database;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TChildLibrary;
class TImageList;
class TzqSetStates;
struct CustomMenuRow;

// The main window of Kestrum ("frmMainForm"): the MDI parent of every screen, with the main
// menu mnuKestrum, the row of tool bars, the navigation bar MerovelNav at the left, the
// status bar stbKestrum and the rights component zqSetStates.
//
// Menu items, tool buttons and navigation items are found by name and carry their security
// function number in the property "Tag"; the rights component enables them by it. Screens
// and commands of the other subsystems register themselves at start (RegisterScreen,
// RegisterCommand) and from then on the same menu item, tool button and navigation item open
// them; an item with no command of its own runs ScreenNotAvailable.
class TfrmMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // A screen's property (bool) asking to open maximised, which a screen sets instead of its
    // window state while it has no parent: setting the state would make its native window, only
    // for the MDI area to destroy it again on adoption.
    static constexpr char OpenMaximisedProperty[] = "openMaximised";
    // A command of the window: a menu item's or tool button's, by its name.
    using Command = std::function<void(TfrmMainForm &form)>;
    // Creates an MDI screen (its objectName is the screen's component name).
    using ScreenFactory = std::function<QWidget *()>;
    // Creates the user-defined employee screen; the window sets its caption afterwards.
    using CustomScreenFactory = std::function<QWidget *(const QString &caption)>;

    // Creates the window and runs FormCreate; errors of FormCreate are shown and the window
    // is still created.
    explicit TfrmMainForm(QWidget *parent = nullptr);
    ~TfrmMainForm() override;

    // --- Registry of the screens and commands of later subsystems -------------------------
    // The command of a menu item or tool button (by its name, e.g. "mnuOpenDatabase",
    // "tbnOpenDB"); it replaces the window's own command of that component.
    static void RegisterCommand(const QString &componentName, const Command &command);
    // How a registered screen opens. Every command first tests a denied navigation item and
    // runs the log-in lock check (olbbtnPersonnelClick) unless its kind says otherwise.
    enum class ScreenKind {
        Record,          // MDI: every other screen but Employee Details closes, an open one stays
        Company,         // as Record, and the rights state is kept in MainFormState first
        ModalCompany,    // shown modally and freed; the state is kept; open screens stay
        EmployeeDetails, // every other screen closes; created only when no screen is left open
        RecordBusy,      // as Record, with the hourglass while it opens (the CV viewer)
        RecordMenuState, // as Record; its menu command (not its navigation item) keeps the state
        YearEnd,         // as ModalCompany, refused (messages 594, 595) while the leave year runs
        MenuOnly,        // as Record, opened by its menu item without the denied-item test
        MenuOnlyNoLockCheck, // as MenuOnly, without the log-in lock check
    };
    // The kind of the screen of a Tag as the main window's screen table has it (Record for a
    // Tag it does not list).
    static ScreenKind DefaultScreenKind(int tag);
    // The screen Tag a menu item opens: its own Tag, except where the design crossed them
    // (the Hay menu items) or shares a screen's Tag with another command (0: no screen).
    static int MenuScreenTag(const QString &menuItemName, int menuTag);
    // The screen opened by the navigation item and menu item with the Tag; without a kind
    // it opens as DefaultScreenKind says.
    static void RegisterScreen(int tag, const QString &screenName, const ScreenFactory &factory,
                               std::optional<ScreenKind> kind = std::nullopt);
    // Whether a year end broken off part-way waits to be finished: its screen then opens
    // although the leave year has not ended (the run already moved it).
    static void RegisterYearEndResumable(const std::function<bool()> &resumable);
    // The user-defined employee screen (one class for every caption of tdvscrn).
    static void RegisterCustomScreen(const CustomScreenFactory &factory);
    // The registered command of a name (empty when none) and the registered screen of a Tag
    // (its name and factory; an empty factory when none).
    static Command RegisteredCommand(const QString &name);
    static QPair<QString, ScreenFactory> RegisteredScreen(int tag);
    // The Tags of every registered screen, in order.
    static QList<int> RegisteredScreenTags();
    // Forgets every registration (tests).
    static void ClearRegistrations();

    // --- Creation and first show ------------------------------------------------------------
    void FormCreate();
    // Runs once, when the window is first shown.
    void FormShow();

    // --- Commands of this window ------------------------------------------------------------
    // A plain information box: the screen or command is not part of the program yet.
    void ScreenNotAvailable(const QString &caption);
    // Closes and frees every MDI child, from the last to the first.
    void CloseAllChildren();
    // The edit tool buttons: on the focused control of the active MDI child; nothing
    // happens without one.
    void tbnCutClick();
    void tbnCopyClick();
    void tbnPasteClick();
    void tbnUndoClick();
    // Whether the user's application lock row "App_Kestrum" in CentralGlobal still carries
    // this run's log-in (CurrentLogin); true without a row. An error is shown and answers false.
    bool IsOwnApplicationLock();
    // The log-in lock check of the group buttons and of every screen command: when the lock
    // is no longer this run's, every screen closes, the rights state becomes 8 and message
    // 623 is shown.
    void olbbtnPersonnelClick();
    // Runs the command of a menu item (what a click does).
    void RunMenuItem(QAction *item);
    // Runs the command of a tool button (what a click does).
    void RunToolButton(QToolButton *button);
    // The sort command of the sort items: ticks and remembers the chosen item, then runs the
    // command registered as "mnuForeNames" (the employee list's sort) when there is one.
    void mnuForeNamesClick(QAction *sender);
    QString CurrentSortItem() const { return m_sortItem; }

    // --- Start completion, employee database and remaining commands (fMainFormCommands.cpp) --
    // The current employee's StaffNo for the commands that pass it (the employee list's).
    using StaffNoProvider = std::function<QString()>;
    static void RegisterCurrentStaffNo(const StaffNoProvider &provider);
    // The one-shot start completion: Employee Details, rights state, overdue training,
    // anniversary reminders, status bar, stale locks and the update check; without an
    // employee database the Open Database command.
    void timLoadTimer();
    // One empty item (no image) at the end of every visible navigation group.
    void Button1Click();
    // Shows the automatic-update window (command "frmAutoUp") when the shared update folder
    // holds a newer update than this machine took.
    void CheckWebUpdateReminder();
    void mnuNewDatabaseClick();
    void mnuOpenDatabaseClick();
    void mnuCloseDatabaseClick();
    bool IsViewRestricted();
    bool IsFunctionAllowed(const QString &securityCode, int function);
    // A command handed to an outside component, by the menu item's or tool button's name;
    // false when the name has none.
    bool RunOutsideCommand(const QString &componentName);
    void tbnOrgChartClick();
    void tbnDiaryClick();
    void mnuAbsrepClick();
    void mnuPrintSetupClick();
    void tbnHelpClick();
    void W1Click();
    void mnuAutoUpdateClick();
    void mnuNewAbsencesClick();
    void MnuTrainManClick();
    // What User Preferences does after its dialog returned OK.
    void AfterUserPreferences(bool resolutionChanged);
    // The site switches of Global.ini that show menu items: [Changes] On the changes report,
    // [Hay] On the job-evaluation items (with their bar buttons and rights rows). Read at the
    // window's creation, and again after System Preferences saved them, when the user's rights
    // are read afresh so that the items shown are usable at once.
    void ApplySiteSwitches();
    void AfterSystemPreferences();
    // Asks whether to close; true allows it.
    bool FormCloseQuery();
    void FormClose();

    // --- Navigation bar ---------------------------------------------------------------------
    void CaptureNavigationHandlers();
    NavigationCommand HandlerForTag(const QString &tagText);
    void BuildNavigationBars();
    void FillCustomScreenGroup();
    // The first navigation item with the Tag, groups and items in order.
    bool FindNavigationItem(int tag, TNavItemList *&list, int &index) const;
    // The screen command of a Tag for a navigation item (list may be null: a menu command
    // that found no item); fromMenu: run by the menu item after it looked for its item.
    void RunScreenCommand(int tag, TNavItemList *list, int index, const QString &caption, bool fromMenu = false);
    // The user-defined screen command (olbbtnlstCustomItems0Click).
    void olbbtnlstCustomItems0Click(TNavItemList *list, int index);
    // Groups added by the last build after the fixed ones.
    static int AddedGroupCount;

    // --- Custom menus and plug-in libraries (fMainFormMenus.cpp) ---------------------------
    // The parts of a Menu table's rows BuildCustomMenus builds.
    enum CustomMenuParts { CustomMenuItems = 1, CustomNavigationItems = 2, CustomMenuAll = 3 };
    // Adds the entries of a Menu table (site: Global-Prod's, run by the site commands;
    // otherwise the machine's) to the menu and the navigation bar, or gives existing items
    // their action. An error of a row shows its text and the next row follows.
    void BuildCustomMenus(Database *table, bool site, int parts = CustomMenuAll);
    // The commands of the custom entries: the navigation variants take the item's list and
    // index, the menu variants the menu item; the machine's table, or the site's.
    void RunCustomMenuItem(TNavItemList *list, int index);
    void RunCustomMenuCommand(QAction *sender);
    void RunSiteCustomMenuItem(TNavItemList *list, int index);
    void RunSiteCustomMenuCommand(QAction *sender);
    // The child-window plug-in library the window holds (at most one is loaded).
    TChildLibrary &ChildLibrary() const { return *m_childLibrary; }
    // The current employee's StaffNo (RegisterCurrentStaffNo's provider; empty without one).
    static QString CurrentStaffNo();

    // --- Tool-bar management (fMainFormBars.cpp) -------------------------------------------
    // "&ToolBar Management ...": ManageToolbars for the logged-in user, then the default cursor.
    void mnuToolBarManagementClick();
    // Lets the user arrange a user's bars and buttons in the bar manager library
    // "Crandor.OutlookBar", waits until its editor window has closed and reloads the rights.
    void ManageToolbars(const QString &userName);
    // The window class of the bar manager's editor, compared without regard to case.
    static bool IsToolbarManagerWindow(const QWidget *window);

    // --- Helpers ------------------------------------------------------------------------------
    bool IsAdministrator();
    // Size from Reraru.Ini [Resolution] Width (800) and Height (600), widened (as far as the
    // screen allows) to the width the status bar's panels need, centred on the screen.
    void ApplyWindowResolution();
    // Writes a status-bar panel by its name ("pnlDatabase", "pnlGroup", ...).
    void SetPanelText(const QString &panelName, const QString &text);
    QString PanelText(const QString &panelName) const;

    QMdiArea *MDIArea() const { return m_mdiArea; }
    TzqSetStates *Rights() const { return m_zqSetStates; }
    TMerovelNav *NavigationBar() const { return m_nav; }
    TImageList *LargeImageList() const { return m_largeImageList; }
    TImageList *ToolbarImageList() const { return m_imgToolbar; }
    QMenu *MenuByName(const QString &name) const;
    QAction *MenuItemByName(const QString &name) const;
    // The help file of the program (set by FormCreate).
    QString HelpFile() const { return m_helpFile; }
    // The user's security code (LoadUserRights).
    QString SecurityCode;

signals:
    // The start-completion timer timLoad fired (enabled by the first show).
    void startCompletion();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // F1 that no screen took: the help of the main window, as "Help Contents and Index".
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createMenus();
    void createToolBars();
    void createStatusBar();
    void createNavigationBar();
    void showFormShowStepError(const std::exception &e);
    void placeMenuItems(const QString &user, const QList<NavBarRow> &bars, const QList<NavButtonRow> &buttons);
    void updateStaffSubmenus();
    QMenu *parentMenuOf(QAction *action) const;
    QMenu *ensureStaffMenu(const QString &name, const QString &caption);
    void removeSiteComponents();
    void runEditAction(const char *slot);
    // The window's own commands of this file (fMainFormCommands.cpp); false when the name
    // is not one of them or a registered command replaces it.
    // The commands whose guard (rights, closing other screens) runs before their registered
    // command, whichever route starts them.
    bool runGuardedCommand(const QString &name, QAction *menuItem);
    bool runOwnCommand(const QString &name, QAction *menuItem);
    void runDialogCommand(const QString &name, const QString &caption);
    void closeChildrenExcept(const QStringList &names);
    void switchToNoDatabase();
    // An open database without employees: state 4, with the Open Database tool button usable
    // whatever the user's rights.
    void switchToEmptyDatabase();
    // Employee Details has gone while the database has no employees (the last one deleted):
    // the state of such a database, so that its menu and navigation items open it again.
    void employeeDetailsClosed();
    // Shows a created screen as an MDI child, freed when it closes: maximised when the screen
    // asks for it, else at its design size as far as the MDI area allows.
    void openMdiChild(QWidget *screen);
    // Custom menus (fMainFormMenus.cpp).
    void buildCustomMenuRow(const CustomMenuRow &row, bool site, int parts);
    void placeCustomNavigationItem(const CustomMenuRow &row, bool site);
    void openEmployeeDetailsFor(TNavItemList *list, int index, QAction *menuItem);
    void runCustomEntry(bool site, TNavItemList *list, int index, QAction *menuItem);

    QMdiArea *m_mdiArea = nullptr;
    TMerovelNav *m_nav = nullptr;
    TzqSetStates *m_zqSetStates = nullptr;
    TImageList *m_largeImageList = nullptr;
    TImageList *m_compImageList = nullptr;
    TImageList *m_imgToolbar = nullptr;
    TImageList *m_menuImageList = nullptr;
    QMenu *m_popTranslate = nullptr;
    QTimer *m_timLoad = nullptr;
    QTimer *m_clock = nullptr;
    QString m_helpFile;
    // The user-defined screens' captions as the start's FillCustomScreenGroup read them, for the
    // first BuildNavigationBars of the same start (later rebuilds read the table again).
    std::optional<QStringList> m_startCustomScreens;
    QString m_sortItem;
    bool m_shown = false;
    // Tag texts and their commands, one entry per captured item plus an empty last one.
    QStringList m_handlerTags;
    QList<NavigationCommand> m_handlerCommands;
    std::unique_ptr<TChildLibrary> m_childLibrary;
};
