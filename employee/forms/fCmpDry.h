#pragma once

#include "forms/fBaseEvtSetup.h"
#include "forms/fSetupWiz.h"
#include "uEvtSetup.h"

class DBCheckBox;
class DBEdit;
class Query;
class QComboBox;

// "Create/Maintain Diary Reminders": the diary reminder events of t_EvtDry (a date field of
// an employee page that hands a reminder to the diary when it changes). Add and Edit run the
// wizard; the rows are written only when it finishes.
class TfrmCmpDry : public TfrmBaseEventSetup
{
    Q_OBJECT
public:
    explicit TfrmCmpDry(QWidget *parent = nullptr);

    DBEdit *edtSection, *edtDescription, *edtDetails;

    void cmdAddClick() override;
    void cmdEditClick() override;
};

// "Diary Reminder Wizard": edits the current row of the diary events (in insert or edit) in
// four pages: welcome, the table, the date field with the default details and the trigger,
// finish. Closes with 1 (OK) after Finish has filled the row, 2 after a confirmed Cancel.
class TfrmDryWiz : public TfrmSetupWizard
{
    Q_OBJECT
public:
    explicit TfrmDryWiz(Query &events, QWidget *parent = nullptr);

    QComboBox *cboSection, *cboField;
    DBEdit *edtDetails;
    DBCheckBox *cbxTrigger;

    void cmdNextClick() override;

protected:
    void showPage(int page) override;

private:
    QList<SetupField> m_fields;
};

void RegisterDiaryReminderSetup();
