#pragma once

#include "forms/fBaseCmp.h"

class DBCheckBox;
class DBEdit;
class QLabel;

// "Absence Default Settings": one row of defaults per absence category (tabsSet) that a new
// absence of the category starts with. A category must be given and may be there only once,
// whatever its letter case (messages 181 and 843); the duplicate look-up runs only when the
// category is new or was changed. A saved category is an entry of the "Absence Category" list.
class TfrmAbsenceSettings : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmAbsenceSettings(QWidget *parent = nullptr);

    DBEdit *edtCategory;
    TKOPopUpList *popCategory;
    DBCheckBox *chkAnnual;
    DBEdit *edtDuration;
    QLabel *lblDurationUnit;
    DBCheckBox *chkService;
    DBEdit *edtReason;
    TKOPopUpList *popReason;
    DBEdit *edtOnCost;
    DBEdit *edtAddCost;
    DBCheckBox *chkCertRequired;

    // How many duplicate look-ups the saves ran (the look-up is skipped when not needed).
    int DuplicateQueries = 0;

    void cmdAddClick() override;
    void cmdSaveClick() override;

protected:
    // The saved category joins the pick list "Absence Category" in the save's transaction.
    void applyUpdates() override;

private:
    QString m_savedCategory; // the category of the save under way
};
