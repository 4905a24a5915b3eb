/*
 * Builds one tool button for each Button value and turns a press into a call on the source's
 * dataset. A click and a program's call both run through btnClick. The source's signals, and each
 * step that completes, lead to updateButtons, which works out all the enabled states afresh from
 * the dataset's state and position. The enum value is the common index of the looks table,
 * m_buttons and the state table.
 */
#include "DBNavigator.h"

#include "DBDataLink.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace { namespace KESTRUM_UNITY_ID {
struct ButtonLook
{
    const char *name;
    const char *text;
    const char *hint;
    QStyle::StandardPixmap icon;
};

// Indexed by Button, so the rows follow the enum and not the order on screen: nbPriorPage is row 5
// here but the second button shown.
const ButtonLook looks[DBNavigator::ButtonCount] = {
    {"nbFirst", "|<", "First record", QStyle::SP_MediaSkipBackward},
    {"nbPrior", "<", "Prior record", QStyle::SP_MediaSeekBackward},
    {"nbNext", ">", "Next record", QStyle::SP_MediaSeekForward},
    {"nbLast", ">|", "Last record", QStyle::SP_MediaSkipForward},
    {"nbRefresh", "Refresh", "Refresh data", QStyle::SP_BrowserReload},
    {"nbPriorPage", "<<", "Prior page", QStyle::SP_ArrowUp},
    {"nbInsert", "+", "Insert record", QStyle::SP_FileIcon},
    {"nbDelete", "-", "Delete record", QStyle::SP_TrashIcon},
    {"nbEdit", "Edit", "Edit record", QStyle::SP_FileDialogDetailedView},
    {"nbPost", "Post", "Post edit", QStyle::SP_DialogApplyButton},
    {"nbCancel", "Cancel", "Cancel edit", QStyle::SP_DialogCancelButton},
    {"nbSaveBookmark", "Mark", "Save bookmark", QStyle::SP_DialogSaveButton},
    {"nbRestoreBookmark", "Go to mark", "Restore bookmark", QStyle::SP_DialogOpenButton},
    {"nbNextPage", ">>", "Next page", QStyle::SP_ArrowDown},
};
} } // namespace KESTRUM_UNITY_ID

DBNavigator::DBNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Shown in the usual order: moves, pages, edits, refresh, bookmarks.
    const Button order[ButtonCount] = {nbFirst, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast,
                                       nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh,
                                       nbSaveBookmark, nbRestoreBookmark};
    // Creation goes by enum value to fill m_buttons; the later loop over order alone decides the
    // places in the layout.
    for (int i = 0; i < ButtonCount; ++i) {
        const KESTRUM_UNITY_ID::ButtonLook &look = KESTRUM_UNITY_ID::looks[i];
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(look.name));
        b->setToolTip(QString::fromLatin1(look.hint));
        b->setIcon(widgets::standardIcon(this, look.icon));
        b->setText(QString::fromLatin1(look.text));
        b->setAutoRaise(true);
        const Button which = Button(i);
        // A click runs inside DBDataLink::run, whereas a program that calls btnClick gets the
        // errors itself.
        connect(b, &QToolButton::clicked, this, [this, which] { DBDataLink::run([&] { btnClick(which); }); });
        m_buttons[i] = b;
    }
    for (Button which : order)
        layout->addWidget(m_buttons[which]);
    layout->addStretch();
    updateButtons();
}

