#include "uPayScale.h"

#include "logfile.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "uMessages.h"

#include <cmath>

namespace payscale {

QList<GridRow> ReadGrid(const Query &scales)
{
    QList<GridRow> rows;
    for (int n = 1; n <= kPoints; ++n) {
        GridRow row;
        row.caption = QStringLiteral("Point ") + QString::number(n);
        if (const Field *point = scales.findField(QStringLiteral("Point") + QString::number(n)))
            row.amount = point->asFloat();
        if (const Field *months = scales.findField(QStringLiteral("Month") + QString::number(n)))
            row.months = static_cast<int>(std::trunc(months->asFloat()));
        rows << row;
    }
    return rows;
}

void WriteGrid(Query &scales, const QList<GridRow> &rows)
{
    for (int i = 0; i < rows.size() && i < kPoints; ++i) {
        const QString n = QString::number(i + 1);
        if (Field *point = scales.findField(QStringLiteral("Point") + n))
            point->setAsFloat(rows.at(i).amount);
        if (Field *months = scales.findField(QStringLiteral("Month") + n))
            months->setAsInteger(rows.at(i).months);
    }
}

double RoundHalfEven(double value)
{
    // Cut the binary noise of the arithmetic first, so 1.005 x 100 counts as the half it means.
    const double cleaned = std::round(value * 1e6) / 1e6;
    const double whole = std::floor(cleaned);
    const double fraction = cleaned - whole;
    if (fraction > 0.5)
        return whole + 1;
    if (fraction < 0.5)
        return whole;
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

double RaisedAmount(double amount, double percent, bool rounding)
{
    const double raised = amount + amount * percent / 100;
    return rounding ? RoundHalfEven(raised) : raised;
}

int CheckPercentage(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 575;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return 577;
    value = v;
    return 0;
}

bool RaiseGrade(Database &setup, TLogFile &log, const QString &grade, double percent, bool rounding)
{
    const ResultSet row = setup.select(QStringLiteral("SELECT * FROM PayScale WHERE Grade = :g"), {{QStringLiteral("g"), grade}});
    if (row.isEmpty())
        return false;
    QStringList sets;
    QVariantMap raised;
    for (int n = 1; n <= kRaisedPoints; ++n) {
        const QString column = QStringLiteral("Point") + QString::number(n);
        if (row.columnIndex(column) < 0)
            continue;
        sets << column + QStringLiteral(" = :") + column;
        raised.insert(column, RaisedAmount(row.value(0, column).toDouble(), percent, rounding));
    }
    if (sets.isEmpty())
        return true;
    const QVariantMap key{{QStringLiteral("g"), grade}};
    QVariantMap params = raised;
    params.insert(key);
    log.WriteLogged(setup, [&] {
        log.LogRowsUpdate(setup, QStringLiteral("frmScaleWizard"), QStringLiteral("PayScale"), {QStringLiteral("Grade")}, raised,
                          QStringLiteral("Grade = :g"), key);
        setup.execute(QStringLiteral("UPDATE PayScale SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE Grade = :g"), params);
    });
    return true;
}

QStringList AllGrades(Database &setup)
{
    QStringList grades;
    for (const QVariantList &row : setup.select(QStringLiteral("select Grade from PayScale")).rows)
        grades << row.value(0).toString();
    return grades;
}

QString LocateGrade(const QStringList &grades, const QString &grade)
{
    for (const QString &g : grades) {
        if (g.compare(grade, Qt::CaseInsensitive) == 0)
            return g;
    }
    return {};
}

QStringList RaiseScales(Database &setup, TLogFile &log, Scope scope, const QString &current, const QStringList &listed, double percent,
                        bool rounding, const Progress &progress, const Failure &failure)
{
    QStringList targets;
    const QStringList all = AllGrades(setup);
    if (scope == Scope::Current)
        targets << current;
    else if (scope == Scope::All)
        targets = all;
    else
        targets = listed;
    QStringList raised;
    for (int i = 0; i < targets.size(); ++i) {
        const QString grade = scope == Scope::Listed ? LocateGrade(all, targets.at(i)) : targets.at(i);
        if (grade.isEmpty())
            continue;
        if (progress && scope != Scope::Current)
            progress(grade, i + 1, targets.size());
        try {
            if (RaiseGrade(setup, log, grade, percent, rounding))
                raised << grade;
        } catch (const DbError &) {
            if (failure)
                failure(MessageHeading(578) + MessageText(578) + QLatin1Char(' ') + grade + MessageText(579));
        }
    }
    return raised;
}

} // namespace payscale
