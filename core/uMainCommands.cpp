/*
 * Counts the employee list, reads dates and rights from ini files and tables, and describes and
 * runs calls to automation components, as free functions that get their connection from the
 * caller. The list is shared state: its functions ask CurrentEmployeeMaster afresh on each call
 * and use one registered filter, which has to be set before a rebuild or a count can narrow the
 * list. An outside command takes two steps: OutsideCallFor turns a component name into an
 * OutsideCall, and after the caller's guards RunOutsideCall carries it out. RunOutsideCall turns a
 * failure into a box and false; the database functions let their errors pass to the caller.
 */
#include "uMainCommands.h"

#include "Automation.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "UnityId.h"
#include "uErrorText.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The one text serves as the Product value of the outside calls, the title of their error boxes
// and the name in the close question, so a change here reaches all three.
const QString &product()
{
    static const QString product = QStringLiteral("Kestrum");
    return product;
}

const QString &ini()
{
    static const QString file = QStringLiteral("Reraru.Ini");
    return file;
}

QString message(int number)
{
    return MessageHeading(number) + MessageText(number);
}

// The registered filter lives in a function-local static, so it is constructed on first use, even
// by a module that registers during static initialisation. It stays an empty std::function until
// then, and calling an empty one throws, so callers test it first.
EmployeeListFilter &listFilter()
{
    static EmployeeListFilter filter;
    return filter;
}

} } // namespace KESTRUM_UNITY_ID

// --- Start completion --------------------------------------------------------------------------

