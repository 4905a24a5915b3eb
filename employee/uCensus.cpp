/*
 * Keeps an employee's post in a census database in step with the employee record, and fills
 * employee columns from a picked manager. RegisterCensusPost is the main path: it compares the
 * post held with the saved employee values, finds a matching post or has CreateCensusPost make
 * one, copies the old holder row to the history and moves the holder, all before one commit.
 * StoreJobNumber covers the employee side, writing a post number into the employee's own row.
 * EnsureCensusDatabase provides the database and tables these writes need, and the census switch
 * set up by RegisterSiteSwitches calls it when turned on.
 */
#include "uCensus.h"

#include "Aliases.h"
#include "Clock.h"
#include "EmployeeSchema.h"
#include "Paths.h"
#include "Schema.h"
#include "uSiteSwitches.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "dCensus.h"
#include "logfile.h"
#include "uConnect.h"
#include "uDBBrowser.h"
#include "uSettings.h"
#include "uStaffKey.h"
#include "uSysNo.h"

#include <QDateTime>

namespace census {

// The ini file is opened anew on each call, so a changed setting takes effect at the next read and
// callers hold only a snapshot.
Settings ReadSettings()
{
    const IniFile ini(GlobalIniFileName());
    Settings s;
    s.on = ini.readBool(QStringLiteral("Census"), QStringLiteral("IsOn"), false);
    s.mainField = ini.readString(QStringLiteral("Census"), QStringLiteral("MainFieldname"));
    // Passing the member's own default as the fallback keeps the defaults in one place, the
    // struct. JobNoField and WTEField have none and stay empty when not set, and has() treats an
    // empty name as a column the master lacks.
    s.groupField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("GroupField"), s.groupField);
    s.titleField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("TitleField"), s.titleField);
    s.jobNoField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("JobNoField"));
    s.wteField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("WTEField"));
    s.regionField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("RegionField"), s.regionField);
    s.contractField = ini.readString(QStringLiteral("JobModule"), QStringLiteral("ContractType"), s.contractField);
    s.reportMissing = ini.readBool(QStringLiteral("JobModule"), QStringLiteral("reportmissing"), true);
    s.padding = ini.readInteger(QStringLiteral("JobModule"), QStringLiteral("JobNoPadding"), 0);
    return s;
}

// The code is matched without regard to case, and when several rows match only the first is used.
// The `found` flag is what tells an unknown code from a job whose name is blank.
JobCode ReadJobCode(Database &census, const QString &code)
{
    const ResultSet rows = census.select(QStringLiteral("select AJOBNAME, AGROUPDESC, AGROUPCode from tccode where upper(ajobcode) = upper(:code)"),
                                         {{QStringLiteral("code"), code}});
    JobCode job;
    if (rows.isEmpty())
        return job;
    job.found = true;
    // The values are read by position, so these indexes must follow the column order of the select
    // above.
    job.name = rows.rows.first().value(0).toString();
    job.groupDesc = rows.rows.first().value(1).toString();
    job.groupCode = rows.rows.first().value(2).toString();
    return job;
}

// Reads every post and keeps the highest number found. With "9" and "10" stored and a padding of 4
// the answer is "0011"; with a padding of 0 it is "11", and an empty table gives 1. The number is
// not reserved: it counts as taken only once a post holding it is stored.
QString NextPostNumber(Database &census, int padding)
{
    // Post numbers are text: the largest is found by value, not by text order.
    qint64 highest = 0;
    for (const QVariantList &row : census.select(QStringLiteral("select APOSTNUMBER from TCPost")).rows) {
        // Only the digits count, so "A12" is read as 12. A text with no digits, or with too many
        // for 64 bits, fails the conversion and is left out of the maximum.
        QString digits;
        for (const QChar c : row.value(0).toString())
            if (c.isDigit())
                digits += c;
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        if (ok)
            highest = qMax(highest, value);
    }
    // The padding is a minimum width: a number with more digits than that is written in full.
    return QStringLiteral("%1").arg(highest + 1, padding, 10, QLatin1Char('0'));
}

