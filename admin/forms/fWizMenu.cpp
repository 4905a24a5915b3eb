/*
 * Leads the user through seven pages to define one menu button, and optionally a matching Outlook
 * bar button, then stores the answers as a custom menu row. RunMenuWizard creates the form, fills
 * it by Prepare from the main form's menu, navigation bar and images, shows it, and appends
 * Result() to the local database on Finish. cmdNextClick checks the page being left and
 * menuwizard::NextPage chooses the following one. The trees show placeholder nodes, m_newNode and
 * m_newOutlookNode, where the new buttons would go. m_filling silences the handlers of the tab and
 * position fields while code sets them.
 */
#include "UnityId.h"
#include "fWizMenu.h"

#include "fedtMnu.h"
#include "forms/fpicture.h"
#include "uMenuWizard.h"
#include "uReportGrid.h"

#include "forms/MerovelNav.h"
#include "forms/NavImages.h"
#include "forms/fMainForm.h"

#include "Aliases.h"
#include "Common.h"
#include "Database.h"
#include "IniFile.h"
#include "DialogService.h"
#include "Table.h"
#include "d_DBList.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// A heading is bold and 3 points larger than the label's own font, so 9 points become 12.
QLabel *text(QWidget *parent, const QString &caption, bool heading = false)
{
    auto *label = new QLabel(caption, parent);
    label->setWordWrap(true);
    if (heading) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 3);
        label->setFont(font);
    }
    return label;
}

void yellow(QWidget *widget)
{
    widget->setStyleSheet(QStringLiteral("background: #ffffc0;"));
}

// Takes a message number rather than a text; the wording comes from MessageText.
void inform(int message)
{
    DialogService::instance().messageBox(dialogs::productCaption(), MessageText(message), DialogService::Information, DialogService::Ok);
}

// The place of a node among its siblings, counted from 0. The node must be in a tree, because a
// top-level node is looked up through its tree widget. The casts are needed as Qt's lookups take a
// non-const pointer; they do not change the node.
int positionOf(const QTreeWidgetItem *node)
{
    if (QTreeWidgetItem *parent = node->parent())
        return parent->indexOfChild(const_cast<QTreeWidgetItem *>(node));
    return node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node));
}

// Appends a page to the book and hands its layout back through the reference. Pages are numbered
// in the order of these calls, and that order must agree with the menuwizard::pg constants that
// showPage and cmdNextClick use.
QWidget *wizardPage(QStackedWidget *book, const char *name, QVBoxLayout *&layout)
{
    auto *page = new QWidget(book);
    page->setObjectName(QString::fromLatin1(name));
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    // A plain widget does not paint its palette background unless told to, so the white would not
    // show without this.
    page->setAutoFillBackground(true);
    layout = new QVBoxLayout(page);
    book->addWidget(page);
    return page;
}

} } // namespace KESTRUM_UNITY_ID



