/*
 * Reads employee pictures from files, turns them into bitmap bytes, picks a free file name for a
 * scan and keeps a single default picture per employee. The first three work on files and memory
 * alone; the last changes the Images table and logs the change through the same unit of work.
 */
#include "uEmpImg.h"

#include "Database.h"
#include "Paths.h"
#include "logfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

QImage LoadPictureFile(const QString &fileName, QString *error)
{
    // A live database is never read as a picture: that would drop the locks the program holds on it.
    if (Database::isOpenDatabaseFile(fileName)) {
        if (error)
            *error = DbError::openDatabaseFile(fileName).message();
        return {};
    }
    QImageReader reader(paths::normalise(fileName));
    // The content decides: a JPEG named .bmp or a bitmap named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    // The error text is written only on failure, so a caller must judge success by the image and
    // not by the text.
    if (picture.isNull() && error)
        *error = QStringLiteral("%1: %2").arg(fileName, reader.errorString());
    return picture;
}

QByteArray BitmapBytes(const QImage &picture)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The conversion fixes the depth at 24 bits whatever the source had, which also drops any
    // transparency.
    picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

QString NextImageScanFileName(const QString &folder)
{
    QString base = paths::normalise(folder);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    for (int n = 0;; ++n) {
        const QString stem = base + QString::number(n);
        // With 0.bmp and 1.jpg present the result is 2.bmp. No file is created here, so a second
        // call returns the same name until one exists.
        if (!QFileInfo::exists(stem + QStringLiteral(".bmp")) && !QFileInfo::exists(stem + QStringLiteral(".jpg")))
            return stem + QStringLiteral(".bmp");
    }
}

void ClearOtherDefaultImages(Database &employee, TLogFile &log, const QString &staffNo, int keepKey)
{
    const QString where = QStringLiteral("StaffNo = :staff AND IKey <> :keep AND upper(Stretch) = 'TRUE'");
    const QVariantMap params{{QStringLiteral("staff"), staffNo}, {QStringLiteral("keep"), keepKey}};
    const QVariantMap cleared{{QStringLiteral("Stretch"), QStringLiteral("False")}};
    log.WriteLogged(employee, [&] {
        // Logging comes before the update because afterwards the cleared rows no longer match the
        // condition on Stretch. A result of 0 skips the update.
        if (log.LogRowsUpdate(employee, QStringLiteral("frmEmpImg"), QStringLiteral("Images"),
                              {QStringLiteral("StaffNo"), QStringLiteral("IKey")}, cleared, where, params) == 0)
            return;
        QVariantMap all = params;
        all.insert(cleared);
        employee.execute(QStringLiteral("UPDATE Images SET Stretch = :Stretch WHERE ") + where, all);
    });
}
