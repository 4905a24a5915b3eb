#include "UnityId.h"
#include "MainWindowStart.h"
#include "ModalWindows.h"
#include "forms/AdminScreens.h"
#include "forms/fMandatory.h"
#include "forms/fdelMenu.h"
#include "uMenuWizard.h"
#include "uCustomMenus.h"
#include "Common.h"
#include "d_DBList.h"
#include "TestEnv.h"
#include "IniFile.h"
#include "forms/fPickList.h"
#include "forms/fedtMnu.h"
#include "uMenuHiding.h"
#include "forms/fTranslateEditor.h"
#include "forms/fSiteSwitches.h"
#include "forms/fWizMenu.h"
#include "forms/fpicture.h"
#include "forms/Superlab.h"
#include "forms/fBaseHR.h"
#include "forms/fEmpDv.h"
#include "forms/fEmpDts.h"
#include "forms/MerovelNav.h"
#include "DBEdit.h"
#include "Query.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "Aliases.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "FirstStartSite.h"
#include "uMandatory.h"
#include "uUserAdmin.h"
#include "uTranslateEditor.h"
#include "uBaseBas.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "uConnections.h"
#include "uShared.h"
#include "uSettings.h"
#include "uMessages.h"
#include "UserInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <QScopeGuard>

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of class T once it is shown.
template <class T>
void whenShown(std::function<void(T &)> act)
{
    testsupport::whenModalOf<T>(act);
}

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TfrmEdtMnu::ComponentName(*it) == name)
            return *it;
    }
    return nullptr;
}

class CustomiseWindows : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("tester"));
        LanguageCode = QStringLiteral("EN");
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        ASSERT_EQ(useradmin::AddUser(RequireSystemDatabase(QStringLiteral("CentralGlobal")), QStringLiteral("tester"), true,
                                     {{}, {}, QStringLiteral("ALL")}),
                  QString());
        RegisterAdminScreens();
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
    }

    void TearDown() override
    {
        form.reset();
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }

    // An item of the translation pop-up menu, the one a right click on a control opens (the
    // control it was opened on already set): run as the pop-up runs it. A pop-up menu, not
    // the menu bar: its click runs the item through the window's own dispatch, as here.
    void runTranslatePopup(const char *item)
    {
        QAction *action = form->findChild<QMenu *>(QStringLiteral("popTranslate"))->findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        form->RunMenuItem(action);
    }
    void run(const char *item)
    {
        QAction *action = form->MenuItemByName(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // Chosen from the menu bar with the mouse, as the logged-in administrator does.
        form->show();
        testsupport::chooseMenuItem(form->menuBar(), action);
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(CustomiseWindows, RemovedMenuGoesAtTheNextStartAndRestoreBringsItBack)
{
    menuhiding::Remove(setup(), QStringLiteral("mnuPostname"));
    whenShown<TfrmEdtMnu>([](TfrmEdtMnu &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Menu"));
        // Listed as removed, gone from the tree.
        EXPECT_EQ(nodeNamed(w.tvwMenu, QStringLiteral("mnuPostname")), nullptr);
        ASSERT_EQ(w.lstRemoved->count(), 1);
        QTreeWidgetItem *settings = nodeNamed(w.tvwMenu, QStringLiteral("CompanySettings1"));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->text(0), QStringLiteral("Company Settings"));
        EXPECT_EQ(w.tvwMenu->topLevelItem(5)->text(0), QStringLiteral("Reports & Letters"));
        ASSERT_NE(nodeNamed(w.tvwMenu, QStringLiteral("mnuPickListSettings")), nullptr);
        w.tvwMenu->setCurrentItem(settings);
        w.findChild<QAction *>(QStringLiteral("Delete1"))->trigger();
        // The sub-entries go with it.
        EXPECT_EQ(nodeNamed(w.tvwMenu, QStringLiteral("CompanySettings1")), nullptr);
        EXPECT_EQ(nodeNamed(w.tvwMenu, QStringLiteral("mnuPickListSettings")), nullptr);
        ASSERT_EQ(w.lstRemoved->count(), 2);
        // Restore with nothing selected does nothing.
        w.lstRemoved->clearSelection();
        w.findChild<QAction *>(QStringLiteral("Restore1"))->trigger();
        EXPECT_EQ(w.lstRemoved->count(), 2);
        w.lstRemoved->setCurrentRow(0);
        w.findChild<QAction *>(QStringLiteral("Restore1"))->trigger();
        EXPECT_EQ(w.lstRemoved->count(), 1);
        w.cmdExit->click();
    });
    // The administrator finds "Basic HR Cust Menu..." in the Settings menu.
    form->show();
    testsupport::chooseMenuItem(form->menuBar(), form->MenuItemByName(QStringLiteral("menubsaCust")));
    EXPECT_EQ(menuhiding::RemovedNames(setup()), QStringList{QStringLiteral("CompanySettings1")});

    // The next start hides the removed menu and shows the restored item.
    form = std::make_unique<TfrmMainForm>();
    form->show();
    EXPECT_TRUE(form->MenuByName(QStringLiteral("CompanySettings1"))->menuAction()->property("Removed").toBool());
    EXPECT_FALSE(form->MenuByName(QStringLiteral("CompanySettings1"))->menuAction()->isVisible());
    EXPECT_FALSE(form->MenuItemByName(QStringLiteral("mnuPostname"))->property("Removed").toBool());
}

TEST_P(CustomiseWindows, MachineMenuEntriesDeletedFromTheMenu)
{
    const QString localFolder = testenv::newDir(QStringLiteral("local"));
    testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), localFolder);
    Database::createStandardDatabase(localFolder);
    Database::createStandardDatabase(TdmLocalDat::DbListFolder());
    auto localDat = std::make_unique<TdmLocalDat>();
    Database &local = *localDat->tblMenu->database();
    for (const char *item : {"Calculator", "Editor"}) {
        CustomMenuRow row;
        row.item = QString::fromLatin1(item);
        row.exeName = QStringLiteral("/usr/bin/true");
        menuwizard::AppendRow(local, row);
    }
    whenShown<TfrmDelMenu>([this](TfrmDelMenu &w) {
        ASSERT_EQ(w.grdMenu->rowCount(), 2);
        EXPECT_EQ(w.grdMenu->item(1, 0)->text(), QStringLiteral("Editor"));
        w.grdMenu->setCurrentCell(1, 0);
        dialogs->enqueue(DialogService::No);
        w.cmdDelete->click();
        EXPECT_EQ(w.grdMenu->rowCount(), 2);
        dialogs->enqueue(DialogService::Yes);
        w.cmdDelete->click();
        EXPECT_EQ(w.grdMenu->rowCount(), 1);
        w.cmdExit->click();
    });
    run("mnuRemove");
    ASSERT_EQ(ReadCustomMenuRows(local).size(), 1);
    EXPECT_EQ(ReadCustomMenuRows(local)[0].item, QStringLiteral("Calculator"));
    localDat.reset();
}


