/*
 * Lets a user rearrange the buttons of their own toolbars and add, delete or restore bars.
 * FormShow reads the denied functions, then the bars, then the buttons of the first bar. Moving
 * rows, ticks and icons change only the rows in lstComponents; SaveButtons stores them when
 * another bar is chosen, before buttons change bars, and on closing. CurrentBarNo and
 * CurrentButtonIndex carry the current place between handlers, and m_selectingBar keeps the form's
 * own row changes from being taken for the user's. Database work runs mostly through guarded,
 * which shows a failure as a message.
 */
#include "fManage.h"

#include "UnityId.h"
#include "WaitCursor.h"
#include "fChangeBar.h"
#include "fpicture.h"

#include "d_Global.h"
#include "dHelp.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "WidgetFactory.h"
#include "forms/fTranslate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Item data role under which column 0 keeps the row's index into imgIcons. The index is stored
// because it cannot be recovered from the drawn icon when ListedButtons collects the rows for
// saving.
constexpr int IconRole = Qt::UserRole;

} } // namespace KESTRUM_UNITY_ID

TfrmManage::TfrmManage(crandor::TdmGlobal &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmManage"));
    setWindowTitle(QStringLiteral(" - Outlook Bar Manager"));
    // The form deletes itself once a close is accepted, so it must be created with new and a
    // pointer to it is dead afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The title bar is asked for without a close button; closeEvent also refuses a close that does
    // not come from btnClose.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lstToolBars = new QListWidget(this);
    lstToolBars->setObjectName(QStringLiteral("lstToolBars"));
    lstToolBars->setSelectionMode(QAbstractItemView::SingleSelection);
    // A bar chosen by the user, with the mouse or the keys; rows the form selects itself
    // (selectBar) are not the user's choice.
    connect(lstToolBars, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_selectingBar)
            lstToolBarsClick(row);
    });

    lstComponents = new QTreeWidget(this);
    lstComponents->setObjectName(QStringLiteral("lstComponents"));
    lstComponents->setColumnCount(2);
    lstComponents->setHeaderLabels({QStringLiteral("Components"), QStringLiteral("Restricted")});
    lstComponents->header()->setStretchLastSection(false);
    lstComponents->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstComponents->setColumnWidth(1, 70);
    lstComponents->setRootIsDecorated(false);
    lstComponents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstComponents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstComponents->setIconSize(QSize(16, 16));
    lstComponents->setContextMenuPolicy(Qt::CustomContextMenu);
    // Selection and current row can change separately in extended selection mode, so both signals
    // lead to the same handler; running it twice does no harm.
    connect(lstComponents, &QTreeWidget::itemSelectionChanged, this, &TfrmManage::lstComponentsSelectItem);
    connect(lstComponents, &QTreeWidget::currentItemChanged, this, &TfrmManage::lstComponentsSelectItem);

    cmdRestore = widgets::commandButton(this, "cmdRestore", QStringLiteral("&Restore"));
    btnMoveUp = widgets::commandButton(this, "btnMoveUp", QStringLiteral("Move &Up"));
    btnMoveDown = widgets::commandButton(this, "btnMoveDown", QStringLiteral("Move &Down"));
    btnVisible = widgets::commandButton(this, "btnVisible", QStringLiteral("&Visible"));
    btnChangeToolbar = widgets::commandButton(this, "btnChangeToolbar", QStringLiteral("C&hange Toolbar"));
    btnAddToolbar = widgets::commandButton(this, "btnAddToolbar", QStringLiteral("&Add Toolbar"));
    btnDeleteToolbar = widgets::commandButton(this, "btnDeleteToolbar", QStringLiteral("D&eleteToolbar"));
    btnUndo = widgets::commandButton(this, "btnUndo", QStringLiteral("&Select Images"));
    cmdDelete = widgets::commandButton(this, "cmdDelete", QStringLiteral("D&elete Button"));
    cbxCheckAll = widgets::commandButton(this, "cbxCheckAll", QStringLiteral("&Check All"));
    cmdUncheck = widgets::commandButton(this, "cmdUncheck", QStringLiteral("&Uncheck All"));
    cmdHelp = widgets::commandButton(this, "cmdHelp", QStringLiteral("&Help"));
    btnClose = widgets::commandButton(this, "btnClose", QStringLiteral("&Close"));
    // The commands on a selected button or bar wait for the selection.
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnVisible, btnChangeToolbar, btnDeleteToolbar, btnUndo})
        b->setEnabled(false);
    lblHint = new QLabel(QStringLiteral("Hint: If an item is restricted, then the user will see the button as being greyed "
                                        "out and be unable to access that screen"),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    popView = new QMenu(this);
    popView->setObjectName(QStringLiteral("popView"));
    auto *viewGroup = new QActionGroup(popView);
    // The action group is exclusive, so ticking one view clears the tick of the others. The
    // handlers rely on that and only tick their own action.
    const auto viewItem = [&](const char *name, const QString &caption, void (TfrmManage::*handler)()) {
        QAction *action = popView->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        viewGroup->addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    popReport = viewItem("popReport", QStringLiteral("&Report"), &TfrmManage::popReportClick);
    PopIcon = viewItem("PopIcon", QStringLiteral("&Icon"), &TfrmManage::PopIconClick);
    popSmallIcon = viewItem("popSmallIcon", QStringLiteral("&Small Icon"), &TfrmManage::popSmallIconClick);
    popList = viewItem("popList", QStringLiteral("&List"), &TfrmManage::popListClick);
    popReport->setChecked(true);
    connect(lstComponents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popView->popup(lstComponents->viewport()->mapToGlobal(at)); });

    // One table pairs each command button with its handler, and the loop below connects them; a
    // new button needs an entry here as well as a place in the layout.
    const QList<QPair<QPushButton *, void (TfrmManage::*)()>> handlers = {
        {cmdRestore, &TfrmManage::cmdRestoreClick},
        {btnMoveUp, &TfrmManage::btnMoveUpClick},
        {btnMoveDown, &TfrmManage::btnMoveDownClick},
        {btnVisible, &TfrmManage::btnVisibleClick},
        {btnChangeToolbar, &TfrmManage::btnChangeToolbarClick},
        {btnAddToolbar, &TfrmManage::btnAddToolbarClick},
        {btnDeleteToolbar, &TfrmManage::btnDeleteToolbarClick},
        {btnUndo, &TfrmManage::btnUndoClick},
        {cmdDelete, &TfrmManage::cmdDeleteClick},
        {cbxCheckAll, &TfrmManage::cbxCheckAllClick},
        {cmdUncheck, &TfrmManage::cmdUncheckClick},
        {cmdHelp, &TfrmManage::cmdHelpClick},
        {btnClose, &TfrmManage::btnCloseClick},
    };
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);

    // Bars at the left, the buttons in the middle, the commands at the right.
    auto *commands = new QVBoxLayout;
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnVisible, btnUndo, btnChangeToolbar, cmdDelete, cbxCheckAll,
                           cmdUncheck, btnAddToolbar, btnDeleteToolbar, cmdRestore})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(cmdHelp);
    commands->addWidget(btnClose);
    auto *lists = new QHBoxLayout;
    lists->addWidget(lstToolBars, 2);
    lists->addWidget(lstComponents, 3);
    lists->addLayout(commands);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(lblHint);
    resize(640, 420);

    imgTransfer = QImage(16, 16, QImage::Format_ARGB32);
    imgTransfer.fill(Qt::white);
}

