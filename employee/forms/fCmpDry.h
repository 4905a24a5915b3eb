#pragma once

#include "forms/fBaseBlk.h"
#include "forms/fBaseCmp.h"
#include "uEvtSetup.h"

class DBCheckBox;
class DBEdit;
class Query;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// "Create/Maintain Diary Reminders": the diary reminder events of t_EvtDry (a date field of
// an employee page that hands a reminder to the diary when it changes). Add and Edit run the
// wizard; the rows are written only when it finishes.
class TfrmCmpDry : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpDry(QWidget *parent = nullptr);

    DBEdit *edtSection, *edtDescription, *edtDetails;
    DBCheckBox *cbxTrigger;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
};

// "Diary Reminder Wizard": edits the current row of the diary events (in insert or edit) in
// four pages: welcome, the table, the date field with the default details and the trigger,
// finish. Closes with 1 (OK) after Finish has filled the row, 2 after a confirmed Cancel.
class TfrmDryWiz : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmDryWiz(Query &events, QWidget *parent = nullptr);

    QStackedWidget *pgcWizard;
    QComboBox *cboSection, *cboField;
    DBEdit *edtDetails;
    DBCheckBox *cbxTrigger;
    QPushButton *cmdBack, *cmdNext, *cmdCancel;

    void cmdNextClick();
    void cmdBackClick();
    void cmdCancelClick();

private:
    void showPage(int page);

    Query &m_events;
    QList<SetupTable> m_tables;
    QList<SetupField> m_fields;
};

void RegisterDiaryReminderSetup();
