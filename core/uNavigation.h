#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The rules of the main window's navigation bar that need no window: the per-user rows of
// TBars (groups) and TButtons (items) in Global-Prod, the copy of the template user's rows,
// and the plan of groups and items that the bar is built from.

// The template user whose rows a new user gets.
inline constexpr const char *NavigationTemplateUser = "DEFAUL";
// The command of a user-defined screen; also the command of a tag without a design item.
inline constexpr const char *CustomScreenCommand = "olbbtnlstCustomItems0Click";
// Image index, Tag of the items FillCustomScreenGroup adds.
inline constexpr int CustomScreenImageIndex = 74;
inline constexpr int CustomScreenTag = 590;
// The Tag of every navigation group button and of the Staff submenus of added groups.
inline constexpr int NavigationGroupTag = 550;

// One row of TBars.
struct NavBarRow
{
    int barNo = 0;
    QString list; // AList: "olbbtnlst" + the group's name
};

// One row of TButtons.
struct NavButtonRow
{
    int barNo = 0;
    QString text;      // AText (English; the key of a user-defined screen)
    QString shownText; // the text in the current language
    int position = 0;
    int imageIndex = 0;
    int tag = 0;
    bool visible = true; // LVisible
};

// One fixed group of the window, in bar order.
struct NavFixedGroup
{
    QString button;  // group button ("olbbtnPersonnel")
    QString caption; // "Personnel"
    int tag = 0;
    QString list;    // item list ("olbbtnlstEmployee")
    QString menu;    // the menu that mirrors the group ("mnuPersonnel")
};
const QList<NavFixedGroup> &NavigationFixedGroups();

// One design navigation item: the catalogue of commands by Tag, and the template rows.
struct NavDesignItem
{
    int barNo = 0;
    QString text;
    int tag = 0;
    int imageIndex = 0;
    bool visible = true;
};
const QList<NavDesignItem> &NavigationDesignItems();

// The text with every character removed that is not an ASCII letter or digit.
QString CleanComponentName(const QString &text);
// AList without its first "olbbtnlst" (any case): the caption of an added group.
QString NavigationGroupCaption(const QString &list);
// "NewMnu" + AList + "111", blanks removed, cleaned: the Staff submenu of an added group.
QString NavigationGroupMenuName(const QString &list);
// The menu of the Staff (or Settings) menu that mirrors group barNo: the fixed groups'
// menus, "NewMnuCustom111" for group 6, the added group's menu named from its TBars row,
// or empty when the user has no such group.
QString NavigationMenuFor(int barNo, const QList<NavBarRow> &bars);

// Copy the template rows to the user (user name stored in upper case); every other
// column is copied as it stands. Return the number of rows copied. Throw DbError.
int SeedUserBars(Database &globalProd, const QString &user);
int SeedUserButtons(Database &globalProd, const QString &user);

// The user's rows (user compared in upper case), seeding them first when there are none.
QList<NavBarRow> ReadUserBars(Database &globalProd, const QString &user);
// Ordered by group and position; shownText from the column AText + languageCode when the
// code is neither empty nor "EN" and the column exists, else AText; a blank cell of the
// language column also gives AText.
QList<NavButtonRow> ReadUserButtons(Database &globalProd, const QString &user, const QString &languageCode);
// aScreenCaption of every user-defined screen (tdvscrn), in caption order.
QStringList ReadCustomScreenCaptions(Database &globalProd);

// An item of the plan.
struct NavPlanItem
{
    QString text;
    int imageIndex = 0;
    int tag = 0;
    bool customScreen = false; // opens the user-defined screen of its text
};

// A group of the plan: the fixed groups first, then those the user's TBars rows add.
struct NavPlanGroup
{
    int barNo = 0;
    QString name;    // item list name (added groups: AList)
    QString caption; // group button caption
    QString menu;    // the mirroring menu
    bool added = false;
    bool visible = true; // the first group always; the others when they have items
    QList<NavPlanItem> items;
};

struct NavigationPlan
{
    QList<NavPlanGroup> groups;
    // Button rows whose group does not exist: left out of the bar.
    QList<NavButtonRow> skipped;
};

// The groups and items the bar shows for the user's rows. Rows beyond the fixed groups add
// groups (in row order); each visible button row becomes an item of its group.
NavigationPlan PlanNavigation(const QList<NavBarRow> &bars, const QList<NavButtonRow> &buttons,
                              const QStringList &customScreenCaptions);
