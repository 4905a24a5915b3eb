#include "dHelp.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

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

} } // namespace KESTRUM_UNITY_ID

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