QString CreateCensusPost(TdmCensus &module, TLogFile &log, const Settings &settings, const QString &code,
                         const QString &contractType, const QString &gender)
{
    Database &census = module.dbCensus;
    // The job is looked up before anything is opened or numbered, so an unknown code returns with
    // the module's query untouched.
    const JobCode job = ReadJobCode(census, code);
    if (!job.found)
        return QString();
    const QString number = NextPostNumber(census, settings.padding);
    Query &posts = module.qryModule;
    posts.close();
    posts.open();
    posts.append();
    posts.fieldByName(QStringLiteral("APostNumber")).setAsString(number);
    posts.fieldByName(QStringLiteral("AGroupCode")).setAsString(job.groupCode);
    posts.fieldByName(QStringLiteral("AGroupName")).setAsString(job.groupDesc);
    posts.fieldByName(QStringLiteral("AJobCode")).setAsString(code);
    posts.fieldByName(QStringLiteral("AJobName")).setAsString(job.name);
    posts.fieldByName(QStringLiteral("NWTE")).setValue(0);
    posts.fieldByName(QStringLiteral("AContractType")).setAsString(contractType);
    posts.fieldByName(QStringLiteral("AGender")).setAsString(gender);
    posts.fieldByName(QStringLiteral("AStatus")).setAsString(QStringLiteral("Active"));
    // A valid date with an empty time gives midnight, so the approval carries the day alone.
    posts.fieldByName(QStringLiteral("DApprovalDate")).setValue(QDateTime(wallclock::today(), QTime()));
    posts.post();
    log.ApplyAndLog(census, {&posts});
    posts.close();
    return number;
}

namespace {

// MasterValues is keyed by upper-case names while settings may spell a column in any case, hence
// the conversion. A column the master lacks gives an invalid value, which reads as empty text or
// as 0.
QVariant masterValue(const MasterValues &master, const QString &column)
{
    return master.value(column.toUpper());
}

// Separates a column that is absent from one that is present but blank. Callers compare and copy
// only present columns, so an unset setting never counts as a change.
bool has(const MasterValues &master, const QString &column)
{
    return !column.isEmpty() && master.contains(column.toUpper());
}

// Compares as text without outer blanks or case: "Permanent " equals "PERMANENT", and null equals
// an empty text.
bool differs(const QVariant &a, const QVariant &b)
{
    return a.toString().trimmed().toUpper() != b.toString().trimmed().toUpper();
}

// Compares by value, so the text "1.0" equals the number 1. Null and unreadable text both count as
// 0, and there is no tolerance for rounding.
bool differsNumber(const QVariant &a, const QVariant &b)
{
    return a.toDouble() != b.toDouble();
}

} // namespace

