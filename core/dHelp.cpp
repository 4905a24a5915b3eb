#include "dHelp.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "IniReadScope.h"
#include "Paths.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QSaveFile>

namespace { namespace KESTRUM_UNITY_ID {

const QString kDefaultSection = QStringLiteral("DEFAUL");

struct Hooks
{
    HelpChooser chooser;
    HelpDocumentOpener opener;
};

Hooks &helpHooks()
{
    static Hooks hooks;
    return hooks;
}

bool openWithXdg(const QString &path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

bool openDocument(const QString &path)
{
    const Hooks &hooks = helpHooks();
    return hooks.opener ? hooks.opener(path) : openWithXdg(path);
}

// The existing file of a name, found without regard to case; empty when there is none.
QString existingHelpFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString resolved = paths::resolveCaseInsensitive(path);
    return QFileInfo(resolved).isFile() ? resolved : QString();
}

// A document name as stored: relative to the help folder unless it is a full path.
QString documentPath(const QString &helpFolder, const QString &document)
{
    const QString name = paths::normalise(document);
    return QDir::isAbsolutePath(name) ? name : helpFolder + name;
}

// Where the shipped help is compiled in.
const QString kShippedHelp = QStringLiteral(":/kestrum/help/");

// The shipped kHelp.ini is ours: plain "[section]" and "key=value" lines, ";" comments.
QList<HelpEntry> parseHelpIni(const QByteArray &text)
{
    QList<HelpEntry> entries;
    QString section;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && !section.isEmpty())
            entries.append({section, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return entries;
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a new file for the site's owner and group; an existing file is left as it is.
void writeNewSiteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::NewOnly) || file.write(content) != content.size() || !file.flush()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup)) {
        if (file.error() == QFileDevice::OpenError && QFileInfo::exists(path))
            return;
        throw IniFileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
}

// What earlier versions of the program gave a site: the SHA-256 of each page as it shipped, and
// the kHelp.ini entries they named, from ":/kestrum/help-earlier/shipped-before.txt" (lines
// "page <file> <sha256>" and "entry <section> <key> <document>").
struct EarlierHelp
{
    QSet<QString> pages;   // "<file lower case> <sha256>"
    QSet<QString> entries; // "<section upper case>\n<key upper case>\n<document>"
};

const EarlierHelp &earlierHelp()
{
    static const EarlierHelp earlier = [] {
        EarlierHelp e;
        for (const QByteArray &raw : readResource(QStringLiteral(":/kestrum/help-earlier/shipped-before.txt")).split('\n')) {
            const QStringList f = QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() == 3 && f.at(0) == QLatin1String("page"))
                e.pages.insert(f.at(1).toLower() + QLatin1Char(' ') + f.at(2));
            else if (f.size() == 4 && f.at(0) == QLatin1String("entry"))
                e.entries.insert(f.at(1).toUpper() + QLatin1Char('\n') + f.at(2).toUpper() + QLatin1Char('\n') + f.at(3));
        }
        return e;
    }();
    return earlier;
}

QString sha256(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Puts the shipped text in place of a site's copy at once (written beside it, then renamed
// over it), keeping the copy's permissions.
void replaceSiteFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw IniFileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} } // namespace KESTRUM_UNITY_ID

QStringList ShippedHelpPages()
{
    QStringList pages = QDir(KESTRUM_UNITY_ID::kShippedHelp).entryList(QDir::Files, QDir::Name);
    pages.removeAll(QStringLiteral("kHelp.ini"));
    return pages;
}

QList<HelpEntry> ShippedHelpEntries()
{
    return KESTRUM_UNITY_ID::parseHelpIni(KESTRUM_UNITY_ID::readResource(KESTRUM_UNITY_ID::kShippedHelp + QStringLiteral("kHelp.ini")));
}

QByteArray ShippedHelpPage(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("kHelp.ini"))
        return {};
    return KESTRUM_UNITY_ID::readResource(KESTRUM_UNITY_ID::kShippedHelp + fileName);
}

