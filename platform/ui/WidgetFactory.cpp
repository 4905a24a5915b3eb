#include "WidgetFactory.h"

#include <QCheckBox>
#include <QFile>
#include <qdrawutil.h>
#include <QGroupBox>
#include <QGridLayout>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleOption>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <QToolButton>

namespace widgets {

namespace {

const QSize kSmallIconSize(16, 16);

// An icon of the style kept once made (by `make`), in a cache of the caller's own: a style that
// goes takes its icons with it.
using StyleIcons = QHash<const QStyle *, QHash<int, QIcon>>;
template <class Make>
QIcon keptStyleIcon(StyleIcons &loaded, QStyle *style, QStyle::StandardPixmap which, Make make)
{
    auto styleIcons = loaded.find(style);
    if (styleIcons == loaded.end()) {
        styleIcons = loaded.insert(style, {});
        QObject::connect(style, &QObject::destroyed, [&loaded, style] { loaded.remove(style); });
    }
    auto icon = styleIcons->find(which);
    if (icon == styleIcons->end())
        icon = styleIcons->insert(which, make());
    return *icon;
}

// The style's icons that have been loaded.
QIcon loadedStyleIcon(QStyle *style, QStyle::StandardPixmap which)
{
    static StyleIcons loaded;
    return keptStyleIcon(loaded, style, which, [&] { return style->standardIcon(which); });
}

const QString kBuiltInTheme = QStringLiteral("kestrum-built-in");

// The 16-pixel picture that the Fusion style's standard icon of a button of the programs'
// screens draws at that size when the built-in icons are in use (no icon theme takes its
// place), read from the file of Qt's common style pictures that the style reads it from: its
// 16-pixel pixmap, or the reload icon's smallest (24-pixel) picture scaled down as the icon
// scales it. Null for any other icon or style. Read as PNG by name, it is the same image
// without the reading by file name that asks every image plug-in about the file first, which
// loads each plug-in and the libraries it needs.
QPixmap builtInSmallPicture(const QStyle *style, QStyle::StandardPixmap which)
{
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    if (!style || !style->inherits("QFusionStyle") || QIcon::themeName() != kBuiltInTheme)
        return {};
    const bool rightToLeft = QGuiApplication::isRightToLeft();
    const char *name = nullptr;
    switch (which) {
    case QStyle::SP_FileIcon: name = "file-16"; break;
    case QStyle::SP_TrashIcon: name = "trash-16"; break;
    case QStyle::SP_ComputerIcon: name = "computer-16"; break;
    case QStyle::SP_FileDialogDetailedView: name = "viewdetailed-16"; break;
    case QStyle::SP_FileDialogListView: name = "viewlist-16"; break;
    case QStyle::SP_FileDialogContentsView: name = "filecontents-16"; break;
    case QStyle::SP_FileDialogInfoView: name = "fileinfo-16"; break;
    case QStyle::SP_DialogSaveButton: name = "standardbutton-save-16"; break;
    case QStyle::SP_DialogOpenButton: name = "standardbutton-open-16"; break;
    case QStyle::SP_DialogCancelButton: name = "standardbutton-cancel-16"; break;
    case QStyle::SP_DialogHelpButton: name = "standardbutton-help-16"; break;
    case QStyle::SP_ArrowUp: name = "up-16"; break;
    case QStyle::SP_ArrowDown: name = "down-16"; break;
    case QStyle::SP_ArrowForward: name = rightToLeft ? "left-16" : "right-16"; break;
    case QStyle::SP_ArrowBack: name = rightToLeft ? "right-16" : "left-16"; break;
    case QStyle::SP_MediaSkipBackward: name = "media-skip-backward-16"; break;
    case QStyle::SP_MediaSeekBackward: name = "media-seek-backward-16"; break;
    case QStyle::SP_MediaSeekForward: name = "media-seek-forward-16"; break;
    case QStyle::SP_MediaSkipForward: name = "media-skip-forward-16"; break;
    case QStyle::SP_BrowserReload: name = "refresh-24"; break;
    default: return {};
    }
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1.png").arg(QLatin1String(name)), "png");
    reader.setAutoDetectImageFormat(false);
    const QPixmap picture = QPixmap::fromImage(reader.read());
    return picture.isNull() || picture.size() == kSmallIconSize
        ? picture
        : picture.scaled(kSmallIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The style's icon at the small size that buttons, tabs and lists draw (16 pixels), made from
// the built-in small picture or else the style's one pixmap of that size; a null icon when
// there is neither. The whole standard icon reads every size it holds (up to 128 pixels) from its files at once,
// which cost a start that draws a screen's buttons several times the drawing itself.
QIcon loadedSmallStyleIcon(QStyle *style, QStyle::StandardPixmap which)
{
    static StyleIcons loaded;
    return keptStyleIcon(loaded, style, which, [&] {
        QPixmap small = builtInSmallPicture(style, which);
        if (small.isNull())
            small = style->standardPixmap(which);
        return small.size() == kSmallIconSize ? QIcon(small) : QIcon();
    });
}

// A style's standard icon that reads its image files when it is first drawn or measured, so
// that the icons of buttons that are never shown (hidden commands, pages not opened) cost
// nothing. Until then it counts as a present icon, as every standard icon of the styles is.
// Drawn at the small size on a screen of one device pixel per pixel, it reads only the
// style's small pixmap, which is the image the whole icon gives at that size.
class StyleIconEngine : public QIconEngine
{
public:
    StyleIconEngine(QStyle *style, QStyle::StandardPixmap which)
        : m_style(style)
        , m_which(which)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        iconFor(rect.size(), scale).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(size, 1.0).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return iconFor(size, scale).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconFor(size, 1.0).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return icon().availableSizes(mode, state); }
    QIconEngine *clone() const override { return new StyleIconEngine(*this); }
    QString key() const override { return QStringLiteral("StyleIconEngine"); }
    bool isNull() override { return m_loaded && m_icon.isNull(); }

private:
    const QIcon &icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            if (m_style)
                m_icon = loadedStyleIcon(m_style, m_which);
        }
        return m_icon;
    }

