#pragma once

#include "forms/fBaseBlk.h"

class QPushButton;
class QTableWidget;

// "User Status Report": the product's users, whether each is logged in, is an administrator
// and may log in. "Close" saves the "Allowed Login" ticks of the users who are not
// administrators and is the only way out. "Clear Locks" frees every record lock of the
// selected user (left by a copy that ended badly, or held by one that is still open).
class TfrmUsrStat : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1 };
    explicit TfrmUsrStat(QWidget *parent = nullptr);

    QTableWidget *grdUsers;
    QPushButton *cmdRefresh;
    QPushButton *cmdClearLocks; // the selected user's record locks, after a question
    QPushButton *cmdClose;

    void FormCreate() override;
    void FormCloseQuery(bool &canClose) override;
    void FillUserStatus();
    void cmdCloseClick();
    void cmdClearLocksClick();

private:
    bool m_closing = false;
};
