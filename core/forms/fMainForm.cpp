/*
 * Builds and runs the main window of a desktop program: menus, tool bars, navigation bar, MDI area
 * and status bar are made from tables in the code, then reshaped by ini switches, user rights and
 * database rows. Screens and commands sit in static registries, keyed by Tag or component name.
 * The constructor makes the parts and ends with FormCreate; the first show runs FormShow, which
 * rebuilds the navigation bar and starts the one-shot load timer. Clicks pass through RunMenuItem,
 * RunToolButton or a navigation item's stored command, and screens meet in RunScreenCommand, which
 * checks rights and the log-in lock.
 */
#include "fMainForm.h"

#include <optional>

#include "Aliases.h"
#include "Clock.h"
#include "Common.h"
#include "IniFile.h"
#include "NavImages.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fTranslate.h"
#include "RemovedComponent.h"
#include "fUpdating.h"
#include "d_DBList.h"
#include "uChildApi.h"
#include "uConnections.h"
#include "uMainCommands.h"
#include "uLeave.h"
#include "Paths.h"
#include "uMessages.h"
#include "uSettings.h"
#include "zqSetStatesUi.h"
#include "DialogService.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <QSet>
#include <QShortcutEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// How many groups the last BuildNavigationBars put behind the fixed ones. The next build takes
// that many off the end of the bar and sets this back to 0, so a rebuild does not pile up the same
// groups again.
int TfrmMainForm::AddedGroupCount = 0;

namespace { namespace KESTRUM_UNITY_ID {

// --- Registry ---------------------------------------------------------------------------

struct Screen
{
    // The object name the made widget carries. RunScreenCommand compares it with the open
    // sub-windows to see whether the screen is already there, so a factory whose widget has
    // another name would open a second copy at the next click.
    QString name;
    // Makes the widget when the screen is opened. An entry with an empty factory counts as not
    // registered in RunScreenCommand.
    TfrmMainForm::ScreenFactory factory;
    TfrmMainForm::ScreenKind kind = TfrmMainForm::ScreenKind::Record;
};

// The registries are static objects inside functions, built at the first call. A registration made
// while other units are still initialising their own statics therefore finds a ready table, which
// a plain global here would not promise.
QHash<QString, TfrmMainForm::Command> &mainFormCommands()
{
    static QHash<QString, TfrmMainForm::Command> commands;
    return commands;
}

// An empty function until RegisterYearEndResumable sets one. RunScreenCommand tests it for
// emptiness before calling it, since calling an empty std::function throws.
std::function<bool()> &yearEndResumable()
{
    static std::function<bool()> resumable;
    return resumable;
}

QHash<int, Screen> &mainFormScreens()
{
    static QHash<int, Screen> screens;
    return screens;
}

TfrmMainForm::CustomScreenFactory &customScreen()
{
    static TfrmMainForm::CustomScreenFactory factory;
    return factory;
}

// --- Design of the main menu -------------------------------------------------------------

struct MenuDef
{
    // createMenus looks this up among the menus it has already made, so a submenu's row must stand
    // before the rows of its entries. A name not met yet gives no parent, and the entry would land
    // on the menu bar itself.
    const char *parent; // name of the parent menu; null for the menu bar
    // Becomes the object name, and with it the key for registered commands, stateCodes,
    // MenuItemByName and the "mnu" + sort lookup in FormShow. Renaming an entry here means
    // renaming it in those places too.
    QString name;       // empty: a separator
    QString caption;
    // Ties the entry to a screen, a right and a navigation item. It need not be unique: 247 stands
    // on both "mnuAddEGroup" and "mnuHolSet", which is why MenuScreenTag and stateCodes go by
    // name. 0 means that no screen is looked up for the entry.
    int tag = 0;
    // The state at creation only. FormCreate, ApplySiteSwitches and placeMenuItems may show or
    // hide the entry afterwards.
    bool hidden = false;
    QString shortcut;
    bool submenu = false;
};

const QList<MenuDef> &menuDefs()
{
    // The order of the rows is the order on screen, and parents come before their entries:
    // "mnuSort" stands under "mnuEdit" and ahead of "mnuForeNames", for instance. The list is
    // built once and shared by later calls.
    static const QList<MenuDef> defs = {
    {nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"), 70000, false, QStringLiteral(""), true},
    {"mnuFile", QStringLiteral("mnuUserMaintenance"), QStringLiteral("&User Maintenance ..."), 150, false, QStringLiteral(""), false},
    {"mnuFile", QStringLiteral("mnuLogin"), QStringLiteral("&Logged In/Out Users"), 0, true, QStringLiteral(""), false},
    {"mnuFile", QString(), QString(), 0, false, QString(), false},
    {"mnuFile", QStringLiteral("mnuNewDatabase"), QStringLiteral("&New Database..."), 10, false, QStringLiteral("Ctrl+N"), false},
    {"mnuFile", QStringLiteral("mnuOpenDatabase"), QStringLiteral("&Open Database..."), 20, false, QStringLiteral("Ctrl+O"), false},
    {"mnuFile", QStringLiteral("mnuCloseDatabase"), QStringLiteral("&Close Database"), 30, true, QStringLiteral(""), false},
    {"mnuFile", QString(), QString(), 0, false, QString(), false},
    {"mnuFile", QStringLiteral("ChangePassword1"), QStringLiteral("Ch&ange Password..."), 50, false, QStringLiteral(""), false},
    {"mnuFile", QStringLiteral("mnuPurge"), QStringLiteral("P&urge Data..."), 100, true, QStringLiteral(""), false},
    {"mnuFile", QStringLiteral("mnuAutoArchive"), QStringLiteral("A&uto Archive"), 101, true, QStringLiteral(""), false},
    {"mnuFile", QString(), QString(), 0, false, QString(), false},
    {"mnuFile", QStringLiteral("mnuPrintSetup"), QStringLiteral("P&rint Setup..."), 110, false, QStringLiteral(""), false},
    {"mnuFile", QString(), QString(), 0, false, QString(), false},
    {"mnuFile", QStringLiteral("Exit1"), QStringLiteral("E&xit"), 0, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuEdit"), QStringLiteral("&View"), 70010, false, QStringLiteral(""), true},
    {"mnuEdit", QStringLiteral("mnuSort"), QStringLiteral("S&ort"), 190, false, QStringLiteral(""), true},
    {"mnuSort", QStringLiteral("mnuForeNames"), QStringLiteral("Forenames"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuSurname"), QStringLiteral("Surname"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuDivision"), QStringLiteral("Division"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuDepartment"), QStringLiteral("Department"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuStaffNo"), QStringLiteral("Employee Number"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuJobTitle"), QStringLiteral("Job Title"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuAStatus"), QStringLiteral("Status"), 0, false, QStringLiteral(""), false},
    {"mnuSort", QStringLiteral("mnuALocation"), QStringLiteral("Location"), 0, false, QStringLiteral(""), false},
    {"mnuEdit", QStringLiteral("mnuGrp"), QStringLiteral("Groups"), 0, false, QStringLiteral(""), true},
    {"mnuGrp", QStringLiteral("mnuSelectGroup"), QStringLiteral("Select &Group..."), 280, false, QStringLiteral("Ctrl+G"), false},
    {"mnuGrp", QStringLiteral("mnuMaintainGroups"), QStringLiteral("&Maintain Groups..."), 290, false, QStringLiteral(""), false},
    {"mnuGrp", QStringLiteral("GroupMembership1"), QStringLiteral("Group Mem&bership..."), 300, false, QStringLiteral(""), false},
    {"mnuGrp", QStringLiteral("mnuAddEGroup"), QStringLiteral("Add Employee to &Group..."), 247, false, QStringLiteral(""), false},
    {"mnuGrp", QStringLiteral("mnuRemEGroup"), QStringLiteral("Remo&ve Employee from Group..."), 246, false, QStringLiteral(""), false},
    {"mnuEdit", QString(), QString(), 0, false, QString(), false},
    {"mnuEdit", QStringLiteral("SetMyRecord1"), QStringLiteral("&Set My Record"), 260, false, QStringLiteral(""), false},
    {"mnuEdit", QStringLiteral("mnuGotoMyRecord"), QStringLiteral("Goto My &Record"), 250, false, QStringLiteral(""), false},
    {"mnuEdit", QStringLiteral("ShowAllEmployees1"), QStringLiteral("Show &All Employees"), 270, false, QStringLiteral(""), false},
    {"mnuEdit", QStringLiteral("mnuArchiveLeavers"), QStringLiteral("Arc&hive Leavers..."), 220, true, QStringLiteral(""), false},
    {"mnuEdit", QStringLiteral("mnuChaHolAll"), QStringLiteral("&Change Holiday Allowances"), 249, true, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuEmployee"), QStringLiteral("S&taff"), 70030, false, QStringLiteral(""), true},
    {"mnuEmployee", QStringLiteral("mnuPersonnel"), QStringLiteral("&Personnel"), 550, false, QStringLiteral(""), true},
    {"mnuPersonnel", QStringLiteral("mnuBankDetails"), QStringLiteral("&Bank Details..."), 560, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuEducation"), QStringLiteral("&Education..."), 570, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuEmergencyContacts"), QStringLiteral("Emergency &Contacts..."), 580, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuEmployeeDetails"), QStringLiteral("Employee &Details..."), 590, false, QStringLiteral("Ctrl+E"), false},
    {"mnuPersonnel", QStringLiteral("mnuEmploymentHistory"), QStringLiteral("Employmen&t Details..."), 600, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuAuxEmployeeDetails"), QStringLiteral("Auxiliary Employee Details"), 1111, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuFamilyDetails"), QStringLiteral("&Family Details..."), 610, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuImages"), QStringLiteral("&Images..."), 620, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuPrivateCar"), QStringLiteral("&Private Car..."), 630, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuProfessionalMembership"), QStringLiteral("Professional &Membership..."), 640, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuSkills"), QStringLiteral("&Skills..."), 650, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("MnuHEval"), QStringLiteral("Hay Evaluation"), 8102, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("mnuHayPref"), QStringLiteral("Hay Performance"), 8103, false, QStringLiteral(""), false},
    {"mnuPersonnel", QStringLiteral("MnuExtraDays"), QStringLiteral("Extra Leave"), 651, false, QStringLiteral(""), false},
    {"mnuEmployee", QStringLiteral("mnuEmployment"), QStringLiteral("&Employment"), 551, false, QStringLiteral(""), true},
    {"mnuEmployment", QStringLiteral("mnuAccident"), QStringLiteral("&Accident History..."), 660, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuAppraisal"), QStringLiteral("Appraisal &Record..."), 670, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuDocuments"), QStringLiteral("Attached &Documents..."), 680, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuBenefits"), QStringLiteral("&Benefit Details..."), 690, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuDisciplinary"), QStringLiteral("Disciplinary && &Grievance..."), 700, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuHABatch"), QStringLiteral("H + A Batch Entry..."), 711, true, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuAbsence"), QStringLiteral("&Holiday && Absence..."), 710, false, QStringLiteral("Ctrl+A"), false},
    {"mnuEmployment", QStringLiteral("mnuIndustrialAction"), QStringLiteral("&Industrial Action..."), 730, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuLateness"), QStringLiteral("&Lateness..."), 740, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuMedical"), QStringLiteral("&Medical..."), 750, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuPayHistory"), QStringLiteral("&Pay Details..."), 760, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuTimeSheets"), QStringLiteral("Time &Sheets..."), 770, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuTrainingHistory"), QStringLiteral("&Training History.."), 780, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuTrainingPlanner"), QStringLiteral("Training Pla&nner..."), 781, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuUnionRecord"), QStringLiteral("&Union Record..."), 790, false, QStringLiteral(""), false},
    {"mnuEmployment", QStringLiteral("mnuVaccinationHistory"), QStringLiteral("&Vaccination History..."), 800, false, QStringLiteral(""), false},
    {"mnuEmployee", QStringLiteral("mnuTracking"), QStringLiteral("&Tracking"), 552, false, QStringLiteral(""), true},
    {"mnuTracking", QStringLiteral("mnuEmpAll"), QStringLiteral("&Allowances"), 1120, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuCareerHistory"), QStringLiteral("&Career History..."), 810, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuCompanyCarUse"), QStringLiteral("Company Car &Use..."), 820, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuCorrespondence"), QStringLiteral("Correspondence &History..."), 830, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuExitInterview"), QStringLiteral("&Exit Interview..."), 840, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuEmpExpenses"), QStringLiteral("E&xpenses..."), 1130, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuNotes"), QStringLiteral("&Notes..."), 850, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuSuperior"), QStringLiteral("&Manager..."), 860, false, QStringLiteral(""), false},
    {"mnuTracking", QStringLiteral("mnuSubordinates"), QStringLiteral("&Subordinates..."), 861, false, QStringLiteral(""), false},
    {"mnuEmployee", QStringLiteral("mnuRecruitment"), QStringLiteral("&Recruitment"), 553, false, QStringLiteral(""), true},
    {"mnuRecruitment", QStringLiteral("mnuAptitudeHistory"), QStringLiteral("&Aptitude History"), 880, false, QStringLiteral(""), false},
    {"mnuRecruitment", QStringLiteral("mnuCVViewer"), QStringLiteral("&CV Viewer"), 890, false, QStringLiteral(""), false},
    {"mnuRecruitment", QStringLiteral("mnuInterviewHistory"), QStringLiteral("&Interview History"), 900, false, QStringLiteral(""), false},
    {"mnuRecruitment", QStringLiteral("mnuRecruitmentProgress"), QStringLiteral("Recruitment &Progress"), 910, false, QStringLiteral(""), false},
    {"mnuRecruitment", QStringLiteral("mnuReferenceHistory"), QStringLiteral("&Reference History"), 920, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuView"), QStringLiteral("&Tools"), 70020, false, QStringLiteral(""), true},
    {"mnuView", QStringLiteral("mnuImport"), QStringLiteral("&Import Data..."), 60, false, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuExport"), QStringLiteral("&Export Data..."), 70, false, QStringLiteral(""), false},
    {"mnuView", QString(), QString(), 0, false, QString(), false},
    {"mnuView", QStringLiteral("mnuTransferEmployees"), QStringLiteral("&Transfer Employees..."), 80, false, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuArchiveEmployee"), QStringLiteral("&Archive Employees..."), 210, false, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuRenumberEmployee"), QStringLiteral("Renumber &Employee..."), 241, false, QStringLiteral(""), false},
    {"mnuView", QString(), QString(), 0, false, QString(), false},
    {"mnuView", QStringLiteral("SEPAConvertor1"), QStringLiteral("SEPA Convertor"), 66, false, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("SepaVer"), QStringLiteral("SEPA Verification"), 0, false, QStringLiteral(""), false},
    {"mnuView", QString(), QString(), 0, false, QString(), false},
    {"mnuView", QStringLiteral("MnuItems"), QStringLiteral("Add &Menu Items..."), 1000, true, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuRemove"), QStringLiteral("&Remove Menu Items..."), 1010, true, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuToolBarManagement"), QStringLiteral("&ToolBar Management ..."), 245, false, QStringLiteral(""), false},
    {"mnuView", QStringLiteral("mnuNewAbsences"), QStringLiteral("New Absence Entry"), 0, true, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuCompany"), QStringLiteral("&Settings"), 70040, false, QStringLiteral(""), true},
    {"mnuCompany", QStringLiteral("CompanySettings1"), QStringLiteral("Company Settings"), 341, false, QStringLiteral(""), true},
    {"CompanySettings1", QStringLiteral("mnuCompanyInformation"), QStringLiteral("Company &Information..."), 340, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuCompanyLogo"), QStringLiteral("Company &Logo..."), 350, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuCmpAll"), QStringLiteral("Company Allo&wances"), 1100, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuCompanyCars"), QStringLiteral("Company &Cars..."), 320, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuCmpExp"), QStringLiteral("Company E&xpenses..."), 1110, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuExchangeRates"), QStringLiteral("Company Exchange Rates"), 371, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("AttachedDocuments1"), QStringLiteral("Company &Attached Documents..."), 310, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuCareerEvents"), QStringLiteral("&Career Events..."), 374, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuDiaryReminders"), QStringLiteral("&Diary Reminders..."), 378, false, QStringLiteral(""), false},
    {"CompanySettings1", QStringLiteral("mnuPickListSettings"), QStringLiteral("Pick List Settings"), 1101, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("HolidayAbsenceSettings1"), QStringLiteral("Holiday/ Absence Settings"), 342, false, QStringLiteral(""), true},
    {"HolidayAbsenceSettings1", QStringLiteral("LeaveAllowances1"), QStringLiteral("&Holiday Schemes..."), 335, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("mnuHolSet"), QStringLiteral("&Absence Default Settings"), 247, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("mnuAbsSch"), QStringLiteral("&Absence Schemes"), 6510, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("HolidayExceptions1"), QStringLiteral("Holiday &Exceptions..."), 332, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("mnuCompanyHolidaySettings"), QStringLiteral("H&oliday Settings..."), 337, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("ApplyHolidaySchemes1"), QStringLiteral("Apply Holiday Schemes..."), 333, false, QStringLiteral(""), false},
    {"HolidayAbsenceSettings1", QStringLiteral("mnuEndofYearLeaveMaintenance"), QStringLiteral("End of &Year Leave Maintenance..."), 330, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("CompanyPay1"), QStringLiteral("Company Pay"), 343, false, QStringLiteral(""), true},
    {"CompanyPay1", QStringLiteral("mnuCompanyPayPeriods"), QStringLiteral("Company Pay &Periods..."), 360, false, QStringLiteral(""), false},
    {"CompanyPay1", QStringLiteral("mnuCompanyScales"), QStringLiteral("Company Pay &Scales..."), 370, false, QStringLiteral(""), false},
    {"CompanyPay1", QStringLiteral("MnuInc1"), QStringLiteral("Increment Manager"), 6530, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("CompanyTraining1"), QStringLiteral("Company Training"), 344, false, QStringLiteral(""), true},
    {"CompanyTraining1", QStringLiteral("TrainingCourses1"), QStringLiteral("&Training Courses..."), 321, false, QStringLiteral(""), false},
    {"CompanyTraining1", QStringLiteral("mnuTrainingOverdue"), QStringLiteral("T&raining Overdue"), 322, false, QStringLiteral(""), false},
    {"mnuCompany", QString(), QString(), 0, false, QString(), false},
    {"mnuCompany", QStringLiteral("AnniversaryReminders1"), QStringLiteral("Anniversary Reminders"), 0, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuHayJobEval"), QStringLiteral("Hay Job Evaluations"), 8100, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuHayPoints"), QStringLiteral("Hay Points"), 8101, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuNewHolSch"), QStringLiteral("New Holiday Scheme"), 6500, true, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuLateSet"), QStringLiteral("Lateness Point Settings"), 6501, false, QStringLiteral(""), false},
    {"mnuCompany", QString(), QString(), 0, false, QString(), false},
    {"mnuCompany", QStringLiteral("Preferences1"), QStringLiteral("User &Preferences..."), 240, false, QStringLiteral("Ctrl+F10"), false},
    {"mnuCompany", QStringLiteral("SystemNumbers1"), QStringLiteral("&System Numbers..."), 382, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("SystemPreferences1"), QStringLiteral("System &Preferences..."), 386, false, QStringLiteral("Ctrl+F11"), false},
    {"mnuCompany", QStringLiteral("mnuMandatory"), QStringLiteral("Set Mandatory Fields"), 1030, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuStartUpOptions"), QStringLiteral("&File Sync Options"), 1020, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuLink"), QStringLiteral("Link Table"), 0, false, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuEdtScheme"), QStringLiteral("&Edit Employee Schemes..."), 1150, true, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("menubsaCust"), QStringLiteral("Basic HR Cust Menu..."), 0, true, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuSiteSwitches"), QStringLiteral("Site S&witches..."), 0, true, QStringLiteral(""), false},
    {"mnuCompany", QStringLiteral("mnuPostname"), QStringLiteral("Postname Builder"), 0, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("Preferences2"), QStringLiteral("&Preferences"), 70050, true, QStringLiteral(""), true},
    {"Preferences2", QString(), QString(), 0, false, QString(), false},
    {"Preferences2", QString(), QString(), 0, false, QString(), false},
    {nullptr, QStringLiteral("mnuWrite"), QStringLiteral(" &Write"), 70060, true, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuReports"), QStringLiteral("&Reports && Letters"), 70070, false, QStringLiteral(""), true},
    {"mnuReports", QStringLiteral("mnuDisplayReportGraph"), QStringLiteral("&Display Report\\Graph..."), 450, false, QStringLiteral("Ctrl+R"), false},
    {"mnuReports", QStringLiteral("mnuUSR"), QStringLiteral("&User Status Report"), 451, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuOrganisationChart"), QStringLiteral("&Organisation Chart"), 455, true, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("MnuLatePoints"), QStringLiteral("&Lateness Points Report"), 6520, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuTurnover"), QStringLiteral("&Turnover"), 6521, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuAbsrep"), QStringLiteral("&Absence Reporter"), 452, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuEmpAbsSch"), QStringLiteral("Absence Schemes Manager"), 6515, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("MnuTrainMan"), QStringLiteral("Training Manager"), 6540, false, QStringLiteral(""), false},
    {"mnuReports", QString(), QString(), 0, false, QString(), false},
    {"mnuReports", QStringLiteral("mnuCreateNewReport"), QStringLiteral("Create New &Report..."), 460, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuCreateNewGraph"), QStringLiteral("Create New &Graph..."), 470, false, QStringLiteral(""), false},
    {"mnuReports", QString(), QString(), 0, false, QString(), false},
    {"mnuReports", QStringLiteral("mnuOther"), QStringLiteral("&Mail Merge Letters..."), 420, false, QStringLiteral("Ctrl+M"), false},
    {"mnuReports", QStringLiteral("NewLetter"), QStringLiteral("&New Template..."), 440, false, QStringLiteral(""), false},
    {"mnuReports", QString(), QString(), 0, false, QString(), false},
    {"mnuReports", QStringLiteral("mnuChanges"), QStringLiteral("Changes Report"), 0, false, QStringLiteral(""), false},
    {"mnuReports", QStringLiteral("mnuCSO"), QStringLiteral("CSO Report"), 0, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuNewScreens"), QStringLiteral("&New Screens"), 70080, true, QStringLiteral(""), true},
    {"mnuNewScreens", QStringLiteral("mnuNewScreensItem"), QStringLiteral(""), 0, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Help"), 70090, false, QStringLiteral(""), true},
    {"mnuHelp", QStringLiteral("ProductHelp1"), QStringLiteral("Help &Contents and Index..."), 480, false, QStringLiteral(""), false},
    {"mnuHelp", QStringLiteral("mnuHRAdivsors"), QStringLiteral("&HR Advisors..."), 500, false, QStringLiteral(""), false},
    {"mnuHelp", QString(), QString(), 0, false, QString(), false},
    {"mnuHelp", QStringLiteral("mnuContactPelmora"), QStringLiteral("Contact &Pelmora"), 2002, false, QStringLiteral(""), false},
    {"mnuHelp", QStringLiteral("W1"), QStringLiteral("&Visit Pelmora's Home Page"), 2003, false, QStringLiteral(""), false},
    {"mnuHelp", QStringLiteral("mnuAutoUpdate"), QStringLiteral("Check for Updates"), 0, false, QStringLiteral(""), false},
    {nullptr, QStringLiteral("mnuDravolt"), QStringLiteral("&Dravolt"), 70100, true, QStringLiteral(""), true},
    {"mnuDravolt", QStringLiteral("mnuEmpTemp"), QStringLiteral("&Assign Employee Templates"), 7001, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("MnuEmpWeek"), QStringLiteral("&Employee Week"), 7000, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuDefWeek"), QStringLiteral("&Create Default Week"), 7010, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuSignOff"), QStringLiteral("&Supervisor Approval"), 7020, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuSupSheet"), QStringLiteral("S&upervisor Sheet"), 7021, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuClockAccess"), QStringLiteral("C&lock Access..."), 7022, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuAdmin"), QStringLiteral("&Trevask Administrator Screen"), 0, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnuSubrept"), QStringLiteral("Reports"), 7030, false, QStringLiteral(""), true},
    {"mnuSubrept", QStringLiteral("mnuAreaD"), QStringLiteral("&Area Progress Screen"), 7031, false, QStringLiteral(""), false},
    {"mnuSubrept", QStringLiteral("mnuEmpSta"), QStringLiteral("Employee Status &Report"), 7032, false, QStringLiteral(""), false},
    {"mnuSubrept", QStringLiteral("mnulateAbs"), QStringLiteral("Lates and Absences"), 7033, false, QStringLiteral(""), false},
    {"mnuSubrept", QStringLiteral("mnuPaySheets"), QStringLiteral("Print Pay Sheets"), 7034, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("mnusubComp"), QStringLiteral("Templates"), 7040, false, QStringLiteral(""), true},
    {"mnusubComp", QStringLiteral("mnuAddeng"), QStringLiteral("&Add/Edit Supervisor"), 7041, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("cmdCycleTemp"), QStringLiteral("&Cycle Templates"), 7042, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("mnuOvertime"), QStringLiteral("&Overtime"), 7043, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("mnuWork"), QStringLiteral("&Week Templates"), 7044, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("mnuPayCode"), QStringLiteral("&Pay Code"), 7045, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("mnuCostCodes"), QStringLiteral("C&ost Codes"), 7046, false, QStringLiteral(""), false},
    {"mnusubComp", QStringLiteral("mnuAreaCode"), QStringLiteral("A&rea Code"), 7047, false, QStringLiteral(""), false},
    {"mnuDravolt", QStringLiteral("cmdExport"), QStringLiteral("Export"), 7050, false, QStringLiteral(""), false},
    };
    return defs;
}

