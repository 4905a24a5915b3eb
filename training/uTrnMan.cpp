/*
 * Works out for each employee, required course and subject whether training is planned, done,
 * missing or expired, and turns the result into colours, buttons, progress and reports. The model
 * is filled in a fixed order: LoadCatalogue reads courses and job titles, Build crosses them with
 * the employees into rows of cells, and ComputeStatuses matches those cells with plan and history
 * rows. MandatoryReport reads only the finished cells, whereas ExpiredSubjectsReport queries the
 * history table itself and does not use the model.
 */
#include "uTrnMan.h"
#include "UnityId.h"

#include "Database.h"
#include "DataSetTypes.h"
#include "Field.h"
#include "Query.h"
#include "uTraining.h"

#include <QHash>

const QList<TrnLegendEntry> &TrnLegend()
{
    static const QList<TrnLegendEntry> legend{
        {TrnStatus::Planned, QStringLiteral("shpPlanning"), QStringLiteral("Planned"), 0x00FFFF},
        {TrnStatus::Complete, QStringLiteral("shpComplete"), QStringLiteral("Complete"), 0x00FF00},
        {TrnStatus::NoRecord, QStringLiteral("shpNotPresent"), QStringLiteral("No Record"), 0xFF7171},
        {TrnStatus::Expired, QStringLiteral("shpExpired"), QStringLiteral("Expired"), 0xFFFF00},
        {TrnStatus::PlanCom, QStringLiteral("shpPlanCom"), QStringLiteral("Planned but not yet Expired"), 0xFF00FF},
    };
    return legend;
}

