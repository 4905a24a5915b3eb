#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The reporter's dialog frame: borderless and centred, a shaded title bar with the caption
// and the close button "X" (Cancel); pressing on the title bar (or, unless switched off,
// the body) drags the window. Dialogs put their controls into `body`.
class TfrmBasDia : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBasDia(const QString &caption, QWidget *parent = nullptr);

    QWidget *pnlTitle;
    QLabel *lblCaption;
    QToolButton *cmdClose;
    QWidget *body;
    QVBoxLayout *bodyLayout;
    // The simple filter dialog moves only by its title bar.
    bool dragByBody = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPoint m_dragOffset;
    bool m_dragging = false;
};
