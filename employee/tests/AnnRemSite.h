/*
 * Prepares a first-start site for reminder tests by setting the user name, borrowing the site's
 * employee module and writing four Master rows. Definitions then go in through SaveAnnDefinition
 * rather than a direct insert, with the caption looked up in the site's own dictionary. Employee
 * access runs through modules, so the base SetUp has to come first.
 */
#pragma once

// The site of the anniversary-reminder tests: a copy of the site the first start makes, the
// employee-common module of the program, and four employees with and without dates.

#include "FirstStartSite.h"
#include "IniFile.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "uAnnRem.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QSet>

#include <memory>

namespace annremtest {

class AnnRemSiteTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so it is tested again here
        // before modules is used.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("jsmith"));
        common = &modules->employee();
        // A null value that still carries the date type, so a missing date is bound as null.
        const QVariant none(QMetaType(QMetaType::QDate));
        // Birthdays fall on 14, 15 and 16 May, so a check around 15 May meets the day before, the
        // day itself and the day after. E3 has no joining date and E4 no birth date.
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
    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    // A definition as its dialog saves it, under the caption the site's dictionary gives its
    // date column.
    void addDefinition(const QString &name, int key, const QString &field, const QString &type, int days, int years,
                       const QString &notes)
    {
        QString caption;
        // Column names match regardless of case. There is no break, so the last match wins, and an
        // unknown field leaves the caption empty.
        for (const auto &[text, column] : MasterDateFields(vezoza()))
            if (column.compare(field, Qt::CaseInsensitive) == 0)
                caption = text;
        SaveAnnDefinition(vezoza(), {name, key, field, type, days, years, notes}, caption, *common->zqLogFile);
    }
    static QSet<QString> everyone()
    {
        return {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")};
    }

    // Borrowed from modules and not deleted here; stays null when SetUp is skipped.
    TdmEmpCom *common = nullptr;
};

} // namespace annremtest