TEST_P(CustomiseWindows, TranslateAButtonAndEveryCorrespondingCaption)
{
    Database &lang = RequireSystemDatabase(aliases::GlobalProd());
    for (const char *form : {"frmTest", "frmOther", "frmThird"})
        testsupport::TestSite::insertRow(lang, QStringLiteral("lang"),
                                         {{QStringLiteral("Form"), QString::fromLatin1(form)},
                                          {QStringLiteral("Objeto"), QString::fromLatin1(form) + QStringLiteral(".cmdSave.Caption")},
                                          {QStringLiteral("EN"), QStringLiteral("&Save")}});
    testsupport::TestSite::insertRow(lang, QStringLiteral("lang"),
                                     {{QStringLiteral("Form"), QStringLiteral("frmTest")}, {QStringLiteral("Objeto"), QStringLiteral("frmTest.cmdSave.Hint")},
                                      {QStringLiteral("EN"), QStringLiteral("Save the record")}});
    // Without the target language the editor does not open.
    QWidget screen;
    screen.setObjectName(QStringLiteral("frmTest"));
    auto *button = new QPushButton(QStringLiteral("&Save"), &screen);
    button->setObjectName(QStringLiteral("cmdSave"));
    form->findChild<QMenu *>(QStringLiteral("popTranslate"))->setProperty("PopupComponent", QVariant::fromValue<QObject *>(button));
    runTranslatePopup("Translate1");
    EXPECT_EQ(TfrmTranslate::Current(), nullptr);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("The ini file needs a ToLang or ToLangDescription entry"));

    testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("ToLang"), QStringLiteral("GA"));
    testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("ToLangDescription"), QStringLiteral("Irish"));
    runTranslatePopup("Translate1");
    QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Translate"));
    ASSERT_EQ(editor->RecordCount(), 2);
    EXPECT_EQ(editor->lblType->text(), QStringLiteral("Caption"));
    EXPECT_EQ(editor->edtEnglish->text(), QStringLiteral("&Save"));
    EXPECT_TRUE(editor->cmdUpdate->isVisibleTo(editor));
    EXPECT_EQ(editor->lblUpdate->text(), QStringLiteral("Update all 2 corresponding Captions..."));
    editor->edtTranslation->setText(QStringLiteral("&Sábháil"));
    editor->cmdUpdate->click();
    EXPECT_EQ(lang.scalar(QStringLiteral("select count(*) from lang where GA = :t"), {{QStringLiteral("t"), QStringLiteral("&Sábháil")}}).toInt(), 3);
    // The hint has no corresponding text; moving saves what was typed.
    editor->nvNext->click();
    EXPECT_EQ(editor->lblType->text(), QStringLiteral("Hint"));
    EXPECT_FALSE(editor->cmdUpdate->isVisibleTo(editor));
    editor->edtTranslation->setText(QStringLiteral("Sábháil an taifead"));
    // Opening again shows the open editor as it is.
    runTranslatePopup("TranslateForm1");
    EXPECT_EQ(TfrmTranslate::Current(), editor.data());
    EXPECT_EQ(editor->edtTranslation->text(), QStringLiteral("Sábháil an taifead"));
    editor->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(lang.scalar(QStringLiteral("select GA from lang where Objeto = 'frmTest.cmdSave.Hint'")).toString(), QStringLiteral("Sábháil an taifead"));
}

