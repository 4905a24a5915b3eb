/*
 * Answers calls to absent components with a message box, driven by a table of descriptions.
 * Registration makes one factory per description, and the object it builds takes its properties
 * and methods from the description's name lists. Values that a caller sets collect in one list of
 * name and value pairs; a window method then builds its text from its arguments and those values.
 * A property that shapes the text must therefore be set before the window method is called.
 */
#include "OutsideStandIns.h"
#include "DBSyncTransfer.h"

#include "Automation.h"
#include "DialogService.h"
#include "Ivrosset.h"
#include "Jastrell.h"
#include "Nambrigg.h"

#include <memory>

// The member table is built from m_description, the object's own copy, so the caller's description
// need not outlive the constructor. The lambdas hold a plain this pointer and are valid only while
// the object lives.
TOutsideStandIn::TOutsideStandIn(const Description &description)
    : m_description(description)
{
    // The lambdas capture the name as the description spells it, and the setter stores that
    // spelling as the key.
    for (const QString &name : m_description.properties) {
        members().property(
            name, [this, name] { return value(name); },
            [this, name](const QVariant &value) {
                // An entry that exists is overwritten in place, so a name has at most one entry
                // and keeps the position of its first assignment. Setting IniFile, then Product,
                // then IniFile again leaves two entries, with IniFile still first.
                for (auto &entry : m_values) {
                    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                        entry.second = value;
                        return;
                    }
                }
                m_values.append({name, value});
            });
    }
    // The caller gets an empty QVariant back and finds its arguments unchanged, because showWindow
    // takes them as const.
    for (const QString &name : m_description.windowMethods) {
        members().method(name, [this, name](QVariantList &args) {
            showWindow(name, args);
            return QVariant();
        });
    }
    // These succeed without a box, so a caller that brackets RunVisio with OpenDatabase and
    // CloseDatabase causes one message, not three.
    for (const QString &name : m_description.quietMethods)
        members().method(name, [] {});
}

