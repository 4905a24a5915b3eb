#pragma once

#include <QDialog>

// "Settings": the Adjust Settings dialog. It holds a control of the same name, kind and
// caption for every option control of the given panel; the values go in when it is made
// and back with TakeValuesBack.
class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget *optionPanel, QWidget *parent = nullptr);
    // Copies every control's value back to the same-named control of the panel.
    void TakeValuesBack();

private:
    QWidget *m_panel;
};

// Copies the values of the check boxes, spin boxes and line edits of `from` into the
// controls of `to` with the same object names.
void ExchangeControlValues(const QWidget *from, QWidget *to);
