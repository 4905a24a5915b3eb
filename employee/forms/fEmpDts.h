#pragma once

#include "Clock.h"
#include "forms/fBaseHR.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

class DataSource;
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
class TfrmEmpDts;

// A control of a page of Employee Details that is built the first time it is needed: the
// page's tab shown, the record added or saved, or the control reached through this pointer. Reading it
// builds its page; built() answers the control without building (null until then).
template <class T>
class EmpDtsPageControl
{
public:
    EmpDtsPageControl(TfrmEmpDts *form, int page)
        : m_form(form)
        , m_page(page)
    {
    }
    EmpDtsPageControl(const EmpDtsPageControl &) = delete;
    EmpDtsPageControl &operator=(const EmpDtsPageControl &) = delete;
    EmpDtsPageControl &operator=(T *control)
    {
        m_control = control;
        return *this;
    }
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
    T *get() const;
    T *built() const { return m_control; }

private:
    TfrmEmpDts *m_form;
    int m_page;
    T *m_control = nullptr;
};

// The controls of one kind on a page built on first need (see EmpDtsPageControl).
template <class T>
class EmpDtsPageList
{
public:
    EmpDtsPageList(TfrmEmpDts *form, int page)
        : m_form(form)
        , m_page(page)
    {
    }
    EmpDtsPageList(const EmpDtsPageList &) = delete;
    EmpDtsPageList &operator=(const EmpDtsPageList &) = delete;
    const QList<T *> &list() const;
    operator const QList<T *> &() const { return list(); }
    bool isEmpty() const { return list().isEmpty(); }
    qsizetype size() const { return list().size(); }
    qsizetype count() const { return list().size(); }
    T *at(qsizetype i) const { return list().at(i); }
    T *first() const { return list().first(); }
    T *last() const { return list().last(); }
    T *value(qsizetype i) const { return list().value(i); }
    T *operator[](qsizetype i) const { return list().at(i); }
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }
    EmpDtsPageList &operator<<(T *control)
    {
        m_controls << control;
        return *this;
    }
    const QList<T *> &built() const { return m_controls; }

