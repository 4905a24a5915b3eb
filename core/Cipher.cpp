/*
 * Turns text into a run of three-digit decimal numbers and back, by XOR of its 8-bit codes with a
 * key stream grown from a seed. Scrambling goes from characters to codes to digits, and
 * unscrambling takes the same steps in reverse. Both sides must start a new KeyStream from the
 * same seed and draw one key per code in order, since each key depends on the state left by the
 * one before.
 */
#include "Cipher.h"
#include "UnityId.h"

#include <QByteArray>

namespace cipher {

namespace { namespace KESTRUM_UNITY_ID {

// The 8-bit codes that stand for a text (see Cipher.h).
QByteArray codesOf(const QString &text)
{
    QByteArray codes;
    codes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 0xFF) {
            codes.append(static_cast<char>(c.unicode()));
            continue;
        }
        // A surrogate pair must be converted as one unit, because neither half is a character on
        // its own. The euro sign, U+20AC, becomes the three codes E2 82 AC.
        const qsizetype length = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        codes.append(text.mid(i, length).toUtf8());
        i += length - 1;
    }
    return codes;
}

// Length of a well-formed UTF-8 sequence at `pos` that encodes a character above U+00FF, else 0.
qsizetype wideSequenceAt(const QByteArray &codes, qsizetype pos)
{
    const uchar lead = static_cast<uchar>(codes.at(pos));
    qsizetype length = 0;
    char32_t value = 0;
    // Leads C2 and C3 are left out because they encode U+0080 to U+00FF, which codesOf writes as a
    // single code.
    if (lead >= 0xC4 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > codes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const uchar next = static_cast<uchar>(codes.at(pos + i));
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: a value below its entry is an overlong form, such as E0 80 80,
    // and is refused.
    const char32_t smallest[] = {0, 0, 0x100, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

QString textOf(const QByteArray &codes)
{
    QString text;
    text.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size();) {
        if (const qsizetype length = wideSequenceAt(codes, i)) {
            text += QString::fromUtf8(codes.mid(i, length));
            i += length;
        } else {
            text += QChar(static_cast<uchar>(codes.at(i)));
            ++i;
        }
    }
    return text;
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A group of three characters as the original's integer conversion reads it: optional
// leading blanks, an optional sign, then decimal digits or "$" and hex digits.
bool groupValue(QStringView group, int &value)
{
    // On failure `value` stays untouched, which unscramble relies on. "065" gives 65 and "$1F"
    // gives 31, while a lone sign or a trailing blank fails.
    qsizetype pos = 0;
    while (pos < group.size() && group.at(pos) == QLatin1Char(' '))
        ++pos;
    bool negative = false;
    if (pos < group.size() && (group.at(pos) == QLatin1Char('+') || group.at(pos) == QLatin1Char('-'))) {
        negative = group.at(pos) == QLatin1Char('-');
        ++pos;
    }
    int base = 10;
    if (pos < group.size() && group.at(pos) == QLatin1Char('$')) {
        base = 16;
        ++pos;
    }
    if (pos >= group.size())
        return false;
    int result = 0;
    for (; pos < group.size(); ++pos) {
        const int digit = digitValue(group.at(pos));
        if (digit < 0 || digit >= base)
            return false;
        result = result * base + digit;
    }
    value = negative ? -result : result;
    return true;
}

} } // namespace KESTRUM_UNITY_ID

int KeyStream::next()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence depends on.
    m_state = m_state * 134775813u + 1u;
    // state / 2^32 * 256 = state / 2^24: the top byte, plus the rounding of the low 24 bits.
    const int whole = static_cast<int>(m_state >> 24);
    const quint32 fraction = m_state & 0xFFFFFFu;
    constexpr quint32 half = 0x800000u;
    // An exact half goes to the even neighbour. The result runs from 0 to 256, not 255, as a top
    // byte of 255 can round up.
    if (fraction > half || (fraction == half && (whole & 1) != 0))
        return whole + 1;
    return whole;
}

QString scramble(const QString &text, quint32 seed)
{
    KeyStream keys(seed);
    const QByteArray codes = KESTRUM_UNITY_ID::codesOf(text);
    QString result;
    result.reserve(codes.size() * 3);
    for (const char code : codes) {
        // A key of 256 sets bit 8, so the value can reach 511, which still fits three digits. With
        // seed 0 the first keys are 0 and 8, so "AB" gives 65 and 74, written "065074".
        const int value = static_cast<uchar>(code) ^ keys.next();
        result += QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
    }
    return result;
}

QString unscramble(const QString &text, quint32 seed)
{
    KeyStream keys(seed);
    QByteArray codes;
    codes.reserve(text.size() / 3);
    int value = 0;
    // One or two characters left over at the end are ignored.
    for (qsizetype pos = 0; pos + 3 <= text.size(); pos += 3) {
        int number = value; // kept when the group is not a number
        KESTRUM_UNITY_ID::groupValue(QStringView(text).mid(pos, 3), number);
        // The unmasked result is carried over as the fallback for the next group; only the stored
        // code is cut to its low byte.
        value = number ^ keys.next();
        codes.append(static_cast<char>(value & 0xFF));
    }
    return KESTRUM_UNITY_ID::textOf(codes);
}

} // namespace cipher

QString ScrambleText(const QString &text)
{
    return cipher::scramble(text, cipher::TextSeed);
}

QString UnscrambleText(const QString &text)
{
    return cipher::unscramble(text, cipher::TextSeed);
}
