#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UnityId.h"
#include "uCmpAtt.h"
#include "uCmpCar.h"
#include "uSettings.h"
#include "uShared.h"

#include <QDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class CarsAndDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the environment variable comes first, then the folder, then the ini
        // entry that names it as the global directory. The settings read and written later are
        // found by way of that entry.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        site = testenv::newDir(QStringLiteral("site"));
        global = site + QStringLiteral("/global/");
        QDir().mkpath(global);
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
        dialogs = &ScriptedDialogService::installNew();
        // The lambda keeps a pointer to this fixture object, which exists for one test only.
        // TearDown therefore removes it, or a later call would reach a destroyed object.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return shellWorks;
        });
    }
    void TearDown() override { SetShellOpener(nullptr); }

    QString site;
    QString global;
    QStringList opened;
    bool shellWorks = true;
    ScriptedDialogService *dialogs = nullptr;
};

TEST_F(CarsAndDocuments, CarSettingsDefaultToKilometresAndAShownReport)
{
    // With no ini entries yet, this reads the defaults: nothing hidden, and kilometres for both
    // the unit and the label.
    CompanyCarSettings s = ReadCompanyCarSettings();
    EXPECT_FALSE(s.hideReport);
    EXPECT_FALSE(s.hideLeasePickList);
    EXPECT_TRUE(s.km);
    EXPECT_TRUE(s.kmLabel);
    IniFile ini(GlobalIniFileName());
    // Mind the sense of this key: "1" under ShowReport hides the report. In the same way "1" under
    // "picklist button" hides the lease pick list.
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("ShowReport"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("km"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("kmLabel"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("Company Car"), QStringLiteral("picklist button"), QStringLiteral("1"));
    s = ReadCompanyCarSettings();
    EXPECT_TRUE(s.hideReport);
    EXPECT_TRUE(s.hideLeasePickList);
    EXPECT_FALSE(s.km);
    EXPECT_FALSE(s.kmLabel);
    EXPECT_EQ(MileageColumnTitle(s.km), QStringLiteral("Miles"));
}

TEST_F(CarsAndDocuments, RemainingMileageReadsWholeNumbers)
{
    // The result is contracted less total. Decimals are accepted, and a text that is no number
    // counts as 0, so "twelve" gives 0 - 4500 = -4500. A negative result is passed on as it is.
    const struct { const char *contracted; const char *total; int remaining; } cases[] = {
        {"12000", "4500", 7500}, {"12000", "4500.00", 7500}, {"twelve", "4500", -4500}, {"", "", 0}, {"100", "", 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemainingMileage(QString::fromLatin1(c.contracted), QString::fromLatin1(c.total)), c.remaining) << c.contracted;
}

TEST_F(CarsAndDocuments, TheReportHasTwentyFiveRowsPerCarAndFivePerJourney)
{
    // Only two of the seven details get a value below, and the second car has none at all. The
    // rows are laid out by the captions, so a missing value leaves an empty cell and does not
    // shift the rows after it.
    CarReportCaptions captions;
    captions.details = {QStringLiteral("Registration Number"), QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("Engine CC"),
                        QStringLiteral("P11D Value"), QStringLiteral("Personal Mthly Deduction"), QStringLiteral("Currency")};
    captions.lease = {QStringLiteral("Lease Company"), QStringLiteral("Lease per Month"), QStringLiteral("Date Lease Commenced"),
                      QStringLiteral("Lease End Date"), QStringLiteral("Period of Lease")};
    captions.notes = QStringLiteral("Notes");
    captions.contracted = QStringLiteral("Contracted Lease Mileage");
    captions.total = QStringLiteral("Total Km");
    CarReportCar first;
    first.details = {QStringLiteral("05-D-1"), QStringLiteral("Ford")};
    first.lease = {QStringLiteral("Lessor"), QStringLiteral("300"), QString(), QString(), QStringLiteral("3 Years")};
    first.notes = QStringLiteral("one\ntwo");
    first.contracted = QStringLiteral("12000");
    first.total = QStringLiteral("4500");
    first.log = {{QStringLiteral("Byrne"), QStringLiteral("Ann"), QStringLiteral("03/02/2024"), QStringLiteral("120"), QStringLiteral("Business")}};
    CarReportCar second;
    const QVector<CarReportRow> rows = BuildCarReport(QStringLiteral("Pelmora Limited"), captions, {first, second});
    // Two title rows, 25 for the first car, 5 for its one journey and 25 for the second car, which
    // has no journey: 57 in all.
    ASSERT_EQ(rows.size(), 2 + 25 + 5 + 25);
    EXPECT_EQ(rows[0].cells[0].text, QStringLiteral("Company Car Reports"));
    EXPECT_EQ(rows[0].cells[0].pointSize, 12);
    EXPECT_EQ(rows[0].height, 25);
    EXPECT_EQ(rows[1].cells[0].text, QStringLiteral("Pelmora Limited"));
    EXPECT_EQ(rows[1].cells[0].colour, QStringLiteral("red"));
    // The first car starts after the two title rows, so every offset below counts from its "Car
    // Details" row. Its fixed block covers offsets 0 to 24 and its journey 25 to 29, which puts
    // the second car at 30.
    const int r = 2;
    EXPECT_EQ(rows[r].cells[0].text, QStringLiteral("Car Details"));
    EXPECT_EQ(rows[r].cells[0].colour, QStringLiteral("blue"));
    EXPECT_EQ(rows[r + 1].cells[0].text, QStringLiteral("Registration Number"));
    EXPECT_EQ(rows[r + 1].cells[1].text, QStringLiteral("05-D-1"));
    EXPECT_EQ(rows[r + 9].cells[0].text, QStringLiteral("Lease Details"));
    EXPECT_EQ(rows[r + 12].cells[1].text, QString()) << "no lease date: empty";
    EXPECT_EQ(rows[r + 16].cells[0].text, QStringLiteral("Additional Infomation"));
    EXPECT_EQ(rows[r + 17].height, 34);
    EXPECT_EQ(rows[r + 19].cells[0].text, QStringLiteral("Mileage Log"));
    EXPECT_EQ(rows[r + 21].cells[0].text, QStringLiteral("Total Km"));
    // The remaining mileage is worked out for the report: 12000 - 4500 = 7500.
    EXPECT_EQ(rows[r + 22].cells[1].text, QStringLiteral("7500"));
    EXPECT_EQ(rows[r + 24].cells[0].text, QStringLiteral("Mileage Log Breakdown"));
    EXPECT_EQ(rows[r + 25].cells[1].text, QStringLiteral("Employee"));
    EXPECT_TRUE(rows[r + 25].cells[1].italic);
    EXPECT_EQ(rows[r + 25].cells[2].text, QStringLiteral("Byrne, Ann"));
    EXPECT_EQ(rows[r + 27].cells[1].text, QStringLiteral("Kilometers Used"));
    EXPECT_EQ(rows[r + 30].cells[0].text, QStringLiteral("Car Details")) << "the second car follows the empty fifth row";
}

// The second argument is the configured folder. "shared" does not start with two backslashes, so
// the stored path is used unchanged. Otherwise only the file name is kept, in its own spelling,
// and the folder is taken from beside the global directory: site/global/ leads to
// site/Attach/Cars/.
TEST_F(CarsAndDocuments, ADocumentPathFollowsAPathOnlyWhenItStartsWithTwoBackslashes)
{
    EXPECT_EQ(AttachedDocumentPath(QStringLiteral("/docs/a.pdf"), QStringLiteral("shared"), global), QStringLiteral("/docs/a.pdf"));
    EXPECT_EQ(AttachedDocumentPath(QStringLiteral("C:\\docs\\Plan.PDF"), QStringLiteral("\\\\Attach\\Cars"), global),
              site + QStringLiteral("/Attach/Cars/Plan.PDF"));
}

TEST_F(CarsAndDocuments, AnExistingDocumentIsOpenedAndTheStoredNameTriedWhenThatFails)
{
    const QString file = site + QStringLiteral("/Attach/Plan.pdf");
    testenv::writeFile(file, "%PDF");
    // The stored path points to a drive that is not there, but a file of that name exists in the
    // configured folder. That one is opened, and one success ends the search.
    EXPECT_TRUE(OpenAttachedDocument(QStringLiteral("Q:\\old\\Plan.pdf"), QStringLiteral("\\\\Attach")));
    EXPECT_EQ(opened, QStringList{file});
    opened.clear();
    shellWorks = false;
    // With the shell failing, both paths are tried in turn, the configured folder first and the
    // stored name second. The failure comes back as false and no message box is shown, so telling
    // the user is left to the caller.
    EXPECT_FALSE(OpenAttachedDocument(QStringLiteral("Q:\\old\\Plan.pdf"), QStringLiteral("\\\\Attach")));
    EXPECT_EQ(opened, (QStringList{file, QStringLiteral("Q:\\old\\Plan.pdf")}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

} } // namespace KESTRUM_UNITY_ID
