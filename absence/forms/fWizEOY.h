#pragma once

#include "uWizEOY.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TfraYearEndHolidays;

// The holiday year end wizard: the databases to work on, their verification with the archive
// of the closing figures and the review, the next year end, the roll of every chosen
// database, the reminder and the rolled public holidays, and optionally one absence per
// employee and public holiday. A year end broken off after the leave year was moved opens
// on its own welcome and finishes the roll of the databases not yet rolled.
class TfrmWizEOY : public QDialog
{
    Q_OBJECT
public:
    enum Page { pgWelcome, pgVerify, pgNextDate, pgProcess, pgDiary, pgHolidayException, pgFinish };

    explicit TfrmWizEOY(QWidget *parent = nullptr);
    ~TfrmWizEOY() override;

    QStackedWidget *pages;
    QLabel *lblWelcome;
    QTableWidget *grdDatabase;
    QCheckBox *cbxEx;
    QLabel *lblDatabase;
    QProgressBar *pbrDatabase;
    QTableWidget *grdPeriod;
    QLabel *lblNextYearEnd;
    QDateEdit *edtNextYearEnd;
    QLabel *lblDB;
    QProgressBar *prgDBs;
    QLabel *lblEmp;
    QProgressBar *prgEmps;
    QLabel *lblFinish;
    TfraYearEndHolidays *fraHolidays;
    QPushButton *cmdExcel;
    QPushButton *cmdPrintset;
    QPushButton *cmdPrint;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;

    // Tests and sites with other connections replace these.
    EmployeeDatabaseOpener Open;
    YearEndAllowances *Allowances = nullptr;

    int page() const;
    // The databases as the grid shows them.
    QList<YearEndDatabase> selection() const;

    // The databases of the database list, ticked as eoy.ini says.
    void LoadDatabaseSelection();
    void LoadDatabaseSelection(const QList<DatabaseListEntry> &list);
    void SaveDatabaseSelection();
    bool IsDatabaseSelected(const QString &name) const;
    // Archives and reviews every ticked database; false when one cannot be opened or read.
    bool VerifyYearEndDatabases();
    // Moves the leave year and rolls the ticked databases; false when nothing could be rolled
    // or a database failed (the message was shown).
    bool RollHolidayYear();
    // Writes the review grid to an Excel workbook.
    void ExportReview(const QString &fileName);

public slots:
    void cmdNextClick();
    void cmdCancelClick();
    void cmdExcelClick();
    // The review grid's print settings and its print (printset.ini section "frmEoy").
    void cmdPrintsetClick();
    void cmdPrintClick();

    // Finish, Cancel and the close box also write Error.Log.
    void done(int result) override;

private:
    void goTo(Page page);
    void addReviewRows(const QList<YearEndReviewRow> &rows);

    std::optional<YearEndRun> m_resume;
    // While the roll works, Cancel stops it before its writes instead of closing the wizard.
    bool m_rolling = false;
    bool m_cancelRequested = false;
    QStringList m_errors;
    QDate m_nextYearEnd;
    bool m_errorLogWritten = false;
};
