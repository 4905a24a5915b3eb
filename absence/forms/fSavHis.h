#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Save Historical": the name a rolling report is saved under. OK refuses a name that any
// scheme's saved period already has (in any letter case) or an empty one.
class TfrmSavHis : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSavHis(QWidget *parent = nullptr);

    QLineEdit *edtName;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOKClick();
};
