#pragma once

#include "forms/fBaseBlk.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

// "Kestrum File Sync Options": which of the site's file synchronisation options run, whether
// they run when the employee database opens, and running them now.
class TfrmStartUpOptions : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmStartUpOptions(QWidget *parent = nullptr);

    QLineEdit *edtDate;
    QWidget *pnlStartUp;
    QCheckBox *chkRunNow;
    QCheckBox *chkRunAtStart;
    QPushButton *cmdHelp;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormCreate() override;
    void SaveSyncOptions();
    void cmdOKClick();
    void cmdCancelClick();

private:
    int m_count = 0;
};
