#include "AbsenceTestSite.h"
#include "Common.h"
#include "ModalWindows.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fEmpDts.h"
#include "forms/fHoursWizard.h"
#include "forms/uAbsenceWizards.h"
#include "forms/zqSetStatesUi.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

// Employee Details saving an employee moved from a scheme in days to one in hours: the
// absences are converted in the save's transaction, so a save that is refused converts none.
class UnitsChangeSave : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        addScheme(51, QStringLiteral("Standard"), QStringLiteral("Days"));
        addScheme(52, QStringLiteral("Hourly"), QStringLiteral("Hours"));
        addEmployee(employee(), QStringLiteral("A"), 51,
                    {{QStringLiteral("ContractualHours"), 37.5}, {QStringLiteral("DSchEffDate"), at(2020, 3, 1)}});
        addTwoDaysAbsences(QStringLiteral("A"));
        StoreLeaveYear(dm->qryParams, QDate(2026, 1, 1), QDate(2026, 12, 31));
        dm->qryParams.close();
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        PluginLibraryHandle = 0;
        TfrmEmpDts::PhoneSlot = 0;
        window.setObjectName(QStringLiteral("frmMainForm"));
        new TzqSetStatesUi(&window);
        window.findChild<TzqSetStatesUi *>()->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlMainCount", "pnlSubCount", "pnlGroup"}) {
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        RegisterAbsenceWizards();
    }

    void TearDown() override
    {
        TfrmEmpDts::ConvertAbsenceUnits = {};
        TfrmEmpDts::PlanAbsenceUnitsConversion = {};
        delete form.data();
        dts.reset();
        hst.reset();
        AbsenceSite::TearDown();
    }

    TfrmEmpDts &open()
    {
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
        return *form;
    }
    Query &row() { return dts->qryEmpDts; }
    QString absences() { return absencetest::rowsText(employee(), QStringLiteral("SELECT IKey, AType, DaysLost FROM Absence ORDER BY IKey")); }
    QStringList auditLines() const
    {
        const QString file = empCom->zqLogFile->LogFileName();
        return QFileInfo::exists(file) ? ReadAuditFile(file) : QStringList();
    }
    // Answers the absence units wizard with the rate it offers; counts the wizards shown.
    void answerWizard()
    {
        testsupport::whenModal([this](QWidget *window) {
            auto *wizard = qobject_cast<TfrmHoursWizard *>(window);
            ASSERT_NE(wizard, nullptr);
            ++wizards;
            wizard->cmdNext->click();
            offered = wizard->edtRate->text();
            wizard->cmdNext->click();
            wizard->cmdNext->click();
        });
    }

    QMainWindow window;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    QPointer<TfrmEmpDts> form;
    int wizards = 0;
    QString offered;
};

TEST_P(UnitsChangeSave, ASaveRefusedAfterTheWizardConvertsNothingAndTheNextSaveConvertsOnce)
{
    const QString inDays = absences();
    TfrmEmpDts &f = open();
    f.cmdEdit->click();
    ASSERT_EQ(row().state(), dsEdit);
    row().fieldByName(QStringLiteral("ISchemeId")).setAsInteger(52);

    // After the edit began, another user renumbers the employee through a connection of
    // their own: the row this save writes is not found.
    Database other;
    other.setDriverName(employee().driverName());
    other.setParams(employee().params());
    other.setLoginPrompt(false);
    other.open();
    other.execute(QStringLiteral("UPDATE Master SET StaffNo = 'A2' WHERE StaffNo = 'A'"));
    const QStringList before = auditLines();

    answerWizard();
    f.cmdSave->click();
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(offered, QStringLiteral("7.5"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(row().state(), dsEdit);
    EXPECT_EQ(absences(), inDays);
    EXPECT_EQ(masterValue(QStringLiteral("A2"), QStringLiteral("ISchemeId")).toInt(), 51);
    EXPECT_EQ(auditLines(), before);
    // The screen shows the leave taken in days again, as the absences are stored.
    EXPECT_DOUBLE_EQ(row().fieldByName(QStringLiteral("LeaveTaken")).asFloat(), 3);

    // Numbered back, the same edit saved again: the wizard is asked again and the absences
    // are converted once, with the row.
    other.execute(QStringLiteral("UPDATE Master SET StaffNo = 'A' WHERE StaffNo = 'A2'"));
    dialogs->clear();
    answerWizard();
    f.cmdSave->click();
    EXPECT_EQ(wizards, 2);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
    EXPECT_NE(row().state(), dsEdit);
    EXPECT_EQ(absences(), QStringLiteral("1|Hours|18.75|\n2|Hours|7.5|\n"));
    EXPECT_EQ(masterValue(QStringLiteral("A"), QStringLiteral("ISchemeId")).toInt(), 52);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("A"), QStringLiteral("LeaveTaken")).toDouble(), 26.25);
    const QStringList added = auditLines().mid(before.size());
    // A line for each absence and one for the row.
    ASSERT_EQ(added.size(), 3) << added.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(added.filter(QStringLiteral(",AType,Days,Hours,")).size(), 2);
    EXPECT_EQ(added.filter(QStringLiteral(",qryEmpDts,")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, UnitsChangeSave, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
