#pragma once

#include "forms/fBasDialog.h"

class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Edit Menu": moves entries of the main menu to the site's "Removed" list (tcomSet) and
// back. The removal takes effect the next time the program starts.
class TfrmEdtMnu : public TfrmBasDialog
{
    Q_OBJECT
public:
    // Lists the visible entries of `menu`.
    explicit TfrmEdtMnu(const QMenuBar *menu, QWidget *parent = nullptr);

    QLabel *lblNote;
    QTabWidget *pgcMenu;
    QWidget *tbsMenu;
    QWidget *tbsRemoved;
    // The captions; each node carries its component name (Qt::UserRole), standing in for
    // the hidden tree of names.
    QTreeWidget *tvwMenu;
    QListWidget *lstRemoved;
    QMenu *popMenu;
    QMenu *popRemoved;
    QPushButton *cmdExit;

    void Delete1Click();
    void Restore1Click();

    static QString ComponentName(const QTreeWidgetItem *node);
    // Fills a tree with the visible entries of the menu, recursively: captions without "&"
    // (a separator as "______"), each node carrying its component name.
    static void FillMenuTree(QTreeWidget *tree, const QMenuBar *menu);

private:
    void fill(const QMenuBar *menu);
};
