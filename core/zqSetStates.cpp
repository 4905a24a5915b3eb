/*
 * Keeps a user's access rights in step with the main menu and the program state. A rebuild walks
 * the menu tree and writes one TSecFns row per visible, tagged item, keeping the state codes
 * already stored. For a session, LoadUserRights fetches the security code and hands it to the
 * rights component, LoadStates then joins the catalogue with that user's denials in memory, and
 * IsAllowed answers from that list without touching the database. The user code, and the system if
 * one is wanted, must be set before LoadStates, because the setters alone reload nothing.
 */
#include "zqSetStates.h"

#include "Aliases.h"
#include "Common.h"
#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "RowWriter.h"
#include "UnityId.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QSet>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

// The spelling written to new rows. SQL compares it ignoring case, but the C++ comparisons are
// exact, which is how a row spelt this way is told from one spelt "KESTRUM".
const QString kRightsProduct = QStringLiteral("Kestrum");

// Turns name and value pairs into a map that serves both as SQL parameters ("sys" fills :sys) and
// as column values for the row writer. A name given twice keeps its last value.
QVariantMap rightsParams(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[name, value] : values)
        map.insert(QLatin1String(name), value);
    return map;
}

// The row of the product for a function: prefers the one spelled "Kestrum" exactly.
struct RightsCatalogueRow
{
    bool found = false;
    QString system;
};

// The product's rows of the catalogue, read in one statement and kept up to date with the
// inserts made through it: a rebuild of a menu of a hundred items would otherwise ask for
// each item's row and for the general functions after each item.
class RightsRows
{
public:
    // Keeps one spelling per function number. The first row read is taken, and a later one
    // replaces it only when spelt exactly "Kestrum": rows "KESTRUM" 12 and "Kestrum" 12 give
    // "Kestrum" in either order.
    explicit RightsRows(Database &central)
    {
        const ResultSet rs = central.select(QStringLiteral("SELECT ASYSTEM, IID FROM TSecFns WHERE upper(ASYSTEM) = upper(:sys)"),
                                            rightsParams({{"sys", kRightsProduct}}));
        for (const QVariantList &row : rs.rows) {
            const QString system = row.at(0).toString();
            const int id = row.at(1).toInt();
            // The row spelt as the product is preferred.
            if (!m_systems.contains(id) || system == kRightsProduct)
                m_systems.insert(id, system);
        }
    }
    RightsCatalogueRow find(int id) const
    {
        const auto it = m_systems.constFind(id);
        return it == m_systems.constEnd() ? RightsCatalogueRow{} : RightsCatalogueRow{true, *it};
    }
    // Must follow every insert made during a rebuild. Otherwise a second menu item with the same
    // number would be inserted again instead of updated.
    void inserted(int id) { m_systems.insert(id, kRightsProduct); }

private:
    QHash<int, QString> m_systems;
};

// Does nothing when any spelling of the product already has the number, so an existing row keeps
// its description and state code. The number is marked as known only after the insert succeeded;
// if execute throws, it stays missing and can be tried again.
void insertGeneralFunction(Database &central, int id, const QString &description, const QString &userModified,
                           RightsRows &known)
{
    if (known.find(id).found)
        return;
    central.execute(QStringLiteral("INSERT INTO TSecFns (ASYSTEM, ASECTION, ADESC, IID, ISTATECODE, LUSERMOD) "
                                   "VALUES (:sys, :section, :descr, :id, NULL, :usermod)"),
                    rightsParams({{"sys", kRightsProduct},
                                  {"section", QStringLiteral("General")},
                                  {"descr", description},
                                  {"id", id},
                                  {"usermod", userModified}}));
    known.inserted(id);
}

void addGeneralFunctions(Database &central, const QString &userModified, RightsRows &known)
{
    insertGeneralFunction(central, ChangeLabelCaptionsFunction, QStringLiteral("Change Label Captions"), userModified, known);
    insertGeneralFunction(central, ChangePickListsFunction, QStringLiteral("Change Pick Lists"), userModified, known);
}

// Catalogues one item and, first, its children. parentSection is the section its parent
// hands down (empty for a top-level item); keptCodes the codes read before the rebuild.
void catalogueMenuItem(Database &central, const SecurityMenuItem &item, const QString &parentSection,
                       const QHash<int, int> &keptCodes, RightsRows &known);

} } // namespace KESTRUM_UNITY_ID

