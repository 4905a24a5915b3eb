#pragma once

#include "forms/fBaseBlk.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// "User Preferences": this workstation's default screen size, folders and start-up switches
// (Reraru.Ini) and the current user's anniversary-reminder switch. After OK the opener reads
// ResolutionChanged to ask for the restart of the window.
class TfrmEdtPref : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmEdtPref(QWidget *parent = nullptr);

    QTabWidget *pgcPref;
    QWidget *tbsGeneral;
    QWidget *tbsLocations;
    QGroupBox *rdgResolution;
    QRadioButton *rbResolution[4];
    QLineEdit *txtGlobal;
    QLineEdit *txtLocal;
    QPushButton *cmdGlobal;
    QPushButton *cmdLocal;
    QCheckBox *chkTrainingOverdue;
    QCheckBox *chkDefaultOBPos;
    QCheckBox *chkAnnRem;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    bool ResolutionChanged = false;

    void FormCreate() override;
    void LoadUserPreferences();
    void SaveUserPreferences();
    void cmdOKClick();
    void cmdCancelClick();
    // The "..." buttons: the folder browser on the edit's text.
    void BrowseFolder(QLineEdit *edit);

    // How the folder browser is shown (tests replace it): true with the chosen folder on OK.
    using FolderChooser = std::function<bool(QString &folder)>;
    static void SetFolderChooser(FolderChooser chooser);

private:
    int resolutionChoice() const;
    int m_resolutionRead = 0;
};
