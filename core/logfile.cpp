#include "logfile.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "Paths.h"
#include "UnityId.h"
#include "UpdateSql.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// The most bytes the "%6d" length field can announce.
constexpr qsizetype kLogMaxLineBytes = 999999;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString kindPrefix(TLogType kind)
{
    switch (kind) {
    case ltInserted:
        return QStringLiteral("RI,");
    case ltModified:
        return QStringLiteral("RM,");
    case ltDeleted:
        return QStringLiteral("RD,");
    }
    return {};
}

// A file descriptor closed on every way out (closing also releases its lock).
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Appends a number of `width` digits, zero-padded.
void appendDigits(QString &text, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    text += QLatin1String(digits, width);
}

// "dd/MM/yyyy" of a date of the years 1 to 9999 (as QDate::toString spells them), without
// parsing the format for every value of a bulk write's lines.
bool appendDate(QString &text, const QDate &date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    appendDigits(text, date.day(), 2);
    text += QLatin1Char('/');
    appendDigits(text, date.month(), 2);
    text += QLatin1Char('/');
    appendDigits(text, date.year(), 4);
    return true;
}

// "hh:mm:ss" of a time.
void appendTime(QString &text, const QTime &time)
{
    appendDigits(text, time.hour(), 2);
    text += QLatin1Char(':');
    appendDigits(text, time.minute(), 2);
    text += QLatin1Char(':');
    appendDigits(text, time.second(), 2);
}

} } // namespace KESTRUM_UNITY_ID

// ---------------------------------------------------------------------------------------
// Unit routines

QString LogDateTimeText(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text;
    text.reserve(19);
    if (!time.isValid() || !KESTRUM_UNITY_ID::appendDate(text, date))
        return moment.toString(QStringLiteral("dd/MM/yyyy,hh:mm:ss"));
    text += QLatin1Char(',');
    KESTRUM_UNITY_ID::appendTime(text, time);
    return text;
}

QString LogValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text;
        if (!KESTRUM_UNITY_ID::appendDate(text, dt.date()))
            text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0)) {
            text += QLatin1Char(' ');
            if (dt.time().isValid())
                KESTRUM_UNITY_ID::appendTime(text, dt.time());
            else
                text += dt.time().toString(QStringLiteral("hh:mm:ss"));
        }
        return text;
    }
    case QMetaType::QDate: {
        QString text;
        if (!KESTRUM_UNITY_ID::appendDate(text, value.toDate()))
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return text;
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

QString QuoteLogValue(const QString &text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    QString doubled = text;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray ScrambleLogText(const QByteArray &text, quint16 key)
{
    const char k = char(key & 0xFF);
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text.at(i) ^ k);
    return out;
}

QByteArray AuditLineBytes(const QString &line)
{
    // toLatin1 writes "?" for every character outside Latin-1.
    QByteArray bytes = line.toLatin1();
    if (bytes.size() > KESTRUM_UNITY_ID::kLogMaxLineBytes)
        bytes.truncate(KESTRUM_UNITY_ID::kLogMaxLineBytes);
    return bytes;
}

QByteArray AuditEntryBytes(const QString &line)
{
    QByteArray entry;
    AppendAuditEntries(entry, {line});
    return entry;
}

void AppendAuditEntries(QByteArray &entries, const QStringList &lines)
{
    constexpr char key = char(0x02D6 & 0xFF);
    qsizetype size = entries.size();
    for (const QString &line : lines)
        size += 6 + qMin(line.size(), KESTRUM_UNITY_ID::kLogMaxLineBytes);
    qsizetype at = entries.size();
    entries.resize(size);
    char *out = entries.data();
    for (const QString &line : lines) {
        // A character outside Latin-1 is written as "?", as toLatin1 writes it.
        const qsizetype n = qMin(line.size(), KESTRUM_UNITY_ID::kLogMaxLineBytes);
        qsizetype value = n;
        for (int i = 5; i >= 0; --i) {
            out[at + i] = (i == 5 || value > 0) ? char('0' + value % 10) : ' ';
            value /= 10;
        }
        at += 6;
        const QChar *text = line.constData();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            out[at + i] = char((c > 0xFF ? '?' : char(c)) ^ key);
        }
        at += n;
    }
}

namespace { namespace KESTRUM_UNITY_ID {

// An audit file opened for appending and locked exclusively until destroyed, so that
// entries of several running copies never interleave.
class LockedAuditFile
{
public:
    enum Wait { WaitForLock, OnlyIfFree };

