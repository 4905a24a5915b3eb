#pragma once

#include "DataSetTypes.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>

class Database;
class Query;

// The change log: every change saved through a data-entry screen leaves one line in the
// daily audit file <global folder>audit/yyyymmdd.kol. Lines are buffered while a save is
// applied and written after its commit; lines of a save that fails are discarded.
//
// Audit file format: entries one after another, no separator. An entry is the length n of
// the line in bytes as "%6d" (not scrambled) followed by the n bytes of the line, each XORed
// with 0xD6 (the low byte of the key 0x02D6). Lines are 8-bit text: characters of Latin-1
// are written as their Latin-1 byte, any other character as "?" (as the Windows ANSI
// conversion wrote characters it had no byte for). A line longer than 999,999 bytes (the
// most the 6-character length field can hold) is cut to that length.

// The kind of a logged change.
enum TLogType { ltInserted = 0, ltModified = 1, ltDeleted = 2 };

class TLogFile;
class ChangeLogUnit;
using TLogLogged = std::function<void(TLogFile &sender, TLogType logType, const QString &tsUser,
                                      const QString &tsDatabase, Query &dataSet)>;

class TLogFile : public QObject
{
    Q_OBJECT
public:
    explicit TLogFile(QObject *parent = nullptr);
    ~TLogFile() override;

    // Full path of the audit file that entries are appended to.
    QString LogFileName() const { return m_logFileName; }
    void setLogFileName(const QString &fileName) { m_logFileName = fileName; }

    // Buffers one "RI", "RM" or "RD" line for the record of `dataSet` being applied (inside
    // its update handler), then fires OnLogged. Binary blob fields are left out. Column names
    // are spelled as the dataset's update table declares them (the same on every driver).
    // `stored` (a modified record: the row as it is stored now, column names in upper case)
    // gives the values of the columns this user did not change, which another user's save
    // may have changed since this user read the record.
    void LogRecord(TLogType kind, const QString &user, const QString &database, Query &dataSet, const QVariantMap &stored = {});

    // Refuses (DbError naming it, nothing written) when a dataset has changes but no change
    // log attached (AttachChangeLog or a data module's handler) and is not declared
    // unaudited (Query::setUnaudited).
    // Applies the cached updates of the datasets in one transaction on `database`, commits,
    // clears their caches and writes the buffered lines. The lines are committed with the
    // data (table AuditPending of `database`, created when missing) and written to the file
    // right after the commit, after the lines of earlier saves still waiting there, so a
    // save that is committed always gets its lines, in order, also when the program ends in
    // between (DeliverPendingAuditLines). When the audit file cannot be written (disk full,
    // read-only or missing folder), the save still counts as done: a warning box
    // (AuditJournalWarning) says that its lines wait in the journal for the next save or start. A dataset of another database
    // is applied in a transaction of its own connection, committed right after it.
    // On failure: `database` is rolled back, its lines are discarded, the dataset that was
    // being applied has its cached changes cancelled (when the commit itself failed, none is
    // cancelled) and the others keep theirs; datasets of other databases already committed
    // keep their changes and their lines are written. The error is raised again.
    // With KeepFailedChanges the dataset being applied keeps its cached changes as well, so
    // that a screen can stay in its edit with the user's changes (a save refused because
    // another user changed the record meanwhile must not lose what the user typed).
    enum FailedApply { CancelFailedChanges, KeepFailedChanges };
    void ApplyAndLog(Database &database, const QList<Query *> &dataSets, FailedApply onFailure = CancelFailedChanges);

    // Cancels the cached updates of each dataset, then empties the buffer.
    void CancelAndClear(const QList<Query *> &dataSets);

    // Buffers the line of a row written without a dataset (a bulk writer's prepared
    // statement): the same line LogRecord makes, of the given columns. For ltInserted and
    // ltDeleted only `value` (the row's value) is written. A batch passes its one moment.
    struct LoggedColumn
    {
        QString name;
        QVariant oldValue;
        QVariant value;
    };
    void LogRow(TLogType kind, const QString &user, const QString &database, const QString &owner, const QString &dataSet,
                const QList<LoggedColumn> &columns, const QDateTime &moment);