TfrmMenuWizard::TfrmMenuWizard(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmMenuWizard"));
    setWindowTitle(QStringLiteral("Menu Wizard"));
    resize(560, 440);
    auto *layout = new QVBoxLayout(ClientArea);
    nbkWizard = widgets::named(new QStackedWidget(ClientArea), "nbkWizard");
    layout->addWidget(nbkWizard, 1);
    // Each wizardPage call points this at the new page's layout, so the widgets of a page must be
    // added before the next page is made.
    QVBoxLayout *page = nullptr;

    // 0 Default
    QWidget *p0 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "Default", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p0, QStringLiteral("Welcome to the Menu Wizard!"), true));
    page->addWidget(KESTRUM_UNITY_ID::text(p0, QStringLiteral("This wizard will help you create new buttons in your menu and in your outlook bar.")));
    page->addWidget(KESTRUM_UNITY_ID::text(
        p0, QStringLiteral("Please press Next to continue.  At any time you can press cancel to leave the wizard.")));
    page->addStretch();

    // 1 Add/replace
    QWidget *p1 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "AddReplace", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p1, QStringLiteral("Menu Buttons"), true));
    page->addWidget(KESTRUM_UNITY_ID::text(p1, QStringLiteral("Do you wish to create a new Button or replace an old Button?")));
    rbNew = widgets::named(new QRadioButton(QStringLiteral("New Button"), p1), "rbNew");
    rbNew->setChecked(true);
    rbReplace = widgets::named(new QRadioButton(QStringLiteral("Replace"), p1), "rbReplace");
    cbxOutlookReplace = widgets::named(new QCheckBox(QStringLiteral("Outlook Button?"), p1), "cbxOutlookReplace");
    cbxOutlookReplace->setEnabled(false);
    cboOutButList = widgets::named(new QComboBox(p1), "cboOutButList");
    cboOutButList->setEnabled(false);
    page->addWidget(rbNew);
    page->addWidget(rbReplace);
    page->addWidget(cbxOutlookReplace);
    page->addWidget(cboOutButList);
    page->addStretch();

    // 2 New Button
    QWidget *p2 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "NewButton", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p2, QStringLiteral("Select Button"), true));
    page->addWidget(KESTRUM_UNITY_ID::text(p2, QStringLiteral("Select the position for the button, right to insert it or a new Sub-Menu.")));
    auto *treeRow = new QHBoxLayout;
    tvwMenu = widgets::named(new QTreeWidget(p2), "tvwMenu");
    tvwMenu->setHeaderHidden(true);
    // Makes the tree send customContextMenuRequested, to which the pop-up menu is connected below.
    tvwMenu->setContextMenuPolicy(Qt::CustomContextMenu);
    treeRow->addWidget(tvwMenu, 1);
    auto *side = new QFormLayout;
    edtLocation = widgets::named(new QLineEdit(p2), "edtLocation");
    edtLocation->setReadOnly(true);
    KESTRUM_UNITY_ID::yellow(edtLocation);
    spMenuPos = widgets::named(new QSpinBox(p2), "spMenuPos");
    // Read-only stops typing; the code still sets the value, and Result() reads it as the button's
    // position.
    spMenuPos->setReadOnly(true);
    spMenuPos->setRange(0, 1000);
    spMenuPos->setButtonSymbols(QAbstractSpinBox::NoButtons);
    KESTRUM_UNITY_ID::yellow(spMenuPos);
    side->addRow(QStringLiteral("Menu"), edtLocation);
    side->addRow(QStringLiteral("Position"), spMenuPos);
    cmdUp = widgets::named(new QPushButton(QStringLiteral("Up"), p2), "cmdUp");
    cmdUp->setToolTip(QStringLiteral("Move field up"));
    cmdDown = widgets::named(new QPushButton(QStringLiteral("Down"), p2), "cmdDown");
    cmdDown->setToolTip(QStringLiteral("Move field down"));
    side->addRow(cmdUp);
    side->addRow(cmdDown);
    treeRow->addLayout(side);
    page->addLayout(treeRow, 1);
    lblTreeHint = widgets::named(KESTRUM_UNITY_ID::text(p2, QStringLiteral("Hint: Right-click over tree view to insert new button")), "lblTreeHint");
    page->addWidget(lblTreeHint);
    popTree = widgets::named(new QMenu(this), "popTree");
    mnuInsert = popTree->addAction(QStringLiteral("&Insert Button"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuSubMenu = popTree->addAction(QStringLiteral("Insert as a &Sub-Menu"));
    mnuSubMenu->setObjectName(QStringLiteral("mnuSubMenu"));

    // 3 OutLook Bar
    QWidget *p3 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "OutLookBar", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p3, QStringLiteral("New Outlook Button"), true));
    cbxOutLook = widgets::named(new QCheckBox(QStringLiteral("Do you wish to create a button on the OutLook Bar?"), p3), "cbxOutLook");
    page->addWidget(cbxOutLook);
    pnlOutlook = widgets::named(new QWidget(p3), "pnlOutlook");
    pnlOutlook->setEnabled(false);
    auto *panel = new QHBoxLayout(pnlOutlook);
    panel->setContentsMargins(0, 0, 0, 0);
    tvwOutlook = widgets::named(new QTreeWidget(pnlOutlook), "tvwOutlook");
    tvwOutlook->setHeaderHidden(true);
    KESTRUM_UNITY_ID::yellow(tvwOutlook);
    panel->addWidget(tvwOutlook, 1);
    auto *barSide = new QFormLayout;
    cboOutLookTabs = widgets::named(new QComboBox(pnlOutlook), "cboOutLookTabs");
    spOutLookPosition = widgets::named(new QSpinBox(pnlOutlook), "spOutLookPosition");
    // A first limit; RefreshOutlookNode narrows it to the number of items on the chosen tab.
    spOutLookPosition->setRange(0, 100);
    barSide->addRow(QStringLiteral("Outlook Bar Tab"), cboOutLookTabs);
    barSide->addRow(QStringLiteral("Position"), spOutLookPosition);
    panel->addLayout(barSide);
    page->addWidget(pnlOutlook, 1);

    // 4 Executable
    QWidget *p4 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "Executable", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p4, QStringLiteral("Program"), true));
    page->addWidget(KESTRUM_UNITY_ID::text(p4, QStringLiteral("Please select the program to run.")));
    auto *files = new QGridLayout;
    rbProgram = widgets::named(new QRadioButton(QStringLiteral("Program"), p4), "rbProgram");
    rbProgram->setChecked(true);
    edtProgram = widgets::named(new QLineEdit(p4), "edtProgram");
    cmdProgram = widgets::named(new QPushButton(QStringLiteral("..."), p4), "cmdProgram");
    rbDll = widgets::named(new QRadioButton(QStringLiteral("Dll (Experts only)"), p4), "rbDll");
    edtDll = widgets::named(new QLineEdit(p4), "edtDll");
    cmdDll = widgets::named(new QPushButton(QStringLiteral("..."), p4), "cmdDll");
    edtDll->setEnabled(false);
    cmdDll->setEnabled(false);
    for (QPushButton *b : {cmdProgram, cmdDll})
        b->setMaximumWidth(32);
    files->addWidget(rbProgram, 0, 0, 1, 2);
    files->addWidget(edtProgram, 1, 0);
    files->addWidget(cmdProgram, 1, 1);
    files->addWidget(rbDll, 2, 0, 1, 2);
    files->addWidget(edtDll, 3, 0);
    files->addWidget(cmdDll, 3, 1);
    page->addLayout(files);
    page->addStretch();

    // 5 Name
    QWidget *p5 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "Name", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p5, QStringLiteral("Name"), true));
    page->addWidget(KESTRUM_UNITY_ID::text(p5, QStringLiteral("Please select a caption for your menu item.")));
    auto *names = new QFormLayout;
    edtCaption = widgets::named(new QLineEdit(p5), "edtCaption");
    names->addRow(QStringLiteral("Menu Caption:"), edtCaption);
    cbxOutlookname = widgets::named(new QCheckBox(QStringLiteral("Have a different caption  for the outlook bar."), p5), "cbxOutlookname");
    names->addRow(cbxOutlookname);
    edtOCaption = widgets::named(new QLineEdit(p5), "edtOCaption");
    edtOCaption->setEnabled(false);
    names->addRow(QStringLiteral("Outlook Caption:"), edtOCaption);
    page->addLayout(names);
    page->addWidget(KESTRUM_UNITY_ID::text(p5, QStringLiteral("Select an Icon for the outlook bar")));
    picOutlook = widgets::named(new QLabel(p5), "picOutlook");
    picOutlook->setFixedSize(40, 40);
    picOutlook->setAlignment(Qt::AlignCenter);
    picOutlook->setFrameShape(QFrame::Box);
    // The property carries the image index that Result() stores; SetIcon replaces it when a
    // picture is set.
    picOutlook->setProperty("Tag", 1);
    // QLabel has no double-click signal, so eventFilter watches for it.
    picOutlook->installEventFilter(this);
    page->addWidget(picOutlook);
    page->addWidget(KESTRUM_UNITY_ID::text(p5, QStringLiteral("Hint: Double click on Icon to change it.")));
    page->addStretch();

    // 6 Finish
    QWidget *p6 = KESTRUM_UNITY_ID::wizardPage(nbkWizard, "Finish", page);
    page->addWidget(KESTRUM_UNITY_ID::text(p6, QStringLiteral("Congratulations!"), true));
    page->addWidget(
        KESTRUM_UNITY_ID::text(p6, QStringLiteral("You have now completed the menu Wizard.  Please click on the Finish button to exit.")));
    page->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBack = NewButton(ClientArea, QStringLiteral("cmdBack"), QStringLiteral("< &Back"));
    cmdNext = NewButton(ClientArea, QStringLiteral("cmdNext"), QStringLiteral("&Next >"));
    // One button serves as Cancel and Finish; showPage changes its caption and cmdCancelClick acts
    // by that caption.
    cmdFinish = NewButton(ClientArea, QStringLiteral("cmdFinish"), TranslateMessage(QStringLiteral("&Cancel")));
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdFinish);
    layout->addLayout(buttons);
    // The base dialog's own buttons give way to the three above, but their base-class handlers
    // still end the dialog.
    cmdok->hide();
    cmdCancel->hide();

    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBackClick(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNextClick(); });
    connect(cmdFinish, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // Going back to New Button also clears the Outlook tick, and its own handler then disables the
    // list of buttons.
    connect(rbReplace, &QRadioButton::toggled, this, [this](bool on) {
        cbxOutlookReplace->setEnabled(on);
        if (!on)
            cbxOutlookReplace->setChecked(false);
    });
    // Replacing an Outlook button implies having one with its own caption, so both later boxes are
    // ticked here. Unticking this one leaves them as they are.
    connect(cbxOutlookReplace, &QCheckBox::toggled, this, [this](bool on) {
        cboOutButList->setEnabled(on);
        if (on) {
            cbxOutLook->setChecked(true);
            cbxOutlookname->setChecked(true);
        }
    });
    // textActivated comes from a choice by the user, so sorting and resetting the list in Prepare
    // does not start ChooseOutlookItem.
    connect(cboOutButList, &QComboBox::textActivated, this, [this](const QString &entry) { ChooseOutlookItem(entry); });
    // A button is inserted only in New mode; in Replace mode a click picks the existing one. The
    // point is given in viewport coordinates, hence the mapping through the viewport.
    connect(tvwMenu, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (rbNew->isChecked())
            popTree->popup(tvwMenu->viewport()->mapToGlobal(at));
    });
    connect(mnuInsert, &QAction::triggered, this, [this] { InsertButtonClick(); });
    connect(mnuSubMenu, &QAction::triggered, this, [this] { InsertSubMenuClick(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUpClick(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDownClick(); });
    connect(tvwMenu, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwMenuClick(node); });
    // Choosing the first tab already rebuilds the placeholder through the handler below, so
    // RefreshOutlookNode is called directly just when the tab does not change here.
    connect(cbxOutLook, &QCheckBox::toggled, this, [this](bool on) {
        pnlOutlook->setEnabled(on);
        if (on && cboOutLookTabs->currentIndex() < 0 && cboOutLookTabs->count() > 0)
            cboOutLookTabs->setCurrentIndex(0);
        else if (on)
            RefreshOutlookNode();
    });
    connect(cboOutLookTabs, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RefreshOutlookNode();
    });
    connect(spOutLookPosition, &QSpinBox::valueChanged, this, [this] {
        if (!m_filling)
            RefreshOutlookNode();
    });
    // The two radio buttons exclude each other, so this one handler switches both pairs of fields.
    // The text in the disabled field is kept but not used by Result().
    connect(rbDll, &QRadioButton::toggled, this, [this](bool on) {
        edtDll->setEnabled(on);
        cmdDll->setEnabled(on);
        edtProgram->setEnabled(!on);
        cmdProgram->setEnabled(!on);
    });
    connect(cmdProgram, &QPushButton::clicked, this, [this] {
        const QString file = DialogService::instance().getOpenFileName(QStringLiteral("Program"), QString(), QStringLiteral("Program (*);;Any File (*)"));
        // An empty name means that no file was chosen, and what was typed before stays.
        if (!file.isEmpty())
            edtProgram->setText(file);
    });
    connect(cmdDll, &QPushButton::clicked, this, [this] {
        const QString file =
            DialogService::instance().getOpenFileName(QStringLiteral("Dll"), QString(), QStringLiteral("Library (*.so);;Any File (*)"));
        if (!file.isEmpty())
            edtDll->setText(file);
    });
    connect(cbxOutlookname, &QCheckBox::toggled, this, [this](bool on) {
        edtOCaption->setEnabled(on);
        // The menu caption is offered as a start, but a caption already entered or taken from a
        // chosen Outlook button is not overwritten.
        if (on && edtOCaption->text().isEmpty())
            edtOCaption->setText(edtCaption->text());
    });

    createForm();
    showPage(menuwizard::pgDefault);
}

