/*
 * Holds the page order of the menu wizard, the text shown after saving, the icon numbering, and
 * the insert and delete on the Menu table. The page functions depend only on their arguments, so
 * the caller keeps the current page and the replace choice and must pass the same choice in both
 * directions for Back to retrace Next.
 */
#include "uMenuWizard.h"

#include "Database.h"
#include "uCustomMenus.h"
#include "uMessages.h"

namespace menuwizard {

// With the enum's values, a new entry runs 0, 1, 2, 3, 4, 5, 6 and a take-over runs 0, 1, 2, 4, 6.
// The finish page answers itself, so the result never runs past it from a valid page.
int NextPage(int page, bool replace)
{
    switch (page) {
    case pgNewButton:
        return replace ? pgExecutable : pgOutlook;
    case pgExecutable:
        return replace ? pgFinish : pgName;
    case pgFinish:
        return pgFinish;
    default:
        return page + 1;
    }
}

int BackPage(int page, bool replace)
{
    // Undoes the two jumps of a take-over: 6 goes back to 4 and 4 to 2. The subtraction relies on
    // the order of the Page values, so a page inserted among them changes where it lands.
    if (replace && (page == pgExecutable || page == pgFinish))
        return page - 2;
    return page > pgDefault ? page - 1 : pgDefault;
}

QString SavedText(bool machineEntriesShown)
{
    if (machineEntriesShown)
        return MessageText(803);
    return MessageText(803) + QStringLiteral("\n\nThis computer shows the entries made here once \"This computer's own "
                                             "menu entries\" is ticked in Settings, Site Switches.");
}

int ImageIndexOfIcon(int pickerPosition)
{
    // Position 3 of the picker is image 6; a negative position, meaning no choice, becomes -1.
    return pickerPosition < 0 ? -1 : 2 * pickerPosition;
}

void AppendRow(Database &db, const CustomMenuRow &row)
{
    // The flags go into the table as the words TRUE and FALSE, not as database booleans.
    const auto logical = [](bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    db.execute(QStringLiteral("insert into Menu (AMenu, Aitem, lreplace, IIndex, AExeName, AdllName, Itag, LOutlookBar, AoutLookBar, "
                              "AoutLookItem, IImage, iOutLookPos) values (:menu, :item, :replace, :idx, :exe, :dll, :tag, :outlook, "
                              ":list, :outlookItem, :image, :pos)"),
               {{QStringLiteral("menu"), row.menu},
                {QStringLiteral("item"), row.item},
                {QStringLiteral("replace"), logical(row.replace)},
                {QStringLiteral("idx"), row.index},
                {QStringLiteral("exe"), row.exeName},
                {QStringLiteral("dll"), row.dllName},
                {QStringLiteral("tag"), row.tag},
                {QStringLiteral("outlook"), logical(row.outlookBar)},
                {QStringLiteral("list"), row.outlookList},
                {QStringLiteral("outlookItem"), row.outlookItem},
                {QStringLiteral("image"), row.image},
                {QStringLiteral("pos"), row.outlookPosition}});
}

// Rows alike in all four values go together, so the answer can be more than 1. A NULL position
// counts as 0 and a NULL text as empty.
int DeleteRow(Database &db, const Listed &row)
{
    // Bound as text, never NULL, so that the comparisons with the coalesced columns hold.
    const auto text = [](const QString &value) { return value.isEmpty() ? QStringLiteral("") : value; };
    // The table has no key: a row is known by what the window shows of it and its place.
    return db.execute(QStringLiteral("delete from Menu where coalesce(AMenu, '') = :menu and coalesce(Aitem, '') = :item and "
                                     "coalesce(AoutLookItem, '') = :outlook and coalesce(IIndex, 0) = :idx"),
                      {{QStringLiteral("menu"), text(row.menu)},
                       {QStringLiteral("item"), text(row.item)},
                       {QStringLiteral("outlook"), text(row.outlookItem)},
                       {QStringLiteral("idx"), row.index}});
}

} // namespace menuwizard
