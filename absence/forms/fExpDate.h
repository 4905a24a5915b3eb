#pragma once

#include "uYearEndHol.h"

#include <QDialog>

class DBDateEdit;
class QLabel;
class QPushButton;

// "Exception Date": corrects the moved date of a rolling holiday exception (the current row
// of qryRollHExp, put in edit by its opener). The date must lie in the current leave year
// (messages 773 and 774 with the range; the dialog stays open); a Saturday or Sunday may be
// moved to the following Monday (775 / 776 with 777).
class TfrmExpDate : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExpDate(QWidget *parent = nullptr);

    QLabel *lblDescription;
    QLabel *lblNewDate;
    DBDateEdit *dtpExpDate;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    // Set by the opener: the leave year's range and its year.
    ExceptionDateRange Range;

    void FormShow();
    void cmdOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};
