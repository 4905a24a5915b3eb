/*
 * Loads a plug-in library, passes it the host's objects and texts, and unloads it again. Each call
 * finds its export by name through resolve(), which throws when no library is held or the export
 * is absent; the calling method then either shows the error or lets it through. LoadChildLibrary
 * has to succeed before the other calls have anything to run, and a non-null m_library is the
 * record that it did.
 */
#include "uChildApi.h"

#include "DialogService.h"
#include "Paths.h"
#include "UnityId.h"
#include "uErrorText.h"
#include "uSysUpgrade.h"

#include <QFileInfo>
#include <QLibrary>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

void box(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Information, DialogService::Ok);
}

void plainMessage(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::NoIcon, DialogService::Ok);
}

} } // namespace KESTRUM_UNITY_ID

TChildLibrary::TChildLibrary(void *application, void *screen)
    : m_application(application)
    , m_screen(screen)
{
}

TChildLibrary::~TChildLibrary()
{
    UnloadChildLibrary();
}

void TChildLibrary::setHostObjects(void *application, void *screen)
{
    // Takes effect at the next load: the pointers are handed over only in LoadChildLibrary, so a
    // library already loaded keeps the ones it was given.
    m_application = application;
    m_screen = screen;
}

bool TChildLibrary::IsLoaded() const
{
    return m_library != nullptr;
}

QString TChildLibrary::FileName() const
{
    return m_library ? m_library->fileName() : QString();
}

QString TChildLibrary::IniFileText()
{
    return QStringLiteral("Reraru.Ini");
}

QString TChildLibrary::ProductText()
{
    return QStringLiteral("Kestrum");
}

QString TChildLibrary::VersionText()
{
    // 8506 -> "8.5.0.6"
    const QString digits = QString::number(ProgramVersionNumber);
    // Each decimal digit becomes a part of its own, so a version component can only be 0 to 9.
    QStringList parts;
    for (const QChar c : digits)
        parts << QString(c);
    return parts.join(QLatin1Char('.'));
}

bool TChildLibrary::LoadChildLibrary(const QString &fileName)
{
    m_lastError.clear();
    // fileName is not compared with the library already held: to switch to another one, call
    // UnloadChildLibrary first.
    if (m_library)
        return true;
    // A stored name written with "\" or in another case still finds the file; a bare name is
    // looked for in the program folder first, then where the system loader looks.
    QString path = paths::normalise(fileName.trimmed());
    if (!path.isEmpty() && QFileInfo(path).isRelative()) {
        const QString beside = paths::resolveCaseInsensitive(paths::join(paths::programDir(), path));
        if (QFileInfo::exists(beside))
            path = beside;
    } else if (!path.isEmpty()) {
        path = paths::resolveCaseInsensitive(path);
    }
    auto library = std::make_unique<QLibrary>(path);
    // A library with unresolved symbols fails here, not halfway through a call.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (path.isEmpty() || !library->load()) {
        m_lastError = path.isEmpty() ? QStringLiteral("No library named") : library->errorString();
        return false;
    }
    // The library is stored before its first export is called, because resolve() works on
    // m_library. An error from SetDLLApplication is shown in a box, but the library stays held and
    // the result is still true.
    m_library = std::move(library);
    try {
        reinterpret_cast<ChildSetApplicationFn>(resolve("SetDLLApplication"))(m_application, m_screen);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e));
    }
    return true;
}

void TChildLibrary::UnloadChildLibrary()
{
    if (!m_library)
        return;
    try {
        // The library has to free its windows while its code is still in memory, so this call
        // comes before unload(). An error is shown and the unloading goes on.
        reinterpret_cast<ChildResetFn>(resolve("ResetDLLApplication"))();
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e));
    }
    m_library->unload();
    m_library.reset();
}

void *TChildLibrary::resolve(const char *name) const
{
    if (!m_library)
        throw std::runtime_error(QStringLiteral("No plug-in library is loaded to call %1").arg(QLatin1String(name)).toStdString());
    QFunctionPointer function = m_library->resolve(name);
    if (!function)
        throw std::runtime_error(QStringLiteral("The library %1 has no function %2")
                                     .arg(QFileInfo(m_library->fileName()).fileName(), QLatin1String(name))
                                     .toStdString());
    return reinterpret_cast<void *>(function);
}

void TChildLibrary::callText(const char *name, const QString &text)
{
    // The named array keeps the UTF-8 bytes alive until the export returns; a library that needs
    // the text later must copy it.
    const QByteArray bytes = text.toUtf8();
    reinterpret_cast<ChildSetTextFn>(resolve(name))(bytes.constData());
}

void TChildLibrary::ShowChildWindow(bool show)
{
    try {
        reinterpret_cast<ChildShowFn>(resolve("ShowChild"))(show);
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::box(ErrorText(e));
    }
}

void TChildLibrary::SetChildIniFile()
{
    try {
        callText("Set_Inifile", IniFileText());
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::plainMessage(ErrorText(e));
    }
}

void TChildLibrary::SetChildProduct()
{
    try {
        callText("Set_Product", ProductText());
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::plainMessage(ErrorText(e));
    }
}

void TChildLibrary::SetChildVersion()
{
    callText("Set_Version", VersionText());
}

void TChildLibrary::SetChildEmployee(const QString &staffNo)
{
    callText("Set_Employee", staffNo);
}

void TChildLibrary::SetChildGroup(const QString &group)
{
    callText("Set_Group", group);
}