QStringList InstallSiteHelp(const QString &globalFolder)
{
    QStringList added;
    const QString global = paths::withTrailingSeparator(paths::normalise(globalFolder));
    const QString helpFolder = paths::withTrailingSeparator(paths::resolveCaseInsensitive(global + QStringLiteral("hHelp")));
    QString why;
    if (!paths::createFolders(helpFolder, paths::SiteFolderMode, &why))
        throw IniFileError(QStringLiteral("Cannot create the folder %1: %2").arg(helpFolder, why));
    // The site's own pages, by name without regard to case (a site may have written them so).
    QHash<QString, QString> present; // lower case: the name as the site spells it
    for (const QString &name : QDir(helpFolder).entryList(QDir::Files))
        present.insert(name.toLower(), name);
    for (const QString &page : ShippedHelpPages()) {
        const QByteArray shipped = ShippedHelpPage(page);
        if (const auto it = present.constFind(page.toLower()); it != present.constEnd()) {
            // A copy an earlier version gave the site, untouched since, gets this version's
            // text; the office's own page (any other text) stays.
            const QString path = helpFolder + *it;
            QFile site(path);
            if (!site.open(QIODevice::ReadOnly))
                continue;
            const QByteArray content = site.readAll();
            site.close();
            if (content != shipped && KESTRUM_UNITY_ID::earlierHelp().pages.contains(page.toLower() + QLatin1Char(' ') + KESTRUM_UNITY_ID::sha256(content))) {
                KESTRUM_UNITY_ID::replaceSiteFile(path, shipped);
                added << page;
            }
            continue;
        }
        KESTRUM_UNITY_ID::writeNewSiteFile(helpFolder + page, shipped);
        added << page;
    }

    const QString iniName = paths::resolveCaseInsensitive(global + QStringLiteral("kHelp.ini"));
    const QByteArray shippedIni = KESTRUM_UNITY_ID::readResource(KESTRUM_UNITY_ID::kShippedHelp + QStringLiteral("kHelp.ini"));
    if (!QFileInfo::exists(iniName)) {
        // A new site: the whole file at once.
        KESTRUM_UNITY_ID::writeNewSiteFile(iniName, shippedIni);
        for (const HelpEntry &entry : KESTRUM_UNITY_ID::parseHelpIni(shippedIni))
            added << entry.section + QLatin1Char('/') + entry.key;
        return added;
    }
    // A file still as shipped (every start of a site the program set up) lacks nothing.
    {
        QFile site(iniName);
        if (site.open(QIODevice::ReadOnly) && site.size() == shippedIni.size() && site.readAll() == shippedIni)
            return added;
    }
    // An existing file: only the keys it lacks, each section in one rewrite; sections it does
    // not have at all are added together at its end.
    IniFile ini(iniName);
    const QList<HelpEntry> shipped = KESTRUM_UNITY_ID::parseHelpIni(shippedIni);
    QList<QString> order;
    QHash<QString, QList<QPair<QString, QString>>> missing;
    {
        // Every start asks for each shipped key: the file is read once for all of them.
        const IniReadScope readOnce;
        for (const HelpEntry &entry : shipped) {
            if (ini.valueExists(entry.section, entry.key)) {
                // An entry still as an earlier version wrote it names this version's page.
                const QString document = ini.readString(entry.section, entry.key);
                if (document == entry.document
                    || !KESTRUM_UNITY_ID::earlierHelp().entries.contains(entry.section.toUpper() + QLatin1Char('\n') + entry.key.toUpper()
                                                                        + QLatin1Char('\n') + document))
                    continue;
            }
            if (!missing.contains(entry.section))
                order << entry.section;
            missing[entry.section].append({entry.key, entry.document});
            added << entry.section + QLatin1Char('/') + entry.key;
        }
    }
    QByteArray newSections;
    for (const QString &section : order) {
        if (ini.sectionExists(section)) {
            ini.writeStrings(section, missing.value(section));
            continue;
        }
        newSections += "\n[" + section.toUtf8() + "]\n";
        for (const auto &[key, document] : missing.value(section))
            newSections += key.toUtf8() + '=' + document.toUtf8() + '\n';
    }
    if (!newSections.isEmpty()) {
        QFile file(iniName);
        if (!file.open(QIODevice::Append) || file.write(newSections) != newSections.size() || !file.flush())
            throw IniFileError(QStringLiteral("Cannot write %1: %2").arg(iniName, file.errorString()));
    }
    return added;
}

void SetHelpChooser(HelpChooser chooser)
{
    KESTRUM_UNITY_ID::helpHooks().chooser = std::move(chooser);
}

void SetHelpDocumentOpener(HelpDocumentOpener opener)
{
    KESTRUM_UNITY_ID::helpHooks().opener = std::move(opener);
}

