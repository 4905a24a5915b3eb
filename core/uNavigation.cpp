/*
 * Turns a user's stored navigation rows into the groups and items that the bar shows. ReadUserBars
 * and ReadUserButtons fetch the rows from TBars and TButtons, first copying the template user's
 * rows when the user has none, and ReadCustomScreenCaptions fetches the names of the user-defined
 * screens. PlanNavigation takes these three results and touches no database itself, so the reads
 * must come first. A group's number is its place in the plan counted from 1, and the table of
 * fixed groups supplies the first six. The naming functions derive captions and menu names from a
 * list name, so that the plan and NavigationMenuFor arrive at the same menu name.
 */
#include "uNavigation.h"

#include "Database.h"
#include "UnityId.h"

#include <QVariantMap>

#include <algorithm>

// The order of the entries is part of the data: entry i is group i + 1, both in NavigationMenuFor
// and in PlanNavigation. PlanNavigation also takes the last entry as the Custom group, so a new
// fixed group must go before it, and that shifts the numbers that stored button rows refer to.
const QList<NavFixedGroup> &NavigationFixedGroups()
{
    static const QList<NavFixedGroup> groups = {
        {QStringLiteral("olbbtnPersonnel"), QStringLiteral("Personnel"), 550, QStringLiteral("olbbtnlstEmployee"), QStringLiteral("mnuPersonnel")},
        {QStringLiteral("olbbthEmployment"), QStringLiteral("Employment"), 551, QStringLiteral("olbbtnlstHistory"), QStringLiteral("mnuEmployment")},
        {QStringLiteral("olbbtnTracking"), QStringLiteral("Tracking"), 552, QStringLiteral("olbbtnlstTracking"), QStringLiteral("mnuTracking")},
        {QStringLiteral("olbbtnRecruit"), QStringLiteral("Recruitment"), 553, QStringLiteral("olbbtnlstRecruitment"), QStringLiteral("mnuRecruitment")},
        {QStringLiteral("olbbtnCompany"), QStringLiteral("Company"), 554, QStringLiteral("olbbtnlstCompany"), QStringLiteral("mnuCompany")},
        {QStringLiteral("olbbtnCustom"), QStringLiteral("Custom"), 550, QStringLiteral("olbbtnlstCustom"), QStringLiteral("NewMnuCustom111")},
    };
    return groups;
}