bool ReadShowOverdueTraining()
{
    return IniFile(KESTRUM_UNITY_ID::ini()).readBool(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining"), false);
}

// The join with master leaves out plans whose staffno has no employee row. The bound value is
// midnight at the start of today: with today 10 March, a plan due 9 March at any hour counts and
// one due 10 March does not.
int CountOverdueTraining(Database &employee, const QDate &today)
{
    return employee
        .scalar(QStringLiteral("select count(*) from TEmpTpl, master "
                               "where TEmpTpl.staffno = master.StaffNo and TEmpTpl.dCompleteBy < :tsDate"),
                {{QStringLiteral("tsDate"), today.startOfDay()}})
        .toInt();
}

int CountEmployees(Database &employee)
{
    return employee.scalar(QStringLiteral("select count(*) from master")).toInt();
}

// A later registration replaces the earlier one, and an empty function takes the filter away
// again. The list itself is not touched until the next rebuild.
void SetEmployeeListFilter(EmployeeListFilter filter)
{
    KESTRUM_UNITY_ID::listFilter() = std::move(filter);
}

void RebuildEmployeeListFilter(const QString &securityCode)
{
    Query *list = CurrentEmployeeMaster();
    if (!list)
        return;
    // The list is closed before the filter changes its statement, and also when no filter is
    // registered. It is left closed here, so a caller that wants rows has to open it afterwards.
    list->close();
    if (KESTRUM_UNITY_ID::listFilter())
        KESTRUM_UNITY_ID::listFilter()(*list, securityCode);
}

void CloseEmployeeList()
{
    if (Query *list = CurrentEmployeeMaster())
        list->close();
}

void DetachEmployeeListScroll()
{
    if (Query *list = CurrentEmployeeMaster())
        list->afterScroll = nullptr;
}

// Takes one of three ways: without a list it counts the master rows, with an open list it uses the
// list's own count, and with a closed list it wraps the list's statement in a count query. The
// security code matters only in the third way.
int CountEmployeeList(Database &employee, const QString &securityCode)
{
    Query *list = CurrentEmployeeMaster();
    if (!list)
        return CountEmployees(employee);
    // An open list must be answered here, before the rebuild below, because
    // RebuildEmployeeListFilter would close it under the user.
    if (list->active())
        return list->totalRecordCount();
    // The list's own statement and values, counted by the database: a start reads no employee
    // row, whatever the size of the site.
    RebuildEmployeeListFilter(securityCode);
    // Matches an order by at the very end of the statement. The order does not change a count, and
    // some databases refuse one inside a derived table. Excluding parentheses keeps the match out
    // of subqueries: in "... in (select a from b order by a)" the closing bracket stops it, so the
    // statement stays whole.
    static const QRegularExpression orderBy(QStringLiteral("\\s+order\\s+by\\s+[^()]*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString select = list->sql().trimmed();
    select.remove(orderBy);
    // The wrapped statement still contains the list's named parameters, so their values are passed
    // along by name. They are read after the rebuild because the filter may have changed them.
    QVariantMap values;
    for (const Param &p : list->params())
        values.insert(p.name(), p.value());
    // The list's statement belongs to the list's own connection; the caller's one is used only
    // when the list has none set.
    Database &db = list->database() ? *list->database() : employee;
    return db.scalar(QStringLiteral("SELECT count(*) FROM (%1) counted").arg(select), values).toInt();
}

// Tries the two-digit format first, then the one-digit one: "5/3/2024" fails the first and is read
// as 5 March 2024, while "31/02/2024" fails both and throws. An empty text throws too. Spaces
// around the date are ignored, but the error quotes the text as it was given.
QDate ConvertDateText(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        // One-digit days and months are dates in the short format too.
        const QDate loose = QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
        if (loose.isValid())
            return loose;
        throw std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    }
    return date;
}

// The default stands in for a missing entry only. A stored text that is no date raises
// ConvertDateText's error, so callers have to expect an exception.
QDate ReadLastUpdateDate()
{
    return ConvertDateText(IniFile(KESTRUM_UNITY_ID::ini())
                               .readString(QStringLiteral("WebLocation"), QStringLiteral("lastUpdate"), QStringLiteral("01/01/2000")));
}

QDate ReadSharedUpdateDate()
{
    const QString file = paths::join(GetGlobalSystemDirectory(), QStringLiteral("update/wuapp.inf"));
    return ConvertDateText(IniFile(file).readString(QStringLiteral("Update"), QStringLiteral("Date"), QStringLiteral("01/01/2000")));
}

bool IsSharedUpdateNewer(const QDate &lastUpdate, const QDate &sharedDate)
{
    // Equal dates are not newer, so when both sides fall back to 01/01/2000 no update is reported.
    return lastUpdate < sharedDate;
}

// --- Employee database commands ------------------------------------------------------------------

bool ShouldSwitchDatabase(const ChosenDatabase &chosen, const QString &currentName)
{
    return !chosen.name.isEmpty() && !chosen.location.isEmpty() && chosen.name != currentName;
}

QString DatabasePanelText()
{
    return MessageText(588) + QLatin1Char(' ') + GetCurrentDatabaseName() + QStringLiteral(", User : ") + CurrentUserName();
}

// --- Rights helpers ------------------------------------------------------------------------------

bool IsFunctionAllowed(Database &central, const QString &securityCode, int function)
{
    // The rows of tSecAcc are denials, not grants: a code without rows, even an unknown one, is
    // allowed each function asked for.
    const ResultSet rows = central.select(QStringLiteral("select CUserCode from tSecAcc "
                                                         "where upper(CUserCode) = upper(:code) and IID = :id"),
                                          {{QStringLiteral("code"), securityCode}, {QStringLiteral("id"), function}});
    return rows.isEmpty();
}

bool IsViewRestricted(Database &central, const QString &securityCode)
{
    // The switch is read before the database, so when it is on neither query runs and no database
    // error can arise here.
    if (IniFile(GlobalIniFileName()).readBool(QStringLiteral("ReportsSec"), QStringLiteral("TurnOff"), false))
        return false;
    const QVariantMap code{{QStringLiteral("code"), securityCode}};
    if (!central.select(QStringLiteral("select * from tsecrec where ausercode = :code"), code).isEmpty())
        return true;
    const ResultSet users = central.select(QStringLiteral("select ARESTRICTVIEWFIELD from users "
                                                          "where upper(ASECURITYCODE) = upper(:code) and upper(asystem) = 'KESTRUM'"),
                                           code);
    // Only the first users row is looked at. A null, empty or blank field becomes an empty text
    // after trimming and means no restriction, as does having no row.
    return !users.isEmpty() && !users.rows.first().value(0).toString().trimmed().isEmpty();
}

// --- Outside components -------------------------------------------------------------------------

bool OutsideCallFor(const QString &componentName, const OutsideCallContext &context, OutsideCall &call)
{
    const QString ini = QStringLiteral("Reraru.Ini");
    const QString &product = KESTRUM_UNITY_ID::product();
    const QString employee = QStringLiteral("Employee");
    // Names are compared exactly, with case, so a renamed menu item or button falls through to the
    // final else and gets false.
    const auto is = [&componentName](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (componentName == QLatin1String(name))
                return true;
        }
        return false;
    };
    // Clears what an earlier use left in the caller's object, so after a false answer it holds an
    // empty call and not the previous command.
    call = OutsideCall();
    // The braces fill OutsideCall by position: ProgID, properties, method, arguments, message,
    // report, then the flags restricted, administratorOnly and attachToRunning. Flags left out
    // keep false, so the single true at the end here sets restricted, and "false, false, true" for
    // mnuEdtScheme sets attachToRunning. Reordering the struct's fields would silently change the
    // meaning of these lists.
    if (is({"mnuPurge"})) {
        call = {QStringLiteral("Quenmar.PurgeObject"),
                {{QStringLiteral("IniFile"), ini}, {QStringLiteral("Product"), product}, {QStringLiteral("DatabaseType"), employee}},
                QStringLiteral("LoadPurge"), {}, 599, OutsideErrorReport::MessageWithError, true};
    } else if (is({"mnuDisplayReportGraph", "tbnRepGph"})) {
        call = {QStringLiteral("Tessorin.TReporter"),
                {{QStringLiteral("IniFile"), ini},
                 {QStringLiteral("AppTitle"), product},
                 {QStringLiteral("AllowGraph"), context.graphAllowed},
                 {QStringLiteral("UserCode"), CurrentUserName()}},
                QStringLiteral("wpShowReportList"), {}, 604, OutsideErrorReport::MessageWithError};
    } else if (is({"mnuCreateNewGraph", "tbnNewChart"})) {
        call = {QStringLiteral("Tessorin.GraphWizard"), {{QStringLiteral("IniFile"), ini}, {QStringLiteral("AppName"), product}},
                QStringLiteral("LoadChartWizard"), {}, 604, OutsideErrorReport::MessageWithError};
    } else if (is({"mnuCreateNewReport", "tbnNewRep"})) {
        call = {QStringLiteral("Tessorin.TRepWizard"),
                {{QStringLiteral("IniFile"), ini}, {QStringLiteral("AppTitle"), product}, {QStringLiteral("DatabaseType"), employee}},
                QStringLiteral("wpShowReportWizard"), {}, 790, OutsideErrorReport::MessageOnly};
    } else if (is({"mnuOther", "tbnWordProc", "NewLetter"})) {
        // NewLetter creates a template and passes no argument; the other two names open the
        // template list and hand over the current employee's StaffNo.
        const bool merge = componentName != QLatin1String("NewLetter");
        call = {QStringLiteral("Brolleck.BrolleckObject"),
                {{QStringLiteral("IniFile"), ini},
                 {QStringLiteral("Product"), product},
                 {QStringLiteral("MasterTable"), QStringLiteral("master")},
                 {QStringLiteral("DatabaseType"), employee},
                 {QStringLiteral("RefNumber"), QStringLiteral("StaffNo")}},
                merge ? QStringLiteral("ShowTemplateList") : QStringLiteral("CreateNewTemplate"),
                merge ? QVariantList{context.currentStaffNo} : QVariantList{}, 0, OutsideErrorReport::ErrorAlone};
    } else if (is({"ChangePassword1"})) {
        call = {QStringLiteral("Halvric.PasswordObject"), {{QStringLiteral("IniFile"), ini}, {QStringLiteral("Product"), product}},
                QStringLiteral("LoadChangePassword"), {}, 607, OutsideErrorReport::MessageWithError};
    } else if (is({"mnuImport", "tbnImport", "mnuExport", "tbnExport"})) {
        // The four names share one component and differ only in this flag: "tbnImport" ends with
        // "Import" and gives true, "tbnExport" gives false.
        const bool import = componentName.endsWith(QLatin1String("Import"));
        call = {QStringLiteral("Kallidor.KallidorExportObject"),
                {{QStringLiteral("IniFile"), ini},
                 {QStringLiteral("KeyField"), QStringLiteral("StaffNo")},
                 {QStringLiteral("DatabaseType"), employee},
                 {QStringLiteral("IsImport"), import},
                 {QStringLiteral("Product"), product}},
                QStringLiteral("LoadImportExport"), {}, 0, OutsideErrorReport::ErrorAlone, true};
    } else if (is({"mnuContactPelmora", "tbnContactUs"})) {
        call = {QStringLiteral("Halvric.ContactUsObject"), {{QStringLiteral("Inifile"), ini}}, QStringLiteral("LoadContactUsForm"), {}, 615,
                OutsideErrorReport::MessageOnly};
    } else if (is({"mnuUserMaintenance"})) {
        call = {QStringLiteral("Halvern.HalvernObj"),
                {{QStringLiteral("Product"), product},
                 {QStringLiteral("IniFile"), QStringLiteral("Reraru.ini")},
                 {QStringLiteral("MasterTable"), QStringLiteral("master")},
                 {QStringLiteral("MainTblFld1"), QStringLiteral("StaffNo")},
                 {QStringLiteral("MainTblFld2"), QStringLiteral("PostName")},
                 {QStringLiteral("DbListType"), employee}},
                QStringLiteral("LoadSecurityForm"), {}, 0, OutsideErrorReport::ErrorAlone, false, true};
    } else if (is({"mnuEdtScheme"})) {
        call = {QStringLiteral("Dobrennic.Dobrennic"), {{QStringLiteral("Addemployee"), false}}, QStringLiteral("view"), {}, 0,
                OutsideErrorReport::ErrorAlone, false, false, true};
    } else {
        return false;
    }
    return true;
}

bool RunOutsideCall(const OutsideCall &call)
{
    try {
        // The handle is declared inside the try block, so unwinding has destroyed it before the
        // catch body runs, and the component is already released while the error box is open.
        AutomationHandle component =
            call.attachToRunning ? automation::createOrGetActiveObject(call.progId) : automation::createOleObject(call.progId);
        // The properties are set in list order and before the method is called, since the method
        // starts the component's work with them. The first one that fails ends the call, and the
        // method is then not run.
        for (const auto &[name, value] : call.properties)
            component->setProperty(name, value);
        component->call(call.method, call.arguments);
        return true; // the handle releases the component here, and on every error below
    } catch (const std::exception &e) {
        QString text;
        switch (call.report) {
        case OutsideErrorReport::MessageWithError:
            text = KESTRUM_UNITY_ID::message(call.message) + MessageLineBreak() + ErrorText(e);
            break;
        case OutsideErrorReport::MessageOnly:
            text = KESTRUM_UNITY_ID::message(call.message);
            break;
        case OutsideErrorReport::ErrorAlone:
            text = ErrorText(e);
            break;
        }
        // The box without an icon is for a bare error without a message number. The ErrorAlone
        // calls built above all carry message 0 and get it; numbered messages show the information
        // icon.
        if (call.report == OutsideErrorReport::ErrorAlone && call.message == 0)
            DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), text, DialogService::NoIcon, DialogService::Ok);
        else
            DialogService::instance().messageBox(KESTRUM_UNITY_ID::product(), text, DialogService::Information, DialogService::Ok);
        return false;
    }
}