// Fills the lists from the main form; null images or navigation leave their part empty. Call it
// once, before the wizard is shown, because tabs, tree and button list are added to and not
// emptied first.
void TfrmMenuWizard::Prepare(const TImageList *largeImages, const TMerovelNav *navigation, const QMenuBar *menu)
{
    // Adding the first entry to an empty combo box makes it current, which would set off
    // RefreshOutlookNode before the tree is complete.
    m_filling = true;
    m_icons.clear();
    if (largeImages) {
        // Takes every second image, so images 0, 2 and 4 become icon positions 0, 1 and 2.
        for (int i = 0; i < largeImages->Count(); i += 2)
            m_icons << largeImages->image(i);
    }
    if (navigation) {
        for (int g = 0; g < navigation->groupCount(); ++g) {
            // Hidden groups are left out of m_groupLists, the tab list and the tree alike, so one
            // index serves all three. If the second of three groups is hidden, index 1 means the
            // third group in each of them.
            if (!navigation->isGroupVisible(g))
                continue;
            const QString group = navigation->groupButton(g)->text();
            TNavItemList *list = navigation->groupList(g);
            m_groupLists << list->objectName();
            cboOutLookTabs->addItem(group);
            auto *root = new QTreeWidgetItem(tvwOutlook, {group});
            for (int i = 0; i < list->navigationItemCount(); ++i) {
                new QTreeWidgetItem(root, {list->navigationItemText(i)});
                cboOutButList->addItem(group + QStringLiteral(" - ") + list->navigationItemText(i));
            }
        }
        // This list may be sorted because its entries are looked up by text. Sorting the tab list
        // would break its match with m_groupLists and the tree.
        cboOutButList->model()->sort(0);
        // Nothing is chosen at first; cmdNextClick relies on the negative index to ask for a
        // button.
        cboOutButList->setCurrentIndex(-1);
        cboOutLookTabs->setCurrentIndex(-1);
    }
    TfrmEdtMnu::FillMenuTree(tvwMenu, menu);
    m_filling = false;
    // With fewer than five icons the picture stays empty and the Tag keeps its first value.
    SetIcon(4);
}

