#pragma once

#include "zqSetStatesUi.h"

#include <QList>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <QWidget>
#include <functional>

class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class TImageList;
class TNavItemList;

// The command a navigation item runs: it receives its list and its index.
using NavigationCommand = std::function<void(TNavItemList *list, int index)>;

// The item list of one navigation group: large icons with their captions, one column.
// Each item carries a Tag (its security function), an image index into the window's large
// image list (odd: the greyed copy of a denied item) and its command.
// The list keeps its items itself; the list view that shows them (its rows, and so their
// pictures) is made when the list is first shown or the view is asked for: a group that the
// user has not opened costs no view.
class TNavItemList : public QWidget, public NavigationItemList
{
    Q_OBJECT
public:
    explicit TNavItemList(const QString &name, QWidget *parent = nullptr);

    // The view that shows the items, made at the first call.
    QListWidget *view();
    bool hasView() const { return m_view != nullptr; }

    void setImageList(const TImageList *images);
    // Appends an item; returns its index.
    int addNavigationItem(const QString &text, int imageIndex, int tag, const NavigationCommand &command);
    // Inserts an item before the item at the position; at the end when the position lies
    // beyond the list (or is negative). Returns its index.
    int insertNavigationItem(int position, const QString &text, int imageIndex, int tag, const NavigationCommand &command);
    // Gives the item another command.
    void setItemCommand(int index, const NavigationCommand &command);
    void clearItems();
    NavigationCommand itemCommand(int index) const;
    // Runs the item's command (what a click does).
    void clickItem(int index);
    int count() const { return int(m_items.size()); }

    int navigationItemCount() const override;
    int navigationItemTag(int index) const override;
    int navigationItemImageIndex(int index) const override;
    void setNavigationItemImageIndex(int index, int imageIndex) override;
    QString navigationItemText(int index) const override;
    void setNavigationItemText(int index, const QString &text) override;

    void setVisible(bool visible) override;

private:
    struct Entry
    {
        QString text;
        int imageIndex = 0;
        int tag = 0;
        NavigationCommand command;
    };
    QListWidgetItem *makeRow(const Entry &entry) const;
    void showImage(QListWidgetItem *row, int imageIndex) const;

    QListWidget *m_view = nullptr;
    const TImageList *m_images = nullptr;
    QList<Entry> m_items;
};

// The navigation bar: a column of group buttons; the open group shows its item list below
// its button, like a tool box.
class TMerovelNav : public QWidget
{
    Q_OBJECT
public:
    explicit TMerovelNav(QWidget *parent = nullptr);

    void setImageList(const TImageList *images);

    int groupCount() const { return int(m_groups.size()); }
    QToolButton *groupButton(int index) const;
    TNavItemList *groupList(int index) const;
    // The group whose item list has the name; -1 when none.
    int groupOfList(const QString &listName) const;
    // Adds a group at the end; returns its index.
    int addGroup(const QString &buttonName, const QString &caption, int tag, const QString &listName);
    // Removes and frees the group.
    void removeGroup(int index);
    // Shows or hides a group's button (a hidden group is never open).
    void setGroupVisible(int index, bool visible);
    bool isGroupVisible(int index) const;

    void openGroup(int index);
    int openGroupIndex() const { return m_open; }

signals:
    // A group button was clicked (after the group opened).
    void groupClicked(int index);

private:
    struct Group
    {
        QToolButton *button = nullptr;
        TNavItemList *list = nullptr;
        bool visible = true;
    };
    void relayout();

    QVBoxLayout *m_layout = nullptr;
    QSpacerItem *m_rest = nullptr; // last in the layout
    const TImageList *m_images = nullptr;
    QList<Group> m_groups;
    int m_open = -1;
};
