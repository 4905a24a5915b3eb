/*
 * Looks staff numbers up by moving the borrowed list's own cursor, so `value` depends on the
 * `contains` before it.
 */
#include "uEmployeeListScan.h"

#include "Field.h"
#include "Query.h"
#include "uLeave.h"

EmployeeListScan::EmployeeListScan()
    : EmployeeListScan(CurrentEmployeeMaster())
{
}

// A list that is null or not open is dropped here, and the scan then answers as without one.
EmployeeListScan::EmployeeListScan(Query *list)
    : m_list(list && list->active() ? list : nullptr)
{
    if (m_list) {
        m_saved = m_list->afterScroll;
        m_list->afterScroll = nullptr;
    }
}

EmployeeListScan::~EmployeeListScan()
{
    if (m_list)
        m_list->afterScroll = m_saved;
}

bool EmployeeListScan::contains(const QString &staffNo)
{
    return !m_list || m_list->locate(QStringLiteral("StaffNo"), staffNo);
}

QString EmployeeListScan::value(const QString &field) const
{
    if (!m_list)
        return {};
    const Field *f = m_list->findField(field);
    return f ? f->asString() : QString();
}