// --- Remaining commands -----------------------------------------------------------------------------

int ResolutionScale(int currentWidth, int targetWidth)
{
    // A width of zero or less would make the division meaningless, so the answer is 100, which
    // means no scaling.
    if (currentWidth <= 0)
        return 100;
    // The fraction is cut off, not rounded: from 1366 to 1024 the ratio is 74.96 and the result
    // 74.
    return static_cast<int>(std::trunc(double(targetWidth) / double(currentWidth) * 100.0));
}

// When there is no row, rights keeps the value the caller put in, so the result has to be tested
// before rights is used. A row with an empty text gives true and empty rights, which is a
// different answer from no row.
bool ReadTableRights(Database &central, const QString &securityCode, const QString &table, QString &rights)
{
    const ResultSet rows = central.select(QStringLiteral("select aRights from tSecTbl where aUserCode = :tsSecurityCode "
                                                         "and upper(aTable) = :tsTableName"),
                                          {{QStringLiteral("tsSecurityCode"), securityCode}, {QStringLiteral("tsTableName"), table.toUpper()}});
    if (rows.isEmpty())
        return false;
    rights = rows.rows.first().value(0).toString();
    return true;
}

// Only the three listed texts refuse. Spaces around them and case are ignored, so " read only "
// refuses, while an empty or unknown text does not.
bool TableRightsRefuseEntry(const QString &rights)
{
    const QString upper = rights.trimmed().toUpper();
    return upper == QLatin1String("NONE") || upper == QLatin1String("READ ONLY") || upper == QLatin1String("UPDATE ONLY");
}

