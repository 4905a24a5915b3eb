#pragma once

#include "forms/fBaseBlk.h"
#include "uSiteSwitches.h"

#include <QList>

class QCheckBox;
class QPushButton;
class QLineEdit;
class QSpinBox;

// "Site Switches": one box per registered settings-file switch (uSiteSwitches), ticked when
// the switch is on, those of the site before those of this computer, then one spin box per
// registered value; the list scrolls when it is taller than the screen. OK writes the switches
// and values that were changed, Cancel none.
class TfrmSiteSwitches : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmSiteSwitches(QWidget *parent = nullptr);

    QList<QCheckBox *> boxes; // in the window's order, which shownSwitches follows
    QList<QSpinBox *> values;
    QList<QLineEdit *> texts;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOKClick();

private:
    QList<siteswitches::Switch> shownSwitches;
    QList<siteswitches::Text> shownTexts; // in the order of `texts`
};
