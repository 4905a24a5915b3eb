#pragma once

// The program's start run in a benchmark's child process, as Kestrum's main runs it.

#include "ScriptedDialogService.h"
#include "WidgetFactory.h"
#include "forms/fMainForm.h"
#include "uConnect.h"
#include "uProgramComponents.h"
#include "uStartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <utility>

namespace bench {

// Calls `atCompletion` with the main window when its start has completed (the window's
// startCompletion signal); the callback ends the child's event loop when it is done.
class StartCompletionWatch : public QObject
{
public:
    explicit StartCompletionWatch(std::function<void(TfrmMainForm &)> atCompletion)
        : m_atCompletion(std::move(atCompletion))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_watching) {
            if (auto *window = qobject_cast<TfrmMainForm *>(watched)) {
                m_watching = true;
                connect(window, &TfrmMainForm::startCompletion, window, [this, window] { m_atCompletion(*window); });
            }
        }
        return false;
    }

private:
    std::function<void(TfrmMainForm &)> m_atCompletion;
    bool m_watching = false;
};

// Runs the program's start as Kestrum's main does, in its order, on the child's arguments (the
// first after the program's name is the benchmark's own child switch, left out). A box shown
// during the start is printed and fails the run (exit code 3).
inline int RunProgramStartChild(int argc, char **argv, std::function<void(TfrmMainForm &)> atCompletion)
{
    InstallSiteServerLogin();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral("8.5.0.6"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrum.png")));
    widgets::UseBuiltInIcons();
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrum"));
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    InstallProgramComponents();
    StartCompletionWatch watch(std::move(atCompletion));
    app.installEventFilter(&watch);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1);
    const int code = RunStartup(arguments);
    for (const ScriptedDialogService::Box &box : boxes.boxes())
        std::fprintf(stderr, "Box during the start: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    return boxes.boxes().isEmpty() ? code : 3;
}

} // namespace bench