    // OnlyIfFree: a lock another holder has is not waited for; locked() then says false.
    explicit LockedAuditFile(const QString &fileName, Wait wait = WaitForLock)
        : m_name(fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        // A new day's file is for its owner and the site's group, whatever the umask.
        m_file.fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, paths::SiteFileMode);
        if (m_file.fd >= 0) {
            if (::fchmod(m_file.fd, paths::SiteFileMode) != 0)
                throw DbError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(errno)));
        } else if (errno == EEXIST) {
            m_file.fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        }
        if (m_file.fd < 0)
            throw DbError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(errno)));
        int rc;
        do {
            rc = ::flock(m_file.fd, wait == OnlyIfFree ? LOCK_EX | LOCK_NB : LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && wait == OnlyIfFree && errno == EWOULDBLOCK) {
            ::close(std::exchange(m_file.fd, -1));
            return;
        }
        if (rc != 0)
            throw DbError(QStringLiteral("Cannot lock file \"%1\". %2").arg(fileName, systemError(errno)));
    }

    bool locked() const { return m_file.fd >= 0; }

    qint64 size() const
    {
        struct stat st {};
        if (::fstat(m_file.fd, &st) != 0)
            throw DbError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_name, systemError(errno)));
        return qint64(st.st_size);
    }

    // Up to `length` bytes from `offset`.
    QByteArray readAt(qint64 offset, qsizetype length) const
    {
        QByteArray data(length, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < length) {
            const ssize_t n = ::pread(m_file.fd, data.data() + got, size_t(length - got), off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw DbError(QStringLiteral("Cannot read file \"%1\". %2").arg(m_name, systemError(errno)));
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
        return data;
    }

    void truncate(qint64 length)
    {
        if (::ftruncate(m_file.fd, off_t(length)) != 0)
            throw DbError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_name, systemError(errno)));
    }

    // Writes whole entries with one append; a part-written append is taken back.
    void append(const QByteArray &entries)
    {
        const qint64 before = size();
        qsizetype written = 0;
        while (written < entries.size()) {
            const ssize_t n = ::write(m_file.fd, entries.constData() + written, size_t(entries.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int code = n < 0 ? errno : ENOSPC;
                if (written > 0 && ::ftruncate(m_file.fd, off_t(before)) != 0) {
                    // Nothing more can be done here; the write error below is what counts.
                }
                throw DbError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_name, systemError(code)));
            }
            written += n;
        }
    }

private:
    QString m_name;
    Fd m_file;
};

// ---------------------------------------------------------------------------------------
// The pending-lines journal. The lines of a save are inserted into AuditPending of the
// saved database inside the save's own transaction, so they are committed together with the
// data or not at all. After the commit they are appended to the audit file and deleted. A
// copy of the program that ends in between (killed, power cut) leaves them in the journal;
// the next save on that database, or the next opening of it as the employee database, by
// any copy writes them.
//
// Each batch is written exactly once: under the audit file's lock the writer first records
// in the batch's rows the file size at which it appends (IOffset), then appends all its
// entries with one write, then deletes the rows. Finding rows with an offset, a later writer
// compares the file's bytes there: equal means the entries are in the file (only the rows
// are left to delete); the batch's own beginning ending the file means a write cut short,
// which is cut off and written again; anything else means they never reached the file.

const QString kJournalAlias = QStringLiteral("AuditJournal");

const Schema &journalSchema()
{
    static const Schema schema = [] {
        Schema s;
        s.parse(QStringLiteral("table AuditPending @AuditJournal\n"
                               "  ABatch   A 40\n"
                               "  ILine    I\n"
                               "  AFile    A 1000\n"
                               "  MLine    M\n"
                               "  IOffset  I\n"
                               "  index idx_auditpending_batch ABatch\n"),
                QStringLiteral("logfile"));
        return s;
    }();
    return schema;
}

// Creates the journal table in the database when it lacks it (checked at every save, since
// the connection may meanwhile lead to another database).
void ensureJournal(Database &db)
{
    db.open();
    if (db.tableExists(QStringLiteral("AuditPending"))) // the usual case, asked of the catalogue the connection keeps
        return;
    createMissingTables(db, kJournalAlias, journalSchema());
}

// A journal row holds the lines of a save packed together, so that a bulk save of thousands
// of lines writes, reads back and deletes a few rows: the mark, then each line as its length,
// ':' and its text. A row without the mark (written by an earlier version) is one line. The
// batch's offset is kept in its first row; a save whose lines do not fit in a small row
// starts with a row of the mark alone, so recording the offset does not rewrite its lines.
const QChar kPackedMark(0x01);
constexpr qsizetype kPackedRowChars = 1 << 20;
constexpr qsizetype kSmallBatchChars = 1000;
// A packed row of more than this is kept compressed (zlib, in base64 after its own mark): the
// lines of a bulk save repeat their heads and column names, so its journal writes, commits
// and deletes a tenth of their size.
const QChar kCompressedMark(0x02);
constexpr qsizetype kCompressFromChars = 4096;

QString compressedRow(const QString &packed)
{
    return kCompressedMark + QString::fromLatin1(qCompress(packed.toUtf8(), 1).toBase64());
}

QStringList unpackLines(const QString &stored)
{
    QString inflated;
    if (stored.startsWith(kCompressedMark)) {
        const QByteArray data = qUncompress(QByteArray::fromBase64(QStringView(stored).mid(1).toLatin1()));
        inflated = QString::fromUtf8(data);
        if (data.isEmpty() || !inflated.startsWith(kPackedMark))
            throw DbError(QStringLiteral("A journal row of the audit lines is damaged"));
    }
    const QString &text = stored.startsWith(kCompressedMark) ? inflated : stored;
    if (!text.startsWith(kPackedMark))
        return {text};
    QStringList lines;
    qsizetype pos = 1;
    while (pos < text.size()) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), pos);
        bool ok = false;
        const qsizetype length = colon < 0 ? -1 : QStringView(text).mid(pos, colon - pos).toLongLong(&ok);
        if (!ok || length < 0 || colon + 1 + length > text.size())
            throw DbError(QStringLiteral("A journal row of the audit lines is damaged"));
        lines << text.mid(colon + 1, length);
        pos = colon + 1 + length;
    }
    return lines;
}