// --- TzqSetStates ------------------------------------------------------------------------

TzqSetStates::TzqSetStates(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("zqSetStates"));
}

TzqSetStates::~TzqSetStates() = default;

// A registered connection is used only while it is connected; one that is registered but closed
// leads to the private connection below.
void TzqSetStates::LoadStates()
{
    if (Database *central = SystemDatabase(aliases::CentralGlobal()); central && central->connected()) {
        LoadStates(*central);
        return;
    }
    // A private connection to the central database, made by the same rule as CentralGlobal.
    const ConnectionParams p = BuildConnectionParams(ReadConnectionSettings()).centralGlobal;
    Database db;
    db.setDatabaseName(aliases::ZqSetDb());
    db.setDriverName(p.driver);
    db.setParams(p.params);
    db.setLoginPrompt(false);
    db.open();
    LoadStates(db);
    db.close();
}

// Builds the new list aside and swaps it in at the end, so an error in either select leaves the
// previous list in place.
void TzqSetStates::LoadStates(Database &central)
{
    // Denials are collected first, as a set, so that each catalogue row needs only a lookup. A
    // function is allowed unless a denial names it; the denial rows carry no product, so a number
    // is denied under whichever product is loaded.
    QSet<int> denied;
    const ResultSet denials = central.select(QStringLiteral("SELECT IID FROM tSecAcc WHERE upper(CUserCode) = upper(:code)"),
                                             KESTRUM_UNITY_ID::rightsParams({{"code", m_userCode}}));
    for (const QVariantList &row : denials.rows)
        denied.insert(row.at(0).toInt());

    const ResultSet catalogue =
        m_system.isEmpty()
            ? central.select(QStringLiteral("SELECT IID, ISTATECODE FROM TSecFns"))
            : central.select(QStringLiteral("SELECT IID, ISTATECODE FROM TSecFns WHERE upper(ASYSTEM) = upper(:sys)"),
                             KESTRUM_UNITY_ID::rightsParams({{"sys", m_system}}));
    QList<StateEntry> states;
    states.reserve(catalogue.rows.size());
    for (const QVariantList &row : catalogue.rows) {
        StateEntry entry;
        entry.iID = row.at(0).toInt();
        // A NULL code becomes 0, which shares no bit with a state: such an entry passes IsAllowed
        // only while the current state is 0.
        entry.iStateCode = row.at(1).isNull() ? 0 : row.at(1).toInt();
        entry.Allowed = !denied.contains(entry.iID);
        states.append(entry);
    }
    m_states = std::move(states);
}

// Every bit of the current state must be in the entry's code. With state 9 (employees present 1 +
// editing 8), code 1 gives 1 & 9 = 1, not 9, so the function is off; code 15 gives 9 and it is on.
// State 0 lets through everything that is not denied.
bool TzqSetStates::IsAllowed(const StateEntry &entry, int currentState)
{
    return entry.Allowed && (entry.iStateCode & currentState) == currentState;
}

// Stops at the first entry with the number, even when that one refuses and a later one would
// allow. This matters when an empty System has loaded several products that share numbers.
bool TzqSetStates::IsAllowed(int tag) const
{
    for (const StateEntry &entry : m_states) {
        if (entry.iID == tag)
            return IsAllowed(entry, m_currentState);
    }
    return false;
}

// Changes no control itself. Call it after LoadStates or a new current state, or listeners go on
// showing the old rights.
void TzqSetStates::ApplyStates()
{
    emit statesApplied();
}

// --- Catalogue rebuild -----------------------------------------------------------------

QString CleanMenuCaption(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    text.remove(QLatin1Char('.'));
    return text.trimmed();
}

QString MenuCaptionAsShown(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    // Stepping over the marker and appending the next character in the same pass keeps that
    // character from being read as a marker itself: in "A&&B" the second "&" is copied, giving
    // "A&B". A lone "&" at the very end has nothing to mark and is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // the character after the marker is shown (a second "&" included)
        else if (caption.at(i) == QLatin1Char('&'))
            continue;
        text += caption.at(i);
    }
    return text;
}

// Without a positive code of its own, an item with children gets 15 and a leaf gets 1. A submenu
// given 1 would be shut when no database is open, and its usable items would be out of reach.
int NeededStateCode(const SecurityMenuItem &item)
{
    if (item.stateCode > 0)
        return item.stateCode;
    // A submenu only opens its items, each governed by its own row.
    return item.children.isEmpty() ? int(StateEmployeesPresent) : int(StateAlways);
}

