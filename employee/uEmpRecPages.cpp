/*
 * Describes the employee record pages as a static table and holds the rules that differ from page
 * to page. The table is built once, and its form names are also the keys by which the rule
 * functions pick their branch, ignoring letter case. The rule functions read or write fields of a
 * row handed in by the caller: defaults go into a new row, checks and date parts belong to a save.
 * Two further functions change other stored rows of the same employee after a save, passing both
 * through one helper that writes the change and its log lines together.
 */
#include "uEmpRecPages.h"

#include "Clock.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "logfile.h"
#include "uSettings.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

using C = RecordControl;

// The values fill RecordField in its declared member order, so reordering that struct means
// changing this helper and `of` too. The field is always editable; a read-only one has to be
// written out in full, as the notes page does.
RecordField text(const char *field, const char *caption, const char *list = "", const char *title = "")
{
    return {QLatin1String(field), QLatin1String(caption), C::Text, QLatin1String(list), QLatin1String(title), {}, false};
}
// For controls without a pick list, which therefore stays empty here. `entries` matters for Fixed
// drop-downs; callers of the other controls leave it empty.
RecordField of(C control, const char *field, const char *caption, QStringList entries = {})
{
    return {QLatin1String(field), QLatin1String(caption), control, {}, {}, std::move(entries), false};
}
RecordField date(const char *field, const char *caption) { return of(C::Date, field, caption); }
RecordField memo(const char *field, const char *caption) { return of(C::Memo, field, caption); }
RecordField check(const char *field, const char *caption) { return of(C::Check, field, caption); }

// Turns literal pairs into columns. The column names need not match the page's fields: a list can
// show a column that cannot be edited, and a field can be left out of the list.
QList<RecordColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<RecordColumn> out;
    for (const auto &[field, title] : list)
        out.append({QLatin1String(field), QLatin1String(title)});
    return out;
}

// The entries are text, "1" to "10", because a Fixed drop-down takes strings.
// ShiftEmergencyPriorities works with the same value as a number.
QStringList priorities()
{
    QStringList out;
    for (int i = 1; i <= 10; ++i)
        out.append(QString::number(i));
    return out;
}

