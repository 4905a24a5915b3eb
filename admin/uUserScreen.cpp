/*
 * Reads screen definitions from the tables tdvscrn, tdvcomp and tdvprop and builds the SQL text
 * that loads and saves a screen's records. FindScreen fills a ScreenRow, from which SelectSql
 * makes the query; the update, insert and delete texts are built from names passed in.
 * ComponentRows and PropertyRows return the stored layout, and KindOf maps an object type to a
 * control kind. EvaluateFormula computes a number from field values that its caller supplies.
 */
#include "uUserScreen.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace userscreen {

bool FindScreen(Database &globalProd, const QString &caption, ScreenRow &row)
{
    const ResultSet rows = globalProd.select(QStringLiteral("select ASCREENCAPTION, ATABLENAME, AORDERBY from tdvscrn where upper(ASCREENCAPTION) = :c"),
                                             {{QStringLiteral("c"), caption.toUpper()}});
    if (rows.isEmpty())
        return false;
    row = {rows.value(0, QStringLiteral("ASCREENCAPTION")).toString(), rows.value(0, QStringLiteral("ATABLENAME")).toString().trimmed(),
           rows.value(0, QStringLiteral("AORDERBY")).toString().trimmed()};
    return true;
}

QString SelectSql(const SqlDialect &dialect, const ScreenRow &row)
{
    // A name cannot be bound as a parameter, so the table is checked and quoted before it goes
    // into the text. The staff number stays the parameter :EMPNO for the caller to bind.
    if (!SqlDialect::isIdentifier(row.table))
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a table name.").arg(row.table).toStdString());
    QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteIdentifier(row.table) + QStringLiteral(" WHERE StaffNo = :EMPNO");
    if (row.orderBy.isEmpty())
        return sql;
    QStringList terms;
    // Each part between commas must be one column name with an optional ASC or DESC; group 1 is
    // the name, group 3 the direction. An empty part, as after a trailing comma, does not match
    // and raises invalid_argument for the whole list.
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
    // Each field is bound under its own name, with a comma after all but the last: A and B give "A
    // = :A," and "B = :B".
    for (int i = 0; i < fields.size(); ++i)
        lines << fields.at(i) + QStringLiteral(" = :") + fields.at(i) + (i + 1 < fields.size() ? QStringLiteral(",") : QString());
    // The OLD_ parameters find the record by its key values from before the edit, apart from the
    // parameters above that carry the new values.
    lines << QStringLiteral("where") << QStringLiteral("staffno = :OLD_Staffno and") << QStringLiteral("iKey = :OLD_iKey");
    return lines.join(QLatin1Char('\n'));
}

QString InsertSql(const QString &table, const QStringList &fields)
{
    QStringList marks;
    // The marks follow the order of fields, so that columns and values line up: A and B give (A,B)
    // and (:A,:B).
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
    // Swaps the first three characters for edt and keeps at most 20 after them: btnCourse gives
    // edtCourse.
    return QStringLiteral("edt") + buttonName.mid(3, 20);
}

ControlKind KindOf(const QString &objectType)
{
    static const QHash<QString, ControlKind> kinds{
        {QStringLiteral("TDBEDIT"), ControlKind::Edit},           {QStringLiteral("TDBCOMBOBOX"), ControlKind::ComboBox},
        {QStringLiteral("TWWDBDATETIMEPICKER"), ControlKind::DateTimePicker}, {QStringLiteral("TDBMEMO"), ControlKind::Memo},
        {QStringLiteral("TDBCHECKBOX"), ControlKind::CheckBox},   {QStringLiteral("TLABEL"), ControlKind::Label},
        {QStringLiteral("TPAGECONTROL"), ControlKind::PageControl}, {QStringLiteral("TRADIOBUTTON"), ControlKind::RadioButton},
        {QStringLiteral("TKOPOPUPLIST"), ControlKind::PopupList}, {QStringLiteral("TTABSHEET"), ControlKind::TabSheet},
    };
    return kinds.value(objectType.trimmed().toUpper(), ControlKind::None);
}

