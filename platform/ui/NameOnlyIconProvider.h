#pragma once

#include <QAbstractFileIconProvider>

// Icons and type names for the file pickers, decided from an entry's name and the file
// system's attributes alone. The default provider reads a file's first bytes to learn its
// type; closing that descriptor drops every POSIX lock this process holds on the file, so
// browsing a folder with an open SQLite database in it would release the database's locks.
class NameOnlyIconProvider : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
