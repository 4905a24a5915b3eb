#pragma once

#include "dHelp.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The help-document chooser: "Please Enter Location". The user picks a document through
// the folder and file lists or the open-file dialog ("..."); OK accepts the document shown
// in edtName, Cancel closes without choosing.
class TfrmHelp : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);

    // Shows the form caption, the document (a full path) and its folder with the file selected.
    void Prepare(const HelpChoice &choice);
    QString ChosenDocument() const;
    // The folder shown by the folder and file lists.
    void SetDirectory(const QString &folder);
    QString Directory() const { return m_directory; }

    QLabel *lblForm = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *cmdGetName = nullptr;
    QComboBox *drivelst = nullptr;
    QListWidget *dirlist = nullptr;
    QListWidget *fileLst = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *Cancel = nullptr;

public slots:
    void cmdGetNameClick();
    void fileLstChange();
    void cmdOKClick();

private:
    void dirlistActivated(QListWidgetItem *item);
    void drivelstChange(int index);

    QString m_directory;
    QString m_dialogTitle;
    QString m_dialogFile;
};

// The chooser of ShowFormHelp: TfrmHelp shown modally; true when it ended with OK.
bool ChooseHelpDocument(HelpChoice &choice);
// Opens a document with the desktop's default program (QDesktopServices).
bool OpenDocumentWithDesktop(const QString &path);
// Installs ChooseHelpDocument and OpenDocumentWithDesktop for ShowFormHelp.
void InstallHelpUi();

// --- The help handler of a screen ------------------------------------------------------------

// Sets the form's property "HelpContext" from Thelp (nothing when the form has no row).
void AssignFormHelpContext(QWidget *form);
// ShowFormHelp with the form's help context and name, and the caption of the active window.
void ShowHelpFor(QWidget *form);
// Assigns the help context and routes F1 on the form to ShowHelpFor.
void InstallFormHelp(QWidget *form);
