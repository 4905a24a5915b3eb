#pragma once

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QPushButton;

// "Company Holiday Settings": the begin and end of the current leave year (Params). A begin
// date proposes its end; OK stores both (an end before the begin is refused with message 209,
// nothing typed is lost); Cancel writes nothing.
class TfrmCmpHSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpHSet(QWidget *parent = nullptr);

    QGroupBox *grpYear;
    QDateEdit *edtstartDate;
    QDateEdit *edtEndDate;
    QPushButton *cmdHelp;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    void FormCreate();
    void edtstartDateChange();
    void cmdOKClick();
    void cmdCANCELClick();
};
