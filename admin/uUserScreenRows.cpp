#include "uUserScreenRows.h"

#include "Database.h"
#include "SqlDialect.h"

#include <QRegularExpression>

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
    if (!SqlDialect::isIdentifier(row.table))
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a table name.").arg(row.table).toStdString());
    QString sql = QStringLiteral("SELECT * FROM ") + dialect.quoteIdentifier(row.table) + QStringLiteral(" WHERE StaffNo = :EMPNO");
    if (row.orderBy.isEmpty())
        return sql;
    QStringList terms;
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
    return QStringLiteral("edt") + buttonName.mid(3, 20);
}

} // namespace userscreen
