/*
 * Drives a small company screen built on TfrmBaseCompany through adding, editing, deleting and
 * closing, once for each database driver under test. An edit or delete first looks for a row in
 * TLock; an edit then takes its own row, puts the main window's rights into state 8, and on save
 * or cancel gives the lock back and restores the former state. Edits are cached in the screen's
 * query until they are written, so a failed save can keep the typed record. The tests press the
 * buttons, read the tables directly, and compare the message boxes recorded by the scripted
 * dialogs. Answers to questions have to be queued before the action that asks them.
 */
#include "forms/ExitNotifyDBEdit.h"
#include "forms/DropDownWidening.h"
#include "forms/PickListButtons.h"
#include "forms/Popuplist.h"
#include "forms/fBaseCmp.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include <QMenuBar>
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uBaseCmp.h"
#include "UserInput.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A company set-up screen in miniature: currencies (keyed by IKEY) or cost codes (keyed
// by their first field, a code) on TfrmBaseCompany.
class TfrmCmpTest : public TfrmBaseCompany
{
public:
    TfrmCmpTest(Database &db, const QString &table)
    {
        // The object name and the window title are both read by the base form: the first becomes
        // the LockID written to TLock, the second shows in Label2 and in the record count of the
        // status bar. They are set before createForm() for that reason.
        setObjectName(QStringLiteral("frmCmpTest"));
        setWindowTitle(QStringLiteral("Test Codes"));
        qryMain = new Query(&db, this);
        qryMain->setObjectName(QStringLiteral("qryMain"));
        // Picks one of two tables with different keys: CmpCur has the number IKEY, CmpCode has the
        // text ACODE. A table name other than CmpCur is treated as CmpCode for the query and the
        // bound fields.
        const bool keyed = table == QLatin1String("CmpCur");
        qryMain->setSql(keyed ? QStringLiteral("SELECT * FROM CmpCur ORDER BY IKEY") : QStringLiteral("SELECT * FROM CmpCode ORDER BY ACODE"));
        // Changes stay in the query until they are applied. The tests of refused saves and
        // deletions depend on this: the typed or deleted record can still be brought back. The
        // update table names the key column by which a row is written.
        qryMain->setCachedUpdates(true);
        qryMain->setUpdateTable(table, {keyed ? QStringLiteral("IKEY") : QStringLiteral("ACODE")});
        // The change log hangs on the query, not on the form, so a test can swap the update
        // handler and attach the log again later.
        if (dmEmpCom)
            AttachChangeLog(*qryMain, *dmEmpCom->zqLogFile);
        dsMain = new DataSource(qryMain, this);
        auto *layout = new QFormLayout(tbsEdit);
        edtName = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtName", dsMain, keyed ? "CURNAME" : "ADESC", 12);
        layout->addRow(QStringLiteral("Name"), edtName);
        // In CmpCode this control edits the key itself, which the test of changed lock texts
        // needs. IKEY of CmpCur has no control, so tests set it through the field.
        edtMake = makeDataControl<TExitNotifyDBEdit>(tbsEdit, "edtMake", dsMain, keyed ? "CURCODE" : "ACODE", 12);
        popMake = new TKOPopUpList(tbsEdit);
        popMake->setObjectName(QStringLiteral("popMake"));
        // The number ties the button to the LABEL row that names its field; the pick list test
        // stores that row under 9101. popModel gets no number, as it depends on popMake.
        popMake->FieldNo = QStringLiteral("9101");
        popMake->Table = QStringLiteral("Make");
        layout->addRow(edtMake, popMake);
        popModel = new TKOPopUpList(tbsEdit);
        popModel->setObjectName(QStringLiteral("popModel"));
        popModel->Table = QStringLiteral("Model");
        layout->addRow(QStringLiteral("Model"), popModel);
        cboKind = new QComboBox(tbsEdit);
        cboKind->setObjectName(QStringLiteral("cboKind"));
        cboKind->addItems({QStringLiteral("A"), QStringLiteral("A rather long choice that needs a wider list than the box")});
        // The box is kept narrow on purpose, so that the long entry cannot fit and the list has
        // something to widen for.
        cboKind->setFixedWidth(60);
        layout->addRow(QStringLiteral("Kind"), cboKind);
        DBNavigator->setDataSource(dsMain);
        DataSets << qryMain;
        // Comes last, when the names, the data set and the controls are in place for the base form
        // to work with.
        createForm();
    }

