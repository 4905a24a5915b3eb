#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>

#include <functional>

// An image list of the main window: images of one size by index (an index without an
// image holds a null pixmap). Named like the window's other components.
class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(const QString &name, QSize size, QObject *parent = nullptr);

    QSize imageSize() const { return m_size; }
    int Count() const { return int(m_images.size()); }
    // Appends an image (scaled to the list's size); returns its index.
    int add(const QPixmap &image);
    // Puts an image at an index, growing the list with null images as needed.
    void set(int index, const QPixmap &image);
    // Puts an image that is made at its first use at an index: a window shows few of its
    // images at the start, and drawing them all would delay it.
    void setSource(int index, std::function<QPixmap()> make);
    QPixmap image(int index) const;
    QIcon icon(int index) const;

private:
    QPixmap scaled(const QPixmap &image) const;

    QSize m_size;
    mutable QList<QPixmap> m_images;
    mutable QHash<int, std::function<QPixmap()>> m_sources; // images not made yet, by index
};

// A PNG picture of the program's resources, read by Qt's own PNG reader. A picture read by
// its file name alone first asks every image plug-in whether it can read it, which loads all
// of them (and the libraries they need); the program's pictures are all PNG.
QImage ReadPngResource(const QString &path);

// A greyed copy of an image: grey levels, lighter, half transparent.
QPixmap GreyedPixmap(const QPixmap &image);

// The navigation icons in pairs: the normal image at an even index, its greyed copy at
// the next odd index (the same indexes as the TButtons rows store).
void FillLargeImageList(TImageList &list);
// The picture of a tool-bar image index (a resource path); empty when the list has none there.
QString ToolbarImageResource(int index);
// The tool-bar images by the indexes the tool buttons use (and glyphs 500 and 51 of the status bar).
void FillToolbarImageList(TImageList &list);
