#pragma once

#include "Clock.h"
#include "forms/fBaseHR.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TExitNotifyDBEdit;
class TKOPopUpList;
class TSuperLabel;

// The Employee Details screen ("frmEmpDts"): the employee master record and the employee
// list (dmEmpDts->qryEmpDts) whose current row every other employee screen follows. The
// main window opens it as soon as the employee database is connected and keeps it open.
//
// Its after-scroll work (RefreshEmployeeView) shows the derived texts of the current
// employee: age, length of service, time in scheme, service days, the pay figures and the one
// telephone box that walks through the seven contact columns.
class TfrmEmpDts : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpDts(QWidget *parent = nullptr);
    ~TfrmEmpDts() override;

    // --- State ---------------------------------------------------------------------------
    QString CopySourceStaffNo;
    QString EditStartSchemeUnit;
    // Which contact column the telephone box shows (0..6); one for the program.
    static int PhoneSlot;
    // The clock of the service days (tests fix it).
    std::function<QDateTime()> Now = [] { return wallclock::now(); };

    // What the duplicate search of an Add gave: 0 cancelled, 1 add a new employee with the
    // searched values (each empty, or an invalid date, when not searched on), 2 an existing
    // person of the named employee database.
    struct DuplicateSearchResult
    {
        int result = 1;
        QString surname, forenames, gender;
        QDate dateOfBirth;
        QString databaseName, staffNo;
    };
    // The duplicate search run by Add: the "Employee Search" wizard (TfrmSelDup) shown modally.
    std::function<DuplicateSearchResult()> RunDuplicateSearch;

    // Restates the employee's absences in the units of the new holiday scheme while a save
    // runs (the absence units wizard, installed with the absence screens): master is the row
    // being saved. False stops the save. Unset: the save is refused with a message.
    using AbsenceUnitsConverter = std::function<bool(Query &master, bool toHours)>;
    static AbsenceUnitsConverter ConvertAbsenceUnits;
    // The recalculation wizard of the global-update button (installed with the absence
    // screens); unset: the button says it is not available.
    static std::function<void()> OpenRecalculation;
    // The absence dialogs of the Allowances page, installed by the absence screens; unset:
    // the item says it is not available.
    // Shows the absences (title, column titles, rows) in the absence list dialog.
    static std::function<void(const QString &title, const QStringList &headers, const QList<QStringList> &rows)> ShowAbsences;
    // The extra days and carry forward as numbers; false on Cancel.
    static std::function<bool(double &extra, double &carriedForward)> EditSchemeExtras;
    // The ticked ids of the offered schemes; false on Cancel.
    static std::function<bool(const QStringList &names, const QStringList &ids, QStringList &ticked)> PickSchemes;

    // --- Components ------------------------------------------------------------------------
    QWidget *tbsAllow;
    QTabWidget *pgcAddInfo;
    QWidget *tbsTerms, *tbsLeave, *tbsPay, *tbsDetails, *tbsDates, *tbsAdd, *tbsExtra;
    QTabWidget *pgcExtra;
    QWidget *tbsExtra1, *tbsExtra2;
    QLabel *lblExtra;
    QGroupBox *grpAddress;
    QLabel *lblAddress;

    DBEdit *edtEmpNo;
    DBEdit *edtSurname, *edtForenames, *edtKnownAs;
    TExitNotifyDBEdit *edtTitle, *edtStatus;
    DBEdit *edtAddress1, *edtAddress2, *edtAddress3, *edtAddress4, *edtAddress5, *edtPostcode;
    QLabel *lblTel;
    QLineEdit *edtTel;
    QWidget *SpnTel;
    QToolButton *SpnTelUp, *SpnTelDown;
    DBEdit *edtHome, *edtWork, *edtMobile, *edtFax, *edtPager, *edtEmail, *edtHomePage;
    QToolButton *cmdCopy;
    QToolButton *sbnRefresh;
    QLabel *lblClass;
    QPushButton *cmdManager;
    QLineEdit *edtStand, *edtBio;
    QLabel *lblStand, *lblBio;

    // Terms
    TExitNotifyDBEdit *edtDivision, *edtDepartment, *edtJobTitle, *edtLocation, *edtFulltime, *edtContractType,
        *edtNoticePeriod;
    DBDateEdit *dtpContractEndDate;
    // Leave
    DBLookupCombo *cboScheme;
    DBDateEdit *dtpSchEffDate;
    DBEdit *edtLeaveCF, *edtLeaveTaken, *edtLeaveAllowance, *edtLeaveRemaining, *edtExtra, *edtWTE;
    DBCheckBox *chkManHol;
    // Pay
    DBEdit *edtPayCurr, *edtPay, *edtAdjPay, *edtContractual;
    QLineEdit *edtPayCalc;
    DBEdit *edtPension, *edtGrade, *edtPointOnScale;
    TExitNotifyDBEdit *edtCostCode, *edtPayroll;
    DBEdit *edtTaxCode;
    QLabel *lblPayUnit, *lblPerWeek, *lblPayCalc, *lblAdjPayUnit;
    // Details
    DBDateEdit *dtpDOB;
    QLineEdit *edtAge;
    DBComboBox *cboBloodType;
    DBEdit *edtNInumber, *edtMaiden;
    DBComboBox *cboGender;
    TExitNotifyDBEdit *edtEthnic, *edtMarital, *edtDriving;
    QComboBox *cboCensus;
    // Dates
    DBDateEdit *dtpDateOfJoin, *dtpEndOfProbat, *dtpRetirement, *dtpPensionScheme, *dtpDateOfLeaving, *dtpIncrementDate;
    DBEdit *edtTransferred;
    QLineEdit *edtService, *edtScheme, *edtServiceDays;
    QLabel *lblScheme;
    // Add
    TExitNotifyDBEdit *edtUser1, *edtUser2, *edtUser3, *edtUser4, *edtContributionLetter, *edtUserNo1, *edtUserNo2;
    DBDateEdit *dtpUserDate1, *dtpUserDate2;
    // Extra1, Extra2
    QList<DBEdit *> edtExtraLines;   // edtExtra1 .. edtExtra9, edtExtraLine10 .. edtExtraLine15
    QList<DBDateEdit *> dtpExtraDates; // dtpExtra1 .. dtpExtra9
    // Allowances page: the archived allowances and the absence schemes of the employee
    QLabel *lblemp;
    QTableWidget *grdHist;
    QTableWidget *grdAllow;
    QToolButton *cmdNewDetailList; // ">>": the history grid's menu (popHist)
    QToolButton *cmdAbsSch;        // ">>": the scheme grid's menu (popAllow)
    QMenu *popHist;
    QMenu *popAllow;

    // --- Handlers ----------------------------------------------------------------------------
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void cmdCopyClick();
    void cmdFilterClick() override;
    void MenuViewFilterClick() override;
    void MenuSearchFindClick() override;
    void MenuSearchSearchAgainClick() override;
    void DBNavigatorRefreshClick() override;
    void sbnRefreshClick();
    void cmdGlobalUpClick() override;
    void sbnPostNameClick() override;
    void sbnQuickFindClick() override;
    void navEmpDetailsClick() override;
    void SpnTelUpClick();
    void SpnTelDownClick();
    void edtTelKeyUp();
    void edtAddressKeyUp(int line, int key);
    void edtForenamesExit();
    void dtpDOBExit();
    void chkManHolClick();
    void tbsAllowShow();
    void cmdNewDetailListClick();
    void cmdAbsSchClick();
    void ViewAbsence1Click();
    void mnuEditClick();
    void AssignScheme1Click();
    // Save to File, Print Preview, Print Settings, Print of one of the two grids.
    void GridSaveClick(QTableWidget *grid);
    void GridPreviewClick(QTableWidget *grid);
    void GridPrintSettingsClick(QTableWidget *grid);
    void GridPrintClick(QTableWidget *grid);
    void cboCensusChange();
    void cmdManagerClick();

    // --- Operations --------------------------------------------------------------------------
    void RefreshEmployeeView();
    void ShowDerivedDates();
    void ShowPayFigures();
    void ShowPhoneSlot();
    void FillAllowancesTab();
    // The allowance when an edit begins; see LibraryLeaveAllowance.
    void RecalcLeaveAllowance();
    // The allowance at save (only while the allowance box is read-only), then the remaining leave.
    void SaveLeaveAllowance();
    void UpdateServiceDays();
    // The rows of the employee list, walked without its after-scroll work.
    int CountEmployeeRows();
    // Fills the new row from CopySourceStaffNo and asks for its classification.
    void CopyEmployeeFields();
    // The child rows of a copy, written in the transaction that stores the new master row.
    void CopyChildRows();
    // A person of another (or this) employee database, found by the duplicate search.
    void TakeOverExistingPerson(const QString &databaseName, const QString &staffNo);
    // Asks which users may not see the employee just added and records them (TsecRec).
    void RestrictNewEmployee();
    // The training a newly given job title requires and the employee lacks, offered for the
    // training planner.
    void PromptJobTraining(const QString &staffNo, const QString &jobTitle);
    // Offers to add the job title to the courses that do not name it yet.
    void PromptAddJobTitle(const QString &jobTitle);
    // Writable with the window colour, or read-only and yellow.
    static void SetWritable(QWidget *control, bool writable);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Hands the save's follow-on writes to the session: the copied child rows in the
    // employee database's transaction; the register row (Vezoza-VU) and the census post
    // (kcensus) once it has committed.
    void applyUpdates() override;