    Query *qryMain;
    DataSource *dsMain;
    TExitNotifyDBEdit *edtName;
    TExitNotifyDBEdit *edtMake;
    TKOPopUpList *popMake;
    TKOPopUpList *popModel;
    QComboBox *cboKind;
};

// The main window as company screens see it: by name, with its rights component and status
// bar panel.
struct FakeMainWindow
{
    FakeMainWindow()
    {
        // Screens look the main window and its parts up by object name, so these names have to
        // match exactly. The parts belong to the window and its status bar, which delete them; the
        // two pointers are just for the tests to read.
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
    }
    QMainWindow window;
    TzqSetStatesUi *rights;
    QLabel *panel;
};

// Each test gets a fresh site with one database standing in for the several a company screen uses,
// three currency records, two cost codes and a main window. The user is ANNE, the name expected in
// the locks the screen takes.
class BaseCompanyTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("ANNE"));
        db = &site->newDatabase({QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")});
        Schema schema;
        schema.parse(QStringLiteral("table CmpCur @Test\n  IKEY I key\n  CURCODE A 10\n  CURNAME A 40\n"
                                    "table CmpCode @Test\n  ACODE A 30 key\n  ADESC A 40\n"
                                    // Declared by the administration subsystem on a site.
                                    "table TCmpPick @Test\n  AFORMNAME A 100 key\n  AMASTER A 50 key\n  ATYPE A 100\n"
                                    "  ASLAVE A 50\n  ADEFAULT A 20\n  ADELPHIFORM A 50\n"));
        // The Core tables know nothing of these three, so they are added here. The name Test
        // matches the @Test in the declarations above.
        createMissingTables(*db, QStringLiteral("Test"), schema);
        // Has to exist before a form is opened: the form attaches the change log only when
        // dmEmpCom is set, and the tests read the audit file through it.
        empCom = std::make_unique<TdmEmpCom>();
        for (const QString &alias : {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod"), QStringLiteral("Employee")})
            site->registerAs(alias, *db);
        // The message texts are loaded after the databases are registered, and the tests compare
        // the boxes with these loaded texts instead of with fixed wording.
        ReloadMessages();
        LanguageCode = QStringLiteral("EN");
        // The state the rights must return to after an edit. The fresh rights component itself
        // still stands at 0, which is how a test can tell that a screen never touched it.
        MainFormState = 1;
        // Gives the records 10, 20 and 30 with the codes C1 to C3 and the names "Name 1" to "Name
        // 3".
        for (int i = 1; i <= 3; ++i)
            db->execute(QStringLiteral("INSERT INTO CmpCur (IKEY, CURCODE, CURNAME) VALUES (:k, :c, :n)"),
                        {{QStringLiteral("k"), i * 10}, {QStringLiteral("c"), QStringLiteral("C%1").arg(i)}, {QStringLiteral("n"), QStringLiteral("Name %1").arg(i)}});
        // One code of 25 characters and one of 20 that is its beginning: the first is longer than
        // a lock text may be, the second just fits, and both give the same lock text.
        for (const char *code : {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"})
            db->execute(QStringLiteral("INSERT INTO CmpCode (ACODE, ADESC) VALUES (:c, 'x')"), {{QStringLiteral("c"), QString::fromLatin1(code)}});
        main = std::make_unique<FakeMainWindow>();
    }

    void TearDown() override
    {
        // The form goes first, since it uses the main window, the change log and the database. A
        // form that has already freed itself has set the QPointer to null, and deleting null does
        // nothing. The site goes last.
        delete form.data();
        main.reset();
        empCom.reset();
        DriverSiteTest::TearDown();
    }

    TfrmCmpTest &open(const QString &table = QStringLiteral("CmpCur"))
    {
        // A closed form frees itself, so the fixture watches it through a QPointer instead of
        // owning it. Delete an open form before calling this again: the pointer follows the newest
        // one, and TearDown deletes no other.
        form = new TfrmCmpTest(*db, table);
        form->show();
        return *form;
    }
    // Reads TLock as "screen|record|user" in a fixed order, so that a test can compare the whole
    // table with one list and notice a surplus row as well as a missing one.
    QStringList locks()
    {
        QStringList rows;
        const ResultSet rs = db->select(QStringLiteral("SELECT ALockID, ALockRecord, ALockUser FROM TLock ORDER BY ALockRecord"));
        for (const QVariantList &row : rs.rows)
            rows << row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') + row.value(2).toString();
        return rows;
    }
    void addLock(const QString &id, const QString &record, const QString &user)
    {
        db->execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser) VALUES (:i, :r, :u)"),
                    {{QStringLiteral("i"), id}, {QStringLiteral("r"), record}, {QStringLiteral("u"), user}});
    }
    QString lastBoxText() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }
    // Reads the table and not the form's query, so a change that is still cached does not show
    // here.
    QString stored(int key)
    {
        return db->scalar(QStringLiteral("SELECT CURNAME FROM CmpCur WHERE IKEY = :k"), {{QStringLiteral("k"), key}}).toString();
    }

    Database *db = nullptr;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<FakeMainWindow> main;
    QPointer<TfrmCmpTest> form;
};

// Follows one screen through edit and save, edit and cancel, and add and save. Each way into
// editing sets the rights to 8 and each way out sets them back to 1, the MainFormState from SetUp.
TEST_P(BaseCompanyTest, EditLocksTheRecordAndSaveWritesUnlocksAndRestoresTheMainWindowState)
{
    TfrmCmpTest &f = open();
    EXPECT_EQ(f.LockID, QStringLiteral("frmCmpTest"));
    EXPECT_EQ(main->panel->text(), QStringLiteral("Records in Test Codes : 3"));
    EXPECT_EQ(f.Label2->text(), QStringLiteral("Test Codes"));
    EXPECT_TRUE(f.cmdPrint->isHidden());
    EXPECT_TRUE(f.MainMenu1->isHidden());

    f.qryMain->locate(QStringLiteral("IKEY"), 20);
    f.cmdEdit->click();
    EXPECT_EQ(f.FormState(), 8);
    // The record part of the lock is the IKEY of the current record, so moving to 20 first decides
    // what is locked.
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmCmpTest|20|ANNE")});
    EXPECT_EQ(main->rights->CurrentState(), 8);
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Pound")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(stored(20), QStringLiteral("Pound"));
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(main->rights->CurrentState(), 1);
    // The log is read back from its file, which shows that the save wrote it out. After the
    // cancelled edit, the check of Lines() shows that nothing is left waiting.
    EXPECT_TRUE(ReadAuditFile(dmEmpCom->zqLogFile->LogFileName()).last().startsWith(QStringLiteral("RM")));

    // Edit then Cancel: the row goes, the main window comes back, nothing is written.
    f.cmdEdit->click();
    f.edtName->enterText(QStringLiteral("Dropped"));
    EXPECT_EQ(locks().size(), 1);
    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(main->rights->CurrentState(), 1);
    EXPECT_EQ(stored(20), QStringLiteral("Pound"));
    EXPECT_TRUE(dmEmpCom->zqLogFile->Lines().isEmpty());

    // Add takes no lock but sets state 8.
    f.cmdAdd->click();
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(main->rights->CurrentState(), 8);
    // The record has no key until one is given, and 40 is free beside 10, 20 and 30.
    f.qryMain->fieldByName(QStringLiteral("IKEY")).setAsInteger(40);
    f.edtName->enterText(QStringLiteral("Euro"));
    f.cmdSave->click();
    EXPECT_EQ(stored(40), QStringLiteral("Euro"));
    EXPECT_EQ(main->rights->CurrentState(), 1);
}

// A row blocks when its record matches and its identifier is this screen's or "-ALL-", whoever the
// user is: even ANNE is stopped by a row under her own name. The same record locked by another
// screen does not block.
TEST_P(BaseCompanyTest, ALockRowBlocksEditAndDelete)
{
    const struct
    {
        const char *name;
        QString id;
        QString user;
        bool blocks;
    } cases[] = {
        {"this screen, another user", QStringLiteral("frmCmpTest"), QStringLiteral("BOB"), true},
        {"every screen", QStringLiteral("-ALL-"), QStringLiteral("BOB"), true},
        {"left by the same user", QStringLiteral("frmCmpTest"), QStringLiteral("ANNE"), true},
        {"another screen", QStringLiteral("frmOther"), QStringLiteral("BOB"), false},
    };
    TfrmCmpTest &f = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty lock table and no recorded boxes, so the counts below
        // speak of this case alone.
        db->execute(QStringLiteral("DELETE FROM TLock"));
        dialogs->clear();
        f.qryMain->locate(QStringLiteral("IKEY"), 10);
        addLock(c.id, QStringLiteral("10"), c.user);
        testsupport::click(f.cmdEdit);
        if (c.blocks) {
            EXPECT_EQ(f.qryMain->state(), dsBrowse) << "still browsing";
            EXPECT_TRUE(f.cmdSave->isHidden());
            // Stops the test when no box came up, since first() on an empty list must not be
            // called.
            ASSERT_EQ(dialogs->boxes().size(), 1);
            // As a new site words it: the message, a blank, the holder.
            EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(503) + QStringLiteral("The record is in use by ") + c.user);
            EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
            // The one row is the one planted above. A second would mean that the screen had taken
            // a lock in spite of the refusal.
            EXPECT_EQ(locks().size(), 1) << "no lock is taken";
            // Delete: the holder after ": ", nothing deleted and no question asked.
            dialogs->clear();
            testsupport::click(f.cmdDelete);
            ASSERT_EQ(dialogs->boxes().size(), 1);
            EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(503) + QStringLiteral("The record is in use by: ") + c.user);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur")).toInt(), 3);
        } else {
            EXPECT_EQ(f.FormState(), 8);
            EXPECT_TRUE(dialogs->boxes().isEmpty());
            testsupport::click(f.cmdCancel);
        }
    }
    // An empty lock identifier finds the record's rows of every screen.
    QString holder;
    // The last case has left frmOther|10|BOB in the table. It did not block this screen, but with
    // an empty identifier it is found, and holder receives its user.
    EXPECT_TRUE(f.IsRecordLocked(QStringLiteral("10"), QString(), holder));
    EXPECT_EQ(holder, QStringLiteral("BOB"));
}

