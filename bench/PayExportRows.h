#pragma once

// The rows the payroll export of area "Sales" reads for its week, by the statements a bare
// program would run for them: the area's totals, its day rows as they group (which name the
// employees), then, found by the employees' staff numbers (`:staff`, the list of the day rows'
// staff numbers, as the export finds them by key), their master rows, paid events and arrears
// by allocation, arrears rows and week rows; every payment valid in the week, the overtime
// schemes of every employee, the schemes and the areas. The columns are those the export reads.
// `:w` stands for the week's first date.

#include "Database.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <utility>

namespace payexportbench {

// The statements on the employee database.
inline const QStringList kSameRowsSql{
    QStringLiteral("select count(*) n, sum(a.NWeekHours), sum(a.NOT1), sum(a.NOT2), sum(a.NOT3), sum(a.NMorningOT), sum(a.NArrearMorningOT), "
                   "sum(a.NArrearOT1), sum(a.NArrearOT2), sum(a.NArrearNormal), sum(a.NExtraMorningOT), sum(a.NExtraOT1), sum(a.NExtraOT2), "
                   "sum(a.NExtraNormal), sum(a.NSickDays), sum(a.IHoliday), sum(a.NSickPayDed), sum(a.IAdvanceWks) from tempWork a, Master b "
                   "where a.DDate = :w and upper(b.Department) = 'SALES' and a.StaffNo = b.StaffNo"),
    QStringLiteral("select a.StaffNo, a.ADayOfWeek, a.IHours, sum(a.IActualHours), sum(a.NOT1), sum(a.NOT2), sum(a.NMorningOT) from ttplWeek a "
                   "where upper(a.ADesc) = 'SALES' and a.DWeekDate = :w group by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours, a.ADesc "
                   "order by a.StaffNo, a.DDayOfWeek, a.ADayOfWeek, a.IHours, a.ADesc"),
    QStringLiteral("select StaffNo, KnownAs, PostName, Address1, Address2, Address3 from Master where StaffNo in (:staff)"),
    QStringLiteral("select StaffNo, IArea, ICode, sum(IEventMins) from TempHrs where DWeekDate = :w and upper(LPaid) = 'TRUE' and "
                   "StaffNo in (:staff) group by StaffNo, IArea, ICode order by StaffNo, IArea, ICode"),
    QStringLiteral("select StaffNo, IArea, ICode, sum(IEventMins) from TEmpArr where DWeekDate = :w and upper(LPaid) = 'TRUE' and "
                   "StaffNo in (:staff) group by StaffNo, IArea, ICode order by StaffNo, IArea, ICode"),
    QStringLiteral("select StaffNo, ADayOfWeek, IArea, ICode, APayCode, IEventMins from TEmpArr where DWeekDate = :w and "
                   "upper(LPaid) = 'TRUE' and StaffNo in (:staff) order by StaffNo, IKey"),
    QStringLiteral("select StaffNo, IHoliday, NSickDays, NSickPayDed, IAdvanceWks from tempWork where DDate = :w and StaffNo in (:staff) "
                   "order by StaffNo, IKey"),
    QStringLiteral("select StaffNo, NAmount, LTaxable, LSupable, LSpec, IArea, ICode, NOccurance, ASPCode from tempSP "
                   "where (DStart <= :w and DEnd >= :w) or (DStart <= :w and DEnd is null) order by StaffNo, DStart, IKey"),
    QStringLiteral("select StaffNo, AOvertime from tweektpl"),
};
// The overtime schemes' pay codes (production database) and the areas (dictionary).
inline const QString kSchemesSql = QStringLiteral("select ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT from %1toverTme order by ASCHEME");
inline const QString kAreasSql = QStringLiteral("select IAREA, ADESC from %1tArea");

// The statements on the employee database with the staff numbers written in as literals.
inline QStringList SameRowsSql(const QStringList &staff)
{
    QStringList quoted;
    quoted.reserve(staff.size());
    for (const QString &s : staff)
        quoted << QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QString list = quoted.join(QLatin1Char(','));
    QStringList out;
    for (const QString &sql : kSameRowsSql)
        out << QString(sql).replace(QStringLiteral(":staff"), list);
    return out;
}

// The statements run one after the other on `db`, every row written to `fileName` as a CSV
// line as it is stepped to; `staff` the area's staff numbers. Answers the rows written.
inline int WriteSameRows(Database &db, Database &dictionary, Database &production, const QDateTime &week, const QStringList &staff,
                         const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write ") + fileName);
    int lines = 0;
    QByteArray line;
    QList<std::pair<Database *, QString>> statements;
    for (const QString &sql : SameRowsSql(staff))
        statements.append({&db, sql});
    statements.append({&production, kSchemesSql.arg(QString())});
    statements.append({&dictionary, kAreasSql.arg(QString())});
    for (const auto &[on, sql] : statements) {
        QSqlQuery q(on->connection());
        q.setForwardOnly(true);
        QString positional = sql;
        const int uses = int(positional.count(QStringLiteral(":w")));
        positional.replace(QStringLiteral(":w"), QStringLiteral("?"));
        q.prepare(positional);
        for (int i = 0; i < uses; ++i)
            q.addBindValue(on->dialect().toDriver(week));
        if (!q.exec())
            throw DbError(QStringLiteral("the statement failed: ") + sql);
        const int columns = q.record().count();
        while (q.next()) {
            line.clear();
            for (int c = 0; c < columns; ++c) {
                if (c)
                    line += ',';
                line += q.value(c).toString().toLatin1();
            }
            line += "\r\n";
            file.write(line);
            ++lines;
        }
    }
    return lines;
}

// The same statements as one script for the sqlite3 command-line tool run on the employee
// database file, the other two attached from their files; `weekSql` (an SQL literal) stands for
// the week's date, `staff` are the area's staff numbers.
inline QString SameRowsScript(const QString &weekSql, const QStringList &staff, const QString &dictionaryFile, const QString &productionFile)
{
    QStringList script{QStringLiteral("attach '%1' as d").arg(dictionaryFile), QStringLiteral("attach '%1' as p").arg(productionFile)};
    for (const QString &sql : SameRowsSql(staff))
        script << QString(sql).replace(QStringLiteral(":w"), weekSql);
    script << kSchemesSql.arg(QStringLiteral("p.")) << kAreasSql.arg(QStringLiteral("d."));
    return script.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

} // namespace payexportbench