QString TrnColourText(quint32 rgb)
{
    static const QList<QPair<quint32, QString>> named{
        {0x000000, QStringLiteral("clBlack")},  {0x800000, QStringLiteral("clMaroon")}, {0x008000, QStringLiteral("clGreen")},
        {0x808000, QStringLiteral("clOlive")},  {0x000080, QStringLiteral("clNavy")},   {0x800080, QStringLiteral("clPurple")},
        {0x008080, QStringLiteral("clTeal")},   {0x808080, QStringLiteral("clGray")},   {0xC0C0C0, QStringLiteral("clSilver")},
        {0xFF0000, QStringLiteral("clRed")},    {0x00FF00, QStringLiteral("clLime")},   {0xFFFF00, QStringLiteral("clYellow")},
        {0x0000FF, QStringLiteral("clBlue")},   {0xFF00FF, QStringLiteral("clFuchsia")}, {0x00FFFF, QStringLiteral("clAqua")},
        {0xFFFFFF, QStringLiteral("clWhite")},
    };
    // Bits above the low 24 are dropped first, so a value with an alpha byte such as 0xFFFF0000 is
    // still found as clRed.
    rgb &= 0xFFFFFF;
    for (const auto &[value, name] : named)
        if (value == rgb)
            return name;
    // A colour without a name is written with red and blue swapped and padded to eight hex digits:
    // 0xFF7171 becomes 0x7171FF and gives "$007171FF".
    const quint32 bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

// Each limit belongs to the lower band: 33 is red, 34 and 66 are yellow, 67 is green.
// ComputeStatuses cuts percentages down to whole numbers, so one subject done of three (33) shows
// red and two of three (66) yellow. The -1 of a course without subjects falls into red as well.
ProgressBand ProgressBandOf(int percent)
{
    if (percent <= 33)
        return ProgressBand::Red;
    if (percent <= 66)
        return ProgressBand::Yellow;
    return ProgressBand::Green;
}

TrnStatus DecideTrainingStatus(bool planFound, bool historyFound, const QDateTime &expiry, const QDateTime &now)
{
    // History without an expiry never runs out, and an expiry exactly equal to `now` still counts
    // as valid. An expiry held as the start of 10 March is therefore past at 09:00 that same day.
    const bool valid = historyFound && (expiry.isNull() || !(expiry < now));
    // A plan takes precedence: with expired history or none the answer is Planned, and the lapsed
    // history does not show in the status.
    if (planFound)
        return valid ? TrnStatus::PlanCom : TrnStatus::Planned;
    if (!historyFound)
        return TrnStatus::NoRecord;
    return valid ? TrnStatus::Complete : TrnStatus::Expired;
}

bool TrnStatusDone(TrnStatus status)
{
    return status == TrnStatus::PlanCom || status == TrnStatus::Complete;
}

TrnCellButtons TrnCellButtonsFor(TrnStatus status, bool subjectCell)
{
    TrnCellButtons b;
    // Cells that are not subjects keep the default button set whatever their status.
    if (!subjectCell)
        return b;
    switch (status) {
    case TrnStatus::Planned:
    case TrnStatus::PlanCom:
        b.complete = b.view = true;
        break;
    case TrnStatus::NoRecord:
        b.history = b.planner = true;
        break;
    case TrnStatus::Expired:
        b.editHistory = b.history = b.planner = b.view = true;
        break;
    case TrnStatus::Complete:
        b.editHistory = b.view = true;
        break;
    }
    return b;
}

// The position in this list is the `kind` that MandatoryReport and MandatoryReportShowsExpiry test
// by number, so a change of order here has to be made in both of them too.
QStringList MandatoryReportKinds()
{
    return {QStringLiteral("Planned Training Report"), QStringLiteral("Complete Training Report"),
            QStringLiteral("Missing Training Report"), QStringLiteral("Expired Training Report"),
            QStringLiteral("Planned but not yet Expired Report"), QStringLiteral("Missing & Expired Training Report")};
}

bool MandatoryReportShowsExpiry(int kind)
{
    return kind == 1 || kind == 3 || kind == 4;
}

QList<TrnReportRow> MandatoryReport(const TrnManModel &model, int kind, const QStringList *courses, const QStringList *subjects)
{
    struct Pass
    {
        TrnStatus status;
        bool expiry;
    };
    // Each pass collects one status over the whole model. Kind 5 has two, so all its expired rows
    // come before the missing ones instead of being mixed per employee. An unknown kind has no
    // pass and gives an empty report.
    QList<Pass> passes;
    switch (kind) {
    case 0: passes = {{TrnStatus::Planned, false}}; break;
    case 1: passes = {{TrnStatus::Complete, true}}; break;
    case 2: passes = {{TrnStatus::NoRecord, false}}; break;
    case 3: passes = {{TrnStatus::Expired, true}}; break;
    case 4: passes = {{TrnStatus::PlanCom, true}}; break;
    case 5: passes = {{TrnStatus::Expired, true}, {TrnStatus::NoRecord, false}}; break;
    default: break;
    }
    QList<TrnReportRow> report;
    for (const Pass &pass : std::as_const(passes)) {
        for (const TrnManRow &row : model.rows) {
            // A null list means no filter, while an empty list lets nothing through. The same
            // holds for `subjects` below.
            if (courses && !courses->contains(row.course, Qt::CaseInsensitive))
                continue;
            for (const TrnManCell &cell : row.cells) {
                if (cell.subject.isEmpty() || cell.status != pass.status)
                    continue;
                if (subjects && !subjects->contains(cell.subject, Qt::CaseInsensitive))
                    continue;
                report << TrnReportRow{row.staffNo, row.forenames, row.surname, row.jobTitle, row.course, cell.subject,
                                       pass.expiry ? cell.expiry : QDate()};
            }
        }
    }
    return report;
}

QList<TrnReportRow> ExpiredSubjectsReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                          const ExpiredReportOptions &options)
{
    // Holds pointers into `employees`, which stays unchanged for the whole call. History of staff
    // who are not in this list is dropped when the report is written.
    QHash<QString, const TrnManEmployee *> listed;
    for (const TrnManEmployee &employee : employees)
        listed.insert(employee.staffNo, &employee);
    const ResultSet history = employeeDb.select(QStringLiteral(
        "select StaffNo, ACourse, ASubject, DDate, ExpiryDate from Training order by StaffNo, ACourse, ASubject, DDate desc"));
    // The expiry column may arrive as a date or as a date with time; both are cut to the date, and
    // null gives an invalid one.
    const auto dateOf = [](const QVariant &v) {
        return v.isNull() ? QDate() : (v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date());
    };
    struct Group
    {
        QString staffNo, course, subject;
        QDate latestExpiry;
        bool latestSeen = false;
        bool expiresSince = false;
    };
    QList<Group> groups;
    for (int r = 0; r < history.rows.size(); ++r) {
        const QString staffNo = history.value(r, QStringLiteral("StaffNo")).toString().trimmed();
        const QString course = history.value(r, QStringLiteral("ACourse")).toString();
        const QString subject = history.value(r, QStringLiteral("ASubject")).toString();
        const QDate expiry = dateOf(history.value(r, QStringLiteral("ExpiryDate")));
        // Unlike the filters of MandatoryReport, these two compare letter case as well.
        if (options.subjects && !options.subjects->contains(subject))
            continue;
        if (options.courses && !options.courses->contains(course))
            continue;
        // A new group starts whenever staff number, course or subject differs from the row before.
        // This works only because the query sorts by those three; without that order one subject
        // would be split over several groups.
        if (groups.isEmpty() || groups.last().staffNo != staffNo || groups.last().course != course || groups.last().subject != subject)
            groups << Group{staffNo, course, subject, {}, false, false};
        Group &g = groups.last();
        if (!g.latestSeen) { // rows come latest DDATE first
            g.latestSeen = true;
            g.latestExpiry = expiry;
        }
        // Any row of the group can satisfy the `since` limit, not just the newest one. Without a
        // limit, one row with an expiry date is enough.
        if (expiry.isValid() && (options.since.isNull() || expiry > options.since))
            g.expiresSince = true;
    }
    QList<TrnReportRow> report;
    for (const Group &g : std::as_const(groups)) {
        const TrnManEmployee *employee = listed.value(g.staffNo);
        // The newest training decides whether the subject has expired. If it expires on 10 March
        // and the report runs on 10 March at 08:00, the subject is listed; if the newest row has
        // no expiry, the subject is left out even when older rows have lapsed.
        if (!employee || !g.expiresSince || !g.latestExpiry.isValid() || !(g.latestExpiry.startOfDay() < options.runAt))
            continue;
        report << TrnReportRow{g.staffNo, employee->forenames, employee->surname, employee->jobTitle, g.course, g.subject,
                               g.latestExpiry};
    }
    return report;
}

