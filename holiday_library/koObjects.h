#pragma once

#include "AutomationObject.h"
#include "Vasselin_TLB.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The library's automation objects. Each keeps its few properties, copies some into the
// library-wide state and hands the work to the engine on the shared data modules.
namespace vasselin {

// A date property value: a date, a date and time, or a day number (0: no date).
QDate DateFromVariant(const QVariant &value);

class TkoAbsence : public AutomationObject, public IkoAbsence
{
public:
    TkoAbsence();

    void setStaffNo(const QString &value) override { m_staffNo = value; }
    void setDatabase(const QString &value) override;
    void setDuration(const QString &value) override { m_duration = value; }
    void setUnits(const QString &value) override { m_units = value; }
    double cost() override;
    void calcAllowance(const QString &staffNo, const QString &dbName, int scheme, const QString &grade, double leaveCF,
                       double wte, const QDate &leaveYearStart, const QDate &leaveYearEnd) override;
    double allowance() const override { return m_allowance; }
    void setIniFile(const QString &value) override;
    void setProduct(const QString &value) override { m_product = value; }
    void openDatabase() override;
    void closeDatabase() override;
    void setSchEffDate(const QDate &value) override { m_schEffDate = value; }
    void setJoinDate(const QDate &value) override { m_joinDate = value; }
    void setLeaveDate(const QDate &value) override { m_leaveDate = value; }
    void setContEndDate(const QDate &value) override { m_contEndDate = value; }

private:
    QString m_staffNo, m_database, m_duration, m_units, m_iniFile, m_product;
    QDate m_schEffDate, m_joinDate, m_leaveDate, m_contEndDate;
    double m_allowance = 0.0;
    int m_scheme = 0; // kept only: the scheme is CalcAllowance's argument
};

class TkoService : public AutomationObject, public IkoService
{
public:
    TkoService();

    void setStaffNo(const QString &value) override { m_staffNo = value; }
    void setDatabase(const QString &value) override;
    void setIniFile(const QString &value) override;
    double serviceDays() override;
    double serviceDaysToDeduct() override;
    void openDatabase() override;
    void closeDatabase() override;

private:
    QString m_staffNo, m_database, m_iniFile;
};

class TkoGlobalUp : public AutomationObject, public IkoGlobalUp
{
public:
    TkoGlobalUp();

    void setIniFile(const QString &value) override;
    void setFutureAbsence(bool value) override { m_futureAbsence = value; }
    void globalUpdate() override;
    void setEmployees(const QString &value) override;
    QStringList employeeKeys() const override { return m_keys; }
    void setProduct(const QString &value) override;
    void setEmployeeCount(int value) override { m_employeeCount = value; }
    void setKeyField(int value) override;
    void setDatabase(const QString &value) override;
    void openDatabase() override;
    void closeDatabase() override;
    void setPartDay(bool value) override;
    void setFirstDayIsPart(bool value) override;
    QStringList bookedEmployees() const override { return m_booked; }
    QStringList lockedEmployees() const override { return m_locked; }

private:
    QStringList m_keys;
    QStringList m_booked, m_locked; // of the last GlobalUpdate
    QVariant m_fields; // accepted and kept; nothing reads it
    bool m_futureAbsence = false;
    int m_employeeCount = 0;
    int m_keyField = 0;
    QString m_lockId1, m_lockId2; // never set: the global entry locks with empty identifiers
};

} // namespace vasselin