// The state codes (RightsState masks) that new catalogue rows of these menu items get: what an
// administrator uses before any employee is on file, or before a database is open. Every other
// item gets the default of NeededStateCode (usable with employees present; a submenu always).
const QHash<QString, int> &stateCodes()
{
    // The masks grow from one to the next: withoutEmployees adds the empty database to the state
    // with employees, and withoutDatabase adds the state with no database open. An item usable
    // early thus stays usable later on.
    constexpr int withoutEmployees = StateEmployeesPresent | StateEmptyDatabase;
    constexpr int withoutDatabase = withoutEmployees | StateNoDatabase;
    // Keyed by object name rather than by Tag because Tags repeat: "mnuHolSet" has a code here
    // while "mnuAddEGroup", with the same Tag 247, has none. createMenus copies the code into the
    // item's "StateCode" property.
    static const QHash<QString, int> codes = {
        {QStringLiteral("mnuUserMaintenance"), withoutDatabase},
        {QStringLiteral("mnuNewDatabase"), withoutDatabase},
        {QStringLiteral("mnuOpenDatabase"), withoutDatabase},
        {QStringLiteral("mnuCloseDatabase"), withoutEmployees},
        {QStringLiteral("ChangePassword1"), withoutDatabase},
        {QStringLiteral("mnuPrintSetup"), withoutDatabase},
        {QStringLiteral("mnuToolBarManagement"), withoutDatabase},
        {QStringLiteral("mnuCompanyInformation"), withoutEmployees},
        // Employee Details adds the first employee: closed on an empty site, it must open again.
        {QStringLiteral("mnuEmployeeDetails"), withoutEmployees},
        {QStringLiteral("mnuCompanyLogo"), withoutEmployees},
        {QStringLiteral("mnuCompanyCars"), withoutEmployees},
        {QStringLiteral("mnuExchangeRates"), withoutEmployees},
        {QStringLiteral("AttachedDocuments1"), withoutEmployees},
        {QStringLiteral("mnuCompanyPayPeriods"), withoutEmployees},
        // The pay scales, allowance and expense codes that employees are given, and the fields
        // every employee record must fill, come before the first employee.
        {QStringLiteral("mnuCompanyScales"), withoutEmployees},
        {QStringLiteral("mnuCmpAll"), withoutEmployees},
        {QStringLiteral("mnuCmpExp"), withoutEmployees},
        {QStringLiteral("mnuMandatory"), withoutEmployees},
        // The leave year, public holidays, absence categories and schemes come before the
        // first employee, who is given a holiday scheme.
        {QStringLiteral("mnuCompanyHolidaySettings"), withoutEmployees},
        {QStringLiteral("HolidayExceptions1"), withoutEmployees},
        {QStringLiteral("mnuHolSet"), withoutEmployees},
        {QStringLiteral("LeaveAllowances1"), withoutEmployees},
        {QStringLiteral("mnuAbsSch"), withoutEmployees},
        // The training courses and the job titles that require them come before the first
        // employee, whose job title then offers them.
        {QStringLiteral("TrainingCourses1"), withoutEmployees},
        // So are the pick lists the employee fields offer, the career events and diary
        // reminders their changes raise, the lateness points and the file synchronisation.
        {QStringLiteral("mnuPickListSettings"), withoutEmployees},
        {QStringLiteral("mnuCareerEvents"), withoutEmployees},
        {QStringLiteral("mnuDiaryReminders"), withoutEmployees},
        {QStringLiteral("mnuLateSet"), withoutEmployees},
        {QStringLiteral("mnuStartUpOptions"), withoutEmployees},
        // Likewise the time-and-attendance set-up: work templates, overtime schemes and codes.
        {QStringLiteral("mnuWork"), withoutEmployees},
        {QStringLiteral("mnuOvertime"), withoutEmployees},
        {QStringLiteral("mnuPayCode"), withoutEmployees},
        {QStringLiteral("mnuCostCodes"), withoutEmployees},
        {QStringLiteral("mnuAreaCode"), withoutEmployees},
        {QStringLiteral("Preferences1"), withoutDatabase},
        {QStringLiteral("SystemNumbers1"), withoutDatabase},
        {QStringLiteral("SystemPreferences1"), withoutDatabase},
        // The users' status comes before any employee: an administrator of a new site sees it.
        {QStringLiteral("mnuUSR"), withoutDatabase},
        {QStringLiteral("ProductHelp1"), StateAlways},
        {QStringLiteral("mnuHRAdivsors"), withoutDatabase},
        {QStringLiteral("mnuContactPelmora"), withoutDatabase},
        {QStringLiteral("W1"), withoutDatabase},
    };
    return codes;
}

