#pragma once

#include "Query.h"

#include <QString>

class Query;

// A scan of the reports over the employees the main window lists (the employee master
// module's list, CurrentEmployeeMaster): while it lasts, the list's after-scroll handler is
// off, so open employee screens do not follow each row; it is restored when the scan ends,
// also after an error. Without a list every employee counts as listed.
class EmployeeListScan
{
public:
    EmployeeListScan();
    explicit EmployeeListScan(Query *list);
    ~EmployeeListScan();
    EmployeeListScan(const EmployeeListScan &) = delete;
    EmployeeListScan &operator=(const EmployeeListScan &) = delete;

    // Whether the list holds the staff number (exact match); moves the list onto it.
    bool contains(const QString &staffNo);
    // The list's value of a field for the employee `contains` last found; empty without a list.
    QString value(const QString &field) const;
    Query *list() const { return m_list; }

private:
    Query *m_list = nullptr;
    DataSetNotifyEvent m_saved;
};