// Another user's lock on the current record survives every way an add or a refused edit
// can end: the screen releases only the lock it holds.
TEST_P(BaseCompanyTest, EndingAnAddOrARefusedEditLeavesAnotherUsersLock)
{
    // The four add routes begin with the cursor on the record BOB has locked, so a release that
    // went by the current record would remove his row.
    enum class Route { AddSave, AddCancel, RefusedEditCancel, AddFailedSaveCancel, AddClose };
    const struct
    {
        const char *name;
        Route route;
    } routes[] = {{"add, save", Route::AddSave},
                  {"add, cancel", Route::AddCancel},
                  {"refused edit, cancel", Route::RefusedEditCancel},
                  {"add, failed save, cancel", Route::AddFailedSaveCancel},
                  {"add, close without saving", Route::AddClose}};
    // Rows saved on an earlier route stay in the table, so each add needs a new key: the save gets
    // 101, the cancel 102, the close 103. The failed save takes 10 on purpose, which is already
    // there.
    int nextKey = 100;
    for (const auto &r : routes) {
        SCOPED_TRACE(r.name);
        db->execute(QStringLiteral("DELETE FROM TLock"));
        addLock(QStringLiteral("frmCmpTest"), QStringLiteral("10"), QStringLiteral("BOB"));
        dialogs->clear();
        TfrmCmpTest &f = open();
        f.qryMain->locate(QStringLiteral("IKEY"), 10);
        if (r.route == Route::RefusedEditCancel) {
            testsupport::click(f.cmdEdit);
            EXPECT_EQ(lastBoxText(), MessageHeading(503) + QStringLiteral("The record is in use by BOB"));
            EXPECT_TRUE(f.cmdCancel->isHidden()) << "still browsing: the refused edit left nothing to cancel";
        } else {
            f.cmdAdd->click();
            f.qryMain->fieldByName(QStringLiteral("IKEY")).setAsInteger(r.route == Route::AddFailedSaveCancel ? 10 : ++nextKey);
            f.edtName->enterText(QStringLiteral("New"));
            switch (r.route) {
            case Route::AddSave:
                f.cmdSave->click();
                EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBoxText().toStdString();
                break;
            case Route::AddCancel:
                f.cmdCancel->click();
                break;
            case Route::AddFailedSaveCancel:
                f.cmdSave->click();
                EXPECT_TRUE(lastBoxText().startsWith(MessageHeading(4) + MessageText(4))) << lastBoxText().toStdString();
                f.cmdCancel->click();
                break;
            case Route::AddClose:
                // The question comes up inside close(), so its answer has to be waiting
                // beforehand. Once the form has gone, f refers to a freed object, and the rest of
                // the pass uses the QPointer alone.
                dialogs->enqueue(DialogService::No); // message 660: do not save
                f.close();
                QApplication::processEvents();
                EXPECT_TRUE(form.isNull());
                break;
            case Route::RefusedEditCancel:
                break;
            }
        }
        // Exactly BOB's row: it has not been removed, and the screen has left none of its own
        // behind.
        EXPECT_EQ(locks(), QStringList{QStringLiteral("frmCmpTest|10|BOB")});
        delete form.data();
    }
}

