/*
 * Reads and rewrites SQL text by scanning it rather than parsing its grammar. A helper steps over
 * one literal, quoted name or comment, and the tokenizer uses it to cut a statement into pieces
 * that carry their offsets and bracket depth. The functions for the FROM, WHERE and ORDER BY
 * clauses look for keywords at depth 0 in that list and cut the original string at the offsets, so
 * the text they keep stays as spelled. Parameter parsing uses the skipping helper directly, while
 * the star check and the name folding look at raw characters.
 */
#include "SqlText.h"

#include "UnityId.h"

#include <QList>

namespace { namespace KESTRUM_UNITY_ID {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// "$" is accepted inside a name but not as its first character, so ":a$b" is one parameter and
// ":$b" is none.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Skips a literal, quoted identifier or comment starting at i; returns the index after it,
// or i when nothing is to be skipped there.
qsizetype skip(const QString &s, qsizetype i)
{
    // The index must lie inside the string, because at(i) is read at once; both callers loop while
    // i < n. Whatever is skipped moves the index forward, so an unchanged index can stand for
    // "nothing here".
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                // In 'it''s' the quote at 3 is followed by another at 4, so the scan goes on at 5
                // and ends at the quote at 6, returning 7.
                if (j + 1 < n && s.at(j + 1) == c) { // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        const qsizetype eol = s.indexOf(QLatin1Char('\n'), i);
        return eol < 0 ? n : eol + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

// A piece of the statement outside literals and comments, with its bracket depth.
struct Token
{
    enum Kind { Word, Comma, Other } kind;
    // Offsets into the scanned string, with end exclusive; they hold for that string alone and not
    // for a rewritten one.
    qsizetype start;
    qsizetype end;
    int depth;
    // Upper case for a bare word, the text between the quotes as spelled for a quoted one, empty
    // for the other kinds.
    QString upper;
};

QList<Token> sqlTextTokens(const QString &s)
{
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const qsizetype skipped = skip(s, i);
        if (skipped != i) {
            // A quoted identifier is a word (a table may be written in double quotes).
            if (s.at(i) == QLatin1Char('"'))
                tokens.append({Token::Word, i, skipped, depth, s.mid(i + 1, skipped - i - 2)});
            else
                tokens.append({Token::Other, i, skipped, depth, {}});
            i = skipped;
            continue;
        }
        const QChar c = s.at(i);
        if (c == QLatin1Char('(')) {
            // The opening bracket is recorded before the depth rises and the closing one after it
            // falls, so both carry the depth of the text around them. In "a (b)" the brackets have
            // depth 0 and b has depth 1.
            tokens.append({Token::Other, i, i + 1, depth, {}});
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A surplus closing bracket leaves the depth at 0; a negative depth would hide the
            // later top-level keywords from the callers.
            depth = qMax(0, depth - 1);
            tokens.append({Token::Other, i, i + 1, depth, {}});
            ++i;
        } else if (c == QLatin1Char(',')) {
            tokens.append({Token::Comma, i, i + 1, depth, {}});
            ++i;
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            // Dots join a qualified name into one word, so a column written t.order is not
            // mistaken for the keyword ORDER.
            while (j < n && (isNameChar(s.at(j)) || s.at(j) == QLatin1Char('.')))
                ++j;
            tokens.append({Token::Word, i, j, depth, s.mid(i, j - i).toUpper()});
            i = j;
        } else if (c.isSpace()) {
            ++i;
        } else {
            tokens.append({Token::Other, i, i + 1, depth, {}});
            ++i;
        }
    }
    return tokens;
}

// The comparison is case-sensitive, so the word must come in upper case, as the tokens of bare
// words do.
bool endsFrom(const QString &word)
{
    static const QStringList enders{QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
                                    QStringLiteral("ORDER"), QStringLiteral("UNION"), QStringLiteral("PLAN"),
                                    QStringLiteral("ROWS"), QStringLiteral("LIMIT"), QStringLiteral("FOR"),
                                    QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT")};
    return enders.contains(word);
}

bool endsWhere(const QString &word)
{
    return word != QLatin1String("WHERE") && endsFrom(word);
}

} } // namespace KESTRUM_UNITY_ID

namespace sqltext {

ParsedSql parseParameters(const QString &sql)
{
    ParsedSql result;
    result.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = KESTRUM_UNITY_ID::skip(sql, i);
        if (skipped != i) {
            // Copied as it stands, so a colon inside a literal such as '12:mm' does not become a
            // parameter.
            result.sql += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        // Both colons of "::" fail this test: the first is not followed by a name start, the
        // second has a colon before it.
        if (c == QLatin1Char(':') && i + 1 < n && KESTRUM_UNITY_ID::isNameStart(sql.at(i + 1))
            && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && KESTRUM_UNITY_ID::isNameChar(sql.at(j)))
                ++j;
            // One name is added for each "?", repeats included: "a = :id or b = :id" gives "a = ?
            // or b = ?" and the names id, id. UpdateSql::run binds by position and relies on this
            // pairing.
            result.names.append(sql.mid(i + 1, j - i - 1));
            result.sql += QLatin1Char('?');
            i = j;
            continue;
        }
        result.sql += c;
        ++i;
    }
    return result;
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (const QString &name : parseParameters(sql).names) {
        // The first spelling is kept, so ":Id" and ":ID" yield the single name Id. The search is
        // linear in the names found so far.
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

QStringList fromTables(const QString &select)
{
    const QList<KESTRUM_UNITY_ID::Token> tokens = KESTRUM_UNITY_ID::sqlTextTokens(select);
    QStringList tables;
    qsizetype i = 0;
    // A FROM inside brackets, as in a subquery of the select list, has a depth above 0 and is
    // passed over.
    while (i < tokens.size() && !(tokens[i].kind == KESTRUM_UNITY_ID::Token::Word && tokens[i].depth == 0
                                  && tokens[i].upper == QLatin1String("FROM")))
        ++i;
    if (i >= tokens.size())
        return tables;
    ++i;
    // True while the next top-level word would be a table. In "a x join b y on ..." a is taken,
    // the alias x is ignored, JOIN raises the flag again for b, and y and ON are ignored.
    bool expectTable = true;
    for (; i < tokens.size(); ++i) {
        const KESTRUM_UNITY_ID::Token &t = tokens[i];
        if (t.depth > 0)
            continue;
        if (t.kind == KESTRUM_UNITY_ID::Token::Comma) {
            expectTable = true;
            continue;
        }
        if (t.kind != KESTRUM_UNITY_ID::Token::Word) {
            // The bracket of a derived table lands here, so in "(select ...) x, b" the alias x is
            // not listed, while the comma makes b count.
            expectTable = false;
            continue;
        }
        if (KESTRUM_UNITY_ID::endsFrom(t.upper))
            break;
        if (t.upper == QLatin1String("JOIN")) {
            expectTable = true;
            continue;
        }
        if (expectTable) {
            QString name = select.mid(t.start, t.end - t.start);
            if (name.startsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            tables.append(name);
            expectTable = false;
        }
    }
    return tables;
}

QString addCondition(const QString &select, const QString &condition)
{
    const QList<KESTRUM_UNITY_ID::Token> tokens = KESTRUM_UNITY_ID::sqlTextTokens(select);
    // Stays -1 without a top-level FROM; the next loop then starts at the first token.
    qsizetype fromIndex = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == KESTRUM_UNITY_ID::Token::Word && tokens[i].depth == 0 && tokens[i].upper == QLatin1String("FROM")) {
            fromIndex = i;
            break;
        }
    }
    qsizetype wherePos = -1; // index after the WHERE keyword
    qsizetype endPos = select.size();
    for (qsizetype i = fromIndex + 1; i < tokens.size(); ++i) {
        const KESTRUM_UNITY_ID::Token &t = tokens[i];
        if (t.kind != KESTRUM_UNITY_ID::Token::Word || t.depth != 0)
            continue;
        if (t.upper == QLatin1String("WHERE") && wherePos < 0) {
            wherePos = t.end;
        } else if (KESTRUM_UNITY_ID::endsWhere(t.upper)) {
            // The scan stops at the first closing clause, so with a UNION the condition goes into
            // the first SELECT alone.
            endPos = t.start;
            break;
        }
    }
    QString head = select.left(endPos);
    const QString tail = select.mid(endPos);
    // Trimming cannot reach past wherePos, since the keyword itself ends in a letter.
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    QString result;
    if (wherePos >= 0) {
        QString existing = head.mid(wherePos).trimmed();
        // The brackets keep an OR on either side from binding wrongly: "where x = 1 or y = 2 order
        // by a" with the condition "z = 3" becomes "where (x = 1 or y = 2) AND (z = 3) order by
        // a".
        result = head.left(wherePos) + QStringLiteral(" (") + existing + QStringLiteral(") AND (") + condition
            + QLatin1Char(')');
    } else {
        result = head + QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
    }
    if (!tail.isEmpty())
        result += QLatin1Char(' ') + tail;
    return result;
}

QString withoutTrailingOrderBy(const QString &select)
{
    const QList<KESTRUM_UNITY_ID::Token> tokens = KESTRUM_UNITY_ID::sqlTextTokens(select);
    qsizetype orderAt = -1;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const KESTRUM_UNITY_ID::Token &t = tokens[i];
        if (t.kind != KESTRUM_UNITY_ID::Token::Word || t.depth != 0)
            continue;
        // The depth test above leaves alone an ORDER BY in a subquery or in "over (order by x)".
        if (t.upper == QLatin1String("ORDER") && tokens[i + 1].kind == KESTRUM_UNITY_ID::Token::Word
            && tokens[i + 1].upper == QLatin1String("BY")) {
            orderAt = i;
        } else if (orderAt >= 0
                   && (t.upper == QLatin1String("LIMIT") || t.upper == QLatin1String("ROWS") || t.upper == QLatin1String("FETCH")
                       || t.upper == QLatin1String("OFFSET") || t.upper == QLatin1String("UNION") || t.upper == QLatin1String("FOR"))) {
            // With a row limit the order decides which rows remain, so it must not be removed.
            return select;
        }
    }
    if (orderAt < 0)
        return select;
    // A clause after the ORDER BY that the loop did not reach as a pair (the last token).
    const KESTRUM_UNITY_ID::Token &last = tokens.last();
    if (last.kind == KESTRUM_UNITY_ID::Token::Word && last.depth == 0
        && (last.upper == QLatin1String("LIMIT") || last.upper == QLatin1String("ROWS")))
        return select;
    // Everything from ORDER to the end of the text goes, sort directions included.
    QString head = select.left(tokens[orderAt].start);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    return head;
}

bool mayListColumns(const QString &sql)
{
    for (qsizetype i = sql.indexOf(QLatin1Char('*')); i >= 0; i = sql.indexOf(QLatin1Char('*'), i + 1)) {
        // Only the exact text "(*)" is exempt. A multiplication, a comment or "( * )" also answers
        // true, which errs on the side of assuming that columns are listed.
        const bool counted = i > 0 && sql.at(i - 1) == QLatin1Char('(') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(')');
        if (!counted)
            return true;
    }
    return false;
}

QString foldedName(QStringView name)
{
    // The buffer starts uninitialized; it is returned only after the loop has written every
    // position.
    QString folded(name.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // One character outside ASCII sends the whole name through Qt's folding, and the part
        // already filled is dropped.
        if (c >= 0x80)
            return name.toString().toCaseFolded();
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
    return folded;
}

} // namespace sqltext
