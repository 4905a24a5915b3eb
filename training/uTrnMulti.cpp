/*
 * Builds and edits a grid of ticks that picks plan rows of one course, with a row per employee and
 * a column per subject. build() fills the columns first and then sizes each row's cells to them,
 * so a column found by subjectColumn() can index the cells of any row. Ticks then change through
 * setTicked(), selectAll() and deselectAll(), and tickedKeys() turns them into plan keys. The grid
 * lives in memory; the database is read in build() and not written here.
 */
#include "uTrnMulti.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"

#include <QHash>
#include <QPair>

void TrainingCompletionGrid::clear()
{
    m_subjects.clear();
    m_rows.clear();
}

void TrainingCompletionGrid::build(Database &employeeDb, const QString &course, const Query &employees)
{
    clear();
    const QVariantMap courseParam{{QStringLiteral("course"), course.toUpper()}};
    const ResultSet subjects = employeeDb.select(
        QStringLiteral("SELECT distinct asubject FROM TEmpTpl where upper(acourse) = :course order by asubject"), courseParam);
    for (const QVariantList &r : subjects.rows)
        m_subjects << r.value(0).toString();

    // The listed employees by staff number, read without moving the list.
    QHash<QString, QPair<QString, QString>> listed;
    if (employees.active()) {
        const Field *staff = employees.findField(QStringLiteral("StaffNo"));
        const Field *fore = employees.findField(QStringLiteral("Forenames"));
        const Field *sur = employees.findField(QStringLiteral("Surname"));
        // Without a StaffNo field the loop does not run, so nobody counts as listed and the grid
        // gets columns but no rows.
        for (int row = 0; staff && row < employees.recordCount(); ++row)
            listed.insert(employees.valueAt(row, staff->index()).toString(),
                          {fore ? employees.valueAt(row, fore->index()).toString() : QString(),
                           sur ? employees.valueAt(row, sur->index()).toString() : QString()});
    }

    const ResultSet plan = employeeDb.select(
        QStringLiteral("SELECT staffno, ikey, asubject FROM TEmpTpl where upper(acourse) = :course order by staffno, ikey"),
        courseParam);
    for (const QVariantList &r : plan.rows) {
        const QString staffNo = r.value(0).toString();
        if (staffNo.isEmpty())
            continue;
        // The order by staffno keeps an employee's plan rows together, so a changed number starts
        // a new grid row. With plan rows for 7, 7 and 9, where 9 is not listed, the grid gets one
        // row for 7 and the row of 9 is skipped.
        if (m_rows.isEmpty() || m_rows.last().staffNo != staffNo) {
            const auto found = listed.constFind(staffNo);
            if (found == listed.constEnd())
                continue;
            Row row;
            row.staffNo = staffNo;
            row.forenames = found->first;
            row.surname = found->second;
            row.cells.resize(m_subjects.size());
            m_rows << row;
        }
        const int column = subjectColumn(r.value(2).toString());
        if (column < 0)
            continue;
        Cell &cell = m_rows.last().cells[column];
        // Rows come in ikey order, so when an employee has the subject twice, with keys 12 and 15,
        // the cell ends up holding 15.
        cell.iKey = r.value(1).toInt();
        cell.ticked = true;
    }
}

int TrainingCompletionGrid::subjectColumn(const QString &subject) const
{
    for (int c = 0; c < m_subjects.size(); ++c) {
        if (m_subjects.at(c).compare(subject, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString TrainingCompletionGrid::missingComment(const QString &subject)
{
    return QStringLiteral("Subject ") + subject + QStringLiteral(" does not exist the for this Employee");
}

bool TrainingCompletionGrid::setTicked(int row, int column, bool ticked)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_subjects.size())
        return false;
    Cell &cell = m_rows[row].cells[column];
    if (!cell.exists())
        return false;
    cell.ticked = ticked;
    return true;
}

void TrainingCompletionGrid::selectAll(const QString &subject)
{
    const int column = subjectColumn(subject);
    if (column < 0)
        return;
    for (Row &row : m_rows) {
        if (row.cells[column].exists())
            row.cells[column].ticked = true;
    }
}

void TrainingCompletionGrid::deselectAll(const QString &subject)
{
    const int column = subjectColumn(subject);
    if (column < 0)
        return;
    // Unticking needs no exists() check, since a cell without a plan row is left unticked either
    // way.
    for (Row &row : m_rows)
        row.cells[column].ticked = false;
}

QList<int> TrainingCompletionGrid::tickedKeys() const
{
    QList<int> keys;
    for (const Row &row : m_rows) {
        for (const Cell &cell : row.cells) {
            // A tick alone is not enough: build() ticks a cell even if its key reads as 0, and
            // such a cell must not yield a key.
            if (cell.ticked && cell.exists())
                keys << cell.iKey;
        }
    }
    return keys;
}