int TfrmMenuWizard::CurrentPage() const
{
    return nbkWizard->currentIndex();
}

void TfrmMenuWizard::showPage(int page)
{
    nbkWizard->setCurrentIndex(page);
    cmdBack->setEnabled(page > menuwizard::pgDefault);
    const bool last = page == menuwizard::pgFinish;
    cmdNext->setEnabled(!last);
    cmdFinish->setText(TranslateMessage(last ? QStringLiteral("&Finish") : QStringLiteral("&Cancel")));
    // Set at each visit, because the user can go back and change between New and Replace.
    if (page == menuwizard::pgNewButton) {
        lblTreeHint->setVisible(rbNew->isChecked());
        cmdUp->setVisible(rbNew->isChecked());
        cmdDown->setVisible(rbNew->isChecked());
    }
}

// Checks just the page being left; a failed check shows its message and stays. Later pages can
// therefore rely on what earlier ones asked for.
void TfrmMenuWizard::cmdNextClick()
{
    const int page = CurrentPage();
    const bool replace = rbReplace->isChecked();
    switch (page) {
    case menuwizard::pgAddReplace:
        if (replace && cbxOutlookReplace->isChecked() && cboOutButList->currentIndex() < 0) {
            KESTRUM_UNITY_ID::inform(795);
            return;
        }
        break;
    case menuwizard::pgNewButton:
        // Replace needs a clicked menu item, New needs an inserted placeholder; having the other
        // one does not count.
        if (!(replace ? m_chosen : m_newNode)) {
            KESTRUM_UNITY_ID::inform(797);
            return;
        }
        break;
    case menuwizard::pgOutlook:
        // The placeholder is missing when no tab is chosen, so this asks for a place on the bar.
        if (cbxOutLook->isChecked() && !m_newOutlookNode) {
            KESTRUM_UNITY_ID::inform(798);
            return;
        }
        break;
    case menuwizard::pgExecutable: {
        const QLineEdit *edit = rbProgram->isChecked() ? edtProgram : edtDll;
        // Spaces alone count as empty. A button without a program is allowed, but only after a
        // Yes.
        if (edit->text().trimmed().isEmpty()
            && DialogService::instance().messageBox(dialogs::productCaption(), MessageText(799), DialogService::Question,
                                                    DialogService::Yes | DialogService::No)
                   != DialogService::Yes)
            return;
        break;
    }
    case menuwizard::pgName:
        if (edtCaption->text().isEmpty()) {
            KESTRUM_UNITY_ID::inform(800);
            return;
        }
        if (cbxOutlookname->isChecked() && edtOCaption->text().isEmpty()) {
            KESTRUM_UNITY_ID::inform(801);
            return;
        }
        break;
    default:
        break;
    }
    // The answer to New or Replace is passed on, so the page order can depend on it; cmdBackClick
    // passes the same answer.
    showPage(menuwizard::NextPage(page, replace));
}

