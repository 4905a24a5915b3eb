#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Database;
class Query;

// Rights state of the main window (the mask CurrentState): which kind of work is possible.
enum RightsState : int {
    StateEmployeesPresent = 1, // an employee database is open and holds employees
    StateNoDatabase = 2,       // no employee database is open
    StateEmptyDatabase = 4,    // an employee database is open and has no employees
    StateEditing = 8,          // a screen is adding or editing a record
    StateAlways = 15,          // the state code of a function usable in every state
};

// The two general functions that no control carries; only their denials matter.
inline constexpr int ChangeLabelCaptionsFunction = 50000;
inline constexpr int ChangePickListsFunction = 50010;

// One loaded catalogue row of the current product for the current user.
struct StateEntry
{
    int iID = 0;        // function number (the Tag of the controls it governs)
    int iStateCode = 0; // state mask; an empty column reads as 0
    bool Allowed = false; // the user has no denial of iID
};

// One item of the main menu as the catalogue rebuild sees it (the widget layer builds
// this tree from the real menu bar).
struct SecurityMenuItem
{
    int tag = 0;
    QString caption; // with its "&" accelerators
    bool visible = true;
    // The state code a new catalogue row of this item gets; 0 means the default: always
    // usable for an item that opens a submenu, usable with employees present otherwise.
    int stateCode = 0;
    QList<SecurityMenuItem> children;
};

// The rights component of the main window: the product's security-function catalogue
// (TSecFns), the user's denials (tSecAcc) and the program state decide which controls
// are usable. The main window owns it under the name "zqSetStates"; screens reach it
// through the main window's name, never through a reference.
class TzqSetStates : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int CurrentState READ CurrentState WRITE SetCurrentState)
    Q_PROPERTY(QString UserCode READ UserCode WRITE SetUserCode)
    Q_PROPERTY(QString System READ System WRITE SetSystem)

public:
    explicit TzqSetStates(QObject *owner = nullptr);
    ~TzqSetStates() override;

    // Assignment only stores the value; the caller calls ApplyStates afterwards.
    int CurrentState() const { return m_currentState; }
    void SetCurrentState(int state) { m_currentState = state; }
    QString UserCode() const { return m_userCode; }
    void SetUserCode(const QString &code) { m_userCode = code; }
    // Product whose catalogue rows are loaded (compared ignoring case); empty loads all.
    QString System() const { return m_system; }
    void SetSystem(const QString &system) { m_system = system; }

    // Rebuilds the list from CentralGlobal: the registered connection when there is one,
    // else a private connection made by the connection rule of the central database.
    // Errors (DbError) reach the caller.
    void LoadStates();
    void LoadStates(Database &central);
    const QList<StateEntry> &States() const { return m_states; }

    // The first entry of the number decides; a number without a catalogue row is not
    // allowed. Usable when not denied and (state code AND CurrentState) = CurrentState.
    bool IsAllowed(int tag) const;
    static bool IsAllowed(const StateEntry &entry, int currentState);

    // Enables and disables the owner's controls. This layer knows no controls: it tells
    // listeners (statesApplied); the widget layer's subclass walks the owner's widgets.
    virtual void ApplyStates();

signals:
    void statesApplied();

private:
    int m_currentState = 0;
    QString m_userCode;
    QString m_system;
    QList<StateEntry> m_states;
};

// --- Catalogue rebuild from the main menu ------------------------------------------------

// Called before each top-level item: its position (from 0), the count and its caption as the
// menu shows it ("&Settings" gives "Settings"), for the progress window's label.
using SecurityRebuildProgress = std::function<void(int index, int count, const QString &caption)>;

// The product's catalogue state codes by function number (rows written "Kestrum" in any
// case, with a state code), so a rebuild can keep them.
QHash<int, int> CatalogueStateCodes(Database &central);

// Writes the catalogue rows of the main menu into TSecFns of the central database, in one
// transaction: with deleteFirst the product's rows are removed first. A function keeps the
// state code it had; a new one gets the code its menu item needs. Items that are hidden get
// no row (their visible children do). Ends with AddGeneralSecurityFunctions.
void RebuildSecurityFunctions(Database &central, const QList<SecurityMenuItem> &mainMenu, bool deleteFirst,
                              const SecurityRebuildProgress &progress = {});
// Adds the rows 50000 "Change Label Captions" and 50010 "Change Pick Lists" (section
// "General", no state code) when missing; errors are ignored.
void AddGeneralSecurityFunctions(Database &central);
// "Employee &Details..." -> "Employee Details": "&" and "." removed, trimmed.
QString CleanMenuCaption(const QString &caption);
// A menu caption as the menu shows it: each "&" that marks the access key removed, "&&" shown
// as "&" ("Holiday && &Absence" gives "Holiday & Absence").
QString MenuCaptionAsShown(const QString &caption);
// The state code a new row of the item gets (see SecurityMenuItem::stateCode).
int NeededStateCode(const SecurityMenuItem &item);

// The check the main window runs while it is created: when Global.ini [Program]
// CheckZelquor (default true) is set, rebuilds the catalogue (deleting first when
// CheckZelquorDelete, default true) and then writes CheckZelquorDelete = 1 and
// CheckZelquor = 0. Returns whether the rebuild ran.
bool RunSecurityCatalogueCheck(Database &central, const QList<SecurityMenuItem> &mainMenu,
                               const SecurityRebuildProgress &progress = {});

// --- The user's rights, read once when the main window is created ----------------------

// Clears PickListsLocked, LabelCaptionsLocked and DefaultCurrency, reads the user's
// security code (GetUserSecurityCode), sets PickListsLocked / LabelCaptionsLocked from the
// user's denials of 50010 / 50000 (codes compared ignoring case), DefaultCurrency from the
// TCurrncy row marked default (Vezoza-VU), the parameter tsSecurityCode of the table and
// field rights queries when given, and rights.UserCode. Returns the security code.
QString LoadUserRights(TzqSetStates &rights, Query *qrySecTbl = nullptr, Query *qrySecFld = nullptr);