// A delete takes a lock for its own duration, and each of the three endings has to give it back:
// written, refused by the database, and answered with No.
TEST_P(BaseCompanyTest, DeleteLocksDeletesThroughTheChangeLogAndUnlocks)
{
    TfrmCmpTest &f = open();
    f.qryMain->locate(QStringLiteral("IKEY"), 30);
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(659));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur WHERE IKEY = 30")).toInt(), 0);
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_TRUE(ReadAuditFile(dmEmpCom->zqLogFile->LogFileName()).last().startsWith(QStringLiteral("RD")));
    EXPECT_EQ(main->rights->CurrentState(), 0) << "a delete leaves the rights state alone";

    // A deletion that cannot be written: message 5, the record comes back, the lock goes.
    dialogs->clear();
    // Takes the place of the update handler that AttachChangeLog installed, so that writing the
    // deletion fails. The change log is attached again further down.
    f.qryMain->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused by the server")); };
    f.qryMain->locate(QStringLiteral("IKEY"), 20);
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    // The question is the first box, the error the second. Record 30 is already gone, so the two
    // rows counted next are 10 and 20.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().text, NumberedErrorText(5, QStringLiteral("refused by the server")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur")).toInt(), 2);
    EXPECT_EQ(f.qryMain->recordCount(), 2);
    // The refused deletion must not stay cached, or a later save would try it again.
    EXPECT_FALSE(f.qryMain->updatesPending());
    EXPECT_TRUE(locks().isEmpty());
    AttachChangeLog(*f.qryMain, *dmEmpCom->zqLogFile);

    // Answering No deletes nothing and still unlocks.
    dialogs->clear();
    dialogs->enqueue(DialogService::No);
    f.cmdDelete->click();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur")).toInt(), 2);
    EXPECT_TRUE(locks().isEmpty());
}

