#pragma once

#include "forms/fBasDialog.h"

class QPushButton;
class QTableWidget;

// "Report": a report grid shown side by side for several schemes, with "Send to Excel".
class TfrmRepTrnMatrix : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmRepTrnMatrix(QWidget *parent = nullptr);

    QTableWidget *grdRolling;
    QPushButton *cmdExcel;
};