// Each append gives the members of RecordPage by position: class, form, caption, tag, module,
// query, fields, columns, first field and, where needed, the read-only flag. A changed form name
// must also be changed in the lower-case comparisons of the rule functions below, or the page
// silently loses its checks and defaults.
QList<RecordPage> buildPages()
{
    using M = RecordModule;
    QList<RecordPage> p;
    // LEMTS starts as "False" in a new row and is the column ClearStoredPayPaths resets in the
    // employee's other bank rows. AIBAN and ABIC can be edited but are not listed.
    p.append({"TfrmEmpBnk", "frmEmpBnk", "Employee Bank Details", 560, M::Details, "qryEmpBnk",
              {text("ANAME", "Bank Name"), text("ABRANCH", "Branch"), memo("AADDRESS", "Address"), text("ATYPE", "Account Type"),
               text("ACCOUNTNUMBER", "Account Number"), text("SORTCODE", "Sort Code"), check("LEMTS", "Pay Path"),
               text("AIBAN", "IBAN"), text("ABIC", "BIC")},
              columns({{"ANAME", "Bank Name"}, {"ABRANCH", "Branch"}, {"ATYPE", "Account Type"}, {"ACCOUNTNUMBER", "Account Number"},
                       {"SORTCODE", "Sort Code"}, {"AADDRESS", "Address"}}),
              "ANAME"});
    // IPRIORITY is the number ShiftEmergencyPriorities keeps apart between contacts. It can be
    // edited here but does not appear in the list.
    p.append({"TfrmEmpEct", "frmEmpEct", "Employee Emergency Contacts", 580, M::Details, "qryEmpEct",
              {text("ANAME", "Name"), text("RELATIONSHIP", "Relationship", "Relationship", "Relationship List"),
               memo("AADDRESS", "Address"), text("DAYTELEPHONE", "Day Telephone"), text("EVENINGTELEPHONE", "Evening Telephone"),
               text("BLOODTYPE", "Blood Type", "BloodType", "Blood Type List"), of(C::Fixed, "IPRIORITY", "Priority", priorities())},
              columns({{"ANAME", "Name"}, {"RELATIONSHIP", "Relationship"}, {"EVENINGTELEPHONE", "Evening Telephone"},
                       {"DAYTELEPHONE", "Day Telephone"}, {"BLOODTYPE", "Blood Type"}, {"AADDRESS", "Address"}}),
              "ANAME"});
    // DFrom does three jobs: it defaults to today, it is the lower limit for DTo, and it is the
    // source of the stored day, month and year parts.
    p.append({"TfrmEmpBnf", "frmEmpBnf", "Employee Benefit Details", 690, M::History, "qryEmpBnf",
              {date("DFrom", "Date From"), date("DTo", "Date To"), text("AType", "Benefit", "BenefitType", "Benefit List"),
               text("ABenefitType", "Benefit Type", "BenefitSubType", "Benefit Type List"), text("NValue", "Value"),
               text("P11D", "P11D Value"), of(C::Currency, "ACurrency", "Currency"), text("AMembershipNo", "Membership No."),
               text("AUser1", "User Field"), memo("MNotes", "Notes")},
              columns({{"DFrom", ""}, {"DTo", ""}, {"ACurrency", ""}, {"AType", ""}, {"NValue", ""}, {"P11D", "P11D Value"}}),
              "DFrom"});
    // The captions say HSA while the fields are named HSEInformed and HSEInformedBy. The checks
    // and the row use the field names, so a caption can change without touching the rules.
    p.append({"TfrmEmpAcc", "frmEmpAcc", "Employee Accident Details", 660, M::History, "qryEmpAcc",
              {date("DateofAccident", "Date of Accident"), text("TimeofAccident", "Time of Accident"),
               text("TypeofAccident", "Type of Accident", "Accident Type", "Accident Type List"),
               text("TypeofInjury", "Type of Injury", "Injury Type", "Injury Type List"), text("DaysLost", "Days Lost"),
               text("ALocation", "Location"), date("AccidentBookUpdated", "Accident Book Updated"),
               text("BookUpdatedBy", "Book Updated By"), date("HSEInformed", "HSA Informed"), text("HSEInformedBy", "HSA Informed By"),
               text("Witnesses", "Witnesses"), text("FollowUp", "Follow Up"), memo("MNotes", "Notes")},
              columns({{"DateofAccident", "Date of Accident"}, {"DaysLost", "Days Lost"}, {"ALocation", ""},
                       {"BookUpdatedBy", "Accident Book Updated By"}, {"HSEInformedBy", "HSA Informed By"}, {"WITNESSES", ""},
                       {"TypeofAccident", "Type of Accident"}, {"TypeofInjury", "Type of Injury"}}),
              "DateofAccident"});
    // Shares its defaults with the benefits page, today in DFrom and the default currency, but
    // gets no date parts.
    p.append({"TfrmEmpEmp", "frmEmpEmp", "Employment History Details", 600, M::Details, "qryEmpEmp",
              {date("DFrom", "Date From"), date("DTo", "Date To"), text("JobTitle", "Job Title"),
               text("AReason", "Reason for Leaving"), text("ACompany", "Company Name"), memo("AAddress", "Address"),
               text("Experience", "Key Experience"), text("Salary", "Salary"), of(C::Currency, "ACurrency", "Currency")},
              columns({{"DFrom", "Date From"}, {"DTo", "Date To"}, {"JobTitle", "Job Title"}, {"AReason", "Reason for Leaving"},
                       {"ACompany", "Company Name"}, {"AAddress", "Address"}, {"Experience", "Key Experience"}, {"Salary", "Salary"},
                       {"ACurrency", ""}}),
              "DFrom"});
    p.append({"TfrmEmpSkl", "frmEmpSkl", "Employee Skills", 650, M::Details, "qryEmpSkl",
              {text("Category", "Category", "SkillCategory", "Skill Category List"), text("Skill", "Skill", "Skills", "Skill List"),
               text("Competency", "Competency", "Competency", "Competency List"), text("Years", "Years of Experience"),
               date("ExpiryDate", "Expiry Date"), date("LastUsed", "Last Used")},
              columns({{"Category", "Category"}, {"Skill", "Skill"}, {"ExpiryDate", ""}, {"Competency", "Competency"}, {"Years", "Years"}}),
              "Category"});
    p.append({"TfrmEmpPrv", "frmEmpPrv", "Employee Private Car", 630, M::Details, "qryEmpPrv",
              {text("AEmpReg", "Registration No."), text("AEmpMake", "Make", "Private Car Make", "Car Make List"),
               text("AEmpModel", "Model"), text("AEngineSize", "Engine Size"),
               text("AInsrAgcy", "Insurance Agency", "Insurance Agency", "Insurance Agency List"),
               date("DInsurRenwal", "Insurance Renewal Date"), date("DDrivingLicence", "Licence Renewal Date"),
               check("LProcdDrivingLic", "Licence Produced")},
              columns({{"AEmpReg", "Registration No."}, {"AEmpMake", "Make"}, {"AEmpModel", "Model"}, {"AEngineSize", "Engine Size"},
                       {"AInsrAgcy", "Insurance Agency"}, {"DInsurRenwal", "Insurance Renewal Date"},
                       {"DDrivingLicence", "Licence Renewal Date"}, {"LProcdDrivingLic", "Licence Produced"}}),
              "AEmpReg"});
    // DNextMedical is checked against DMedical before a save; neither date gets a default.
    p.append({"TfrmEmpMed", "frmEmpMed", "Employee Medical History", 750, M::History, "qryEmpMed",
              {date("DMedical", "Date of Medical"), text("AExaminer", "Examiner", "Examiner Type", "Examiner List"),
               text("ALocation", "Location", "Location List", "Location List"), text("AResult", "Result", "Result List", "Result List"),
               date("DNextMedical", "Date of Next Medical"), memo("MNotes", "Notes")},
              columns({{"DMedical", "Date of Medical"}, {"AExaminer", "Examiner"}, {"ALocation", "Location"}, {"AResult", "Result"},
                       {"DNextMedical", "Date of Next Medical"}, {"MNotes", "Notes"}}),
              "DMedical"});
    // StaffNo is listed without being one of the editable fields.
    p.append({"TfrmEmpUnr", "frmEmpUnr", "Employee Union Record", 790, M::History, "qryEmpUnr",
              {text("AUnionName", "Union Name", "Union Name", "Union Name List"), check("LShopSteward", "Shop Steward"),
               date("DJoined", "Date Joined"), memo("MNotes", "Notes")},
              columns({{"StaffNo", ""}, {"AUnionName", ""}, {"LShopSteward", ""}, {"DJoined", ""}, {"MNotes", ""}}), "AUnionName"});
    // The last two fields are written out in full because `text` and `date` cannot make a
    // read-only field. They show who edited the note and when, and are not in the list.
    p.append({"TfrmEmpNot", "frmEmpNot", "Employee Notes", 850, M::Tracking, "qryEmpNot",
              {date("DDATE", "Date"), text("ATYPE", "Type", "NoteType", "Note Types"), memo("MNOTES", "Notes"),
               text("FOLLOWUP", "Follow Up"), date("FOLLOWUPDATE", "Follow Up Date"),
               {QStringLiteral("AEDITEDBY"), QStringLiteral("Edited By"), C::Text, {}, {}, {}, true},
               {QStringLiteral("DEDITEDON"), QStringLiteral("Edited On"), C::Date, {}, {}, {}, true}},
              columns({{"DDate", ""}, {"AType", ""}, {"Followup", ""}, {"FollowupDate", ""}}), "DDATE"});
    // AEvent is mandatory: CheckRecordRow refuses a row in which it is missing or empty.
    p.append({"TfrmEmpCer", "frmEmpCer", "Employee Career History", 810, M::Tracking, "qryEmpCer",
              {date("DDate", "Date"), text("AEvent", "Event", "CareerEvent", "Career Event List"), text("NewValue", "New Value"),
               text("OldValue", "Old Value")},
              columns({{"DDate", ""}, {"AEvent", ""}, {"NewValue", "New Value"}, {"OldValue", "Old Value"}}), "DDate"});
    p.append({"TfrmEmpInd", "frmEmpInd", "Industrial Action History", 730, M::History, "qryEmpInd",
              {date("DDate", "Date"), text("ADuration", "Duration"), check("LUnofficial", "Unofficial"), memo("MNotes", "Notes")},
              columns({{"DDate", ""}, {"ADuration", ""}}), "DDate"});
    p.append({"TfrmEmpCor", "frmEmpCor", "Employee Correspondence Details", 830, M::Tracking, "qryEmpCor",
              {date("DDate", "Date"), text("ALetter", "Letter"), text("ADescription", "Description")},
              columns({{"DDate", ""}, {"ALetter", ""}, {"ADescription", ""}}), "DDate"});
    // EventDate is the reference for two checks, since neither ReleaseDate nor FollowUpDate may
    // come before it. ByWhom is picked from the employee list rather than typed from a pick list.
    p.append({"TfrmEmpDaG", "frmEmpDaG", "Employee Disciplinary & Grievance", 700, M::History, "qryEmpDaG",
              {date("EventDate", "Event Date"), text("AEvent", "Event", "DiscEvent", "Disciplinary Event List"),
               date("ReleaseDate", "Release Date"), check("LetterSent", "Letter Sent"), date("FollowUpDate", "Follow Up Date"),
               of(C::Employee, "ByWhom", "By Whom"), memo("MNotes", "Notes")},
              columns({{"EventDate", "Event Date"}, {"ReleaseDate", "Release Date"}, {"FollowUpDate", "Follow Up Date"},
                       {"AEvent", "Event"}, {"LetterSent", "Letter Sent"}, {"ByWhom", "By Whom"}, {"MNotes", ""}}),
              "EventDate"});
    // DDate defaults to today, and its year is copied to SYear by SetRecordDateParts.
    p.append({"TfrmEmpExt", "frmEmpExt", "Employee Exit Interview", 840, M::Tracking, "qryEmpExt",
              {date("DDate", "Interview Date"), text("AReason", "Reason for Leaving", "LeaveReason", "Reason for Leaving"),
               text("InterviewBy", "Interview By", "ExitInterview", "Exit Interviewers"),
               of(C::Fixed, "Reengage", "Re-engage", {QStringLiteral("Yes"), QStringLiteral("No")}), memo("MNotes", "Notes")},
              columns({{"DDate", ""}, {"AReason", ""}, {"InterviewBy", "Interview By"}, {"Reengage", "Re-engage"}, {"MNotes", ""}}),
              "DDate"});
    p.append({"TfrmEmpPro", "frmEmpPro", "Employee Professional Membership", 640, M::Details, "qryEmpPro",
              {text("AMember", "Member", "AMember", "Membership"), text("ALevel", "Level", "ALevel", "Membership Level"),
               date("DJoined", "Date Joined"), date("DRenewalDate", "Renewal Date"), text("NCost", "Cost"),
               memo("MDesc", "Description")},
              columns({{"AMember", "Member"}, {"ALevel", "Level"}, {"DJoined", "Date Joined"}}), "AMember"});
    p.append({"TfrmEmpVac", "frmEmpVac", "Employee Vaccination", 800, M::History, "qryEmpVac",
              {date("DDate", "Date"), text("AType", "Vaccination", "Vaccination", "Vaccination Type"),
               text("ALocation", "Location", "VacLocation", "Vaccination Location"), date("DRenDate", "Renewal Date"),
               memo("MComments", "Comments")},
              columns({{"DDate", ""}, {"AType", ""}, {"ALocation", ""}}), "DDate"});
    // The two columns starting with "lu" are only listed. The one key the user enters is
    // ASubStaffNo, which CheckRecordRow compares with the employee shown.
    p.append({"TfrmEmpSub", "frmEmpSub", "Subordinates", 861, M::Tracking, "qryEmpSub",
              {of(C::Employee, "ASubStaffNo", "Staff Number"), memo("MComments", "Comments")},
              columns({{"ASubStaffNo", "Staff Number"}, {"luSubName", "Post Name"}, {"luSubJobTitle", "Job Title"}}), "ASubStaffNo"});
    // The only page with the read-only flag set. It has no first field because there is no Add or
    // Edit to give the focus to, and its three fields are read-only as well.
    p.append({"TfrmEmpSup", "frmEmpSup", "Employee's Managers", 860, M::Tracking, "qryEmpSup",
              {{QStringLiteral("StaffNo"), QStringLiteral("Manager's Number"), C::Text, {}, {}, {}, true},
               {QStringLiteral("PostName"), QStringLiteral("Postname"), C::Text, {}, {}, {}, true},
               {QStringLiteral("JobTitle"), QStringLiteral("Job Title"), C::Text, {}, {}, {}, true}},
              columns({{"StaffNo", "Manager's Number"}, {"PostName", "Postname"}, {"JobTitle", "Job Title"}}), {}, true});
    // AReg is chosen from the company cars and must be filled in, as CheckRecordRow refuses a row
    // without it.
    p.append({"TfrmEmpCar", "frmEmpCar", "Company Car Use", 820, M::Tracking, "qryEmpCar",
              {of(C::Car, "AReg", "Registration"), date("DDate", "Date"), text("Miles", "Miles"),
               of(C::Fixed, "AType", "Use", {QStringLiteral("Business"), QStringLiteral("Personal")})},
              columns({{"AReg", ""}, {"DDate", ""}, {"Miles", ""}, {"AType", ""}}), "DDate"});
    p.append({"TfrmEmpFam", "frmEmpFam", "Employee Family Details", 610, M::Details, "qryEmpFam",
              {text("AName", "Name"), text("Relationship", "Relationship", "Relationship", "Relationship List"),
               date("DOB", "Date of Birth"), text("Comments", "Comments")},
              columns({{"AName", ""}, {"Relationship", ""}, {"DOB", "D. O. B."}, {"Comments", ""}}), "AName"});
    return p;
}

