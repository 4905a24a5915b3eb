#pragma once

#include "forms/fBasDialog.h"

#include "uCustomMenus.h"

#include <QList>
#include <QPixmap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TImageList;
class TMerovelNav;
class TfrmMainForm;

// "Menu Wizard": collects one entry of the machine's own menu (a new menu item, optionally
// with a navigation item, or a take-over of an existing one) in seven pages. The main window
// prepares it (Prepare) and stores its result (Result) when it closes with OK.
class TfrmMenuWizard : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmMenuWizard(QWidget *parent = nullptr);

    // The icons (the large list's even positions), the visible navigation groups and the
    // visible entries of the main menu.
    void Prepare(const TImageList *largeImages, const TMerovelNav *navigation, const QMenuBar *menu);
    // The Menu row the pages describe.
    CustomMenuRow Result() const;

    QStackedWidget *nbkWizard;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdFinish;
    // Page 1
    QRadioButton *rbNew;
    QRadioButton *rbReplace;
    QCheckBox *cbxOutlookReplace;
    QComboBox *cboOutButList;
    // Page 2: captions; each node carries its component name (Qt::UserRole).
    QTreeWidget *tvwMenu;
    QMenu *popTree;
    QAction *mnuInsert;
    QAction *mnuSubMenu;
    QLabel *lblTreeHint;
    QLineEdit *edtLocation;
    QSpinBox *spMenuPos;
    QPushButton *cmdUp;
    QPushButton *cmdDown;
    // Page 3
    QCheckBox *cbxOutLook;
    QWidget *pnlOutlook;
    QTreeWidget *tvwOutlook;
    QComboBox *cboOutLookTabs;
    QSpinBox *spOutLookPosition;
    // Page 4
    QRadioButton *rbProgram;
    QLineEdit *edtProgram;
    QPushButton *cmdProgram;
    QRadioButton *rbDll;
    QLineEdit *edtDll;
    QPushButton *cmdDll;
    // Page 5
    QLineEdit *edtCaption;
    QCheckBox *cbxOutlookname;
    QLineEdit *edtOCaption;
    QLabel *picOutlook;

    int CurrentPage() const;
    void cmdNextClick();
    void cmdBackClick();
    void cmdCancelClick() override;
    void InsertButtonClick();
    void InsertSubMenuClick();
    void cmdUpClick();
    void cmdDownClick();
    void tvwMenuClick(QTreeWidgetItem *node);
    void ChooseOutlookItem(const QString &entry);
    void RefreshOutlookNode();
    // Shows the icon at a position of the picker's list; its main-list index goes to the tag.
    void SetIcon(int pickerPosition);
    // The picture picker; true when an icon was chosen.
    bool PickIcon();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int page);
    void placeNewNode(QTreeWidgetItem *parent, int position);
    void positionChanged();

    QList<QPixmap> m_icons;
    QStringList m_groupLists;
    QTreeWidgetItem *m_newNode = nullptr;
    QTreeWidgetItem *m_chosen = nullptr;
    QTreeWidgetItem *m_newOutlookNode = nullptr;
    bool m_filling = false;
};

// "Add Menu Items...": prepares the wizard from the main window, shows it and appends its
// row to the machine's Menu table (message 803; an error shows 802 with the error's text).
void RunMenuWizard(TfrmMainForm &form);
