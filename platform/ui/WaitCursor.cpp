/*
 * Pushes one cursor onto the application's override stack and pops it at most once per push,
 * tracked by m_on. A pop removes whichever cursor is on top, so an unmatched one would take
 * another owner's.
 */
#include "WaitCursor.h"

#include <QGuiApplication>

WaitCursor::WaitCursor(Qt::CursorShape shape)
    : m_shape(shape)
{
    set();
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (!m_on)
        return;
    m_on = false;
    QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::restoreAll()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::set()
{
    // Cursors exist only where there is a GUI application.
    if (m_on || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    m_on = true;
    QGuiApplication::setOverrideCursor(m_shape);
}