// An absent field and a null one both give an invalid QDate, so callers need a single isValid
// test. The time of day is dropped, which makes later comparisons work on whole days.
QDate dateOf(const Query &row, const char *field)
{
    const Field *f = row.findField(QLatin1String(field));
    return !f || f->isNull() ? QDate() : f->asDateTime().date();
}

// A set later date that is earlier than a set start date; empty dates never fail.
bool earlier(const Query &row, const char *later, const char *start)
{
    // The comparison is strict, so equal dates pass. With a start of 10 May, a later date of 9 May
    // gives true, while 10 May or an unset date gives false.
    const QDate a = dateOf(row, later);
    const QDate b = dateOf(row, start);
    return a.isValid() && b.isValid() && a < b;
}

// A field the row does not have is skipped without an error, so defaults and date parts can be set
// on a query that does not select every column.
void setIfPresent(Query &row, const char *field, const QVariant &value)
{
    if (Field *f = row.findField(QLatin1String(field)))
        f->setValue(value);
}

} } // namespace KESTRUM_UNITY_ID

// The list is built on the first call and kept until the program ends, so references and pointers
// into it stay valid. It is const because every caller shares the same list.
const QList<RecordPage> &EmployeeRecordPages()
{
    static const QList<RecordPage> pages = KESTRUM_UNITY_ID::buildPages();
    return pages;
}

