/*
 * Raises a window after checking the name of Qt's platform.
 */
#include "WindowOrder.h"

#include <QGuiApplication>
#include <QWidget>

namespace windoworder {

bool canRaise()
{
    const QString platform = QGuiApplication::platformName();
    // Any other name, such as "xcb", gives true.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void raise(QWidget *window)
{
    // A null window is ignored.
    if (window && canRaise())
        window->raise();
}

} // namespace windoworder