// The language that "Translate" writes is chosen in Site Switches, with translation itself:
// then the editor opens on a screen's component.
TEST_P(CustomiseWindows, TheTranslationLanguageIsChosenInSiteSwitches)
{
    whenShown<TfrmSiteSwitches>([](TfrmSiteSwitches &w) {
        auto *translate = w.findChild<QCheckBox *>(QStringLiteral("chkTranslate"));
        ASSERT_NE(translate, nullptr);
        QTest::mouseClick(translate, Qt::LeftButton, {}, QPoint(6, translate->height() / 2));
        for (const auto &[name, text] : {std::pair{"edtToLang", "GA"}, std::pair{"edtToLangDescription", "Irish "}}) {
            auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr) << name;
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    });
    run("mnuSiteSwitches");
    EXPECT_TRUE(GetTranslate());
    EXPECT_EQ(testsupport::TestSite::reraru().readString(QStringLiteral("General"), QStringLiteral("ToLangDescription")),
              QStringLiteral("Irish"));

    QWidget screen;
    screen.setObjectName(QStringLiteral("frmTest"));
    auto *button = new QPushButton(QStringLiteral("&Save"), &screen);
    button->setObjectName(QStringLiteral("cmdSave"));
    form->findChild<QMenu *>(QStringLiteral("popTranslate"))->setProperty("PopupComponent", QVariant::fromValue<QObject *>(button));
    // The shown window's start told of this test site's missing employee database; the editor
    // adds nothing to that.
    dialogs->clear();
    runTranslatePopup("Translate1");
    QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    editor->cmdExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(CustomiseWindows, AUserDefinedScreenOpensFromTheCustomGroupAndSavesItsRows)
{
    Database &emp = employee();
    emp.execute(QStringLiteral("create table TstCars (StaffNo varchar(20), IKey integer, AMake varchar(30))"));
    Database &global = RequireSystemDatabase(aliases::GlobalProd());
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvscrn"),
                                     {{QStringLiteral("ASCREENCAPTION"), QStringLiteral("Cars")}, {QStringLiteral("ATABLENAME"), QStringLiteral("TstCars")}});
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvcomp"),
                                     {{QStringLiteral("ASCREEN"), QStringLiteral("Cars")}, {QStringLiteral("AOBJECTNAME"), QStringLiteral("edtMake")},
                                      {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TDbEdit")}, {QStringLiteral("NLEFT"), 10},
                                      {QStringLiteral("NTOP"), 10}, {QStringLiteral("IORDER"), 1}});
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvprop"),
                                     {{QStringLiteral("ASCREEN"), QStringLiteral("Cars")}, {QStringLiteral("AOBJECTNAME"), QStringLiteral("edtMake")},
                                      {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TDbEdit")}, {QStringLiteral("NPROPINDEX"), 3},
                                      {QStringLiteral("APROPVALUE"), QStringLiteral("AMake")}});
    // Its caption, on a machine whose screens are scaled for a larger display.
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvcomp"),
                                     {{QStringLiteral("ASCREEN"), QStringLiteral("Cars")}, {QStringLiteral("AOBJECTNAME"), QStringLiteral("lblMake")},
                                      {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TLabel")}, {QStringLiteral("NLEFT"), 200},
                                      {QStringLiteral("NTOP"), 10}, {QStringLiteral("IORDER"), 2}});
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvprop"),
                                     {{QStringLiteral("ASCREEN"), QStringLiteral("Cars")}, {QStringLiteral("AOBJECTNAME"), QStringLiteral("lblMake")},
                                      {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TLabel")}, {QStringLiteral("NPROPINDEX"), 1},
                                      {QStringLiteral("APROPVALUE"), QStringLiteral("Make of the car")}});
    testsupport::TestSite::reraru().writeInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), 150);
    emp.execute(QStringLiteral("create table TstVans (StaffNo varchar(20), IKey integer)"));
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvscrn"),
                                     {{QStringLiteral("ASCREENCAPTION"), QStringLiteral("Vans")}, {QStringLiteral("ATABLENAME"), QStringLiteral("TstVans")}});
    // The screen's rows belong to an employee: the office has one.
    emp.execute(QStringLiteral("insert into Master (StaffNo, Surname, PostName) values ('E1', 'Adams', 'Adams')"));
    const auto hst = std::make_unique<TdmEmpHst>();
    form = std::make_unique<TfrmMainForm>();
    form->show();
    // The employee connection reaches the site's employee database (the site lists no alias).
    empCom->dbsEmp->close();
    empCom->dbsEmp->setDriverName(emp.driverName());
    empCom->dbsEmp->params() = emp.params();
    empCom->dbsEmp->open();
    const auto dts = std::make_unique<TdmEmpDts>();
    dts->OpenEmployeeList(QString());
    dialogs->clear();
    // The window lists the screen as a navigation item that opens it.
    TMerovelNav *nav = form->NavigationBar();
    TNavItemList *list = nullptr;
    int item = -1;
    for (int g = 0; g < nav->groupCount() && item < 0; ++g) {
        for (int i = 0; i < nav->groupList(g)->navigationItemCount(); ++i) {
            if (nav->groupList(g)->navigationItemText(i) == QLatin1String("Cars")) {
                list = nav->groupList(g);
                item = i;
            }
        }
    }
    ASSERT_NE(list, nullptr);
    dialogs->enqueue(DialogService::Ok); // the personnel mode's notice
    list->clickItem(item);
    TfrmEmpDv *screen = nullptr;
    for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
        if (auto *s = qobject_cast<TfrmEmpDv *>(w->widget()))
            screen = s;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Cars"));
    // The caption reads whole in the scaled font.
    auto *caption = screen->findChild<QLabel *>(QStringLiteral("lblMake"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Make of the car"));
    EXPECT_GT(caption->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    Query &query = dmEmpHst->qryEmpDv;
    ASSERT_TRUE(query.active());
    EXPECT_EQ(query.recordCount(), 0);
    screen->cmdAdd->click();
    ASSERT_EQ(query.state(), dsInsert);
    auto *edit = screen->findChild<DBEdit *>(QStringLiteral("edtMake"));
    ASSERT_NE(edit, nullptr);
    edit->enterText(QStringLiteral("Volvo"));
    screen->cmdSave->click();
    EXPECT_EQ(query.state(), dsBrowse);
    // Read back: the screen shows the saved row and the table holds it under the screen's employee.
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("Volvo"));
    EXPECT_EQ(emp.scalar(QStringLiteral("select count(*) from TstCars where AMake = 'Volvo'")).toInt(), 1);
    EXPECT_EQ(emp.scalar(QStringLiteral("select StaffNo from TstCars")).toString(), QStringLiteral("E1"));

    // The same item again keeps the one screen; another item's screen takes its place.
    const auto userScreens = [this] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<TfrmEmpDv *> found;
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
            if (auto *s = qobject_cast<TfrmEmpDv *>(w->widget()))
                found << s;
        return found;
    };
    const QPointer<TfrmEmpDv> cars = screen;
    for (const char *caption : {"Cars", "Vans"}) {
        SCOPED_TRACE(caption);
        TNavItemList *in = nullptr;
        int at = -1;
        for (int g = 0; g < nav->groupCount() && !in; ++g) {
            for (int i = 0; i < nav->groupList(g)->navigationItemCount(); ++i) {
                if (nav->groupList(g)->navigationItemText(i) == QLatin1String(caption)) {
                    in = nav->groupList(g);
                    at = i;
                }
            }
        }
        ASSERT_NE(in, nullptr);
        in->clickItem(at);
        const QList<TfrmEmpDv *> open = userScreens();
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open[0]->windowTitle(), QLatin1String(caption));
    }
    EXPECT_TRUE(cars.isNull() || !cars->isVisible());
}