    // The small icon for a request at the small size and one device pixel per pixel (when the
    // style has one), else the whole icon.
    const QIcon &iconFor(const QSize &size, qreal scale)
    {
        if (!m_loaded && size == kSmallIconSize && scale <= 1.0 && m_style) {
            if (!m_smallLoaded) {
                m_smallLoaded = true;
                m_small = loadedSmallStyleIcon(m_style, m_which);
            }
            if (!m_small.isNull())
                return m_small;
        }
        return icon();
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_loaded = false;
    QIcon m_icon;
    bool m_smallLoaded = false;
    QIcon m_small;
};

// The application's style with standard icons that are read when they are first drawn or
// measured. Qt's widgets take icons of the style as they are made (the menu bar's and tool
// bars' extension buttons, a sub-window's menu), most of which are never shown; the style
// reads each icon's files at once, and the first file it reads without naming its format
// loads every image plug-in to ask it about the file.
class LazyIconStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // The styles give the same icon for every widget; an option may ask for the other
        // direction, whose icons (arrows) are not the shared ones.
        if (option && option->direction != QGuiApplication::layoutDirection())
            return QProxyStyle::standardIcon(which, option, widget);
        return QIcon(new StyleIconEngine(baseStyle(), which));
    }

    // The Fusion style draws a group box's frame from a picture of its resources that it reads
    // by file name, which asks every image plug-in about the file first (loading each plug-in
    // and the libraries it needs) before the built-in PNG reader reads it. The same frame, from
    // the same picture read as PNG by name.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        if (element == PE_FrameGroupBox && option && baseStyle()->inherits("QFusionStyle")) {
            static const QPixmap frame = [] {
                QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png");
                reader.setAutoDetectImageFormat(false);
                return QPixmap::fromImage(reader.read());
            }();
            if (!frame.isNull()) {
                // The style's margin above the frame, below the title where there is one.
                constexpr int kTopMargin = 3;
                int top = kTopMargin;
                const auto *box = qobject_cast<const QGroupBox *>(widget);
                if (!box || box->isCheckable() || !box->title().isEmpty())
                    top += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
                qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), frame);
                return;
            }
        }
        if (element == PE_PanelLineEdit && drawCachedLineEditPanel(option, painter, widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // A screen shows dozens of edit boxes of a few sizes, and the Fusion style draws each
    // one's frame with smoothed rounded lines every time it is painted: the panel is drawn once
    // per size, state and palette into a picture, which every box of that look then copies.
    // A box inside a spin box (drawn by the spin box) or with a patterned background is drawn
    // as before.
    bool drawCachedLineEditPanel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (!frame || QThread::currentThread() != QCoreApplication::instance()->thread() || !baseStyle()->inherits("QFusionStyle") || frame->palette.base().style() != Qt::SolidPattern)
            return false;
        if (widget && qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()))
            return false;
        const QSize size = frame->rect.size();
        if (size.isEmpty() || size.width() > 2048 || size.height() > 256)
            return false;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QString key = QStringLiteral("kestrum-lineedit-%1x%2-%3-%4-%5-%6-%7-%8")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(uint(frame->state))
                                .arg(frame->palette.cacheKey())
                                .arg(frame->lineWidth)
                                .arg(frame->midLineWidth)
                                .arg(int(frame->direction))
                                .arg(ratio);
        QPixmap panel;
        if (!QPixmapCache::find(key, &panel)) {
            panel = QPixmap(size * ratio);
            panel.setDevicePixelRatio(ratio);
            panel.fill(Qt::transparent);
            QStyleOptionFrame at = *frame;
            at.rect = QRect(QPoint(0, 0), size);
            QPainter picture(&panel);
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, &at, &picture, widget);
            picture.end();
            QPixmapCache::insert(key, panel);
        }
        painter->drawPixmap(frame->rect.topLeft(), panel);
        return true;
    }
};

} // namespace