TfrmManage::~TfrmManage() = default;

// A null picture still appends a plain white icon. This keeps later icons at their expected index,
// which matters because buttons refer to icons by position.
void TfrmManage::AppendIcon(const QImage &picture)
{
    // The picture stretched into the 16 x 16 transfer image, appended without a mask.
    imgTransfer.fill(Qt::white);
    if (!picture.isNull()) {
        // The painter lives only inside this block, so drawing has ended before the image is
        // converted to a pixmap.
        QPainter painter(&imgTransfer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 16, 16), picture);
    }
    imgIcons.append(QPixmap::fromImage(imgTransfer));
}

QString TfrmManage::productCaption() const
{
    return m_dm.ProductCode.toUpper();
}

void TfrmManage::showError(const std::exception &e)
{
    DialogService::instance().messageBox(productCaption(), QString::fromUtf8(e.what()), DialogService::Critical,
                                         DialogService::Ok);
}

// Runs an operation and turns an exception derived from std::exception into a message box, so that
// it does not escape through a Qt signal handler. The result tells the caller whether the
// operation ran to its end; btnCloseClick uses it to stay open after a failed save. Steps done
// before the exception are not undone here.
bool TfrmManage::guarded(const std::function<void()> &operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

void TfrmManage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden. The flag keeps FormShow to a single run; a
    // second one would put the product name in front of the title again and drop unsaved rows.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TfrmManage::FormShow()
{
    // 1
    if (productCaption() != QLatin1String("KESTRUM"))
        FixedBarCount = 7;
    CurrentBarNo = 1;
    // 2: a translation error is shown and the form goes on.
    try {
        TranslateForm(m_dm.dbData, this, m_dm.LanguageCode);
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(productCaption(), m_dm.MessageText(10) + QString::fromUtf8(e.what()),
                                             DialogService::Information, DialogService::Ok);
    }
    // 3: the functions denied to the user's security code.
    m_denied.clear();
    // The query is reopened to read current rights. The form does not bind the user code, so the
    // parameter must be set before the form is shown. LoadButtons uses the collected numbers to
    // fill the Restricted column.
    m_dm.qrySecAcc.close();
    m_dm.qrySecAcc.open();
    for (m_dm.qrySecAcc.first(); !m_dm.qrySecAcc.eof(); m_dm.qrySecAcc.next())
        m_denied.insert(m_dm.qrySecAcc.fieldByName(QStringLiteral("IID")).asInteger());
    // 4
    const QString product = productCaption() == QLatin1String("DRAVOLT") ? QStringLiteral("Pelmora Business Suite")
                                                                         : productCaption();
    // The designed title begins with ' - ', ready for the product name in front. This comes after
    // the translation so that the title it leaves is the one extended.
    setWindowTitle(product + windowTitle());
    // 5
    LoadBars();
    // LoadBars selects the first row with the user's handler suppressed, so its buttons have to be
    // loaded explicitly.
    if (lstToolBars->currentRow() >= 0)
        LoadButtons(BarNumberOfIndex(lstToolBars->currentRow()));
    // 6: a user without bars gets the standard layout at once.
    if (lstToolBars->count() == 0)
        cmdRestoreClick();
    // 7: the time-and-attendance product's own help handler is not part of this library;
    // every product's help goes through cmdHelpClick.
}

// Selects a bar without running lstToolBarsClick, which would save the listed rows and load
// others. The former flag value is put back rather than false, so the call also works inside a
// section that has already set it.
void TfrmManage::selectBar(int position)
{
    const bool selecting = m_selectingBar;
    m_selectingBar = true;
    lstToolBars->setCurrentRow(position);
    m_selectingBar = selecting;
}

void TfrmManage::LoadBars()
{
    const bool selecting = m_selectingBar;
    // Clearing the list changes its current row, and the flag keeps that from counting as a choice
    // of the user.
    m_selectingBar = true;
    lstToolBars->clear();
    m_selectingBar = selecting;
    m_dm.qryToolbars.close();
    m_dm.qryToolbars.paramByName(QStringLiteral("AUser")).setValue(crandor::BarUser(User));
    m_dm.qryToolbars.open();
    // m_bars is filled in the same loop as the list widget, so entry n of both is the same bar.
    // BarNumberOfIndex depends on this match; a change to one list must be made to the other.
    m_bars.clear();
    for (m_dm.qryToolbars.first(); !m_dm.qryToolbars.eof(); m_dm.qryToolbars.next()) {
        const crandor::BarRow bar{m_dm.qryToolbars.fieldByName(QStringLiteral("IBarNo")).asInteger(),
                                  m_dm.qryToolbars.fieldByName(QStringLiteral("AList")).asString()};
        m_bars.append(bar);
        lstToolBars->addItem(crandor::BarNameOfList(bar.list));
    }
    if (lstToolBars->count() > 0)
        selectBar(0);
}

int TfrmManage::BarNumberOfIndex(int position) const
{
    // The bar at that position of the list as last loaded (names may repeat, so the row is
    // taken by position, not by name).
    return position >= 0 && position < m_bars.size() ? m_bars.at(position).barNo : 0;
}

// Replaces the rows by the stored buttons of one bar; edits not yet saved are lost, so callers
// that want to keep them call SaveButtons first. Because signals are blocked, the handler that
// normally sets the command buttons does not run, and they are set at the end instead.
void TfrmManage::LoadButtons(int barNo)
{
    // Rows come and go without counting as the user's selection.
    const bool blocked = lstComponents->blockSignals(true);
    lstComponents->clear();
    Query &q = m_dm.qryComponents;
    q.close();
    q.paramByName(QStringLiteral("tiBarNo")).setValue(barNo);
    q.paramByName(QStringLiteral("Auser")).setValue(crandor::BarUser(User));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto *item = new QTreeWidgetItem(lstComponents);
        const int icon = q.fieldByName(QStringLiteral("IImageIndex")).asInteger();
        item->setText(0, q.fieldByName(QStringLiteral("AText")).asString());
        // The stored index is kept even when imgIcons has no such picture. The row then shows no
        // icon, but saving writes the same index back.
        item->setData(0, KESTRUM_UNITY_ID::IconRole, icon);
        if (icon >= 0 && icon < imgIcons.size())
            item->setIcon(0, QIcon(imgIcons.at(icon)));
        // 'True' means the button's ITag is among the denied functions. The column is for display
        // only and is not part of what ListedButtons returns.
        item->setText(1, m_denied.contains(q.fieldByName(QStringLiteral("ITag")).asInteger()) ? QStringLiteral("True")
                                                                                                : QStringLiteral("False"));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, crandor::IsVisibleText(q.fieldByName(QStringLiteral("LVisible")).asString()) ? Qt::Checked
                                                                                                            : Qt::Unchecked);
    }
    q.close();
    lstComponents->setCurrentItem(nullptr);
    lstComponents->blockSignals(blocked);
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnVisible, btnChangeToolbar, btnUndo})
        b->setEnabled(false);
    const bool empty = lstComponents->topLevelItemCount() == 0;
    // Only a bar without buttons may be deleted, and only a bar with buttons has one to delete, so
    // these two are enabled in turn.
    btnDeleteToolbar->setEnabled(empty);
    cmdDelete->setEnabled(!empty);
}