    // Runs `write`, statements run straight on `database` that buffer the lines of their rows
    // (LogRow, LogRowsUpdate), so that the lines are committed with the rows: inside the open
    // ChangeLogUnit of `database` when there is one, else in a unit of its own committed here
    // (on failure everything is rolled back, no line kept, and the error raised again; lines
    // buffered before the call stay buffered).
    // Raises DbError, writing nothing, when another transaction is open on `database` (its
    // commit would not carry the lines).
    void WriteLogged(Database &database, const std::function<void()> &write);

    // Buffers an "RM" line (LogRow, the current user and employee database) for every row of
    // `table` that the condition `where` (with `params`) selects, for an UPDATE about to set
    // the columns of `newValues` on those rows: the key columns with their value, then each
    // column of `newValues` with its stored and its new value. Run it inside the update's
    // transaction (WriteLogged), before the update. `databaseName` names the database in the
    // line (empty: the current employee database). The number of rows logged.
    int LogRowsUpdate(Database &database, const QString &owner, const QString &table, const QStringList &keys,
                      const QVariantMap &newValues, const QString &where, const QVariantMap &params,
                      const QString &databaseName = {});

    // Appends a ready-made line to the buffer.
    void AddLine(const QString &line);
    // Buffers "RT," + date and time + "," + user + "," + database + "," + text1 + "," + text2.
    void LogText(const QString &database, const QString &text1, const QString &text2, const QString &user);

    // Appends every buffered line, in order, to LogFileName. Each line leaves the buffer as
    // soon as it is written, so after a failed write the buffer holds only the lines not yet
    // written (the next flush does not write any line twice). Raises DbError.
    void FlushLog();
    // Empties the buffer without writing.
    void ClearLines();
    // The buffered lines, oldest first.
    QStringList Lines() const { return m_lines; }

    // Fired after LogRecord has buffered a line.
    TLogLogged OnLogged;

private:
    friend class ChangeLogUnit;
    // The head of the last line LogRow made, and what it was made of.
    struct RowHead
    {
        TLogType kind = ltInserted;
        QDate date;
        QTime time;
        QString user, database, owner, dataSet;
        QString text;
    };
    RowHead m_rowHead;
    QString m_logFileName;
    QStringList m_lines;
    ChangeLogUnit *m_unit = nullptr;
};

// One save of several steps that commits once. While a unit is open, ApplyAndLog on the
// unit's database (also when a routine the save calls runs it) applies inside the unit's
// transaction and leaves the commit, the clearing of the caches and the writing of the
// lines to the unit, so that a step can read through the same connection what the steps
// before it wrote. A unit that ends without commit() rolls everything back: no line is
// kept, and every dataset keeps its cached changes (the caller cancels what it recomputes).
// A failed apply inside the unit marks it for rollback, so a caller that swallows the error
// cannot commit half a save.
class ChangeLogUnit
{
public:
    ChangeLogUnit(TLogFile &log, Database &database);
    ~ChangeLogUnit();
    ChangeLogUnit(const ChangeLogUnit &) = delete;
    ChangeLogUnit &operator=(const ChangeLogUnit &) = delete;

    // Journals the lines, commits, clears the caches of every dataset applied and writes the
    // lines to the audit file. Raises DbError (everything rolled back) when the commit fails.
    void commit();
    Database &database() const { return m_database; }

private:
    friend class TLogFile;
    void apply(const QList<Query *> &dataSets);

    TLogFile &m_log;
    Database &m_database;
    QList<Query *> m_applied;
    bool m_done = false;
};

// While one is in scope, the change log's update handler (LogAndApplyUpdate) takes the user
// and employee database read when the scope began, and LogRecord each dataset's column names
// as worked out for its first line, rather than reading them again for every row: for a job
// that writes many rows through a dataset's handler in one transaction. Scopes nest.
class ChangeLogBulkScope
{
public:
    ChangeLogBulkScope();
    ~ChangeLogBulkScope();
    ChangeLogBulkScope(const ChangeLogBulkScope &) = delete;
    ChangeLogBulkScope &operator=(const ChangeLogBulkScope &) = delete;

