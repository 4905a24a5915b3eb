#include "MerovelNav.h"

#include "NavImages.h"
#include "UnityId.h"

#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// Draws an item as a large icon centred above its caption (wrapped, centred), with a
// silver highlight under the mouse.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The items are as wide as the list shows them.
        const auto *view = qobject_cast<const QAbstractItemView *>(parent());
        const int width = qMax(view ? view->viewport()->width() : option.rect.width(), 80);
        const QRect text = option.fontMetrics.boundingRect(QRect(0, 0, width - 10, 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                                           index.data(Qt::DisplayRole).toString());
        return {width, 6 + 32 + 3 + text.height() + 8};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(3, 1, -3, -1);
        if (option.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0xc0, 0xc0, 0xc0, 110));
            painter->drawRoundedRect(cell, 5, 5);
        }
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect iconRect(cell.center().x() - 15, cell.top() + 5, 32, 32);
        icon.paint(painter, iconRect);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(foreground.isValid() ? foreground.value<QBrush>().color() : QColor(Qt::black));
        painter->setFont(option.font);
        const QRect textRect(cell.left() + 2, iconRect.bottom() + 3, cell.width() - 4, cell.bottom() - iconRect.bottom() - 3);
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} } // namespace KESTRUM_UNITY_ID

TNavItemList::TNavItemList(const QString &name, QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(name);
    setViewMode(QListView::ListMode);
    setIconSize(QSize(32, 32));
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust); // item heights follow the width the list gets
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setItemDelegate(new KESTRUM_UNITY_ID::ItemDelegate(this));
    // White list, black text; the delegate hot-tracks in silver. The white is the list's
    // drawing area's palette (the items draw their text in their own colour), so that the
    // scroll bars keep the window's colours, as under a style sheet of a white background and
    // black text, without one: a widget with a style sheet is polished and drawn through its
    // rules, which cost each list's making and first showing several times more.
    QPalette colours = viewport()->palette();
    colours.setBrush(QPalette::Base, Qt::white);
    colours.setBrush(QPalette::Text, Qt::black);
    viewport()->setPalette(colours);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { clickItem(row(item)); });
}

void TNavItemList::setImageList(const TImageList *images)
{
    m_images = images;
    for (int i = 0; i < count(); ++i)
        refreshIcon(i);
}

int TNavItemList::addNavigationItem(const QString &text, int imageIndex, int tag, const NavigationCommand &command)
{
    auto *item = new QListWidgetItem(text, this);
    item->setData(KESTRUM_UNITY_ID::kTagRole, tag);
    item->setData(KESTRUM_UNITY_ID::kImageRole, imageIndex);
    m_commands.append(command);
    const int index = count() - 1;
    refreshIcon(index);
    return index;
}

int TNavItemList::insertNavigationItem(int position, const QString &text, int imageIndex, int tag,
                                       const NavigationCommand &command)
{
    if (position < 0 || position >= count())
        return addNavigationItem(text, imageIndex, tag, command);
    auto *item = new QListWidgetItem(text);
    item->setData(KESTRUM_UNITY_ID::kTagRole, tag);
    item->setData(KESTRUM_UNITY_ID::kImageRole, imageIndex);
    insertItem(position, item);
    m_commands.insert(position, command);
    refreshIcon(position);
    return position;
}

void TNavItemList::setItemCommand(int index, const NavigationCommand &command)
{
    if (index >= 0 && index < m_commands.size())
        m_commands[index] = command;
}

void TNavItemList::clearItems()
{
    clear();
    m_commands.clear();
}

NavigationCommand TNavItemList::itemCommand(int index) const
{
    return index >= 0 && index < m_commands.size() ? m_commands.at(index) : NavigationCommand();
}

void TNavItemList::clickItem(int index)
{
    // The command may rebuild the list: run a copy.
    const NavigationCommand command = itemCommand(index);
    if (command)
        command(this, index);
}

int TNavItemList::navigationItemCount() const
{
    return count();
}