// The result points into the shared list, so the caller must not delete it. Letter case is
// ignored, as in the rule functions: "FRMEMPBNK" finds the bank page.
const RecordPage *FindRecordPage(const QString &formName)
{
    for (const RecordPage &page : EmployeeRecordPages()) {
        if (page.formName.compare(formName, Qt::CaseInsensitive) == 0)
            return &page;
    }
    return nullptr;
}

// Stops at the first rule that fails, so a row with two faults reports one at a time, in the order
// written here. A form name without a rule passes.
std::optional<RecordCheckFailure> CheckRecordRow(const QString &formName, const Query &row, const QString &currentStaffNo)
{
    using KESTRUM_UNITY_ID::earlier;
    // The literals compared below must be entirely in lower case, or their branch never matches.
    const QString page = formName.toLower();
    // Number 191 with "DTo" gives message 191 with its heading and the focus on DTo; the text
    // stays empty.
    auto numbered = [](int number, const char *focus) {
        return RecordCheckFailure{number, false, {}, QLatin1String(focus)};
    };
    // The number 0 marks the failure as a literal text, which the caller has to show instead of a
    // numbered message.
    auto literal = [](const char *text, const char *focus) {
        return RecordCheckFailure{0, false, QLatin1String(text), QLatin1String(focus)};
    };
    if (page == QLatin1String("frmempbnf") && earlier(row, "DTo", "DFrom"))
        return numbered(191, "DTo");
    if (page == QLatin1String("frmempacc")) {
        // The accident book comes first: if both dates lie before the accident, the message is
        // about the book. Either date may be empty, since the book or the report can follow later.
        if (earlier(row, "AccidentBookUpdated", "DateOfAccident"))
            return literal("Date Updated may not be less than Date of Accident", "AccidentBookUpdated");
        if (earlier(row, "HSEInformed", "DateOfAccident"))
            return literal("Date Informed may not be less than Date of Accident", "HSEInformed");
    }
    if (page == QLatin1String("frmempemp") && earlier(row, "DTo", "DFrom"))
        return numbered(522, "");
    if (page == QLatin1String("frmempmed") && earlier(row, "DNextMedical", "DMedical"))
        return numbered(520, "DNextMedical");
    if (page == QLatin1String("frmempnot") && earlier(row, "FollowUpDate", "DDate"))
        return numbered(521, "FollowUpDate");
    if (page == QLatin1String("frmempcer")) {
        const Field *event = row.findField(QStringLiteral("AEvent"));
        if (!event || event->asString().isEmpty())
            return numbered(540, "");
    }
    // Both failures put the focus on EventDate, the date the other two are measured against, and
    // not on the date that came too early.
    if (page == QLatin1String("frmempdag")) {
        if (earlier(row, "ReleaseDate", "EventDate"))
            return numbered(538, "EventDate");
        if (earlier(row, "FollowUpDate", "EventDate"))
            return numbered(539, "EventDate");
    }
    if (page == QLatin1String("frmempvac") && earlier(row, "DRenDate", "DDate"))
        return literal("Date cannot be after renewal date", "");
    if (page == QLatin1String("frmempsub")) {
        const Field *sub = row.findField(QStringLiteral("ASubStaffNo"));
        // Exact text: the same number in other letter case is another key.
        if (sub && !sub->isNull() && sub->asString() == currentStaffNo)
            return literal("An employee cannot be assigned as his own subordinate", "");
    }
    // The one failure that sets textOnly, so message 541 appears without its heading. It names no
    // focus field.
    if (page == QLatin1String("frmempcar")) {
        const Field *reg = row.findField(QStringLiteral("AReg"));
        if (!reg || reg->isNull() || reg->asString().isEmpty())
            return RecordCheckFailure{541, true, {}, {}};
    }
    return std::nullopt;
}

