#pragma once

#include <QObject>
#include <QString>

// The employee list (dmEmpDts->qryEmpDts) holds the master rows as it read them. A unit that
// writes an employee's Master row by a statement of its own (the pay page's copy of the current
// pay, the global pay update) says so here once its transaction is committed, so that the
// screens showing the list can read the row again before the user works on it.
class MasterRowWrites : public QObject
{
    Q_OBJECT
public:
    static MasterRowWrites &instance();
    // The employee's Master row was written behind the employee list.
    static void announce(const QString &staffNo);
signals:
    void written(const QString &staffNo);
};
