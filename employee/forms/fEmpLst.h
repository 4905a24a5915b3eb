#pragma once

#include "DataSource.h"
#include "Query.h"
#include "uEmpLst.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Employee List": picks one employee from the employees of the main employee list, sorted
// by staff number, surname or forenames and searched as the user types. The opener shows it
// modally and on OK reads SelectedStaffNo and SelectedPostName (both empty after Cancel).
//
// The list is the master module's employee list query (or, until one is given, a query of
// its own on the employee database); the main list is the master dataset whose current row
// is the current employee.
class TfrmEmpLst : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEmpLst(QWidget *parent = nullptr, Query *list = nullptr, Query *mainList = nullptr);

    // Fills the list (also run when the dialog is first shown).
    void FormShow();
    void rdoSortByClick(int index);
    void edtSearchChange(const QString &text);
    void cmdOKClick();
    void cmdCancelClick();
    // Whether the main window's filter label shows (the main list is filtered).
    static bool MainListFiltered();

    QString SelectedStaffNo;
    QString SelectedPostName;

    QComboBox *rdoSortBy;
    QLabel *lblSearch;
    QLineEdit *edtSearch;
    QCheckBox *chkCase;
    DBGrid *grdEmp;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    Query &qryEmpLst;
    DataSource dsEmpLst{this};

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reopen(const QString &staffNo);
    void showListColumns();

    Query m_ownList{this};
    Query *m_mainList;
    SqlStatement m_statement;
    QString m_searchColumn = QStringLiteral("StaffNo");
    bool m_shown = false;
};