void SetRecordDefaults(const QString &formName, Query &row, const QString &defaultCurrency)
{
    using KESTRUM_UNITY_ID::setIfPresent;
    const QString page = formName.toLower();
    // An invalid QTime with a valid date makes QDateTime use midnight, so the default carries no
    // time of day. The date comes from wallclock, like the moment in the change log.
    const QDateTime today(wallclock::today(), QTime());
    // Check boxes store the words "True" and "False", so an unticked box is set as text and not as
    // a bool.
    const QString no = QStringLiteral("False");
    if (page == QLatin1String("frmempbnk"))
        setIfPresent(row, "LEMTS", no);
    else if (page == QLatin1String("frmempbnf") || page == QLatin1String("frmempemp")) {
        setIfPresent(row, "DFrom", today);
        setIfPresent(row, "ACurrency", defaultCurrency);
    } else if (page == QLatin1String("frmempacc"))
        setIfPresent(row, "DateOfAccident", today);
    else if (page == QLatin1String("frmempunr"))
        setIfPresent(row, "LShopSteward", no);
    else if (page == QLatin1String("frmempnot") || page == QLatin1String("frmempcer") || page == QLatin1String("frmempcor")
             || page == QLatin1String("frmempext"))
        setIfPresent(row, "DDate", today);
    else if (page == QLatin1String("frmempind"))
        setIfPresent(row, "LUnofficial", no);
    else if (page == QLatin1String("frmempdag")) {
        setIfPresent(row, "EventDate", today);
        setIfPresent(row, "LetterSent", no);
    }
}