// A failed save must lose nothing: the typed record stays in the form, the rights stay at 8, and a
// lock that was held stays held until the edit really ends.
TEST_P(BaseCompanyTest, AFailedSaveShowsMessage4AndStaysInTheEditWithItsLock)
{
    TfrmCmpTest &f = open();
    f.cmdAdd->click();
    // IKEY is the key of CmpCur and 10 is in use, so the insert is refused when the cached record
    // is written and not while it is being typed.
    f.qryMain->fieldByName(QStringLiteral("IKEY")).setAsInteger(10); // taken
    f.edtName->enterText(QStringLiteral("Twice"));
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageHeading(4) + MessageText(4))) << dialogs->boxes().first().text.toStdString();
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Information);
    EXPECT_FALSE(f.cmdSave->isHidden()) << "still adding";
    EXPECT_EQ(main->rights->CurrentState(), 8);
    // The record was being added, yet the query is in dsEdit after the failure: it is reopened for
    // correction as a record that is already in the cache.
    EXPECT_EQ(f.qryMain->state(), dsEdit) << "the typed record is still there";
    EXPECT_EQ(f.qryMain->fieldByName(QStringLiteral("CURNAME")).asString(), QStringLiteral("Twice"));
    // A close asks to save; the save fails again and the screen stays.
    dialogs->clear();
    dialogs->enqueue(DialogService::Yes);
    f.close();
    QApplication::processEvents();
    // Has to be an assertion that stops the test: the lines below go on using f, which would be
    // gone if the close had gone through.
    ASSERT_FALSE(form.isNull());
    // Put right, it saves.
    f.qryMain->fieldByName(QStringLiteral("IKEY")).setAsInteger(50);
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(stored(50), QStringLiteral("Twice"));
    EXPECT_EQ(main->rights->CurrentState(), 1);

    // Edit, a failed save keeps the lock; Cancel releases it.
    f.qryMain->locate(QStringLiteral("IKEY"), 20);
    f.cmdEdit->click();
    // A failure that does not depend on the data, to see what becomes of a lock. The add above
    // held none.
    f.qryMain->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    f.edtName->enterText(QStringLiteral("Kept"));
    f.cmdSave->click();
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmCmpTest|20|ANNE")});
    EXPECT_EQ(f.qryMain->state(), dsEdit);
    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(main->rights->CurrentState(), 1);
    // The three records from SetUp and the corrected 50. Neither the refused key 10 nor the
    // refused edit of 20 has left a trace in the table.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur")).toInt(), 4);
    EXPECT_EQ(stored(10), QStringLiteral("Name 1"));
    EXPECT_EQ(stored(20), QStringLiteral("Name 2"));
}

