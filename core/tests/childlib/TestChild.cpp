// A child-window plug-in library for the tests. Every call appends one line to the file
// that $KESTRUM_TEST_CHILD_LOG names; the call that $KESTRUM_TEST_CHILD_FAIL names throws.
// ShowChild(true) opens the window "frmTestChild" in the host's MDI area.

#include "UnityId.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// QPointer turns null when its widget is destroyed elsewhere, so later calls can test these two
// instead of reaching a deleted widget.
QPointer<QWidget> host;
QPointer<QMdiSubWindow> childWindow;
QString staffNo;

// Opens and closes the file within each call, so the line is already written when the caller
// throws next. With the variable unset or the file unopenable, nothing is logged and the call goes
// on.
void logCall(const QString &line)
{
    QFile log(qEnvironmentVariable("KESTRUM_TEST_CHILD_LOG"));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text))
        return;
    log.write(line.toUtf8() + '\n');
}

// An unset variable reads as empty text and matches no call. Callers log first, so a failing call
// still leaves its line.
void failWhenAsked(const char *call)
{
    if (qEnvironmentVariable("KESTRUM_TEST_CHILD_FAIL") == QLatin1String(call))
        throw std::runtime_error(std::string(call) + " failed in the test library");
}

// For example, Set_Group with "A" logs "Set_Group A".
void textCall(const char *call, const char *text)
{
    logCall(QLatin1String(call) + QLatin1Char(' ') + QString::fromUtf8(text));
    failWhenAsked(call);
}

} } // namespace KESTRUM_UNITY_ID

extern "C" {

// A null screen logs "SetDLLApplication 1 0". The cast is unchecked: screen must have been passed
// as a QWidget pointer.
Q_DECL_EXPORT void SetDLLApplication(void *application, void *screen)
{
    KESTRUM_UNITY_ID::host = static_cast<QWidget *>(screen);
    KESTRUM_UNITY_ID::logCall(QStringLiteral("SetDLLApplication %1 %2").arg(application ? 1 : 0).arg(screen ? 1 : 0));
    KESTRUM_UNITY_ID::failWhenAsked("SetDLLApplication");
}

Q_DECL_EXPORT void Set_Inifile(const char *text)
{
    KESTRUM_UNITY_ID::textCall("Set_Inifile", text);
}

Q_DECL_EXPORT void Set_Product(const char *text)
{
    KESTRUM_UNITY_ID::textCall("Set_Product", text);
}

Q_DECL_EXPORT void Set_Employee(const char *text)
{
    // Stored before textCall, which may throw; ShowChild reads it when it builds the label.
    KESTRUM_UNITY_ID::staffNo = QString::fromUtf8(text);
    KESTRUM_UNITY_ID::textCall("Set_Employee", text);
}

#ifndef KESTRUM_TEST_CHILD_PARTIAL
Q_DECL_EXPORT void Set_Version(const char *text)
{
    KESTRUM_UNITY_ID::textCall("Set_Version", text);
}
#endif

Q_DECL_EXPORT void Set_Group(const char *text)
{
    KESTRUM_UNITY_ID::textCall("Set_Group", text);
}

Q_DECL_EXPORT void ShowChild(bool show)
{
    KESTRUM_UNITY_ID::logCall(QStringLiteral("ShowChild %1").arg(show ? 1 : 0));
    KESTRUM_UNITY_ID::failWhenAsked("ShowChild");
    auto *area = KESTRUM_UNITY_ID::host ? KESTRUM_UNITY_ID::host->findChild<QMdiArea *>(QStringLiteral("MDIArea")) : nullptr;
    // ShowChild(false) only logs and hides nothing; a second true while the window exists adds
    // none.
    if (!show || !area || KESTRUM_UNITY_ID::childWindow)
        return;
    auto *label = new QLabel(QStringLiteral("Employee ") + KESTRUM_UNITY_ID::staffNo);
    label->setObjectName(QStringLiteral("frmTestChild"));
    // The subwindow owns the label, so deleting it frees both.
    KESTRUM_UNITY_ID::childWindow = area->addSubWindow(label);
    KESTRUM_UNITY_ID::childWindow->show();
}

Q_DECL_EXPORT void ResetDLLApplication()
{
    KESTRUM_UNITY_ID::logCall(QStringLiteral("ResetDLLApplication"));
    // The window's code is this library's: it goes before the library does.
    delete KESTRUM_UNITY_ID::childWindow.data();
    KESTRUM_UNITY_ID::host = nullptr;
    // Thrown last, so the cleanup is complete even when this call must fail.
    KESTRUM_UNITY_ID::failWhenAsked("ResetDLLApplication");
}

} // extern "C"
