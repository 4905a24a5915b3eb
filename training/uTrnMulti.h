#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;
class Query;

// The grid of the multi-employee completion: one row per listed employee who has plan rows
// of a course, one tick column per subject planned for it. A cell holds the key of the
// employee's plan row for the subject (0: none, the cell is red and cannot be ticked).
class TrainingCompletionGrid
{
public:
    struct Cell
    {
        int iKey = 0;
        bool ticked = false;
        bool exists() const { return iKey != 0; }
    };
    struct Row
    {
        QString staffNo;
        QString forenames;
        QString surname;
        QVector<Cell> cells;
    };

    // Builds the grid of a course (matched ignoring case) from the plan rows of the employee
    // database, keeping only the employees listed in `employees` (the employee list as it is
    // filtered: rows read in place, its cursor does not move). Every plan row is ticked.
    void build(Database &employeeDb, const QString &course, const Query &employees);
    void clear();

    const QStringList &subjects() const { return m_subjects; }
    const QVector<Row> &rows() const { return m_rows; }
    int subjectColumn(const QString &subject) const; // ignoring case; -1 when none

    // The comment of a cell without a plan row.
    static QString missingComment(const QString &subject);

    // Ticks (or unticks) one cell; a cell without a plan row cannot be ticked.
    bool setTicked(int row, int column, bool ticked);
    // Select All: every cell of the subject's column that has a plan row; Deselect All:
    // every cell of the column.
    void selectAll(const QString &subject);
    void deselectAll(const QString &subject);
    // The keys of the ticked cells, row by row, columns left to right.
    QList<int> tickedKeys() const;

private:
    QStringList m_subjects;
    QVector<Row> m_rows;
};