// A set-up screen reads its records when it opens. A change another user saved since is
// not overwritten by an edit of the stale record: the save is refused in words, the user's
// edit and lock stay; reopened, the screen shows the other change and saves over it.
TEST_P(BaseCompanyTest, AStaleRecordIsRefusedInWordsAndNotOverwritten)
{
    TfrmCmpTest &f = open();
    // Written past the form, after its query has read "Name 2", and without a lock. The lock table
    // therefore lets the edit start, and the conflict is found only when the record is saved.
    db->execute(QStringLiteral("UPDATE CmpCur SET CURNAME = 'Theirs' WHERE IKEY = 20"));
    f.qryMain->locate(QStringLiteral("IKEY"), 20);
    f.cmdEdit->click();
    f.edtName->enterText(QStringLiteral("Mine"));
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(lastBoxText().startsWith(MessageHeading(4) + MessageText(4))) << lastBoxText().toStdString();
    EXPECT_TRUE(lastBoxText().contains(QStringLiteral("changed or deleted by another user since you opened it")))
        << lastBoxText().toStdString();
    EXPECT_EQ(stored(20), QStringLiteral("Theirs"));
    EXPECT_EQ(f.qryMain->state(), dsEdit);
    EXPECT_EQ(f.qryMain->fieldByName(QStringLiteral("CURNAME")).asString(), QStringLiteral("Mine"));
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmCmpTest|20|ANNE")});

    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
    // The stale copy lives in the form's query, so the form is deleted and opened again to read
    // the table afresh.
    delete form.data();
    TfrmCmpTest &again = open();
    again.qryMain->locate(QStringLiteral("IKEY"), 20);
    EXPECT_EQ(again.qryMain->fieldByName(QStringLiteral("CURNAME")).asString(), QStringLiteral("Theirs"));
    again.cmdEdit->click();
    again.edtName->enterText(QStringLiteral("Mine"));
    dialogs->clear();
    again.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBoxText().toStdString();
    EXPECT_EQ(stored(20), QStringLiteral("Mine"));
}