// The customisation windows on the site the program's first start makes, whose data dictionary
// holds the tables and captions of the program's screens.
class CustomiseOnANewSite : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        RegisterAdminScreens();
        form = std::make_unique<TfrmMainForm>();
        // The program started, before the test waits for any window of its own.
        showStarted();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        FirstStartSiteTest::TearDown();
    }

    static Database &setup() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    // Chooses the item from the menu bar with the mouse, the window shown and its start done
    // first: its items follow the state the start finds (employees on file or not).
    void run(const char *item)
    {
        QAction *action = form->MenuItemByName(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        showStarted();
        testsupport::chooseMenuItem(form->menuBar(), action);
    }
    void showStarted()
    {
        EXPECT_TRUE(testsupport::showStarted(*form));
    }
    static QString caption(int field)
    {
        return setup().scalar(QStringLiteral("select CAPTION from LABEL where AFIELD = :f"), {{QStringLiteral("f"), field}}).toString();
    }
    static QString mark(const char *table, const char *field)
    {
        return setup()
            .scalar(QStringLiteral("select LMandatory from Label where upper(TableName) = :t and upper(FieldName) = :f"),
                    {{QStringLiteral("t"), QString::fromLatin1(table).toUpper()}, {QStringLiteral("f"), QString::fromLatin1(field).toUpper()}})
            .toString();
    }
    // The irish column of the site's captions, as the site's translator names it.
    static void translateToIrish()
    {
        testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("ToLang"), QStringLiteral("GA"));
        testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("ToLangDescription"), QStringLiteral("Irish"));
    }

    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(CustomiseOnANewSite, PickListsPairedAndEditedFromTheMenu)
{
    // A screen's pick-list buttons as it registers them when shown, captioned by their fields'
    // rows of the site's dictionary: Location (120) and Department (100) of the employee record.
    RegisterPickButtons(setup(), QStringLiteral("Details"), QStringLiteral("frmDetails"),
                        {{QStringLiteral("popCity"), QStringLiteral("120"), QStringLiteral("City")},
                         {QStringLiteral("popArea"), QStringLiteral("100"), QStringLiteral("Area")}});
    AddPickEntry(setup(), QStringLiteral("City"), QStringLiteral("Dublin"));

    whenShown<TfrmPickList>([this](TfrmPickList &w) {
        EXPECT_EQ(w.cmbForms->currentText(), QStringLiteral("Details"));
        ASSERT_EQ(w.cmbMaster->count(), 2);
        EXPECT_TRUE(w.cmdAssign->isVisibleTo(&w));
        testsupport::chooseByKeys(w.cmbMaster, QStringLiteral("Location"));
        EXPECT_EQ(w.cmdAssign->text(), QStringLiteral("Assign Slave"));
        EXPECT_FALSE(w.cmdAddSlave->isEnabled());
        // Pair Department as the slave of Location.
        whenShown<TfrmAssignSlave>([](TfrmAssignSlave &d) {
            EXPECT_EQ(d.cmbSlave->count(), 1);
            EXPECT_EQ(d.cmbSlave->currentText(), QStringLiteral("Department"));
            d.cmdok->click();
        });
        w.cmdAssign->click();
        testsupport::chooseByKeys(w.cmbMaster, QStringLiteral("Location"));
        EXPECT_EQ(w.cmdAssign->text(), QStringLiteral("Unassign Slave"));
        EXPECT_EQ(w.edtSlave->text(), QStringLiteral("Department"));
        // A master value, then a slave value under it.
        dialogs->enqueue(QStringLiteral("Cork"));
        w.cmdAddMaster->click();
        ASSERT_EQ(w.lstMaster->count(), 2);
        testsupport::clickRow(w.lstMaster, w.lstMaster->model()->index(0, 0)); // "Cork" sorts first
        ASSERT_EQ(w.lstMaster->currentItem()->text(), QStringLiteral("Cork"));
        dialogs->enqueue(QStringLiteral("Cobh"));
        w.cmdAddSlave->click();
        ASSERT_EQ(w.lstSlave->count(), 1);
        // Deleting with nothing chosen asks for a choice.
        dialogs->clear();
        w.lstSlave->clearSelection();
        w.cmdDelSlave->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        w.cmdClose->click();
    });
    run("mnuPickListSettings");
    EXPECT_EQ(setup().scalar(QStringLiteral("select count(*) from Lookup where AType = 'popArea_Cork' and AEntry = 'Cobh'")).toInt(), 1);
    EXPECT_EQ(setup().scalar(QStringLiteral("select ASlave from TCmpPick where AType = 'City'")).toString(), QStringLiteral("popArea"));
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Changes you have made will take effect from the next time you login."));
}

// On a new site the absence type list of the holiday and absence screen has the category list
// as its slave: the settings name it, and a category added under a type is kept for that type.
TEST_P(CustomiseOnANewSite, TheAbsenceTypesOfANewSiteShowTheirCategorySlave)
{
    whenShown<TfrmPickList>([this](TfrmPickList &w) {
        const auto close = qScopeGuard([&w] { w.cmdClose->click(); });
        EXPECT_EQ(w.cmbForms->currentText(), QStringLiteral("Employee Holiday & Absence Details"));
        testsupport::chooseByKeys(w.cmbMaster, QStringLiteral("Type"));
        EXPECT_EQ(w.edtSlave->text(), QStringLiteral("Category"));
        EXPECT_EQ(w.cmdAssign->text(), QStringLiteral("Unassign Slave"));
        ASSERT_GT(w.lstMaster->count(), 0);
        testsupport::clickRow(w.lstMaster, w.lstMaster->model()->index(0, 0));
        ASSERT_EQ(w.lstMaster->currentItem()->text(), QStringLiteral("Absence"));
        dialogs->enqueue(QStringLiteral("Sick"));
        w.cmdAddSlave->click();
        ASSERT_EQ(w.lstSlave->count(), 1);
    });
    run("mnuPickListSettings");
    EXPECT_EQ(setup().scalar(QStringLiteral("select count(*) from Lookup where AType = 'popCategory_Absence' and AEntry = 'Sick'")).toInt(), 1);
}

