#pragma once

#include "forms/fBaseBlk.h"

class DBEdit;
class QPushButton;
class Table;

// "System Numbers": the last employee number used (SYSNO.StaffNo), shown and changed through
// the global data module's SYSNO table, which the opener has opened and put into edit.
class TfrmSystemNumbers : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmSystemNumbers(Table &sysNo, QWidget *parent = nullptr);

    DBEdit *edtStaffSysNumber;
    QPushButton *cmdHelp;
    QPushButton *cmdCancel;
    QPushButton *cmdOK;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void cmdOKClick();
    void cmdCancelClick();

private:
    Table &m_sysNo;
};

// The "&System Numbers..." command of the main window: opens SYSNO, puts its row into edit,
// shows the dialog; a save the dialog did not make is posted on OK, else cancelled; an error is
// shown with message 614; SYSNO is closed at the end.
void ShowSystemNumbers(Table &sysNo);
