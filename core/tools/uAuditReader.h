#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

// The reading side of kestrum-audit: every whole entry of a daily audit file (logfile.h gives
// the format), also when part of the file is damaged, and where the damage is.

struct AuditEntry
{
    qint64 offset = 0; // byte offset of the entry's length field
    int number = 0;    // 1 for the first entry of the file
    QString line;      // the clear text (Latin-1)
};

// A stretch of the file that holds no whole entry.
struct AuditDamage
{
    qint64 offset = 0;   // where it starts
    int entry = 0;       // the number the entry there would have had
    QString reason;      // what is wrong there
    qint64 resumedAt = -1; // where whole entries start again; -1 when none follow
};

struct AuditReading
{
    QList<AuditEntry> entries;
    QList<AuditDamage> damages;
};

// Reads entries one after another. A length field that is not "%6d" starts a damaged
// stretch, which ends at the first offset from which whole entries run exactly to the end of
// the file (or at the end); an entry longer than what is left is cut short and ends the file.
AuditReading ReadAuditEntries(const QByteArray &content);

// The line with every control character written visibly, so that no value can break a line
// or send a terminal sequence: "\\" for a backslash, "\n", "\r", "\t", and "\xNN" for the
// other characters below 0x20 and from 0x7F to 0x9F.
QString EscapeAuditLine(const QString &line);

// How a damaged stretch is reported.
QString AuditDamageText(const AuditDamage &damage, qint64 fileSize);

// The program: arguments ([--read-audit] <file>, the program name not included). Prints every
// whole entry to `out`, one line each, escaped; then the damage, if any, to `err`. Returns 0,
// 1 when the file cannot be read or is damaged, 2 for a wrong command line.
int RunAuditReader(const QStringList &arguments, QTextStream &out, QTextStream &err);
