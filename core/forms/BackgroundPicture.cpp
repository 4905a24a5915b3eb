/*
 * Makes hidden labels for a screen, then fills them from one image file loaded once per call.
 */
#include "BackgroundPicture.h"

#include "WidgetFactory.h"

#include <QLabel>
#include <QPixmap>

QLabel *NewBackgroundLabel(QWidget *parent, const char *name)
{
    QLabel *label = widgets::label(parent, name, {});
    label->setScaledContents(true);
    label->lower();
    label->hide();
    return label;
}

void ShowBackgroundPicture(QWidget *screen, const QList<QLabel *> &labels, const QString &path)
{
    // An empty path or an unreadable file gives a null pixmap, which hides the labels again.
    const QPixmap picture = path.isEmpty() ? QPixmap() : QPixmap(path);
    for (QLabel *label : labels) {
        label->setPixmap(picture);
        label->setVisible(!picture.isNull());
    }
    for (QLabel *caption : screen->findChildren<QLabel *>())
        caption->setAutoFillBackground(false);
}
