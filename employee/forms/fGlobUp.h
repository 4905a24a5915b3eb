#pragma once

#include "forms/fBasDialog.h"

#include <QStringList>

class DataSource;
class FilterDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class Query;

// "Global Update": which employees a global update is for: every employee the user may see,
// the members of a group, or the employees a filter leaves; "Edit List" shows them to be
// trimmed, and a list once filled decides the result. OK leaves the staff numbers in
// SelectedStaff and the group in cboGroups.
class TfrmGlobUp : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmGlobUp(QWidget *parent = nullptr);
    ~TfrmGlobUp() override;

    QStringList SelectedStaff;
    QStackedWidget *nbkEmployee;
    QRadioButton *rdoAll;
    QRadioButton *rdoGroup;
    QComboBox *cboGroups;
    QRadioButton *rbFilter;
    QPushButton *cmdFilter;
    QPushButton *cmdEditList;
    QTreeWidget *lstStaff;
    QAction *mnuDelete;
    QPushButton *cmdBack;
    QPushButton *cmdHelp;
    Query *qryEmployee;
    DataSource *dsEmployee;
    FilterDialog *dlgEmployee;

    void FormClose() override;
    void rdoAllClick();
    void rdoGroupClick();
    void cmdFilterClick();
    void cmdEditListClick();
    void cmdBackClick();
    void deleteClick();
    void cmdokClick() override;
};

// The selection step of a global update as the employee screens run it: shows the form
// and, on OK, answers the staff numbers and the group; false when cancelled. An empty
// selection is reported to the user.
bool RunGlobalUpdateSelection(QWidget *parent, QStringList &staff, QString &group);
