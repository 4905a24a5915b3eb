#pragma once

#include "forms/fBaseBlk.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "Career Event": proposes a career event raised by a save or delete; the user edits its
// text and date and records it with OK, or ignores it.
class TfrmEvtCar : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmEvtCar(QWidget *parent = nullptr);

    QLabel *lblEvent;
    QLineEdit *edtEvent;
    QDateEdit *dtpEvent;
    QPushButton *cmdOK, *cmdIgnore;
};