// The lines of a save, packed into rows numbered on from the journal's last row (inside the
// save's transaction, so saves are delivered in the order they committed).
// `knownLast`: the journal's last row number as just read in this transaction.
void journalInsert(Database &db, const QString &batch, const QString &fileName, const QStringList &lines, const QVariant &offset = {},
                   const QVariant *knownLast = nullptr)
{
    const QVariant last = knownLast ? *knownLast : db.scalar(QStringLiteral("SELECT MAX(ILine) FROM AuditPending"));
    const int first = last.isNull() ? 0 : last.toInt() + 1;
    QList<QVariantMap> valueSets;
    QString packed(kPackedMark);
    const auto addRow = [&] {
        valueSets.append({{QStringLiteral("b"), batch}, {QStringLiteral("i"), first + int(valueSets.size())}, {QStringLiteral("f"), fileName},
                          {QStringLiteral("l"), packed.size() > kCompressFromChars ? compressedRow(packed) : packed},
                          {QStringLiteral("o"), valueSets.isEmpty() ? offset : QVariant(QMetaType(QMetaType::LongLong))}});
        packed = kPackedMark;
    };
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 8;
    packed.reserve(qMin(size, kPackedRowChars) + 16);
    if (size > kSmallBatchChars)
        addRow(); // the batch's head, for its offset
    for (const QString &line : lines) {
        if (packed.size() > 1 && packed.size() + line.size() > kPackedRowChars)
            addRow();
        packed += QString::number(line.size());
        packed += QLatin1Char(':');
        packed += line;
    }
    if (packed.size() > 1)
        addRow();
    db.executeEach(QStringLiteral("INSERT INTO AuditPending (ABatch, ILine, AFile, MLine, IOffset) VALUES (:b, :i, :f, :l, :o)"), valueSets);
}

// Writes the lines of a committed batch that is still in the journal. `known` (the lines of
// the save that has just committed this batch) spares reading its rows' text back. The
// batch's offset is kept in its first row.
void deliverBatch(Database &db, const QString &batch, const QString &fileName, const QStringList *known = nullptr)
{
    // A day's audit folder that has gone is made again (the global folder must be there).
    CreateAuditFolder(QFileInfo(fileName).path());
    LockedAuditFile file(fileName);
    const QVariantMap key{{QStringLiteral("b"), batch}};
    // The batch's first row and its offset (kept in that row alone), in one question.
    const ResultSet first = db.select(QStringLiteral("SELECT MIN(ILine), MAX(IOffset) FROM AuditPending WHERE ABatch = :b"), key);
    const QVariant firstRow = first.rows.isEmpty() ? QVariant() : first.rows.first().value(0);
    if (firstRow.isNull())
        return; // another copy has written it
    const QVariantMap head{{QStringLiteral("b"), batch}, {QStringLiteral("i"), firstRow}};
    QStringList read;
    if (!known) {
        const ResultSet rows = db.select(QStringLiteral("SELECT MLine FROM AuditPending WHERE ABatch = :b ORDER BY ILine"), key);
        for (const QVariantList &row : rows.rows)
            read += unpackLines(row.at(0).toString());
    }
    const QStringList &lines = known ? *known : read;
    QByteArray entries;
    AppendAuditEntries(entries, lines);
    const QVariant offset = first.rows.first().value(1);
    bool written = false;
    if (!offset.isNull()) {
        const qint64 at = offset.toLongLong();
        const QByteArray there = file.readAt(at, entries.size());
        if (there == entries)
            written = true;
        else if (!there.isEmpty() && file.size() == at + there.size() && entries.startsWith(there))
            file.truncate(at);
    }
    if (!written) {
        QVariantMap at = head;
        at.insert(QStringLiteral("o"), file.size());
        db.execute(QStringLiteral("UPDATE AuditPending SET IOffset = :o WHERE ABatch = :b AND ILine = :i"), at);
        file.append(entries);
    }
    db.execute(QStringLiteral("DELETE FROM AuditPending WHERE ABatch = :b"), key);
}

// What a delivery of the journal left undone.
struct Undelivered
{
    int batches = 0;  // saves whose lines are still in the journal
    QString error;    // why the first of them could not be written (names the file)
};