private:
    // Whether the table rights took Add away (the button hidden on purpose).
    bool addTakenAway() const;
    void buildHeader(QWidget *page);
    void buildPages(QWidget *page);
    void buildAllowancesPage();
    void notAvailableHere(const QString &caption);
    void startNewEmployee(const DuplicateSearchResult &search);
    void startCopy();
    void runAddWizard();
    void setEmpNoWritable(bool writable);
    void setStatusPanel(const QString &panel, const QString &text);
    void locateStaffNo(const QString &staffNo);
    Query &list() const;
    TSuperLabel *caption(QWidget *parent, const char *name, const QString &text, const QString &fieldNo = {});
    TKOPopUpList *pick(QWidget *parent, const char *name, const QString &table, const QString &title, const QString &fieldNo);
    TExitNotifyDBEdit *pickEdit(QWidget *parent, const char *name, const char *column);

    bool serviceDaysDaily();
    DBEdit *phoneEdit(int slot) const;

    QList<QPair<QWidget *, QList<QWidget *>>> m_pageControls;
    QDate m_serviceDaysCheckedOn;
    bool m_serviceDaysDaily = false;
    int m_rowsBeforeFilter = 0;
    // A new employee is being added (the row stays new also when a failed save re-opens it).
    bool m_adding = false;
};

// Registers the employee screens with the main window.
void RegisterEmployeeScreens();