// A screen with one list: no slave to assign; a value that differs from an entry only in case is
// refused; deleting the last entry selects the new last one.
TEST_P(CustomiseOnANewSite, PickListOfAScreenWithOneList)
{
    RegisterPickButtons(setup(), QStringLiteral("Colours"), QStringLiteral("frmColours"),
                        {{QStringLiteral("popColour"), QStringLiteral("120"), QStringLiteral("Colour")}});
    for (const char *colour : {"Blue", "Green", "Red"})
        AddPickEntry(setup(), QStringLiteral("Colour"), QString::fromLatin1(colour));
    whenShown<TfrmPickList>([this](TfrmPickList &w) {
        const auto close = qScopeGuard([&w] { w.cmdClose->click(); }); // also after a failed check
        testsupport::chooseByKeys(w.cmbForms, QStringLiteral("Colours"));
        ASSERT_EQ(w.cmbMaster->count(), 1);
        EXPECT_FALSE(w.cmdAssign->isVisibleTo(&w));
        ASSERT_EQ(w.lstMaster->count(), 3);
        dialogs->enqueue(QStringLiteral("red"));
        w.cmdAddMaster->click();
        EXPECT_EQ(w.lstMaster->count(), 3);
        ASSERT_FALSE(dialogs->boxes().isEmpty());
        EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(735)));
        testsupport::clickRow(w.lstMaster, w.lstMaster->model()->index(2, 0));
        dialogs->enqueue(int(DialogService::Ok));
        w.cmdDelMaster->click();
        ASSERT_EQ(w.lstMaster->count(), 2);
        ASSERT_NE(w.lstMaster->currentItem(), nullptr);
        EXPECT_EQ(w.lstMaster->currentItem()->text(), QStringLiteral("Green"));
    });
    run("mnuPickListSettings");
    EXPECT_EQ(setup().scalar(QStringLiteral("select count(*) from Lookup where upper(AType) = 'COLOUR'")).toInt(), 2);
}

// The employee tables of the site are offered (never the company or system ones); the fields of
// the table chosen are listed with their marks, and the save writes onto that table's fields.
TEST_P(CustomiseOnANewSite, MandatoryFieldsMarkedFromTheMenu)
{
    const QStringList offered = mandatory::TableEntries(setup());
    ASSERT_TRUE(offered.contains(QStringLiteral("Employee - Employee Details"))) << offered.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(offered.contains(QStringLiteral("Employee - Employee Absences"))) << offered.join(QLatin1Char('|')).toStdString();
    const int masterFields = setup().scalar(QStringLiteral("select count(*) from Label where upper(TableName) = 'MASTER'")).toInt();
    const QString department = caption(100), reason = caption(308);
    ASSERT_EQ(mark("master", "Department"), QStringLiteral("False"));
    whenShown<TfrmMandatory>([&](TfrmMandatory &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Mandatory Fields"));
        ASSERT_EQ(w.cmbTables->count(), offered.size());
        for (int i = 0; i < w.cmbTables->count(); ++i) {
            EXPECT_FALSE(w.cmbTables->itemText(i).startsWith(QStringLiteral("Company - "), Qt::CaseInsensitive)) << i;
            EXPECT_FALSE(w.cmbTables->itemText(i).startsWith(QStringLiteral("System - "), Qt::CaseInsensitive)) << i;
        }
        testsupport::chooseByKeys(w.cmbTables, QStringLiteral("Employee - Employee Details"));
        ASSERT_EQ(w.lvwFields->topLevelItemCount(), masterFields);
        const QList<QTreeWidgetItem *> found = w.lvwFields->findItems(department, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << department.toStdString();
        EXPECT_EQ(found.first()->checkState(0), Qt::Unchecked);
        // Another table shows its own fields, and the save writes onto them.
        testsupport::chooseByKeys(w.cmbTables, QStringLiteral("Employee - Employee Absences"));
        const QList<QTreeWidgetItem *> absence = w.lvwFields->findItems(reason, Qt::MatchExactly);
        ASSERT_EQ(absence.size(), 1) << reason.toStdString();
        absence.first()->setCheckState(0, Qt::Checked);
        w.cmdSave->click();
        EXPECT_EQ(mark("Absence", "AReason"), QStringLiteral("True"));
        EXPECT_EQ(mark("master", "Department"), QStringLiteral("False"));
        EXPECT_EQ(w.cmbTables->currentIndex(), -1);
        EXPECT_EQ(w.lvwFields->topLevelItemCount(), 0);
        // A second save has no table and writes nothing.
        setup().execute(QStringLiteral("update Label set LMandatory = 'X' where upper(TableName) = 'ABSENCE'"));
        w.cmdSave->click();
        EXPECT_EQ(mark("Absence", "AReason"), QStringLiteral("X"));
        w.cmdClose->click();
    });
    run("mnuMandatory");
    EXPECT_EQ(dialogs->boxes().size(), 0);
}

// The translation of a screen's blank captions lists those without an Irish text, in field
// order, and writes what is typed.
TEST_P(CustomiseOnANewSite, TranslateTheBlankLabelsOfAnEmployeeScreen)
{
    translateToIrish();
    // Division has its Irish caption already, as the translation editor saved it.
    ASSERT_EQ(translateedit::SaveLabel(setup(), QStringLiteral("GA"), 90, QStringLiteral("Rannán")), 1);
    QWidget screen;
    screen.setObjectName(QStringLiteral("frmEmpX"));
    for (const char *no : {"90", "100", "110"})
        NewFieldCaption(&screen, "lbl", QStringLiteral("x"), QString::fromLatin1(no));
    ASSERT_TRUE(TfrmBaseHR::OpenTranslationWindow);
    TfrmBaseHR::OpenTranslationWindow(&screen, true);
    QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mode(), TfrmTranslate::Mode::Label);
    ASSERT_EQ(editor->RecordCount(), 2);
    EXPECT_EQ(editor->edtEnglish->text(), caption(100));
    // A label's caption has nothing corresponding to update with it.
    EXPECT_EQ(editor->lblType->text(), QStringLiteral("Label"));
    EXPECT_FALSE(editor->cmdUpdate->isVisibleTo(editor));
    EXPECT_FALSE(editor->lblUpdate->isVisibleTo(editor));
    editor->edtTranslation->setText(QStringLiteral("Roinn"));
    // The navigator steps through the label rows.
    editor->nvLast->click();
    EXPECT_EQ(editor->edtEnglish->text(), caption(110));
    editor->edtTranslation->setText(QStringLiteral("Teideal Poist"));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(setup().scalar(QStringLiteral("select CAPTIONGA from LABEL where AFIELD = 100")).toString(), QStringLiteral("Roinn"));
    EXPECT_EQ(setup().scalar(QStringLiteral("select CAPTIONGA from LABEL where AFIELD = 110")).toString(), QStringLiteral("Teideal Poist"));
    EXPECT_EQ(setup().scalar(QStringLiteral("select CAPTIONGA from LABEL where AFIELD = 90")).toString(), QStringLiteral("Rannán"));
    // Now none is blank.
    dialogs->clear();
    TfrmBaseHR::OpenTranslationWindow(&screen, true);
    ASSERT_NE(TfrmTranslate::Current(), nullptr);
    EXPECT_EQ(TfrmTranslate::Current()->RecordCount(), 0);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("No labels are blank for this form..."));
    delete TfrmTranslate::Current();
}

