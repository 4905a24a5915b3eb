#pragma once

#include "forms/fBasDialog.h"

class DBDateEdit;
class QCheckBox;
class QLabel;

// A date to pick, with a caption and a text the caller sets.
class TfrmSelSingleDate : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmSelSingleDate(QWidget *parent = nullptr);
    QLabel *lblCaption;
    DBDateEdit *dtpdate;
    QCheckBox *chkIntro; // "Introduction Course": not used here, stays hidden
};
