#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The interfaces of the library's automation objects, for callers that bind early
// (automation::queryInterface). Late-bound callers use the same members by name.

// "Vasselin.koAbsence": leave allowance under a holiday scheme and the cost of an absence.
class IkoAbsence
{
public:
    virtual ~IkoAbsence() = default;
    virtual void setStaffNo(const QString &value) = 0;
    virtual void setDatabase(const QString &value) = 0;
    virtual void setDuration(const QString &value) = 0;
    virtual void setUnits(const QString &value) = 0;
    virtual double cost() = 0;
    virtual void calcAllowance(const QString &staffNo, const QString &dbName, int scheme, const QString &grade, double leaveCF,
                               double wte, const QDate &leaveYearStart, const QDate &leaveYearEnd) = 0;
    virtual double allowance() const = 0;
    virtual void setIniFile(const QString &value) = 0;
    virtual void setProduct(const QString &value) = 0;
    virtual void openDatabase() = 0;
    virtual void closeDatabase() = 0;
    virtual void setSchEffDate(const QDate &value) = 0;
    virtual void setJoinDate(const QDate &value) = 0;
    virtual void setLeaveDate(const QDate &value) = 0;
    virtual void setContEndDate(const QDate &value) = 0;
};

// "Vasselin.koService": service days and the days that do not count towards service.
class IkoService
{
public:
    virtual ~IkoService() = default;
    virtual void setStaffNo(const QString &value) = 0;
    virtual void setDatabase(const QString &value) = 0;
    virtual void setIniFile(const QString &value) = 0;
    virtual double serviceDays() = 0;
    virtual double serviceDaysToDeduct() = 0;
    virtual void openDatabase() = 0;
    virtual void closeDatabase() = 0;
};

// "Vasselin.koGlobalUp": one absence booked for many employees.
class IkoGlobalUp
{
public:
    virtual ~IkoGlobalUp() = default;
    virtual void setIniFile(const QString &value) = 0;
    virtual void setFutureAbsence(bool value) = 0;
    virtual void globalUpdate() = 0;
    virtual void setEmployees(const QString &value) = 0;
    virtual QStringList employeeKeys() const = 0;
    virtual void setProduct(const QString &value) = 0;
    virtual void setEmployeeCount(int value) = 0;
    virtual void setKeyField(int value) = 0;
    virtual void setDatabase(const QString &value) = 0;
    virtual void openDatabase() = 0;
    virtual void closeDatabase() = 0;
    virtual void setPartDay(bool value) = 0;
    virtual void setFirstDayIsPart(bool value) = 0;
    // After GlobalUpdate: the keys booked and the keys passed over because their record is
    // locked (late bound: "BookedEmployees" and "LockedEmployees", each "key||key||").
    virtual QStringList bookedEmployees() const = 0;
    virtual QStringList lockedEmployees() const = 0;
};