QString CloseQuestionText()
{
    return MessageText(622) + QLatin1Char(' ') + KESTRUM_UNITY_ID::product() + QLatin1Char('?');
}

QString ProgramStartFailureText(int result, const QString &path)
{
    return MessageText(638) + QLatin1Char(' ') + QString::number(result) + MessageText(639) + QLatin1Char(' ') + path;
}

QString DiaryNotInstalledText()
{
    return TranslateMessage(QStringLiteral("The diary is a separate program that is not installed on this computer."));
}

QString HomePageNotOpenedText(const QString &address)
{
    return TranslateMessage(QStringLiteral("No web browser could be found to open the home page. Its address is:")) + QLatin1Char('\n') + address;
}

namespace { namespace KESTRUM_UNITY_ID {

// Builds both SEPA grids from one query, so the two differ only in the condition and the column
// order. An employee with several bank rows gets one line for each.
QList<QStringList> readSepaRows(Database &employee, bool withIban)
{
    // The two conditions are opposites, with null and empty both counted as no IBAN, so a bank row
    // appears in one grid or the other and never in both.
    const QString condition = withIban ? QStringLiteral("(bank.aiban <> '' and bank.aiban is not null)")
                                       : QStringLiteral("(bank.aiban is null or bank.aiban = '')");
    // The column numbers used with text() below follow this select list, from 0 for forenames to 7
    // for aiban, so a column added in the middle shifts them. Ordering by staffno and ikey after
    // surname keeps people of one name apart and their accounts in a fixed order.
    const ResultSet rows =
        employee.select(QStringLiteral("select master.forenames, master.surname, bank.staffno, bank.sortcode, bank.accountnumber, "
                                       "bank.ikey, bank.abic, bank.aiban from master, bank "
                                       "where master.staffno = bank.staffno and ")
                        + condition + QStringLiteral(" order by master.surname, bank.staffno, bank.ikey"));
    // Starts with one empty row, so a result without bank rows still gives a grid of size 1 and
    // the data begins at index 1.
    QList<QStringList> grid{QStringList()};
    for (const QVariantList &row : rows.rows) {
        const auto text = [&row](int column) { return row.value(column).toString().trimmed(); };
        if (withIban) {
            grid.append({text(2), text(0), text(1), text(6), text(7), text(3), text(4)});
        } else {
            // Lengths are taken after trimming: "12345678 " with a sort code gives Y, "1234567"
            // gives N. Whether the characters are digits is not tested.
            const bool usable = !text(3).isEmpty() && text(4).size() == 8;
            grid.append({usable ? QStringLiteral("Y") : QStringLiteral("N"), text(2), text(0), text(1), text(3), text(4), text(5)});
        }
    }
    return grid;
}

} } // namespace KESTRUM_UNITY_ID