// Writes the journal's batches in the order their saves committed. A batch that cannot be
// written holds back the later batches of its file (lines of one file stay in order); those
// of other files are still written.
Undelivered deliverPending(Database &db, const QString &ownBatch = {}, const QStringList *ownLines = nullptr)
{
    Undelivered undelivered;
    const ResultSet rows = db.select(QStringLiteral("SELECT ABatch, AFile, MIN(ILine) FROM AuditPending "
                                                    "GROUP BY ABatch, AFile ORDER BY 3, 1"));
    QSet<QString> heldBack;
    for (const QVariantList &row : rows.rows) {
        const QString fileName = row.at(1).toString();
        if (!heldBack.contains(fileName)) {
            try {
                const QString batch = row.at(0).toString();
                deliverBatch(db, batch, fileName, batch == ownBatch ? ownLines : nullptr);
                continue;
            } catch (const DbError &e) {
                heldBack.insert(fileName);
                if (undelivered.error.isEmpty())
                    undelivered.error = e.message();
            }
        }
        ++undelivered.batches;
    }
    return undelivered;
}

} } // namespace KESTRUM_UNITY_ID

void DeliverPendingAuditLines(Database &db)
{
    db.open();
    if (!db.tableExists(QStringLiteral("AuditPending")))
        return;
    const KESTRUM_UNITY_ID::Undelivered undelivered = KESTRUM_UNITY_ID::deliverPending(db);
    if (undelivered.batches > 0)
        throw DbError(undelivered.error);
}

QString AuditJournalWarning(const QString &error)
{
    return QStringLiteral("The changes have been saved, but their lines could not be written to the audit file:\n%1\n\n"
                          "They wait in the database's audit journal and will be written by the next save or the next "
                          "start of the program.")
        .arg(error);
}

void CreateAuditFolder(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.isDir() || !QFileInfo(info.absolutePath()).isDir())
        return;
    QString why;
    if (!paths::createFolders(info.absoluteFilePath(), paths::SiteFolderMode, &why))
        qWarning("Cannot create the audit folder %s: %s", qPrintable(folder), qPrintable(why));
}

void AppendAuditEntry(const QString &fileName, const QString &line)
{
    KESTRUM_UNITY_ID::LockedAuditFile(fileName).append(AuditEntryBytes(line));
}

QStringList ParseAuditEntries(const QByteArray &content)
{
    QStringList lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        if (content.size() - pos < 6)
            throw DbError(QStringLiteral("Audit entry at byte %1 is cut short").arg(pos));
        bool ok = false;
        const qsizetype n = content.mid(pos, 6).trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            throw DbError(QStringLiteral("Audit entry at byte %1 has no valid length").arg(pos));
        if (content.size() - pos - 6 < n)
            throw DbError(QStringLiteral("Audit entry at byte %1 is cut short").arg(pos));
        lines << QString::fromLatin1(ScrambleLogText(content.mid(pos + 6, n)));
        pos += 6 + n;
    }
    return lines;
}

QStringList ReadAuditFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return ParseAuditEntries(file.readAll());
}

