#pragma once

#include "forms/fBaseBlk.h"
#include "uEmpSave.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "Employee Search": the two-page wizard run before a new employee is added. The first page
// takes the search values (date of birth, surname, forename, gender, each ticked to count),
// the second lists the people of every employee database that match (t_HRLnk): Edit takes one,
// New goes on to add a new employee, Close ends without a choice.
class TfrmSelDup : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmSelDup(QWidget *parent = nullptr);

    QStackedWidget *pgcWizard;
    QWidget *tbsSelect, *tbsDisplay;
    QCheckBox *cbxDOB, *cbxSurname, *cbxForename, *cbxGender;
    QDateEdit *edtDOB;
    QLineEdit *edtSurname, *edtForeName;
    QComboBox *cboGender;
    QLabel *lblInstructions, *lblResult;
    QTableWidget *dbgSelect;
    QPushButton *cmdBack, *cmdNext, *cmdEdit, *cmdNew, *cmdCancel;

    // The answer: the chosen person, or a new employee.
    bool NewEmployee = false;
    QString StaffNo;
    QString DatabaseName;

    void FormCreate() override;
    void cmdNextClick();
    void cmdBackClick();
    void cmdEditClick();
    void cmdNewClick();
    void cmdCancelClick();
    // The search values as the boxes hold them (unticked ones left empty).
    DuplicateSearchParams Params() const;

private:
    void resetToSearchPage();
    void showResults();
    int m_page = 0;
    bool m_startTicks[4] = {false, false, false, false};
};