// Going back checks nothing, so a half-filled page can be left this way.
void TfrmMenuWizard::cmdBackClick()
{
    showPage(menuwizard::BackPage(CurrentPage(), rbReplace->isChecked()));
}

void TfrmMenuWizard::cmdCancelClick()
{
    // Both sides come from TranslateMessage, so the comparison also holds in another language. Any
    // caption but Cancel means the last page and accepts; otherwise the user is asked before the
    // answers are dropped.
    if (cmdFinish->text() != TranslateMessage(QStringLiteral("&Cancel"))) {
        TfrmBasDialog::cmdokClick();
        return;
    }
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(789), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        == DialogService::Yes)
        TfrmBasDialog::cmdCancelClick();
}

// Puts the placeholder into the tree, at the top level when parent is null. The caller must have
// deleted the former one, since m_newNode is simply overwritten.
void TfrmMenuWizard::placeNewNode(QTreeWidgetItem *parent, int position)
{
    m_newNode = new QTreeWidgetItem({TranslateMessage(QStringLiteral("New Button"))});
    if (parent)
        parent->insertChild(position, m_newNode);
    else
        tvwMenu->insertTopLevelItem(position, m_newNode);
    tvwMenu->setCurrentItem(m_newNode);
    spMenuPos->setValue(KESTRUM_UNITY_ID::positionOf(m_newNode));
}

