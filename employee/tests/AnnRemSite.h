#pragma once

// The site of the anniversary-reminder tests: the tables the scan reads and writes, the
// employee-common module with its change log, and four employees with and without dates.

#include "TestSite.h"
#include "d_EmpCom.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QSet>

#include <memory>

namespace annremtest {

class AnnRemSiteTest : public testsupport::DriverSiteTest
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
        if (vezoza().scalar(QStringLiteral("select count(*) from SYSNO")).toInt() == 0)
            vezoza().execute(QStringLiteral("insert into SYSNO (iUnique, StaffNo) values (0, 0)"));
        const QVariant none(QMetaType(QMetaType::QDate));
        const struct
        {
            const char *staffNo, *forenames, *surname;
            QVariant dob, joined;
        } staff[] = {{"E1", "Ann", "Adams", QDate(1980, 5, 14), QDate(2021, 5, 15)},
                      {"E2", "Bob", "Brown", QDate(1990, 5, 15), QDate(2020, 1, 1)},
                      {"E3", "Cy", "Cole", QDate(1985, 5, 16), none},
                      {"E4", "Di", "Dale", none, QDate(2019, 5, 15)}};
        for (const auto &s : staff)
            testsupport::TestSite::insertRow(employee(), QStringLiteral("Master"),
                                             {{QStringLiteral("StaffNo"), QString::fromLatin1(s.staffNo)},
                                              {QStringLiteral("Forenames"), QString::fromLatin1(s.forenames)},
                                              {QStringLiteral("Surname"), QString::fromLatin1(s.surname)},
                                              {QStringLiteral("DOB"), s.dob},
                                              {QStringLiteral("DateOfJoin"), s.joined}});
    }
    void TearDown() override
    {
        common.reset();
        DriverSiteTest::TearDown();
    }
    void addDefinition(const QString &name, int key, const QString &field, const QString &type, int days, int years,
                       const QString &notes)
    {
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("AnnReminders"),
                                         {{QStringLiteral("AName"), name}, {QStringLiteral("IKey"), key}, {QStringLiteral("ADateField"), field},
                                          {QStringLiteral("AType"), type}, {QStringLiteral("IDays"), days}, {QStringLiteral("IYears"), years},
                                          {QStringLiteral("MNotes"), notes}});
    }
    static QSet<QString> everyone()
    {
        return {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    }

    std::unique_ptr<TdmEmpCom> common;
};

} // namespace annremtest
