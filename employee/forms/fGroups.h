#pragma once

#include "forms/fBasDialog.h"
#include "uGroups.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TfrmMainForm;

// "Select Group": the group names in a one-column grid; OK closes with the chosen group.
class TfrmGrpSel : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmGrpSel(const QStringList &names, QWidget *parent = nullptr);
    QTableWidget *grdGroups;
    QString ChosenGroup;
    void cmdCancelClick() override;
};

// "Group Membership": the groups of one employee.
class TfrmGrpMem : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmGrpMem(const QString &postName, const QStringList &groupNames, QWidget *parent = nullptr);
    QLabel *lblEmployee;
    QListWidget *lstGroups;
};

// Add the current employee to a group, or remove them from one: a list of the groups offered.
class TfrmAddEGroup : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmAddEGroup(const QString &label, const QStringList &offered, QWidget *parent = nullptr);
    QLabel *lblText;
    QComboBox *cboGroup;
    void cmdokClick() override;
};

// "Filter": one Master field by its caption and one of its values, with partial matching.
class TfrmFilter : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmFilter(const groups::FilterLookup &lookup, QWidget *parent = nullptr);
    QString TableName = QStringLiteral("Master");
    QComboBox *cboField;
    QComboBox *cboValue;
    QCheckBox *chkPartial;
    QString FieldNameForCaption(const QString &caption) const;
    void cboFieldChange();

private:
    groups::FilterLookup m_lookup;
};
// Runs the filter dialog over the filter variables as every opener does; true when they
// changed (the opener rebuilds its list).
bool RunEmployeeFilter(QWidget *parent);

// "Select Employee for Group": ticked employees; "Filter" narrows them by the field filter.
class TfrmSelEmpGrp : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmSelEmpGrp(QWidget *parent = nullptr);
    QTableWidget *grdEmployees;
    QPushButton *cmdFilter;
    void SetRows(const QList<QStringList> &rows); // tick, staff number, forenames, surname
    QStringList TickedStaff() const;
    void cmdFilterClick();
};

// "New Group": the wizard (welcome, selections, members, name, finish).
class TfrmGrpNew : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmGrpNew(QWidget *parent = nullptr);
    QStackedWidget *pgcWizard;
    QRadioButton *rbAll;
    QRadioButton *rbFilter;
    QRadioButton *rbNone;
    QPushButton *cmdFilterOption;
    QTableWidget *grdMembers;
    QLineEdit *txtName;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdHelpWiz;
    QAction *mnuDelete;
    void cmdNextClick();
    void cmdBackClick();
    // Validates and creates the group with its members; false (and stays) when refused.
    bool Finish();
    int BatchesApplied = 0;

private:
    void showPage(int index);
    void fillMembers();
};

// "Maintain Group": a group's members and the other employees of the client, moved between
// the two lists; new groups, deleting a group, and choosing members from a list.
class TfrmGrpMnt : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmGrpMnt(QWidget *parent = nullptr);
    QComboBox *cboGroup;
    QTableWidget *grdEmployees;
    QTableWidget *grdMembers;
    QPushButton *cmdInclude;
    QPushButton *cmdExclude;
    QPushButton *cmdSelectList;
    QPushButton *cmdNewGroup;
    QPushButton *cmdDeleteGroup;
    QMenu *popSelect;
    void LoadGroup();
    void cmdIncludeClick();
    void cmdExcludeClick();
    void cmdSelectListClick();
    void cmdNewGroupClick();
    void cmdDeleteGroupClick();
    void SelectAll(bool ticked);

private:
    void fillNames(const QString &select);
    QTableWidget *m_lastGrid = nullptr;
};

// Registers the main window's group commands.
void RegisterGroupCommands();
// The main window's group step: makes the group current, rebuilds the list and shows the
// rights state and the status panels.
void ApplyEmployeeGroup(TfrmMainForm &form, const QString &group);