// Works in a fixed order: check the post held, find or make the new one, write the history, move
// the holder row, run the callback, commit. When the held post still fits, the default Result goes
// back, with Outcome::Unchanged and an empty postNumber, so a caller must look at the outcome
// before using the number.
Result RegisterCensusPost(TdmCensus &module, TLogFile &log, const Settings &settings, const QString &staffNo, const QString &code,
                          const MasterValues &master, const std::function<void(const QString &)> &storePostNumber)
{
    Database &census = module.dbCensus;
    Result result;
    const QString contract = masterValue(master, settings.contractField).toString();
    const QString gender = masterValue(master, QStringLiteral("Gender")).toString();

    // The post the employee holds now, and whether it still matches.
    const ResultSet staffRow = staffkey::Select(census, QStringLiteral("select APOSTNUMBER from TCStaff where {staff}"),
                                                {{QStringLiteral("s"), staffNo}}, QStringLiteral("astaffno"));
    if (!staffRow.isEmpty()) {
        const ResultSet post = census.select(QStringLiteral("select AJOBCODE, ACONTRACTTYPE, NWTE, AGENDER from TCPost where APOSTNUMBER = :p"),
                                             {{QStringLiteral("p"), staffRow.rows.first().value(0)}});
        // A holder row that names a post no longer stored counts as changed, so the employee is
        // given a post again.
        bool changed = post.isEmpty();
        if (!changed) {
            // The indexes follow the select above: job code, contract type, WTE, gender. The job
            // code is always compared; the other three only when the master has the column.
            const QVariantList &p = post.rows.first();
            changed = p.value(0).toString() != code
                      || (has(master, settings.contractField) && differs(contract, p.value(1)))
                      || (has(master, settings.wteField) && differsNumber(masterValue(master, settings.wteField), p.value(2)))
                      || (has(master, QStringLiteral("Gender")) && differs(gender, p.value(3)));
        }
        if (!changed)
            return result;
    }

    // Opened only once a change is certain, and before a post may be created, so that a new post,
    // the history row and the holder row stand or fall together.
    ChangeLogUnit unit(log, census);
    // When several posts fit, the order makes the choice repeatable. It is the order of text, in
    // which "10" comes before "9".
    const ResultSet match = census.select(QStringLiteral("select APOSTNUMBER from TCPost where upper(ajobcode) = upper(:code) "
                                                         "and upper(agender) = upper(:gender) and upper(ACONTRACTTYPE) = upper(:contract) "
                                                         "order by APOSTNUMBER"),
                                          {{QStringLiteral("code"), code}, {QStringLiteral("gender"), gender}, {QStringLiteral("contract"), contract}});
    QString postNumber;
    if (!match.isEmpty()) {
        postNumber = match.rows.first().value(0).toString();
    } else {
        // Set before the creation is tried, so it is true both for a post made here and for the
        // NoPost outcome. The reportMissing setting is not consulted here.
        result.missingReported = true;
        postNumber = CreateCensusPost(module, log, settings, code, contract, gender);
        if (postNumber.isEmpty()) {
            result.outcome = Outcome::NoPost;
            return result; // the unit ends without writes
        }
    }

    Query &staff = module.qryCStaff;
    staffkey::Open(staff, TdmCensus::CensusStaffSql(), staffNo, {}, QStringLiteral("astaffno"), QStringLiteral("empno"));
    // Taken once and used both as the end of the old post and as the start of the new one, so the
    // two periods meet without a gap or an overlap.
    const QDateTime now = wallclock::now();
    if (!staff.isEmpty()) {
        // The previous post goes to the history, ended now; the holder row moves to the new post.
        Query &history = module.qryCHistory;
        history.close();
        history.paramByName(QStringLiteral("PostNumber")).setAsString(staff.fieldByName(QStringLiteral("APOSTNUMBER")).asString().toUpper());
        history.open();
        history.append();
        history.fieldByName(QStringLiteral("IKEY")).setAsInteger(NextSystemNumber(QStringLiteral("iunique")));
        // These columns are copied while the holder row still shows the old post. The history must
        // therefore be written before staff.edit() and the assignments below, or it would record
        // the new post as the one that ended.
        for (const char *column : {"APOSTNUMBER", "ASURNAME", "AFORENAMES", "ASTAFFNO", "DSTARTDATE", "AJOBTITLE", "AEMPLOYEEUNIT",
                                   "NWTE", "AREGION"})
            history.fieldByName(QLatin1String(column)).setValue(staff.fieldByName(QLatin1String(column)).value());
        history.fieldByName(QStringLiteral("DENDDATE")).setValue(now);
        history.post();
        log.ApplyAndLog(census, {&history});
        history.close();
        staff.edit();
    } else {
        staff.append();
    }
    staff.fieldByName(QStringLiteral("APOSTNUMBER")).setAsString(postNumber);
    staff.fieldByName(QStringLiteral("ASTAFFNO")).setAsString(staffNo);
    staff.fieldByName(QStringLiteral("DSTARTDATE")).setValue(now);
    // A column the master lacks is skipped, not cleared: with no WTEField set, an existing holder
    // row keeps its NWTE. A column that is present but null is copied as it is.
    const auto copy = [&](const char *target, const QString &column) {
        if (has(master, column))
            staff.fieldByName(QLatin1String(target)).setValue(masterValue(master, column));
    };
    copy("AJOBTITLE", settings.titleField);
    copy("NWTE", settings.wteField);
    copy("ASURNAME", QStringLiteral("surname"));
    copy("AFORENAMES", QStringLiteral("forenames"));
    copy("AGENDER", QStringLiteral("Gender"));
    copy("AREGION", settings.regionField);
    staff.post();
    log.ApplyAndLog(census, {&staff});
    staff.close();
    // The unit is still open here and its log lines may still be waiting. A callback that calls
    // StoreJobNumber relies on that method to set those lines aside and put them back.
    if (storePostNumber)
        storePostNumber(postNumber);
    unit.commit();
    // Set only after the commit has returned, so Recorded is never reported for writes that did
    // not go through.
    result.outcome = Outcome::Recorded;
    result.postNumber = postNumber;
    return result;
}