// Gathers the Tags of the whole tree, submenus included, whether the items are visible or not. Tag
// 0 goes into the set as well, so callers test for 0 themselves.
void collectMenuTags(const QList<SecurityMenuItem> &items, QSet<int> &tags)
{
    for (const SecurityMenuItem &item : items) {
        tags.insert(item.tag);
        collectMenuTags(item.children, tags);
    }
}

// The Tags of the visible menu items, and the state codes of the hidden ones.
void collectMenuStates(const QList<SecurityMenuItem> &items, QHash<int, int> &hiddenCodes, QSet<int> &shown)
{
    // One Tag can end in both results when two items share it and just one of them is visible.
    // securityCatalogue looks at the shown set first, so such a Tag needs no further row.
    for (const SecurityMenuItem &item : items) {
        if (item.tag != 0 && item.visible)
            shown.insert(item.tag);
        else if (item.tag != 0)
            hiddenCodes.insert(item.tag, item.stateCode);
        collectMenuStates(item.children, hiddenCodes, shown);
    }
}

struct ToolDef
{
    QString bar;
    // Read from the first row of a bar only. Where it is empty there, as for "ToolBar1" and
    // "tbrExit", the bar's object name becomes its title.
    QString barCaption;
    QString name;
    QString hint;
    // Used for the rights and the catalogue. A click does not go by this number: RunToolButton
    // finds the command from the button's object name.
    int tag;
    int image;
};

// Declared ahead of its definition because securityCatalogue, just below, already walks the tool
// buttons.
const QList<ToolDef> &toolDefs();

// What the catalogue rebuild walks: the main menu, then the navigation group buttons and items
// whose Tag no menu item carries (the Company group's), so that they get rows of their own. A group button
// only opens its list, whose items keep their own rights, so it is usable in every state.
QList<SecurityMenuItem> securityCatalogue(const QMenuBar *menu)
{
    // The rows are added in a fixed order: menu items, group buttons, navigation items, tool
    // buttons. Each later source is checked against the Tags met so far, so a command offered in
    // several places does not get a row for each of them.
    QList<SecurityMenuItem> items = SecurityMenuOf(menu);
    // The time-and-attendance menu is hidden until the site turns it on in Site Switches; it has
    // its row from the start, so that it is usable once shown.
    for (const QAction *action : menu->actions()) {
        if (action->menu() && action->menu()->objectName() == QLatin1String("mnuDravolt")) {
            // Only the row in the local list is marked visible. The menu on the window stays
            // hidden until ApplySiteSwitches shows it.
            const int tag = action->menu()->property("Tag").toInt();
            for (SecurityMenuItem &item : items)
                if (item.tag == tag)
                    item.visible = true;
        }
    }
    QSet<int> tags;
    collectMenuTags(items, tags);
    for (const NavFixedGroup &group : NavigationFixedGroups()) {
        if (group.tag == 0 || tags.contains(group.tag))
            continue;
        // Entered at once, so that a second group with the same Tag adds no second row.
        tags.insert(group.tag);
        items.append({group.tag, group.caption, true, StateAlways, {}});
    }
    // Gathered after the group buttons were appended. Their rows are marked visible, so their Tags
    // count as shown and a navigation item with such a Tag is passed over in the next loop.
    QHash<int, int> hiddenCodes;
    QSet<int> shown;
    collectMenuStates(items, hiddenCodes, shown);
    // Likewise the navigation items whose Tag no menu item carries ("Work Templates"): without
    // a row of their own the rights would deny them to every user. An item whose menu item is
    // hidden ("H + A Batch Entry") is the user's way to the command: it gets a row with the
    // state code its menu item would have.
    for (const NavDesignItem &item : NavigationDesignItems()) {
        if (item.tag == 0 || shown.contains(item.tag))
            continue;
        // A Tag known from a hidden menu item still gets a row here. With 711, held by the hidden
        // "mnuHABatch", a navigation item of that Tag would be added as a visible row carrying the
        // hidden item's state code.
        const bool hidden = hiddenCodes.contains(item.tag);
        if (!hidden && tags.contains(item.tag))
            continue;
        tags.insert(item.tag);
        shown.insert(item.tag);
        items.append({item.tag, item.text, true, hidden ? hiddenCodes.value(item.tag) : 0, {}});
    }
    // And the tool buttons whose menu item is hidden ("Organisation Charts", "Close Database"):
    // the button is the user's way to the command, with the state code its menu item would have.
    for (const ToolDef &tool : toolDefs()) {
        // Tag 455 passes this test while "mnuOrganisationChart" is hidden and no navigation item
        // has brought a row for it; the row then takes the button's hint as its text. Tag 10 is
        // skipped, because its menu item is visible.
        if (tool.tag == 0 || shown.contains(tool.tag) || !hiddenCodes.contains(tool.tag))
            continue;
        shown.insert(tool.tag);
        items.append({tool.tag, tool.hint, true, hiddenCodes.value(tool.tag), {}});
    }
    return items;
}

// --- Design of the tool bars ---------------------------------------------------------------

const QList<ToolDef> &toolDefs()
{
    // Name, not position, links a button to its command, while the image number picks the picture
    // from the small tool-bar image list. Several Tags repeat those of menu items (10, 20, 210 and
    // others), so that one right governs both ways to a command.
    static const QList<ToolDef> defs = {
        {QStringLiteral("tbrDBMaintenance"), QStringLiteral("Database Maintenance"), QStringLiteral("tbnNewDB"), QStringLiteral("Create New Database"), 10, 3},
        {QStringLiteral("tbrDBMaintenance"), QString(), QStringLiteral("tbnOpenDB"), QStringLiteral("Open a Database"), 20, 4},
        {QStringLiteral("tbrDBMaintenance"), QString(), QStringLiteral("tbnCloseDB"), QStringLiteral("Close Database"), 30, 29},
        {QStringLiteral("tbrStandard"), QStringLiteral("Standard"), QStringLiteral("tbnCut"), QStringLiteral("Cut"), 0, 0},
        {QStringLiteral("tbrStandard"), QString(), QStringLiteral("tbnCopy"), QStringLiteral("Copy"), 0, 1},
        {QStringLiteral("tbrStandard"), QString(), QStringLiteral("tbnPaste"), QStringLiteral("Paste"), 0, 2},
        {QStringLiteral("tbrStandard"), QString(), QStringLiteral("tbnUndo"), QStringLiteral("Undo"), 0, 48},
        {QStringLiteral("tbrTools"), QStringLiteral("Tools"), QStringLiteral("tbnArchive"), QStringLiteral("Archive "), 210, 22},
        {QStringLiteral("tbrTools"), QString(), QStringLiteral("tbnTransfer"), QStringLiteral("Transfer"), 80, 42},
        {QStringLiteral("tbrImportExport"), QStringLiteral("Import/Export"), QStringLiteral("tbnImport"), QStringLiteral("Import"), 60, 37},
        {QStringLiteral("tbrImportExport"), QString(), QStringLiteral("tbnExport"), QStringLiteral("Export"), 70, 46},
        {QStringLiteral("tbrGphReps"), QStringLiteral("Graphs and Reports"), QStringLiteral("tbnRepGph"), QStringLiteral("Display Report/Graph..."), 450, 47},
        {QStringLiteral("tbrGphReps"), QString(), QStringLiteral("tbnNewChart"), QStringLiteral("New Graph..."), 470, 41},
        {QStringLiteral("tbrGphReps"), QString(), QStringLiteral("tbnNewRep"), QStringLiteral("New Report..."), 460, 45},
        {QStringLiteral("tbrGphReps"), QString(), QStringLiteral("tbnOrgChart"), QStringLiteral("Organisation Charts"), 455, 30},
        {QStringLiteral("ToolBar1"), QString(), QStringLiteral("tbnGroup"), QStringLiteral("Select a Group"), 280, 24},
        {QStringLiteral("ToolBar1"), QString(), QStringLiteral("tbnWordProc"), QStringLiteral("Mail Merge Letters"), 420, 34},
        {QStringLiteral("ToolBar1"), QString(), QStringLiteral("tbnDiary"), QStringLiteral("Diary"), 0, 19},
        {QStringLiteral("tbrMisc"), QStringLiteral("Help and Close"), QStringLiteral("tbnLegal"), QStringLiteral("HR Advisor"), 500, 35},
        {QStringLiteral("tbrMisc"), QString(), QStringLiteral("tbnContactUs"), QStringLiteral("Contact Us"), 0, 52},
        {QStringLiteral("tbrExit"), QString(), QStringLiteral("ToolButton4"), QStringLiteral("Help"), 480, 31},
        {QStringLiteral("tbrExit"), QString(), QStringLiteral("ToolButton5"), QStringLiteral("Exit"), 0, 23},
    };
    return defs;
}

// The status-bar panels: name, hint, width.
struct PanelDef
{
    QString name;
    QString hint;
    int width;
};

const QList<PanelDef> &panelDefs()
{
    // The names are what SetPanelText and createStatusBar look for. With the record-count panel at
    // half its width the smallest widths come to 200 + 120 + 160 + 100 + 50 = 630, before the date
    // panel is widened for its text, against a smallest window width of 799.
    static const QList<PanelDef> defs = {
        {QStringLiteral("pnlDatabase"), QStringLiteral("Current Database"), 200},
        {QStringLiteral("pnlGroup"), QStringLiteral("Current Group"), 120},
        {QStringLiteral("pnlMainCount"), QStringLiteral("Employee Count"), 160},
        {QStringLiteral("pnlSubCount"), QStringLiteral("Sub Screen Record Count"), 200},
        {QStringLiteral("pnlDateTime"), QStringLiteral("Current Date and Time"), 50},
    };
    return defs;
}

// A status-bar panel: at least its smallest width, its design width or its text's when there
// is room, and its text cut short with "..." when there is not, so that panels never overlap.
class TStatusPanel : public QLabel
{
public:
    // The smallest width is a hard floor for the layout, the design width merely a wish passed on
    // through sizeHint. The elide mode says which part of a long text gives way to the dots.
    TStatusPanel(int smallest, int design, Qt::TextElideMode elide, QWidget *parent)
        : QLabel(parent)
        , m_design(design)
        , m_elide(elide)
    {
        setMinimumWidth(smallest);
    }

    QSize sizeHint() const override
    {
        // With a design width of 200, a text 90 wide asks for 200 and a text 260 wide asks for
        // 260. The bar can still give less, down to the smallest width, and paintEvent then cuts
        // the text.
        const QSize text = QLabel::sizeHint();
        return {std::max(text.width(), m_design), text.height()};
    }
    // Cutting its text short, the panel makes do with its smallest width.
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The label's margin is taken off on both sides, so the cut text starts and ends where the
        // label would have drawn the whole one.
        const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
        // Rich text is left to the label: shortening it as a plain string could cut through a tag,
        // and its measured length would include the markup. Plain text that fits needs no cutting
        // either.
        if (textFormat() == Qt::RichText || fontMetrics().horizontalAdvance(text()) <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        // Draws just the frame. Calling the label's own painting here would also draw the full
        // text under the shortened one.
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), m_elide, area.width()));
    }

private:
    int m_design;
    Qt::TextElideMode m_elide;
};