QStringList HistoryNames(Database &employeeDb, bool courses)
{
    const ResultSet names = employeeDb.select(courses ? QStringLiteral("select distinct ACourse from Training order by 1")
                                                      : QStringLiteral("select distinct ASubject from Training order by 1"));
    QStringList list;
    // Blank names are dropped, but the others keep any surrounding spaces, so they still equal the
    // stored text when used as an exact filter.
    for (const QVariantList &row : names.rows)
        if (!row.value(0).toString().trimmed().isEmpty())
            list << row.value(0).toString();
    return list;
}

void AddQuickHistoryRow(Query &history, const Query &subject, const QString &course, const QString &staffNo,
                        const QDate &date)
{
    history.append();
    try {
        history.fieldByName(QStringLiteral("STAFFNO")).setAsString(staffNo);
        // The date has to be set before the two calls below: the subject defaults derive the
        // expiry from DDATE, and the date parts are taken from it.
        history.fieldByName(QStringLiteral("DDATE")).setAsDate(date);
        history.fieldByName(QStringLiteral("ACOURSE")).setAsString(course);
        history.fieldByName(QStringLiteral("ASUBJECT")).setAsString(subject.fieldByName(QStringLiteral("ASUBJECT")).asString());
        ApplySubjectDefaults(history, TrainingRowKind::History, subject, AmountCopy::Exact);
        SetTrainingDateParts(history);
        history.post();
    } catch (...) {
        // A failure while filling or posting can leave the row half entered; cancelling returns
        // the dataset to browse state before the caller sees the error.
        if (history.state() != dsBrowse)
            history.cancel();
        throw;
    }
}

