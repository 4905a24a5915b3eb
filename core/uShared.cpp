/*
 * Keeps the employee register, biometric ids, pick lists, site files and program starts behind
 * free functions that look up their database or settings file on each call. Single-row register
 * writes go through one upsert, while the bulk version matches the rows itself. A biometric id
 * runs from staff number to free id to card number, and needs the employee's FINGERPRINT row to
 * exist beforehand. File writers fill a temporary file, commit it and then set the mode. The state
 * held here between calls is the set of replaceable hooks, so a hook affects only calls made after
 * it is installed.
 */
#include "uShared.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "Paths.h"
#include "RowWriter.h"
#include "UnityId.h"
#include "d_DBList.h"
#include "uBusyScope.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <stdexcept>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// The letters of the PPS check: position 0 is "W", then "A" to "V", then "Z".
const QString kPpsLetters = QStringLiteral("WABCDEFGHIJKLMNOPQRSTUVZ");

// Replaceable actions for the whole process. An empty starter or opener means the built-in way of
// starting is used; the busy hook is handed to BusyScope as it stands.
struct Hooks
{
    ProgramStarter starter;
    ShellOpener opener;
    BusyCursorHook busy;
};

// The static is built on the first call, so a hook can be installed even while other global
// objects are still being constructed.
Hooks &hooks()
{
    static Hooks hooks;
    return hooks;
}

// Answers with the numbers its callers test: 32 and above counts as started, so 33 is success
// while 2 and 5 are failures. The text is taken as one path and no arguments are split off it. The
// program's own folder becomes its working directory.
int startDetached(const QString &program)
{
    const QString path = paths::resolveCaseInsensitive(program);
    const QFileInfo info(path);
    if (!info.exists())
        return 2;
    return QProcess::startDetached(path, {}, info.absolutePath()) ? 33 : 5;
}

// Strict decimal reading: blanks around the number are accepted and "042" gives 42, but empty text
// or "4x" throws instead of quietly becoming 0.
int toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

// Updates the employee's t_HRLnk row; inserts it when no row was changed.
void upsertHrLink(const QString &staffNo, const QVariantMap &values)
{
    rows::upsert(RequireSystemDatabase(aliases::VezozaVU()), QStringLiteral("t_HRLnk"),
                 {{QStringLiteral("STAFFNO"), staffNo}}, values, rows::KeyMatch::IgnoreCase);
}

} } // namespace KESTRUM_UNITY_ID

// --- Employee register ---------------------------------------------------------------------

void RegisterHrLink(const QString &staffNo, const QString &name, const QString &foreNames, const QString &surname,
                    const QString &gender, const QDate &dateOfBirth)
{
    // A missing date of birth is passed as a null of type date, so the column is set to null and
    // an earlier date does not survive.
    KESTRUM_UNITY_ID::upsertHrLink(
        staffNo,
        {{QStringLiteral("AName"), name},
         {QStringLiteral("aDatabase"), GetCurrentDatabaseName()},
         {QStringLiteral("aForeNames"), foreNames},
         {QStringLiteral("aSurname"), surname},
         {QStringLiteral("AGender"), gender},
         {QStringLiteral("DDOB"), dateOfBirth.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(dateOfBirth)}});
}

void SetHrLinkDatabase(const QString &staffNo, const QString &databaseName)
{
    KESTRUM_UNITY_ID::upsertHrLink(staffNo, {{QStringLiteral("aDatabase"), databaseName}});
}