QString HelpFolder()
{
    return paths::withTrailingSeparator(paths::resolveCaseInsensitive(GetGlobalSystemDirectory() + QStringLiteral("hHelp")));
}

QString HelpIniFileName()
{
    return paths::resolveCaseInsensitive(GetGlobalSystemDirectory() + QStringLiteral("kHelp.ini"));
}

QString HelpDocument(int helpContext, const QString &formName)
{
    const QString section = formName.isEmpty() ? KESTRUM_UNITY_ID::kDefaultSection : formName;
    const IniFile ini(HelpIniFileName());
    QString document = ini.readString(section, QString::number(helpContext));
    if (document.isEmpty())
        document = ini.readString(section, QStringLiteral("0"));
    if (document.isEmpty())
        document = ini.readString(KESTRUM_UNITY_ID::kDefaultSection, QStringLiteral("0"));
    return document;
}

void ShowFormHelp(int helpContext, const QString &formName, const QString &formCaption)
{
    const QString section = formName.isEmpty() ? KESTRUM_UNITY_ID::kDefaultSection : formName;
    QString document = HelpDocument(helpContext, formName);
    const QString helpFolder = HelpFolder();
    QDir().mkpath(helpFolder);
    QCoreApplication::processEvents();

    IniFile ini(HelpIniFileName());
    if (ini.readBool(KESTRUM_UNITY_ID::kDefaultSection, QStringLiteral("SetName"), false) && KESTRUM_UNITY_ID::helpHooks().chooser) {
        HelpChoice choice{formName, formCaption, helpFolder, KESTRUM_UNITY_ID::documentPath(helpFolder, document)};
        if (!KESTRUM_UNITY_ID::helpHooks().chooser(choice))
            return;
        // Documents inside the help folder are stored by their relative name.
        document = paths::normalise(choice.document);
        document.remove(helpFolder, Qt::CaseInsensitive);
        ini.writeString(section, QString::number(helpContext), document);
    }

    QString path = document.isEmpty() ? QString() : KESTRUM_UNITY_ID::existingHelpFile(helpFolder + paths::normalise(document));
    if (path.isEmpty())
        path = KESTRUM_UNITY_ID::existingHelpFile(QDir::isAbsolutePath(paths::normalise(document)) ? paths::normalise(document) : QString());
    if (path.isEmpty()) {
        const QString fallback = ini.readString(KESTRUM_UNITY_ID::kDefaultSection, QStringLiteral("Helpfile"));
        path = fallback.isEmpty() ? QString() : KESTRUM_UNITY_ID::existingHelpFile(helpFolder + paths::normalise(fallback));
    }
    if (path.isEmpty()) {
        // Nothing to open: say so rather than open nothing, and tell where help is set up.
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             NoHelpDocumentText(formCaption.isEmpty() ? formName : formCaption, section),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    if (!KESTRUM_UNITY_ID::openDocument(path)) {
        // The site's general document instead; a failure of this one is not reported.
        KESTRUM_UNITY_ID::openDocument(KESTRUM_UNITY_ID::documentPath(helpFolder, ini.readString(KESTRUM_UNITY_ID::kDefaultSection, QStringLiteral("0"))));
    }
}

QString NoHelpDocumentText(const QString &screen, const QString &section)
{
    const QString name = screen.trimmed().isEmpty() ? QStringLiteral("this screen") : QStringLiteral("\"%1\"").arg(screen.trimmed());
    return QStringLiteral("No help document is set up for %1.\n\n"
                          "Help documents are kept in the folder\n%2\n"
                          "and named in the file\n%3\n"
                          "under the key 0 of the section [%4] for this screen, or of the section [%5] for "
                          "every screen without its own.")
        .arg(name, HelpFolder(), HelpIniFileName(), section, KESTRUM_UNITY_ID::kDefaultSection);
}

int FormHelpContext(Database &globalHR, const QString &formName)
{
    const QVariant context = globalHR.scalar(QStringLiteral("SELECT IHelpContext FROM Thelp WHERE upper(AFormName) = upper(:form)"),
                                             {{QStringLiteral("form"), formName}});
    return context.isNull() ? 0 : context.toInt();
}

int FormHelpContext(const QString &formName)
{
    return FormHelpContext(RequireSystemDatabase(aliases::VezozaVU()), formName);
}

int FormHelpContextOr(const QString &formName, int designContext)
{
    try {
        const int context = FormHelpContext(formName);
        return context != 0 ? context : designContext;
    } catch (const DbError &) {
        return designContext;
    }
}
