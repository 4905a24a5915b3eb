#pragma once

#include "uAbsSummary.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Database;

// The pay-scale whole-time-equivalent table: each pay record overlapping the period, the
// employee's contracted hours against the weekly hours of the record's grade, prorated by
// the part of the period the record covers.
namespace absrep {

// One pay record of an employee database, as read (newest record of an employee first).
struct PayRecord
{
    QString staffNo;
    QVariant nwte;           // Master.nwte (null when not set)
    QVariant contractHours;  // PayHist.ContractualHours (null when not set)
    QDate from;
    QDate to;                // PayHist.DToDate (invalid when open)
    QString grade;
};

// The pay records of one employee database that overlap the period: ending after the
// start (or open) and starting on or before the end, by staff number, newest first.
QList<PayRecord> ReadPayRecords(Database &db, const QDate &start, const QDate &end);
// PayScale.BWeeklyHours by grade, of the HR global database.
QHash<QString, double> ReadPayScaleHours(Database &global);

// The table's headers ("Emp No" .. "Used WTE").
QStringList PayScaleHeaders();
// Appends the rows of one database's records (the end of an older record is cut at the day
// before the newer one starts).
void AppendPayScaleRows(ResultTable &table, const QList<PayRecord> &records, const QHash<QString, double> &weeklyHours,
                        const QDate &periodEnd);
// Works out the days and whole-time equivalents of every row, then adds the employees of
// the employee table (grdEmp, its WTE in column 22) that have no row.
void FinishPayScaleTable(ResultTable &table, const ResultTable &employees, const QDate &periodStart,
                         const QDate &periodEnd);

} // namespace absrep