// Works in three steps: read which numbers have rows, sort the wanted ones into updates and
// inserts, then run both lists. Reading first replaces the update-then-insert attempt that the
// single version makes for each employee.
void SetHrLinkDatabases(const QStringList &staffNos, const QString &databaseName)
{
    // With nothing to do, neither the database nor a transaction is touched.
    if (staffNos.isEmpty())
        return;
    Database &db = RequireSystemDatabase(aliases::VezozaVU());
    TransactionGuard guard(db, TransactionGuard::JoinOpen);
    // The stored staff numbers of each wanted one, matched without case (several may match).
    QHash<QString, QStringList> stored;
    // Limits the parameters bound in one statement: 1200 staff numbers are read by three queries
    // of 500, 500 and 200.
    constexpr qsizetype block = 500;
    for (qsizetype from = 0; from < staffNos.size(); from += block) {
        QStringList marks;
        QVariantMap params;
        for (qsizetype i = from; i < std::min(from + block, staffNos.size()); ++i) {
            // Names restart at s0 in each block, matching the fresh parameter map, so no name goes
            // beyond s499.
            const QString name = QStringLiteral("s") + QString::number(i - from);
            marks << QLatin1Char(':') + name;
            params.insert(name, staffNos.at(i).toUpper());
        }
        // Grouped under the upper-case form but keeping the stored spelling: rows "ab12" and
        // "AB12" both land under "AB12".
        for (const QVariantList &row :
             db.select(QStringLiteral("SELECT STAFFNO FROM t_HRLnk WHERE upper(STAFFNO) IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), params)
                 .rows)
            stored[row.value(0).toString().toUpper()] << row.value(0).toString();
    }
    QList<QVariantMap> updates, inserts;
    QSet<QString> done;
    for (const QString &staffNo : staffNos) {
        const QString upper = staffNo.toUpper();
        // The same number given twice, or in two spellings, is handled once. Without this, "ab1"
        // and "AB1" with no stored row would both be queued as inserts, because the stored map is
        // not refreshed.
        if (done.contains(upper))
            continue;
        done.insert(upper);
        const auto it = stored.constFind(upper);
        if (it == stored.constEnd()) {
            inserts << QVariantMap{{QStringLiteral("s"), staffNo}, {QStringLiteral("d"), databaseName}};
            continue;
        }
        // The UPDATE compares STAFFNO exactly, so it has to be given each spelling found in the
        // table, not the caller's.
        for (const QString &key : it.value())
            updates << QVariantMap{{QStringLiteral("s"), key}, {QStringLiteral("d"), databaseName}};
    }
    db.executeEach(QStringLiteral("UPDATE t_HRLnk SET aDatabase = :d WHERE STAFFNO = :s"), updates);
    db.executeEach(QStringLiteral("INSERT INTO t_HRLnk (STAFFNO, aDatabase) VALUES (:s, :d)"), inserts);
    // Reached only when both lists have run; an exception on the way leaves the function without
    // committing.
    guard.commit();
}

bool HrLinkExists(const QString &staffNo)
{
    return RequireSystemDatabase(aliases::VezozaVU())
               .scalar(QStringLiteral("SELECT count(*) FROM t_HRLnk WHERE upper(STAFFNO) = upper(:s)"), {{QStringLiteral("s"), staffNo}})
               .toInt()
           > 0;
}

// Deletes every row whose number differs only in case; finding none is not an error.
void RemoveHrLink(const QString &staffNo)
{
    RequireSystemDatabase(aliases::VezozaVU())
        .execute(QStringLiteral("DELETE FROM t_HRLnk WHERE upper(STAFFNO) = upper(:s)"), {{QStringLiteral("s"), staffNo}});
}

void RenumberHrLink(const QString &oldStaffNo, const QString &newStaffNo, const QString &name)
{
    // The row is looked up by the old number while the values carry the new one, so the key column
    // itself is changed in place.
    KESTRUM_UNITY_ID::upsertHrLink(oldStaffNo, {{QStringLiteral("STAFFNO"), newStaffNo},
                                                {QStringLiteral("AName"), name},
                                                {QStringLiteral("aDatabase"), GetCurrentDatabaseName()}});
}

// --- Biometric ids -------------------------------------------------------------------------------

void AddFingerprintRecord(const QString &staffNo)
{
    RequireSystemDatabase(aliases::GlobalProd())
        .execute(QStringLiteral("INSERT INTO FINGERPRINT (STAFFNO) VALUES (:s)"), {{QStringLiteral("s"), staffNo}});
}

bool BioIdInUse(const QString &bioId)
{
    return RequireSystemDatabase(aliases::GlobalProd())
               .scalar(QStringLiteral("SELECT count(staffno) FROM fingerprint WHERE BioId = :id"), {{QStringLiteral("id"), bioId}})
               .toInt()
           > 0;
}

// The id fills the low 16 bits and the site code sits above them: site 2 with id 1 gives 131072 +
// 1 = 131073. An id must lie in 0 to 65535, or its bits would run into the site code.
qint64 CardNumberFor(int siteCode, int bioId)
{
    return (qint64(siteCode) << 16) | qint64(bioId);
}

QString CardNumberFromBioId(const QString &bioId)
{
    // The site code is read before the id is looked at, so a malformed setting throws even when
    // the id is out of range too.
    const int site = KESTRUM_UNITY_ID::toInt(IniFile(GlobalIniFileName()).readString(QStringLiteral("settings"), QStringLiteral("sitecode"),
                                                                          QStringLiteral("01")));
    const int id = KESTRUM_UNITY_ID::toInt(bioId);
    if (id < 0 || id > 65535) {
        dialogs::showMessage(QStringLiteral("ID number out of range, needs to be in range 0 -65535."));
        return {};
    }
    return QString::number(CardNumberFor(site, id));
}

// AddFingerprintRecord has to come first, as both statements here are updates and create no row.
QString AssignBiometricId(const QString &staffNo)
{
    try {
        bool isNumber = false;
        const qint64 number = staffNo.trimmed().toLongLong(&isNumber);
        // Pads short numbers and cuts long ones from the left: "42" gives "00042" and "1234567"
        // gives "34567". A staff number that is not numeric, such as "E102", starts at "00001".
        QString id = QString::number(isNumber ? number : 1).rightJustified(5, QLatin1Char('0'));
        id = id.right(5);
        int n = id.toInt();
        if (n > 65535) {
            id = QStringLiteral("0");
            n = 0;
        }
        // The ids in use, read once.
        QSet<QString> used;
        const ResultSet rows = RequireSystemDatabase(aliases::GlobalProd())
                                   .select(QStringLiteral("SELECT BioId FROM fingerprint WHERE BioId IS NOT NULL"));
        for (const QVariantList &row : rows.rows)
            used.insert(row.value(0).toString().trimmed());
        // Ids are compared as text, so each candidate is padded again before the next test: with
        // "00042" taken, "00043" is tried.
        while (used.contains(id)) {
            ++n;
            id = QString::number(n).rightJustified(5, QLatin1Char('0'));
        }
        Database &db = RequireSystemDatabase(aliases::GlobalProd());
        TransactionGuard transaction(db);
        db.execute(QStringLiteral("UPDATE fingerPrint SET bioid = :id WHERE staffno = :s"),
                   {{QStringLiteral("id"), id}, {QStringLiteral("s"), staffNo}});
        // The card number is worked out between the two updates. If the site code is not a number,
        // this throws before the commit and the caller gets an empty id.
        db.execute(QStringLiteral("UPDATE fingerPrint SET acardNum = :card WHERE staffno = :s"),
                   {{QStringLiteral("card"), CardNumberFromBioId(id)}, {QStringLiteral("s"), staffNo}});
        transaction.commit();
        return id;
    } catch (const std::exception &) {
        // The id is a convenience for the readers: a failure leaves the employee without one.
        return {};
    }
}

// --- Pick lists and dictionary --------------------------------------------------------------------

bool AddLookupEntry(const QString &listName, const QString &value)
{
    if (listName.isEmpty() || value.isEmpty())
        return false;
    Database &db = RequireSystemDatabase(aliases::VezozaVU());
    {
        // The inner block ends the busy state before the question is put, so the hourglass does
        // not stay on while the user decides.
        BusyScope busy(KESTRUM_UNITY_ID::hooks().busy);
        const int count = db.scalar(QStringLiteral("SELECT COUNT(AType) FROM LookUp\nWHERE AType = :type AND AEntry = :entry"),
                                    {{QStringLiteral("type"), listName}, {QStringLiteral("entry"), value}})
                              .toInt();
        if (count != 0)
            return false;
    }
    if (!AskNumberedQuestion(658))
        return false;
    BusyScope busy(KESTRUM_UNITY_ID::hooks().busy);
    db.execute(QStringLiteral("INSERT INTO LookUp (AType, AEntry)\nVALUES (:type, :entry)"),
               {{QStringLiteral("type"), listName}, {QStringLiteral("entry"), value}});
    return true;
}

// The reverse lookup of FieldCaption. A missing row and a stored null both come back as empty
// text.
QString FieldNameByCaption(const QString &caption, const QString &tableName)
{
    const QVariant name = RequireSystemDatabase(aliases::VezozaVU())
                              .scalar(QStringLiteral("SELECT fieldname FROM Label WHERE upper(caption) = upper(:caption)"
                                                     " AND upper(tablename) = upper(:tableName)"),
                                      {{QStringLiteral("caption"), caption}, {QStringLiteral("tableName"), tableName}});
    return name.isValid() ? name.toString() : QString();
}

QString FieldCaption(const QString &fieldName, const QString &tableName)
{
    const QVariant caption = RequireSystemDatabase(aliases::VezozaVU())
                                 .scalar(QStringLiteral("SELECT Caption FROM label WHERE upper(tablename) = upper(:tableName)"
                                                        " AND upper(fieldname) = upper(:fieldName)"),
                                         {{QStringLiteral("tableName"), tableName}, {QStringLiteral("fieldName"), fieldName}});
    return caption.isValid() ? caption.toString() : QString();
}

QString DatabaseLocationByName(Database &dbList, const QString &databaseName)
{
    const QVariant location = dbList.scalar(QStringLiteral("SELECT Location FROM DBList WHERE upper(Name) = :name"),
                                            {{QStringLiteral("name"), databaseName.toUpper()}});
    return location.isValid() ? location.toString() : QString();
}

QString DatabaseLocationByName(const QString &databaseName)
{
    // The list belongs to the local data module and may not exist yet, so both pointers are tested
    // before the dereference.
    if (!dmLocalDat || !dmLocalDat->dbsDbList)
        throw DbError(QStringLiteral("The database list is not open"));
    return DatabaseLocationByName(*dmLocalDat->dbsDbList, databaseName);
}

// --- Files ---------------------------------------------------------------------------------------

QString UniqueAttachmentPath(const QString &sourceFile)
{
    const QString folder = GetGlobalSystemDirectory() + QStringLiteral("Attach");
    CreateSiteFolder(folder);
    const QString fileName = QFileInfo(paths::normalise(sourceFile)).fileName();
    // Only the last dot starts the extension: "plan.v2.pdf" has ".pdf". A name without a dot has
    // none and is numbered at its end.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? fileName.mid(dot) : QString();
    QString base = fileName;
    if (!ext.isEmpty())
        base.remove(ext, Qt::CaseInsensitive);
    QString target = folder + QLatin1Char('/') + fileName;
    // The stem gives up a character for each digit, keeping stem and number within 8: when
    // "quarterly.pdf" is taken, "quarter0.pdf" is tried, and at N = 10 "quarte10.pdf". The path is
    // only chosen here; the copying is left to the caller.
    for (int n = 0; QFileInfo::exists(target); ++n) {
        const QString number = QString::number(n);
        target = folder + QLatin1Char('/') + base.left(qMax(0, 8 - int(number.size()))) + number + ext;
    }
    return target;
}

void CopyFileContents(const QString &sourceFile, const QString &targetFile)
{
    // Reading a live database outside SQLite would drop the locks the program holds on it.
    if (Database::isOpenDatabaseFile(sourceFile))
        throw DbError::openDatabaseFile(sourceFile);
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot open file \"%1\". %2").arg(sourceFile, source.errorString()));
    const QByteArray content = source.readAll();
    QSaveFile target(targetFile);
    // A short write counts as a failure like a failed open or commit. The old target is replaced
    // only by the commit, which is why it comes last.
    if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size() || !target.commit())
        throw DbError(QStringLiteral("Cannot create file \"%1\". %2").arg(targetFile, target.errorString()));
    SetSiteFileMode(targetFile);
}