void TfrmMenuWizard::InsertButtonClick()
{
    QTreeWidgetItem *selected = tvwMenu->currentItem();
    // The placeholder itself cannot be the reference point, as it is deleted next. This also keeps
    // it from ever getting children.
    if (!selected || selected == m_newNode)
        return;
    // Deleted before the position is taken, because an old placeholder above the selected item
    // shifts it. With the old one at 1 and the selected item at 3, the item moves to 2 and the new
    // node goes in at 2, just before it.
    delete m_newNode;
    m_newNode = nullptr;
    QTreeWidgetItem *parent = selected->parent();
    // An empty location stands for the top level of the menu.
    edtLocation->setText(parent ? TfrmEdtMnu::ComponentName(parent) : QString());
    placeNewNode(parent, KESTRUM_UNITY_ID::positionOf(selected));
}

void TfrmMenuWizard::InsertSubMenuClick()
{
    QTreeWidgetItem *selected = tvwMenu->currentItem();
    if (!selected || selected == m_newNode)
        return;
    delete m_newNode;
    m_newNode = nullptr;
    edtLocation->setText(TfrmEdtMnu::ComponentName(selected));
    // The child count is taken after the deletion, so the new node goes to the end: three children
    // including the old placeholder leave two, and the position is 2.
    placeNewNode(selected, selected->childCount());
    selected->setExpanded(true);
}

void TfrmMenuWizard::cmdUpClick()
{
    QTreeWidgetItem *parent = m_newNode ? m_newNode->parent() : nullptr;
    if (!parent)
        return; // the top level of the menu stays as it is
    // A node already first stays where it is.
    const int at = parent->indexOfChild(m_newNode);
    if (at <= 0)
        return;
    parent->takeChild(at);
    parent->insertChild(at - 1, m_newNode);
    // Taking the node out of the tree can move the selection to another item, so it is selected
    // again.
    tvwMenu->setCurrentItem(m_newNode);
    spMenuPos->setValue(at - 1);
}