// QLocale numbers weekdays from 1 for Monday to 7 for Sunday, as dayOfWeek does. An invalid date
// gives 0, for which the name is empty. The name follows the system's language, so stored names
// can differ between computers.
QString ShortDayName(const QDate &date)
{
    return QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

// Meant to run once the row holds its final date, because the parts are copies that do not follow
// a later change of it.
void SetRecordDateParts(const QString &formName, Query &row)
{
    using KESTRUM_UNITY_ID::setIfPresent;
    const QString page = formName.toLower();
    try {
        // Benefits and accidents get the full set of parts from one source field. A null source
        // sends the other pages on to the exit interview branch, or to no work at all.
        const char *source = page == QLatin1String("frmempbnf") ? "DFrom" : page == QLatin1String("frmempacc") ? "DateOfAccident" : nullptr;
        if (source) {
            // A start of 5 March 2024 gives SDay 5, SMonth 3, SYear 2024 and, in an English
            // locale, "Tue" as DayName. Without a valid date the parts keep what they held.
            const QDate d = KESTRUM_UNITY_ID::dateOf(row, source);
            if (!d.isValid())
                return;
            setIfPresent(row, "SDay", d.day());
            setIfPresent(row, "DayName", ShortDayName(d));
            setIfPresent(row, "SMonth", d.month());
            setIfPresent(row, "SYear", d.year());
        } else if (page == QLatin1String("frmempext")) {
            const QDate d = KESTRUM_UNITY_ID::dateOf(row, "DDate");
            if (d.isValid())
                setIfPresent(row, "SYear", d.year());
        }
    } catch (const std::exception &) {
        // The parts serve reports only: the save goes on.
    }
}

namespace { namespace KESTRUM_UNITY_ID {

// Sets `column` of the rows of `table` that `where` finds to `setExpression`, in the log's write,
// each changed row leaving a modify line (screen `screen`) with its StaffNo, its key and the
// column's stored value and what `after` makes of it.
void UpdateRowsLogged(Database &employee, TLogFile &log, const QString &screen, const QString &table, const QString &keyColumn,
                      const QString &column, const QString &setExpression, const QString &where, const QVariantMap &params,
                      const std::function<QVariant(const QVariant &)> &after)
{
    // The select, the update and the log lines run inside one WriteLogged call, so the rows and
    // their log belong to the same write.
    log.WriteLogged(employee, [&] {
        // Must run before the update: it reads the old values, and an update can change the very
        // column `where` tests, as clearing LEMTS does, after which the rows would no longer be
        // found. `where` is added after arg, so its text is not searched for placeholders. Table
        // and column names are pasted into the statement, so callers pass literals, while values
        // go in as parameters.
        const ResultSet changed = employee.select(QStringLiteral("SELECT StaffNo, %1, %2 FROM %3").arg(keyColumn, column, table) + where, params);
        employee.execute(QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, column, setExpression) + where, params);
        // User, database and moment are read once, so the lines of one change carry the same time
        // and can be recognised as belonging together.
        const QString user = CurrentUserName();
        const QString database = GetCurrentDatabaseName();
        const QDateTime moment = wallclock::now();
        // StaffNo and the key are given the same value twice because they only identify the row.
        // The new value is computed by `after` rather than read back, so `after` must do in C++
        // exactly what `setExpression` does in SQL.
        for (const QVariantList &row : changed.rows)
            log.LogRow(ltModified, user, database, screen, table,
                       {{QStringLiteral("StaffNo"), row.value(0), row.value(0)},
                        {keyColumn, row.value(1), row.value(1)},
                        {column, row.value(2), after(row.value(2))}},
                       moment);
    });
}

} } // namespace KESTRUM_UNITY_ID