void DBNavigator::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // A bookmark marks a record of the former source's dataset and means nothing in the new one.
    m_bookmark = Bookmark();
    if (source) {
        connect(source, &DataSource::stateChanged, this, &DBNavigator::updateButtons);
        connect(source, &DataSource::recordChanged, this, &DBNavigator::updateButtons);
        // The QPointer is already null when destroyed is emitted, so this call finds no dataset
        // and disables the whole row.
        connect(source, &QObject::destroyed, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

Query *DBNavigator::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DBNavigator::setButtonVisible(Button which, bool visible)
{
    m_buttons[which]->setVisible(visible);
}

bool DBNavigator::buttonVisible(Button which) const
{
    // isHidden tells only whether this button was hidden; isVisible would also be false while the
    // navigator's own window is not shown.
    return !m_buttons[which]->isHidden();
}

QToolButton *DBNavigator::button(Button which) const
{
    return m_buttons[which];
}

bool DBNavigator::buttonEnabled(Button which) const
{
    return m_buttons[which]->isEnabled();
}

void DBNavigator::setMovesWhileEditing(bool on)
{
    m_movesWhileEditing = on;
    updateButtons();
}

void DBNavigator::btnClick(Button which)
{
    Query *q = dataSet();
    // Needed although updateButtons disables the buttons then, because btnClick can be called
    // whatever the enabled state.
    if (!q || (m_source && m_source->state() == dsInactive))
        return;
    switch (which) {
    case nbFirst:
        q->first();
        break;
    case nbPrior:
        q->prior();
        break;
    case nbNext:
        q->next();
        break;
    case nbLast:
        q->last();
        break;
    case nbPriorPage:
        q->moveBy(-m_pageSize);
        break;
    case nbNextPage:
        q->moveBy(m_pageSize);
        break;
    case nbRefresh:
        q->refresh();
        break;
    case nbInsert:
        q->insert();
        break;
    case nbDelete:
        // On an empty dataset, or when the user answers No, the whole call ends here and clicked
        // is not emitted.
        if (q->isEmpty())
            return;
        if (m_confirmDelete && !dialogs::askYesNo(QStringLiteral("Delete record?")))
            return;
        q->deleteRecord();
        break;
    case nbEdit:
        q->edit();
        break;
    case nbPost:
        // Outside an edit or insert there is nothing to post, but clicked is still emitted.
        if (q->state() == dsEdit || q->state() == dsInsert)
            q->post();
        break;
    case nbCancel:
        if (q->state() == dsEdit || q->state() == dsInsert)
            q->cancel();
        break;
    case nbSaveBookmark:
        // Marking an empty dataset drops the earlier bookmark.
        m_bookmark = q->isEmpty() ? Bookmark() : q->bookmark();
        break;
    case nbRestoreBookmark:
        // The marked record may no longer be there, in which case the position stays as it is.
        if (!m_bookmark.isNull() && q->bookmarkValid(m_bookmark))
            q->gotoBookmark(m_bookmark);
        break;
    }
    // Saving a bookmark changes only this object, so no signal from the source would enable
    // nbRestoreBookmark. An error thrown by the step skips both this call and the signal.
    updateButtons();
    emit clicked(which);
}

void DBNavigator::updateButtons()
{
    Query *q = dataSet();
    const DataSetState st = m_source ? m_source->state() : dsInactive;
    const bool active = q && st != dsInactive;
    const bool browsing = active && st == dsBrowse;
    const bool editing = active && (st == dsEdit || st == dsInsert);
    // True for an inactive dataset too, and tested so that q is not called when it is null.
    const bool empty = !active || q->isEmpty();
    const bool modifiable = active && q->canModify();
    // With a row being edited and m_movesWhileEditing off, this is false: the move, page, insert
    // and delete buttons go grey while post and cancel are enabled. With it on, they depend on
    // position and contents as in browsing.
    const bool moving = m_movesWhileEditing ? active : browsing;
    const bool upOk = moving && !empty && !q->bof();
    const bool downOk = moving && !empty && !q->eof();
    // Entries stand in enum order, as the loop below applies them by index. A new button needs its
    // place here, in looks and in the constructor's order.
    const bool state[ButtonCount] = {
        upOk,                                    // first
        upOk,                                    // prior
        downOk,                                  // next
        downOk,                                  // last
        browsing,                                // refresh
        upOk,                                    // prior page
        moving && modifiable,                    // insert
        moving && modifiable && !empty,          // delete
        browsing && modifiable && !empty,        // edit
        editing,                                 // post
        editing,                                 // cancel
        browsing && !empty,                      // save bookmark
        browsing && !m_bookmark.isNull() && q->bookmarkValid(m_bookmark), // restore bookmark
        downOk,                                  // next page
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(state[i]);
}