void TfrmMenuWizard::cmdDownClick()
{
    QTreeWidgetItem *parent = m_newNode ? m_newNode->parent() : nullptr;
    if (!parent)
        return;
    const int at = parent->indexOfChild(m_newNode);
    if (at >= parent->childCount() - 1)
        return;
    parent->takeChild(at);
    // Taking the node out moves the later ones up, so at + 1 lands behind the next sibling: in A,
    // new, B the node leaves 1 and goes in at 2, giving A, B, new.
    parent->insertChild(at + 1, m_newNode);
    tvwMenu->setCurrentItem(m_newNode);
    spMenuPos->setValue(at + 1);
}

// Works in Replace mode only. Each click fills position, location and caption from the item,
// overwriting a caption typed before.
void TfrmMenuWizard::tvwMenuClick(QTreeWidgetItem *node)
{
    if (!rbReplace->isChecked() || !node)
        return;
    m_chosen = node;
    spMenuPos->setValue(KESTRUM_UNITY_ID::positionOf(node));
    edtLocation->setText(TfrmEdtMnu::ComponentName(node));
    edtCaption->setText(node->text(0));
}

// Splits an entry as Prepare built it: "Reports - Monthly" has its separator at 7, so the group is
// "Reports" and the item, from 10 on, "Monthly". Without a separator the whole entry is the group
// and the item is empty.
void TfrmMenuWizard::ChooseOutlookItem(const QString &entry)
{
    const int split = entry.indexOf(QStringLiteral(" - "));
    const QString group = (split < 0 ? entry : entry.left(split)).trimmed();
    const QString item = split < 0 ? QString() : entry.mid(split + 3).trimmed();
    // Setting tab and position would otherwise rebuild the placeholder for each change.
    m_filling = true;
    const int groupIndex = cboOutLookTabs->findText(group);
    // An unknown group gives -1, which clears the tab and skips the search below.
    cboOutLookTabs->setCurrentIndex(groupIndex);
    if (QTreeWidgetItem *root = groupIndex >= 0 ? tvwOutlook->topLevelItem(groupIndex) : nullptr) {
        for (int i = 0; i < root->childCount(); ++i) {
            // The placeholder is no real button of the bar, so it is passed over.
            if (root->child(i) != m_newOutlookNode && root->child(i)->text(0) == item) {
                // The limit may still be the item count of another tab and would cut the value
                // short, so it is raised first.
                spOutLookPosition->setMaximum(100);
                spOutLookPosition->setValue(i);
                break;
            }
        }
    }
    m_filling = false;
    edtOCaption->setText(item);
}

// Makes the Outlook placeholder anew for the chosen tab and position. Without a tab there is none,
// which cmdNextClick tests.
void TfrmMenuWizard::RefreshOutlookNode()
{
    // Removed first so that childCount below counts the real items only.
    delete m_newOutlookNode;
    m_newOutlookNode = nullptr;
    const int group = cboOutLookTabs->currentIndex();
    QTreeWidgetItem *root = group >= 0 ? tvwOutlook->topLevelItem(group) : nullptr;
    if (!root)
        return;
    const int count = root->childCount();
    // One place past the last item adds the new item at the end.
    m_filling = true;
    // Lowering the limit can change the value and so call this method again; m_filling prevents
    // that. With 5 items and a position of 8 the value drops to 5, and the new item comes last.
    spOutLookPosition->setMaximum(count);
    m_filling = false;
    const int position = spOutLookPosition->value();
    m_newOutlookNode = new QTreeWidgetItem({QStringLiteral("New Outlookbutton")});
    root->insertChild(qMin(position, count), m_newOutlookNode);
    root->setExpanded(true);
    tvwOutlook->setCurrentItem(m_newOutlookNode);
}

// Takes a position in m_icons, not an image index. A position out of range empties the picture and
// leaves the Tag unchanged.
void TfrmMenuWizard::SetIcon(int pickerPosition)
{
    picOutlook->clear();
    if (pickerPosition < 0 || pickerPosition >= m_icons.size())
        return;
    picOutlook->setPixmap(m_icons.at(pickerPosition));
    // Result() needs the image's index in the program's list, so the position is converted before
    // it is kept.
    picOutlook->setProperty("Tag", menuwizard::ImageIndexOfIcon(pickerPosition));
}

