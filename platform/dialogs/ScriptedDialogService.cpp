/*
 * Answers dialogs without showing anything: each call first records a box, then takes the next
 * answer from one queue shared by all kinds of dialog. Answers must therefore be queued in the
 * order the program will ask.
 */
#include "ScriptedDialogService.h"

int ScriptedDialogService::messageBox(const QString &caption, const QString &text, Icon icon, int buttons, int defaultButton)
{
    m_boxes.append({QStringLiteral("message"), caption, text, icon, buttons});
    // Runs before the queue is looked at, so the callback can still enqueue the answer to this
    // very box.
    if (whileShown)
        whileShown(m_boxes.last());
    if (!m_answers.isEmpty())
        return m_answers.dequeue().toInt();
    // Zero means the caller named no default button.
    if (defaultButton)
        return defaultButton;
    if (buttons & Ok)
        return Ok;
    if (buttons & Yes)
        return Yes;
    // One button, never a combination: the first of those offered (Ok when none is).
    return buttons ? (buttons & -buttons) : Ok;
}

bool ScriptedDialogService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    m_boxes.append({QStringLiteral("input"), caption, prompt, NoIcon, 0});
    if (m_answers.isEmpty())
        return false;
    const QVariant a = m_answers.dequeue();
    // A null answer is used up like any other, but leaves the caller's value untouched.
    if (a.isNull())
        return false;
    value = a.toString();
    return true;
}

QString ScriptedDialogService::getOpenFileName(const QString &caption, const QString &dir, const QString &)
{
    // The starting folder is recorded as the box's text; the filter is not recorded.
    m_boxes.append({QStringLiteral("open"), caption, dir, NoIcon, 0});
    return m_answers.isEmpty() ? QString() : m_answers.dequeue().toString();
}

QStringList ScriptedDialogService::getOpenFileNames(const QString &caption, const QString &dir, const QString &)
{
    m_boxes.append({QStringLiteral("openmany"), caption, dir, NoIcon, 0});
    return m_answers.isEmpty() ? QStringList() : m_answers.dequeue().toStringList();
}

QString ScriptedDialogService::getSaveFileName(const QString &caption, const QString &dir, const QString &)
{
    m_boxes.append({QStringLiteral("save"), caption, dir, NoIcon, 0});
    return m_answers.isEmpty() ? QString() : m_answers.dequeue().toString();
}

QString ScriptedDialogService::getExistingDirectory(const QString &caption, const QString &dir)
{
    m_boxes.append({QStringLiteral("dir"), caption, dir, NoIcon, 0});
    return m_answers.isEmpty() ? QString() : m_answers.dequeue().toString();
}

ScriptedDialogService &ScriptedDialogService::installNew()
{
    // The reference is taken before ownership moves away. The object itself stays where it is, so
    // the reference holds until another service is installed.
    auto service = std::make_unique<ScriptedDialogService>();
    ScriptedDialogService &ref = *service;
    DialogService::install(std::move(service));
    return ref;
}
