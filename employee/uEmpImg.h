#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Database;
class TLogFile;

// The pictures of an employee (table Images): files read as pictures, every picture stored as
// a Windows bitmap, the numbered files a scan passes through, and the one default picture.
// No widgets: the images page shows and forwards.

// The picture in a .bmp, .jpg or .jpeg file (recognised by its content); a null image, with
// the reason in *error, when the file cannot be read as a picture.
QImage LoadPictureFile(const QString &fileName, QString *error);

// The picture as the bytes of an uncompressed 24-bit Windows bitmap file ("BM...").
QByteArray BitmapBytes(const QImage &picture);

// folder + N + ".bmp" for the first N = 0, 1, 2 ... for which neither N.bmp nor N.jpg exists.
QString NextImageScanFileName(const QString &folder);

// Clears the default mark of every other picture of the employee (IKey other than keepKey),
// each cleared row leaving its "RM" line in `log`: inside the save's ChangeLogUnit when one
// is open on `employee`, else committed at once with its lines.
void ClearOtherDefaultImages(Database &employee, TLogFile &log, const QString &staffNo, int keepKey);