void StoreJobNumber(TLogFile &log, Query &master, const QString &column, const QString &postNumber)
{
    // With no column to write or no row to write to, this returns quietly. The checks also guard
    // the fieldByName call below.
    if (column.isEmpty() || !master.active() || master.isEmpty() || !master.findField(column))
        return;
    Field &shown = master.fieldByName(column);
    // Null is tested separately so that a null column is not taken as already holding an empty
    // number.
    if (!shown.isNull() && shown.asString() == postNumber)
        return;
    Database *db = master.database();
    // Changes already waiting in this dataset would be written along with the number, or thrown
    // away by cancelUpdates() when the write fails, so the method refuses to start.
    if (!db || master.updatesPending())
        throw DbError(QStringLiteral("The job number column %1 cannot be written.").arg(column));
    // Written through the list's own row, as the save writes it: the row is found only while
    // the column still holds what this screen shows (a number another user stored since is
    // never overwritten), and afterwards the screen holds the row as stored, so that the next
    // write of the row (the service days, the next save) starts from it.
    // The census save's lines wait in the same buffer: this write journals only its own.
    const QStringList pending = log.Lines();
    log.ClearLines();
    // Clears first, because a failed write can leave its own lines behind, then adds the earlier
    // ones back in their old order. It has to run on both ways out, or the census save would lose
    // its journal lines.
    const auto restore = [&] {
        log.ClearLines();
        for (const QString &line : pending)
            log.AddLine(line);
    };
    try {
        master.edit();
        shown.setAsString(postNumber);
        master.post();
        // The other waiting lines were taken out above, so what is journalled with this write
        // belongs to the master row alone.
        log.ApplyAndLog(*db, {&master}, TLogFile::CancelFailedChanges);
    } catch (...) {
        // Refused: the screen shows the row as it was read, with nothing left waiting.
        if (master.state() == dsEdit)
            master.cancel();
        // The two steps cover different moments of failure: cancel() ends an edit that was not yet
        // posted, and cancelUpdates() drops a posted change that could not be stored.
        if (master.updatesPending())
            master.cancelUpdates();
        restore();
        throw;
    }
    restore();
}

ManagerSettings ReadManagerSettings()
{
    const IniFile ini(GlobalIniFileName());
    const QString s = QStringLiteral("Manager");
    ManagerSettings m;
    m.on = ini.readBool(s, QStringLiteral("IsOn"), false);
    m.update = ini.readString(s, QStringLiteral("Update"));
    m.updateFrom = ini.readString(s, QStringLiteral("Updatefrom"));
    m.field = ini.readString(s, QStringLiteral("Field"));
    m.field2 = ini.readString(s, QStringLiteral("Field2"));
    m.updateFrom1 = ini.readString(s, QStringLiteral("Updatefrom1"));
    m.field3 = ini.readString(s, QStringLiteral("Field3"));
    m.updateFrom2 = ini.readString(s, QStringLiteral("Updatefrom2"));
    m.caption = ini.readString(s, QStringLiteral("Componentcaption"));
    // Read as text so that a missing or unreadable entry can be told from a real 0: "0" stays 0,
    // while "", "abc" and "-5" all become -1, the mark for not set.
    const auto number = [&](const char *key) {
        bool ok = false;
        const int value = ini.readString(s, QLatin1String(key)).trimmed().toInt(&ok);
        return ok && value >= 0 ? value : -1;
    };
    m.left = number("Componentleft");
    m.top = number("Componenttop");
    m.width = number("Componentwidth");
    m.height = number("Componentheight");
    m.parent = ini.readString(s, QStringLiteral("ComponentParent")).trimmed();
    return m;
}

