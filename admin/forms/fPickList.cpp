/*
 * Maintains the master pick lists of a screen and the slave lists tied to them. Loading runs
 * downwards: loadLists fills the master lists of the screen, loadMaster the entries of the chosen
 * one, showSlaveEntries the slave entries of the current master entry, and buttonStates then
 * follows what is shown. The edit handlers pass their change to TPickLists at once and reload from
 * the level it touches. MasterTypes runs parallel to cmbMaster, so the two must be filled and
 * cleared together. CurrentSlave is the type of the slave list in use, empty when there is none.
 */
#include "fPickList.h"

#include "uPickList.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "uConnections.h"
#include "uMessages.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The combo box starts empty. The caller fills cmbSlave and SlaveTypes in step, one type per
// caption, before showing the dialog.
TfrmAssignSlave::TfrmAssignSlave(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmAssignSlave"));
    setWindowTitle(QStringLiteral("Assign Slave"));
    resize(360, 160);
    auto *layout = new QHBoxLayout(ClientArea);
    lblSlave = new QLabel(QStringLiteral("Slave Name"), ClientArea);
    lblSlave->setObjectName(QStringLiteral("lblSlave"));
    cmbSlave = new QComboBox(ClientArea);
    cmbSlave->setObjectName(QStringLiteral("cmbSlave"));
    layout->addWidget(lblSlave);
    layout->addWidget(cmbSlave, 1);
    createForm();
}

QString TfrmAssignSlave::ChosenType() const
{
    // value() returns an empty string for index -1, so a dialog without a choice yields an empty
    // type, which cmdAssignClick takes as nothing to assign.
    return SlaveTypes.value(cmbSlave->currentIndex());
}

namespace { namespace KESTRUM_UNITY_ID {

QToolButton *smallButton(QWidget *parent, const char *name, const char *text, const char *hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    button->setToolTip(QLatin1String(hint));
    button->setMinimumWidth(28);
    return button;
}

void info(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Information, DialogService::Ok);
}

// Any answer other than OK counts as a refusal, so a delete goes ahead only on a clear OK.
bool okCancel(const QString &text)
{
    return DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Question,
                                                DialogService::Ok | DialogService::Cancel) == DialogService::Ok;
}

} } // namespace KESTRUM_UNITY_ID