// A text is no key here: "Attached Documents" stands in group 2 with tag 680 and in group 5 with
// tag 310. Image indexes may repeat too, while the tags in this list all differ. Group 6 has no
// entry, as its items come from the user's rows and the user-defined screens.
const QList<NavDesignItem> &NavigationDesignItems()
{
    // The same rows as the template user's TButtons rows of a new site.
    static const QList<NavDesignItem> items = {
    {1, QStringLiteral("Bank Details"), 560, 0, true},
    {1, QStringLiteral("Education Details"), 570, 2, true},
    {1, QStringLiteral("Emergency Contacts"), 580, 4, true},
    {1, QStringLiteral("Employee Details"), 590, 6, true},
    {1, QStringLiteral("Employment Details"), 600, 8, true},
    {1, QStringLiteral("Family Details"), 610, 10, true},
    {1, QStringLiteral("Images"), 620, 12, true},
    {1, QStringLiteral("Private Car"), 630, 14, true},
    {1, QStringLiteral("Professional Mem."), 640, 16, true},
    {1, QStringLiteral("Skills"), 650, 18, true},
    {1, QStringLiteral("Aux Empl Details"), 1111, 20, true},
    {2, QStringLiteral("Accident"), 660, 22, true},
    {2, QStringLiteral("Appraisal"), 670, 24, true},
    {2, QStringLiteral("Attached Documents"), 680, 26, true},
    {2, QStringLiteral("Benefit Details"), 690, 28, true},
    {2, QStringLiteral("Disciplinary"), 700, 30, true},
    {2, QStringLiteral("Holiday + Absence"), 710, 32, true},
    {2, QStringLiteral("Industrial Action"), 730, 34, true},
    {2, QStringLiteral("Lateness"), 740, 36, true},
    {2, QStringLiteral("Medical"), 750, 38, true},
    {2, QStringLiteral("Pay Details"), 760, 40, true},
    {2, QStringLiteral("Time Sheets"), 770, 42, true},
    {2, QStringLiteral("Training History"), 780, 44, true},
    {2, QStringLiteral("Training Planner"), 781, 46, true},
    {2, QStringLiteral("Union Record"), 790, 48, true},
    {2, QStringLiteral("Vaccination History"), 800, 50, true},
    // The quick absence entry and the manual holiday allowances: their menu items are hidden.
    {2, QStringLiteral("H + A Batch Entry"), 711, 32, true},
    {2, QStringLiteral("Holiday Allowances"), 249, 32, true},
    {3, QStringLiteral("Allowances"), 1120, 52, true},
    {3, QStringLiteral("Career"), 810, 54, true},
    {3, QStringLiteral("Company Car Use"), 820, 56, true},
    {3, QStringLiteral("Correspondence"), 830, 58, true},
    {3, QStringLiteral("Exit Interview"), 840, 60, true},
    {3, QStringLiteral("Expenses"), 1130, 62, true},
    {3, QStringLiteral("Notes"), 850, 64, true},
    {3, QStringLiteral("Manager"), 860, 66, true},
    {3, QStringLiteral("Subordinates"), 861, 68, true},
    {4, QStringLiteral("Aptitude History"), 880, 70, true},
    {4, QStringLiteral("CV Viewer"), 890, 72, true},
    {4, QStringLiteral("Interview History"), 900, 76, true},
    {4, QStringLiteral("Recruitment Progress"), 910, 78, true},
    {4, QStringLiteral("Reference History"), 920, 80, true},
    {5, QStringLiteral("Attached Documents"), 310, 82, true},
    {5, QStringLiteral("Cars"), 320, 84, true},
    {5, QStringLiteral("EOY Maintenance"), 330, 86, true},
    {5, QStringLiteral("Exchange Rates"), 371, 88, true},
    {5, QStringLiteral("Holiday Exceptions"), 332, 90, true},
    {5, QStringLiteral("Holiday Schemes"), 335, 92, true},
    {5, QStringLiteral("Holiday Settings"), 337, 94, true},
    {5, QStringLiteral("Information"), 340, 96, true},
    {5, QStringLiteral("Logo"), 350, 98, true},
    {5, QStringLiteral("Pay Periods"), 360, 100, true},
    {5, QStringLiteral("Pay Scales"), 370, 102, true},
    {5, QStringLiteral("Training Courses"), 321, 104, true},
    {5, QStringLiteral("Training Overdue"), 322, 106, true},
    {5, QStringLiteral("Cmp. Allowances"), 1100, 108, true},
    {5, QStringLiteral("Cmp. Expenses"), 1110, 110, true},
    {5, QStringLiteral("Work Templates"), 379, 112, false},
    // The time-and-attendance commands, hidden until a user shows them on a bar.
    {5, QStringLiteral("Employee Week"), 7000, 112, false},
    {5, QStringLiteral("Pay Codes"), 7045, 112, false},
    {5, QStringLiteral("Cost Codes"), 7046, 112, false},
    {5, QStringLiteral("Cost Centres"), 7047, 112, false},
    {5, QStringLiteral("Payroll Export"), 7050, 112, false},
    {5, QStringLiteral("Employee Templates"), 7001, 112, false},
    {5, QStringLiteral("Supervisor Sheet"), 7021, 112, false},
    {5, QStringLiteral("Clock Access"), 7022, 112, false},
    {5, QStringLiteral("Pay Sheets"), 7034, 112, false},
    // The employee wizard's scheme view: its menu item is hidden until a user shows this item.
    {5, QStringLiteral("Employee Schemes"), 1150, 6, false},
    };
    return items;
}

