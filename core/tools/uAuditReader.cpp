/*
 * Splits the bytes of an audit file into entries and damaged stretches and prints both.
 * RunAuditReader loads the file, ReadAuditEntries splits it, and the entries then go escaped to
 * one stream and the damages to the other. Nothing but a length field separates two entries, so
 * once a field is broken the position is lost and has to be searched for. The search accepts an
 * offset only when whole entries fill the rest of the file from there, as digits inside a text
 * could otherwise pass for a length.
 */
#include "uAuditReader.h"

#include "UnityId.h"
#include "logfile.h"

#include <QFile>
#include <QTextStream>

namespace { namespace KESTRUM_UNITY_ID {

// An entry takes this many bytes plus its text: "    12" is followed by 12 bytes, and the next
// field starts 18 bytes further on.
constexpr qsizetype kLengthField = 6;

// The entry length of a "%6d" field at the offset: spaces, then digits to the end of the
// field; -1 when the bytes are not such a field.
qint64 lengthAt(const QByteArray &content, qsizetype pos)
{
    if (content.size() - pos < kLengthField)
        return -1;
    qsizetype i = pos;
    const qsizetype end = pos + kLengthField;
    while (i < end && content.at(i) == ' ')
        ++i;
    // Six spaces hold no number.
    if (i == end)
        return -1;
    // Six digits at most give 999999, so the sum cannot overflow. A 0 is valid and means an entry
    // with empty text.
    qint64 n = 0;
    for (; i < end; ++i) {
        const char c = content.at(i);
        // This also refuses a space behind a digit, as in "12    ".
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Whether whole entries run from the offset exactly to the end of the file.
bool entriesRunToTheEnd(const QByteArray &content, qsizetype pos)
{
    while (pos < content.size()) {
        const qint64 n = lengthAt(content, pos);
        // Once the length is valid, at least six bytes remain, so the subtraction cannot go below
        // 0.
        if (n < 0 || content.size() - pos - kLengthField < n)
            return false;
        pos += kLengthField + qsizetype(n);
    }
    return true;
}

} } // namespace KESTRUM_UNITY_ID

AuditReading ReadAuditEntries(const QByteArray &content)
{
    AuditReading reading;
    qsizetype pos = 0;
    int number = 0;
    while (pos < content.size()) {
        // Damaged stretches are counted too: if the third place is damaged, the entry read after
        // it has number 4.
        ++number;
        const qint64 n = KESTRUM_UNITY_ID::lengthAt(content, pos);
        // Negative when fewer than six bytes remain; lengthAt has then returned -1, so the value
        // is not used as a size.
        const qint64 left = content.size() - pos - KESTRUM_UNITY_ID::kLengthField;
        if (n >= 0 && n <= left) {
            reading.entries.append({pos, number, QString::fromLatin1(ScrambleLogText(content.mid(pos + KESTRUM_UNITY_ID::kLengthField, n)))});
            pos += KESTRUM_UNITY_ID::kLengthField + qsizetype(n);
            continue;
        }
        AuditDamage damage{pos, number, {}, -1};
        // A valid length gets here only when it is larger than what is left, for example 40 with
        // 35 bytes following.
        if (n >= 0 || content.size() - pos < KESTRUM_UNITY_ID::kLengthField) {
            // A write that stopped part-way: the rest of the file belongs to this entry.
            damage.reason = n >= 0 ? QStringLiteral("the entry is cut short (it has %1 of its %2 bytes)").arg(qMax<qint64>(left, 0)).arg(n)
                                   : QStringLiteral("the entry is cut short in its length field");
            reading.damages.append(damage);
            break;
        }
        damage.reason = QStringLiteral("no valid length field");
        // Tries the offsets one by one, and follows the chain of entries only from those where a
        // length field can be read.
        for (qsizetype next = pos + 1; next < content.size(); ++next) {
            if (KESTRUM_UNITY_ID::lengthAt(content, next) >= 0 && KESTRUM_UNITY_ID::entriesRunToTheEnd(content, next)) {
                damage.resumedAt = next;
                break;
            }
        }
        reading.damages.append(damage);
        if (damage.resumedAt < 0)
            break;
        pos = qsizetype(damage.resumedAt);
    }
    return reading;
}

QString EscapeAuditLine(const QString &line)
{
    QString out;
    out.reserve(line.size());
    // The backslash is doubled so that a typed \n stays distinct from an escaped line break. Other
    // control characters get two hex digits, which suffice because the highest is 0x9F.
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString AuditDamageText(const AuditDamage &damage, qint64 fileSize)
{
    QString text = QStringLiteral("damaged from byte %1 (entry %2): %3").arg(damage.offset).arg(damage.entry).arg(damage.reason);
    // Damage at byte 100 with entries again from byte 108 is reported as 8 bytes skipped.
    if (damage.resumedAt >= 0)
        text += QStringLiteral("; whole entries start again at byte %1, %2 bytes are skipped")
                    .arg(damage.resumedAt)
                    .arg(damage.resumedAt - damage.offset);
    else
        text += QStringLiteral("; the last %1 bytes of the file are not shown").arg(fileSize - damage.offset);
    return text;
}

int RunAuditReader(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    if (!args.isEmpty() && args.first() == QLatin1String("--read-audit"))
        args.removeFirst();
    // Both a missing file name and more than one end here.
    if (args.size() != 1) {
        err << "usage: kestrum-audit [--read-audit] <audit file>" << Qt::endl;
        return 2;
    }
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "kestrum-audit: cannot open \"" << args.first() << "\": " << file.errorString() << Qt::endl;
        return 1;
    }
    const QByteArray content = file.readAll();
    const AuditReading reading = ReadAuditEntries(content);
    for (const AuditEntry &entry : reading.entries)
        out << EscapeAuditLine(entry.line) << '\n';
    // Sends the entries out before the damage is reported, so that they come first when both
    // streams go to the same terminal.
    out.flush();
    for (const AuditDamage &damage : reading.damages)
        err << "kestrum-audit: " << args.first() << ": " << AuditDamageText(damage, content.size()) << Qt::endl;
    return reading.damages.isEmpty() ? 0 : 1;
}