QList<ComponentRow> ComponentRows(Database &globalProd, const QString &screenKey)
{
    const ResultSet rows = globalProd.select(QStringLiteral("select AOBJECTNAME, AOBJECTTYPE, NLEFT, NTOP, APARENT from tdvcomp "
                                                            "where upper(ASCREEN) = :s order by IORDER, AOBJECTNAME"),
                                             {{QStringLiteral("s"), screenKey.toUpper()}});
    QList<ComponentRow> out;
    for (int i = 0; i < rows.rows.size(); ++i)
        out << ComponentRow{rows.value(i, QStringLiteral("AOBJECTNAME")).toString(), rows.value(i, QStringLiteral("AOBJECTTYPE")).toString(),
                            rows.value(i, QStringLiteral("NLEFT")), rows.value(i, QStringLiteral("NTOP")),
                            rows.value(i, QStringLiteral("APARENT")).toString().trimmed()};
    return out;
}

QList<PropertyRow> PropertyRows(Database &globalProd, const QString &screenKey)
{
    const ResultSet rows = globalProd.select(QStringLiteral("select AOBJECTNAME, APROPERTY, AOBJECTTYPE, NPROPINDEX, APROPVALUE from tdvprop "
                                                            "where ASCREEN = :s order by AOBJECTNAME"),
                                             {{QStringLiteral("s"), screenKey}});
    QList<PropertyRow> out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        int number = -1;
        // An index that is null, fractional or not a number is handed on as -1.
        if (!WholeNumber(rows.value(i, QStringLiteral("NPROPINDEX")), number))
            number = -1;
        out << PropertyRow{rows.value(i, QStringLiteral("AOBJECTNAME")).toString(), rows.value(i, QStringLiteral("APROPERTY")).toString(),
                           rows.value(i, QStringLiteral("AOBJECTTYPE")).toString(), number, rows.value(i, QStringLiteral("APROPVALUE")).toString()};
    }
    return out;
}

bool WholeNumber(const QVariant &value, int &out)
{
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    // Refuses fractions, text and NaN, which is unequal even to itself; the bound of 1e9 keeps the
    // conversion to int in range. "12.0" gives 12; "12.5" fails and leaves out as it was.
    if (!ok || number != std::floor(number) || std::abs(number) > 1e9)
        return false;
    out = int(number);
    return true;
}

// Values stand between percent signs and operators outside them; the two lists are paired by
// position and worked from left to right without precedence: %A%+%B%*%C% with 2, 3 and 4 gives 20,
// not 14. When it returns false, result is unchanged.
bool EvaluateFormula(const QString &formula, const std::function<bool(const QString &field, QString &value)> &field, double &result)
{
    QStringList values;
    QString operators;
    for (int i = 0; i < formula.size(); ++i) {
        if (formula.at(i) == QLatin1Char('%')) {
            // Without a closing sign the rest of the formula is the name, and i moves to the end
            // to stop the loop.
            const int close = formula.indexOf(QLatin1Char('%'), i + 1);
            const QString name = close < 0 ? formula.mid(i + 1) : formula.mid(i + 1, close - i - 1);
            QString text;
            // A name that the callback does not resolve stands for itself, so a formula can hold
            // constants: %100% then gives 100.
            values << (field(name, text) ? text : name);
            i = close < 0 ? int(formula.size()) : close;
        } else {
            operators += formula.at(i);
        }
    }
    if (values.isEmpty())
        return false;
    bool ok = false;
    double total = values.first().trimmed().toDouble(&ok);
    if (!ok)
        return false;
    for (int v = 1; v < values.size(); ++v) {
        const double value = values.at(v).trimmed().toDouble(&ok);
        if (!ok)
            return false;
        const QChar op = v - 1 < operators.size() ? operators.at(v - 1) : QChar();
        if (op == QLatin1Char('+'))
            total += value;
        else if (op == QLatin1Char('-'))
            total -= value;
        else if (op == QLatin1Char('*'))
            total *= value;
        else if (op == QLatin1Char('/'))
            total /= value;
    }
    // So 0.125 becomes 0.12 and 0.375 becomes 0.38.
    result = std::nearbyint(total * 100) / 100; // the default rounding mode: halves to even
    return true;
}

} // namespace userscreen
