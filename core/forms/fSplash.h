#pragma once

#include <QDialog>

class QLabel;

// The splash shown while the program starts: the product's picture with its name and slogan
// across the top. Its FormShow translates the title and caption, sets its help context and
// loads the picture from the global folder.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    // <global folder>Kestrum.bmp in its stored spelling.
    static QString PicturePath();

    QLabel *imSplash = nullptr;
    QLabel *lblTitle = nullptr;
    int HelpContext = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void LoadPicture();
};

// The splash while it is open (null before and after).
extern TfrmSplash *frmSplash;
