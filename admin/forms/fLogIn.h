#pragma once

#include "forms/fBaseBlk.h"

class QPushButton;
class QTableWidget;

// "Users Report": the product's users, whether each is logged in, may log in and is an
// administrator; "Update" stores the "Allowed" ticks of the users who are not administrators.
class TfrmLogIn : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmLogIn(QWidget *parent = nullptr);

    QTableWidget *grdUsers;
    QPushButton *cmdRefresh;
    QPushButton *cmdUpdate;
    QPushButton *cmdExit;

    void FormShow() override;
    void FillUsers();
    void cmdUpdateClick();
};