    static ChangeLogBulkScope *current();
    const QString &user() const { return m_user; }
    const QString &database() const { return m_database; }
    // The quoted column names of a line of the dataset, in field order (made on first use).
    const QStringList &columnNames(const Query &dataSet);

private:
    QString m_user, m_database;
    QList<QPair<const Query *, QStringList>> m_columns;
    ChangeLogBulkScope *m_previous = nullptr;
};

// A column's name as its declared table spells it (any database); the name as given when the
// table or column is not declared. Lines name columns this way on every driver.
QString DeclaredColumnName(const QString &table, const QString &column);

// "dd/mm/yyyy,hh:mm:ss" of a moment, as the lines carry it.
QString LogDateTimeText(const QDateTime &moment);

// A value as the audit line writes it: text unchanged; numbers in decimal; dates
// "dd/mm/yyyy", followed by " hh:mm:ss" when the time is not midnight; true as "-1",
// false as "0"; null as empty text.
QString LogValueText(const QVariant &value);

// A text that contains a comma, enclosed in double quotes with every double quote inside it
// doubled; any other text unchanged.
QString QuoteLogValue(const QString &text);

// Every byte XORed with the low 8 bits of the key.
QByteArray ScrambleLogText(const QByteArray &text, quint16 key = 0x02D6);

// The 8-bit text of a line (Latin-1, "?" for other characters), cut to 999,999 bytes.
QByteArray AuditLineBytes(const QString &line);
// One complete entry: the "%6d" length field and the scrambled bytes.
QByteArray AuditEntryBytes(const QString &line);
// Appends the entries of the lines, in order, to `entries` (as AuditEntryBytes of each),
// building them in place.
void AppendAuditEntries(QByteArray &entries, const QStringList &lines);

// Writes the lines of saves on this database that were committed while their lines did not
// reach the audit file (the file could not be written, or a copy of the program ended in
// between), each batch exactly once, under the audit file's lock, in the order the saves
// committed; a batch that cannot be written holds back the later ones of its file. Does
// nothing when no save has used the journal there. Raises DbError (naming the file) when
// lines are left. ApplyAndLog runs it before and after each save, the start on the system
// databases, OpenEmployeeDatabase after connecting.
void DeliverPendingAuditLines(Database &db);

// The warning a save shows when it is done but its lines wait in the journal.
QString AuditJournalWarning(const QString &error);

// Makes the audit folder when it is missing, for its owner and the site's group
// (paths::SiteFolderMode) whatever the umask. Only the folder itself: when the global
// folder it lies in is missing, nothing is made and the first append names the file.
void CreateAuditFolder(const QString &folder);

// Appends one entry to the file, creating it when missing. The entry is written with one
// append while an exclusive lock on the file is held, so entries of several running copies
// never interleave; a failed write is taken back. Raises DbError naming the file.
void AppendAuditEntry(const QString &fileName, const QString &line);

// The clear-text lines of an audit file (or of its bytes), in order. Raises DbError when the
// file cannot be read or an entry is malformed or cut short (naming its byte offset).
QStringList ReadAuditFile(const QString &fileName);
QStringList ParseAuditEntries(const QByteArray &content);

// --- The data modules' shared update handler ----------------------------------------------
// For one cached change being applied: buffers its line in `log` (insert 0, modify 1,
// delete 2) with CurrentUserName() and the current employee database's name, then lets the
// dataset's update object write the change, and reports it applied.
UpdateAction LogAndApplyUpdate(TLogFile &log, Query &dataSet, UpdateKind kind);
// Sets `dataSet`'s onUpdateRecord to LogAndApplyUpdate with `log` (which must outlive it).
void AttachChangeLog(Query &dataSet, TLogFile &log);