// The keys of the answer keep the spelling of the settings, not that of the master's columns. The
// four pairs are handled in turn, so if two settings name the same column in the same spelling,
// the later one wins.
QMap<QString, QString> ManagerValues(const ManagerSettings &settings, const QMap<QString, QVariant> &picked,
                                     const QString &firstTwoColumns, const QStringList &masterColumns)
{
    QMap<QString, QString> values;
    const auto masterHas = [&masterColumns](const QString &column) {
        return !column.isEmpty() && masterColumns.contains(column, Qt::CaseInsensitive);
    };
    // QMap looks keys up by exact case, so the picked row is searched one by one to find "StaffNo"
    // under "STAFFNO".
    const auto source = [&picked](const QString &column) {
        for (auto it = picked.cbegin(); it != picked.cend(); ++it)
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    };
    if (masterHas(settings.update))
        values.insert(settings.update, source(settings.updateFrom));
    if (masterHas(settings.field))
        values.insert(settings.field, firstTwoColumns);
    if (masterHas(settings.field2))
        values.insert(settings.field2, source(settings.updateFrom1));
    if (masterHas(settings.field3))
        values.insert(settings.field3, source(settings.updateFrom2));
    return values;
}

QString EnsureCensusDatabase()
{
    IniFile global(GlobalIniFileName());
    const QString jobModule = QStringLiteral("JobModule");
    QString location = global.readString(jobModule, QStringLiteral("database")).trimmed();
    // The site's own database type decides how the census database is made; with no entry it
    // counts as STANDARD.
    const bool standard = IniFile(QStringLiteral("Reraru.Ini"))
                              .readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD"))
                              .compare(QLatin1String("STANDARD"), Qt::CaseInsensitive)
                          == 0;
    if (location.isEmpty()) {
        // A server site's goes beside the site's other databases on its server.
        location = standard ? paths::withTrailingSeparator(GetGlobalSystemDirectory()) + QStringLiteral("census/")
                            : NewServerDatabaseLocation(QStringLiteral("census"));
        if (location.isEmpty())
            throw DbError(QStringLiteral("Name the census database on the server (Census database in Site Switches) before turning "
                                         "the census link on."));
    }
    // An embedded database needs its folder before it can be opened. That is why this runs ahead
    // of the connection, while a server database is made only after an open has failed.
    if (standard) {
        QString why;
        if (!paths::createFolders(location, paths::SiteFolderMode, &why))
            throw DbError(QStringLiteral("Cannot create the census folder %1: %2").arg(location, why));
        Database::createStandardDatabase(location);
    }
    {
        // This connection is local to the block, so it is gone before the census module prepares
        // its own connection further down.
        Database db;
        db.setDatabaseName(aliases::KCensus());
        db.setDriverName(standard ? QStringLiteral("STANDARD") : QStringLiteral("INTRBASE"));
        db.setParams(TdmCensus::CensusConnectionParams(db.driverName(), location));
        db.setLoginPrompt(false);
        try {
            db.open();
        } catch (const DbError &openFailure) {
            // The embedded database was already prepared above, so a failure to open it has
            // another cause and goes to the caller unchanged.
            if (standard)
                throw;
            // Missing on the server: made as New Database makes a database there, by the site's
            // own database user, whose it then is.
            const ServerLogin login = CurrentServerLogin();
            try {
                Database::createFirebirdDatabase(location, login.user, login.password);
            } catch (const DbError &e) {
                // An open can fail for reasons other than a missing database, such as an
                // unreachable server, so the message carries both errors.
                throw DbError(QStringLiteral("The census database %1 could not be opened (%2) nor made (%3).")
                                  .arg(location, openFailure.message(), e.message()));
            }
            // Connects to the database just made, since the tables below need an open connection.
            // A failure here is raised as it is.
            db.open();
        }
        // The declared tables must be registered first, because createMissingTables is given only
        // the connection and the database's name.
        registerEmployeeSchema();
        createMissingTables(db, aliases::KCensus());
    }
    // Written once the database is there, so that the link never points at nothing.
    if (global.readString(jobModule, QStringLiteral("database")).trimmed().isEmpty())
        global.writeString(jobModule, QStringLiteral("database"), location);
    // The module may not exist yet when a switch is turned on, hence the test.
    if (dmCensus)
        dmCensus->PrepareCensusConnection();
    return location;
}

