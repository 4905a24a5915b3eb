#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;

// The start-up message form: a small white dialog ("Updating...") whose one label tells what
// the start is doing. Start-up changes its caption and label and shows it again after every
// change so that it stays in front; the main window's start completion frees it.
class TfrmUpdating : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdating(QWidget *parent = nullptr);

    // Sets the label (and the caption when given) and shows the form in front. The first
    // message lets the message loop run so that the form appears; later ones repaint the form
    // alone, at most every kRepaintIntervalMs.
    void showMessage(const QString &message, const QString &caption = {});

    QLabel *lblMessage = nullptr;
    static constexpr int kRepaintIntervalMs = 100;

private:
    QElapsedTimer m_painted;
};

// The one start-up message form of the program while it is open (null before and after).
extern TfrmUpdating *frmUpdating;
