/*
 * Finds the main window by its object name and reports a screen that is not available, through
 * that window or in a plain message box.
 */
#include "MainWindowLookup.h"

#include "DialogService.h"
#include "fMainForm.h"

#include <QApplication>

QWidget *FindMainWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String("frmMainForm"))
            return window;
    }
    return nullptr;
}

void ShowNotAvailable(const QString &caption)
{
    if (auto *main = qobject_cast<TfrmMainForm *>(FindMainWindow())) {
        main->ScreenNotAvailable(caption);
        return;
    }
    QString name = caption;
    // "&Stock..." becomes "Stock": each ampersand goes, then the dots at the end one by one.
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    dialogs::showMessage(QStringLiteral("\"%1\" is not available in this version of Kestrum.").arg(name.trimmed()));
}