void CreateSiteFolder(const QString &folder)
{
    QString why;
    if (!paths::createFolders(folder, paths::SiteFolderMode, &why))
        throw DbError(QStringLiteral("Cannot create the folder \"%1\". %2").arg(folder, why));
}

void SetSiteFileMode(const QString &file)
{
    // Only the mode bits of a file this user owns; a file of another user of the site keeps
    // the mode its owner gave it (it was made by this rule too).
    const QFileInfo info(file);
    // Changing the mode is normally the owner's right, so a missing file or another user's file is
    // passed over without an error.
    if (!info.exists() || info.ownerId() != ::geteuid())
        return;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup);
}

void WriteSiteFile(const QString &file, const QByteArray &content)
{
    // The folder must exist before the save file opens, because its temporary file is created
    // there too.
    CreateSiteFolder(QFileInfo(file).absolutePath());
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size() || !target.commit())
        throw DbError(QStringLiteral("Cannot create file \"%1\". %2").arg(file, target.errorString()));
    SetSiteFileMode(file);
}

QString CategoryColourName(const QString &category)
{
    // Trimming serves only the blank test; any other category is looked up exactly as given.
    const QString key = category.trimmed().isEmpty() ? QStringLiteral("%BLANK%") : category;
    return IniFile(GetGlobalSystemDirectory() + QStringLiteral("holcolor.ini"))
        .readString(QStringLiteral("Category"), key, QStringLiteral("clLime"));
}