QHash<int, int> CatalogueStateCodes(Database &central)
{
    QHash<int, int> codes;
    const ResultSet rs = central.select(QStringLiteral("SELECT ASYSTEM, IID, ISTATECODE FROM TSecFns "
                                                       "WHERE upper(ASYSTEM) = upper(:sys) AND ISTATECODE IS NOT NULL"),
                                        KESTRUM_UNITY_ID::rightsParams({{"sys", KESTRUM_UNITY_ID::kRightsProduct}}));
    // Numbers whose code came from an exactly spelt row. Such a row overrides another spelling,
    // but a second exact row does not override the first: "KESTRUM" 1, "Kestrum" 15, "Kestrum" 4
    // gives 15.
    QSet<int> exact;
    for (const QVariantList &row : rs.rows) {
        const int id = row.at(1).toInt();
        const bool isExact = row.at(0).toString() == KESTRUM_UNITY_ID::kRightsProduct;
        if (!codes.contains(id) || (isExact && !exact.contains(id)))
            codes.insert(id, row.at(2).toInt());
        if (isExact)
            exact.insert(id);
    }
    return codes;
}

// Children inherit the topmost captioned ancestor as their section: under "&Employee", both
// "Details" and an item inside "Details" are stored in section "Employee". Below an item without a
// caption each child starts a section of its own.
void KESTRUM_UNITY_ID::catalogueMenuItem(Database &central, const SecurityMenuItem &item, const QString &parentSection,
                                         const QHash<int, int> &keptCodes, RightsRows &known)
{
    // A parent with an empty caption is the root: the walk up stops there.
    const QString ownSection = parentSection.isEmpty() ? item.caption : parentSection;
    const QString sectionForChildren = item.caption.isEmpty() ? QString() : ownSection;
    for (const SecurityMenuItem &child : item.children)
        catalogueMenuItem(central, child, sectionForChildren, keptCodes, known);

    // Comes after the loop over the children on purpose: an item that is hidden or has no number
    // gets no row, yet its children are still catalogued.
    if (item.tag == 0 || !item.visible)
        return;
    // Tests for presence rather than for a positive value, so a stored code of 0 is kept too and
    // not replaced by the default.
    const int stateCode = keptCodes.contains(item.tag) ? keptCodes.value(item.tag) : NeededStateCode(item);
    QVariantMap values = KESTRUM_UNITY_ID::rightsParams({{"ASYSTEM", KESTRUM_UNITY_ID::kRightsProduct},
                                                         {"ASECTION", CleanMenuCaption(ownSection)},
                                                         {"ADESC", CleanMenuCaption(item.caption)},
                                                         {"LUSERMOD", QStringLiteral("TRUE")},
                                                         {"ISTATECODE", stateCode}});
    // The product's row as found (its own spelling preferred) takes the values.
    const KESTRUM_UNITY_ID::RightsCatalogueRow existing = known.find(item.tag);
    // The row is looked up by the spelling it was stored with, while the new values set ASYSTEM to
    // "Kestrum". An update therefore also brings the spelling into line.
    if (existing.found) {
        rows::updateRow(central, QStringLiteral("TSecFns"),
                        KESTRUM_UNITY_ID::rightsParams({{"ASYSTEM", existing.system}, {"IID", item.tag}}), values);
    } else {
        values.insert(QStringLiteral("IID"), item.tag);
        rows::insertRow(central, QStringLiteral("TSecFns"), values);
        known.inserted(item.tag);
    }
    KESTRUM_UNITY_ID::addGeneralFunctions(central, QStringLiteral("TRUE"), known);
}

// Reads the catalogue afresh and gives each insert its own try block, so a failure with one
// function does not stop the other. No DbError leaves here, and a rebuild can still commit.
void AddGeneralSecurityFunctions(Database &central)
{
    std::optional<KESTRUM_UNITY_ID::RightsRows> known;
    try {
        known.emplace(central);
    } catch (const DbError &) {
        return; // an unreadable catalogue gets nothing; the next rebuild tries again
    }
    for (const auto &[id, description] : {std::pair{ChangeLabelCaptionsFunction, "Change Label Captions"},
                                          std::pair{ChangePickListsFunction, "Change Pick Lists"}}) {
        try {
            KESTRUM_UNITY_ID::insertGeneralFunction(central, id, QLatin1String(description), QStringLiteral("True"), *known);
        } catch (const DbError &) {
            // A failed insert of a general function is ignored; the next rebuild tries again.
        }
    }
}

