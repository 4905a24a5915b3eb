/*
 * Builds a frameless dialog that draws its own title bar and does the moving and centring a window
 * manager would normally handle. Mouse events on the title panel and caption arrive through
 * eventFilter, those on the rest of the dialog through the mouse handlers. Both paths share
 * m_dragging and m_dragOffset, and dragByBody decides whether the second may start a drag. Content
 * belongs in bodyLayout, below the title.
 */
#include "fBasDia.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBasDia::TfrmBasDia(const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmBasDia"));
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("pnlFrame"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    frameLayout->setSpacing(0);

    pnlTitle = new QWidget(frame);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAutoFillBackground(true);
    QPalette shade = pnlTitle->palette();
    // Title colours come from the palette's own highlight pair, so they follow the desktop theme;
    // the label and button inherit them from the panel.
    shade.setColor(QPalette::Window, shade.color(QPalette::Highlight));
    shade.setColor(QPalette::WindowText, shade.color(QPalette::HighlightedText));
    shade.setColor(QPalette::ButtonText, shade.color(QPalette::HighlightedText));
    pnlTitle->setPalette(shade);
    auto *title = new QHBoxLayout(pnlTitle);
    title->setContentsMargins(8, 4, 4, 4);
    lblCaption = new QLabel(caption, pnlTitle);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    cmdClose = new QToolButton(pnlTitle);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setText(QStringLiteral("X"));
    cmdClose->setToolTip(QStringLiteral("Exit Program"));
    cmdClose->setAutoRaise(true);
    title->addWidget(lblCaption, 1);
    title->addWidget(cmdClose);
    frameLayout->addWidget(pnlTitle);
    connect(cmdClose, &QToolButton::clicked, this, &QDialog::reject);
    // The caption label covers most of the panel, so both need the filter for the whole title to
    // be draggable.
    pnlTitle->installEventFilter(this);
    lblCaption->installEventFilter(this);

    body = new QWidget(frame);
    body->setObjectName(QStringLiteral("pnlBody"));
    bodyLayout = new QVBoxLayout(body);
    frameLayout->addWidget(body, 1);
}

bool TfrmBasDia::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlTitle || watched == lblCaption) {
        // The filter sees events of many kinds, so the cast pointer is used only after the type
        // has been checked.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            // Keeps the distance from window corner to pointer. With the window at (450,280) and a
            // press at (500,300) it is (50,20); moving the pointer to (510,310) then puts the
            // corner at (460,290).
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            // Consuming the press keeps it from reaching mousePressEvent, which would set
            // m_dragging again from dragByBody.
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragging && (mouse->buttons() & Qt::LeftButton)) {
            move(mouse->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBasDia::mousePressEvent(QMouseEvent *event)
{
    m_dragging = dragByBody && event->button() == Qt::LeftButton;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmBasDia::mouseMoveEvent(QMouseEvent *event)
{
    // The button test matters because no release handler here clears the flag after a body drag.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void TfrmBasDia::showEvent(QShowEvent *event)
{
    // Centred over the parent, or on the screen.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    // rect() starts at zero, so its centre is half the dialog's size: a parent centred at
    // (500,400) and a dialog centre of (200,150) give a corner at (300,250). This runs on every
    // show, so a dragged position is not kept.
    if (area.isValid())
        move(area.center() - rect().center());
    QDialog::showEvent(event);
}
