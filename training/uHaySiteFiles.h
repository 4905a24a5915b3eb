#pragma once

#include <QString>
#include <QStringList>

// The Hay evaluation files a new site starts with, in its global system folder: the three
// template workbooks of the downloads, the four settings files, the four translation files
// and HayLoc.ini. They are the site's to change: a file that exists is left as it is.

// Writes the missing files into `folder`; returns the names written. Raises
// std::runtime_error (or office::OfficeError) when a file cannot be written.
QStringList WriteHaySiteFiles(const QString &folder);