TEST_P(CustomiseOnANewSite, TranslateAFieldLabelWhateverTheSizeOfItsNumber)
{
    translateToIrish();
    // A small number and the seven-digit one of a date of the employee record.
    for (const auto &[field, irish] : {std::pair{100, "Roinn"}, std::pair{2390000, "Dáta Breithe"}}) {
        SCOPED_TRACE(field);
        const QString english = caption(field);
        ASSERT_FALSE(english.isEmpty());
        QWidget screen;
        screen.setObjectName(QStringLiteral("frmEmpX"));
        QLabel *label = NewFieldCaption(&screen, "lbl", english, QString::number(field));
        ASSERT_NE(label, nullptr);
        TfrmBaseHR::OpenTranslationWindow(label, false);
        QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mode(), TfrmTranslate::Mode::Label);
        ASSERT_EQ(editor->RecordCount(), 1);
        EXPECT_EQ(editor->edtEnglish->text(), english);
        editor->edtTranslation->setText(QString::fromUtf8(irish));
        editor->cmdExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(setup().scalar(QStringLiteral("select CAPTIONGA from LABEL where AFIELD = :f"), {{QStringLiteral("f"), field}}).toString(),
                  QString::fromUtf8(irish));
    }
}

// A text a translator gives a control of a screen, and how the editor takes it.
struct TranslatedControl
{
    const char *control;
    QString english, irish;
    TfrmTranslate::Mode mode;
};

// A right click on each control of the screen, "Translate" from its pop-up, the translation
// typed into the editor and kept with Exit.
void translateEach(TfrmBaseHR &screen, const QList<TranslatedControl> &controls)
{
    for (const TranslatedControl &c : controls) {
        SCOPED_TRACE(c.control);
        auto *control = screen.findChild<QWidget *>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr);
        if (auto *page = control->parentWidget(); page && page->parentWidget())
            if (auto *pages = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                testsupport::showTab(pages, page);
        ASSERT_TRUE(control->isVisible());
        // The right click: the system's context-menu request on the control.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(3, 3), control->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(control, &rightClick);
        ASSERT_TRUE(screen.popTranslate->isVisible()) << "no translation pop-up";
        QTest::mouseClick(screen.popTranslate, Qt::LeftButton, {}, screen.popTranslate->actionGeometry(screen.mnuTranslate).center());
        QPointer<TfrmTranslate> editor = TfrmTranslate::Current();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->mode(), c.mode);
        EXPECT_EQ(editor->edtEnglish->text(), c.english);
        testsupport::focusIn(editor->edtTranslation);
        QTest::keyClicks(editor->edtTranslation, c.irish);
        testsupport::click(editor->cmdExit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
    }
}

void expectShown(QWidget &screen, const QList<TranslatedControl> &controls)
{
    for (const TranslatedControl &c : controls) {
        auto *control = screen.findChild<QWidget *>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        const QString shown = qobject_cast<QLabel *>(control) ? qobject_cast<QLabel *>(control)->text()
                                                               : qobject_cast<QAbstractButton *>(control)->text();
        EXPECT_EQ(shown, c.irish) << c.control;
    }
}