QList<QStringList> ReadSepaConvertRows(Database &employee)
{
    return KESTRUM_UNITY_ID::readSepaRows(employee, false);
}

QList<QStringList> ReadSepaVerifyRows(Database &employee)
{
    return KESTRUM_UNITY_ID::readSepaRows(employee, true);
}

void InsertCustomMenuEntry(Database &local, const CustomMenuEntry &entry)
{
    const auto logical = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    // Each parameter of the insert gets a value here, typed nulls included, so that the statement
    // is the same for each kind of entry. Of exe and dll one is null, chosen by runsProgram, even
    // if the entry has both texts filled. The entry's caption goes to "item"; "caption" is the
    // navigation caption.
    QVariantMap values{{QStringLiteral("menu"), entry.menu},
                       {QStringLiteral("item"), entry.caption},
                       {QStringLiteral("replace"), logical(entry.replace)},
                       {QStringLiteral("position"), entry.index},
                       {QStringLiteral("exe"), entry.runsProgram ? QVariant(entry.program) : QVariant(QMetaType(QMetaType::QString))},
                       {QStringLiteral("dll"), entry.runsProgram ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.library)},
                       {QStringLiteral("outlook"), logical(entry.navigationItem)},
                       {QStringLiteral("list"), QVariant(QMetaType(QMetaType::QString))},
                       {QStringLiteral("caption"), QVariant(QMetaType(QMetaType::QString))},
                       {QStringLiteral("image"), QVariant(QMetaType(QMetaType::Int))},
                       {QStringLiteral("pos"), QVariant(QMetaType(QMetaType::Int))}};
    // Replaces the four nulls set above. For other entries they stay null, whatever the navigation
    // fields of the entry hold.
    if (entry.navigationItem) {
        values[QStringLiteral("list")] = entry.navigationList;
        values[QStringLiteral("caption")] = entry.navigationCaption;
        values[QStringLiteral("image")] = entry.image;
        values[QStringLiteral("pos")] = entry.navigationPosition;
    }
    local.execute(QStringLiteral("insert into Menu (AMenu, Aitem, Lreplace, iindex, AexeName, AdllName, Itag, LoutLookBar, "
                                 "Aoutlookbar, AoutLookItem, iImage, iOutlookPos) "
                                 "values (:menu, :item, :replace, :position, :exe, :dll, 0, :outlook, :list, :caption, :image, :pos)"),
                  values);
}
