/*
 * Keeps indexed lists of images and fills them with the navigation bar's large icons and the tool
 * bar's small ones. A list entry is either a finished pixmap or a stored maker function that
 * image() runs at the first request; icon() wraps a pending entry in an engine that asks for the
 * image only when it is needed. The large icons are registered as makers, each greyed one derived
 * from its normal partner, while the tool-bar images are all made at once.
 */
#include "NavImages.h"

#include "ToolGlyphMasks.h"
#include "UnityId.h"

#include <QColor>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cstring>
#include <iterator>

namespace { namespace KESTRUM_UNITY_ID {

// An image of a list that is made when it is first drawn or measured: a list of a hidden
// group never draws its items, and a start that made every image would wait for all of them.
class LazyListIcon : public QIconEngine
{
public:
    // The cast only satisfies the pointer member; the list is used through image() alone, which is
    // const.
    LazyListIcon(const TImageList *list, int index)
        : m_list(const_cast<TImageList *>(list))
        , m_index(index)
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return made().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return made().availableSizes(mode, state); }
    // Even this question makes the image, since only the finished pixmap tells whether there is
    // one.
    bool isNull() override { return made().isNull(); }
    QString key() const override { return QStringLiteral("TImageList"); }
    // A clone taken before the first drawing makes its own icon later; the list has kept the
    // finished pixmap by then, so the maker does not run twice.
    QIconEngine *clone() const override { return new LazyListIcon(*this); }

private:
    const QIcon &made()
    {
        if (!m_made) {
            // Set before the outcome is known, so a missing list or a null image is not asked for
            // again at every repaint.
            m_made = true;
            const QPixmap image = m_list ? m_list->image(m_index) : QPixmap();
            if (!image.isNull())
                m_icon = QIcon(image);
        }
        return m_icon;
    }

    // An icon can outlive its list; the guarded pointer then turns null and the icon stays empty.
    QPointer<TImageList> m_list;
    int m_index;
    bool m_made = false;
    QIcon m_icon;
};

} } // namespace KESTRUM_UNITY_ID

TImageList::TImageList(const QString &name, QSize size, QObject *parent)
    : QObject(parent)
    , m_size(size)
{
    setObjectName(name);
}

QPixmap TImageList::scaled(const QPixmap &image) const
{
    // The proportions are kept, so the result can be smaller than the list's size in one
    // direction: a 64x32 image in a 32x32 list becomes 32x16.
    return image.isNull() || image.size() == m_size ? image
                                                    : image.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int TImageList::add(const QPixmap &image)
{
    m_images.append(scaled(image));
    return int(m_images.size()) - 1;
}

void TImageList::set(int index, const QPixmap &image)
{
    if (index < 0)
        return;
    // Indexes may be sparse: the gap up to the index is filled with null pixmaps, so setting index
    // 500 in an empty list leaves 501 entries.
    while (m_images.size() <= index)
        m_images.append(QPixmap());
    // A maker still waiting for this index would otherwise overwrite the new image at the next
    // image() call.
    m_sources.remove(index);
    m_images[index] = scaled(image);
}

void TImageList::setSource(int index, std::function<QPixmap()> make)
{
    if (index < 0)
        return;
    while (m_images.size() <= index)
        m_images.append(QPixmap());
    // The old pixmap is dropped at once; the new maker replaces an earlier one for the same index.
    m_images[index] = QPixmap();
    m_sources.insert(index, std::move(make));
}

QPixmap TImageList::image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return QPixmap();
    if (const auto source = m_sources.find(index); source != m_sources.end()) {
        // The maker is moved out and its entry erased before it runs, because it may call image()
        // on this same list, as the greyed icons do, and that call can change m_sources and
        // invalidate the iterator. It also means that a maker runs once, even when it yields a
        // null pixmap.
        const std::function<QPixmap()> make = std::move(source.value());
        m_sources.erase(source);
        m_images[index] = scaled(make());
    }
    return m_images.at(index);
}

