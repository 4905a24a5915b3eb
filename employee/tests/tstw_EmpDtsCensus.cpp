#include "UnityId.h"
#include "forms/fEmpDts.h"

#include "Aliases.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "Common.h"
#include "d_GblHR.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "dCensus.h"
#include "uCensus.h"
#include "d_DBList.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fEmpSelect.h"
#include "uDBBrowser.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The calculation library's absence object as the save uses it.
class AllowanceLibrary : public AutomationObject
{
public:
    AllowanceLibrary()
    {
        for (const char *name : {"IniFile", "Product", "Database", "SchEffDate", "JoinDate", "LeaveDate", "ContEndDate"})
            members().setter(QLatin1String(name), [](const QVariant &) {});
        members()
            .method("OpenDatabase", [] {})
            .method("CloseDatabase", [] {})
            .method("CalcAllowance", 8, [](QVariantList &) {})
            .getter("Allowance", [] { return 20.0; });
    }
};

// The Employee Details screen with the census link on: the job code of Division chosen from
// the census codes, the title and department derived from it, the post recorded after the save.
class EmpDtsCensus : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true, .globalModule = true}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANN"));
        ReloadMessages();
        CurrentGroup.clear();
        const dbtest::Target censusTarget = dbtest::newTarget(GetParam());
        {
            auto db = dbtest::connect(censusTarget, QStringLiteral("kcensus"));
            createMissingTables(*db, QStringLiteral("kcensus"));
            db->execute(QStringLiteral("insert into tccode (ajobcode, AJOBNAME, AGROUPDESC, AGROUPCode) values ('NURSE', 'Staff Nurse', 'Nursing', 'N1')"));
        }
        IniFile global = globalIni();
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("database"), testsupport::TestSite::location(censusTarget));
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("reportmissing"), QStringLiteral("0"));
        global.writeString(QStringLiteral("Census"), QStringLiteral("IsOn"), QStringLiteral("1"));
        global.writeString(QStringLiteral("Census"), QStringLiteral("MainFieldname"), QStringLiteral("Division"));
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("JobNoField"), QStringLiteral("APostNo"));
        // The manager link: the picked person's department and name, placed on the Dates page.
        for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"IsOn", "1"}, {"Update", "AExtraLine16"}, {"Updatefrom", "Department"}, {"Field", "ASection"},
                 {"Field2", "NoSuchColumn"}, {"Updatefrom1", "Surname"}, {"Componentcaption", "Line Manager"},
                 {"Componentleft", "20"}, {"Componenttop", "30"}, {"Componentwidth", "140"}, {"Componentheight", "28"},
                 {"ComponentParent", "TBSDATES"}})
            global.writeString(QStringLiteral("Manager"), QLatin1String(key), QLatin1String(value));
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), censusTarget.driver);
        empCom = std::make_unique<TdmEmpCom>();
        const dbtest::Target target = dbtest::newTarget(GetParam());
        empCom->dbsEmp->setDriverName(target.driver);
        empCom->dbsEmp->params() = target.params;
        empCom->dbsEmp->open();
        SetSystemDatabase(QStringLiteral("Employee"), empCom->dbsEmp);
        testsupport::TestSite::createTables(*empCom->dbsEmp, QStringLiteral("Employee"),
                                            {QStringLiteral("Master"), QStringLiteral("TLock"), QStringLiteral("Files"), QStringLiteral("Groups"),
                                             QStringLiteral("Payhist"), QStringLiteral("Absence"), QStringLiteral("ExtraDays"), QStringLiteral("Bank"),
                                             QStringLiteral("Emergenc"), QStringLiteral("Training")});
        testsupport::TestSite::insertRow(*empCom->dbsEmp, QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Able")},
                                          {QStringLiteral("Gender"), QStringLiteral("Female")}, {QStringLiteral("ContractType"), QStringLiteral("Full")},
                                          {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateofJoin"), QDateTime(QDate(2024, 3, 1), QTime())}});
        dmGlobal->qryCmpHSch.database()->execute(
            QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (1, 'Standard', 'Days', 'FALSE')"));
        factory = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [] { return std::make_shared<AllowanceLibrary>(); });
        census = std::make_unique<TdmCensus>();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete form.data();
        dts.reset();
        hst.reset();
        census.reset();
        factory.reset();
        automation::revokeActiveObject(QStringLiteral("Vasselin.koAbsence"));
        SetSystemDatabase(QStringLiteral("Employee"), nullptr);
        empCom.reset();
        DriverSiteTest::TearDown();
    }
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<automation::ScopedFactory> factory;
    std::unique_ptr<TdmCensus> census;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    QPointer<TfrmEmpDts> form;
};

