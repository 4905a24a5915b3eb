/*
 * Runs reminder tests on a site holding just a handful of registered tables instead of a full
 * first start. SetUp sets the user and current database, creates the employee module, makes sure a
 * system number row exists and inserts four employees. Employees and definitions are written with
 * plain SQL, and reminders() reads the resulting AnnRem rows back as text that a test can compare
 * in one step.
 */
#pragma once

// A small site for the anniversary-reminder tests: Master, AnnRem, the definitions and the
// system numbers, the employee-common module with its change log, and a few employees.

#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "uConnections.h"
#include "d_EmpCom.h"
#include "uAnnRem.h"
#include "uSettings.h"

class AnnRemDb : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("SYSNO"), QStringLiteral("AnnReminders")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages")}},
                               {QStringLiteral("Employee"), {QStringLiteral("Master"), QStringLiteral("AnnRem")}}}};
    }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("jsmith"));
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        common = std::make_unique<TdmEmpCom>();
        // Adds the counter row only when the table is empty, so an existing row keeps its numbers
        // and a second one never appears. Both counters start at 0.
        if (vezoza().scalar(QStringLiteral("select count(*) from SYSNO")).toInt() == 0)
            vezoza().execute(QStringLiteral("insert into SYSNO (iUnique, StaffNo) values (0, 0)"));
        // The birthdays lie on 14, 15 and 16 May, one on each side of 15 May. An empty QDate()
        // stands for a date not on file: E3 never gets a joining date, E4 no birth date.
        addEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Adams"), QDate(1980, 5, 14), QDate(2021, 5, 15));
        addEmployee(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Brown"), QDate(1990, 5, 15), QDate(2020, 1, 1));
        addEmployee(QStringLiteral("E3"), QStringLiteral("Cy"), QStringLiteral("Cole"), QDate(1985, 5, 16), QDate());
        addEmployee(QStringLiteral("E4"), QStringLiteral("Di"), QStringLiteral("Dale"), QDate(), QDate(2019, 5, 15));
    }
    void TearDown() override
    {
        // The module goes before the base class takes down the site it was created on.
        common.reset();
        DriverSiteTest::TearDown();
    }
    void addEmployee(const QString &staffNo, const QString &forenames, const QString &surname, const QDate &dob,
                     const QDate &joined)
    {
        // Values are bound by name, so quotes in a surname need no escaping. An invalid date is
        // turned into a null of date type; without that step, E3 and E4 would not be stored as
        // employees lacking a date.
        employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Forenames, Surname, DOB, DateOfJoin) VALUES (:s, :f, :n, :b, :j)"),
                           {{QStringLiteral("s"), staffNo}, {QStringLiteral("f"), forenames}, {QStringLiteral("n"), surname},
                            {QStringLiteral("b"), dob.isValid() ? QVariant(dob) : QVariant(QMetaType(QMetaType::QDate))},
                            {QStringLiteral("j"), joined.isValid() ? QVariant(joined) : QVariant(QMetaType(QMetaType::QDate))}});
    }
    // Writes the row directly, with no caption lookup and no change log entry, so the test's
    // values reach the table as given.
    void addDefinition(const QString &name, int key, const QString &field, const QString &type, int days, int years,
                       const QString &notes)
    {
        vezoza().execute(QStringLiteral("INSERT INTO AnnReminders (AName, IKey, ADateField, AType, IDays, IYears, MNotes)"
                                        " VALUES (:n, :k, :f, :t, :d, :y, :m)"),
                         {{QStringLiteral("n"), name}, {QStringLiteral("k"), key}, {QStringLiteral("f"), field},
                          {QStringLiteral("t"), type}, {QStringLiteral("d"), days}, {QStringLiteral("y"), years},
                          {QStringLiteral("m"), notes}});
    }
    // "staffno iannkey dd/mm/yyyy status" per reminder row, ordered.
    QStringList reminders()
    {
        // Sorted by definition key first, then staff number, then event date, although each line
        // of text begins with the staff number. Expected lists must follow this order: key 1 for
        // E2 comes before key 2 for E1.
        const ResultSet rs = employee().select(
            QStringLiteral("select StaffNo, IAnnKey, DEvent, AStatus, MNotes from AnnRem order by IAnnKey, StaffNo, DEvent"));
        QStringList list;
        // Staff number and status are trimmed so that padding does not affect comparisons. A row
        // for E2 with key 3 and event date 15 May 2024 starts "E2 3 15/05/2024", followed by its
        // status; a null date leaves its place empty.
        for (const QVariantList &r : rs.rows)
            list << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString().trimmed(), r.value(1).toString(),
                                                      r.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                                      r.value(3).toString().trimmed());
        return list;
    }
    static QSet<QString> everyone()
    {
        return {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    }

    // Owned by the fixture, created in SetUp and released in TearDown, so each test gets a fresh
    // module.
    std::unique_ptr<TdmEmpCom> common;
};