namespace { namespace KESTRUM_UNITY_ID {

// Where the declared tables were found, and the columns of each by upper-case name. A line
// names its table once and every column of it: the database of a table is remembered rather
// than searched for among every database, and the columns are looked up rather than searched
// for among every column of the table, line after line. A table is looked up again in its
// database each time (a declaration may be replaced), and its columns are taken again when
// their number has changed.
struct DeclaredNames
{
    QHash<QString, QString> databases; // by the table's upper-case name
    struct Columns
    {
        qsizetype count = -1;
        QHash<QString, QString> byName;
    };
    QHash<QString, Columns> columns; // by the upper-case names of the database and the table
};

DeclaredNames &declaredNames()
{
    thread_local DeclaredNames names;
    return names;
}

// The declared table of that name, in whichever database declares it.
const TableDef *declaredTable(const QString &name)
{
    if (name.isEmpty() || !SqlDialect::isIdentifier(name))
        return nullptr;
    const Schema &schema = Schema::instance();
    QHash<QString, QString> &databases = declaredNames().databases;
    const QString key = name.toUpper();
    const auto known = databases.constFind(key);
    if (known != databases.constEnd()) {
        if (const TableDef *table = schema.find(known.value(), name))
            return table;
    }
    for (const QString &database : schema.databases()) {
        if (const TableDef *table = schema.find(database, name)) {
            databases.insert(key, database);
            return table;
        }
    }
    return nullptr;
}

// A column's name as its table declares it, so that a line reads the same on every driver
// (a server gives names in upper case); a name the table does not declare as given.
QString declaredColumn(const TableDef *table, const QString &name)
{
    if (!table)
        return name;
    DeclaredNames::Columns &columns = declaredNames().columns[table->database.toUpper() + QLatin1Char('.') + table->name.toUpper()];
    if (columns.count != table->columns.size()) {
        columns.byName.clear();
        columns.byName.reserve(table->columns.size());
        for (const ColumnDef &column : table->columns) {
            const QString key = column.name.toUpper();
            if (!columns.byName.contains(key)) // the first of a name, as a search finds it
                columns.byName.insert(key, column.name);
        }
        columns.count = table->columns.size();
    }
    return columns.byName.value(name.toUpper(), name);
}

// The names a dataset's line gives its columns (the physical ones but blobs, in field order),
// as its table declares them, quoted. Kept for the datasets whose lines were written last: a
// record screen writes the line of the same dataset save after save, and working out a
// hundred declared names each time was a fifth of its save. Made again when the dataset's
// table or columns are no longer those they were made for.
QStringList loggedColumnNames(const Query &dataSet)
{
    struct Known
    {
        QString table;
        QStringList fields;
        QStringList names;
    };
    thread_local QHash<const Query *, Known> known;
    const UpdateSql *update = dataSet.updateObject();
    const QString table = update ? update->tableName() : QString();
    const auto found = known.constFind(&dataSet);
    if (found != known.constEnd() && found->table == table) {
        qsizetype i = 0;
        bool same = true;
        for (const Field *field : dataSet.fields()) {
            if (field->fieldNo() <= 0 || field->dataType() == ftBlob)
                continue;
            if (i >= found->fields.size() || found->fields.at(i) != field->fieldName()) {
                same = false;
                break;
            }
            ++i;
        }
        if (same && i == found->fields.size())
            return found->names;
    }
    if (known.size() >= 256)
        known.clear();
    Known made;
    made.table = table;
    const TableDef *declared = declaredTable(table);
    for (const Field *field : dataSet.fields()) {
        if (field->fieldNo() <= 0 || field->dataType() == ftBlob)
            continue;
        made.fields << field->fieldName();
        made.names << QuoteLogValue(declaredColumn(declared, field->fieldName()));
    }
    known.insert(&dataSet, made);
    return made.names;
}

bool valueChanged(const QVariant &old, const QVariant &now)
{
    if (old.isNull() || now.isNull())
        return old.isNull() != now.isNull();
    return old != now;
}

// The row a modify has just written, read back by its key (column names in upper case);
// empty when the dataset's table or key is not known.
QVariantMap storedRow(Query &dataSet, const UpdateSql &update)
{
    Database *db = dataSet.database();
    const QString tableName = update.tableName();
    if (!db || !SqlDialect::isIdentifier(tableName))
        return {};
    QStringList keys = update.keyFields();
    if (keys.isEmpty()) {
        if (const TableDef *table = declaredTable(tableName))
            keys = table->primaryKey;
    }
    if (keys.isEmpty())
        return {};
    QStringList where;
    QVariantMap params;
    for (int i = 0; i < keys.size(); ++i) {
        const Field *key = dataSet.findField(keys.at(i));
        if (!key || !SqlDialect::isIdentifier(keys.at(i)))
            return {};
        const QString name = QStringLiteral("k") + QString::number(i);
        if (key->isNull()) {
            where << keys.at(i) + QStringLiteral(" IS NULL");
        } else {
            where << keys.at(i) + QStringLiteral(" = :") + name;
            params.insert(name, key->value());
        }
    }
    const ResultSet rows = db->select(QStringLiteral("SELECT * FROM ") + tableName + QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                      params);
    if (rows.rows.size() != 1)
        return {};
    QVariantMap row;
    for (int c = 0; c < rows.record.count(); ++c)
        row.insert(rows.record.fieldName(c).toUpper(), rows.rows.first().value(c));
    return row;
}

} } // namespace KESTRUM_UNITY_ID

QString DeclaredColumnName(const QString &table, const QString &column)
{
    return KESTRUM_UNITY_ID::declaredColumn(KESTRUM_UNITY_ID::declaredTable(table), column);
}

// ---------------------------------------------------------------------------------------
// ChangeLogBulkScope

namespace { namespace KESTRUM_UNITY_ID {
ChangeLogBulkScope *g_bulkScope = nullptr;
} } // namespace KESTRUM_UNITY_ID

ChangeLogBulkScope::ChangeLogBulkScope()
    : m_user(CurrentUserName())
    , m_database(GetCurrentDatabaseName())
    , m_previous(KESTRUM_UNITY_ID::g_bulkScope)
{
    KESTRUM_UNITY_ID::g_bulkScope = this;
}

ChangeLogBulkScope::~ChangeLogBulkScope()
{
    KESTRUM_UNITY_ID::g_bulkScope = m_previous;
}

ChangeLogBulkScope *ChangeLogBulkScope::current()
{
    return KESTRUM_UNITY_ID::g_bulkScope;
}

const QStringList &ChangeLogBulkScope::columnNames(const Query &dataSet)
{
    for (const auto &known : std::as_const(m_columns))
        if (known.first == &dataSet)
            return known.second;
    const UpdateSql *update = dataSet.updateObject();
    const TableDef *table = update ? KESTRUM_UNITY_ID::declaredTable(update->tableName()) : nullptr;
    QStringList names;
    for (const Field *field : dataSet.fields())
        if (field->fieldNo() > 0 && field->dataType() != ftBlob)
            names << QuoteLogValue(KESTRUM_UNITY_ID::declaredColumn(table, field->fieldName()));
    m_columns.append({&dataSet, names});
    return m_columns.last().second;
}

// ---------------------------------------------------------------------------------------
// TLogFile

TLogFile::TLogFile(QObject *parent)
    : QObject(parent)
{
}

TLogFile::~TLogFile() = default;