QIcon TImageList::icon(int index) const
{
    // A pending entry gets the lazy engine; going through image() here would run its maker at
    // once. A finished entry is copied into an ordinary icon, which a later set() does not change.
    if (m_sources.contains(index))
        return QIcon(new KESTRUM_UNITY_ID::LazyListIcon(this, index));
    const QPixmap pixmap = image(index);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QImage ReadPngResource(const QString &path)
{
    QImageReader reader(path, "png");
    // Without detection only the PNG reader is tried, sparing the probing of other formats; a
    // failed read gives a null image.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap GreyedPixmap(const QPixmap &image)
{
    if (image.isNull())
        return image;
    // In this format the colour is not multiplied by the alpha, so the loop can change the two
    // separately.
    QImage grey = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Brightness is squeezed into the upper half of the range: black (0) becomes 128 and
            // white (255) stays 255. Halving the alpha takes an opaque pixel from 255 to 127,
            // while a transparent one stays transparent.
            const int level = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(level, level, level, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(grey);
}

namespace { namespace KESTRUM_UNITY_ID {

// The strings are literals that live as long as the program, so the makers can keep the bare
// pointers.
struct LargeIcon
{
    int pair;
    const char *glyph;
    const char *colour;
};

// Pair n is image 2n (normal) and 2n + 1 (greyed); the colour is the group's.
const LargeIcon large[] = {
    {0, "x-office-spreadsheet", "#3465a4"},
    {1, "accessories-dictionary", "#3465a4"},
    {2, "call-start", "#3465a4"},
    {3, "avatar-default", "#3465a4"},
    {4, "x-office-document", "#3465a4"},
    {5, "system-users", "#3465a4"},
    {6, "image-x-generic", "#3465a4"},
    {7, "emoji-travel", "#3465a4"},
    {8, "emblem-default", "#3465a4"},
    {9, "applications-engineering", "#3465a4"},
    {10, "document-properties", "#3465a4"},
    {11, "dialog-warning", "#4e9a06"},
    {12, "emblem-favorite", "#4e9a06"},
    {13, "mail-attachment", "#4e9a06"},
    {14, "package-x-generic", "#4e9a06"},
    {15, "dialog-error", "#4e9a06"},
    {16, "x-office-calendar", "#4e9a06"},
    {17, "emoji-flags", "#4e9a06"},
    {18, "alarm", "#4e9a06"},
    {19, "applications-science", "#4e9a06"},
    {20, "accessories-calculator", "#4e9a06"},
    {21, "preferences-system-time", "#4e9a06"},
    {22, "applications-utilities", "#4e9a06"},
    {23, "appointment-new", "#4e9a06"},
    {24, "network-workgroup", "#4e9a06"},
    {25, "emoji-nature", "#4e9a06"},
    {26, "list-add", "#ce5c00"},
    {27, "go-up", "#ce5c00"},
    {28, "mark-location", "#ce5c00"},
    {29, "mail-message-new", "#ce5c00"},
    {30, "system-log-out", "#ce5c00"},
    {31, "emblem-documents", "#ce5c00"},
    {32, "accessories-text-editor", "#ce5c00"},
    {33, "user-info", "#ce5c00"},
    {34, "view-list-bullet", "#ce5c00"},
    {35, "emblem-important", "#75507b"},
    {36, "x-office-document", "#75507b"},
    {37, "view-app-grid", "#c4a000"},
    {38, "chat-message-new", "#75507b"},
    {39, "view-sort-ascending", "#75507b"},
    {40, "mail-read", "#75507b"},
    {41, "folder-documents", "#5c6b7a"},
    {42, "mark-location", "#5c6b7a"},
    {43, "view-refresh", "#5c6b7a"},
    {44, "emblem-synchronizing", "#5c6b7a"},
    {45, "appointment-missed", "#5c6b7a"},
    {46, "x-office-calendar", "#5c6b7a"},
    {47, "preferences-system", "#5c6b7a"},
    {48, "dialog-information", "#5c6b7a"},
    {49, "image-x-generic", "#5c6b7a"},
    {50, "preferences-system-time", "#5c6b7a"},
    {51, "view-sort-descending", "#5c6b7a"},
    {52, "accessories-dictionary", "#5c6b7a"},
    {53, "appointment-soon", "#5c6b7a"},
    {54, "list-add", "#5c6b7a"},
    {55, "emblem-documents", "#5c6b7a"},
    {56, "view-grid", "#5c6b7a"},
};

struct ToolIcon
{
    int index;
    const char *glyph;
};

// The index is the place in the image list, not in this table; indexes not named here get no image
// from it.
const ToolIcon navImagesTool[] = {
    {0, "edit-cut"},
    {1, "edit-copy"},
    {2, "edit-paste"},
    {3, "document-new"},
    {4, "document-open"},
    {19, "x-office-calendar"},
    {22, "folder"},
    {23, "application-exit"},
    {24, "system-users"},
    {29, "window-close"},
    {30, "network-workgroup"},
    {31, "help-contents"},
    {34, "mail-message-new"},
    {35, "help-browser"},
    {37, "go-down"},
    {41, "x-office-drawing"},
    {42, "send-to"},
    {45, "x-office-document"},
    {46, "go-up"},
    {47, "x-office-presentation"},
    {48, "edit-undo"},
    {51, "system-users"}, // a view restricted to part of the staff (status bar)
    {52, "mail-send"},
    {500, "avatar-default"},
};

// The compiled-in alpha of a tool-bar glyph; null for a name without one.
const ToolGlyphMask *toolGlyphMask(const char *glyph)
{
    for (const ToolGlyphMask &mask : toolGlyphMasks)
        if (std::strcmp(mask.glyph, glyph) == 0)
            return &mask;
    return nullptr;
}

// The symbolic glyph recoloured.
QImage navImagesGlyph(const QString &path, const QColor &colour, int size)
{
    QImage glyph = ReadPngResource(path);
    // A null image has no pixels to paint on, so it goes back before a painter is opened.
    if (glyph.isNull())
        return glyph;
    glyph = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&glyph);
    // This mode keeps the alpha already there and takes the colour from the fill, so the glyph's
    // shape and soft edges remain.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glyph.rect(), colour);
    return glyph;
}

// A white glyph on a rounded tile in the group's colour, with a soft top light.
QPixmap navImagesTile(const QString &glyphPath, const QColor &colour)
{
    const int size = 32;
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, colour.lighter(135));
    gradient.setColorAt(1, colour.darker(110));
    QPainterPath path;
    // The path runs from 1.5 to 30.5, so the outline, one pixel wide and centred on it, covers 1
    // to 31 and is not cut off at the tile's edge.
    path.addRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 6, 6);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(colour.darker(140), 1));
    painter.drawPath(path);
    const QImage glyph = navImagesGlyph(glyphPath, Qt::white, 20);
    // Centred: a glyph 20 wide starts at (32 - 20) / 2 = 6. If the glyph could not be read, the
    // tile stays plain.
    painter.drawImage((size - glyph.width()) / 2, (size - glyph.height()) / 2, glyph);
    painter.end();
    return QPixmap::fromImage(tile);
}

} } // namespace KESTRUM_UNITY_ID