// Accented letters are dropped rather than converted, since only the ASCII ranges pass: "Café 2"
// gives "Caf2". A text without any ASCII letter or digit gives an empty string.
QString CleanComponentName(const QString &text)
{
    QString clean;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            clean.append(c);
    }
    return clean;
}

QString NavigationGroupCaption(const QString &list)
{
    QString caption = list;
    const int at = int(caption.indexOf(QLatin1String("olbbtnlst"), 0, Qt::CaseInsensitive));
    // 9 is the length of "olbbtnlst", so "olbbtnlstProjects" becomes "Projects". A list name
    // without that part is its own caption.
    if (at >= 0)
        caption.remove(at, 9);
    return caption;
}

// The list name keeps its "olbbtnlst" here, unlike in the caption: "olbbtnlstSite Safety" gives
// "NewMnuolbbtnlstSiteSafety111".
QString NavigationGroupMenuName(const QString &list)
{
    QString name = list + QStringLiteral("111");
    name.remove(QLatin1Char(' '));
    return CleanComponentName(QStringLiteral("NewMnu") + name.trimmed());
}

// The fixed groups are answered by place alone, so their menus are found even when the bars list
// is empty. Only higher numbers are looked up by the barNo stored in the rows, and the first match
// wins.
QString NavigationMenuFor(int barNo, const QList<NavBarRow> &bars)
{
    const QList<NavFixedGroup> &fixed = NavigationFixedGroups();
    if (barNo >= 1 && barNo <= fixed.size())
        return fixed.at(barNo - 1).menu;
    for (const NavBarRow &bar : bars) {
        if (bar.barNo == barNo)
            return NavigationGroupMenuName(bar.list);
    }
    return {};
}

