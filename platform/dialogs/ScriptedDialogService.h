#pragma once

#include "DialogService.h"

#include <QList>
#include <QQueue>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <string>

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

    // The boxes shown, in order. A box asked for by its place that was not shown (a test that
    // expected a box the program did not show) raises std::out_of_range naming the place and
    // the boxes there were, which fails that test with the words, never with a crash.
    class Boxes : public QList<Box>
    {
    public:
        const Box &at(qsizetype i) const
        {
            if (i < 0 || i >= size())
                throw std::out_of_range(missing(i));
            return QList<Box>::at(i);
        }
        const Box &operator[](qsizetype i) const { return at(i); }
        const Box &first() const { return at(0); }
        const Box &front() const { return at(0); }
        const Box &last() const { return at(size() - 1); }
        const Box &back() const { return at(size() - 1); }

    private:
        std::string missing(qsizetype i) const
        {
            std::string said = "box " + std::to_string(i) + " was asked for, but " + std::to_string(size())
                               + " box(es) were shown";
            for (const Box &b : *this)
                said += " | " + b.text.toStdString();
            return said;
        }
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
    // Runs as each message box is shown, before it is answered: what holds while the user
    // reads it.
    std::function<void(const Box &)> whileShown;
    const Boxes &boxes() const { return m_boxes; }
    void clear()
    {
        m_boxes.clear();
        m_answers.clear();
    }

    // Installs a new scripted service and returns it (owned by DialogService).
    static ScriptedDialogService &installNew();

private:
    Boxes m_boxes;
    QQueue<QVariant> m_answers;
};