// Takes the rows from top to bottom, so the list order on screen is the order handed to
// SaveBarButtons.
QList<crandor::ButtonState> TfrmManage::ListedButtons() const
{
    QList<crandor::ButtonState> buttons;
    for (int i = 0; i < lstComponents->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lstComponents->topLevelItem(i);
        buttons.append({item->text(0), item->data(0, KESTRUM_UNITY_ID::IconRole).toInt(), item->checkState(0) == Qt::Checked});
    }
    return buttons;
}

void TfrmManage::SaveButtons(int barNo)
{
    crandor::SaveBarButtons(m_dm.dbData, User, barNo, ListedButtons());
}

bool TfrmManage::MoveButton(int sourceBar, int targetBar, const QString &caption)
{
    const bool moved = crandor::MoveBarButton(m_dm.dbData, User, sourceBar, targetBar, caption);
    // The source bar is selected through selectBar, so the list does not start a save and reload
    // between two moves.
    if (moved && sourceBar - 1 < lstToolBars->count())
        selectBar(sourceBar - 1);
    return moved;
}

void TfrmManage::lstToolBarsClick(int position)
{
    WaitCursor wait;
    // A row below 0 means that no bar is current. Choosing the bar already shown is ignored too;
    // rows count from 0 and CurrentBarNo from 1, so row 2 is the shown bar when CurrentBarNo is 3.
    if (position < 0 || position + 1 == CurrentBarNo)
        return;
    guarded([&] {
        // The save must come first, while the rows still belong to the old CurrentBarNo; after the
        // change they would be stored under the new bar. If it fails, the number and the rows both
        // stay with the old bar.
        SaveButtons(CurrentBarNo);
        CurrentBarNo = position + 1;
        LoadButtons(CurrentBarNo);
        // Replaces the state LoadButtons set from the row count. A deletable bar that still has
        // buttons is turned away later, in btnDeleteToolbarClick.
        btnDeleteToolbar->setEnabled(position >= FixedBarCount);
    });
}