TEST_P(EmpDtsCensus, TheJobCodeDerivesTitleAndDepartmentAndTheSaveRecordsThePost)
{
    EXPECT_FALSE(form->cboCensus->isHidden());
    EXPECT_TRUE(form->edtDivision->isHidden());
    EXPECT_EQ(form->cboCensus->findText(QStringLiteral("NURSE")), 0);
    form->cmdEdit->click();
    testsupport::chooseByKeys(form->cboCensus, QStringLiteral("NURSE"));
    Query &master = dts->qryEmpDts;
    EXPECT_EQ(master.fieldByName(QStringLiteral("JobTitle")).asString(), QStringLiteral("Staff Nurse"));
    EXPECT_EQ(master.fieldByName(QStringLiteral("Department")).asString(), QStringLiteral("Nursing"));
    form->cmdSave->click();
    EXPECT_EQ(empCom->dbsEmp->scalar(QStringLiteral("select Division from Master")).toString(), QStringLiteral("NURSE"));
    Database &db = census->dbCensus;
    EXPECT_EQ(db.scalar(QStringLiteral("select APOSTNUMBER from TCStaff where ASTAFFNO = 'E1'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select ACONTRACTTYPE from TCPost")).toString(), QStringLiteral("Full"));
    // The post number reaches the employee's job-number column.
    EXPECT_EQ(empCom->dbsEmp->scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("1"));
    EXPECT_EQ(master.fieldByName(QStringLiteral("APostNo")).asString(), QStringLiteral("1"));
}

TEST_P(EmpDtsCensus, APostNumberAnotherUserStoredMeanwhileIsNeverOverwritten)
{
    // The row as this screen read it has no job number; another user stores one meanwhile.
    Query &master = dts->qryEmpDts;
    empCom->dbsEmp->execute(QStringLiteral("update Master set APostNo = 'X9' where StaffNo = 'E1'"));
    try {
        census::StoreJobNumber(*empCom->zqLogFile, master, QStringLiteral("APostNo"), QStringLiteral("7"));
        ADD_FAILURE() << "the other user's number was overwritten";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isRecordChanged());
    }
    EXPECT_EQ(empCom->dbsEmp->scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("X9"));
    EXPECT_EQ(master.state(), dsBrowse);
    EXPECT_TRUE(master.fieldByName(QStringLiteral("APostNo")).isNull());
}

TEST_P(EmpDtsCensus, TheManagerButtonIsPlacedAsConfiguredAndCopiesThePickedPerson)
{
    QPushButton *button = form->cmdManager;
    EXPECT_EQ(button->parentWidget(), form->tbsDates);
    EXPECT_EQ(button->geometry(), QRect(20, 30, 140, 28));
    EXPECT_EQ(button->text(), QStringLiteral("Line Manager"));
    EXPECT_FALSE(button->isEnabled()); // browsing

    // The person to pick: a row of another employee database, listed in the HR link table.
    const dbtest::Target target = dbtest::newTarget(GetParam());
    auto other = dbtest::connect(target, QStringLiteral("Employee"));
    createMissingTables(*other, QStringLiteral("Employee"));
    other->execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department) values ('N1', 'Nia', 'North', 'Sales')"));
    const QString localFolder = testenv::newDir(QStringLiteral("local"));
    testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), localFolder);
    Database::createStandardDatabase(localFolder);
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    auto localDat = std::make_unique<TdmLocalDat>();
    AddDatabaseToList(*localDat->dbsDbList, {QStringLiteral("North"), QStringLiteral("North Ltd"), testsupport::TestSite::location(target)});
    RequireSystemDatabase(aliases::VezozaVU()).execute(QStringLiteral("insert into t_HRLnk (STAFFNO, aForeNames, aSurname, aDatabase) values ('N1', 'Nia', 'North', 'North')"));

    form->cmdEdit->click();
    EXPECT_TRUE(button->isEnabled());
    bool picked = false;
    QTimer::singleShot(0, [&picked] {
        auto *picker = qobject_cast<TfrmEmpSelect *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        picked = true;
        picker->grdName->selectRow(picker->grdName->findItems(QStringLiteral("N1"), Qt::MatchExactly).first()->row());
        picker->cmdOK->click();
    });
    button->click();
    ASSERT_TRUE(picked);
    Query &master = dts->qryEmpDts;
    EXPECT_EQ(master.fieldByName(QStringLiteral("AExtraLine16")).asString(), QStringLiteral("Sales"));
    EXPECT_EQ(master.fieldByName(QStringLiteral("ASection")).asString(), QStringLiteral("Nia North"));
    form->cmdSave->click();
    EXPECT_EQ(empCom->dbsEmp->scalar(QStringLiteral("select AExtraLine16 from Master")).toString(), QStringLiteral("Sales"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsCensus, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
