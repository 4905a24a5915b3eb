#include "uCompanyLogo.h"

#include "Database.h"
#include "Paths.h"
#include "UnityId.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace { namespace KESTRUM_UNITY_ID {

const QString kLogoName = QStringLiteral("LOGO.BMP");
// A plain white 160 x 64 bitmap with a grey border and the words "Company Logo".
const QString kDefaultLogo = QStringLiteral(":/kestrum/core/logo/DefaultLogo.bmp");

} } // namespace KESTRUM_UNITY_ID

QString CompanyLogoFile(const QString &globalFolder)
{
    return paths::resolveCaseInsensitive(paths::join(globalFolder, KESTRUM_UNITY_ID::kLogoName));
}

QString CompanyLogoFile()
{
    return CompanyLogoFile(GetGlobalSystemDirectory());
}

bool CompanyLogoExists()
{
    return QFileInfo(CompanyLogoFile()).isFile();
}

bool WriteDefaultCompanyLogo(const QString &globalFolder)
{
    const QString target = CompanyLogoFile(globalFolder);
    if (QFileInfo::exists(target))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile logo(KESTRUM_UNITY_ID::kDefaultLogo);
    if (!logo.copy(target))
        throw DbError(QStringLiteral("Cannot write the company logo %1: %2").arg(target, logo.errorString()));
    // A copy of a resource is read-only; the logo is the site's to replace, and like every site
    // file it is for the owner and the site's group only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                      | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    return true;
}
