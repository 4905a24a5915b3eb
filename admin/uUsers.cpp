#include "uUsers.h"

#include "Database.h"
#include "Paths.h"
#include "uLocks.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>

namespace users {

namespace { namespace KESTRUM_UNITY_ID {
const QString kProduct = QStringLiteral("Kestrum");
} } // namespace KESTRUM_UNITY_ID

bool IsTrueText(const QString &value)
{
    return value.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

QList<UserRow> ProductUsers(Database &central)
{
    const ResultSet rows = central.select(QStringLiteral("select * from users where upper(asystem) = upper(:p) order by cusercode"),
                                          {{QStringLiteral("p"), KESTRUM_UNITY_ID::kProduct}});
    // Logged in: a copy of the user runs now (its mark is fresh), whatever the flag says after
    // another copy of the same user has ended; a user whose copies have all ended without
    // logging out (stale marks) is not. Without any mark the flag stands.
    const QSet<QString> running = RunningUsers(central);
    const QSet<QString> marked = MarkedUsers(central);
    QList<UserRow> list;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const auto text = [&](const char *name) { return rows.value(i, QLatin1String(name)).toString(); };
        const QString code = text("CUSERCODE").trimmed().toUpper();
        const bool loggedIn = running.contains(code) || (!marked.contains(code) && IsTrueText(text("LLOGGEDIN")));
        list << UserRow{text("CUSERCODE"),     text("CFIRSTNAME"),  text("CSURNAME"),      loggedIn ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                        text("LADMINISTRATOR"), text("LALLOWLOGIN"), text("ASECURITYCODE")};
    }
    return list;
}

QStringList UserStatusCells(const UserRow &row)
{
    return {row.userCode,
            row.forename,
            row.surname,
            IsTrueText(row.loggedIn) ? QStringLiteral("IN") : QStringLiteral("OUT"),
            IsTrueText(row.administrator) ? QStringLiteral("Yes") : QStringLiteral("No"),
            IsTrueText(row.allowed) ? QStringLiteral("Y") : QStringLiteral("N"),
            row.securityCode};
}

QStringList UsersReportCells(const UserRow &row)
{
    return {row.userCode,
            row.forename,
            row.surname,
            IsTrueText(row.loggedIn) ? QStringLiteral("Yes") : QStringLiteral("No"),
            IsTrueText(row.allowed) ? QStringLiteral("Y") : QStringLiteral("N"),
            row.administrator};
}

bool SaveAllowLogin(Database &central, const QString &userCode, bool allowed, std::optional<bool> shown)
{
    QString sql = QStringLiteral("update users set LALLOWLOGIN = :v where upper(asystem) = upper(:p) "
                                 "and upper(cusercode) = upper(:u) "
                                 "and (lAdministrator is null or upper(lAdministrator) <> 'TRUE')");
    QVariantMap params{{QStringLiteral("v"), allowed ? QStringLiteral("True") : QStringLiteral("False")},
                       {QStringLiteral("p"), KESTRUM_UNITY_ID::kProduct},
                       {QStringLiteral("u"), userCode}};
    if (shown && *shown == allowed) {
        // Left unchanged here: written only while the row still holds what was shown, so a
        // permission another user has set meanwhile stays.
        sql += QStringLiteral(" and (case when upper(trim(LALLOWLOGIN)) = 'TRUE' then 'Y' else 'N' end) = :shown");
        params.insert(QStringLiteral("shown"), *shown ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    return central.execute(sql, params) > 0;
}

} // namespace users

namespace advisors {

namespace { namespace KESTRUM_UNITY_ID {

// A document's name: the file name up to its first ".pdf" (any case); empty for other files.
QString documentName(const QString &fileName)
{
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return {};
    return fileName.left(fileName.indexOf(QLatin1String(".pdf"), 0, Qt::CaseInsensitive));
}

} } // namespace KESTRUM_UNITY_ID

QString AdvisorsFolder()
{
    const QDir global(GetGlobalSystemDirectory());
    for (const QString &name : global.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.compare(QLatin1String("advisors"), Qt::CaseInsensitive) == 0)
            return paths::withTrailingSeparator(global.filePath(name));
    }
    return {};
}

QList<Node> AdvisorTree(const QString &folder)
{
    QList<Node> nodes;
    if (folder.isEmpty())
        return nodes;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst)) {
        if (entry.isDir()) {
            nodes << Node{entry.fileName(), true, AdvisorTree(entry.filePath())};
        } else {
            const QString name = KESTRUM_UNITY_ID::documentName(entry.fileName());
            if (!name.isEmpty())
                nodes << Node{name, false, {}};
        }
    }
    return nodes;
}

QString DocumentPath(const QStringList &namesFromTop)
{
    const QString root = AdvisorsFolder();
    if (root.isEmpty() || namesFromTop.isEmpty())
        return {};
    QString folder = root;
    for (int i = 0; i + 1 < namesFromTop.size(); ++i)
        folder = paths::withTrailingSeparator(paths::join(folder, namesFromTop.at(i)));
    // The document's own file: its name followed by ".pdf" in any letter case (Note.pdf.pdf
    // lists as Note, so the first match of the name and a ".pdf" ending wins).
    const QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        if (file.startsWith(namesFromTop.last() + QLatin1String(".pdf"), Qt::CaseInsensitive)
            && file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return dir.filePath(file);
    }
    return {};
}

} // namespace advisors