void TfrmManage::lstComponentsSelectItem()
{
    QTreeWidgetItem *current = lstComponents->currentItem();
    // A row can be current without being selected, for example after a Ctrl+click that deselects
    // it; the commands are then disabled.
    const bool selected = current && current->isSelected();
    for (QPushButton *b : {btnMoveUp, btnMoveDown, btnVisible, btnChangeToolbar, btnUndo})
        b->setEnabled(selected);
    if (current)
        CurrentButtonIndex = lstComponents->indexOfTopLevelItem(current);
    updateVisibleCaption();
}

void TfrmManage::updateVisibleCaption()
{
    // topLevelItem gives null for an index outside the list, so an empty list or an index of -1
    // leaves the caption as it is.
    const QTreeWidgetItem *row = lstComponents->topLevelItem(CurrentButtonIndex);
    if (!row)
        return;
    // The caption names the row's present state, not what a click will do: a ticked row shows
    // 'Visible', and clicking hides it.
    btnVisible->setText(row->checkState(0) == Qt::Checked ? QStringLiteral("&Visible") : QStringLiteral("In&visible"));
}

// Works for neighbouring rows in both directions because the row is taken out before it is put
// back. With A, B, C, moving 2 to 1 gives A, C, B, and moving 0 to 1 gives B, A, C. Only the list
// changes; the new order is stored by the next SaveButtons.
void TfrmManage::exchangeRows(int from, int to)
{
    const bool blocked = lstComponents->blockSignals(true);
    QTreeWidgetItem *item = lstComponents->takeTopLevelItem(from);
    lstComponents->insertTopLevelItem(to, item);
    lstComponents->clearSelection();
    lstComponents->setCurrentItem(item);
    item->setSelected(true);
    lstComponents->blockSignals(blocked);
    CurrentButtonIndex = to;
    // Signals were blocked during the exchange, so the handler is called directly to bring the
    // command buttons and caption up to date.
    lstComponentsSelectItem();
}

