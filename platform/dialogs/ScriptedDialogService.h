#pragma once

#include "DialogService.h"

#include <QList>
#include <QQueue>
#include <QVariant>

// A dialog service for tests: records every box and answers from a queue. With the
// queue empty a box answers its default button (else Ok, else Yes, else the first
// button offered), an input box declines, and a file dialog returns an empty name.
class ScriptedDialogService : public DialogService
{
public:
    struct Box
    {
        QString kind; // "message", "input", "open", "openmany", "save", "dir"
        QString caption;
        QString text;
        Icon icon = NoIcon;
        int buttons = 0;
    };

    int messageBox(const QString &caption, const QString &text, Icon icon, int buttons, int defaultButton = 0) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString getExistingDirectory(const QString &caption, const QString &dir) override;

    // Answers, used in order: a button for a message box; a QString for an input box
    // (accepted) or a null QVariant (declined); a QString / QStringList for file dialogs.
    void enqueue(const QVariant &answer) { m_answers.enqueue(answer); }
    const QList<Box> &boxes() const { return m_boxes; }
    void clear()
    {
        m_boxes.clear();
        m_answers.clear();
    }

    // Installs a new scripted service and returns it (owned by DialogService).
    static ScriptedDialogService &installNew();

private:
    QList<Box> m_boxes;
    QQueue<QVariant> m_answers;
};
