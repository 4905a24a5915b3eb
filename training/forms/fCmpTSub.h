#pragma once

#include "forms/fBasDialog.h"

class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class TExitNotifyDBEdit;
class TKOPopUpList;
class QPushButton;

// "Training Subject": edits the current row of the course's subjects (qryCmpTSub) directly.
// OK only with a subject name that no other subject of the course has (case ignored);
// typed values of the Subject, Provider and Location lists are checked when left. Help (or F1)
// opens its help page.
class TfrmCmpTSub : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpTSub(QWidget *parent = nullptr);

    // The subject name of the row being edited (empty when a subject is added).
    QString StoredSubject;

    TExitNotifyDBEdit *edtSubject;
    TExitNotifyDBEdit *edtProvider;
    TExitNotifyDBEdit *edtLocation;
    DBEdit *edtUserdef1;
    DBEdit *edtUserdef2;
    DBEdit *edtUserdef3;
    DBDateEdit *dtpUserdate1;
    DBDateEdit *dtpUserdate2;
    DBEdit *edtDuration;
    DBEdit *edtRepeat;
    DBEdit *edtCost;
    DBEdit *edtEmpContrib;
    DBEdit *edtExpiry;
    DBEdit *edtCompletion;
    DBLookupCombo *cboCurrency;
    DBCheckBox *chkGrantAided;
    TKOPopUpList *popSubject;
    TKOPopUpList *popProvider;
    TKOPopUpList *popLocation;
    QPushButton *cmdHelp; // the dialog's help page, as F1

    void FormShow() override;
    void cmdokClick() override;
    // The exit check of a box with a pick list.
    void CheckListEntry(TExitNotifyDBEdit *edit, const QString &listName);
};