void FillLargeImageList(TImageList &list)
{
    for (const KESTRUM_UNITY_ID::LargeIcon &icon : KESTRUM_UNITY_ID::large) {
        // Pair 5, for example, fills images 10 and 11. Nothing is decoded or drawn here.
        const int normal = icon.pair * 2;
        list.setSource(normal, [glyph = icon.glyph, colour = icon.colour] {
            return KESTRUM_UNITY_ID::navImagesTile(QStringLiteral(":/kestrum/icons/nav/%1.png").arg(QLatin1String(glyph)),
                                 QColor(QLatin1String(colour)));
        });
        // The maker is stored in the list it refers to. Asking for the normal image makes that one
        // first if it is still pending, so the two may be requested in either order.
        list.setSource(normal + 1, [&list, normal] { return GreyedPixmap(list.image(normal)); });
    }
}

QString ToolbarImageResource(int index)
{
    // Several indexes may share a glyph: 24 and 51 both lead to "system-users". An index that is
    // not in the table gives an empty string.
    for (const KESTRUM_UNITY_ID::ToolIcon &icon : KESTRUM_UNITY_ID::navImagesTool)
        if (icon.index == index)
            return QStringLiteral(":/kestrum/icons/tool/%1.png").arg(QLatin1String(icon.glyph));
    return QString();
}

void FillToolbarImageList(TImageList &list)
{
    // The glyphs' alpha is compiled in (ToolGlyphMasks.h): one sheet of all of them is tinted
    // at once, as navImagesGlyph tints a decoded picture, and cut into the list's images.
    constexpr int size = 16;
    constexpr int count = int(std::size(KESTRUM_UNITY_ID::navImagesTool));
    QImage sheet(size * count, size, QImage::Format_Alpha8);
    for (int i = 0; i < count; ++i) {
        const ToolGlyphMask *mask = KESTRUM_UNITY_ID::toolGlyphMask(KESTRUM_UNITY_ID::navImagesTool[i].glyph);
        for (int y = 0; y < size; ++y) {
            // Glyph i takes the 16 columns from i * 16, so glyph 3 starts at column 48. Each pixel
            // must be written, with 0 where there is no mask, because a new QImage is not
            // initialised.
            uchar *line = sheet.scanLine(y) + i * size;
            for (int x = 0; x < size; ++x)
                line[x] = mask ? mask->alpha[y * size + x] : 0;
        }
    }
    // An alpha-only sheet cannot hold a tint, so it gets colour channels before the painting.
    sheet = sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the painter before the sheet is cut up below.
        QPainter painter(&sheet);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(sheet.rect(), QColor(0x2e, 0x34, 0x36));
    }
    for (int i = 0; i < count; ++i) {
        // An entry without a mask is skipped, so its index is not given a blank picture.
        if (KESTRUM_UNITY_ID::toolGlyphMask(KESTRUM_UNITY_ID::navImagesTool[i].glyph))
            list.set(KESTRUM_UNITY_ID::navImagesTool[i].index, QPixmap::fromImage(sheet.copy(i * size, 0, size, size)));
    }
}