void RegisterSiteSwitches()
{
    using siteswitches::File;
    siteswitches::Register({QStringLiteral("Census"), QStringLiteral("Census job codes"),
                            QStringLiteral("Employee Details offers the census job codes in place of a field (Division unless "
                                           "named below), fills the job title and department from the code and records the "
                                           "post an employee holds. Turned on, the census database is made when missing."),
                            File::Global, QStringLiteral("Census"), QStringLiteral("IsOn"), [](bool on) {
                                if (!on)
                                    return;
                                IniFile global(GlobalIniFileName());
                                // The code field is given its default only when none is named, so
                                // turning the census off and on again keeps the site's choice.
                                if (global.readString(QStringLiteral("Census"), QStringLiteral("MainFieldname")).trimmed().isEmpty())
                                    global.writeString(QStringLiteral("Census"), QStringLiteral("MainFieldname"), QStringLiteral("Division"));
                                EnsureCensusDatabase();
                            }});
    siteswitches::Register({QStringLiteral("Manager"), QStringLiteral("Manager link"),
                            QStringLiteral("Employee Details shows a \"Manager\" button that picks a person from a linked employee "
                                           "database and copies that person's details into the fields named below."),
                            File::Global, QStringLiteral("Manager"), QStringLiteral("IsOn"), {}});
    const QString heading = QStringLiteral("Census and manager links");
    const struct
    {
        // The rows below are filled by position, so each must give name, caption, explanation,
        // section and key in this order. The texts are converted as Latin-1, so characters outside
        // that set would come out wrong.
        const char *name, *caption, *explanation, *section, *key;
    } texts[] = {
        {"CensusDatabase", "Census database:",
         "The folder (or, on a server site, the server database) of the census posts; empty: the folder \"census\" of the "
         "global folder, or on a server site census.fdb beside the site's databases, made when the census is turned on.",
         "JobModule", "database"},
        {"CensusField", "Field of the census job code:", "The employee field that holds the census job code (for example Division).",
         "Census", "MainFieldname"},
        {"CensusPostField", "Field of the post number:", "The employee field that receives the number of the post held; empty: none.",
         "JobModule", "JobNoField"},
        {"ManagerUpdate", "Field filled from the manager:", "The employee field that receives a column of the picked manager.",
         "Manager", "Update"},
        {"ManagerUpdateFrom", "Manager's column copied:", "The column of the picked manager copied into that field (for example StaffNo).",
         "Manager", "Updatefrom"},
        {"ManagerField", "Field of the manager's name:", "The employee field that receives the picked manager's number and name.",
         "Manager", "Field"},
    };
    for (const auto &t : texts)
        siteswitches::RegisterText({QLatin1String(t.name), QLatin1String(t.caption), QLatin1String(t.explanation), File::Global,
                                    QLatin1String(t.section), QLatin1String(t.key), heading});
}

} // namespace census