void ClearStoredPayPaths(Database &employee, TLogFile &log, const QString &staffNo, int savedKey)
{
    // Only rows whose flag is set, in any letter case, are matched, so rows already cleared get
    // neither an update nor a log line. savedKey keeps the row just saved out of it. Unlike the
    // priority shift, an error here reaches the caller.
    KESTRUM_UNITY_ID::UpdateRowsLogged(employee, log, QStringLiteral("frmEmpBnk"), QStringLiteral("Bank"), QStringLiteral("IKey"),
                                       QStringLiteral("LEMTS"), QStringLiteral("'False'"),
                                       QStringLiteral(" WHERE StaffNo = :staff AND IKey <> :ikey AND UPPER(LEMTS) = 'TRUE'"),
                                       {{QStringLiteral("staff"), staffNo}, {QStringLiteral("ikey"), savedKey}},
                                       [](const QVariant &) { return QVariant(QStringLiteral("False")); });
}

void ShiftEmergencyPriorities(Database &employee, TLogFile &log, const QString &staffNo, int savedKey, int priority)
{
    try {
        // Only a place another contact holds is made free: a save that takes a free place (an
        // edit of a contact's telephone, say) moves nobody, so places do not drift on each save.
        const QVariantMap taken{{QStringLiteral("staff"), staffNo}, {QStringLiteral("ikey"), savedKey}, {QStringLiteral("priority"), priority}};
        if (employee.scalar(QStringLiteral("SELECT COUNT(*) FROM Emergenc WHERE UPPER(StaffNo) = UPPER(:staff) AND IKEY <> :ikey "
                                           "AND IPRIORITY = :priority"),
                            taken)
                .toInt()
            == 0)
            return;
        // Every other contact from the given place on moves by one, gaps included. With others at
        // 1, 2 and 4 and a contact saved at 2, they become 1, 3 and 5. The saved contact is left
        // out by its key and keeps 2. The lambda repeats the + 1 of the statement for the log.
        KESTRUM_UNITY_ID::UpdateRowsLogged(
            employee, log, QStringLiteral("frmEmpEct"), QStringLiteral("Emergenc"), QStringLiteral("IKEY"), QStringLiteral("IPRIORITY"),
            QStringLiteral("IPRIORITY + 1"), QStringLiteral(" WHERE UPPER(StaffNo) = UPPER(:staff) AND IKEY <> :ikey AND IPRIORITY >= :priority"),
            {{QStringLiteral("staff"), staffNo}, {QStringLiteral("ikey"), savedKey}, {QStringLiteral("priority"), priority}},
            [](const QVariant &stored) { return QVariant(stored.toInt() + 1); });
    } catch (const std::exception &) {
        // The contact itself is saved; the order of the others is a convenience.
    }
}
