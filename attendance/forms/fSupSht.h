#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

// "Supervisors Sheet": weekly sheets that a foreman fills in by hand for the ticked employees
// of the employee list, one file each in the foreman's folder or one combined file; Save can
// also make the ticked employees a group or the foreman's subordinates.
class TfrmSupSht : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSupSht(QWidget *parent = nullptr);

    QComboBox *cboForeman;
    QDateEdit *dtpBegin;
    QTreeWidget *lstStaff; // columns: Employee Number, Name, Template (hidden), Last Week (hidden)
    QRadioButton *rbGroup;
    QComboBox *cboGroup;
    QRadioButton *rbManSub;
    QRadioButton *rdList;
    QCheckBox *cbxGroup;
    QLineEdit *edtGroup;
    QCheckBox *cbxSub;
    QCheckBox *cbxInd;
    QLineEdit *edtDir;
    QToolButton *cmdDirectory;
    QPushButton *cmdsave;
    QPushButton *cmdExit;
    QPushButton *cmdHelp;

    // Fills the employee and foreman lists from the employee list and the settings rows.
    void FormShow();
    void cboForemanChange();
    void rdListClick();
    void cbxIndClick();
    void cmdDirectoryClick();
    void cmdsaveClick();

    // The foreman's staff number and name from the foreman list.
    QString ForemanStaffNo() const;
    QString ForemanName() const;
    // The files written by the last Save.
    QStringList WrittenFiles;

private:
    void tickOnly(const QStringList &staffNos);
    QStringList tickedStaff() const;
    // Builds each ticked employee's table; an employee's error is shown and the next follows.
    void appendSheets(QStringList &lines, bool ticked, int item);
    void saveSheets();
};
