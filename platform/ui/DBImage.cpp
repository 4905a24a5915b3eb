/*
 * Keeps the field's picture decoded in m_image and shows a pixmap scaled from it. The link's load
 * callback and each store end in loadValue, which decodes the field's bytes again, so the label
 * shows what the field holds rather than what was picked. A resize scales m_image anew without
 * reading the field.
 */
#include "DBImage.h"

#include "DBDataLink.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

DBImage::DBImage(QWidget *parent)
    : QLabel(parent)
    , DBLinkedControl(this)
{
    setAlignment(Qt::AlignCenter);
    // An explicit minimum overrides the label's own size hint, which follows the pixmap and would
    // keep a layout from shrinking the control below the picture last shown.
    setMinimumSize(16, 16);
    setFrameShape(QFrame::StyledPanel);
    link()->onLoad = [this] { loadValue(); };
}

bool DBImage::loadFromFile(const QString &path)
{
    // A live database is never read as a picture: that would drop the locks the program holds on it.
    if (Database::isOpenDatabaseFile(path)) {
        dialogs::showError(DbError::openDatabaseFile(path).message());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs::showError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Decoded only as a test: the field gets the file's own bytes, not a re-encoded image.
    if (QImage::fromData(bytes).isNull()) {
        dialogs::showError(QStringLiteral("%1 is not a picture").arg(path));
        return false;
    }
    return store(bytes);
}

bool DBImage::loadPicture()
{
    // Tested first, so that the user is not asked for a file that could not be stored.
    if (!link()->canModify())
        return false;
    const QString path = DialogService::instance().getOpenFileName(
        QStringLiteral("Load Picture"), QString(),
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff);;All files (*)"));
    return !path.isEmpty() && loadFromFile(path);
}

bool DBImage::clearPicture()
{
    return store(QByteArray());
}

bool DBImage::store(const QByteArray &bytes)
{
    const bool ok = link()->enterValue([&](Field &f) {
        if (bytes.isEmpty())
            f.clear();
        else
            f.setAsBytes(bytes);
    });
    // Runs after a refused entry too, which brings the label back to the field's value.
    loadValue();
    return ok;
}

void DBImage::loadValue()
{
    const Field *f = link()->field();
    m_image = f && !f->isNull() ? QImage::fromData(f->asBytes()) : QImage();
    showScaled();
}

void DBImage::showScaled()
{
    if (m_image.isNull()) {
        clear();
        return;
    }
    // A picture of 200 by 100 in a space of 50 by 50 becomes 50 by 25.
    setPixmap(QPixmap::fromImage(m_image.scaled(contentsRect().size().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation)));
}

void DBImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLabel::mouseDoubleClickEvent(event);
    loadPicture();
}

void DBImage::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (!m_image.isNull())
        showScaled();
}
