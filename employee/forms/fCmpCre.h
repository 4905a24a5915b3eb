#pragma once

#include "forms/fBaseBlk.h"
#include "forms/fBaseEvtSetup.h"
#include "forms/fSetupWiz.h"
#include "uEvtSetup.h"

class DBCheckBox;
class DBEdit;
class Query;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "Create/Maintain Career Events": the career-event prompts of t_EvtCar (a field change, a
// new or a deleted record of an employee page that proposes a career-history entry). Add and
// Edit run the wizard; the rows are written only when it finishes.
class QLineEdit;

class TfrmCmpCre : public TfrmBaseEventSetup
{
    Q_OBJECT
public:
    explicit TfrmCmpCre(QWidget *parent = nullptr);

    DBEdit *edtSection, *edtFieldDesc, *edtDescription, *edtDateField;
    // The date field under its caption (the row keeps the column's name, edtDateField).
    QLineEdit *edtDateCaption;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdDeleteClick() override;

private:
    void runWizard(bool adding);
    void showDateCaption();
};

// "Define Fields": the fields of a table, each ticked one with the description its
// new-record prompt proposes. Ticking a field asks for the description.
class TfrmDefFields : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmDefFields(QWidget *parent = nullptr);

    QTableWidget *grdFields;
    QPushButton *cmdOK, *cmdCancel;

    // Fills the list: every caption, ticked with its description where `chosen` has it.
    void setFields(const QStringList &captions, const QList<DefinedField> &chosen);
    // The ticked fields with their descriptions.
    QList<DefinedField> chosenFields() const;

private:
    void itemChanged(int row);
    bool m_filling = false;
};

// "Career Event Wizard": edits the current row of the career events (in insert or edit) in
// five pages: welcome, the table, the type of event, the field or event with its date field,
// trigger and description, finish. Finish posts the row and adds a cached row per field chosen
// in Define Fields; closes with 1 (OK), or 2 after a confirmed Cancel.
class TfrmCreWiz : public TfrmSetupWizard
{
    Q_OBJECT
public:
    explicit TfrmCreWiz(Query &events, QWidget *parent = nullptr);

    QComboBox *cboTable;
    QRadioButton *rbField, *rbEvent;
    QLabel *lblChoice;
    QComboBox *cboField, *cboEvent, *cboDateField;
    QPushButton *cmdDefine;
    DBCheckBox *cbxTrigger;
    DBEdit *edtDescription;

    // Set once Define Fields was confirmed: the dataset whose stored per-field rows the
    // chosen ones replace when the rows are written.
    QString ReplaceDefinedOf;
    QList<DefinedField> DefinedFields;

    void cmdNextClick() override;
    void cmdDefineClick();

protected:
    void showPage(int page) override;

private:
    void finish();

    bool m_editing;
    QList<SetupField> m_fields, m_dates;
};

void RegisterCareerEventSetup();
