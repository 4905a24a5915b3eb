// The walks' audit check in the running program on a new site: a save the walk made is found
// in the audit file once, and the check fails when its line is missing from the file.
#include "UnityId.h"

#include "WalkRoad.h"

#include "DbTestEnv.h"
#include "forms/fCmpHSet.h"
#include "logfile.h"
#include "uSettings.h"

#include <QFile>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class AuditRoad : public WalkRoad
{
};

// Writes the audit files again without the lines of the save.
void removeLinesOf(const Saved &save)
{
    const QString folder = GetGlobalSystemDirectory() + QStringLiteral("audit/");
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.kol")}, QDir::Files)) {
        QByteArray kept;
        for (const QString &line : ReadAuditFile(folder + name)) {
            if (!isLineOf(line, save))
                kept += AuditEntryBytes(line);
        }
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kept);
    }
}

TEST_P(AuditRoad, ASaveIsFoundOnceAndItsMissingLineFailsTheCheck)
{
    run([&](TfrmMainForm &form) {
        auto *f = setUpCompany(form, QStringLiteral("Walsh, Kane & Co"));
        ASSERT_NE(f, nullptr);
        f->parentWidget()->close();
        const Saved company{"RM", "qryCmpInf", "AName", QStringLiteral("Walsh, Kane & Co")};
        EXPECT_TRUE(auditedOnce({company}));
        // A save of another name is not taken for it.
        EXPECT_FALSE(auditedOnce({{"RM", "qryCmpInf", "AName", QStringLiteral("Walsh")}}));

        removeLinesOf(company);
        EXPECT_FALSE(auditedOnce({company}));
    });
}

TEST_P(AuditRoad, TheLeaveYearSaveIsLogged)
{
    run([&](TfrmMainForm &form) {
        bool saved = false;
        testsupport::whenModal([&](QWidget *w) {
            auto *f = qobject_cast<TfrmCmpHSet *>(w);
            ASSERT_NE(f, nullptr) << w->objectName().toStdString();
            typeDate(f->edtstartDate, QDate(2031, 4, 1));
            testsupport::click(f->cmdOK);
            saved = true;
        });
        choose(form, "mnuCompanyHolidaySettings");
        ASSERT_TRUE(saved);
        expectNoBox("leave year");
        EXPECT_EQ(hr().scalar(QStringLiteral("select CurrentLeaveYear from Params")).toInt(), 2031);
        EXPECT_TRUE(auditedOnce({{"RM", "qryParams", "CurrentLeaveYear", QStringLiteral("2031")},
                                 {"RM", "qryParams", "LeaveYearStartMonth", QStringLiteral("4")},
                                 {"RM", "qryParams", "LeaveYearEndDate", QStringLiteral("31/03/2032")}}));
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, AuditRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