// CmpCur is locked by its number, CmpCode by the text of its first field, and TLock gets at most
// 20 characters of it.
TEST_P(BaseCompanyTest, RecordLockTextIsTheKeyOrTheFirstFieldCutTo20)
{
    TfrmCmpTest &f = open(QStringLiteral("CmpCode"));
    // Sorted by ACODE, the code of 20 characters comes before the longer one that begins with it.
    // next() then moves to the one that has to be cut, and that is the record edited below.
    f.qryMain->first();
    EXPECT_EQ(f.RecordLockText(), QStringLiteral("ABCDEFGHIJKLMNOPQRST")) << "exactly 20 characters, whole";
    f.qryMain->next();
    EXPECT_EQ(f.RecordLockText(), QStringLiteral("ABCDEFGHIJKLMNOPQRST")) << "25 characters cut to 20";
    testsupport::click(f.cmdEdit);
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmCmpTest|ABCDEFGHIJKLMNOPQRST|ANNE")});
    testsupport::click(f.cmdCancel);
    EXPECT_TRUE(locks().isEmpty());

    // Changing the key itself: the lock taken under the old text goes at the save.
    testsupport::click(f.cmdEdit);
    // The current record now yields NEWCODE, while the lock was stored as ABCDEFGHIJKLMNOPQRST. A
    // release that worked the text out anew would miss the row and leave it behind.
    EXPECT_TRUE(f.edtMake->enterText(QStringLiteral("NEWCODE")));
    testsupport::click(f.cmdSave);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCode WHERE ACODE = 'NEWCODE'")).toInt(), 1);
    EXPECT_TRUE(locks().isEmpty()) << locks().join(QLatin1Char(',')).toStdString();
}

TEST_P(BaseCompanyTest, DependentPickListFollowsTheMasterFieldAndClosingFreesTheScreen)
{
    // The caption and pick pair of the made-up company screen's field.
    db->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, TABLENAME, FIELDNAME, CAPTION) VALUES (9101, 'CmpCur', 'CURCODE', 'Make')"));
    // Makes popModel depend on popMake for this form. Title and slave name are stored in upper
    // case and must be matched all the same. ADEFAULT repeats popMake's FieldNo, which the LABEL
    // row leads to CURCODE.
    db->execute(QStringLiteral("INSERT INTO TCmpPick (AFORMNAME, AMASTER, ATYPE, ASLAVE, ADEFAULT, ADELPHIFORM) "
                               "VALUES ('TEST CODES', 'popMake', 'Make', 'POPMODEL', '9101', 'frmCmpTest')"));
    TfrmCmpTest &f = open();
    f.qryMain->locate(QStringLiteral("IKEY"), 20);
    // The list is named after the button and the master field's value: record 20 has the code C2,
    // which gives popModel_C2. The button's own spelling is used, not the POPMODEL of the table.
    EXPECT_EQ(f.PickLists().dependentTable(QStringLiteral("popModel")), QStringLiteral("popModel_C2"));
    f.PickLists().SavedTable = QStringLiteral("Kept");
    EXPECT_EQ(f.PickLists().dependentTable(QStringLiteral("popMake")), QStringLiteral("Kept")) << "not dependent";

    // A mouse press picks the dependent list; the list opened by the click shows it.
    QStringList shown;
    f.popModel->OnClick = [&](TKOPopUpList *b) { shown << b->Table; };
    // The click opens a modal list, and mouseClick does not return while it is up. The timer
    // therefore has to be set beforehand; it fires in the list's own event loop and closes it.
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QTest::mouseClick(f.popModel, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("popModel_C2")});
    EXPECT_EQ(f.popModel->Table, QStringLiteral("popModel_C2"));

    // A master the screen does not have: an empty list.
    db->execute(QStringLiteral("UPDATE TCmpPick SET AMASTER = 'popGone'"));
    EXPECT_EQ(f.PickLists().dependentTable(QStringLiteral("popModel")), QString());

    // The drop-down list is widened to its longest entry.
    f.DropDowns().widen(f.cboKind);
    // The box is 60 wide, and the list has to be more than 80.
    EXPECT_GT(f.cboKind->view()->minimumWidth(), 60 + 20);

    f.close();
    // The form frees itself by a deferred delete, which needs an event loop to be carried out.
    // None is running in the test, so the event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "a closed screen frees itself";
    EXPECT_TRUE(main->panel->text().isEmpty());
}