// Checks a weighted sum modulo 23 against the letter in eighth place. Lower-case letters are
// accepted, and a wrong length is refused first, which keeps the fixed positions read below in
// range.
bool PpsNumberInvalid(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    const QString trimmed = s.trimmed();
    if (trimmed.size() < 8 || trimmed.size() > 9)
        return true;
    s = trimmed;
    int sum = 0;
    int weight = 8;
    // Seven digits take the weights 8 down to 2: 1234567 gives 8+14+18+20+20+18+14 = 112.
    for (int i = 0; i < 7; ++i) {
        if (s.at(i).isDigit() && s.at(i).unicode() < 128) {
            sum += weight * s.at(i).digitValue();
            --weight;
        }
    }
    if (s.size() == 9) {
        const QChar ninth = s.at(8).toUpper();
        // "W" stands at position 0 and would add nothing, so "1234567TW" is checked just like
        // "1234567T".
        if (ninth != QLatin1Char('W')) {
            const int k = int(KESTRUM_UNITY_ID::kPpsLetters.indexOf(ninth));
            // A ninth character outside the letter table is not a PPS number.
            if (k < 0)
                return true;
            sum += 9 * (ninth == QLatin1Char('Z') ? 1 : k);
        }
    }
    // The remainder is 0 to 22 and so always lies inside the table. For 1234567 the sum 112 leaves
    // 20, the letter "T"; a ninth "A" adds 9, and 121 leaves 6, so "1234567FA" passes.
    return KESTRUM_UNITY_ID::kPpsLetters.at(sum % 23) != s.at(7).toUpper();
}