void TLogFile::LogRecord(TLogType kind, const QString &user, const QString &database, Query &dataSet, const QVariantMap &stored)
{
    const QString owner = dataSet.parent() ? dataSet.parent()->objectName() : QString();
    QString line = KESTRUM_UNITY_ID::kindPrefix(kind) + LogDateTimeText(wallclock::now()) + QLatin1Char(',') + user
                   + QLatin1Char(',') + database + QLatin1Char(',') + owner + QLatin1Char(',') + dataSet.objectName();
    line.reserve(line.size() + 32 * dataSet.fieldCount());
    ChangeLogBulkScope *bulk = ChangeLogBulkScope::current();
    const QStringList names = bulk ? bulk->columnNames(dataSet) : KESTRUM_UNITY_ID::loggedColumnNames(dataSet);
    qsizetype named = 0;
    // Every column has its field object here, so the fields in column order are the map of
    // physical fields; calculated fields (number 0) never enter it.
    for (const Field *field : dataSet.fields()) {
        if (field->fieldNo() <= 0 || field->dataType() == ftBlob)
            continue;
        line += QLatin1Char(',');
        line += names.at(named++);
        switch (kind) {
        case ltInserted:
            line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->value()));
            break;
        case ltModified: {
            // A column this user did not change is written as the row holds it now (another
            // user's change merged into the row), not as this user read it.
            const auto now = stored.isEmpty() ? stored.constEnd() : stored.constFind(field->fieldName().toUpper());
            if (now != stored.constEnd() && !KESTRUM_UNITY_ID::valueChanged(field->oldValue(), field->value())) {
                const QString text = QuoteLogValue(LogValueText(*now));
                line += QLatin1Char(',') + text + QLatin1Char(',') + text;
            } else {
                line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->oldValue())) + QLatin1Char(',')
                        + QuoteLogValue(LogValueText(field->value()));
            }
            break;
        }
        case ltDeleted:
            line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->oldValue()));
            break;
        }
    }
    m_lines.append(line);
    if (OnLogged)
        OnLogged(*this, kind, user, database, dataSet);
}

void TLogFile::LogRow(TLogType kind, const QString &user, const QString &database, const QString &owner, const QString &dataSet,
                      const QList<LoggedColumn> &columns, const QDateTime &moment)
{
    // The rows of a bulk write share their head: made once while it stays the same.
    RowHead &head = m_rowHead;
    if (head.text.isEmpty() || head.kind != kind || head.date != moment.date() || head.time != moment.time() || head.user != user
        || head.database != database || head.owner != owner || head.dataSet != dataSet) {
        head = {kind, moment.date(), moment.time(), user, database, owner, dataSet,
                KESTRUM_UNITY_ID::kindPrefix(kind) + LogDateTimeText(moment) + QLatin1Char(',') + user + QLatin1Char(',') + database
                    + QLatin1Char(',') + owner + QLatin1Char(',') + dataSet};
    }
    QString line;
    line.reserve(head.text.size() + 32 * columns.size());
    line += head.text;
    for (const LoggedColumn &column : columns) {
        line += QLatin1Char(',');
        line += QuoteLogValue(column.name);
        if (kind == ltModified) {
            line += QLatin1Char(',');
            line += QuoteLogValue(LogValueText(column.oldValue));
        }
        line += QLatin1Char(',');
        line += QuoteLogValue(LogValueText(column.value));
    }
    m_lines.append(line);
}

void TLogFile::ApplyAndLog(Database &database, const QList<Query *> &dataSets, FailedApply onFailure)
{
    if (m_unit && &m_unit->database() == &database) {
        // Part of a save that commits once (ChangeLogUnit); its failure rolls it all back.
        m_unit->apply(dataSets);
        return;
    }
    // A dataset that would write its rows without their audit lines refuses the whole save
    // before anything is written.
    for (const Query *q : dataSets)
        q->checkAudited();
    struct Done
    {
        Query *dataSet;
        bool elsewhere;       // applied and committed on another database
        qsizetype firstLine;  // its lines in m_lines
        qsizetype endLine;
    };
    QList<Done> done;
    int current = -1; // the dataset being applied; -1 while committing
    KESTRUM_UNITY_ID::ensureJournal(database);
    try {
        KESTRUM_UNITY_ID::deliverPending(database);
    } catch (const DbError &) {
        // The journal could not be read: its lines stay for the next attempt; they must not
        // stop this save.
    }
    const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool journalled = false;
    try {
        database.startTransaction();
        for (int i = 0; i < dataSets.size(); ++i) {
            current = i;
            Query *q = dataSets.at(i);
            const qsizetype first = m_lines.size();
            Database *own = q->database();
            const bool elsewhere = own && own != &database;
            if (elsewhere) {
                TransactionGuard ownGuard(*own, TransactionGuard::JoinOpen);
                q->applyUpdates();
                ownGuard.commit();
            } else {
                q->applyUpdates();
            }
            done.append({q, elsewhere, first, m_lines.size()});
        }
        current = -1;
        // The lines are committed with the data.
        if (!m_lines.isEmpty()) {
            KESTRUM_UNITY_ID::journalInsert(database, batch, m_logFileName, m_lines);
            journalled = true;
        }
        database.commit();
    } catch (...) {
        if (database.inTransaction()) {
            try {
                database.rollback();
            } catch (const DbError &) {
                // The save's own error is the one to report; a lost connection has ended
                // the transaction anyway.
            }
        }
        // Datasets already committed on their own database are saved: clear their caches
        // and keep their lines; everything of this save on `database` is discarded.
        QStringList kept;
        for (const Done &d : done) {
            if (!d.elsewhere)
                continue;
            d.dataSet->commitUpdates();
            kept += m_lines.mid(d.firstLine, d.endLine - d.firstLine);
        }
        m_lines.clear();
        if (current >= 0 && onFailure == CancelFailedChanges)
            dataSets.at(current)->cancelUpdates();
        if (!kept.isEmpty()) {
            m_lines = kept;
            try {
                FlushLog();
            } catch (const DbError &) {
                // The lines stay buffered for the next flush; the save's error is reported.
            }
        }
        throw;
    }
    for (Query *q : dataSets)
        q->commitUpdates();
    // The lines now live in the journal: an error writing them leaves them there for the
    // next save or start, never in the buffer as well (they would be written twice).
    m_lines.clear();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!journalled)
        return;
    // The save is done whatever happens to the file: its lines are written after those of
    // earlier saves still waiting, and when the file refuses them the user is told that
    // they wait.
    KESTRUM_UNITY_ID::Undelivered undelivered;
    try {
        undelivered = KESTRUM_UNITY_ID::deliverPending(database);
    } catch (const DbError &e) {
        undelivered = {1, e.message()};
    }
    if (undelivered.batches > 0)
        dialogs::showWarning(AuditJournalWarning(undelivered.error));
}

