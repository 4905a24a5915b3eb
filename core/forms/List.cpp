/*
 * A dialog that shows the entries of one list in LOOKUP and lets the user pick, add or delete one.
 * ListName, and DatabaseName if wanted, must be set before the first show, because that is when
 * the query is built and opened. OK copies the current entry to Result and Cancel clears it; both
 * then pass through done(), which closes the table. The handlers that work on the table run inside
 * DBDataLink::run. Letters typed in the grid are caught by an event filter and move the current
 * row.
 */
#include "List.h"

#include "Aliases.h"
#include "DBDataLink.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "fBaseBlk.h"
#include "uConnections.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
// The last letter typed in a pick list, kept between uses as the original kept it.
QChar &genListLastKey()
{
    // One value for all pick lists of the program. It starts as the null character, so the first
    // letter typed searches instead of stepping on.
    static QChar key;
    return key;
}
} } // namespace KESTRUM_UNITY_ID

TfrmGenList::TfrmGenList(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGenList"));
    setProperty("HelpContext", 28);
    Table1 = new Query(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    DataSource1 = new DataSource(Table1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    auto *layout = new QHBoxLayout(this);
    grdList = new DBGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdList->verticalHeader()->hide();
    grdList->horizontalHeader()->setStretchLastSection(true);
    grdList->setDataSource(DataSource1);
    // The filter sees a key before the grid does, so the letter search here runs in place of the
    // view's own.
    grdList->installEventFilter(this);
    layout->addWidget(grdList, 1);

    auto *buttons = new QVBoxLayout;
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    BitBtn5 = widgets::commandButton(this, "BitBtn5", QStringLiteral("Cancel"));
    bbnAdd = widgets::commandButton(this, "bbnAdd", QStringLiteral("Add"));
    bbnDelete = widgets::commandButton(this, "bbnDelete", QStringLiteral("Delete"));
    cmdHelp = widgets::commandButton(this, "cmdHelp", QStringLiteral("Help"));
    for (QPushButton *b : {cmdOK, BitBtn5, bbnAdd, bbnDelete, cmdHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { DBDataLink::run([this] { cmdOKClick(); }); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(bbnAdd, &QPushButton::clicked, this, [this] { DBDataLink::run([this] { bbnAddClick(); }); });
    connect(bbnDelete, &QPushButton::clicked, this, [this] { DBDataLink::run([this] { bbnDeleteClick(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelpClick(); });
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { DBDataLink::run([this] { grdListDblClick(); }); });
    resize(300, 360);
}

TfrmGenList::~TfrmGenList() = default;

QString TfrmGenList::LeftStr(const QString &text, int n)
{
    // QString::left returns the whole text for a negative length; the clamp makes that an empty
    // text.
    return text.left(std::max(0, n));
}

QChar TfrmGenList::LastKey()
{
    return KESTRUM_UNITY_ID::genListLastKey();
}

void TfrmGenList::SetLastKey(QChar key)
{
    KESTRUM_UNITY_ID::genListLastKey() = key;
}

::Database &TfrmGenList::listDatabase() const
{
    // A blank name, or one that SystemDatabase does not know, falls through to the default
    // database below.
    if (!DatabaseName.trimmed().isEmpty()) {
        if (::Database *db = SystemDatabase(DatabaseName))
            return *db;
    }
    return RequireSystemDatabase(aliases::VezozaVU());
}

void TfrmGenList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for example when a minimised window is restored; the flag keeps
    // them from reopening the query and losing the current row.
    if (!m_shownOnce) {
        m_shownOnce = true;
        DBDataLink::run([this] { FormShow(); });
    }
}

void TfrmGenList::done(int result)
{
    // Accept and reject both arrive here, and the table is closed before the dialog ends. Result
    // must therefore be set earlier: CurrentEntry returns an empty text once the table is closed.
    FormClose();
    QDialog::done(result);
}

void TfrmGenList::FormShow()
{
    Table1->close();
    Table1->setDatabase(&listDatabase());
    if (ListName.isEmpty())
        return; // no list: the table stays closed and the grid empty
    // The column names come from a fixed pair chosen by the settings file, never from data.
    Table1->setSql(QStringLiteral("SELECT %1, %2 FROM LOOKUP WHERE %1 = :ListName ORDER BY %2").arg(TypeColumn, EntryColumn));
    // The list name is bound as a parameter, so a quote in it cannot break the statement.
    Table1->paramByName(QStringLiteral("ListName")).setValue(ListName);
    Table1->setUpdateTable(QStringLiteral("LOOKUP"), {TypeColumn, EntryColumn});
    Table1->open();
    // Each row holds the same list name here, since the query filters on it.
    Table1->fieldByName(TypeColumn).setVisible(false);
    Table1->fieldByName(EntryColumn).setDisplayLabel(QStringLiteral("Entry"));
}

void TfrmGenList::FormClose()
{
    // OK has already posted its edit by now, so this drops only what was left pending by another
    // way out.
    if (Table1->state() == dsEdit || Table1->state() == dsInsert)
        Table1->cancel();
    Table1->close();
}

QString TfrmGenList::CurrentEntry() const
{
    if (!Table1->active() || Table1->isEmpty())
        return QString();
    return Table1->fieldByName(EntryColumn).asString();
}

QStringList TfrmGenList::Entries() const
{
    QStringList result;
    if (!Table1->active())
        return result;
    const Field &entry = Table1->fieldByName(EntryColumn);
    for (int row = 0; row < Table1->recordCount(); ++row)
        result << Table1->displayTextAt(row, entry.index());
    return result;
}

void TfrmGenList::cmdOKClick()
{
    // A pending edit is written first. If the post throws, accept is not reached and the dialog
    // stays open.
    if (Table1->state() == dsEdit || Table1->state() == dsInsert)
        Table1->post();
    // On an empty list this is an empty text, as after Cancel; only the dialog's result code tells
    // the two apart.
    Result = CurrentEntry();
    accept();
}

void TfrmGenList::grdListDblClick()
{
    cmdOKClick();
}

void TfrmGenList::BitBtn5Click()
{
    Result.clear();
    reject();
}

void TfrmGenList::bbnAddClick()
{
    if (Table1->state() == dsEdit || Table1->state() == dsInsert)
        Table1->post();
    QString entry;
    if (!DialogService::instance().inputQuery(QStringLiteral("Add an Item"),
                                              QStringLiteral("Please enter a new item for the list"), entry))
        entry.clear();
    // A limit of zero or less means 50. With a limit of 10, "Administration" is stored as
    // "Administra". A cancelled box leaves the entry empty, so nothing is added.
    entry = LeftStr(entry, MaxEntryLength > 0 ? MaxEntryLength : 50);
    if (!entry.isEmpty() && Table1->active()) {
        Table1->append();
        try {
            // Without the list name the new row would not match the query's WHERE and would be
            // gone after the reopening below.
            Table1->fieldByName(TypeColumn).setAsString(ListName);
            Table1->fieldByName(EntryColumn).setAsString(entry);
            Table1->post();
            // Show the new entry in its place in the list.
            Table1->close();
            Table1->open();
            // Reopening loses the position; finding the entry again makes it current, so OK
            // pressed next returns it.
            Table1->locate(EntryColumn, entry);
        } catch (const DbError &) {
            // A refused entry is dropped without a message, as the list always did.
            if (Table1->state() == dsInsert)
                Table1->cancel();
        }
    }
    grdList->setFocus();
}

void TfrmGenList::bbnDeleteClick()
{
    if (Table1->active() && !Table1->isEmpty()) {
        try {
            Table1->deleteRecord();
        } catch (const DbError &) {
            // A refused delete leaves the entry as it was, silently.
            if (Table1->state() != dsBrowse)
                Table1->cancel();
        }
    }
    grdList->setFocus();
}

void TfrmGenList::gotoNearest(const QString &key)
{
    const Field &entry = Table1->fieldByName(EntryColumn);
    const int rows = Table1->recordCount();
    // The last row is the answer when no entry reaches the key. In Adam, Clark, Dora the key "B"
    // stops at Clark and "Z" stays on Dora. With no rows the target is -1 and nothing moves. The
    // first match is the nearest one because the query sorts by the entry.
    int target = rows - 1;
    for (int row = 0; row < rows; ++row) {
        if (Table1->displayTextAt(row, entry.index()).compare(key, Qt::CaseInsensitive) >= 0) {
            target = row;
            break;
        }
    }
    if (target >= 0)
        Table1->moveTo(target);
}

void TfrmGenList::grdListKeyPress(QChar key)
{
    if (!Table1->active() || Table1->isEmpty())
        return;
    const QChar upper = key.toUpper();
    bool wrap = false;
    // With Bath, Bell, Cork, the first "b" finds Bath and the second steps to Bell. The third
    // steps to Cork, whose first letter differs, so the test below returns to Bath.
    if (upper != KESTRUM_UNITY_ID::genListLastKey().toUpper()) {
        gotoNearest(QString(upper));
    } else {
        // The same letter again: the next entry, or back to the first of the letter's
        // entries after the last row of the list.
        const int row = Table1->currentRow();
        Table1->next();
        wrap = Table1->currentRow() == row;
    }
    const QString current = Table1->fieldByName(EntryColumn).asString();
    // A letter that no entry starts with also comes through here and ends on the nearest entry
    // again, so repeating it does not walk down the list.
    if (wrap || current.isEmpty() || current.at(0) != upper) {
        Table1->first();
        gotoNearest(QString(upper));
    }
    KESTRUM_UNITY_ID::genListLastKey() = key;
}

void TfrmGenList::cmdHelpClick()
{
    TfrmBaseBlank::ShowHelpContext(this, 28);
}

bool TfrmGenList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only a single visible character without Ctrl or Alt is taken. Arrows, Enter, the space
        // bar and shortcuts go on to the normal handling.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            DBDataLink::run([&] { grdListKeyPress(text.at(0)); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
