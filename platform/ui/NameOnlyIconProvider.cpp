/*
 * Gives a file picker's entries the standard icons of the application's style and a readable type
 * name. Both methods that take an entry test for a root first, then for a folder, and treat what
 * remains as a file.
 */
#include "NameOnlyIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

QIcon NameOnlyIconProvider::icon(IconType type) const
{
    QStyle *style = QApplication::style();
    switch (type) {
    case Computer: return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop: return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan: return style->standardIcon(QStyle::SP_TrashIcon);
    case Network: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder: return style->standardIcon(QStyle::SP_DirIcon);
    case File: break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    // QFileInfo answers from stat() and readlink(); neither opens the entry.
    QStyle *style = QApplication::style();
    // A root is a directory too, so this test must precede isDir.
    if (info.isRoot())
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    // isDir follows links: a link to a folder gets the folder link icon, while a broken link falls
    // through to the file link icon.
    if (info.isDir())
        return style->standardIcon(info.isSymLink() ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
    return style->standardIcon(info.isSymLink() ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QApplication::translate("QFileDialog", "Drive");
    if (info.isDir())
        return QApplication::translate("QFileDialog", "Folder");
    // Entries such as sockets, devices and broken links end here, before the lookup by suffix.
    if (!info.isFile())
        return QApplication::translate("QFileDialog", "File");
    // The type by the name's suffix only; MatchExtension never reads the file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    // The default type means the suffix is unknown; "notes.qqz" then becomes "QQZ File", and a
    // name without a suffix plain "File".
    if (!mime.isDefault())
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QApplication::translate("QFileDialog", "File")
                            : suffix.toUpper() + QLatin1Char(' ') + QApplication::translate("QFileDialog", "File");
}