private:
    TfrmEmpDts *m_form;
    int m_page;
    QList<T *> m_controls;
};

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

    // Restates the employee's absences in the units of the new holiday scheme at once (the
    // absence units wizard, installed with the absence screens): master is the employee's
    // row, its LeaveTaken set in the new units. False: stopped, nothing converted.
    using AbsenceUnitsConverter = std::function<bool(Query &master, bool toHours)>;
    static AbsenceUnitsConverter ConvertAbsenceUnits;
    // A conversion a save runs inside its transaction, before the row is written: writes the
    // employee's absences in the new units through the change log (the datasets it applies
    // are children of owner, which lives until the save ends) and sets master's LeaveTaken.
    using AbsenceUnitsConversion = std::function<void(Query &master, QObject *owner)>;
    // Asks how the absences are restated (the same wizard) when a save changes the scheme's
    // units; empty stops the save. Unset: the save is refused with a message.
    static std::function<AbsenceUnitsConversion(Query &master, bool toHours)> PlanAbsenceUnitsConversion;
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
    // The inner pages. Terms, shown first, is built with the screen; the others are built the
    // first time they are needed (ensurePage).
    enum Page { pgTerms, pgLeave, pgPay, pgDetails, pgDates, pgAdd, pgExtra, PageCount };
    template <class T>
    using Deferred = EmpDtsPageControl<T>;

    QWidget *tbsAllow;
    QTabWidget *pgcAddInfo;
    QWidget *tbsTerms, *tbsLeave, *tbsPay, *tbsDetails, *tbsDates, *tbsAdd, *tbsExtra;
    Deferred<QTabWidget> pgcExtra{this, pgExtra};
    Deferred<QWidget> tbsExtra1{this, pgExtra}, tbsExtra2{this, pgExtra};
    Deferred<QLabel> lblExtra{this, pgExtra};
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
    Deferred<DBLookupCombo> cboScheme{this, pgLeave};
    Deferred<DBDateEdit> dtpSchEffDate{this, pgLeave};
    Deferred<DBEdit> edtLeaveCF{this, pgLeave}, edtLeaveTaken{this, pgLeave}, edtLeaveAllowance{this, pgLeave},
        edtLeaveRemaining{this, pgLeave}, edtExtra{this, pgLeave}, edtWTE{this, pgLeave};
    Deferred<DBCheckBox> chkManHol{this, pgLeave};
    // Pay
    Deferred<DBEdit> edtPayCurr{this, pgPay}, edtPay{this, pgPay}, edtAdjPay{this, pgPay}, edtContractual{this, pgPay};
    Deferred<QLineEdit> edtPayCalc{this, pgPay};
    Deferred<DBEdit> edtPension{this, pgPay}, edtGrade{this, pgPay}, edtPointOnScale{this, pgPay};
    Deferred<TExitNotifyDBEdit> edtCostCode{this, pgPay}, edtPayroll{this, pgPay};
    Deferred<DBEdit> edtTaxCode{this, pgPay};
    Deferred<QLabel> lblPayUnit{this, pgPay}, lblPerWeek{this, pgPay}, lblPayCalc{this, pgPay}, lblAdjPayUnit{this, pgPay};
    // Details
    Deferred<DBDateEdit> dtpDOB{this, pgDetails};
    Deferred<QLineEdit> edtAge{this, pgDetails};
    Deferred<DBComboBox> cboBloodType{this, pgDetails};
    Deferred<DBEdit> edtNInumber{this, pgDetails}, edtMaiden{this, pgDetails};
    Deferred<DBComboBox> cboGender{this, pgDetails};
    Deferred<TExitNotifyDBEdit> edtEthnic{this, pgDetails}, edtMarital{this, pgDetails}, edtDriving{this, pgDetails};
    Deferred<QComboBox> cboCensus{this, pgDetails};
    // Dates
    Deferred<DBDateEdit> dtpDateOfJoin{this, pgDates}, dtpEndOfProbat{this, pgDates}, dtpRetirement{this, pgDates},
        dtpPensionScheme{this, pgDates}, dtpDateOfLeaving{this, pgDates}, dtpIncrementDate{this, pgDates};
    Deferred<DBEdit> edtTransferred{this, pgDates};
    Deferred<QLineEdit> edtService{this, pgDates}, edtScheme{this, pgDates}, edtServiceDays{this, pgDates};
    Deferred<QLabel> lblScheme{this, pgDates};
    // Add
    Deferred<TExitNotifyDBEdit> edtUser1{this, pgAdd}, edtUser2{this, pgAdd}, edtUser3{this, pgAdd}, edtUser4{this, pgAdd},
        edtContributionLetter{this, pgAdd}, edtUserNo1{this, pgAdd}, edtUserNo2{this, pgAdd};
    Deferred<DBDateEdit> dtpUserDate1{this, pgAdd}, dtpUserDate2{this, pgAdd};
    // Extra1, Extra2
    EmpDtsPageList<DBEdit> edtExtraLines{this, pgExtra};     // edtExtra1 .. edtExtra9, edtExtraLine10 .. edtExtraLine15
    EmpDtsPageList<DBDateEdit> dtpExtraDates{this, pgExtra}; // dtpExtra1 .. dtpExtra9
    // Allowances page: the archived allowances and the absence schemes of the employee (null
    // until the page is built, ensureAllowancesPage)
    QLabel *lblemp = nullptr;
    QTableWidget *grdHist = nullptr;
    QTableWidget *grdAllow = nullptr;
    QToolButton *cmdNewDetailList = nullptr; // ">>": the history grid's menu (popHist)
    QToolButton *cmdAbsSch = nullptr;        // ">>": the scheme grid's menu (popAllow)
    QMenu *popHist = nullptr;
    QMenu *popAllow = nullptr;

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
    // Builds an inner page (Page) that is not built yet, as the screen would have built it,
    // with what the screen's creation and show gave its controls since; then shows it the
    // current employee.
    void ensurePage(int page);
    void ensureAllPages();
    // Builds the contents of the Allowances page (its tab is there from the start) when they
    // are first needed: the tab shown, or a site that changes the screen's controls.
    void ensureAllowancesPage();
    bool pageBuilt(int page) const { return m_pageBuilt[page]; }
    // The columns of the employee list that a page's controls show.
    static QStringList PageColumns(int page);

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
    QWidget *pageOf(int page) const;
    DataSource *listSource() const;
    DBDateEdit *dateControl(QWidget *parent, const char *name, const char *column, int tag);
    DBEdit *editControl(QWidget *parent, const char *name, const char *column, int tag);
    void buildTermsPage();
    void buildLeavePage();
    void buildPayPage();
    void buildDetailsPage();
    void buildDatesPage();
    void buildAddPage();
    void buildExtraPage();
    // What the screen's creation and show did to the controls, done for a page built after them.
    void preparePage(int page);
    // Whether the site changes this screen's controls beyond its design (translation, user
    // screens, field rights, removed components, census, manager): then every page is built
    // with the screen, before those changes are applied.
    bool siteChangesControls() const;
    void applyPageSettings(int page);
    void showPageRecord(int page);
    void setLeaveAllowanceWritable();
    // What the bases' show did to the controls (captions, state by tag), for controls built later.
    void prepareLateControls(QWidget *container);
    // The tabs and labels that follow whether their controls show, for one page (all: -1).
    void showPageControls(int page);
    void showServiceDays();
    void setFallbackCaptions();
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
    // The caption of a column of the employee record, tied to the column's dictionary row. (The
    // leave figures, the user numbers and the transferred service keep their own captions: a
    // new site's dictionary names them otherwise.)
    TSuperLabel *columnCaption(QWidget *parent, const char *name, const QString &text, const char *column);
    TKOPopUpList *pick(QWidget *parent, const char *name, const QString &table, const QString &title, const QString &fieldNo);
    TExitNotifyDBEdit *pickEdit(QWidget *parent, const char *name, const char *column);

    bool serviceDaysDaily();
    DBEdit *phoneEdit(int slot) const;

    QList<QPair<QWidget *, QList<QWidget *>>> m_pageControls;
    bool m_pageBuilt[PageCount] = {};
    QHash<QString, QString> m_columnFieldNos; // column (upper case) to field number
    bool m_columnFieldNosRead = false;
    bool m_allowancesBuilt = false;
    bool m_created = false; // the screen's creation (FormCreate) has run
    bool m_shown = false;   // the screen's show (FormShow) has run
    bool m_activated = false;
    bool m_listBehind = false; // a master row was written behind the list since it was read
    // The site's settings for the pages, read at creation.
    bool m_settingsRead = false;
    bool m_nInumberLocked = false;
    bool m_usePayGrades = false;
    bool m_censusOn = false;
    bool m_managerOn = false;
    QString m_extraCaption;
    QDate m_serviceDaysCheckedOn;
    bool m_serviceDaysDaily = false;
    int m_rowsBeforeFilter = 0;
    // A new employee is being added (the row stays new also when a failed save re-opens it).
    bool m_adding = false;
    // The absences' conversion of the save under way, run inside its transaction.
    AbsenceUnitsConversion m_unitsConversion;
};

// Registers the employee screens with the main window.
void RegisterEmployeeScreens();

template <class T>
T *EmpDtsPageControl<T>::get() const
{
    if (!m_control)
        m_form->ensurePage(m_page);
    return m_control;
}

template <class T>
const QList<T *> &EmpDtsPageList<T>::list() const
{
    if (m_controls.isEmpty())
        m_form->ensurePage(m_page);
    return m_controls;
}