QString product()
{
    return QStringLiteral("Kestrum");
}

IniFile globalIni()
{
    // A new reader object is made at each call, so no copy of the switches is held by this window
    // between calls.
    return IniFile(GlobalIniFileName());
}

Database *globalProd()
{
    // The database behind the bar query has priority; the alias is the way in when the data module
    // is absent or its query has no database. The result may still be null, and the callers here
    // test for that.
    if (dmGlobal && dmGlobal->qryBars.database())
        return dmGlobal->qryBars.database();
    return SystemDatabase(aliases::GlobalProd());
}

// Shows the step on the start-up message form (which repaints itself).
void updating(int labelMessage, int captionMessage = 0)
{
    // Without a start-up form the call does nothing, so FormCreate can report its steps
    // unconditionally. A caption number of 0 passes an empty caption: updating(846, 816) looks up
    // two texts, updating(847) one.
    if (!frmUpdating)
        return;
    frmUpdating->showMessage(MessageText(labelMessage), captionMessage ? MessageText(captionMessage) : QString());
}

} } // namespace KESTRUM_UNITY_ID

// --- Registry ----------------------------------------------------------------------------------

void TfrmMainForm::RegisterCommand(const QString &componentName, const Command &command)
{
    // The name may be that of a menu item or of a tool button. A second registration under the
    // same name replaces the first, and a registered command is tried before the window's own
    // handling of that name.
    KESTRUM_UNITY_ID::mainFormCommands().insert(componentName, command);
}

void TfrmMainForm::RegisterScreen(int tag, const QString &screenName, const ScreenFactory &factory, std::optional<ScreenKind> kind)
{
    // Without a kind the Tag decides: 337 becomes ModalCompany, 560 falls through to Record.
    // Registering a Tag again replaces the earlier screen.
    KESTRUM_UNITY_ID::mainFormScreens().insert(tag, {screenName, factory, kind.value_or(DefaultScreenKind(tag))});
}

TfrmMainForm::ScreenKind TfrmMainForm::DefaultScreenKind(int tag)
{
    // The kind sets the path through RunScreenCommand: which checks run, whether MainFormState is
    // saved, and whether the result is a modal dialog or an MDI child. A Tag not listed is an
    // ordinary record screen.
    switch (tag) {
    case 590:
        return ScreenKind::EmployeeDetails;
    case 890: // CV Viewer
        return ScreenKind::RecordBusy;
    case 310: case 320: case 321: case 322: case 332: case 335: case 340: case 350: case 370: case 371:
    case 1100: case 1110: // company allowances and expenses
    case 8100: case 8101: // Hay points and job evaluations
        return ScreenKind::Company;
    case 337: case 360: // holiday settings, pay periods
        return ScreenKind::ModalCompany;
    case 330: // end of year
        return ScreenKind::YearEnd;
    case 8102: case 8103: // Hay employee evaluation and performance
        return ScreenKind::RecordMenuState;
    case 651: case 6510: // extra leave, absence schemes
        return ScreenKind::MenuOnly;
    case 247: case 374: case 378: // absence default settings, career events, diary reminders
        return ScreenKind::MenuOnlyNoLockCheck;
    default:
        return ScreenKind::Record;
    }
}

int TfrmMainForm::MenuScreenTag(const QString &menuItemName, int menuTag)
{
    // "Hay Job Evaluations" (8100) opens the job-evaluation screen of the item 8101 and "Hay
    // Points" (8101) the points screen of the item 8100; each is still gated by the item of
    // its own Tag. "Add Employee to Group" shares Tag 247 with the absence default settings.
    if (menuItemName == QLatin1String("mnuHayJobEval"))
        return 8101;
    if (menuItemName == QLatin1String("mnuHayPoints"))
        return 8100;
    // 0 keeps RunMenuItem away from the screen registry, so this item does not open the absence
    // settings that share its Tag. It runs through a guarded, registered or own command or else
    // reports that it is not available.
    if (menuItemName == QLatin1String("mnuAddEGroup"))
        return 0;
    return menuTag;
}

void TfrmMainForm::RegisterCustomScreen(const CustomScreenFactory &factory)
{
    // One factory serves all user-defined screens and is given the caption of the one wanted. It
    // may return null, in which case nothing opens.
    KESTRUM_UNITY_ID::customScreen() = factory;
}

TfrmMainForm::Command TfrmMainForm::RegisteredCommand(const QString &name)
{
    // An unknown name yields an empty command, which tests as false.
    return KESTRUM_UNITY_ID::mainFormCommands().value(name);
}

QPair<QString, TfrmMainForm::ScreenFactory> TfrmMainForm::RegisteredScreen(int tag)
{
    // An unknown Tag gives an empty name and an empty factory rather than an error, so the caller
    // has to test the factory before using it.
    const auto found = KESTRUM_UNITY_ID::mainFormScreens().constFind(tag);
    if (found == KESTRUM_UNITY_ID::mainFormScreens().constEnd())
        return {};
    return {found->name, found->factory};
}

QList<int> TfrmMainForm::RegisteredScreenTags()
{
    QList<int> tags = KESTRUM_UNITY_ID::mainFormScreens().keys();
    // The keys of a QHash come in no fixed order; sorting gives callers the same list each time.
    std::sort(tags.begin(), tags.end());
    return tags;
}

void TfrmMainForm::openMdiChild(QWidget *screen)
{
    // A factory may return null; nothing is opened then, and no empty sub-window is left behind.
    if (!screen)
        return;
    // A screen made maximised fills the area; any other opens at its design size as far as
    // the area allows, never below what its layout needs.
    const bool asked = screen->property(OpenMaximisedProperty).toBool();
    // A screen can ask for the full area in two ways, by the property or by its own window state.
    // Either is enough.
    const bool maximised = asked || screen->windowState().testFlag(Qt::WindowMaximized);
    // Taken before the screen goes into the MDI area, because the sub-window gives it another size
    // and the design size could not be read afterwards.
    const QSize design = screen->size();
    QMdiSubWindow *window = nullptr;
    if (maximised) {
        // The sub-window fills the area before the screen goes in, so the screen is laid out
        // once, at its final size, rather than at its own size first and again when maximised.
        // The screen is shown here, as the sub-window's showing did before, so that its
        // start-up texts come before the caller's.
        window = new QMdiSubWindow;
        m_mdiArea->addSubWindow(window);
        window->setWindowState(Qt::WindowMaximized);
        window->setWidget(screen);
        screen->show();
    } else {
        window = m_mdiArea->addSubWindow(screen);
    }
    if (asked) {
        // A child now: its state is only recorded, and read as any maximised screen's.
        screen->setProperty(OpenMaximisedProperty, QVariant());
        screen->setWindowState(screen->windowState() | Qt::WindowMaximized);
    }
    // Closing the sub-window also frees it and the screen inside it. Code that keeps a pointer to
    // a screen must expect it to disappear after a close, as CloseAllChildren does with its
    // QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (screen->objectName() == QLatin1String("frmEmpDts"))
        connect(window, &QObject::destroyed, this, [this] { employeeDetailsClosed(); });
    if (maximised) {
        window->showMaximized();
        return;
    }
    // Shown before measuring, so that the sub-window has been laid out and the difference between
    // its size and the screen's is the real frame.
    screen->show();
    const QSize frame = window->size() - screen->size();
    // Example: design 600 x 400, smallest 640 x 380 and a frame of 8 x 30 give 640 x 400, then 648
    // x 430 with the frame. In an area of 1000 x 420 the height is cut to 420. The next line
    // raises the size again if the sub-window itself needs more.
    const QSize wanted = (design.expandedTo(screen->minimumSizeHint()) + frame).boundedTo(m_mdiArea->viewport()->size());
    window->resize(wanted.expandedTo(window->minimumSizeHint()));
    // The place the MDI area chose may leave part of the window outside. It goes to the top left
    // corner then, where the size just bounded shows as much of it as can be shown.
    if (!m_mdiArea->viewport()->rect().contains(window->geometry()))
        window->move(0, 0);
}

void TfrmMainForm::ClearRegistrations()
{
    // Empties all four stores. Windows that are already open stay, but a menu or navigation
    // command finds no registered screen after this until the registrations are made again.
    KESTRUM_UNITY_ID::mainFormCommands().clear();
    KESTRUM_UNITY_ID::mainFormScreens().clear();
    KESTRUM_UNITY_ID::customScreen() = {};
    KESTRUM_UNITY_ID::yearEndResumable() = {};
}

void TfrmMainForm::RegisterYearEndResumable(const std::function<bool()> &resumable)
{
    // The function answers whether a year-end run may go on although the leave year has not ended.
    // It counts only when the year-end screen itself is registered.
    KESTRUM_UNITY_ID::yearEndResumable() = resumable;
}

// --- Frame -------------------------------------------------------------------------------------

namespace { namespace KESTRUM_UNITY_ID {
// The record screen (MDI child) that holds an object, or none for the main window's own.
QMdiSubWindow *screenOf(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (auto *screen = qobject_cast<QMdiSubWindow *>(const_cast<QObject *>(o)))
            return screen;
    }
    return nullptr;
}

// A key that a screen's menu and the main menu both hold (Ctrl+F11 is a record screen's
// "First" and "System Preferences..."): Qt runs neither of two enabled items with one key. A
// screen's menu takes its keys before the main menu, so the item of the screen that has the
// focus runs, else the main window's own.
class SharedKeys : public QObject
{
public:
    explicit SharedKeys(QWidget *window)
        : QObject(window), m_window(window)
    {
        // Installed on the application, since the shortcut event goes to the action and not to the
        // window. The window owns this object, and Qt drops the filter when it is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key held by one enabled item is not ambiguous and takes Qt's normal way. Just the
        // clash between two items is settled here.
        if (event->type() != QEvent::Shortcut || !static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        // Ambiguous keys of a plain QShortcut, or of an action outside this window, are passed on:
        // the loop below walks up from the action and accepts it only if this window is among its
        // parents.
        auto *action = qobject_cast<QAction *>(watched);
        bool ours = false;
        for (const QObject *o = action; o && !ours; o = o->parent())
            ours = o == m_window;
        if (!ours)
            return false;
        if (QAction *target = targetOf(static_cast<QShortcutEvent *>(event)->key()))
            target->trigger();
        // The event is used up even when no item was found to run, so Qt does not go on to report
        // the same clash to another item.
        return true;
    }

private:
    QAction *targetOf(const QKeySequence &key) const
    {
        // Null when the focus is not inside an MDI child. The test below therefore asks for a
        // screen before comparing, as otherwise an item of the main window would match a missing
        // focus.
        QMdiSubWindow *focused = screenOf(QApplication::focusWidget());
        QAction *own = nullptr;
        for (QAction *action : m_window->findChildren<QAction *>()) {
            if (!action->isEnabled() || !action->shortcuts().contains(key))
                continue;
            QMdiSubWindow *screen = screenOf(action);
            if (screen && screen == focused)
                return action;
            // Remembers the first item of the main window and goes on looking, because the focused
            // screen's item may come later in the list. Items of screens without the focus are not
            // chosen.
            if (!screen && !own)
                own = action;
        }
        return own;
    }

    QWidget *m_window;
};
} } // namespace KESTRUM_UNITY_ID

// The order matters. The image lists are filled before the tool bars and the navigation bar take
// pictures from them, and all parts exist before FormCreate, which finds menus by name, adds
// navigation items and reads the status bar's size.
TfrmMainForm::TfrmMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(KESTRUM_UNITY_ID::product());
    setProperty("Tag", 550);
    setMinimumSize(799, 595);
    // The flags leave out the maximise button. The size of the window comes from
    // ApplyWindowResolution instead.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    m_childLibrary = std::make_unique<TChildLibrary>(QCoreApplication::instance(), this);
    new KESTRUM_UNITY_ID::SharedKeys(this);

    m_zqSetStates = new TzqSetStatesUi(this);
    m_zqSetStates->setObjectName(QStringLiteral("zqSetStates"));
    m_zqSetStates->SetSystem(KESTRUM_UNITY_ID::product());

    m_largeImageList = new TImageList(QStringLiteral("LargeImageList"), QSize(32, 32), this);
    m_compImageList = new TImageList(QStringLiteral("CompImageList"), QSize(32, 32), this);
    m_imgToolbar = new TImageList(QStringLiteral("imgToolbar"), QSize(16, 16), this);
    m_menuImageList = new TImageList(QStringLiteral("MenuImageList"), QSize(16, 16), this);
    FillLargeImageList(*m_largeImageList);
    FillToolbarImageList(*m_imgToolbar);

    // Only prepared here; FormShow starts it. As a one-shot timer of 1 ms it fires once the event
    // loop runs again, which is after the show event has been dealt with.
    m_timLoad = new QTimer(this);
    m_timLoad->setObjectName(QStringLiteral("timLoad"));
    m_timLoad->setSingleShot(true);
    m_timLoad->setInterval(1);
    connect(m_timLoad, &QTimer::timeout, this, &TfrmMainForm::timLoadTimer);

    createMenus();
    createToolBars();
    createNavigationBar();

    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    auto *centre = new QWidget;
    centre->setObjectName(QStringLiteral("pnlClient"));
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The layout takes the bar over from the window: it becomes a child of the central widget. It
    // keeps its fixed width of 128, and the MDI area, with the stretch factor, gets what is left.
    row->addWidget(m_nav);
    row->addWidget(m_mdiArea, 1);
    setCentralWidget(centre);

    createStatusBar();

    // Shared by the widgets of the window. FormShow attaches it when translation is on and stores
    // the clicked widget in "PopupComponent" before each display, so the two entries can tell what
    // to translate.
    m_popTranslate = new QMenu(this);
    m_popTranslate->setObjectName(QStringLiteral("popTranslate"));
    for (const auto &[name, caption] : {std::pair{QStringLiteral("Translate1"), QStringLiteral("&Translate")},
                                        std::pair{QStringLiteral("TranslateForm1"), QStringLiteral("Translate &Form")}}) {
        QAction *action = m_popTranslate->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, action] { RunMenuItem(action); });
    }

    // Comes last because its steps address menus, the navigation bar and the status bar that were
    // made above.
    FormCreate();
}