void TfrmManage::btnMoveUpClick()
{
    WaitCursor wait;
    // The first row has nowhere to go up, and an index left over from a longer list is refused as
    // well.
    if (CurrentButtonIndex <= 0 || CurrentButtonIndex >= lstComponents->topLevelItemCount())
        return;
    exchangeRows(CurrentButtonIndex, CurrentButtonIndex - 1);
}

void TfrmManage::btnMoveDownClick()
{
    WaitCursor wait;
    if (CurrentButtonIndex < 0 || CurrentButtonIndex >= lstComponents->topLevelItemCount() - 1)
        return;
    exchangeRows(CurrentButtonIndex, CurrentButtonIndex + 1);
}

void TfrmManage::btnVisibleClick()
{
    QTreeWidgetItem *row = lstComponents->topLevelItem(CurrentButtonIndex);
    if (!row)
        return;
    row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    updateVisibleCaption();
}

void TfrmManage::setCheckAll(bool checked)
{
    for (int i = 0; i < lstComponents->topLevelItemCount(); ++i)
        lstComponents->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    updateVisibleCaption();
}

void TfrmManage::cbxCheckAllClick()
{
    setCheckAll(true);
}

void TfrmManage::cmdUncheckClick()
{
    setCheckAll(false);
}

void TfrmManage::btnChangeToolbarClick()
{
    TfrmChangeBar dialog(this);
    // Every bar but the one whose buttons are listed (the source of the move).
    for (int p = 0; p < lstToolBars->count(); ++p) {
        // The entry's data is the bar's position, since the entry's own index shifts after the
        // skipped bar. With four bars and CurrentBarNo 2, the entries carry 0, 2 and 3, so entry 1
        // stands for position 2.
        if (p + 1 != CurrentBarNo)
            dialog.cboBars->addItem(lstToolBars->item(p)->text(), p);
    }
    if (dialog.cboBars->count() > 0)
        dialog.cboBars->setCurrentIndex(0);
    // ExecChangeBar, when set, runs the dialog in place of exec() and must return the same kind of
    // result.
    const bool ok = (ExecChangeBar ? ExecChangeBar(dialog) : dialog.exec()) == QDialog::Accepted;
    guarded([&] {
        if (ok) {
            // Pending edits are stored before the move, because the moves work on the database and
            // the reload below replaces the rows. This happens even if no target bar was chosen.
            SaveButtons(CurrentBarNo);
            if (dialog.cboBars->currentIndex() < 0) {
                DialogService::instance().messageBox(productCaption(), m_dm.MessageText(803), DialogService::Information,
                                                     DialogService::Ok);
            } else {
                const int source = BarNumberOfIndex(CurrentBarNo - 1);
                const int target = BarNumberOfIndex(dialog.cboBars->currentData().toInt());
                for (int i = 0; i < lstComponents->topLevelItemCount(); ++i) {
                    // Each selected row is moved by its caption. The list itself is not changed
                    // during the loop, so the indexes stay valid until the reload.
                    if (lstComponents->topLevelItem(i)->isSelected())
                        MoveButton(source, target, lstComponents->topLevelItem(i)->text(0));
                }
            }
        }
    });
    // OK or Cancel: the bar is read again (changes not saved are dropped on Cancel).
    guarded([this] { LoadButtons(CurrentBarNo); });
    // The reload left no row current; -1 makes the handlers that work on a row return without
    // doing anything.
    CurrentButtonIndex = -1;
}

