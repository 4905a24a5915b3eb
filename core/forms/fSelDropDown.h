#pragma once

#include "fBaseBlk.h"

class QComboBox;
class QLabel;
class QPushButton;

// A one-question dialog: a prompt (lblCaption) and a list of choices (cboSelect, no typing).
// The opener fills the caption, the question and the choices, shows it modally and reads the
// chosen text; OK (cmdDelete) answers 1, Cancel (cmdCopy) 2.
class TfrmSelDropDown : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmSelDropDown(QWidget *parent = nullptr);

    QLabel *lblCaption;
    QComboBox *cboSelect;
    QPushButton *cmdDelete;
    QPushButton *cmdCopy;

    virtual void cmdDeleteClick();
    virtual void cmdCopyClick();

    // The whole use: true and the chosen text when the user pressed OK.
    static bool Select(const QString &caption, const QString &question, const QStringList &choices, QString &chosen,
                       QWidget *parent = nullptr);
};