// A property never set and a name not in the description look the same here: both give an invalid
// QVariant, which reads as false or as an empty string. The purposes below rely on that and do not
// test for a missing value.
QVariant TOutsideStandIn::value(const QString &name) const
{
    for (const auto &[key, value] : m_values) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString TOutsideStandIn::WindowText(const QString &method, const QVariantList &args) const
{
    // The purpose is optional, and calling an empty std::function would throw, hence the test
    // first. It receives this object so that it can read the values set so far.
    QString purpose = m_description.purpose ? m_description.purpose(method, args, *this) : QString();
    if (purpose.isEmpty())
        purpose = QStringLiteral("It would have opened its own window here.");
    // Both texts go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a %2 inside the title would be taken for a marker.
    return QStringLiteral("%1 is a separate component that is not installed on this computer.\n\n%2\n\nNothing has been changed.")
        .arg(m_description.title, purpose);
}

void TOutsideStandIn::showWindow(const QString &method, const QVariantList &args)
{
    // The caption names the component: "The report designer" gives "Report designer".
    QString caption = m_description.title;
    // The length test keeps a title of just "The " whole, since no letter would follow to raise.
    // "The mail merge component" gives "M" from position 4 and "ail merge component" from position
    // 5; "User and security administration" has no article and stays as it is.
    if (caption.startsWith(QLatin1String("The "), Qt::CaseInsensitive) && caption.size() > 4)
        caption = caption.mid(4, 1).toUpper() + caption.mid(5);
    DialogService::instance().messageBox(caption, WindowText(method, args), DialogService::Information, DialogService::Ok);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The entries are filled by position: one without quiet methods still needs its empty
// braces before the purpose, or the purpose would land in the wrong field.
const QList<TOutsideStandIn::Description> &OutsideStandInDescriptions()
{
    // Lets an entry list its names as plain literals. They are read as Latin-1, so a name with
    // characters beyond that set would come out wrong.
    auto list = [](std::initializer_list<const char *> names) {
        QStringList result;
        for (const char *name : names)
            result << QString::fromLatin1(name);
        return result;
    };
    // Each purpose says what the component would have done for the user.
    const auto says = [](const QString &text) {
        // The text is captured by value because the returned function outlives the argument. It
        // ignores the call's details and suits components whose sentence does not vary.
        return TOutsideStandIn::Purpose([text](const QString &, const QVariantList &, const TOutsideStandIn &) { return text; });
    };
    static const QList<TOutsideStandIn::Description> descriptions = {
        {QStringLiteral("Quenmar.PurgeObject"), QStringLiteral("The data purge tool"), list({"IniFile", "Product", "DatabaseType"}),
         list({"LoadPurge"}), {},
         says(QStringLiteral("It would have let you remove old records, such as those of former employees, from the "
                             "employee database."))},
        {QStringLiteral("Tessorin.TReporter"), QStringLiteral("The report designer"),
         list({"IniFile", "AppTitle", "AllowGraph", "UserCode", "reportdirectory"}), list({"wpShowReportList", "wpDisplayReport"}), {},
         [](const QString &method, const QVariantList &args, const TOutsideStandIn &c) {
             // The report is argument 0 and the employee argument 2. QList::value gives an invalid
             // QVariant when the list is shorter, so a missing argument leaves a gap in the
             // sentence and does not cause an index error.
             if (method.compare(QLatin1String("wpDisplayReport"), Qt::CaseInsensitive) == 0)
                 return QStringLiteral("It would have shown the report %1 for the employee %2.")
                     .arg(args.value(0).toString(), args.value(2).toString());
             // If AllowGraph was never set, this is false and the sentence leaves out graphs.
             return c.value(QStringLiteral("AllowGraph")).toBool()
                        ? QStringLiteral("It would have listed the saved reports and graphs, so that you could run, print or change one.")
                        : QStringLiteral("It would have listed the saved reports, so that you could run, print or change one.");
         }},
        {QStringLiteral("Tessorin.GraphWizard"), QStringLiteral("The graph designer"), list({"IniFile", "AppName"}), list({"LoadChartWizard"}),
         {}, says(QStringLiteral("It would have led you step by step through making a new graph of the employee records."))},
        {QStringLiteral("Tessorin.TRepWizard"), QStringLiteral("The report designer"), list({"IniFile", "AppTitle", "DatabaseType"}),
         list({"wpShowReportWizard"}), {},
         says(QStringLiteral("It would have led you step by step through making a new report on the employee records."))},
        {QStringLiteral("Brolleck.BrolleckObject"), QStringLiteral("The mail merge component"),
         list({"IniFile", "Product", "MasterTable", "DatabaseType", "RefNumber"}), list({"ShowTemplateList", "CreateNewTemplate"}), {},
         [](const QString &method, const QVariantList &args, const TOutsideStandIn &) {
             // ShowTemplateList, the other window method, falls through to the text below, where
             // argument 0 is read as the staff number.
             if (method.compare(QLatin1String("CreateNewTemplate"), Qt::CaseInsensitive) == 0)
                 return QStringLiteral("It would have opened a new letter template for you to write.");
             // Trimming makes a number of blanks count as none, which drops the bracketed part. "
             // E7 " gives "(the current employee is number E7)".
             const QString staffNo = args.value(0).toString().trimmed();
             // The brackets around the conditional are needed: + binds tighter than ?:, so without
             // them the whole sum to its left would become the condition.
             return QStringLiteral("It would have listed the letter templates, so that you could fill one with an employee's "
                                   "details and print it")
                    + (staffNo.isEmpty() ? QString() : QStringLiteral(" (the current employee is number %1)").arg(staffNo))
                    + QLatin1Char('.');
         }},
        {QStringLiteral("Kallidor.KallidorExportObject"), QStringLiteral("The import and export component"),
         list({"IniFile", "KeyField", "DatabaseType", "IsImport", "Product"}), list({"LoadImportExport"}), {},
         [](const QString &, const QVariantList &, const TOutsideStandIn &c) {
             // IsImport must be set before LoadImportExport; left unset it reads as false and
             // gives the export sentence.
             return c.value(QStringLiteral("IsImport")).toBool()
                        ? QStringLiteral("It would have read employee records from a file, such as a spreadsheet, into the employee "
                                         "database.")
                        : QStringLiteral("It would have written employee records from the employee database to a file, such as a "
                                         "spreadsheet.");
         }},
        {QStringLiteral("Halvric.ContactUsObject"), QStringLiteral("The contact form"), list({"IniFile"}), list({"LoadContactUsForm"}), {},
         says(QStringLiteral("It would have let you send a message to Pelmora's support team."))},
        {QStringLiteral("Sarnov.SarnovListObject"), QStringLiteral("The organisation chart list"), {}, list({"wpShowOrgList"}), {},
         says(QStringLiteral("It would have shown the organisation as a list of managers and the people who report to them."))},
        {QStringLiteral("Orvandel.Organization"), QStringLiteral("The organisation chart"), list({"StaffNo", "IniFile", "Product", "DBType"}),
         list({"RunVisio"}), list({"OpenDatabase", "CloseDatabase"}),
         [](const QString &, const QVariantList &, const TOutsideStandIn &c) {
             // Here the staff number comes from the StaffNo property, not from the arguments of
             // RunVisio as in the mail merge entry.
             const QString staffNo = c.value(QStringLiteral("StaffNo")).toString().trimmed();
             return QStringLiteral("It would have drawn the organisation chart in a drawing program")
                    + (staffNo.isEmpty() ? QString() : QStringLiteral(", starting from employee number %1").arg(staffNo))
                    + QLatin1Char('.');
         }},
        {QStringLiteral("Halvern.HalvernObj"), QStringLiteral("User and security administration"),
         list({"Product", "IniFile", "MasterTable", "MainTblFld1", "MainTblFld2", "DbListType"}), list({"LoadSecurityForm"}), {},
         says(QStringLiteral("It would have let you add users, set their passwords and choose which screens and functions "
                             "each of them may use."))},
        {QStringLiteral("Dobrennic.Dobrennic"), QStringLiteral("The employee scheme wizard"), list({"Addemployee"}), list({"view"}), {},
         says(QStringLiteral("It would have let you change the holiday and absence schemes that employees belong to."))},
    };
    return descriptions;
}

void RegisterOutsideStandIns()
{
    // Each factory keeps its own copy of the description and makes a new object per call, so
    // values set on one object do not appear in another.
    for (const TOutsideStandIn::Description &description : OutsideStandInDescriptions())
        automation::registerFactory(description.progId, [description] { return std::make_shared<TOutsideStandIn>(description); });
    // These components have their own registration functions and take nothing from the description
    // list, so a change to that list does not affect them.
    RegisterIvrossetStandIn();
    RegisterJastrellStandIn();
    RegisterNambriggStandIn();
    RegisterDBSyncTransferStandIn();
}
