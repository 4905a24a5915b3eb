#pragma once

#include "fBasDia.h"

// "Settings": the Adjust Settings dialog on the reporter's dialog frame, with the pages
// "Working Days Per Month", "Point in Time" and "Settings". Its controls carry the names of
// the window's option controls: the values go in when it is made and back with
// TakeValuesBack.
class TfrmSettings : public TfrmBasDia
{
    Q_OBJECT
public:
    // window: the analysis window; optionPanel: its panel of option controls, copied onto
    // the Settings page.
    TfrmSettings(QWidget *window, QWidget *optionPanel, QWidget *parent = nullptr);
    // Copies every control's value back to the same-named control of the window.
    void TakeValuesBack();

private:
    QWidget *m_window;
};

// Copies the values of the check boxes, spin boxes, date pickers and line edits of `from`
// into the controls of `to` with the same object names (controls of other windows inside
// either are left out).
void ExchangeControlValues(const QWidget *from, QWidget *to);
