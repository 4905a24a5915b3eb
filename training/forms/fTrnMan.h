#pragma once

#include "uTrnMan.h"
#include "uTrnReports.h"

#include <QColor>
#include <QMap>
#include <QWidget>

class DBDateEdit;
class Database;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class Query;

// "Training Manager": the company-wide status of mandatory training. A top-level window that
// stays on top and is maximised whenever it is shown. The statuses are kept in the model
// (TrnManModel); the grids draw them in the legend's colours.
class TfrmTrnMan : public QWidget
{
    Q_OBJECT
public:
    TfrmTrnMan(Database &employeeDb, Database &vezoza, QWidget *parent = nullptr);

    QTabWidget *pcMain;
    QTableWidget *grdSubjects;
    QTableWidget *grdEmp;
    QTableWidget *grdListCourse;
    // The mandatory reports' choices.
    QComboBox *cboReports;
    QCheckBox *cbxCourseNo;
    QListWidget *grdCourseNo;
    QCheckBox *cbxSubjectNo;
    QListWidget *grdSubjectNo;
    QListWidget *grdMandFields;      // the extra fields (MASTER) of the report, ticked
    QPushButton *cmdBuildRep;
    QPushButton *cmdPlanner;         // "Quick Planner"
    QPushButton *AdvSmoothButton3;   // "Quick History"
    QTableWidget *grdExpired;
    // The expired subjects report's choices.
    DBDateEdit *dtpExpired;
    QCheckBox *cbxSelect;
    DBDateEdit *dtpSince;
    QCheckBox *cbxSubject;
    QListWidget *grdSelected;
    QCheckBox *cbxCourse;
    QListWidget *grdSelCourse;
    QPushButton *cmdBuild;
    QTableWidget *grdRep;
    // The general reports' choices.
    QComboBox *cboType;
    QComboBox *cboDate;
    QLabel *lblFilter;
    QComboBox *cboFilter;            // the subject status report's filter
    QCheckBox *cbxStart;
    DBDateEdit *dtpStart;
    QCheckBox *cbxEnd;
    DBDateEdit *dtpEnd;
    QCheckBox *cbxRepSub;
    QListWidget *grdRepSubject;
    QCheckBox *cbxRepCourse;
    QListWidget *grdRepCourse;
    QLabel *lblFields;
    QListWidget *grdFields;          // the extra fields of the history or planner report
    QPushButton *cmdReport;
    QPushButton *cmdSaveRep;
    QPushButton *cmdLoadRep;
    QTableWidget *grdCourses;
    QTableWidget *grdJobs;
    QProgressBar *pbRec;
    QPushButton *cmdShow;
    // The cell commands, shown for the selected subject cell's status.
    QPushButton *cmdComplete;
    QPushButton *cmdView;
    QPushButton *cmdHist;
    QPushButton *cmdPlan;
    QPushButton *cmdEditHist;
    QPushButton *cmdExit;
    QPushButton *cmdExcel;
    QPushButton *cmdPrint;
    QPushButton *cmdSettings;
    QPushButton *cmdFilter;
    // The legend squares, by name (shpPlanning, shpComplete, ...).
    QMap<QString, QToolButton *> legend;

    TrnManModel model;

    // The colour a status is drawn in (its legend square's).
    QColor StatusColour(TrnStatus status) const;
    // The grid of the active page.
    QTableWidget *ActiveGrid() const;

    // Rebuilds the employees' courses and status rows from the employee list, then the statuses.
    void Build();
    void cmdShowClick();
    void grdSubjectsSelectCell(int row, int column);
    // Builds the chosen mandatory report from the statuses.
    void cmdBuildRepClick();
    // Builds the expired subjects report.
    void cmdBuildClick();
    // The general report: built, saved as a definition under a name asked for, or loaded.
    void cmdReportClick();
    void cmdSaveClick();
    void cmdLoadClick();
    void cboTypeChange();
    // Plans, or records as done, the ticked report rows' subjects on a date asked for; each
    // stored row leaves the report, then the statuses are recomputed.
    void cmdPlannerClick();
    void AdvSmoothButton3Click();
    void cmdCompleteClick();
    void cmdViewClick();
    void cmdPlanClick();
    void cmdHistClick();
    void cmdEditHistClick();
    void cmdExitClick();
    void cmdExcelClick();
    void cmdPrintClick();
    void cmdSettingsClick();
    void cmdFilterClick();
    // Opens the colour dialog of a legend square; the chosen colour is kept in Reraru.Ini.
    void shpPlanningMouseDown(const QString &square);
    // Sets a legend square's colour and stores it in Reraru.Ini [TrainingManager].
    void SetLegendColour(const QString &square, const QColor &colour);
    // Prints the active page's grid on a printer set up by the caller.
    void PrintActiveGrid(QPrinter &printer);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The status grid's current subject cell with its row; nullptr for any other cell.
    const TrnManCell *currentCell(const TrnManRow **row = nullptr) const;
    // Opens the employee's plan (or history) dataset on the row with this key and moves the
    // employee list to the employee; false (dataset closed) when the row is gone.
    bool openKeyedRow(bool plan, const QString &staffNo, int key);
    // Hands over to the employee's plan (781) or history (780) page; returns the page.
    QWidget *handOver(int tag, const QString &staffNo);
    QWidget *findChildPage(const QString &name) const;
    void editHistory(const QString &staffNo, int key);
    // Hands the current cell's employee to the page `Page` (its screen tag) and adds a row of
    // `rows` there with the cell's course and subject.
    template <class Page>
    void addForCurrentCell(int tag, Query &rows);
    void buildCourseSummary();
    QWidget *makeMandatoryReportPage();
    QWidget *makeExpiredReportPage();
    QWidget *makeGeneralReportPage();
    void fillReportLists();
    // Fills an extra-field list for a table; the general report's list also refills the date
    // choices.
    void loadFieldList(QListWidget *list, QList<TrnExtraField> &fields, const QString &table);
    void buildSubjectStatusReport();
    void quickUpdate(bool history);
    void fillGrids();
    void showStatuses();
    QList<TrnManEmployee> employeeList() const;

    Database &m_employeeDb;
    Database &m_vezoza;
    QList<TrnExtraField> m_fields;     // grdFields' rows
    QList<TrnExtraField> m_mandFields; // grdMandFields' rows
    QList<QPair<QString, QString>> m_dateChoices; // cboDate's entries: caption, column
};

// Registers the main window's "Training Manager" command.
void RegisterTrainingManager();