// The translator's machine on a new site: Site Switches turns translation and the translated
// screens on with the language, and the machine speaks Irish; the employee list is open.
class TranslatorOnANewSite : public CustomiseOnANewSite
{
protected:
    void SetUp() override
    {
        CustomiseOnANewSite::SetUp();
        if (IsSkipped())
            return;
        whenShown<TfrmSiteSwitches>([](TfrmSiteSwitches &w) {
            for (const char *name : {"chkTranslate", "chkLanguageOn"}) {
                auto *box = w.findChild<QCheckBox *>(QLatin1String(name));
                ASSERT_NE(box, nullptr) << name;
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            for (const auto &[name, text] : {std::pair{"edtToLang", "GA"}, std::pair{"edtToLangDescription", "Irish"}}) {
                auto *edit = w.findChild<QLineEdit *>(QString::fromLatin1(name));
                ASSERT_NE(edit, nullptr) << name;
                testsupport::focusIn(edit);
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
            testsupport::click(w.cmdOK);
        });
        run("mnuSiteSwitches");
        ASSERT_TRUE(GetTranslate());
        ASSERT_TRUE(GetLanguageOn());
        // The machine's language, as its start reads it.
        LanguageCode = QStringLiteral("GA");
        RegisterEmployeeScreens();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        // The program started again, translating from its start.
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form = std::make_unique<TfrmMainForm>();
        showStarted();
    }
    void TearDown() override
    {
        for (QMdiSubWindow *w : form ? form->MDIArea()->subWindowList() : QList<QMdiSubWindow *>())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dts.reset();
        hst.reset();
        CustomiseOnANewSite::TearDown();
    }
    // The open screen of that class (and name, when given).
    template <class T>
    T *opened(const QString &name = {})
    {
        for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
            if (auto *s = qobject_cast<T *>(w->widget()); s && (name.isEmpty() || s->objectName() == name))
                return s;
        return nullptr;
    }
    void closeScreen(QWidget *screen)
    {
        screen->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
};

// A right click on a caption or a button of Employee Details opens the editor on it; the
// screen opened again shows the translations.
TEST_P(TranslatorOnANewSite, TranslatesEmployeeDetailsAndSeesItOnReopening)
{
    run("mnuEmployeeDetails");
    TfrmEmpDts *screen = opened<TfrmEmpDts>();
    ASSERT_NE(screen, nullptr);
    // Every field caption of the screen is tied to its row of the site's dictionary.
    for (TSuperLabel *label : screen->findChildren<TSuperLabel *>()) {
        static const QSet<QString> ownCaptions{
            // figures the screen works out, and the heading of the five address lines: of no one column
            QStringLiteral("lblAge"), QStringLiteral("lblService"), QStringLiteral("lblServiceDays"), QStringLiteral("lblTimeInScheme"),
            QStringLiteral("lblAddress"),
            // the captions a new site's dictionary gives otherwise: translated as the screen's texts
            QStringLiteral("lblLeaveAllowance"), QStringLiteral("lblExtra"), QStringLiteral("lblLeaveCF"), QStringLiteral("lblLeaveTaken"),
            QStringLiteral("lblLeaveRemaining"), QStringLiteral("lblUserNo1"), QStringLiteral("lblUserNo2"), QStringLiteral("lblTransferred")};
        if (ownCaptions.contains(label->objectName()))
            continue;
        EXPECT_FALSE(label->FieldNo.isEmpty()) << label->objectName().toStdString();
    }
    const QList<TranslatedControl> controls{
        {"lblSurname", QStringLiteral("Surname"), QStringLiteral("Sloinne"), TfrmTranslate::Mode::Label},
        {"lblDOB", QStringLiteral("Date of Birth"), QStringLiteral("Data Breithe"), TfrmTranslate::Mode::Label},
        {"cmdAdd", QStringLiteral("Add"), QStringLiteral("Cuir Leis"), TfrmTranslate::Mode::Text},
    };
    translateEach(*screen, controls);
    closeScreen(screen);
    run("mnuEmployeeDetails");
    screen = opened<TfrmEmpDts>();
    ASSERT_NE(screen, nullptr);
    expectShown(*screen, controls);
}

// The same on a record page: its captions and buttons are texts of the translation table.
TEST_P(TranslatorOnANewSite, TranslatesARecordPageAndSeesItOnReopening)
{
    // The office's first employee, on the list the screens follow.
    testsupport::TestSite::insertRow(*modules->employee().dbsEmp, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Adams")},
                                      {QStringLiteral("PostName"), QStringLiteral("Adams")}});
    dts->OpenEmployeeList(QString());
    const auto trk = std::make_unique<TdmEmpTrk>(); // the record pages' data module, as the start makes it
    // The program started again finds the employee: the record pages are used from then on.
    for (QMdiSubWindow *w : form->MDIArea()->subWindowList())
        w->close();
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form = std::make_unique<TfrmMainForm>();
    run("mnuNotes");
    auto *screen = opened<TfrmBaseHR>(QStringLiteral("frmEmpNot"));
    ASSERT_NE(screen, nullptr);
    const QList<TranslatedControl> controls{
        {"lblATYPE", QStringLiteral("Type"), QStringLiteral("Cineal"), TfrmTranslate::Mode::Text},
        {"cmdAdd", QStringLiteral("Add"), QStringLiteral("Cuir Leis"), TfrmTranslate::Mode::Text},
    };
    translateEach(*screen, controls);
    closeScreen(screen);
    run("mnuNotes");
    screen = opened<TfrmBaseHR>(QStringLiteral("frmEmpNot"));
    ASSERT_NE(screen, nullptr);
    expectShown(*screen, controls);
    closeScreen(screen);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TranslatorOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

class MenuWizardWindows : public CustomiseWindows
{
protected:
    void SetUp() override
    {
        CustomiseWindows::SetUp();
        const QString localFolder = testenv::newDir(QStringLiteral("local"));
        testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("LocalDataDirectory"), localFolder);
        Database::createStandardDatabase(localFolder);
        Database::createStandardDatabase(TdmLocalDat::DbListFolder());
        localDat = std::make_unique<TdmLocalDat>();
    }
    void TearDown() override
    {
        localDat.reset();
        CustomiseWindows::TearDown();
    }
    Database &local() { return *localDat->tblMenu->database(); }
    std::unique_ptr<TdmLocalDat> localDat;
};

TEST_P(MenuWizardWindows, NewEntryUnderASubMenuWithANavigationItemAndTheChosenIcon)
{
    whenShown<TfrmMenuWizard>([this](TfrmMenuWizard &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Menu Wizard"));
        EXPECT_FALSE(w.cmdBack->isEnabled());
        EXPECT_GT(w.cboOutLookTabs->count(), 0);
        EXPECT_EQ(w.picOutlook->property("Tag").toInt(), 8);
        w.cmdNext->click();
        EXPECT_TRUE(w.cmdBack->isEnabled());
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 2);
        // Nothing chosen yet: message 797.
        dialogs->clear();
        w.cmdNext->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes()[0].text, MessageText(797));
        EXPECT_EQ(w.CurrentPage(), 2);
        QTreeWidgetItem *postName = nodeNamed(w.tvwMenu, QStringLiteral("mnuPostname"));
        ASSERT_NE(postName, nullptr);
        const int at = postName->parent()->indexOfChild(postName);
        ASSERT_GT(at, 0);
        testsupport::clickItem(w.tvwMenu, postName);
        w.mnuInsert->trigger(); // from the tree's context menu
        EXPECT_EQ(w.edtLocation->text(), TfrmEdtMnu::ComponentName(postName->parent()));
        EXPECT_EQ(w.spMenuPos->value(), at);
        w.cmdUp->click();
        EXPECT_EQ(w.spMenuPos->value(), at - 1);
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 3);
        w.cbxOutLook->setChecked(true);
        EXPECT_EQ(w.cboOutLookTabs->currentIndex(), 0);
        w.spOutLookPosition->setValue(1);
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 4);
        w.edtProgram->setText(QStringLiteral("/usr/bin/true"));
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 5);
        dialogs->clear();
        w.cmdNext->click();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes()[0].text, MessageText(800));
        w.edtCaption->setText(QStringLiteral("Calculator"));
        // The chosen icon is stored as its index in the main list.
        whenShown<TfrmPicture>([](TfrmPicture &picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Picture"));
            picker.lvwPicture->setCurrentRow(3);
            picker.cmdOK->click();
        });
        EXPECT_TRUE(w.PickIcon());
        EXPECT_EQ(w.picOutlook->property("Tag").toInt(), 6);
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 6);
        EXPECT_FALSE(w.cmdNext->isEnabled());
        EXPECT_EQ(w.cmdFinish->text(), QStringLiteral("&Finish"));
        w.cmdFinish->click();
    });
    run("MnuItems");
    const QList<CustomMenuRow> rows = ReadCustomMenuRows(local());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].item, QStringLiteral("Calculator"));
    EXPECT_FALSE(rows[0].replace);
    EXPECT_EQ(rows[0].exeName, QStringLiteral("/usr/bin/true"));
    EXPECT_TRUE(rows[0].outlookBar);
    EXPECT_EQ(rows[0].outlookItem, QStringLiteral("Calculator"));
    EXPECT_EQ(rows[0].outlookPosition, 1);
    EXPECT_EQ(rows[0].image, 6);
    EXPECT_FALSE(rows[0].outlookList.isEmpty());
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    // A new site does not show this computer's entries yet: the box says where they are switched on.
    EXPECT_EQ(dialogs->boxes().last().text, menuwizard::SavedText(false));
    EXPECT_TRUE(dialogs->boxes().last().text.startsWith(MessageText(803)));
    EXPECT_TRUE(dialogs->boxes().last().text.contains(QStringLiteral("Site Switches")));

    // The next start shows the entry.
    testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("NewMenu"), QStringLiteral("1"));
    form = std::make_unique<TfrmMainForm>();
    form->show();
    EXPECT_NE(form->MenuItemByName(QStringLiteral("NewMnuCalculator")), nullptr);
}

