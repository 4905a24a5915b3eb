#include "fUpdating.h"

#include "WindowOrder.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPointer>

TfrmUpdating *frmUpdating = nullptr;

TfrmUpdating::TfrmUpdating(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("frmUpdating"));
    setWindowTitle(QStringLiteral("Updating..."));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lblMessage, 1, Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSize(241, 64);
    resize(241, 64);
    // A dialog without a parent is centred on the screen by the window system.
}

void TfrmUpdating::showMessage(const QString &message, const QString &caption)
{
    if (!caption.isNull())
        setWindowTitle(caption);
    lblMessage->setText(message);
    const bool first = !isVisible();
    show();
    // Above the splash and the main window once they are shown.
    windoworder::raise(this);
    if (first) {
        // The window system maps the form and it paints through the message loop.
        QCoreApplication::processEvents();
        m_painted.start();
        return;
    }
    // Later messages repaint the form alone, not the windows behind it that the start is still
    // building, and not more often than a reader follows; a skipped paint comes with the next
    // pass of the message loop.
    if (m_painted.elapsed() >= kRepaintIntervalMs) {
        repaint();
        m_painted.restart();
    }
}
