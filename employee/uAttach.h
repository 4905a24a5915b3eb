#pragma once

#include <QString>

class Database;
class Query;
class TLogFile;

// The documents attached to an employee's record screens (table Files): the shared
// attachments folder, the name a new scan is proposed under, the screen's display name, and
// opening, e-mailing and saving an attachment. No widgets: the screens show and forward.

// <global folder>Attach/, created when it does not exist (for the site's group, 0770).
QString AttachmentFolder();

// folder + N + ".bmp" for the first N = 0, 1, 2 ... for which none of N.bmp, N.jpg and N.tif
// exists in the folder (so a scan never overwrites a page kept in another format).
QString NextScanFileName(const QString &folder);

// TableDisplayName of the Tables row whose DataSet is the dataset name (without case); empty
// when there is none.
QString TableDisplayName(Database &vezoza, const QString &dataSetName);

// Opens the document with the desktop's default program; false (nothing started) when the
// file does not exist. A name with spaces is handed over whole.
bool OpenAttachmentFile(const QString &fileName);

// Hands the document to the desktop's mail program as an attachment of a new message, for
// the user to address and send. Raises MailError when the program cannot be started.
void EmailAttachmentFile(const QString &fileName);

// What saving an attachment row did.
enum class AttachmentSave { Saved, NoFileName };

// Saves the current (inserted or edited) row of an attachments dataset: refused while the
// trimmed FileName is empty; with copyToShared the file is first copied into the shared
// folder under UniqueAttachmentPath and FileName names the copy. The row is posted and
// written at once through the change log. Errors of the copy and the write are raised; the
// row then stays in its edit.
AttachmentSave SaveAttachmentRow(Query &attachments, bool copyToShared, TLogFile *changeLog, Database *database);

// Where a document of an employee is opened from: FileName as stored, unless APath begins
// with two backslashes; then the global folder without its last 7 characters ("global/"),
// APath without the two backslashes, a separator and the file-name part of FileName. No
// part of the path changes case.
QString AttachedFilePath(const QString &fileName, const QString &aPath, const QString &globalFolder);
