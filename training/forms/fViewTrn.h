#pragma once

#include "forms/fBasDialog.h"

class Query;

// Read-only views of one training row: the plan row (TfrmViewTPl, "Complete" answers mrOk,
// "Edit" mrEdit, "Exit" mrCancel) and the history row (TFrmViewTrn, "Edit" mrEdit).
class TfrmViewTPl : public TfrmBasDialog
{
    Q_OBJECT
public:
    static constexpr int mrEdit = 6;
    TfrmViewTPl(const Query &plan, QWidget *parent = nullptr);
    QPushButton *cmdEdit;
};

class TFrmViewTrn : public TfrmBasDialog
{
    Q_OBJECT
public:
    static constexpr int mrEdit = 6;
    TFrmViewTrn(const Query &history, QWidget *parent = nullptr);
    QPushButton *cmdEdit;
};
