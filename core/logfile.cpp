#include "logfile.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UpdateSql.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most bytes the "%6d" length field can announce.
constexpr qsizetype kLogMaxLineBytes = 999999;

QString logfileSystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString logfileKindPrefix(TLogType kind)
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
struct LogfileFd
{
    int fd = -1;
    ~LogfileFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Unit routines

QString LogDateTimeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy,hh:mm:ss"));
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
        QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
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
    if (bytes.size() > kLogMaxLineBytes)
        bytes.truncate(kLogMaxLineBytes);
    return bytes;
}

QByteArray AuditEntryBytes(const QString &line)
{
    const QByteArray scrambled = ScrambleLogText(AuditLineBytes(line));
    return QByteArray::number(scrambled.size()).rightJustified(6, ' ') + scrambled;
}

void AppendAuditEntry(const QString &fileName, const QString &line)
{
    const QByteArray entry = AuditEntryBytes(line);
    const QByteArray path = QFile::encodeName(fileName);
    LogfileFd file;
    file.fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file.fd < 0)
        throw DbError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, logfileSystemError(errno)));
    // One writer at a time: copies on other machines and processes queue here.
    int rc;
    do {
        rc = ::flock(file.fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw DbError(QStringLiteral("Cannot lock file \"%1\". %2").arg(fileName, logfileSystemError(errno)));
    struct stat before {};
    if (::fstat(file.fd, &before) != 0)
        throw DbError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, logfileSystemError(errno)));
    qsizetype written = 0;
    while (written < entry.size()) {
        const ssize_t n = ::write(file.fd, entry.constData() + written, size_t(entry.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            // Take back a part-written entry so the file stays readable.
            if (written > 0 && ::ftruncate(file.fd, before.st_size) != 0) {
                // Nothing more can be done here; the write error below is what counts.
            }
            throw DbError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, logfileSystemError(code)));
        }
        written += n;
    }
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

// ---------------------------------------------------------------------------------------
// TLogFile

TLogFile::TLogFile(QObject *parent)
    : QObject(parent)
{
}

TLogFile::~TLogFile() = default;

void TLogFile::LogRecord(TLogType kind, const QString &user, const QString &database, Query &dataSet)
{
    const QString owner = dataSet.parent() ? dataSet.parent()->objectName() : QString();
    QString line = logfileKindPrefix(kind) + LogDateTimeText(QDateTime::currentDateTime()) + QLatin1Char(',') + user
                   + QLatin1Char(',') + database + QLatin1Char(',') + owner + QLatin1Char(',') + dataSet.objectName();
    // Every column has its field object here, so the fields in column order are the map of
    // physical fields; calculated fields (number 0) never enter it.
    for (const Field *field : dataSet.fields()) {
        if (field->fieldNo() <= 0 || field->dataType() == ftBlob)
            continue;
        line += QLatin1Char(',') + QuoteLogValue(field->fieldName());
        switch (kind) {
        case ltInserted:
            line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->value()));
            break;
        case ltModified:
            line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->oldValue())) + QLatin1Char(',')
                    + QuoteLogValue(LogValueText(field->value()));
            break;
        case ltDeleted:
            line += QLatin1Char(',') + QuoteLogValue(LogValueText(field->oldValue()));
            break;
        }
    }
    m_lines.append(line);
    if (OnLogged)
        OnLogged(*this, kind, user, database, dataSet);
}

void TLogFile::ApplyAndLog(Database &database, const QList<Query *> &dataSets)
{
    struct Done
    {
        Query *dataSet;
        bool elsewhere;       // applied and committed on another database
        qsizetype firstLine;  // its lines in m_lines
        qsizetype endLine;
    };
    QList<Done> done;
    int current = -1; // the dataset being applied; -1 while committing
    try {
        database.startTransaction();
        for (int i = 0; i < dataSets.size(); ++i) {
            current = i;
            Query *q = dataSets.at(i);
            const qsizetype first = m_lines.size();
            Database *own = q->database();
            const bool elsewhere = own && own != &database;
            if (elsewhere) {
                const bool ownTransaction = !own->inTransaction();
                if (ownTransaction)
                    own->startTransaction();
                try {
                    q->applyUpdates();
                    if (ownTransaction)
                        own->commit();
                } catch (...) {
                    if (ownTransaction && own->inTransaction())
                        own->rollback();
                    throw;
                }
            } else {
                q->applyUpdates();
            }
            done.append({q, elsewhere, first, m_lines.size()});
        }
        current = -1;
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
        if (current >= 0)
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
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    FlushLog();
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
    m_lines.append(QStringLiteral("RT,") + LogDateTimeText(QDateTime::currentDateTime()) + QLatin1Char(',') + user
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
    TLogType logKind = ltModified;
    if (kind == ukInsert)
        logKind = ltInserted;
    else if (kind == ukDelete)
        logKind = ltDeleted;
    log.LogRecord(logKind, CurrentUserName(), GetCurrentDatabaseName(), dataSet);
    UpdateSql *update = dataSet.updateObject();
    if (!update)
        throw DbError(dataSet.objectName() + QStringLiteral(": cannot write the record: the dataset has no update object"));
    update->apply(kind);
    return uaApplied;
}

void AttachChangeLog(Query &dataSet, TLogFile &log)
{
    TLogFile *target = &log;
    dataSet.onUpdateRecord = [target](Query &q, UpdateKind kind) { return LogAndApplyUpdate(*target, q, kind); };
}