namespace { namespace KESTRUM_UNITY_ID {

// Copies by column name as the result reports it, so a column added to the table is carried along
// without a change here. The table name goes into the SQL as plain text and must come from the
// code, as it does in both callers. Nothing here looks for rows the user already has; the two
// readers call it only after finding none.
int seedTable(Database &db, const QString &table, const QString &user)
{
    // The column is upper-cased in the query, so the template name it is compared with must itself
    // be in upper case.
    const ResultSet rows = db.select(QStringLiteral("select * from ") + table + QStringLiteral(" where upper(AUser) = :templateUser"),
                                     {{QStringLiteral("templateUser"), QString::fromLatin1(NavigationTemplateUser)}});
    const int columns = rows.record.count();
    QStringList names, holders;
    for (int c = 0; c < columns; ++c) {
        names << rows.record.fieldName(c);
        holders << QStringLiteral(":p%1").arg(c);
    }
    // Placeholders are numbered by column, which keeps them independent of the column names. For
    // columns AUser, IBarNo and AList the statement ends in "(AUser, IBarNo, AList) values (:p0,
    // :p1, :p2)".
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(table, names.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")));
    if (rows.rows.isEmpty())
        return 0;
    QList<QVariantMap> valueSets;
    for (const QVariantList &row : rows.rows) {
        QVariantMap values;
        for (int c = 0; c < columns; ++c) {
            // Only the owner changes in the copy. It is stored in upper case, the form in which
            // the readers look the user up.
            const bool isUser = names.at(c).compare(QLatin1String("AUser"), Qt::CaseInsensitive) == 0;
            values.insert(QStringLiteral("p%1").arg(c), isUser ? QVariant(user.toUpper()) : row.value(c));
        }
        valueSets << values;
    }
    // The user's copy is made whole or not at all: a part would stand for the whole at the
    // next start.
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    // An exception here leaves the function before the commit is reached.
    db.executeEach(insert, valueSets);
    guard.commit();
    return int(rows.rows.size());
}

// Only the word TRUE in any case counts, with blanks around it ignored. A null or empty cell, or
// the number 1, reads as false, so such a button row is hidden.
bool isTrue(const QVariant &value)
{
    return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} } // namespace KESTRUM_UNITY_ID

int SeedUserBars(Database &globalProd, const QString &user)
{
    return KESTRUM_UNITY_ID::seedTable(globalProd, QStringLiteral("TBars"), user);
}

int SeedUserButtons(Database &globalProd, const QString &user)
{
    return KESTRUM_UNITY_ID::seedTable(globalProd, QStringLiteral("TButtons"), user);
}

// The order by IBarNo matters beyond looks: PlanNavigation lets the first six rows stand for the
// fixed groups and adds a group for each later one.
QList<NavBarRow> ReadUserBars(Database &globalProd, const QString &user)
{
    const QString sql = QStringLiteral("Select * from TBars where upper(auser) = :auser order by Ibarno");
    const QVariantMap params{{QStringLiteral("auser"), user.toUpper()}};
    ResultSet rows = globalProd.select(sql, params);
    // When the template user has no rows either, the second select is empty as well and the result
    // is an empty list. PlanNavigation still makes the fixed groups from that.
    if (rows.isEmpty()) {
        SeedUserBars(globalProd, user);
        rows = globalProd.select(sql, params);
    }
    QList<NavBarRow> bars;
    const int barNo = rows.columnIndex(QStringLiteral("IBarNo"));
    const int list = rows.columnIndex(QStringLiteral("AList"));
    for (const QVariantList &row : rows.rows)
        bars.append({row.value(barNo).toInt(), row.value(list).toString().trimmed()});
    return bars;
}

// Both the English and the shown text are kept, because PlanNavigation recognises user-defined
// screens by the English one. The sort in the query settles the order of items within a group, as
// the plan appends rows as they come and does not look at position.
QList<NavButtonRow> ReadUserButtons(Database &globalProd, const QString &user, const QString &languageCode)
{
    const QString sql = QStringLiteral("select * from TButtons where upper(aUser) = :AUser order by IBarNo, IPosition");
    const QVariantMap params{{QStringLiteral("AUser"), user.toUpper()}};
    ResultSet rows = globalProd.select(sql, params);
    if (rows.isEmpty()) {
        SeedUserButtons(globalProd, user);
        rows = globalProd.select(sql, params);
    }
    const int text = rows.columnIndex(QStringLiteral("AText"));
    int shown = text;
    const QString code = languageCode.trimmed().toUpper();
    if (!code.isEmpty() && code != QLatin1String("EN")) {
        // A code such as " de " is trimmed and upper-cased first and so selects the column
        // ATextDE. If the table has no such column, the index stays on AText.
        const int translated = rows.columnIndex(QStringLiteral("AText") + code);
        if (translated >= 0)
            shown = translated;
    }
    const int barNo = rows.columnIndex(QStringLiteral("IBarNo"));
    const int position = rows.columnIndex(QStringLiteral("IPosition"));
    const int image = rows.columnIndex(QStringLiteral("IImageIndex"));
    const int tag = rows.columnIndex(QStringLiteral("ITag"));
    const int visible = rows.columnIndex(QStringLiteral("LVisible"));
    QList<NavButtonRow> buttons;
    for (const QVariantList &row : rows.rows) {
        NavButtonRow button;
        button.barNo = row.value(barNo).toInt();
        button.text = row.value(text).toString().trimmed();
        button.shownText = row.value(shown).toString().trimmed();
        // A site that translated only some items: the others keep their English text, as
        // field captions do, rather than show an icon without a name.
        if (button.shownText.isEmpty())
            button.shownText = button.text;
        button.position = row.value(position).toInt();
        button.imageIndex = row.value(image).toInt();
        button.tag = row.value(tag).toInt();
        button.visible = KESTRUM_UNITY_ID::isTrue(row.value(visible));
        buttons.append(button);
    }
    return buttons;
}

// The captions are trimmed just as the button texts are, since PlanNavigation compares the two and
// a stray blank would keep them from matching.
QStringList ReadCustomScreenCaptions(Database &globalProd)
{
    QStringList captions;
    if (!globalProd.tableExists(QStringLiteral("tdvscrn")))
        return captions; // a site without user-defined screens
    const ResultSet rows = globalProd.select(QStringLiteral("select * from tdvscrn order by aScreenCaption"));
    const int caption = rows.columnIndex(QStringLiteral("aScreenCaption"));
    for (const QVariantList &row : rows.rows)
        captions << row.value(caption).toString().trimmed();
    return captions;
}

// Works in passes that depend on each other: all groups must exist before button rows are placed
// by number, and visibility can be settled only once the last item is in.
NavigationPlan PlanNavigation(const QList<NavBarRow> &bars, const QList<NavButtonRow> &buttons,
                              const QStringList &customScreenCaptions)
{
    NavigationPlan plan;
    const QList<NavFixedGroup> &fixed = NavigationFixedGroups();
    for (int i = 0; i < fixed.size(); ++i) {
        NavPlanGroup group;
        group.barNo = i + 1;
        group.name = fixed.at(i).list;
        group.caption = fixed.at(i).caption;
        group.menu = fixed.at(i).menu;
        plan.groups.append(group);
    }
    // Rows beyond the fixed groups add groups, in row order.
    for (int i = int(fixed.size()); i < bars.size(); ++i) {
        NavPlanGroup group;
        // The number follows from the place, not from the row's stored barNo: the seventh row, at
        // index 6, becomes group 7.
        group.barNo = int(plan.groups.size()) + 1;
        group.name = bars.at(i).list;
        group.caption = NavigationGroupCaption(bars.at(i).list);
        group.menu = NavigationGroupMenuName(bars.at(i).list);
        group.added = true;
        plan.groups.append(group);
    }
    for (const NavButtonRow &button : buttons) {
        // This test comes before the one for visibility, so hidden rows of an absent group are
        // reported in skipped too. With six groups, a row for group 7 lands there; with a seventh
        // TBars row it goes to index 6.
        if (button.barNo < 1 || button.barNo > plan.groups.size()) {
            plan.skipped.append(button); // no such group: the row is left out
            continue;
        }
        if (!button.visible)
            continue;
        NavPlanItem item;
        item.text = button.shownText;
        item.imageIndex = button.imageIndex;
        item.tag = button.tag;
        // The comparison uses the English text, so a translated item still counts as a
        // user-defined screen.
        item.customScreen = customScreenCaptions.contains(button.text, Qt::CaseInsensitive);
        plan.groups[button.barNo - 1].items.append(item);
    }
    // A user-defined screen that no row of the user names is an item of the Custom group, so
    // that the group shows whenever the screens table has rows (a hidden row keeps it out).
    const int custom = int(fixed.size()) - 1;
    for (const QString &caption : customScreenCaptions) {
        // Searches the button rows rather than the planned items, so a hidden or skipped row also
        // counts as naming the screen.
        const bool named = std::any_of(buttons.cbegin(), buttons.cend(), [&caption](const NavButtonRow &b) {
            return b.text.compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (named || custom >= plan.groups.size())
            continue;
        NavPlanItem item;
        item.text = caption;
        item.imageIndex = CustomScreenImageIndex;
        // This tag, 590, is also that of "Employee Details" among the design items, so the
        // customScreen flag is what tells the two apart.
        item.tag = CustomScreenTag;
        item.customScreen = true;
        plan.groups[custom].items.append(item);
    }
    // Starts at 1 because the first group keeps its default of visible even without items. Added
    // groups are hidden when empty, just like the fixed ones.
    for (int i = 1; i < plan.groups.size(); ++i)
        plan.groups[i].visible = !plan.groups.at(i).items.isEmpty();
    return plan;
}