void TfrmManage::btnAddToolbarClick()
{
    QString name;
    if (!DialogService::instance().inputQuery(productCaption(), QStringLiteral("Enter a ToolBar Name: "), name))
        return;
    guarded([&] {
        crandor::AddBar(m_dm.dbData, User, name);
        // LoadBars selects the first bar, but the button rows are not reloaded here, so their
        // unsaved edits survive adding a bar.
        LoadBars();
        // The bar whose buttons show stays the selected one, so a click on any other bar
        // (the first one too) changes to it.
        if (CurrentBarNo >= 1 && CurrentBarNo <= lstToolBars->count())
            selectBar(CurrentBarNo - 1);
    });
}

void TfrmManage::btnDeleteToolbarClick()
{
    WaitCursor wait;
    if (DialogService::instance().messageBox(productCaption(), m_dm.MessageText(659), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    // The tests run from the screen to the database: rows listed, fixed position, and finally
    // DeleteBar, whose false result means the stored bar was not empty.
    if (lstComponents->topLevelItemCount() > 0) {
        DialogService::instance().messageBox(productCaption(), m_dm.MessageText(852), DialogService::Information,
                                             DialogService::Ok);
        return;
    }
    const int position = lstToolBars->currentRow();
    if (position < FixedBarCount) {
        DialogService::instance().messageBox(productCaption(), QStringLiteral("Unable to delete fixed bars."),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    guarded([&] {
        if (!crandor::DeleteBar(m_dm.dbData, User, BarNumberOfIndex(position))) {
            // Another editor left buttons on the bar: only an empty bar is deleted.
            DialogService::instance().messageBox(productCaption(), m_dm.MessageText(852), DialogService::Information,
                                                 DialogService::Ok);
            return;
        }
        LoadBars();
        if (position > 0) {
            // Goes to the bar before the deleted one. Deleting position 8 of nine bars leaves
            // eight, so row 7 is selected and CurrentBarNo becomes 8.
            selectBar(qMin(position - 1, lstToolBars->count() - 1));
            CurrentBarNo = lstToolBars->currentRow() + 1;
            LoadButtons(CurrentBarNo);
        }
    });
}

void TfrmManage::btnUndoClick()
{
    QTreeWidgetItem *row = lstComponents->topLevelItem(CurrentButtonIndex);
    if (!row)
        return;
    std::unique_ptr<TfrmPicture> picker;
    {
        // The block ends the wait cursor's life before the picker is run. Pictures are labelled by
        // half their index, so index 6 is offered as '3' while 6 itself goes along as the value.
        WaitCursor wait;
        picker = std::make_unique<TfrmPicture>(&m_dm.dbData, m_dm.LanguageCode, productCaption(),
                                               [this](int n) { return m_dm.MessageText(n); }, this);
        // Even indexes only: the odd ones are the greyed copies.
        for (int i = 0; i < imgIcons.size(); i += 2)
            picker->AddPicture(QString::number(i / 2), QIcon(imgIcons.at(i)), i);
    }
    const bool ok = (ExecPicture ? ExecPicture(*picker) : picker->exec()) == QDialog::Accepted;
    const int chosen = ok ? picker->SelectedIconIndex() : -1;
    if (chosen < 0)
        return;
    // The choice changes only the row; it reaches the database with the next SaveButtons. value()
    // gives an empty pixmap instead of failing if the index is outside the list.
    row->setData(0, KESTRUM_UNITY_ID::IconRole, chosen);
    row->setIcon(0, QIcon(imgIcons.value(chosen)));
}

void TfrmManage::cmdDeleteClick()
{
    WaitCursor wait;
    if (DialogService::instance().messageBox(productCaption(), m_dm.MessageText(659), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    QTreeWidgetItem *row = lstComponents->topLevelItem(CurrentButtonIndex);
    if (!row)
        return;
    // The stored button is deleted before its row, so after a failure the row remains and the list
    // still matches the database.
    try {
        crandor::DeleteBarButton(m_dm.dbData, User, CurrentBarNo, row->text(0));
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(productCaption(), QString::fromUtf8(e.what()), DialogService::Information,
                                             DialogService::Ok);
        return;
    }
    // Deleting the item also takes it out of the tree widget.
    delete row;
    if (lstComponents->topLevelItemCount() > 0) {
        lstComponents->setCurrentItem(lstComponents->topLevelItem(0));
        // Set explicitly because no signal comes when row 0 is already the current one.
        CurrentButtonIndex = 0;
    } else {
        cmdDelete->setEnabled(false);
        btnDeleteToolbar->setEnabled(true);
        CurrentButtonIndex = 0;
    }
}

// Puts the template layout in place of the user's bars and returns to the first bar. The listed
// rows are not saved beforehand, so unsaved edits are dropped. FormShow also calls this for a user
// who has no bars.
void TfrmManage::cmdRestoreClick()
{
    WaitCursor wait;
    guarded([this] {
        crandor::RestoreTemplateLayout(m_dm.dbData, User);
        const bool selecting = m_selectingBar;
        m_selectingBar = true;
        lstToolBars->clear();
        m_selectingBar = selecting;
        // Lets the emptied list repaint before the bars are read again; other waiting events are
        // handled here too.
        QCoreApplication::processEvents();
        LoadBars();
        CurrentBarNo = 1;
        LoadButtons(1);
        if (lstToolBars->count() > 0)
            selectBar(0);
    });
}

// The report view is the one that shows the header and the Restricted column. The other views hide
// both, but the column's text stays in the items and reappears here.
void TfrmManage::popReportClick()
{
    popReport->setChecked(true);
    lstComponents->setHeaderHidden(false);
    lstComponents->setColumnHidden(1, false);
    lstComponents->setIconSize(QSize(16, 16));
}

void TfrmManage::PopIconClick()
{
    PopIcon->setChecked(true);
    lstComponents->setHeaderHidden(true);
    lstComponents->setColumnHidden(1, true);
    lstComponents->setIconSize(QSize(32, 32));
}

void TfrmManage::popSmallIconClick()
{
    popSmallIcon->setChecked(true);
    lstComponents->setHeaderHidden(true);
    lstComponents->setColumnHidden(1, true);
    lstComponents->setIconSize(QSize(16, 16));
}

void TfrmManage::popListClick()
{
    popList->setChecked(true);
    lstComponents->setHeaderHidden(true);
    lstComponents->setColumnHidden(1, true);
    lstComponents->setIconSize(QSize(16, 16));
}

void TfrmManage::cmdHelpClick()
{
    // The product's help routine: the document kHelp.ini names for this form, or a box saying
    // that none is set up.
    int context = 0;
    try {
        context = FormHelpContext(objectName());
    } catch (const DbError &) {
        // Loaded by another program, the library has no connection to the help contexts.
    }
    // After a failed lookup the context is still 0, and help is requested with the form's name and
    // title all the same.
    guarded([this, context] { ShowFormHelp(context, objectName(), windowTitle()); });
}

void TfrmManage::btnCloseClick()
{
    // A failed save keeps the form open, so the edits are not lost and the user can try again.
    if (!guarded([this] { SaveButtons(CurrentBarNo); }))
        return;
    // Must be set before close(): closeEvent ignores the request otherwise, and
    // QDialog::closeEvent goes through reject(), which also checks this flag.
    m_closing = true;
    close();
}

void TfrmManage::reject()
{
    // Escape does not close the manager: "&Close" is its only way out.
    if (m_closing)
        QDialog::reject();
}

void TfrmManage::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    // Runs only for an accepted close, so a refused attempt leaves the datasets open for further
    // work.
    FormClose();
    QDialog::closeEvent(event);
}

// The data module outlives the form, so the datasets opened here are closed by hand. qryComponents
// is not among them because LoadButtons closes it after reading.
void TfrmManage::FormClose()
{
    m_dm.qrySecAcc.close();
    m_dm.qryToolbars.close();
}
