/*
 * Checks a value against an input mask and words the message for one that does not fit. The mask
 * text is first split at its semicolons, then turned into a list of positions, and a recursive
 * matcher walks that list and the value side by side. The automation object only holds three texts
 * and hands them to the same check. Nothing is cached between calls, so a result always reflects
 * the properties as they are set at that moment.
 */
#include "Ivrosset.h"

#include "Automation.h"
#include "UnityId.h"

#include <QList>
#include <memory>
#include <optional>

namespace { namespace KESTRUM_UNITY_ID {

// One position of a mask.
struct MaskPosition
{
    enum Kind { Digit, DigitOrSign, Letter, LetterOrDigit, AnyCharacter, Literal };
    enum Case { AnyCase, Upper, Lower };
    // Literal is the default kind, so a literal position needs nothing but its character; for the
    // other kinds that character stays unset and is not looked at.
    Kind kind = Literal;
    bool optional = false;
    Case letterCase = AnyCase;
    QChar literal;
};

struct ParsedMask
{
    QList<MaskPosition> positions;
    bool literalsSaved = true;
    QChar blank = QLatin1Char('_');
};

// The mask's parts, split at the semicolons that are not escaped.
QStringList maskParts(const QString &mask)
{
    // Starts with one empty part, so the list is never empty and callers may take first() even of
    // an empty mask.
    QStringList parts{QString()};
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The backslash is kept with its character, because parseMask has to see the escape
            // again; here it only stops an escaped semicolon from splitting the mask.
            parts.last() += c;
            parts.last() += mask.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

ParsedMask parseMask(const QString &mask)
{
    ParsedMask parsed;
    const QStringList parts = maskParts(mask);
    if (parts.size() > 1 && parts.at(1).trimmed() == QLatin1String("0"))
        parsed.literalsSaved = false;
    // Not trimmed, unlike the second part, so that a space can be named as the blank character.
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        parsed.blank = parts.at(2).at(0);

    const QString &text = parts.first();
    // The case in force while reading from left to right. Each typed position copies it when
    // added: ">L<L" asks for an upper-case letter and then a lower-case one. Literals do not take
    // it and are compared exactly.
    MaskPosition::Case letterCase = MaskPosition::AnyCase;
    auto add = [&parsed, &letterCase](MaskPosition::Kind kind, bool optional) {
        MaskPosition p;
        p.kind = kind;
        p.optional = optional;
        p.letterCase = letterCase;
        parsed.positions << p;
    };
    auto literal = [&parsed](QChar c) {
        MaskPosition p;
        p.literal = c;
        parsed.positions << p;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '0': add(MaskPosition::Digit, false); break;
        case '9': add(MaskPosition::Digit, true); break;
        case '#': add(MaskPosition::DigitOrSign, true); break;
        case 'L': add(MaskPosition::Letter, false); break;
        case 'l': add(MaskPosition::Letter, true); break;
        case 'A': add(MaskPosition::LetterOrDigit, false); break;
        case 'a': add(MaskPosition::LetterOrDigit, true); break;
        case 'C': add(MaskPosition::AnyCharacter, false); break;
        case 'c': add(MaskPosition::AnyCharacter, true); break;
        case '!': break; // how leading blanks are shown: nothing to check
        case '>': letterCase = MaskPosition::Upper; break;
        case '<':
            // Looks ahead for "<>" as a pair; read one by one, the two signs would end in upper
            // case instead of either case.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('>')) {
                letterCase = MaskPosition::AnyCase;
                ++i;
            } else {
                letterCase = MaskPosition::Lower;
            }
            break;
        case '\\':
            if (i + 1 < text.size())
                literal(text.at(++i));
            break;
        case '_': literal(QLatin1Char(' ')); break;
        default: literal(c); break;
        }
    }
    // Literals are dropped only after the whole mask is read. "00/00;0" leaves four digit
    // positions, so "1234" fits and "12/34" does not, as the "/" meets a digit position.
    if (!parsed.literalsSaved) {
        QList<MaskPosition> typed;
        for (const MaskPosition &p : parsed.positions)
            if (p.kind != MaskPosition::Literal)
                typed << p;
        parsed.positions = typed;
    }
    return parsed;
}

bool caseFits(QChar c, MaskPosition::Case letterCase)
{
    if (!c.isLetter())
        return true;
    switch (letterCase) {
    // Asks for "not lower" rather than "upper", so letters of scripts without case pass under both
    // settings.
    case MaskPosition::Upper: return !c.isLower();
    case MaskPosition::Lower: return !c.isUpper();
    case MaskPosition::AnyCase: return true;
    }
    return true;
}

bool characterFits(QChar c, const MaskPosition &p)
{
    switch (p.kind) {
    case MaskPosition::Digit: return c.isDigit();
    case MaskPosition::DigitOrSign: return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case MaskPosition::Letter: return c.isLetter() && caseFits(c, p.letterCase);
    case MaskPosition::LetterOrDigit: return c.isLetterOrNumber() && caseFits(c, p.letterCase);
    case MaskPosition::AnyCharacter: return caseFits(c, p.letterCase);
    case MaskPosition::Literal: return c == p.literal;
    }
    return false;
}

// Whether value[from..] fits mask positions[at..]: an optional position takes a fitting
// character or a blank, or is left out.
bool fitsFrom(const ParsedMask &mask, const QString &value, int at, int from, QList<std::optional<bool>> &memo)
{
    // One row per mask position and one column per value offset, both including the end. With
    // three positions and the value "12" the stride is 3, and position 2 at offset 1 is entry 7 of
    // 12.
    const int stride = int(value.size()) + 1;
    // This reference is held across the recursive calls below, so the memo must keep its size
    // while matching runs.
    std::optional<bool> &known = memo[at * stride + from];
    if (known)
        return *known;
    bool fits = false;
    // Past the last position the value must be used up as well; leftover characters mean it does
    // not fit.
    if (at == mask.positions.size()) {
        fits = from == value.size();
    } else {
        const MaskPosition &p = mask.positions.at(at);
        if (from < value.size()) {
            const QChar c = value.at(from);
            const bool blank = p.optional && (c == QLatin1Char(' ') || c == mask.blank);
            fits = (characterFits(c, p) || blank) && fitsFrom(mask, value, at + 1, from + 1, memo);
        }
        // Tried only when taking the character led nowhere. Mask "990" with "12": the two optional
        // digits first take "1" and "2", which leaves nothing for the required one. Going back,
        // the second is left out and the "2" fills the required position.
        if (!fits && p.optional)
            fits = fitsFrom(mask, value, at + 1, from, memo);
    }
    // Failures are remembered too; without that, a run of optional positions would test the same
    // remainders over and over.
    known = fits;
    return fits;
}

} } // namespace KESTRUM_UNITY_ID

