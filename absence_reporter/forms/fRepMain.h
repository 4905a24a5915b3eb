#pragma once

#include <QMainWindow>

class QMdiArea;
class TfrmAbsAnl;

// "Pelmora Quillstead": the reporter's main window, holding the analysis window as its
// MDI child, with the File menu (Security, Exit).
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // Reads settings.ini into the program-wide values.
    void FormCreate();
    // Creates the analysis window.
    void FormShow();
    // File > Security: the security administration component for an administrator.
    void OpenSecurityManager();

    QMdiArea *mdiArea;
    TfrmAbsAnl *frmAbsAnl = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
