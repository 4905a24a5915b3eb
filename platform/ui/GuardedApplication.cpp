#include "GuardedApplication.h"

#include "DialogService.h"
#include "PaintingThread.h"

#include <exception>

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    widgets::KeepGuiFillsOnPaintingThread();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowEscapedError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowEscapedError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void GuardedApplication::ShowEscapedError(const QString &text)
{
    // A box that fails in turn has nothing left to report to: the loop goes on regardless.
    try {
        dialogs::showError(text);
    } catch (...) {
        qWarning("Could not show the error: %s", qPrintable(text));
    }
}