// Returns false, with the icon unchanged, when the picker is cancelled or nothing is selected in
// it.
bool TfrmMenuWizard::PickIcon()
{
    // The picker gets a language database only while translation is on, and null otherwise.
    Database *lang = GetLanguageOn() ? &RequireSystemDatabase(aliases::GlobalProd()) : nullptr;
    TfrmPicture picker(lang, LanguageCode, dialogs::productCaption(), [](int n) { return MessageHeading(n) + MessageText(n); }, this);
    picker.setWindowTitle(QStringLiteral("Picture"));
    // Pictures are added in the order of m_icons, so the selected index can go straight to
    // SetIcon.
    for (int i = 0; i < m_icons.size(); ++i)
        picker.AddPicture(QString::number(i), QIcon(m_icons.at(i)), i);
    if (picker.exec() != QDialog::Accepted || picker.SelectedIconIndex() < 0)
        return false;
    SetIcon(picker.SelectedIconIndex());
    return true;
}

bool TfrmMenuWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picOutlook && event->type() == QEvent::MouseButtonDblClick) {
        PickIcon();
        // The double-click is used up here; other events go on to the base class.
        return true;
    }
    return TfrmBasDialog::eventFilter(watched, event);
}

// Collects the answers from the controls without changing them. The menu field means different
// things: for a new button it names the parent, empty at the top level, and for a replacement it
// names the chosen item itself.
CustomMenuRow TfrmMenuWizard::Result() const
{
    CustomMenuRow row;
    row.menu = edtLocation->text();
    row.item = edtCaption->text();
    row.replace = rbReplace->isChecked();
    row.index = spMenuPos->value();
    // Only the chosen kind is filled, even if the other field still holds a text.
    if (rbProgram->isChecked())
        row.exeName = edtProgram->text();
    else
        row.dllName = edtDll->text();
    row.tag = 0;
    row.outlookBar = cbxOutLook->isChecked();
    // Without an Outlook button these fields keep the defaults of the row, whatever the page
    // shows.
    if (row.outlookBar) {
        const int group = cboOutLookTabs->currentIndex();
        // Stores the object name of the group's list, not the caption seen in the tab list; the
        // shared index from Prepare links the two.
        row.outlookList = group >= 0 && group < m_groupLists.size() ? m_groupLists.at(group) : QString();
        row.outlookItem = cbxOutlookname->isChecked() ? edtOCaption->text() : edtCaption->text();
        row.image = picOutlook->property("Tag").toInt();
        row.outlookPosition = spOutLookPosition->value();
    }
    return row;
}

void RunMenuWizard(TfrmMainForm &form)
{
    WaitCursor wait;
    TfrmMenuWizard wizard;
    wizard.Prepare(form.LargeImageList(), form.NavigationBar(), form.menuBar());
    // The wait cursor covers the filling of the lists and must be gone before the user works in
    // the wizard.
    wait.restore();
    if (wizard.showModal() != TfrmBasDialog::mrOk)
        return;
    // Covers the saving alone, after the wizard has closed; an exception while it is being filled
    // or shown goes to the caller.
    try {
        // Each link is tested in turn, so a missing data module or table ends in the message below
        // instead of a null access.
        Database *local = dmLocalDat && dmLocalDat->tblMenu ? dmLocalDat->tblMenu->database() : nullptr;
        if (!local)
            throw std::runtime_error("The machine's menu table is not open.");
        menuwizard::AppendRow(*local, wizard.Result());
        dialogs::showMessage(menuwizard::SavedText(
            IniFile(QStringLiteral("Reraru.Ini")).readBool(QStringLiteral("General"), QStringLiteral("NewMenu"), false)));
    } catch (const std::exception &error) {
        // A database error brings its own message text; any other exception is shown by its
        // what().
        const auto *db = dynamic_cast<const DbError *>(&error);
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             MessageHeading(802) + MessageText(802) + QStringLiteral("\n\r")
                                                 + (db ? db->message() : QString::fromUtf8(error.what())),
                                             DialogService::Critical, DialogService::Ok);
    }
}
