#pragma once

#include "forms/fBaseHR.h"

class DataSource;
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBMemo;
class QToolButton;
class TKOPopUpList;

// "Employee Lateness History": the current employee's occasions of lateness, newest first.
// While a row is added or edited its points follow the minutes late (the step table of
// Points.ini) and its expiry follows the date, unless the row is a manual entry.
class TfrmEmpLat : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpLat(QWidget *parent = nullptr);

    DataSource *dsEmpLat;
    DBDateEdit *dtpDateofLateness;
    DBEdit *txtMinutes;
    DBEdit *edtPoints;
    DBCheckBox *DBCheckBox1;
    DBDateEdit *dtpDateofExpiry;
    DBEdit *edtReason;
    TKOPopUpList *popReason;
    DBMemo *txtComments;
    QToolButton *cmdPoints;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    // The points settings dialog, modal.
    void cmdPointsClick();
    // Points from the minutes typed, while the row is added or edited and not manual.
    void txtMinutesChange();
    // Expiry from the date, while the row is added or edited and not manual.
    void dtpDateofLatenessChange();
    void popReasonClick(TKOPopUpList *sender);
};