TfrmMainForm::~TfrmMainForm()
{
    // The library frees its windows before its code goes.
    m_childLibrary->UnloadChildLibrary();
    // The screens go with the window: none reports its end to it.
    for (QMdiSubWindow *child : m_mdiArea->subWindowList())
        child->disconnect(this);
}

// Walks menuDefs once, top to bottom. The finished menus are kept by name so that later rows can
// find their parent, and every item that is not a submenu is wired to the same handler,
// RunMenuItem.
void TfrmMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuKestrum"));
    QHash<QString, QMenu *> menus;
    QActionGroup *sortGroup = new QActionGroup(this);
    sortGroup->setObjectName(QStringLiteral("SortGroup"));
    for (const KESTRUM_UNITY_ID::MenuDef &def : KESTRUM_UNITY_ID::menuDefs()) {
        QMenu *parentMenu = def.parent ? menus.value(QString::fromLatin1(def.parent)) : nullptr;
        if (def.name.isEmpty()) {
            // A separator without a parent menu is dropped.
            if (parentMenu)
                parentMenu->addSeparator();
            continue;
        }
        if (def.submenu) {
            auto *menu = new QMenu(def.caption, parentMenu ? static_cast<QWidget *>(parentMenu) : bar);
            menu->setObjectName(def.name);
            menu->setProperty("Tag", def.tag);
            // The visibility belongs to the menu's entry in its parent. Setting it on the QMenu
            // would act on the pop-up itself and open it.
            menu->menuAction()->setVisible(!def.hidden);
            if (parentMenu)
                parentMenu->addMenu(menu);
            else
                bar->addMenu(menu);
            menus.insert(def.name, menu);
            continue;
        }
        // A top-level item without a submenu is an item of the menu bar, owned by the window.
        auto *action = new QAction(def.caption, parentMenu ? static_cast<QObject *>(parentMenu) : this);
        action->setObjectName(def.name);
        action->setProperty("Tag", def.tag);
        // value() gives 0 for a name not in the table, and such an item gets no "StateCode"
        // property. Submenus do not pass here at all, so a code for one would have no effect.
        if (const int code = KESTRUM_UNITY_ID::stateCodes().value(def.name))
            action->setProperty("StateCode", code);
        action->setVisible(!def.hidden);
        if (!def.shortcut.isEmpty())
            action->setShortcut(QKeySequence(def.shortcut));
        // For a top-level item the parent is null, which makes an empty string here, so the
        // comparison just fails. The sort items join one exclusive group: checking one unchecks
        // the item checked before.
        if (QString::fromLatin1(def.parent) == QLatin1String("mnuSort")) {
            action->setCheckable(true);
            sortGroup->addAction(action);
        }
        if (parentMenu)
            parentMenu->addAction(action);
        else
            bar->addAction(action);
        // The click passes the item itself, and RunMenuItem decides by its name, its Tag and its
        // properties at that moment. Later changes to the Tag or the custom-menu property
        // therefore take effect without a new connection.
        connect(action, &QAction::triggered, this, [this, action] { RunMenuItem(action); });
    }
}

void TfrmMainForm::createToolBars()
{
    QToolBar *current = nullptr;
    for (const KESTRUM_UNITY_ID::ToolDef &def : KESTRUM_UNITY_ID::toolDefs()) {
        // A new bar begins whenever the bar name changes from one row to the next. Rows of one bar
        // have to stand together; split up, they would make two bars with the same object name.
        if (!current || current->objectName() != def.bar) {
            current = new QToolBar(def.barCaption.isEmpty() ? def.bar : def.barCaption, this);
            current->setObjectName(def.bar);
            current->setIconSize(QSize(16, 16));
            current->setMovable(true);
            addToolBar(Qt::TopToolBarArea, current);
        }
        auto *button = new QToolButton(current);
        button->setObjectName(def.name);
        button->setToolTip(def.hint);
        button->setProperty("Tag", def.tag);
        // The image number is kept beside the icon made from it, so other code can tell which
        // picture the button shows.
        button->setProperty("ImageIndex", def.image);
        button->setIcon(m_imgToolbar->icon(def.image));
        button->setAutoRaise(true);
        current->addWidget(button);
        // Clicks are told apart by the button's object name, in RunToolButton.
        connect(button, &QToolButton::clicked, this, [this, button] { RunToolButton(button); });
    }
}

void TfrmMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("stbKestrum"));
    for (const KESTRUM_UNITY_ID::PanelDef &def : KESTRUM_UNITY_ID::panelDefs()) {
        // The record-count panel alone may shrink: its smallest width is 200 / 2 = 100, while the
        // others keep their full width as the smallest one. It is also the one with a stretch
        // factor, so spare room goes to it.
        const bool stretching = def.name == QLatin1String("pnlSubCount");
        int width = def.width;
        if (def.name == QLatin1String("pnlDateTime")) // room for the whole date and time in the desktop's font
            width = std::max(def.width, fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 12);
        // The panel that takes the rest of the bar may give way, so that the panels never
        // need more than the window's smallest width.
        // A record count stays readable at the end of a cut text.
        auto *panel = new KESTRUM_UNITY_ID::TStatusPanel(stretching ? width / 2 : width, width, stretching ? Qt::ElideMiddle : Qt::ElideRight, bar);
        panel->setObjectName(def.name);
        panel->setToolTip(def.hint);
        panel->setProperty("Hint", def.hint);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        bar->addPermanentWidget(panel, stretching ? 1 : 0);
        if (def.name == QLatin1String("pnlMainCount")) {
            // Glyph 500 of the tool-bar images beside the employee count.
            panel->setTextFormat(Qt::RichText);
            // SetPanelText reads this number and puts the picture in front of the text. The panel
            // is set to rich text for it, and so it is not cut short with dots by paintEvent.
            panel->setProperty("GlyphIndex", 500);
        }
    }
    // The date and time panel keeps itself up to date.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("timClock"));
    // Used by the timer and called once directly, so the panel does not stay blank for the first
    // second. The display goes down to minutes, so most ticks write the same text again.
    auto tick = [this] {
        SetPanelText(QStringLiteral("pnlDateTime"), wallclock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    };
    connect(m_clock, &QTimer::timeout, this, tick);
    m_clock->start(1000);
    tick();
}

// Makes the groups and the design items with their commands. The items are a first version:
// FormShow captures the commands by Tag, clears the lists and builds them anew from the user's
// rows, so a command missing here falls back to the custom-screen handler there.
void TfrmMainForm::createNavigationBar()
{
    m_nav = new TMerovelNav(this);
    m_nav->setImageList(m_largeImageList);
    m_nav->setFixedWidth(128);
    for (const NavFixedGroup &group : NavigationFixedGroups())
        m_nav->addGroup(group.button, group.caption, group.tag, group.list);
    // The design items: the catalogue of commands by Tag.
    for (const NavDesignItem &item : NavigationDesignItems()) {
        // Bar numbers start at 1 and groups at 0: an item with bar number 1 goes into the first
        // group.
        TNavItemList *list = m_nav->groupList(item.barNo - 1);
        const int tag = item.tag;
        // The command holds the Tag by value but gets the list and index at the click. That lets
        // it be attached to another item after a rebuild, where the position is different.
        list->addNavigationItem(item.text, item.imageIndex, tag, [this, tag](TNavItemList *owner, int index) {
            // A menu command without a screen of its own (the payroll export, the employee
            // week, an outside component's as Edit Employee Schemes) runs as its menu item does.
            if (!KESTRUM_UNITY_ID::mainFormScreens().contains(tag)) {
                // Looked up at the click, so commands registered after the window was made are
                // found. The Tag alone is not enough, as several actions may share it: the action
                // must also have a registered command or an outside call.
                for (QAction *action : findChildren<QAction *>()) {
                    OutsideCall outside;
                    if (action->property("Tag").toInt() == tag
                        && (KESTRUM_UNITY_ID::mainFormCommands().contains(action->objectName())
                            || OutsideCallFor(action->objectName(), {}, outside))) {
                        RunMenuItem(action);
                        return;
                    }
                }
            }
            // The path for registered screens, and for Tags nothing else answers, which
            // RunScreenCommand reports as not available. The rights are checked there from the
            // picture of the clicked item.
            RunScreenCommand(tag, owner, index, owner ? owner->navigationItemText(index) : QString());
        });
    }
    for (int i = 1; i < m_nav->groupCount(); ++i)
        m_nav->setGroupVisible(i, i == 4); // groups 2, 3, 4 and 6 start hidden
    // The five record and company groups check the log-in lock when clicked.
    connect(m_nav, &TMerovelNav::groupClicked, this, [this](int group) {
        // The index alone would not do: the button's name is compared as well, so a different
        // group standing at that position does not set off the lock check.
        if (group < 5 && m_nav->groupButton(group)->objectName() == NavigationFixedGroups().at(group).button)
            olbbtnPersonnelClick();
    });
    m_nav->openGroup(0);
}

void TfrmMainForm::SetPanelText(const QString &panelName, const QString &text)
{
    // An unknown panel name is ignored, so callers need not know whether the panel exists.
    auto *panel = statusBar()->findChild<QLabel *>(panelName);
    if (!panel)
        return;
    // A panel without the property gives 0, which means no picture. Only "pnlMainCount" gets a
    // number in createStatusBar.
    const int glyph = panel->property("GlyphIndex").toInt();
    // The hint, and the whole text for a panel too narrow to show all of it.
    const QString hint = panel->property("Hint").toString();
    panel->setToolTip(text.isEmpty() ? hint : hint + QStringLiteral(": ") + text);
    const QString image = glyph > 0 ? ToolbarImageResource(glyph) : QString();
    if (!image.isEmpty() && !text.isEmpty()) {
        // The text is escaped because this label reads HTML: a "<" or "&" in it would otherwise be
        // taken as markup. The plain text goes into "PanelText", so PanelText() returns it without
        // the picture's tag.
        panel->setText(QStringLiteral("<img src=\"%1\" width=12 height=12> ").arg(image) + text.toHtmlEscaped());
        panel->setProperty("PanelText", text);
        return;
    }
    panel->setText(text);
    panel->setProperty("PanelText", text);
}

QString TfrmMainForm::PanelText(const QString &panelName) const
{
    const auto *panel = statusBar()->findChild<QLabel *>(panelName);
    return panel ? panel->property("PanelText").toString() : QString();
}

// Searches the whole window, not just the menu bar. It gives null for an unknown name.
QMenu *TfrmMainForm::MenuByName(const QString &name) const
{
    return findChild<QMenu *>(name);
}

QAction *TfrmMainForm::MenuItemByName(const QString &name) const
{
    // For a submenu the entry in the parent menu is returned, because that is what carries
    // visibility, state and caption. A caller can thus hide "mnuDravolt" and "mnuTurnover" in the
    // same way, although one is a menu and the other an item.
    if (QMenu *menu = MenuByName(name))
        return menu->menuAction();
    return findChild<QAction *>(name);
}

// --- Creation ----------------------------------------------------------------------------------

void TfrmMainForm::FormCreate()
{
    // One try block covers all steps. The first exception skips the steps after it, its text is
    // shown, and the window is still created with what was done up to then.
    try {
        // 1: administrator items. "Logged In/Out Users" too: hidden by design, and a hidden
        // menu item cannot be chosen, so an administrator could otherwise never reach it.
        const bool administrator = IsAdministrator();
        // The customisation windows and the site switches likewise (menu entries that only an
        // administrator sees); "Basic HR Cust Menu..." too, the one window that removes a menu
        // entry for the whole site.
        for (const char *name : {"mnuLink", "mnuUSR", "mnuLogin", "MnuItems", "mnuRemove", "mnuSiteSwitches", "menubsaCust"}) {
            // Works in both directions: "mnuUSR" is visible by design and disappears for other
            // users, while "mnuLogin" is hidden by design and appears for an administrator.
            if (QAction *item = MenuItemByName(QLatin1String(name)))
                item->setVisible(administrator);
        }
        // 2: help context of the window.
        if (dmGlobal && dmGlobal->qryHelpCon.database()) {
            // Several rows may name this window, since the loop does not stop at the first match;
            // the last one sets the help context. Names are compared without regard to case or
            // surrounding blanks.
            const ResultSet rows = dmGlobal->qryHelpCon.database()->select(dmGlobal->qryHelpCon.sql());
            const int form = rows.columnIndex(QStringLiteral("AFormName"));
            const int context = rows.columnIndex(QStringLiteral("IHelpContext"));
            for (const QVariantList &row : rows.rows) {
                if (row.value(form).toString().trimmed().compare(objectName(), Qt::CaseInsensitive) == 0)
                    setProperty("HelpContext", row.value(context).toInt());
            }
        }
        // 3
        if (QAction *dravolt = MenuItemByName(QStringLiteral("mnuDravolt")))
            dravolt->setVisible(false);
        // 4
        KESTRUM_UNITY_ID::updating(846, 816);
        // 5: Global.ini switches.
        {
            const IniFile global = KESTRUM_UNITY_ID::globalIni();
            if (global.readBool(QStringLiteral("General"), QStringLiteral("NewMenu"), false) && dmGlobal)
                BuildCustomMenus(dmGlobal->tblMenu.database(), true, CustomMenuItems); // navigation items at the first show
            // Changes the caption alone. The item keeps its name and its Tag 6521, so command and
            // rights stay the same.
            if (global.readBool(QStringLiteral("Headcount"), QStringLiteral("On"), false))
                MenuItemByName(QStringLiteral("mnuTurnover"))->setText(QStringLiteral("Headcount Report"));
            // Comes before the catalogue check, because securityCatalogue takes the visibility of
            // the menu items into account and the switches have just set it.
            ApplySiteSwitches();
            // The catalogue of the menus is walked only for a rebuild: a start without one
            // (the usual) has no use for it.
            Database *central = SystemDatabase(aliases::CentralGlobal());
            // The check needs the central database, and it runs unless the ini file turns it off:
            // a missing entry counts as true.
            if (central && global.readBool(QStringLiteral("Program"), QStringLiteral("CheckZelquor"), true)) {
                // The start form says what is being done while the catalogue is rebuilt.
                if (frmUpdating)
                    frmUpdating->showMessage(QStringLiteral("Checking Zelquor"));
                // The rebuild shows its progress, one step per top-level menu.
                std::unique_ptr<QProgressDialog> progress;
                RunSecurityCatalogueCheck(*central, KESTRUM_UNITY_ID::securityCatalogue(menuBar()),
                                          [&progress](int index, int count, const QString &caption) {
                                              // The dialog is made at the first reported step,
                                              // when the number of steps is known. A check that
                                              // reports none shows no dialog.
                                              if (!progress) {
                                                  progress = std::make_unique<QProgressDialog>();
                                                  progress->setObjectName(QStringLiteral("frmProgress"));
                                                  progress->setWindowTitle(QStringLiteral("Updating Security"));
                                                  progress->setCancelButton(nullptr);
                                                  progress->setMinimumDuration(0);
                                                  progress->setRange(0, count);
                                              }
                                              progress->setLabelText(QStringLiteral("Updating ") + caption);
                                              // The index counts from 0 and the bar from 1: with
                                              // 10 steps the last call has index 9 and sets 10,
                                              // the end of the range, at which QProgressDialog
                                              // closes itself by default.
                                              progress->setValue(index + 1);
                                              // The work runs on the window's own thread, so
                                              // without this the dialog would not be drawn until
                                              // the end. Other waiting events are handled here
                                              // too, in the middle of the rebuild.
                                              QCoreApplication::processEvents();
                                          });
            }
        }
        // 6
        m_helpFile = GetCentralProgramDirectory() + QStringLiteral("help/kestrum.hlp");
        // 7
        KESTRUM_UNITY_ID::updating(847);
        // 8
        FillCustomScreenGroup();
        // 9
        SecurityCode = dmGlobal ? LoadUserRights(*m_zqSetStates, &dmGlobal->qrySecTbl, &dmGlobal->qrySecFld)
                                : LoadUserRights(*m_zqSetStates);
        // 10
        KESTRUM_UNITY_ID::updating(848);
        // 11
        ApplyWindowResolution();
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
    }
}

