#include "MerovelNav.h"

#include "NavImages.h"
#include "UnityId.h"

#include <QFont>
#include <QHash>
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
        return {width, 6 + 32 + 3 + textHeight(option, index.data(Qt::DisplayRole).toString(), width - 10) + 8};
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

private:
    // A caption's wrapped height, laid out once for its text, width and font: the list asks
    // every item's size several times while it settles its geometry.
    struct TextKey
    {
        QString text;
        int width = 0;
        QFont font;
        bool operator==(const TextKey &other) const
        {
            return width == other.width && text == other.text && font == other.font;
        }
        friend size_t qHash(const TextKey &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.text, key.width, key.font);
        }
    };

    int textHeight(const QStyleOptionViewItem &option, const QString &text, int width) const
    {
        TextKey key{text, width, option.font};
        const auto known = m_heights.constFind(key);
        if (known != m_heights.constEnd())
            return *known;
        const int height = option.fontMetrics.boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text).height();
        if (m_heights.size() >= 1024) // a list's captions at a few widths; bounded all the same
            m_heights.clear();
        m_heights.insert(std::move(key), height);
        return height;
    }

    mutable QHash<TextKey, int> m_heights;
};

} } // namespace KESTRUM_UNITY_ID

TNavItemList::TNavItemList(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    // As the list view it holds.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QListWidget *TNavItemList::view()
{
    if (m_view)
        return m_view;
    m_view = new QListWidget(this);
    m_view->setViewMode(QListView::ListMode);
    m_view->setIconSize(QSize(32, 32));
    m_view->setWordWrap(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setResizeMode(QListView::Adjust); // item heights follow the width the list gets
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    // The list's context menu is the list's own (the translation's pop-up menu names the list).
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setItemDelegate(new KESTRUM_UNITY_ID::ItemDelegate(m_view));
    // White list, black text; the delegate hot-tracks in silver. The white is the list's
    // drawing area's palette (the items draw their text in their own colour), so that the
    // scroll bars keep the window's colours, as under a style sheet of a white background and
    // black text, without one: a widget with a style sheet is polished and drawn through its
    // rules, which cost each list's making and first showing several times more.
    QPalette colours = m_view->viewport()->palette();
    colours.setBrush(QPalette::Base, Qt::white);
    colours.setBrush(QPalette::Text, Qt::black);
    m_view->viewport()->setPalette(colours);
    for (const Entry &entry : std::as_const(m_items))
        m_view->addItem(makeRow(entry));
    connect(m_view, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { clickItem(m_view->row(item)); });
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_view);
    return m_view;
}

void TNavItemList::setVisible(bool visible)
{
    // Shown, the list shows its items.
    if (visible)
        view();
    QWidget::setVisible(visible);
}

void TNavItemList::setImageList(const TImageList *images)
{
    m_images = images;
    for (int i = 0; m_view && i < m_items.size(); ++i)
        showImage(m_view->item(i), m_items.at(i).imageIndex);
}

QListWidgetItem *TNavItemList::makeRow(const Entry &entry) const
{
    auto *row = new QListWidgetItem(entry.text);
    row->setData(KESTRUM_UNITY_ID::kTagRole, entry.tag);
    showImage(row, entry.imageIndex);
    return row;
}

void TNavItemList::showImage(QListWidgetItem *row, int imageIndex) const
{
    if (!row)
        return;
    row->setData(KESTRUM_UNITY_ID::kImageRole, imageIndex);
    row->setIcon(m_images ? m_images->icon(imageIndex) : QIcon());
    // A denied item shows its greyed image and greyed text.
    row->setForeground(NavigationItemDenied(imageIndex) ? QColor(Qt::gray) : QColor(Qt::black));
}

int TNavItemList::addNavigationItem(const QString &text, int imageIndex, int tag, const NavigationCommand &command)
{
    return insertNavigationItem(-1, text, imageIndex, tag, command);
}

int TNavItemList::insertNavigationItem(int position, const QString &text, int imageIndex, int tag,
                                       const NavigationCommand &command)
{
    if (position < 0 || position >= m_items.size())
        position = int(m_items.size());
    const Entry entry{text, imageIndex, tag, command};
    m_items.insert(position, entry);
    if (m_view)
        m_view->insertItem(position, makeRow(entry));
    return position;
}

void TNavItemList::setItemCommand(int index, const NavigationCommand &command)
{
    if (index >= 0 && index < m_items.size())
        m_items[index].command = command;
}

void TNavItemList::clearItems()
{
    if (m_view)
        m_view->clear();
    m_items.clear();
}

NavigationCommand TNavItemList::itemCommand(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).command : NavigationCommand();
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
    return index >= 0 && index < m_items.size() ? m_items.at(index).tag : 0;
}

int TNavItemList::navigationItemImageIndex(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).imageIndex : -1;
}

void TNavItemList::setNavigationItemImageIndex(int index, int imageIndex)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].imageIndex = imageIndex;
    if (m_view)
        showImage(m_view->item(index), imageIndex);
}

QString TNavItemList::navigationItemText(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).text : QString();
}

void TNavItemList::setNavigationItemText(int index, const QString &text)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].text = text;
    if (QListWidgetItem *row = m_view ? m_view->item(index) : nullptr)
        row->setText(text);
}

TMerovelNav::TMerovelNav(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MerovelNav"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    // Every group's button and list stay in the layout (hidden ones take no room); the space
    // below the buttons takes the rest while no group is open.
    m_rest = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_layout->addItem(m_rest);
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
    const int end = m_layout->indexOf(m_rest);
    m_layout->insertWidget(end, group.button);
    m_layout->insertWidget(end + 1, group.list, 1);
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
    // Only what changes: the widgets stay in the layout, and showing or hiding one only when
    // its state changes spares the layout its work.
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group &group = m_groups.at(i);
        if (group.button->isHidden() == group.visible)
            group.button->setVisible(group.visible);
        group.button->setChecked(i == m_open);
        const bool open = i == m_open && group.visible;
        if (group.list->isHidden() == open)
            group.list->setVisible(open);
    }
    const bool anyOpen = m_open >= 0 && m_open < m_groups.size() && m_groups.at(m_open).visible;
    const QSizePolicy::Policy rest = anyOpen ? QSizePolicy::Fixed : QSizePolicy::Expanding;
    if (m_rest->sizePolicy().verticalPolicy() != rest) {
        m_rest->changeSize(0, 0, QSizePolicy::Minimum, rest);
        m_layout->invalidate();
    }
}