// --- Outside programs and the shell -------------------------------------------------------------

void SetProgramStarter(ProgramStarter starter)
{
    KESTRUM_UNITY_ID::hooks().starter = std::move(starter);
}

// Common route for the two Run functions below, so an installed starter replaces both of their
// starts; it must keep to the same result numbers.
int StartProgram(const QString &program)
{
    return KESTRUM_UNITY_ID::hooks().starter ? KESTRUM_UNITY_ID::hooks().starter(program) : KESTRUM_UNITY_ID::startDetached(program);
}

void SetShellOpener(ShellOpener opener)
{
    KESTRUM_UNITY_ID::hooks().opener = std::move(opener);
}

bool OpenWithShell(const QString &pathOrUrl)
{
    if (KESTRUM_UNITY_ID::hooks().opener)
        return KESTRUM_UNITY_ID::hooks().opener(pathOrUrl);
    // True means only that xdg-open was started, not that it found a program for the document.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {pathOrUrl});
}

void SetBusyCursorHook(BusyCursorHook hook)
{
    KESTRUM_UNITY_ID::hooks().busy = std::move(hook);
}

// The result number appears in the message, so a missing file (2) can be told from one that would
// not run (5).
bool RunCentralProgram(const QString &command)
{
    const QString program = GetCentralProgramDirectory() + command;
    const int result = StartProgram(program);
    if (result >= 32)
        return true;
    DialogService::instance().messageBox(dialogs::productCaption(),
                                         MessageText(638) + QLatin1Char(' ') + QString::number(result) + MessageText(639)
                                             + QLatin1Char(' ') + program,
                                         DialogService::Information, DialogService::Ok);
    return false;
}

// False covers both the setting being off and a failed start; only the failed start shows a
// message.
bool RunExternalGlobalUpdate()
{
    const IniFile ini(GlobalIniFileName());
    if (!ini.readBool(QStringLiteral("General"), QStringLiteral("UseExternalGlobalUp"), false))
        return false;
    const QString program = GetGlobalSystemDirectory() + ini.readString(QStringLiteral("General"), QStringLiteral("GlobalUpProgram"));
    if (StartProgram(program) >= 32)
        return true;
    DialogService::instance().messageBox(dialogs::productCaption(), MessageHeading(813) + MessageText(813),
                                         DialogService::Information, DialogService::Ok);
    return false;
}