void TfrmMainForm::ApplySiteSwitches()
{
    // Runs at the start and again after the system preferences change. It sets each visibility
    // from the file rather than just turning things on, so a switch that has been turned off hides
    // its items again.
    const IniFile global = KESTRUM_UNITY_ID::globalIni();
    const bool hay = global.readBool(QStringLiteral("Hay"), QStringLiteral("On"), false);
    MenuItemByName(QStringLiteral("mnuChanges"))->setVisible(global.readBool(QStringLiteral("Changes"), QStringLiteral("On"), false));
    MenuItemByName(QStringLiteral("mnuHayPoints"))->setVisible(hay);
    // While the switch is on, the four functions are offered at each run, each id being the Tag of
    // its screen. 8100 is called "Hay Points" here although the menu item with Tag 8100 is "Hay
    // Job Evaluations": MenuScreenTag crosses the two menu items over to match.
    if (hay && dmGlobal) {
        const QList<QPair<int, QString>> hayFunctions = {
            {8100, QStringLiteral("Hay Points")},
            {8101, QStringLiteral("Hay Job Evaluation")},
            {8102, QStringLiteral("Hay Evaluation")},
            {8103, QStringLiteral("Hay Performance")},
        };
        for (const auto &[id, text] : hayFunctions) {
            dmGlobal->AddButtonForAllUsers(true, id, 9, 1, text);
            dmGlobal->AddSecurityFunction(QStringLiteral("KESTRUM"), text, text, QString::number(id));
        }
    }
    for (const char *name : {"mnuHayJobEval", "MnuHEval", "mnuHayPref"})
        MenuItemByName(QLatin1String(name))->setVisible(hay);
    MenuItemByName(QStringLiteral("mnuNewAbsences"))
        ->setVisible(global.readBool(QStringLiteral("mnuNewAbsences"), QStringLiteral("on"), false));
    // The time-and-attendance menu, hidden on a new site, shows once the site turns it on.
    MenuItemByName(QStringLiteral("mnuDravolt"))->setVisible(global.readBool(QStringLiteral("Dravolt"), QStringLiteral("On"), false));
}

void TfrmMainForm::AfterSystemPreferences()
{
    // The switches come first and the states after them, so the rights are loaded and applied to
    // the menu as the new settings leave it. Without a central database there are no states to
    // load, and only the switches take effect.
    ApplySiteSwitches();
    if (SystemDatabase(aliases::CentralGlobal())) {
        m_zqSetStates->LoadStates();
        m_zqSetStates->ApplyStates();
    }
}

bool TfrmMainForm::IsAdministrator()
{
    // When the answer cannot be had, through a missing data module or a failing query, the user
    // counts as an ordinary one. The administrator items then stay hidden instead of being offered
    // by mistake.
    if (!dmGlobal)
        return false;
    try {
        return dmGlobal->IsAdministrator();
    } catch (const std::exception &) {
        return false; // no user table: not an administrator
    }
}

void TfrmMainForm::ApplyWindowResolution()
{
    // The user's chosen size, 800 x 600 when nothing is set. Values under the window's smallest
    // size of 799 x 595 are raised to it below.
    const IniFile reraru(QStringLiteral("Reraru.Ini"));
    const int width = reraru.readInteger(QStringLiteral("Resolution"), QStringLiteral("Width"), 800);
    const int height = reraru.readInteger(QStringLiteral("Resolution"), QStringLiteral("Height"), 600);
    // Layouts scale the contents; the window takes the chosen size, widened where the screen
    // allows so that every status-bar panel shows at its design width.
    int windowWidth = qMax(width, minimumWidth());
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const int panels = statusBar()->sizeHint().width();
    // Example: 800 chosen and panels that need 950. On a screen 1280 wide the window becomes 950
    // wide; on one 900 wide it becomes 900, and the panels cut their texts.
    if (panels > windowWidth)
        windowWidth = available.isValid() ? qMax(windowWidth, qMin(panels, available.width())) : panels;
    int windowHeight = qMax(height, minimumHeight());
    // The whole window, frame and title bar included, stays on the screen: a size as large as
    // the screen (1024 x 768 on such a screen) would push the status bar off it.
    // (Before the first show the frame is not known: the title bar is allowed for.)
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    // Example before the first show, on a free area of 1024 x 768 with a title bar of 30: the
    // frame is taken as 0 x 38, so a chosen height of 768 becomes 730 and the width can stay 1024.
    if (available.isValid()) {
        windowWidth = qMin(windowWidth, available.width() - frame.width());
        windowHeight = qMin(windowHeight, available.height() - frame.height());
    }
    resize(windowWidth, windowHeight);
    // Centred with the size the window really took, read after resize(), because the smallest size
    // can hold it above what was asked. Half of the remaining room goes to the left and half
    // above.
    if (available.isValid())
        move(available.left() + (available.width() - this->width() - frame.width()) / 2,
             available.top() + (available.height() - this->height() - frame.height()) / 2);
}

// --- First show --------------------------------------------------------------------------------

void TfrmMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event at later shows as well, for example after hide(). The start steps
    // would then clear and rebuild the navigation bar, so they are tied to the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMainForm::showFormShowStepError(const std::exception &e)
{
    dialogs::showError(QString::fromUtf8(e.what()));
}

void TfrmMainForm::FormShow()
{
    // Set here too, so that a direct call of FormShow before the window is visible is not followed
    // by a second run from showEvent.
    m_shown = true;
    try {
        // 1: no plug-in library is loaded before the first custom command.
        // 2
        CurrentUser = CurrentUserName();
        // 3-4: the initial sort.
        const IniFile reraru(QStringLiteral("Reraru.Ini"));
        // Holds the end of a menu item's name: "Surname" selects "mnuSurname", and the default
        // gives "mnuStaffNo". A value that fits no item leaves the sort menu without a check mark
        // and no sort command runs.
        QString sort = reraru.readString(QStringLiteral("General"), QStringLiteral("Sort"), QString());
        if (sort.isEmpty())
            sort = QStringLiteral("StaffNo");
        if (QMenu *sortMenu = MenuByName(QStringLiteral("mnuSort"))) {
            for (QAction *item : sortMenu->actions()) {
                if (item->objectName() == QStringLiteral("mnu") + sort)
                    mnuForeNamesClick(item);
            }
        }
        // 5
        m_nav->openGroup(0);
        // 6
        if (GetTranslate()) {
            // Only widgets that still have the default right-click behaviour get the translation
            // menu; one with a policy of its own keeps it. Separate windows among the children are
            // left out.
            for (QWidget *widget : findChildren<QWidget *>()) {
                if (widget->contextMenuPolicy() == Qt::DefaultContextMenu && !widget->isWindow()) {
                    widget->setContextMenuPolicy(Qt::CustomContextMenu);
                    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint &at) {
                        // The menu is shared, so the clicked widget is noted before it opens. The
                        // lambda belongs to that widget's own connection, so it holds the right
                        // one.
                        m_popTranslate->setProperty("PopupComponent", QVariant::fromValue<QObject *>(widget));
                        m_popTranslate->popup(widget->mapToGlobal(at));
                    });
                }
            }
        }
        // 7: errors are shown as message 10 and the show goes on.
        if (GetLanguageOn())
            TranslateFormOrReport(this, LanguageCode);
        // 8
        MenuItemByName(QStringLiteral("mnuToolBarManagement"))->setVisible(true);
        // Must come before the build: BuildNavigationBars empties all lists, and the commands made
        // in createNavigationBar would be lost. HandlerForTag later hands them out again by Tag.
        CaptureNavigationHandlers();
        BuildNavigationBars();
        // Translates after the build, because the build writes the item texts anew. Items added by
        // the custom menus below are not passed through this loop.
        for (int g = 0; g < m_nav->groupCount(); ++g) {
            TNavItemList *list = m_nav->groupList(g);
            for (int i = 0; i < list->navigationItemCount(); ++i)
                list->setNavigationItemText(i, TranslateMessage(list->navigationItemText(i)));
        }
        // 9: the site's navigation items (after the build above, which empties every group),
        // then the machine's custom menus.
        if (dmGlobal && KESTRUM_UNITY_ID::globalIni().readBool(QStringLiteral("General"), QStringLiteral("NewMenu"), false))
            BuildCustomMenus(dmGlobal->tblMenu.database(), true, CustomNavigationItems);
        // These entries come from the machine's own table and depend on Reraru.ini, while the ones
        // above come from the site's table and Global.ini. Both can be on together.
        if (dmLocalDat && reraru.readBool(QStringLiteral("General"), QStringLiteral("NewMenu"), false))
            BuildCustomMenus(dmLocalDat->tblMenu->database(), false);
        // 10
        for (int g = 1; g < m_nav->groupCount() && g < NavigationFixedGroups().size(); ++g)
            m_nav->setGroupVisible(g, m_nav->groupList(g)->count() > 0);
        m_nav->update();
        // 11: the start completion tests the connection.
        if (dmEmpCom)
            dmEmpCom->OpenEmployeeDatabase();
        // 12
        // The window's first drawing would be covered at once by the screen the start
        // completion opens: it is drawn once, with that screen in it.
        if (dmEmpCom)
            setUpdatesEnabled(false);
        // The timer cannot fire inside this method: its handler runs when control is back in the
        // event loop, after the remaining steps here are done. Where painting was just turned off,
        // it stays off until setUpdatesEnabled(true) is called.
        m_timLoad->start();
        // 13
        removeSiteComponents();
        // 14
        if (SystemDatabase(aliases::CentralGlobal()))
            m_zqSetStates->LoadStates();
        // 15
        if (dmGlobal && dmGlobal->dbsGlobalHR.driverName().toUpper() == QLatin1String("MSSQL")) {
            // On this kind of server the item is disabled and hidden, and its Tag set to 0 so that
            // searches by Tag do not find it either. The report item stays, with a caption that
            // speaks of reports alone.
            if (QAction *graph = MenuItemByName(QStringLiteral("mnuCreateNewGraph"))) {
                graph->setProperty("Tag", 0);
                graph->setEnabled(false);
                graph->setVisible(false);
            }
            if (QAction *display = MenuItemByName(QStringLiteral("mnuDisplayReportGraph")))
                display->setText(QStringLiteral("Display Reports..."));
        }
        // 16: the absence reporter beside the program.
        if (!QFileInfo::exists(QDir(paths::programDir()).filePath(QStringLiteral("absences")))) {
            if (QAction *absrep = MenuItemByName(QStringLiteral("mnuAbsrep")))
                absrep->setVisible(false);
        }
        // 17
        WaitCursor::restoreAll();
    } catch (const std::exception &e) {
        showFormShowStepError(e);
    }
    // Stands after the catch so that it also happens when a step failed. The captions read by
    // FillCustomScreenGroup serve the first build alone; kept longer, they would hide screens
    // added or removed since.
    m_startCustomScreens.reset(); // a later rebuild reads the table as it then is
}