TEST_P(MenuWizardWindows, TakeOverSkipsTheNavigationAndCaptionPages)
{
    // With this computer's entries shown, the box says only that the entry is stored.
    testsupport::TestSite::reraru().writeString(QStringLiteral("General"), QStringLiteral("NewMenu"), QStringLiteral("1"));
    whenShown<TfrmMenuWizard>([this](TfrmMenuWizard &w) {
        w.cmdNext->click();
        w.rbReplace->setChecked(true);
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 2);
        QTreeWidgetItem *postName = nodeNamed(w.tvwMenu, QStringLiteral("mnuPostname"));
        ASSERT_NE(postName, nullptr);
        testsupport::clickItem(w.tvwMenu, postName);
        EXPECT_EQ(w.edtLocation->text(), QStringLiteral("mnuPostname"));
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 4);
        dialogs->clear();
        dialogs->enqueue(DialogService::Yes);
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 6);
        w.cmdBack->click();
        EXPECT_EQ(w.CurrentPage(), 4);
        w.cmdNext->click();
        w.cmdFinish->click();
    });
    run("MnuItems");
    const QList<CustomMenuRow> rows = ReadCustomMenuRows(local());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].replace);
    EXPECT_EQ(rows[0].menu, QStringLiteral("mnuPostname"));
    EXPECT_TRUE(rows[0].exeName.isEmpty());
    EXPECT_FALSE(rows[0].outlookBar);
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(803));
}

// Up on the first place of a submenu and Down on its last leave the new entry where it is.
TEST_P(MenuWizardWindows, UpAndDownStopAtTheEndsOfTheSubMenu)
{
    whenShown<TfrmMenuWizard>([this](TfrmMenuWizard &w) {
        const auto cancel = qScopeGuard([this, &w] {
            dialogs->enqueue(DialogService::Yes);
            w.cmdFinish->click();
        });
        w.cmdNext->click();
        w.cmdNext->click();
        ASSERT_EQ(w.CurrentPage(), 2);
        QTreeWidgetItem *postName = nodeNamed(w.tvwMenu, QStringLiteral("mnuPostname"));
        ASSERT_NE(postName, nullptr);
        QTreeWidgetItem *menu = postName->parent();
        testsupport::clickItem(w.tvwMenu, menu->child(0));
        w.mnuInsert->trigger();
        QTreeWidgetItem *added = menu->child(0);
        const int last = menu->childCount() - 1;
        w.cmdUp->click();
        EXPECT_EQ(menu->indexOfChild(added), 0);
        EXPECT_EQ(w.spMenuPos->value(), 0);
        for (int i = 0; i < last; ++i)
            w.cmdDown->click();
        EXPECT_EQ(menu->indexOfChild(added), last);
        w.cmdDown->click();
        EXPECT_EQ(menu->indexOfChild(added), last);
        EXPECT_EQ(w.spMenuPos->value(), last);
    });
    run("MnuItems");
    EXPECT_TRUE(ReadCustomMenuRows(local()).isEmpty());
}

TEST_P(MenuWizardWindows, CancelAsksAndStoresNothing)
{
    whenShown<TfrmMenuWizard>([this](TfrmMenuWizard &w) {
        dialogs->enqueue(DialogService::No);
        w.cmdFinish->click();
        EXPECT_TRUE(w.isVisible());
        dialogs->enqueue(DialogService::Yes);
        w.cmdFinish->click();
    });
    run("MnuItems");
    EXPECT_TRUE(ReadCustomMenuRows(local()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, MenuWizardWindows, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, CustomiseWindows, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, CustomiseOnANewSite, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID

