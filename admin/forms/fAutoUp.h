#pragma once

#include "forms/fBaseBlk.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

// "Auto Updater": brings this machine's program files up to date from the shared update
// folder of the global folder (its control file wuapp.inf), optionally copying what it took
// into that folder for the other machines.
class TfrmAutoUp : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmAutoUp(QWidget *parent = nullptr);

    QPushButton *cmdAdd;   // "Update"
    QPushButton *cmdHelp;
    QPushButton *cmdEXIT1; // "Exit"
    QComboBox *cboProduct;
    QTabWidget *pgcUpdate;
    QWidget *tbsProgress;
    QWidget *tbsSettings;
    QLabel *lblChecking;
    QLabel *lblfilename;
    QProgressBar *pbInfFile;
    QProgressBar *pbCurrent;
    QProgressBar *pbfiles;
    QLineEdit *edtHost;
    QCheckBox *cbxUseProxy;
    QLineEdit *edtUserID;
    QLineEdit *edtPassword;
    QLineEdit *edtPort;
    QLineEdit *edtGlobal;
    QRadioButton *rbFile;
    QCheckBox *cbxUpdate;
    QTimer *Timer1;

    // Set by the opener: run by itself half a second after opening, then close.
    bool AutoRun = false;

    void FormCreate() override;
    void Timer1Timer();
    void cmdUpdateClick();
    // The file of the last-update records per product.
    static QString UpdateRecordFile();

private:
    void fileDownloaded(const QString &file);
    bool m_controlFile = false;
};