void TfrmMainForm::removeSiteComponents()
{
    // Runs from FormShow after the navigation bar and custom menus are built, so entries made
    // there can be named in the table as well, and before the rights states are loaded, which read
    // the "Removed" marks set here.
    if (!dmGlobal || !dmGlobal->tblComSet.database())
        return;
    ResultSet rows;
    try {
        rows = dmGlobal->tblComSet.database()->select(QStringLiteral("select * from tcomSet"));
    } catch (const std::exception &) {
        return; // a site without the table removes nothing
    }
    const int form = rows.columnIndex(QStringLiteral("aformname"));
    const int component = rows.columnIndex(QStringLiteral("AcomName"));
    for (const QVariantList &row : rows.rows) {
        // The table covers several windows, and this one takes only the rows with its own object
        // name, compared without regard to case and blanks.
        if (row.value(form).toString().trimmed().compare(objectName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = row.value(component).toString().trimmed();
        // The component is put out of reach and detached from its commands rather than
        // freed, so that later steps and screens that address it by name still find it.
        QObject *found = MenuByName(name);
        // Searched as a menu, then as an item, then as any other widget. The menu has to come
        // first, because its entry has to be marked rather than the pop-up, and a QMenu would also
        // be found as a widget.
        if (!found)
            found = findChild<QAction *>(name);
        if (!found)
            found = findChild<QWidget *>(name);
        if (found) {
            // A menu is marked on its entry in the parent menu, as the rights states read it.
            if (auto *menu = qobject_cast<QMenu *>(found)) {
                menu->menuAction()->setProperty("Removed", true);
            } else {
                // With Tag 0 the component is no longer met by searches that go by Tag, such as
                // the navigation command that looks for a menu item. A menu keeps its Tag and gets
                // just the mark.
                found->setProperty("Removed", true);
                found->setProperty("Tag", 0);
            }
            removeFromReach(found);
        }
        // A row naming no component changes nothing.
    }
}

// --- Navigation bar ------------------------------------------------------------------------------

void TfrmMainForm::CaptureNavigationHandlers()
{
    // The lists run in step and end in one blank entry that the loop fills before appending the
    // next. Two items with Tags 560 and 710 leave "560", "710" and an empty text. Setting both
    // lists afresh makes a second capture start clean.
    m_handlerTags = {QString()};
    m_handlerCommands = {NavigationCommand()};
    for (QObject *component : FormComponents(this)) {
        auto *list = qobject_cast<TNavItemList *>(component);
        if (!list)
            continue;
        for (int i = 0; i < list->navigationItemCount(); ++i) {
            m_handlerTags.last() = QString::number(list->navigationItemTag(i));
            m_handlerCommands.last() = list->itemCommand(i);
            m_handlerTags.append(QString());
            m_handlerCommands.append(NavigationCommand());
        }
    }
}

NavigationCommand TfrmMainForm::HandlerForTag(const QString &tagText)
{
    // The last entry is the blank one left by the capture and is not searched. The first entry
    // with the Tag wins; a Tag unknown to the design gets the custom-screen handler, which opens
    // by caption.
    for (int i = 0; i + 1 < m_handlerTags.size(); ++i) {
        if (m_handlerTags.at(i) == tagText)
            return m_handlerCommands.at(i);
    }
    return [this](TNavItemList *list, int index) { olbbtnlstCustomItems0Click(list, index); };
}

void TfrmMainForm::FillCustomScreenGroup()
{
    Database *db = KESTRUM_UNITY_ID::globalProd();
    if (!db)
        return;
    const QStringList captions = ReadCustomScreenCaptions(*db);
    // Kept for the first BuildNavigationBars, which saves reading the table twice at the start. It
    // is stored even when empty, so "read, none there" can be told from "not read yet".
    m_startCustomScreens = captions;
    if (captions.isEmpty())
        return;
    // A negative number means the bar has no list of that name, and the items are left out.
    const int custom = m_nav->groupOfList(QStringLiteral("olbbtnlstCustom"));
    if (custom < 0)
        return;
    m_nav->setGroupVisible(custom, true);
    for (const QString &caption : captions) {
        // All custom items share one Tag and one picture, so the Tag cannot say which screen is
        // meant. The handler takes the caption of the clicked item instead.
        m_nav->groupList(custom)->addNavigationItem(caption, CustomScreenImageIndex, CustomScreenTag,
                                                    [this](TNavItemList *list, int index) { olbbtnlstCustomItems0Click(list, index); });
    }
}

QMenu *TfrmMainForm::ensureStaffMenu(const QString &name, const QString &caption)
{
    // An existing menu is given back as it is, whatever caption is asked for. Repeated builds of
    // the navigation bar therefore do not add the same submenu again.
    if (QMenu *existing = MenuByName(name))
        return existing;
    QMenu *staff = MenuByName(QStringLiteral("mnuEmployee"));
    auto *menu = new QMenu(caption, staff);
    menu->setObjectName(name);
    menu->setProperty("Tag", NavigationGroupTag);
    staff->addMenu(menu);
    return menu;
}

QMenu *TfrmMainForm::parentMenuOf(QAction *action) const
{
    // An action can sit in several places at once, such as a menu and a tool bar; the first menu
    // found is returned. Null means that the action is in no menu, for example when it stands
    // directly on the menu bar.
    for (QObject *object : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(object))
            return menu;
    }
    return nullptr;
}

void TfrmMainForm::placeMenuItems(const QString &user, const QList<NavBarRow> &bars, const QList<NavButtonRow> &buttons)
{
    Q_UNUSED(user)
    const bool hideMenu = KESTRUM_UNITY_ID::globalIni().readBool(CurrentUserName(), QStringLiteral("Hidemenu"), false);
    const bool hay = KESTRUM_UNITY_ID::globalIni().readBool(QStringLiteral("Hay"), QStringLiteral("On"), false);
    // The items are collected before any is moved, because moving changes the menus being looked
    // through. Separators, unnamed entries and entries that open a submenu stay where they are.
    QList<QAction *> items;
    QList<QMenu *> left; // submenus items moved out of: one left with nothing to offer is hidden
    for (QObject *component : FormComponents(this)) {
        auto *action = qobject_cast<QAction *>(component);
        if (!action || action->isSeparator() || action->objectName().isEmpty() || action->menu())
            continue;
        if (!parentMenuOf(action))
            continue; // not a menu item (tool button or pop-up entry of another kind)
        items.append(action);
    }
    try {
        for (QAction *item : items) {
            const int tag = item->property("Tag").toInt();
            const NavButtonRow *row = nullptr;
            // The first row with the item's Tag decides and later ones are ignored. An item
            // without a row keeps its place and its visibility.
            for (const NavButtonRow &button : buttons) {
                if (button.tag == tag) {
                    row = &button;
                    break;
                }
            }
            if (!row)
                continue;
            if (row->visible) {
                item->setVisible(true);
                QMenu *from = parentMenuOf(item);
                const QString targetName = NavigationMenuFor(row->barNo, bars);
                QMenu *target = targetName.isEmpty() ? nullptr : MenuByName(targetName);
                if (row->barNo >= 1 && row->barNo <= 5) {
                    if (target && from != target) {
                        // Taking the item out of a menu does not delete it: the action still
                        // belongs to the object it was created under, so it can be added to
                        // another menu, or to the same one again.
                        from->removeAction(item);
                        left.append(from);
                        const QList<QAction *> present = target->actions();
                        // Position counts from 0: 2 in a menu of five entries puts the item before
                        // the third one. A negative number or one past the end appends it.
                        if (row->position >= 0 && row->position < present.size())
                            target->insertAction(present.at(row->position), item);
                        else
                            target->addAction(item);
                    }
                } else {
                    // A bar number outside 1 to 5 takes the item out of its menu in any case. It
                    // comes back only if that bar has a menu of its own or the job-evaluation
                    // exception below applies.
                    from->removeAction(item);
                    left.append(from);
                    if (target)
                        target->addAction(item);
                    else if (tag >= 8100 && tag <= 8103 && hay)
                        from->addAction(item); // the job-evaluation bar has no menu: [Hay] On offers them in their own
                    // Otherwise the item stays out of every menu.
                }
            } else if (hideMenu) {
                // An item the user's rows mark as not visible is hidden only if the user's section
                // of Global.ini has Hidemenu on. Otherwise it is left as it was.
                item->setVisible(false);
            }
        }
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), QString::fromUtf8(e.what()), DialogService::Information,
                                             DialogService::Ok);
    }
    // Done after all the moves, since a menu emptied by one item may have been filled again by
    // another. A menu can be listed more than once, which just repeats the same test.
    for (QMenu *menu : left) {
        const QList<QAction *> rest = menu->actions();
        if (std::none_of(rest.begin(), rest.end(), [](const QAction *a) { return a->isVisible() && !a->isSeparator(); }))
            menu->menuAction()->setVisible(false);
    }
}

void TfrmMainForm::BuildNavigationBars()
{
    // Builds the whole bar for the current user: clear, drop the groups added last time, read bars
    // and buttons, plan, add groups with their menus, place the menu items, then fill the lists.
    // It can be run again at any time, provided CaptureNavigationHandlers has run before.
    const QString user = CurrentUserName();
    try {
        // 2-3
        for (int g = 0; g < m_nav->groupCount(); ++g)
            m_nav->groupList(g)->clearItems();
        // Groups added by the last build stand at the end, so they are taken off from there: with
        // a count of 2 the last two go. The second condition keeps the fixed groups even if the
        // count were too high.
        if (AddedGroupCount > 0) {
            for (int i = 0; i < AddedGroupCount && m_nav->groupCount() > NavigationFixedGroups().size(); ++i)
                m_nav->removeGroup(m_nav->groupCount() - 1);
            AddedGroupCount = 0;
        }
        Database *db = KESTRUM_UNITY_ID::globalProd();
        // Thrown to reach the common message below. The lists have been emptied by then, so the
        // bar stays without items until a later build succeeds.
        if (!db)
            throw DbError(QStringLiteral("The database Global-Prod is not connected"));
        // 4-5
        const QList<NavBarRow> bars = ReadUserBars(*db, user);
        // Made before placeMenuItems runs, because that method looks up its target menus by name
        // and does not create them.
        ensureStaffMenu(QStringLiteral("NewMnuCustom111"), QStringLiteral("Custom"));
        // 6-8
        const QList<NavButtonRow> buttons = ReadUserButtons(*db, user, LanguageCode);
        // The start read the screens a moment ago (FillCustomScreenGroup): not read twice.
        const std::optional<QStringList> started = std::exchange(m_startCustomScreens, std::nullopt);
        // The captions from the start are used once, as the line above takes them out of the
        // member. A later build reads the table again and sees screens defined in the meantime.
        const QStringList screens = started ? *started : ReadCustomScreenCaptions(*db);
        const NavigationPlan plan = PlanNavigation(bars, buttons, screens);
        for (const NavPlanGroup &group : plan.groups) {
            if (!group.added)
                continue;
            // Counted as it is added, so that the groups present are known to the next build even
            // if a later step throws.
            ++AddedGroupCount;
            m_nav->addGroup(group.name + QStringLiteral("Button"), group.caption, NavigationGroupTag, group.name);
            ensureStaffMenu(group.menu, group.caption);
        }
        // 9-10
        placeMenuItems(user, bars, buttons);
        // 11
        for (int g = 0; g < plan.groups.size() && g < m_nav->groupCount(); ++g) {
            // Plan and bar are matched by position, so the plan's groups must stand in the bar's
            // order, fixed ones first and added ones behind.
            TNavItemList *list = m_nav->groupList(g);
            for (const NavPlanItem &item : plan.groups.at(g).items) {
                // A custom screen is opened by its caption. Any other item gets the command its
                // Tag had in the design, which still holds that Tag and works from the new
                // position.
                const NavigationCommand command =
                    item.customScreen ? NavigationCommand([this](TNavItemList *l, int i) { olbbtnlstCustomItems0Click(l, i); })
                                      : HandlerForTag(QString::number(item.tag));
                list->addNavigationItem(item.text, item.imageIndex, item.tag, command);
            }
        }
        // 13-14: an empty group after the first is hidden.
        for (int g = 1; g < m_nav->groupCount(); ++g)
            m_nav->setGroupVisible(g, m_nav->groupList(g)->count() > 0);
    } catch (const std::exception &e) {
        // The exception ends here with a message, and the staff submenus below are brought up to
        // date all the same.
        DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(),
                                             MessageHeading(826) + MessageText(826) + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                                             DialogService::Information, DialogService::Ok);
    }
    // 16
    updateStaffSubmenus();
}

void TfrmMainForm::updateStaffSubmenus()
{
    QMenu *staff = MenuByName(QStringLiteral("mnuEmployee"));
    if (!staff)
        return;
    for (QAction *entry : staff->actions()) {
        QMenu *submenu = entry->menu();
        if (!submenu)
            continue;
        // Separators do not count, so a submenu with nothing else left in it is hidden. The same
        // test shows the submenu again once it has a visible item, so this can follow each
        // rebuild.
        bool anyVisible = false;
        for (const QAction *item : submenu->actions())
            anyVisible = anyVisible || (item->isVisible() && !item->isSeparator());
        entry->setVisible(anyVisible);
    }
}

bool TfrmMainForm::FindNavigationItem(int tag, TNavItemList *&list, int &index) const
{
    // Searches the groups in their order and stops at the first match. Without a match the list is
    // null and the index -1, which RunScreenCommand accepts as "no navigation item".
    for (int g = 0; g < m_nav->groupCount(); ++g) {
        TNavItemList *candidate = m_nav->groupList(g);
        for (int i = 0; i < candidate->navigationItemCount(); ++i) {
            if (candidate->navigationItemTag(i) == tag) {
                list = candidate;
                index = i;
                return true;
            }
        }
    }
    list = nullptr;
    index = -1;
    return false;
}

