/*
 * Finds, opens, mails and saves the documents attached to an employee's records. Paths pass
 * through paths::normalise before the file system sees them, since stored names may be written
 * with backslashes. Saving works on the caller's current row and hands it to the change log in the
 * same call.
 */
#include "uAttach.h"

#include "Database.h"
#include "Field.h"
#include "Paths.h"
#include "Query.h"
#include "SmtpMail.h"
#include "uBaseBas.h"
#include "uSettings.h"
#include "uShared.h"

#include <QDir>
#include <QFileInfo>

QString AttachmentFolder()
{
    const QString folder = GetGlobalSystemDirectory() + QStringLiteral("Attach/");
    CreateSiteFolder(folder);
    return folder;
}

QString NextScanFileName(const QString &folder)
{
    QString base = paths::normalise(folder);
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Counts up from 0 until a number is free in all three formats: with 0.bmp and 1.jpg present
    // the result is 2.bmp. The name is only proposed, as no file is created here.
    for (int n = 0;; ++n) {
        const QString stem = base + QString::number(n);
        bool taken = false;
        for (const char *ext : {".bmp", ".jpg", ".tif"})
            taken = taken || QFileInfo::exists(stem + QLatin1String(ext));
        if (!taken)
            return stem + QStringLiteral(".bmp");
    }
}

QString TableDisplayName(Database &vezoza, const QString &dataSetName)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT TableDisplayName FROM Tables WHERE upper(DataSet) = :name"),
                                       {{QStringLiteral("name"), dataSetName.toUpper()}});
    return rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString();
}

bool OpenAttachmentFile(const QString &fileName)
{
    const QString path = paths::normalise(fileName);
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return false;
    OpenWithShell(path);
    return true;
}

void EmailAttachmentFile(const QString &fileName)
{
    MailMessage message;
    message.attachmentPath = paths::normalise(fileName);
    SendDesktopMail(message);
}

AttachmentSave SaveAttachmentRow(Query &attachments, bool copyToShared, TLogFile *changeLog, Database *database)
{
    Field &name = attachments.fieldByName(QStringLiteral("FileName"));
    if (name.asString().trimmed().isEmpty())
        return AttachmentSave::NoFileName;
    if (copyToShared) {
        const QString source = paths::normalise(name.asString().trimmed());
        const QString target = UniqueAttachmentPath(source);
        CopyFileContents(source, target);
        // FileName changes only after the copy has succeeded, so a failed copy leaves the row
        // naming the source file.
        name.setAsString(target);
    }
    // Posting a row that is not being edited would be an error, and a row already posted may still
    // wait to be written below.
    if (attachments.state() == dsInsert || attachments.state() == dsEdit)
        attachments.post();
    SavePendingDataSets(changeLog, database, {&attachments});
    return AttachmentSave::Saved;
}

QString AttachedFilePath(const QString &fileName, const QString &aPath, const QString &globalFolder)
{
    if (!aPath.startsWith(QStringLiteral("\\\\")))
        return fileName;
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // With the global folder "/srv/global/", dropping 7 characters leaves "/srv/". An APath of two
    // backslashes and "docs", with a FileName ending in "cv.pdf", then gives "/srv/docs/cv.pdf".
    // qMax keeps a shorter folder from producing a negative length.
    const QString base = globalFolder.left(qMax<qsizetype>(0, globalFolder.size() - 7));
    return paths::normalise(base + aPath.mid(2) + QLatin1Char('/') + name);
}
