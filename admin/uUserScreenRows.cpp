/*
 * Looks up a user-defined screen's row, builds the statements that read and write its table, and
 * works out the headings of its list. FindScreen fills a ScreenRow, which SelectSql turns into the
 * query; the other statement builders take the table and field names directly. FieldHeadings
 * matches placed labels to controls by position and falls back on ReadableColumnName for a column
 * without a label. The functions share no changing state, and values enter the statements as named
 * parameters that the caller binds.
 */
#include "uUserScreenRows.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QRegularExpression>

#include <algorithm>

#include <stdexcept>

namespace userscreen {

bool FindScreen(Database &globalProd, const QString &caption, ScreenRow &row)
{
    const ResultSet rows = globalProd.select(QStringLiteral("select ASCREENCAPTION, ATABLENAME, AORDERBY from tdvscrn where upper(ASCREENCAPTION) = :c"),
                                             {{QStringLiteral("c"), caption.toUpper()}});
    // Without a match `row` keeps what it held; with several, the first row returned is used.
    if (rows.isEmpty())
        return false;
    row = {rows.value(0, QStringLiteral("ASCREENCAPTION")).toString(), rows.value(0, QStringLiteral("ATABLENAME")).toString().trimmed(),
           rows.value(0, QStringLiteral("AORDERBY")).toString().trimmed()};
    return true;
}

QString SelectSql(const SqlDialect &dialect, const ScreenRow &row)
{
    // A table name cannot be bound as a parameter, so it is checked before it becomes part of the
    // text.
    if (!SqlDialect::isIdentifier(row.table))
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a table name.").arg(row.table).toStdString());
    QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteIdentifier(row.table) + QStringLiteral(" WHERE StaffNo = :EMPNO");
    if (row.orderBy.isEmpty())
        return sql;
    QStringList terms;
    // Group 1 is the column and group 3 the direction. An empty part does not match, so
    // "DDate,,ANote" or a trailing comma raises the error below.
    static const QRegularExpression term(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+(ASC|DESC))?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : row.orderBy.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = term.match(part);
        if (!m.hasMatch())
            throw std::invalid_argument(QStringLiteral("\"%1\" is not a list of columns to order by.").arg(row.orderBy).toStdString());
        terms << dialect.quoteIdentifier(m.captured(1)) + (m.captured(3).isEmpty() ? QString() : QLatin1Char(' ') + m.captured(3).toUpper());
    }
    return sql + QStringLiteral(" Order By ") + terms.join(QStringLiteral(", "));
}

QString ModifySql(const QString &table, const QStringList &fields)
{
    QStringList lines{QStringLiteral("Update ") + table, QStringLiteral("set")};
    for (int i = 0; i < fields.size(); ++i)
        lines << fields.at(i) + QStringLiteral(" = :") + fields.at(i) + (i + 1 < fields.size() ? QStringLiteral(",") : QString());
    // The key markers differ from those of the set list: a field iKey is written from :iKey while
    // the row is still found by :OLD_iKey.
    lines << QStringLiteral("where") << QStringLiteral("staffno = :OLD_Staffno and") << QStringLiteral("iKey = :OLD_iKey");
    return lines.join(QLatin1Char('\n'));
}

QString InsertSql(const QString &table, const QStringList &fields)
{
    QStringList marks;
    for (const QString &f : fields)
        marks << QLatin1Char(':') + f;
    return QStringList{QStringLiteral("Insert into ") + table, QLatin1Char('(') + fields.join(QLatin1Char(',')) + QLatin1Char(')'), QStringLiteral("values"),
                       QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')')}
        .join(QLatin1Char('\n'));
}

QString DeleteSql(const QString &table)
{
    return QStringList{QStringLiteral("Delete from ") + table, QStringLiteral("where"), QStringLiteral("staffno = :OLD_Staffno and"),
                       QStringLiteral("iKey = :OLD_iKey")}
        .join(QLatin1Char('\n'));
}

QString PairedEditName(const QString &buttonName)
{
    // "btnGrade" gives "edtGrade"; a name of three characters or fewer gives just "edt".
    return QStringLiteral("edt") + buttonName.mid(3, 20);
}