int TNavItemList::navigationItemTag(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(KESTRUM_UNITY_ID::kTagRole).toInt() : 0;
}

int TNavItemList::navigationItemImageIndex(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->data(KESTRUM_UNITY_ID::kImageRole).toInt() : -1;
}

void TNavItemList::setNavigationItemImageIndex(int index, int imageIndex)
{
    if (QListWidgetItem *it = item(index)) {
        it->setData(KESTRUM_UNITY_ID::kImageRole, imageIndex);
        refreshIcon(index);
    }
}

QString TNavItemList::navigationItemText(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void TNavItemList::setNavigationItemText(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index))
        it->setText(text);
}

void TNavItemList::refreshIcon(int index)
{
    QListWidgetItem *it = item(index);
    if (!it)
        return;
    const int image = it->data(KESTRUM_UNITY_ID::kImageRole).toInt();
    it->setIcon(m_images ? m_images->icon(image) : QIcon());
    // A denied item shows its greyed image and greyed text.
    it->setForeground(NavigationItemDenied(image) ? QColor(Qt::gray) : QColor(Qt::black));
}

TMerovelNav::TMerovelNav(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MerovelNav"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    setMinimumWidth(121);
}

void TMerovelNav::setImageList(const TImageList *images)
{
    m_images = images;
    for (const Group &group : std::as_const(m_groups))
        group.list->setImageList(images);
}

QToolButton *TMerovelNav::groupButton(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index).button : nullptr;
}

TNavItemList *TMerovelNav::groupList(int index) const
{
    return index >= 0 && index < m_groups.size() ? m_groups.at(index).list : nullptr;
}

int TMerovelNav::groupOfList(const QString &listName) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups.at(i).list->objectName() == listName)
            return i;
    }
    return -1;
}

int TMerovelNav::addGroup(const QString &buttonName, const QString &caption, int tag, const QString &listName)
{
    Group group;
    group.button = new QToolButton(this);
    group.button->setObjectName(buttonName);
    group.button->setText(caption);
    group.button->setProperty("Tag", tag);
    group.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group.button->setMinimumHeight(24);
    group.button->setCheckable(true);
    group.button->setAutoRaise(false);
    group.list = new TNavItemList(listName, this);
    group.list->setImageList(m_images);
    group.list->hide();
    m_groups.append(group);
    QToolButton *button = group.button;
    connect(button, &QToolButton::clicked, this, [this, button] {
        for (int i = 0; i < m_groups.size(); ++i) {
            if (m_groups.at(i).button == button) {
                openGroup(i);
                emit groupClicked(i);
                return;
            }
        }
    });
    if (m_open < 0)
        m_open = 0;
    relayout();
    return int(m_groups.size()) - 1;
}

void TMerovelNav::removeGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    const Group group = m_groups.takeAt(index);
    delete group.button;
    delete group.list;
    if (m_open == index)
        m_open = m_groups.isEmpty() ? -1 : 0;
    else if (m_open > index)
        --m_open;
    relayout();
}

void TMerovelNav::setGroupVisible(int index, bool visible)
{
    if (index < 0 || index >= m_groups.size())
        return;
    m_groups[index].visible = visible;
    if (!visible && m_open == index)
        m_open = 0;
    relayout();
}

bool TMerovelNav::isGroupVisible(int index) const
{
    return index >= 0 && index < m_groups.size() && m_groups.at(index).visible;
}

void TMerovelNav::openGroup(int index)
{
    if (index < 0 || index >= m_groups.size() || !m_groups.at(index).visible)
        return;
    m_open = index;
    relayout();
}

void TMerovelNav::relayout()
{
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group &group = m_groups.at(i);
        group.button->setVisible(group.visible);
        group.button->setChecked(i == m_open);
        m_layout->addWidget(group.button);
        if (i == m_open && group.visible) {
            m_layout->addWidget(group.list, 1);
            group.list->show();
        } else {
            group.list->hide();
        }
    }
    if (m_open < 0 || m_open >= m_groups.size() || !m_groups.at(m_open).visible)
        m_layout->addStretch(1);
}
