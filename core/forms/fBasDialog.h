#pragma once

#include "fBaseBlk.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The base of the system's own modal dialogs: no window frame, a gradient title bar
// (Shader1) that shows the caption and moves the window, minimise, maximise and close
// buttons on it, OK and Cancel at the bottom right, a background picture and captions of
// relabelable labels from the data dictionary.
//
// A descendant places its controls in ClientArea, chooses its BorderIcons (which decide
// whether cmdMin and cmdMax show) and calls createForm() at the end of its constructor; it
// calls the inherited cmdokClick when its own checks pass. showModal() answers mrOk, mrCancel
// or mrAbort ("X").
class TfrmBasDialog : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };
    enum BorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

    explicit TfrmBasDialog(QWidget *parent = nullptr);

    QWidget *Shader1;
    QLabel *lblCaptionTop;
    QToolButton *cmdMin;
    QToolButton *cmdMax;
    QToolButton *cmdClose;
    QPushButton *cmdok;
    QPushButton *cmdCancel;
    QLabel *ImgBack;
    QFrame *shpLeft;
    QFrame *shpRight;
    QFrame *shpBottom;
    // Where a descendant places its controls.
    QWidget *ClientArea;

    // Border icons (biSystemMenu by default).
    int BorderIcons = biSystemMenu;

    void FormCreate() override;
    virtual void cmdokClick();
    virtual void cmdCancelClick();
    virtual void cmdMinClick();
    virtual void cmdMaxClick();
    virtual void cmdCloseClick();
    virtual void Shader1MouseDown();
    void LoadLabelCaptions();
    void RemoveCaptionBar();
    // A "Help" button at the left of OK and Cancel that shows the dialog's help as F1 does.
    QPushButton *AddHelpButton();

protected:
    // Hands the window to the window system's move (false where it has none).
    virtual bool startWindowMove();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeTitleButtons();

    QHBoxLayout *m_buttons = nullptr;
    QPoint m_dragStart;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_dragMoved = false;
};