QString ReadableColumnName(const QString &column)
{
    // A name the database keeps in capitals alone ("NEXTREVIEW") shows no words but at its
    // underscores: each word is written with a capital and small letters.
    if (column == column.toUpper()) {
        // No type prefix is dropped on this path, as capitals alone do not show where it ends:
        // "DDATE" becomes "Ddate". FieldHeadings therefore looks for a mixed-case spelling first.
        QStringList words = column.split(QLatin1Char('_'), Qt::SkipEmptyParts);
        for (QString &w : words)
            w = w.left(1) + w.mid(1).toLower();
        return words.join(QLatin1Char(' '));
    }
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    for (qsizetype i = 0; i < column.size(); ++i) {
        const QChar c = column.at(i);
        if (c == QLatin1Char('_') || c.isSpace()) {
            flush();
            continue;
        }
        // At either end the neighbour is a null character, neither capital, small letter nor
        // digit. So the last capital of "StaffID" starts no word and the result is "Staff ID".
        const QChar before = i > 0 ? column.at(i - 1) : QChar();
        const QChar after = i + 1 < column.size() ? column.at(i + 1) : QChar();
        // A capital starts a word after a small letter or a digit ("payGrade"), and ends a run
        // of capitals when a small letter follows it ("AURLText" -> "AURL Text").
        if (c.isUpper() && !word.isEmpty() && (before.isLower() || before.isDigit() || (before.isUpper() && after.isLower())))
            flush();
        word += c;
    }
    // The last word has no separator or capital after it to end it.
    flush();
    // "ANote": a lone capital before a capitalised word is the column's type prefix.
    static const QString prefixes = QStringLiteral("ABDILN");
    // flush stores no empty word, so at(0) is valid here. "A_note" keeps its "A", because the
    // second word starts with a small letter.
    if (words.size() > 1 && words.first().size() == 1 && prefixes.contains(words.first().at(0).toUpper())
        && words.at(1).at(0).isUpper())
        words.removeFirst();
    for (QString &w : words) {
        if (w == w.toLower())
            w[0] = w.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

namespace {

// Reduces a label's text to its heading: "&Start date :" gives "Start date". The second trim
// removes the space left before the colon. A label of colons alone comes out empty, and
// FieldHeadings passes it over.
QString cleanCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// Tests the centre of `b` against the height of `a`, with 2 pixels to spare, so the order of
// arguments matters. A control at top 100 and 20 high takes centres from 98 to 121; a tall one
// takes a label anywhere down its side.
bool sameLine(const QRect &a, const QRect &b)
{
    const int centre = b.center().y();
    return centre >= a.top() - 2 && centre <= a.bottom() + 2;
}

} // namespace

QHash<QString, QString> FieldHeadings(const QList<PlacedCaption> &captions, const QList<PlacedField> &fields,
                                      const QStringList &columns, const QStringList &spellings)
{
    QHash<QString, QString> headings;
    for (const PlacedField &f : fields) {
        // Keys are in upper case so that field and column names meet whatever their case. When two
        // controls show one field, the second is tried only if the first found no label.
        if (f.field.isEmpty() || headings.contains(f.field.toUpper()))
            continue;
        const PlacedCaption *best = nullptr;
        // Before it on its line, nothing else between.
        for (const PlacedCaption &c : captions) {
            if (c.parent != f.parent || cleanCaption(c.text).isEmpty() || !sameLine(f.at, c.at) || c.at.left() >= f.at.left())
                continue;
            const int from = c.at.right();
            // A control blocks the label when its left edge lies between the label's right edge
            // and this field. The address comparison leaves out the field itself, which works
            // because `f` refers into the same list.
            const bool blocked = std::any_of(fields.cbegin(), fields.cend(), [&](const PlacedField &other) {
                return &other != &f && other.parent == f.parent && sameLine(f.at, other.at) && other.at.left() > from
                       && other.at.left() < f.at.left();
            });
            // The nearest label is the one reaching furthest right; on a tie the one listed first
            // stays.
            if (!blocked && (!best || c.at.right() > best->at.right()))
                best = &c;
        }
        // Else just above it, overlapping it across.
        if (!best) {
            for (const PlacedCaption &c : captions) {
                // The gap may run from a 2 pixel overlap up to the control's own height: for a
                // control at top 100 and 20 high, a label with its bottom at 95 has gap 5 and
                // counts, one at 75 has gap 25 and does not.
                const int gap = f.at.top() - c.at.bottom();
                if (c.parent != f.parent || cleanCaption(c.text).isEmpty() || gap < -2 || gap > f.at.height()
                    || c.at.right() < f.at.left() || c.at.left() > f.at.right())
                    continue;
                if (!best || c.at.bottom() > best->at.bottom())
                    best = &c;
            }
        }
        if (best)
            headings.insert(f.field.toUpper(), cleanCaption(best->text));
    }
    // The names as created, where the database gives them in capitals.
    QHash<QString, QString> spelled;
    for (const QString &name : spellings)
        spelled.insert(name.toUpper(), name);
    // Entered after `spellings`, so a placed field's spelling replaces one given there for the
    // same name.
    for (const PlacedField &f : fields)
        spelled.insert(f.field.toUpper(), f.field);
    QHash<QString, QString> byColumn;
    for (const QString &column : columns) {
        const QString name = column == column.toUpper() ? spelled.value(column.toUpper(), column) : column;
        // The result is keyed by the column exactly as passed in, though the heading is looked up
        // in upper case.
        byColumn.insert(column, headings.value(column.toUpper(), ReadableColumnName(name)));
    }
    return byColumn;
}

QStringList OrderColumns(const QString &orderBy)
{
    // The same pattern as in SelectSql; the two must stay alike for both to accept the same
    // orders. Here a part that does not match empties the whole result instead of raising an
    // error.
    static const QRegularExpression term(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    if (orderBy.trimmed().isEmpty())
        return columns;
    for (const QString &part : orderBy.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = term.match(part);
        if (!m.hasMatch())
            return {};
        columns << m.captured(1);
    }
    return columns;
}

} // namespace userscreen