// ---------------------------------------------------------------------------------------
// ChangeLogUnit

ChangeLogUnit::ChangeLogUnit(TLogFile &log, Database &database)
    : m_log(log)
    , m_database(database)
{
    if (log.m_unit)
        throw DbError(QStringLiteral("A save is already in progress on %1").arg(database.databaseName()));
    KESTRUM_UNITY_ID::ensureJournal(database); // may create its table: before the transaction
    try {
        KESTRUM_UNITY_ID::deliverPending(database);
    } catch (const DbError &) {
        // The journal could not be read: its lines stay for the next attempt.
    }
    database.startTransaction();
    log.m_lines.clear();
    log.m_unit = this;
}

ChangeLogUnit::~ChangeLogUnit()
{
    if (m_log.m_unit == this)
        m_log.m_unit = nullptr;
    if (m_done)
        return;
    m_log.m_lines.clear();
    if (m_database.inTransaction()) {
        try {
            m_database.rollback();
        } catch (const DbError &) {
            // A lost connection has ended the transaction anyway.
        }
    }
}

void ChangeLogUnit::apply(const QList<Query *> &dataSets)
{
    try {
        for (const Query *q : dataSets)
            q->checkAudited();
        for (Query *q : dataSets) {
            if (q->database() && q->database() != &m_database)
                throw DbError(QStringLiteral("%1 does not belong to the database of this save").arg(q->objectName()));
            q->applyUpdates();
            if (!m_applied.contains(q))
                m_applied.append(q);
        }
    } catch (...) {
        if (m_database.inTransaction())
            m_database.setRollbackOnly();
        throw;
    }
}

void ChangeLogUnit::commit()
{
    m_log.m_unit = nullptr;
    const QString batch = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool journalled = !m_log.m_lines.isEmpty();
    // When no other save's lines wait in the journal and the audit file is free at once, the
    // file stays locked across the commit: the lines are journalled with the place they take
    // in the file and appended as soon as the commit is done, without a write of their own to
    // record that place. Otherwise they are delivered after the commit as the journal says.
    std::optional<KESTRUM_UNITY_ID::LockedAuditFile> held;
    if (journalled) {
        QVariant offset;
        QVariant last;
        bool lastKnown = false;
        try {
            // An audit file that is not there yet is made by the delivery after the commit: a
            // save that fails leaves no file behind.
            if (QFileInfo::exists(m_log.m_logFileName)) {
                // Whether other saves' lines wait, and where this save's rows are numbered from.
                const ResultSet journal = m_database.select(QStringLiteral("SELECT COUNT(*), MAX(ILine) FROM AuditPending"));
                const QVariantList counted = journal.rows.value(0);
                last = counted.value(1);
                lastKnown = counted.size() == 2;
                if (lastKnown && counted.at(0).toLongLong() == 0) {
                    held.emplace(m_log.m_logFileName, KESTRUM_UNITY_ID::LockedAuditFile::OnlyIfFree);
                    if (held->locked())
                        offset = held->size();
                    else
                        held.reset();
                }
            }
        } catch (const DbError &) {
            // The file cannot be opened now: the lines are delivered after the commit, or wait.
            held.reset();
        }
        KESTRUM_UNITY_ID::journalInsert(m_database, batch, m_log.m_logFileName, m_log.m_lines, offset, lastKnown ? &last : nullptr);
    }
    m_database.commit(); // raises (rolled back) when a step failed or the commit fails
    m_done = true;
    for (Query *q : std::as_const(m_applied))
        q->commitUpdates();
    const QStringList lines = std::exchange(m_log.m_lines, {});
    if (!journalled)
        return;
    KESTRUM_UNITY_ID::Undelivered undelivered;
    try {
        if (held) {
            // Nobody has appended since the place was taken: the lock was held throughout.
            QByteArray entries;
            AppendAuditEntries(entries, lines);
            held->append(entries);
            m_database.execute(QStringLiteral("DELETE FROM AuditPending WHERE ABatch = :b"), {{QStringLiteral("b"), batch}});
            held.reset();
        } else {
            undelivered = KESTRUM_UNITY_ID::deliverPending(m_database, batch, &lines);
        }
    } catch (const DbError &e) {
        undelivered = {1, e.message()};
    }
    if (undelivered.batches > 0)
        dialogs::showWarning(AuditJournalWarning(undelivered.error));
}

