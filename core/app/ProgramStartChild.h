#pragma once

// The program's start run in a child process, as Kestrum's main runs it, for a benchmark or a
// test that watches the started program.

#include "ScriptedDialogService.h"
#include "forms/fMainForm.h"
#include "uConnect.h"
#include "uProgramComponents.h"
#include "uStartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <utility>

namespace programstart {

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

// Runs the program's start as Kestrum's main does, in its order, with the arguments that
// `startArguments` makes of the child's own once the application object exists; calls
// `atCompletion` as StartCompletionWatch does. A box shown during the start is printed and fails
// the run (exit code 3).
inline int RunProgramStartChild(int argc, char **argv, const std::function<QStringList(const QStringList &)> &startArguments,
                                std::function<void(TfrmMainForm &)> atCompletion)
{
    InstallSiteServerLogin();
    QApplication app(argc, argv);
    ConfigureKestrumApplication();
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    InstallProgramComponents();
    StartCompletionWatch watch(std::move(atCompletion));
    app.installEventFilter(&watch);
    const int code = RunStartup(startArguments(QCoreApplication::arguments()));
    for (const ScriptedDialogService::Box &box : boxes.boxes())
        std::fprintf(stderr, "Box during the start: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    return boxes.boxes().isEmpty() ? code : 3;
}

} // namespace programstart