// Replaces the courses and job titles but leaves the rows and employees of an earlier Build in
// place, so Build has to run again afterwards.
void TrnManModel::LoadCatalogue(Database &vezoza)
{
    courses.clear();
    jobs.clear();
    const ResultSet crs = vezoza.select(QStringLiteral("select ICourseID, ACourse from tCmpTCrs order by ACourse"));
    const ResultSet subs =
        vezoza.select(QStringLiteral("select ICourseID, ASubject from tCmpTSub order by ICourseID, ASubject"));
    QHash<int, QStringList> subjectsOf;
    for (int r = 0; r < subs.rows.size(); ++r)
        subjectsOf[subs.value(r, QStringLiteral("ICourseID")).toInt()] << subs.value(r, QStringLiteral("ASubject")).toString();
    // A course with no subjects gets an empty list and is kept.
    for (int r = 0; r < crs.rows.size(); ++r)
        courses << TrnManCourse{crs.value(r, QStringLiteral("ACourse")).toString(),
                                subjectsOf.value(crs.value(r, QStringLiteral("ICourseID")).toInt())};

    const ResultSet job = vezoza.select(
        QStringLiteral("select j.AJobTitle, c.ACourse from tCmpTJob j, tCmpTCrs c where j.ICourseID = c.ICourseID "
                       "order by j.AJobTitle, c.ACourse"));
    for (int r = 0; r < job.rows.size(); ++r) {
        const QString title = job.value(r, QStringLiteral("AJobTitle")).toString();
        // Relies on the query's sort by title: rows with the same title follow each other and are
        // gathered into one job.
        if (jobs.isEmpty() || jobs.last().jobTitle != title)
            jobs << TrnManJob{title, {}};
        const QString course = job.value(r, QStringLiteral("ACourse")).toString();
        if (!course.isEmpty())
            jobs.last().courses << course;
    }
}

// The match is exact, letter case included. The pointer refers to an element of `courses` and is
// no longer usable once LoadCatalogue refills that list.
const TrnManCourse *TrnManModel::FindCourse(const QString &name) const
{
    for (const TrnManCourse &course : courses)
        if (course.name == name)
            return &course;
    return nullptr;
}

void TrnManModel::Build(const QList<TrnManEmployee> &list)
{
    employees.clear();
    rows.clear();
    static const QString all = QStringLiteral("<<ALL>>");
    // Works on a copy of each employee and empties its course and progress lists first, so
    // building again from an already filled list does not add the courses twice.
    for (TrnManEmployee employee : list) {
        employee.courses.clear();
        employee.progress.clear();
        for (const TrnManJob &job : std::as_const(jobs)) {
            // Job titles match exactly, letter case included.
            if (job.jobTitle != employee.jobTitle && job.jobTitle != all)
                continue;
            for (const QString &course : job.courses) {
                // The two lists run in parallel: the progress at an index belongs to the course at
                // the same index, so they must grow together.
                employee.courses << course;
                employee.progress << 0;
                if (const TrnManCourse *known = FindCourse(course)) {
                    // Progress -1 and status NoRecord are only starting values until
                    // ComputeStatuses has run.
                    TrnManRow row{employee.staffNo, employee.forenames, employee.surname, employee.jobTitle, course, {}, -1};
                    for (const QString &subject : known->subjects)
                        row.cells << TrnManCell{subject, TrnStatus::NoRecord, 0, {}};
                    rows << row;
                }
            }
        }
        employees << employee;
    }
}

namespace { namespace KESTRUM_UNITY_ID {

// Joins staff number and subject into one lookup key, ignoring case and outer spaces. The
// separator keeps pairs such as "1" + "2A" and "12" + "A" apart. The course is not part of the
// key, so one plan or history row counts for that subject under every course that lists it.
QString cellKey(const QVariant &staffNo, const QVariant &subject)
{
    return staffNo.toString().trimmed().toLower() + QChar(0x1F) + subject.toString().trimmed().toLower();
}

struct HistoryHit
{
    int key = 0;
    QDateTime expiry; // null: never expires
};

} } // namespace KESTRUM_UNITY_ID

