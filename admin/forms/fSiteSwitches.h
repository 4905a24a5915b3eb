#pragma once

#include "forms/fBaseBlk.h"

#include <QList>

class QCheckBox;
class QPushButton;

// "Site Switches": one box per registered settings-file switch (uSiteSwitches), ticked when
// the switch is on; OK writes the switches that were changed, Cancel none.
class TfrmSiteSwitches : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmSiteSwitches(QWidget *parent = nullptr);

    QList<QCheckBox *> boxes;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOKClick();
};