TEST_P(BaseCompanyTest, TranslationMenuAndHelpContextFollowTheSettings)
{
    db->execute(QStringLiteral("INSERT INTO Thelp (AFormName, IHelpContext) VALUES ('FRMCMPTEST', 4321)"));
    QList<QWidget *> targets;
    // The hook is static and so shared by all company screens. It is put back at the end, because
    // the lambda refers to the local list targets, which is gone after the test.
    const auto before = TfrmBaseCompany::OpenTranslationWindow;
    TfrmBaseCompany::OpenTranslationWindow = [&](QWidget *target) { targets << target; };
    for (const bool translate : {false, true}) {
        SCOPED_TRACE(translate ? "Translate on" : "Translate off");
        // The setting is written before the form is opened, since the context menus are set up at
        // that time. The form is deleted at the end of each pass, so the next one starts with the
        // new value.
        IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("General"), QStringLiteral("Translate"), translate);
        TfrmCmpTest &f = open();
        EXPECT_EQ(f.HelpContext, 4321) << "from Thelp, the form name compared ignoring case";
        EXPECT_EQ(f.edtName->contextMenuPolicy() == Qt::CustomContextMenu, translate);
        EXPECT_EQ(f.cmdAdd->contextMenuPolicy() == Qt::CustomContextMenu, translate);
        if (translate) {
            // Emitting the signal takes the place of a right click. It makes edtName the
            // translation target, and the menu entry then has to hand over that same control.
            emit f.edtName->customContextMenuRequested(QPoint(1, 1));
            EXPECT_EQ(f.TranslationTarget(), f.edtName);
            f.popTranslate->close();
            f.mnuTranslate->trigger();
            EXPECT_EQ(targets, QList<QWidget *>{f.edtName});
        }
        delete form.data();
    }
    TfrmBaseCompany::OpenTranslationWindow = before;
}

// Without TLock the look-up cannot tell whether the record is locked and lets it pass; it is the
// failure to take a lock that refuses the edit or the delete.
TEST_P(BaseCompanyTest, ALockTableThatCannotBeReachedRefusesEditAndDelete)
{
    TfrmCmpTest &f = open();
    db->execute(QStringLiteral("DROP TABLE TLock"));
    testsupport::click(f.cmdEdit);
    QStringList texts;
    for (const auto &box : dialogs->boxes())
        texts << box.text;
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.at(0).startsWith(MessageHeading(640) + MessageText(640))) << "the test fails: taken as not locked";
    EXPECT_TRUE(texts.at(1).startsWith(MessageHeading(641) + MessageText(641))) << "then the lock cannot be taken";
    EXPECT_EQ(texts.at(2), MessageHeading(503) + MessageText(503)) << "with an empty holder";
    EXPECT_TRUE(f.cmdSave->isHidden()) << "still browsing";
    // The state is still the one the rights component started with, so the refused edit never
    // reached the step that sets 8.
    EXPECT_EQ(main->rights->CurrentState(), 0);

    dialogs->clear();
    testsupport::click(f.cmdDelete);
    ASSERT_EQ(dialogs->boxes().size(), 3);
    // A delete gets three boxes too, but ends with message 24 where the edit ends with 503. No
    // answer is queued, as no question may come up.
    EXPECT_EQ(dialogs->boxes().last().text, MessageHeading(24) + MessageText(24));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CmpCur")).toInt(), 3) << "nothing deleted, nothing asked";
}

// Parameterised tests run only when they are instantiated; this gives each one a run for every
// driver kind, named by KindName.
INSTANTIATE_TEST_SUITE_P(Drivers, BaseCompanyTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