void TfrmMainForm::RunScreenCommand(int tag, TNavItemList *list, int index, const QString &caption, bool fromMenu)
{
    // The one way to a screen for both menu and navigation bar. In order: rights, registration,
    // saved state, lock check, year-end date, and then one of three openings: a modal dialog,
    // Employee Details, or an MDI child that replaces the others.
    const auto found = KESTRUM_UNITY_ID::mainFormScreens().constFind(tag);
    const bool registered = found != KESTRUM_UNITY_ID::mainFormScreens().constEnd() && found->factory;
    // A copy rather than a reference, so it stays usable if the registry changes while the screen
    // is made or a dialog is running. An unregistered Tag still gets its default kind, which the
    // year-end test needs.
    const KESTRUM_UNITY_ID::Screen screen = registered ? *found : KESTRUM_UNITY_ID::Screen{QString(), {}, DefaultScreenKind(tag)};
    const ScreenKind kind = screen.kind;
    const bool menuOnly = kind == ScreenKind::MenuOnly || kind == ScreenKind::MenuOnlyNoLockCheck;
    // A denied item (greyed image) does nothing; menu-only screens run without that test, and
    // so does a menu item, whose own state already carries the rights.
    if (!menuOnly && !fromMenu && list && NavigationItemDenied(list->navigationItemImageIndex(index)))
        return;
    // The year-end guard works before its wizard is part of the program.
    if (!registered && kind != ScreenKind::YearEnd) {
        ScreenNotAvailable(caption);
        return;
    }
    // Has to happen before the lock check in olbbtnPersonnelClick, which may switch the current
    // state to StateEditing. Saved later, MainFormState could hold that state in place of the one
    // the user was in.
    if (kind == ScreenKind::Company || kind == ScreenKind::ModalCompany || kind == ScreenKind::YearEnd
        || (kind == ScreenKind::RecordMenuState && fromMenu))
        MainFormState = m_zqSetStates->CurrentState();
    if (kind != ScreenKind::MenuOnlyNoLockCheck)
        olbbtnPersonnelClick();
    if (kind == ScreenKind::YearEnd) {
        const QDate yearEnd = LeaveYearEndDate();
        const auto &resumable = KESTRUM_UNITY_ID::yearEndResumable();
        // Example: with a leave year ending on 31 March, a call on 10 March is refused with a
        // message; on 31 March itself it goes through. An invalid date does not refuse, and
        // neither does a registered wizard that reports it can be resumed.
        if (yearEnd.isValid() && yearEnd > wallclock::today() && !(registered && resumable && resumable())) {
            DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), MessageText(594) + MessageLineBreak() + MessageText(595),
                                                 DialogService::Information, DialogService::Ok);
            return;
        }
        // Only now, after the date test, is a missing wizard reported. A user who is too early
        // thus gets the message about the date whether or not the wizard is registered.
        if (!registered) {
            ScreenNotAvailable(caption);
            return;
        }
    }
    if (kind == ScreenKind::ModalCompany || kind == ScreenKind::YearEnd) {
        // The dialog is held here and freed when exec() returns. It does not go into the MDI area,
        // and the open screens stay as they are. A widget that is not a QDialog is freed without
        // being shown.
        std::unique_ptr<QWidget> dialog(screen.factory());
        if (auto *modal = qobject_cast<QDialog *>(dialog.get()))
            modal->exec();
        return;
    }
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    if (kind == ScreenKind::EmployeeDetails) {
        // Every other screen is asked to close; one that refuses (an edit it keeps) or the open
        // Employee Details screen means nothing new is created.
        bool left = false;
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QWidget *child = (*it)->widget();
            // The name is tested first, so the open Employee Details screen is not even asked to
            // close. The loop goes on after a refusal, and the remaining screens are still asked.
            if ((child && child->objectName() == QLatin1String("frmEmpDts")) || !(*it)->close())
                left = true;
        }
        if (!left)
            openMdiChild(screen.factory());
        return;
    }
    // Kept in an optional so that the wait cursor appears for the RecordBusy kind alone and lasts
    // until the method returns, which covers making and opening the screen.
    std::optional<WaitCursor> wait;
    if (kind == ScreenKind::RecordBusy)
        wait.emplace();
    bool open = false;
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *child = (*it)->widget();
        const QString name = child ? child->objectName() : QString();
        // The wanted screen stays if it is open and Employee Details stays beside it; the others
        // are asked to close. Here a refusal does not stop the new screen from opening, unlike in
        // the Employee Details case above.
        if (name == screen.name)
            open = true;
        else if (name != QLatin1String("frmEmpDts"))
            (*it)->close();
    }
    if (!open) {
        openMdiChild(screen.factory());
    }
}

bool TfrmMainForm::IsOwnApplicationLock()
{
    Database *central = SystemDatabase(aliases::CentralGlobal());
    if (!central)
        return true; // no central database: no application lock to lose
    // An automatic log-in takes no application lock either: a row of the user is then one an
    // earlier log-in left behind, which would otherwise shut the user out of every screen.
    if (CurrentLogin == 0)
        return true;
    try {
        const ResultSet rows = central->select(
            QStringLiteral("select aLockId from TLock where ALockUser = :user and ALockRecord = 'App_Kestrum'"),
            {{QStringLiteral("user"), CurrentUserName()}});
        // No row means that nobody holds a lock for this user, and the screens stay open to him.
        if (rows.isEmpty())
            return true;
        // Only the first row is compared. A text that is not a number reads as 0, which cannot
        // match, since a log-in number of 0 has already returned above.
        return rows.rows.first().value(0).toString().trimmed().toInt() == CurrentLogin;
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), QString::fromUtf8(e.what()), DialogService::Information,
                                             DialogService::Ok);
        // If the table cannot be read, the answer is no, and the caller then closes the screens as
        // it does for a lost lock.
        return false;
    }
}

void TfrmMainForm::olbbtnPersonnelClick()
{
    // The usual case: the lock is still this log-in's own, or there is none to check, and only
    // left-over wait cursors are cleared.
    if (IsOwnApplicationLock()) {
        WaitCursor::restoreAll();
        return;
    }
    // Another log-in has taken the user's lock. The screens are closed before the state changes,
    // and the wait cursor is given back before the message, which would otherwise wait for an
    // answer under an hourglass.
    WaitCursor wait;
    CloseAllChildren();
    m_zqSetStates->SetCurrentState(StateEditing);
    m_zqSetStates->ApplyStates();
    wait.restore();
    WaitCursor::restoreAll();
    DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), MessageHeading(623) + MessageText(623), DialogService::Information,
                                         DialogService::Ok);
}

void TfrmMainForm::olbbtnlstCustomItems0Click(TNavItemList *list, int index)
{
    // The picture of the item shows whether the user may use it. A denied item stops here, before
    // the lock check and before any database access.
    if (list && NavigationItemDenied(list->navigationItemImageIndex(index)))
        return;
    olbbtnPersonnelClick();
    const QString caption = list ? list->navigationItemText(index) : QString();
    Database *db = KESTRUM_UNITY_ID::globalProd();
    // Read again at the click, so a screen taken out of the table since the bar was built does not
    // open. Letter case in the caption makes no difference.
    if (!db || !ReadCustomScreenCaptions(*db).contains(caption, Qt::CaseInsensitive))
        return; // no user-defined screen of that caption: nothing opens
    if (!KESTRUM_UNITY_ID::customScreen()) {
        ScreenNotAvailable(caption);
        return;
    }
    bool open = false;
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *screen = (*it)->widget();
        if (!screen)
            continue;
        // Custom screens are told apart by window title, because they share one Tag. The others
        // are closed, except Employee Details, just as RunScreenCommand does.
        if (screen->windowTitle().compare(caption, Qt::CaseInsensitive) == 0)
            open = true;
        else if (screen->objectName() != QLatin1String("frmEmpDts"))
            (*it)->close();
    }
    if (open)
        return;
    if (QWidget *screen = KESTRUM_UNITY_ID::customScreen()(caption)) {
        // The caption is written into the title so that the comparison above recognises the screen
        // at the next click.
        screen->setWindowTitle(caption);
        openMdiChild(screen);
    }
}

// --- Commands --------------------------------------------------------------------------------------

void TfrmMainForm::ScreenNotAvailable(const QString &caption)
{
    // Turns a menu caption into a plain name: "&Bank Details..." becomes "Bank Details". The loop
    // takes off the dots one at a time, so two or three make no difference.
    QString name = caption;
    name.remove(QLatin1Char('&'));
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(),
                                         QStringLiteral("\"%1\" is not available in this version of Kestrum.").arg(name.trimmed()),
                                         DialogService::Information, DialogService::Ok);
}

void TfrmMainForm::RunMenuItem(QAction *item)
{
    // The state is tested here as well because this method is also called directly, by navigation
    // items, where Qt does not filter out disabled entries.
    if (!item || !item->isEnabled())
        return;
    // A custom entry runs its row's action, also where it took over an item of the window.
    if (const QString custom = item->property("CustomMenu").toString(); !custom.isEmpty()) {
        if (custom == QLatin1String("site"))
            RunSiteCustomMenuCommand(item);
        else
            RunCustomMenuCommand(item);
        return;
    }
    const QString name = item->objectName();
    // Tried before the registered commands, so a guard can stop a command that is registered under
    // the same name. Later steps run only if the earlier ones did not handle the item, which makes
    // their order part of the behaviour.
    if (runGuardedCommand(name, item))
        return;
    if (const auto command = KESTRUM_UNITY_ID::mainFormCommands().value(name)) {
        command(*this);
        return;
    }
    if (QMenu *sortMenu = MenuByName(QStringLiteral("mnuSort")); sortMenu && sortMenu->actions().contains(item)) {
        mnuForeNamesClick(item);
        return;
    }
    if (name == QLatin1String("Exit1")) {
        close();
        return;
    }
    if (runOwnCommand(name, item))
        return;
    const int tag = item->property("Tag").toInt();
    // The two numbers can differ: for "mnuHayJobEval" the item's Tag is 8100 and the screen's
    // 8101. Navigation item and rights are looked up with the first, the screen with the second.
    const int screenTag = MenuScreenTag(name, tag);
    // The year-end kind is let through even without a registered screen, because RunScreenCommand
    // has a date test and message for it. Other unregistered Tags end at the message below.
    if (screenTag != 0
        && (KESTRUM_UNITY_ID::mainFormScreens().contains(screenTag) || DefaultScreenKind(screenTag) == ScreenKind::YearEnd)) {
        // The menu command of a screen: through the navigation item of its own Tag when the
        // bar has one, also when the user's bar has none.
        TNavItemList *list = nullptr;
        int index = -1;
        FindNavigationItem(tag, list, index);
        // The last argument says that the call comes from the menu: the test of the navigation
        // item's picture is then skipped, and screens of the RecordMenuState kind save the current
        // state.
        RunScreenCommand(screenTag, list, index, item->text(), true);
        return;
    }
    ScreenNotAvailable(item->text());
}

void TfrmMainForm::RunToolButton(QToolButton *button)
{
    if (!button || !button->isEnabled())
        return;
    const QString name = button->objectName();
    // Registered commands come first, then the window's own ones, then the edit buttons. "tbnCut",
    // for example, could be given another meaning by a registration without changing this method.
    if (const auto command = KESTRUM_UNITY_ID::mainFormCommands().value(name)) {
        command(*this);
        return;
    }
    if (runOwnCommand(name, nullptr))
        return;
    if (name == QLatin1String("tbnCut"))
        tbnCutClick();
    else if (name == QLatin1String("tbnCopy"))
        tbnCopyClick();
    else if (name == QLatin1String("tbnPaste"))
        tbnPasteClick();
    else if (name == QLatin1String("tbnUndo"))
        tbnUndoClick();
    else if (name == QLatin1String("ToolButton5"))
        close();
    else
        ScreenNotAvailable(button->toolTip());
}

void TfrmMainForm::mnuForeNamesClick(QAction *sender)
{
    if (!sender)
        return;
    if (const auto command = KESTRUM_UNITY_ID::mainFormCommands().value(QStringLiteral("mnuForeNames"))) {
        // Choice and check mark are set before the command runs, so the command can read the new
        // order from the window. Without a registered command the choice is still kept.
        m_sortItem = sender->objectName();
        sender->setChecked(true);
        command(*this);
        return;
    }
    m_sortItem = sender->objectName();
    sender->setChecked(true);
}

void TfrmMainForm::CloseAllChildren()
{
    const QList<QMdiSubWindow *> children = m_mdiArea->subWindowList();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        // A guarded pointer, because close() may already free the sub-window; it is then null and
        // the delete does nothing. A screen that refuses to close is deleted all the same, so none
        // is left when this returns.
        QPointer<QMdiSubWindow> child = *it;
        child->close();
        delete child.data();
    }
}

void TfrmMainForm::runEditAction(const char *slot)
{
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    if (!active || !active->widget())
        return;
    // The widget inside the screen that has, or last had, the focus. Asking the screen rather than
    // the application keeps the right field even when the focus has moved to the tool bar.
    QWidget *focused = active->widget()->focusWidget();
    if (!focused)
        return;
    // The text of an editable combo box lives in its inner line edit, which is the object that has
    // the cut, copy and paste slots.
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->lineEdit())
        focused = combo->lineEdit();
    QMetaObject::invokeMethod(focused, slot); // a control without the edit command ignores it
}

void TfrmMainForm::tbnCutClick()
{
    runEditAction("cut");
}

void TfrmMainForm::tbnCopyClick()
{
    runEditAction("copy");
}

void TfrmMainForm::tbnPasteClick()
{
    runEditAction("paste");
}

void TfrmMainForm::tbnUndoClick()
{
    // A missing screen or focus leaves a null pointer, which the casts below pass on as null, so
    // nothing is undone and no separate test is needed.
    QMdiSubWindow *active = m_mdiArea->activeSubWindow();
    QWidget *focused = active && active->widget() ? active->widget()->focusWidget() : nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(focused); combo && combo->lineEdit())
        focused = combo->lineEdit();
    // Each kind of editor reports its undo history in its own way: a line edit directly, the two
    // text editors through their document. For any other control this stays false and the call is
    // not made.
    bool canUndo = false;
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        canUndo = edit->isUndoAvailable();
    else if (auto *text = qobject_cast<QTextEdit *>(focused))
        canUndo = text->document()->isUndoAvailable();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        canUndo = plain->document()->isUndoAvailable();
    if (canUndo)
        QMetaObject::invokeMethod(focused, "undo");
}