void TrnManModel::ComputeStatuses(Database &employeeDb, const QDateTime &now)
{
    // One read of each table; cells then look their employee and subject up.
    QHash<QString, int> plans;
    const ResultSet plan = employeeDb.select(QStringLiteral("select StaffNo, ASubject, IKey from TEmpTpl order by IKey"));
    for (int r = 0; r < plan.rows.size(); ++r) {
        const QString key = KESTRUM_UNITY_ID::cellKey(plan.value(r, QStringLiteral("StaffNo")), plan.value(r, QStringLiteral("ASubject")));
        // Rows come in ascending IKey order, so of several plans for the same subject the one with
        // the lowest key is kept.
        if (!plans.contains(key))
            plans.insert(key, plan.value(r, QStringLiteral("IKey")).toInt());
    }
    // The history row that decides: one without expiry (it never expires), else the latest.
    QHash<QString, KESTRUM_UNITY_ID::HistoryHit> history;
    const ResultSet hist =
        employeeDb.select(QStringLiteral("select StaffNo, ASubject, ExpiryDate, IKey from Training order by IKey"));
    for (int r = 0; r < hist.rows.size(); ++r) {
        const QString key = KESTRUM_UNITY_ID::cellKey(hist.value(r, QStringLiteral("StaffNo")), hist.value(r, QStringLiteral("ASubject")));
        const QVariant raw = hist.value(r, QStringLiteral("ExpiryDate"));
        KESTRUM_UNITY_ID::HistoryHit hit{hist.value(r, QStringLiteral("IKey")).toInt(),
                       raw.isNull() ? QDateTime() : (raw.typeId() == QMetaType::QDate ? raw.toDate().startOfDay() : raw.toDateTime())};
        // Midnight values are rebuilt as the local start of their day, so expiries read as a date
        // and as a date with time compare alike.
        if (hit.expiry.isValid() && hit.expiry.time() == QTime(0, 0))
            hit.expiry = hit.expiry.date().startOfDay();
        const auto found = history.constFind(key);
        // The first row is taken as it is. A later one replaces it only if the stored row can
        // expire and the new one never does or expires later: expiries of 1 May, 1 March and none
        // end with the row without expiry, and nothing replaces that one. On equal expiries the
        // lower IKey stays.
        if (found == history.constEnd())
            history.insert(key, hit);
        else if (found->expiry.isValid() && (hit.expiry.isNull() || found->expiry < hit.expiry))
            history.insert(key, hit);
    }

    for (TrnManRow &row : rows) {
        int done = 0;
        for (TrnManCell &cell : row.cells) {
            const QString key = KESTRUM_UNITY_ID::cellKey(row.staffNo, cell.subject);
            const auto p = plans.constFind(key);
            const auto h = history.constFind(key);
            const bool planFound = p != plans.constEnd();
            const bool historyFound = h != history.constEnd();
            cell.status = DecideTrainingStatus(planFound, historyFound, historyFound ? h->expiry : QDateTime(), now);
            // The key belongs to the plan row when there is one, otherwise to the deciding history
            // row, and is 0 when neither exists. Code using it must look at the status to know
            // which table it refers to.
            cell.key = planFound ? *p : historyFound ? h->key : 0;
            cell.expiry = (!planFound && historyFound && h->expiry.isValid()) ? h->expiry.date() : QDate();
            if (TrnStatusDone(cell.status))
                ++done;
        }
        // Whole-number division rounds down, so 100 is reached only when every subject is done. A
        // course without subjects gets -1, which also avoids dividing by zero.
        row.progress = row.cells.isEmpty() ? -1 : int(done * 100 / row.cells.size());
    }

    for (TrnManEmployee &employee : employees) {
        for (int c = 0; c < employee.courses.size(); ++c) {
            employee.progress[c] = 0;
            for (const TrnManRow &row : std::as_const(rows)) {
                if (row.staffNo == employee.staffNo && row.course.compare(employee.courses.at(c), Qt::CaseInsensitive) == 0) {
                    // The -1 of a course without subjects becomes 0 here, and a course with no
                    // matching row keeps the 0 set above.
                    employee.progress[c] = qMax(0, row.progress);
                    break;
                }
            }
        }
    }
}
