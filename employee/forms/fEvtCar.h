#pragma once

#include "forms/fBaseBlk.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TKOPopUpList;

// "Career Event": proposes a career event raised by a save or delete; the user edits its
// type (typed or picked from the career event list) and date and records it with OK, which
// refuses an empty type, or ignores it.
class TfrmEvtCar : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmEvtCar(QWidget *parent = nullptr);

    QLabel *lblEvent;
    QLineEdit *edtEvent;
    TKOPopUpList *popEvent;
    QDateEdit *dtpEvent;
    QPushButton *cmdOK, *cmdIgnore, *cmdHelp;

    void cmdOKClick();
    void popEventClick();
};
