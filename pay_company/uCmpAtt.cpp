/*
 * Resolves where a company document is kept and opens it, checking that the resolved file exists
 * before any program is started.
 */
#include "uCmpAtt.h"

#include "DialogService.h"
#include "Paths.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"

#include <algorithm>
#include <QFileInfo>

QString AttachedDocumentPath(const QString &fileName, const QString &aPath, const QString &globalFolder)
{
    if (!aPath.startsWith(QStringLiteral("\\\\")))
        return fileName;
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name; "C:\docs\plan.doc"
    // gives "plan.doc".
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // Paths keep their case: file names are matched as stored.
    const QString base = globalFolder.left(std::max<qsizetype>(0, globalFolder.size() - 7));
    // With the global folder "/srv/hr/global/" and APath "\\Docs", that file becomes
    // "/srv/hr/Docs/plan.doc" before normalising.
    return paths::normalise(base + aPath.mid(2) + QLatin1Char('/') + name);
}

bool OpenAttachedDocument(const QString &fileName, const QString &aPath)
{
    const QString path = AttachedDocumentPath(fileName, aPath, GetGlobalSystemDirectory());
    if (path.isEmpty() || !QFileInfo::exists(paths::normalise(path))) {
        dialogs::showInformation(MessageHeading(29) + MessageText(29));
        return false;
    }
    if (OpenWithShell(paths::normalise(path)))
        return true;
    return OpenWithShell(fileName);
}