QIcon standardIcon(const QWidget *widget, QStyle::StandardPixmap which)
{
    return QIcon(new StyleIconEngine(widget->style(), which));
}

QPixmap infoViewPicture(const QWidget *widget, int size)
{
    // The style's icon draws its 32-pixel image, scaled as a pixmap, at the sizes up to 32.
    static const QPixmap image = [] {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fileinfo-32.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    const qreal scale = widget->devicePixelRatioF();
    const QSize wanted = QSize(size, size) * scale;
    if (image.isNull() || wanted.width() > image.width() || wanted.width() <= 16)
        return standardIcon(widget, QStyle::SP_FileDialogInfoView).pixmap(size, size);
    QPixmap picture = wanted == image.size() ? image : image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(scale);
    return picture;
}

void UseBuiltInIcons()
{
    // A theme of the program's own name, searched only in the program's resources (an empty
    // list would stand for the machine's folders), where there is none: every theme lookup the
    // style makes finds nothing at once, and the style draws its built-in image.
    QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(kBuiltInTheme);
}

void UseLazyStandardIcons()
{
    // Without a style of its own the proxy takes the style the application would have made.
    QApplication::setStyle(new LazyIconStyle);
}

void UsePngResourcesInRichText()
{
    QTextDocument::setDefaultResourceProvider([](const QUrl &name) -> QVariant {
        if (name.scheme() != QLatin1String("qrc") || !name.path().endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            return {};
        QFile file(QLatin1Char(':') + name.path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        // A document of the GUI thread keeps pixmaps, as it does for the pictures it reads itself.
        if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread())
            return QPixmap::fromImage(image);
        return image;
    });
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    return make<QPushButton>(parent, name, caption);
}

QPushButton *commandButton(QWidget *parent, const char *name, const QString &caption)
{
    QPushButton *button = pushButton(parent, name, caption);
    button->setAutoDefault(false);
    return button;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption)
{
    QToolButton *button = make<QToolButton>(parent, name);
    button->setText(caption);
    return button;
}

QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption)
{
    QToolButton *button = toolButton(parent, name, caption);
    button->setAutoRaise(true);
    return button;
}

void setHint(QWidget *widget, const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    return make<QLabel>(parent, name, caption);
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, bool checked)
{
    QCheckBox *box = make<QCheckBox>(parent, name, caption);
    box->setChecked(checked);
    return box;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text)
{
    return make<QLineEdit>(parent, name, text);
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    QLineEdit *edit = lineEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    QSpinBox *spin = make<QSpinBox>(parent, name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QTableWidget *readOnlyTable(QWidget *parent, const char *name, const QStringList &headers)
{
    QTableWidget *table = make<QTableWidget>(parent, name, 0, int(headers.size()));
    if (!headers.isEmpty())
        table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &caption)
{
    QWidget *page = make<QWidget>(nullptr, name);
    tabs->addTab(page, caption);
    return page;
}

QHBoxLayout *editRow(QWidget *edit, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

void addGridRow(QGridLayout *grid, int &row, QWidget *label, QWidget *control, QWidget *button)
{
    // The label names its control: for the keyboard, and for grids that show the control's field.
    if (auto *text = qobject_cast<QLabel *>(label); text && control)
        text->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    if (button)
        grid->addWidget(button, row, 2);
    ++row;
}

void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size()
                                            : QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    const QSize size(qMin(window->width(), available.width() - frame.width()), qMin(window->height(), available.height() - frame.height()));
    if (size != window->size())
        window->resize(size);
    QRect outer(window->pos(), size + frame);
    outer.moveLeft(qBound(available.left(), outer.left(), qMax(available.left(), available.right() - outer.width() + 1)));
    outer.moveTop(qBound(available.top(), outer.top(), qMax(available.top(), available.bottom() - outer.height() + 1)));
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft());
}

} // namespace widgets