// Kept codes are only applied to numbers met again in the menu; after a delete, a function that
// has left the menu is not written back.
void RebuildSecurityFunctions(Database &central, const QList<SecurityMenuItem> &mainMenu, bool deleteFirst,
                              const SecurityRebuildProgress &progress)
{
    // Codes are read before anything is deleted, so the site's state codes survive.
    const QHash<int, int> keptCodes = CatalogueStateCodes(central);
    TransactionGuard transaction(central);
    if (deleteFirst) {
        try {
            central.execute(QStringLiteral("DELETE FROM TSecFns WHERE upper(ASYSTEM) = upper(:sys)"),
                            KESTRUM_UNITY_ID::rightsParams({{"sys", KESTRUM_UNITY_ID::kRightsProduct}}));
        } catch (const DbError &) {
            // The delete only tidies; the rows are written again below in any case.
        }
    }
    // Must be read after the delete. Rows that are gone are then inserted, and rows that remain,
    // because deleteFirst was off or the delete failed, are updated.
    KESTRUM_UNITY_ID::RightsRows known(central);
    for (int i = 0; i < mainMenu.size(); ++i) {
        if (progress)
            progress(i, int(mainMenu.size()), MenuCaptionAsShown(mainMenu.at(i).caption));
        KESTRUM_UNITY_ID::catalogueMenuItem(central, mainMenu.at(i), QString(), keptCodes, known);
    }
    AddGeneralSecurityFunctions(central);
    // Reached only when every item was written; an error from an item leaves the function before
    // the commit.
    transaction.commit();
}

bool RunSecurityCatalogueCheck(Database &central, const QList<SecurityMenuItem> &mainMenu, const SecurityRebuildProgress &progress)
{
    IniFile global(GlobalIniFileName());
    if (!global.readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true))
        return false;
    RebuildSecurityFunctions(central, mainMenu, global.readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquorDelete"), true),
                             progress);
    // The flags are written only after the rebuild has returned. If it throws, CheckZelquor stays
    // set and the next call rebuilds again.
    global.writeBool(QStringLiteral("Program"), QStringLiteral("CheckZelquorDelete"), true);
    global.writeBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), false);
    return true;
}

// --- The user's rights ---------------------------------------------------------------------

QString LoadUserRights(TzqSetStates &rights, Query *qrySecTbl, Query *qrySecFld)
{
    PickListsLocked = false;
    LabelCaptionsLocked = false;
    DefaultCurrency.clear();

    const QString code = GetUserSecurityCode();
    if (!code.isEmpty()) {
        const ResultSet denials = RequireSystemDatabase(aliases::CentralGlobal())
                                      .select(QStringLiteral("SELECT IID FROM tSecAcc WHERE upper(CUserCode) = upper(:code)"),
                                              KESTRUM_UNITY_ID::rightsParams({{"code", code}}));
        for (const QVariantList &row : denials.rows) {
            const int id = row.at(0).toInt();
            // Each lock is combined with its earlier value, so a later row for another function
            // cannot clear it.
            PickListsLocked = PickListsLocked || id == ChangePickListsFunction;
            LabelCaptionsLocked = LabelCaptionsLocked || id == ChangeLabelCaptionsFunction;
        }
    }

    const ResultSet currencies = RequireSystemDatabase(aliases::VezozaVU())
                                     .select(QStringLiteral("SELECT ACurrency, LDEFAULT FROM TCurrncy"));
    // The first row marked TRUE wins, ignoring case and surrounding blanks. With no such row
    // DefaultCurrency stays empty.
    for (int i = 0; i < currencies.rows.size(); ++i) {
        if (currencies.value(i, QStringLiteral("LDEFAULT")).toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            DefaultCurrency = currencies.value(i, QStringLiteral("ACurrency")).toString();
            break;
        }
    }

    for (Query *query : {qrySecTbl, qrySecFld}) {
        if (query)
            query->paramByName(QStringLiteral("tsSecurityCode")).setValue(code);
    }
    // Only stores the code; the list of states follows at the next LoadStates.
    rights.SetUserCode(code);
    return code;
}