bool ValueFitsInputMask(const QString &value, const QString &mask)
{
    if (value.isEmpty() || mask.isEmpty())
        return true;
    const KESTRUM_UNITY_ID::ParsedMask parsed = KESTRUM_UNITY_ID::parseMask(mask);
    // Sized for every pair of position and offset, ends included, and filled with empty entries
    // that mean "not tried yet".
    QList<std::optional<bool>> memo((parsed.positions.size() + 1) * (value.size() + 1));
    return KESTRUM_UNITY_ID::fitsFrom(parsed, value, 0, 0, memo);
}

TIvrossetApp::TIvrossetApp()
{
    members()
        .property("FieldLabel", [this] { return m_fieldLabel; },
                  [this](const QVariant &v) { m_fieldLabel = automation::toString(v); })
        .property("FieldValue", [this] { return m_fieldValue; },
                  [this](const QVariant &v) { m_fieldValue = automation::toString(v); })
        .property("FieldMask", [this] { return m_fieldMask; },
                  [this](const QVariant &v) { m_fieldMask = automation::toString(v); })
        .method("Result", [this] { return result(); })
        .method("ErrorMessage", [this] { return errorMessage(); });
}

bool TIvrossetApp::result() const
{
    return ValueFitsInputMask(m_fieldValue, m_fieldMask);
}

QString TIvrossetApp::errorMessage() const
{
    // Checks afresh, so the text does not depend on Result having been called before, and is empty
    // when the value fits.
    if (result())
        return {};
    // The mask as the user typed it, without its settings parts.
    const QString pattern = KESTRUM_UNITY_ID::maskParts(m_fieldMask).first();
    // The three texts go in through one arg() call, so a "%1" or "%2" inside the label or value is
    // not taken for a place marker.
    return QStringLiteral("%1: \"%2\" does not fit the input mask \"%3\".").arg(m_fieldLabel, m_fieldValue, pattern);
}

void RegisterIvrossetStandIn()
{
    automation::registerFactory(QStringLiteral("Ivrosset.IvrossetApp"), [] { return std::make_shared<TIvrossetApp>(); });
}