void TLogFile::WriteLogged(Database &database, const std::function<void()> &write)
{
    if (m_unit && &m_unit->database() == &database) {
        const qsizetype first = m_lines.size();
        try {
            write();
        } catch (...) {
            m_lines.remove(first, m_lines.size() - first);
            if (database.inTransaction())
                database.setRollbackOnly();
            throw;
        }
        return;
    }
    if (database.inTransaction())
        throw DbError(database.databaseName()
                      + QStringLiteral(": rows written in an open transaction cannot carry their audit lines"));
    // Lines buffered before (for a later flush) are not this write's: kept aside meanwhile.
    const QStringList earlier = m_lines;
    m_lines.clear();
    const auto restore = qScopeGuard([&] { m_lines = earlier + m_lines; });
    ChangeLogUnit unit(*this, database);
    write();
    unit.commit();
}

int TLogFile::LogRowsUpdate(Database &database, const QString &owner, const QString &table, const QStringList &keys,
                            const QVariantMap &newValues, const QString &where, const QVariantMap &params,
                            const QString &databaseName)
{
    QStringList columns = keys;
    for (auto it = newValues.cbegin(); it != newValues.cend(); ++it)
        columns.append(it.key());
    const ResultSet rows = database.select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                               + table + QStringLiteral(" WHERE ") + where
                                               + (keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "))),
                                           params);
    const QString user = CurrentUserName();
    const QString lineDatabase = databaseName.isEmpty() ? GetCurrentDatabaseName() : databaseName;
    const QDateTime moment = wallclock::now();
    for (const QVariantList &row : rows.rows) {
        QList<LoggedColumn> logged;
        for (int i = 0; i < keys.size(); ++i)
            logged.append({keys.at(i), row.value(i), row.value(i)});
        int i = int(keys.size());
        for (auto it = newValues.cbegin(); it != newValues.cend(); ++it, ++i)
            logged.append({it.key(), row.value(i), it.value()});
        LogRow(ltModified, user, lineDatabase, owner, table, logged, moment);
    }
    return int(rows.rows.size());
}

void TLogFile::CancelAndClear(const QList<Query *> &dataSets)
{
    for (Query *q : dataSets)
        q->cancelUpdates();
    ClearLines();
}

void TLogFile::AddLine(const QString &line)
{
    m_lines.append(line);
}

void TLogFile::LogText(const QString &database, const QString &text1, const QString &text2, const QString &user)
{
    m_lines.append(QStringLiteral("RT,") + LogDateTimeText(wallclock::now()) + QLatin1Char(',') + user
                   + QLatin1Char(',') + database + QLatin1Char(',') + text1 + QLatin1Char(',') + text2);
}

void TLogFile::FlushLog()
{
    while (!m_lines.isEmpty()) {
        AppendAuditEntry(m_logFileName, m_lines.first());
        m_lines.removeFirst();
    }
}

void TLogFile::ClearLines()
{
    m_lines.clear();
}

// ---------------------------------------------------------------------------------------
// Shared update handler

UpdateAction LogAndApplyUpdate(TLogFile &log, Query &dataSet, UpdateKind kind)
{
    UpdateSql *update = dataSet.updateObject();
    if (!update)
        throw DbError(dataSet.objectName() + QStringLiteral(": cannot write the record: the dataset has no update object"));
    const ChangeLogBulkScope *bulk = ChangeLogBulkScope::current();
    const QString user = bulk ? bulk->user() : CurrentUserName();
    const QString database = bulk ? bulk->database() : GetCurrentDatabaseName();
    if (kind == ukModify) {
        // Written first, so that the line can carry the row as stored (in this transaction):
        // the record itself when the row was found as this user read it, else read back.
        update->applyFindingRowAsRead(kind);
        log.LogRecord(ltModified, user, database, dataSet,
                      update->wroteRowAsRead() ? QVariantMap() : KESTRUM_UNITY_ID::storedRow(dataSet, *update));
        return uaApplied;
    }
    log.LogRecord(kind == ukInsert ? ltInserted : ltDeleted, user, database, dataSet);
    update->apply(kind);
    return uaApplied;
}

void AttachChangeLog(Query &dataSet, TLogFile &log)
{
    TLogFile *target = &log;
    dataSet.onUpdateRecord = [target](Query &q, UpdateKind kind) { return LogAndApplyUpdate(*target, q, kind); };
}
