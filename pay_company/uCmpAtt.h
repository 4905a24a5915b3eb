#pragma once

#include <QString>

// Rules of the company attached documents screen that need no window.

// Where a document is opened from: FileName as stored, unless APath begins with two
// backslashes; then the HR global folder without its last 7 characters ("global/"),
// followed by APath without the two backslashes, a separator and the file-name part of
// FileName.
QString AttachedDocumentPath(const QString &fileName, const QString &aPath, const QString &globalFolder);

// Opens a document with the desktop's program for it: the resolved path, or, when that
// cannot be handed over, the stored FileName. A document that does not exist shows message
// 29 with its heading and nothing is started. True when a program was started.
bool OpenAttachedDocument(const QString &fileName, const QString &aPath);
