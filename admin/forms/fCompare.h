#pragma once

#include "forms/fBaseBlk.h"
#include "uChanges.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// "Changes Report": compares the employee master with the snapshot of an earlier run, keeps
// a snapshot of this run, and writes the changes to a workbook or to the payroll change file.
class TfrmCompare : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmCompare(QWidget *parent = nullptr);

    QTabWidget *pgcCompare;
    QWidget *tbsSettings;
    QWidget *tbsCurrent;
    QWidget *tbsPast;
    QWidget *tbsChanges;
    QWidget *tbsTrans;
    QLabel *lblWelcome;
    QRadioButton *rbLast;
    QRadioButton *rbSelected;
    QComboBox *cboList;
    QPushButton *cmdRun;
    QTableWidget *grdInfo;
    QTableWidget *grdPast;
    QTableWidget *grdChanges;
    QTableWidget *grdTrans;
    QPushButton *cmdExcel;
    QPushButton *cmdPayroll;

    void FormCreate() override;
    void cmdRunClick();
    void cmdExcelClick();
    void cmdPayrollClick();

    // What the grids hold.
    changes::Grid CurrentRows() const { return m_current; }
    QList<changes::Change> Changes() const { return m_changes; }

private:
    void fill(QTableWidget *grid, const QList<QStringList> &rows);
    changes::Grid m_current;
    changes::Grid m_translations;
    QList<changes::Change> m_changes;
};