// m_lists is made in the initialiser list because the body already asks it for the screens and,
// through loadLists, for their pick lists.
TfrmPickList::TfrmPickList(const QString &activeScreen, QWidget *parent)
    : TfrmBasDialog(parent)
    , m_lists(std::make_unique<TPickLists>(RequireSystemDatabase(aliases::VezozaVU())))
{
    setObjectName(QStringLiteral("frmPickList"));
    setWindowTitle(QStringLiteral("Pick List Maintenance"));
    resize(640, 500);
    auto *layout = new QVBoxLayout(ClientArea);
    lblHeader = new QLabel(QStringLiteral("Choose your desired settings to be implemented throughout the Kestrum Pick Lists..."), ClientArea);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);
    layout->addWidget(lblHeader);
    auto *grid = new QGridLayout;
    const auto caption = [this](const char *name, const char *text, int fieldNo) {
        auto *label = new QLabel(QLatin1String(text), ClientArea);
        label->setObjectName(QLatin1String(name));
        label->setProperty("FieldNo", fieldNo);
        return label;
    };
    cmbForms = new QComboBox(ClientArea);
    cmbForms->setObjectName(QStringLiteral("cmbForms"));
    cmbMaster = new QComboBox(ClientArea);
    cmbMaster->setObjectName(QStringLiteral("cmbMaster"));
    edtSlave = new QLineEdit(ClientArea);
    edtSlave->setObjectName(QStringLiteral("edtSlave"));
    edtSlave->setReadOnly(true);
    edtSlave->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffc0; }"));
    cmdAssign = NewButton(ClientArea, QStringLiteral("cmdAssign"), QStringLiteral("Assign Slave"));
    grid->addWidget(caption("lblFormName", "Form Name", 7901), 0, 0);
    grid->addWidget(cmbForms, 0, 1, 1, 2);
    grid->addWidget(caption("lblMasterPick", "Master Pick List", 7902), 1, 0);
    grid->addWidget(cmbMaster, 1, 1);
    grid->addWidget(cmdAssign, 1, 2);
    grid->addWidget(caption("lblSlavePick", "Slave Pick List", 7903), 2, 0);
    grid->addWidget(edtSlave, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *lists = new QGridLayout;
    lists->addWidget(caption("lblMasterList", "Master List", 7904), 0, 0);
    lists->addWidget(caption("lblSlaveList", "Slave List", 7905), 0, 2);
    lstMaster = new QListWidget(ClientArea);
    lstMaster->setObjectName(QStringLiteral("lstMaster"));
    lstSlave = new QListWidget(ClientArea);
    lstSlave->setObjectName(QStringLiteral("lstSlave"));
    // Several slave entries can be deleted in one go, whereas the master list keeps the default
    // single selection, on which the slave entries shown depend.
    lstSlave->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy Qt builds the context menu from the widget's own actions, so adding the
    // action is enough.
    lstSlave->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *selectAll = new QAction(QStringLiteral("Select All"), lstSlave);
    selectAll->setObjectName(QStringLiteral("SelectAll1"));
    lstSlave->addAction(selectAll);
    connect(selectAll, &QAction::triggered, lstSlave, &QListWidget::selectAll);
    cmdAddMaster = KESTRUM_UNITY_ID::smallButton(ClientArea, "cmdAddMaster", "+", "Add Master Pick List Value");
    cmdDelMaster = KESTRUM_UNITY_ID::smallButton(ClientArea, "cmdDelMaster", "-", "Delete Master Pick List Value");
    cmdAddSlave = KESTRUM_UNITY_ID::smallButton(ClientArea, "cmdAddSlave", "+", "Add Slave Pick List Value");
    cmdDelSlave = KESTRUM_UNITY_ID::smallButton(ClientArea, "cmdDelSlave", "-", "Delete Slave Pick List Value(s)");
    auto *masterButtons = new QVBoxLayout;
    masterButtons->addWidget(cmdAddMaster);
    masterButtons->addWidget(cmdDelMaster);
    masterButtons->addStretch();
    auto *slaveButtons = new QVBoxLayout;
    slaveButtons->addWidget(cmdAddSlave);
    slaveButtons->addWidget(cmdDelSlave);
    slaveButtons->addStretch();
    lists->addWidget(lstMaster, 1, 0);
    lists->addLayout(masterButtons, 1, 1);
    lists->addWidget(lstSlave, 1, 2);
    lists->addLayout(slaveButtons, 1, 3);
    layout->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    cmdHelp = NewButton(ClientArea, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdClose = NewButton(ClientArea, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    cmdok->hide();
    cmdCancel->hide();

    // activated and itemClicked come from the user alone. The load methods can therefore set
    // indexes and rows without calling these handlers again.
    connect(cmbForms, &QComboBox::activated, this, [this] { cmbFormsChange(); });
    connect(cmbMaster, &QComboBox::activated, this, [this] { cmbMasterChange(); });
    connect(lstMaster, &QListWidget::itemClicked, this, [this] { lstMasterClick(); });
    connect(cmdAddMaster, &QToolButton::clicked, this, [this] { cmdAddMasterClick(); });
    connect(cmdDelMaster, &QToolButton::clicked, this, [this] { cmdDelMasterClick(); });
    connect(cmdAddSlave, &QToolButton::clicked, this, [this] { cmdAddSlaveClick(); });
    connect(cmdDelSlave, &QToolButton::clicked, this, [this] { cmdDelSlaveClick(); });
    connect(cmdAssign, &QPushButton::clicked, this, [this] { cmdAssignClick(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdCloseClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(this, HelpContext); });

    cmbForms->addItems(m_lists->Screens());
    const int active = cmbForms->findText(activeScreen);
    // findText gives -1 for a screen that is not in the list; the first screen is then taken, or
    // none when there are no screens. This has to come before loadLists, which works from the
    // current text.
    cmbForms->setCurrentIndex(active >= 0 ? active : (cmbForms->count() > 0 ? 0 : -1));
    createForm();
    loadLists();
}

// Defined here, where uPickList.h makes TPickLists complete; std::unique_ptr needs the full type
// to delete it.
TfrmPickList::~TfrmPickList() = default;

QString TfrmPickList::Screen() const
{
    return cmbForms->currentText();
}

QString TfrmPickList::ListType() const
{
    // Empty when no master list is chosen, which the callers use as their test.
    return MasterTypes.value(cmbMaster->currentIndex());
}

void TfrmPickList::loadLists()
{
    // Read before clear(), which resets the index to -1.
    const int keep = cmbMaster->currentIndex();
    cmbMaster->clear();
    MasterTypes.clear();
    const TPickLists::Loaded loaded = m_lists->Lists(Screen());
    for (const TPickLists::List &list : loaded.lists) {
        cmbMaster->addItem(list.caption);
        MasterTypes << list.type;
    }
    for (const QString &message : loaded.messages)
        KESTRUM_UNITY_ID::info(message);
    // The choice is kept by position, not by caption. Index 2 stays when three lists come back,
    // falls to 0 when two do, and becomes -1 when there are none.
    cmbMaster->setCurrentIndex(keep >= 0 && keep < cmbMaster->count() ? keep : (cmbMaster->count() > 0 ? 0 : -1));
    cmdAssign->setVisible(cmbMaster->count() > 1);
    loadMaster(0);
}

// Reloads the entries of the chosen master list and makes row select current, as near as the new
// length allows. CurrentSlave is not cleared with the rest, but both branches below set it anew.
void TfrmPickList::loadMaster(int select)
{
    // The slave side is emptied first, as showSlaveEntries returns early for a list without a
    // slave and would leave the previous caption standing.
    edtSlave->clear();
    edtSlave->hide();
    SlaveType.clear();
    lstMaster->clear();
    lstSlave->clear();
    if (!ListType().isEmpty())
        lstMaster->addItems(m_lists->MasterEntries(Screen(), ListType()));
    if (lstMaster->count() > 0) {
        // Deleting the last of five entries passes row 4; with four left the bound makes it 3, the
        // new last row.
        lstMaster->setCurrentRow(qBound(0, select, lstMaster->count() - 1));
        showSlaveEntries();
    } else {
        // A master list without entries can still have a slave. Its caption is shown, but there is
        // no master entry whose slave entries could be listed.
        CurrentSlave = m_lists->SlaveOf(Screen(), ListType());
        if (!CurrentSlave.isEmpty()) {
            const TPickLists::List slave = m_lists->SlaveList(Screen(), CurrentSlave);
            edtSlave->setText(slave.caption);
            SlaveType = slave.type;
            edtSlave->show();
        }
    }
    buttonStates();
}

// Slave entries belong to one master entry, so they are read again whenever the current row
// changes. With no current row the caption is shown and the list stays empty.
void TfrmPickList::showSlaveEntries()
{
    lstSlave->clear();
    CurrentSlave = m_lists->SlaveOf(Screen(), ListType());
    if (CurrentSlave.isEmpty())
        return;
    const TPickLists::List slave = m_lists->SlaveList(Screen(), CurrentSlave);
    edtSlave->setText(slave.caption);
    SlaveType = slave.type;
    edtSlave->show();
    if (QListWidgetItem *entry = lstMaster->currentItem())
        lstSlave->addItems(m_lists->SlaveEntries(CurrentSlave, entry->text()));
}

void TfrmPickList::buttonStates()
{
    // Asks TPickLists again instead of using CurrentSlave, so the buttons follow what is stored.
    // Call this after the lists are filled, since the delete buttons depend on their counts.
    const QString slave = m_lists->SlaveOf(Screen(), ListType());
    cmdAddMaster->setEnabled(cmbMaster->currentIndex() >= 0);
    cmdDelMaster->setEnabled(lstMaster->count() > 0);
    // A new slave entry needs both a slave list and a master entry to hang on.
    cmdAddSlave->setEnabled(!slave.isEmpty() && lstMaster->currentItem());
    cmdDelSlave->setEnabled(lstSlave->count() > 0);
    // cmdAssignClick compares this text to tell the two uses of the button apart, so a change of
    // wording has to be made there too.
    cmdAssign->setText(slave.isEmpty() ? QStringLiteral("Assign Slave") : QStringLiteral("Unassign Slave"));
}

void TfrmPickList::cmbFormsChange()
{
    // Without this loadLists would carry the old screen's position over to the new screen; from -1
    // it starts at the first list.
    cmbMaster->setCurrentIndex(-1);
    loadLists();
}

void TfrmPickList::cmbMasterChange()
{
    loadMaster(0);
}

void TfrmPickList::lstMasterClick()
{
    // The slave list must be filled before buttonStates counts it.
    showSlaveEntries();
    buttonStates();
}

void TfrmPickList::cmdAddMasterClick()
{
    QString value;
    // A blank value is treated like a cancelled prompt: no message, no change.
    if (!DialogService::instance().inputQuery(MessageText(733), MessageText(734) + QLatin1Char(' ') + cmbMaster->currentText(), value) ||
        value.trimmed().isEmpty())
        return;
    // The entries on screen go along with the new value. When AddMaster returns false the message
    // is shown and the lists stay as they are.
    QStringList entries;
    for (int i = 0; i < lstMaster->count(); ++i)
        entries << lstMaster->item(i)->text();
    if (!m_lists->AddMaster(ListType(), value.trimmed(), entries)) {
        KESTRUM_UNITY_ID::info(MessageHeading(735) + MessageText(735));
        return;
    }
    // currentRow() is -1 in an empty list, hence the lower limit of 0. The selection keeps its row
    // number and does not move to the new entry.
    loadMaster(qMax(0, lstMaster->currentRow()));
}

void TfrmPickList::cmdDelMasterClick()
{
    QListWidgetItem *entry = lstMaster->currentItem();
    if (!entry || !KESTRUM_UNITY_ID::okCancel(MessageHeading(583) + MessageText(583)))
        return;
    // Noted before loadMaster empties the list; passing it back selects the entry that moves into
    // the gap.
    const int row = lstMaster->currentRow();
    m_lists->DeleteMaster(ListType(), entry->text());
    loadMaster(row);
}

void TfrmPickList::cmdAddSlaveClick()
{
    QListWidgetItem *master = lstMaster->currentItem();
    if (CurrentSlave.isEmpty() || !master)
        return;
    QString value;
    if (!DialogService::instance().inputQuery(MessageText(736), MessageText(734) + QLatin1Char(' ') + edtSlave->text(), value) ||
        value.trimmed().isEmpty())
        return;
    QStringList entries;
    for (int i = 0; i < lstSlave->count(); ++i)
        entries << lstSlave->item(i)->text();
    if (!m_lists->AddSlave(CurrentSlave, master->text(), value.trimmed(), entries)) {
        KESTRUM_UNITY_ID::info(MessageText(735));
        return;
    }
    // The master list has not changed, so only the slave side is reloaded and the current master
    // entry stays selected.
    showSlaveEntries();
    buttonStates();
}

void TfrmPickList::cmdDelSlaveClick()
{
    QListWidgetItem *master = lstMaster->currentItem();
    const QList<QListWidgetItem *> chosen = lstSlave->selectedItems();
    // The delete acts on selected rows, and the button can be enabled with none selected, so the
    // user is told to choose first.
    if (chosen.isEmpty()) {
        KESTRUM_UNITY_ID::info(MessageHeading(737) + MessageText(737));
        lstSlave->setFocus();
        return;
    }
    if (!master || !KESTRUM_UNITY_ID::okCancel(MessageHeading(583) + MessageText(583)))
        return;
    // The texts are copied out because showSlaveEntries clears the list and deletes the items that
    // chosen points to.
    QStringList entries;
    for (const QListWidgetItem *item : chosen)
        entries << item->text();
    m_lists->DeleteSlave(CurrentSlave, master->text(), entries);
    showSlaveEntries();
    buttonStates();
}

// One button serves both ways: with a slave stored for the master list it unassigns it after a
// question, and without one it offers the candidates in TfrmAssignSlave.
void TfrmPickList::cmdAssignClick()
{
    const QString type = ListType();
    if (type.isEmpty())
        return;
    if (!m_lists->SlaveOf(Screen(), type).isEmpty()) {
        if (cmdAssign->text() == QLatin1String("Unassign Slave")) {
            if (!dialogs::askYesNo(MessageHeading(740) + MessageText(740)))
                return;
            m_lists->Unassign(Screen(), type);
            edtSlave->clear();
            CurrentSlave.clear();
            loadLists();
        } else {
            edtSlave->show();
        }
        return;
    }
    TfrmAssignSlave dialog(this);
    for (const TPickLists::List &list : m_lists->SlaveCandidates(Screen(), cmbMaster->currentText())) {
        dialog.cmbSlave->addItem(list.caption);
        // Appended in the same pass as the caption, so that ChosenType finds the type at the
        // chosen index.
        dialog.SlaveTypes << list.type;
    }
    dialog.cmbSlave->setCurrentIndex(dialog.cmbSlave->count() > 0 ? 0 : -1);
    // With no candidates the index is -1 and the type empty, so even OK assigns nothing.
    if (dialog.showModal() != mrOk || dialog.ChosenType().isEmpty())
        return;
    m_lists->Assign(Screen(), type, dialog.ChosenType());
    // Keeps the master list chosen by position, then brings in the new slave's caption and entries
    // and turns the button to "Unassign Slave".
    loadLists();
}

void TfrmPickList::cmdCloseClick()
{
    // The changes have already been passed on, so the cancel path below closes the window without
    // undoing them.
    KESTRUM_UNITY_ID::info(QStringLiteral("Changes you have made will take effect from the next time you login."));
    cmdCancelClick();
}
