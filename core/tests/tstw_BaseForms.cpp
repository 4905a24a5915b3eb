/*
 * Exercises the record-screen base class TfrmBasePgc through a small staff form, and the show
 * logic of TfrmBaseBlank, against test databases. BaseFormsTest builds a site with a seeded Staff
 * table and its dictionary rows, open() puts a TfrmStaffTest on it, and the tests then press the
 * form's own buttons and menu items. Results are read from three sides: the form's controls and
 * state number, the rows in the database, and the message boxes caught by a scripted dialog
 * service. Answers to boxes and handlers for modal dialogs must be queued before the click that
 * raises them, because that click returns only once the dialog has gone. The language, the locks
 * and the data module pointer are global, so SetUp and TearDown put them in order around each
 * BaseFormsTest case. The last two tests stand apart from that fixture and cover repeated showing
 * and the cost of a first page over 100,000 rows.
 */
#include "Clock.h"
#include "ModalWindows.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fBasePgc.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBControl.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "FilterDialog.h"
#include "IniFile.h"
#include "LocateDialog.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A record screen of the system in miniature: the staff table on a TfrmBasePgc.
class TfrmStaffTest : public TfrmBasePgc
{
public:
    // Builds the dataset first, then the controls bound to it, then the lists the base works from.
    // createForm() comes last, when the controls, DataSets and LookupDataSets are in place. Both
    // SQL texts are parameters so that a test can make the main dataset or the lookup fail to
    // open.
    explicit TfrmStaffTest(Database &db, const QString &sql = QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"),
                           const QString &lookupSql = QString())
    {
        setObjectName(QStringLiteral("frmStaffTest"));
        setWindowTitle(QStringLiteral("Staff Test"));
        qryStaff = new Query(&db, this);
        // The object name matters: the message for a failed open quotes it, and the TABLES row
        // inserted by SetUp names the same dataset.
        qryStaff->setObjectName(QStringLiteral("qryStaff"));
        qryStaff->setSql(sql);
        // Changes wait in the dataset until a save applies them. That is why the tests can check
        // updatesPending() and compare the form's value with the one still stored.
        qryStaff->setCachedUpdates(true);
        // Names the table that changes are written to and IKEY as the column that identifies a row
        // in it.
        qryStaff->setUpdateTable(QStringLiteral("Staff"), {QStringLiteral("IKEY")});
        // Gives each new record its key at once, so a test can save after Add without typing one.
        // A test that wants a clash overwrites the value with a key already taken.
        qryStaff->onNewRecord = [](Query &q) { q.fieldByName(QStringLiteral("IKEY")).setAsInteger(nextKey++); };
        // The log is attached during construction, and only if the data module exists by then. A
        // test that wants a form with no change log has to drop empCom before it opens the form.
        if (dmEmpCom)
            AttachChangeLog(*qryStaff, *dmEmpCom->zqLogFile);
        dsStaff = new DataSource(qryStaff, this);

        auto *layout = new QFormLayout(tbsEdit);
        lblName = new TSuperLabel(QStringLiteral("Name"), tbsEdit);
        lblName->setObjectName(QStringLiteral("lblName"));
        // Matches the LABEL row with AFIELD 9001, so the text "Name" given above gives way to that
        // row's caption, "Surname" in English.
        lblName->FieldNo = QStringLiteral("9001");
        // The tag is a mask of form states in which the control can be written. 12 is 4 + 8,
        // adding and editing: in state 16, a freshly opened form, 12 & 16 is 0 and the field is
        // read-only.
        edtName = bound<TExitNotifyDBEdit>("edtName", "SNAME", 12);
        layout->addRow(lblName, edtName);
        edtDept = bound<TExitNotifyDBEdit>("edtDept", "DEPT", 12);
        popDept = new TKOPopUpList(tbsEdit);
        popDept->setObjectName(QStringLiteral("popDept"));
        popDept->Table = QStringLiteral("Department");
        SetTag(popDept, 12);
        layout->addRow(QStringLiteral("Department"), edtDept);
        layout->addRow(QString(), popDept);
        chkActive = bound<DBCheckBox>("chkActive", "ACTIVE", 12);
        layout->addRow(QStringLiteral("Active"), chkActive);
        dtpBorn = bound<DBDateEdit>("dtpBorn", "BORN", 12);
        layout->addRow(QStringLiteral("Born"), dtpBorn);
        // These two share the NOTES field and differ in their tags. 0 and 100 both fall outside
        // the range the base protects, so both stay writable in all the states the mask test
        // visits.
        edtFree = bound<DBEdit>("edtFree", "NOTES", 0);
        edtOdd = bound<DBEdit>("edtOdd", "NOTES", 100);
        layout->addRow(QStringLiteral("Notes"), edtFree);
        layout->addRow(QStringLiteral("Notes"), edtOdd);

        DBNavigator->setDataSource(dsStaff);
        DataSets << qryStaff;
        // Without lookup SQL there is no lookup dataset at all and qryLookup stays null, so only
        // tests that pass the SQL may use it.
        if (!lookupSql.isEmpty()) {
            qryLookup = new Query(&db, this);
            qryLookup->setObjectName(QStringLiteral("qryLookup"));
            qryLookup->setSql(lookupSql);
            LookupDataSets << qryLookup;
        }
        createForm();
    }

    // Creates a control on the edit page, tied to dsStaff and the given field. dsStaff must exist
    // before the first call, so the constructor sets up the data source ahead of the layout.
    template <class Control>
    Control *bound(const char *name, const char *field, int tag)
    {
        return makeDataControl<Control>(tbsEdit, name, dsStaff, field, tag);
    }

    // Shared by all instances and not reset between tests. It starts at 1000 to stay clear of the
    // seeded keys 1 to 4.
    static inline int nextKey = 1000;
    Query *qryStaff;
    Query *qryLookup = nullptr;
    DataSource *dsStaff;
    TSuperLabel *lblName;
    TExitNotifyDBEdit *edtName;
    TExitNotifyDBEdit *edtDept;
    TKOPopUpList *popDept;
    DBCheckBox *chkActive;
    DBDateEdit *dtpBorn;
    DBEdit *edtFree;
    DBEdit *edtOdd;
};

using testsupport::whenModal;

// Creates the tables from a schema text instead of SQL, so the same definition serves each driver
// under test. The key on IKEY is what makes the database refuse a second record with the same
// number, and the failed-save tests depend on it.
void createStaffTables(Database &db)
{
    Schema schema;
    schema.parse(QStringLiteral("table Staff @Test\n"
                                "  IKEY I key\n  SNAME A 40\n  DEPT A 30\n  ACTIVE L\n  NOTES M\n  SALARY N\n  BORN D\n"
                                "table TCmpPick @Test\n  AFORMNAME A 100 key\n  AMASTER A 50 key\n  ATYPE A 100\n"
                                "  ASLAVE A 50\n  ADEFAULT A 20\n  ADELPHIFORM A 50\n"));
    createMissingTables(db, QStringLiteral("Test"), schema);
}

// Fixture for the tests that run once per database driver. Each test starts with four staff rows,
// the dictionary rows for their captions, and no form yet.
class BaseFormsTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    // The base class has to set up the site before a database can be asked of it. The tables come
    // next, then the data module, the aliases and the messages, so a form opened by a test finds
    // all of them ready.
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        globalDir = globalFolder();
        db = &site->newDatabase({QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod")});
        createStaffTables(*db);
        // The form's constructor looks at dmEmpCom to decide whether to attach the change log, so
        // the module is created here, before a test can open a form.
        empCom = std::make_unique<TdmEmpCom>();
        for (const QString &alias : {QStringLiteral("Vezoza-VU"), QStringLiteral("Global-Prod"), QStringLiteral("Employee")})
            site->registerAs(alias, *db);
        ReloadMessages();
        LanguageCode = QStringLiteral("EN");
        // These flags are global and outlive a test, so they are set here and do not depend on
        // what ran before.
        PickListsLocked = false;
        LabelCaptionsLocked = false;
        PickListCheckFailed = false;
        // Keys follow the order of the names and the department alternates: 1 Smith HR, 2 Jones
        // IT, 3 O'Brien HR, 4 Smythe IT. Later tests count on this: "sm" matches exactly keys 1
        // and 4, and the apostrophe in O'Brien has to survive a round trip.
        const char *names[] = {"Smith", "Jones", "O'Brien", "Smythe"};
        for (int i = 0; i < 4; ++i)
            addStaff(i + 1, QString::fromUtf8(names[i]), i % 2 ? QStringLiteral("IT") : QStringLiteral("HR"));
        // The dictionary rows of the test's made-up Staff table and screen.
        db->execute(QStringLiteral("INSERT INTO TABLES (TABLENAME, DATASET) VALUES ('Staff', 'qryStaff')"));
        // A missing captionGA becomes an SQL NULL below. DEPT and IKEY have none, which lets the
        // language test check that DEPT falls back to its plain caption.
        const struct
        {
            int field;
            const char *name, *caption, *captionGA;
        } labels[] = {{9001, "SNAME", "Surname", "Sloinne"}, {9002, "DEPT", "Department", nullptr}, {9003, "IKEY", "Key", nullptr}};
        for (const auto &l : labels)
            db->execute(QStringLiteral("INSERT INTO LABEL (AFIELD, TABLENAME, FIELDNAME, CAPTION, CAPTIONGA) VALUES (:f, 'Staff', :n, :c, :g)"),
                        {{QStringLiteral("f"), l.field},
                         {QStringLiteral("n"), QString::fromUtf8(l.name)},
                         {QStringLiteral("c"), QString::fromUtf8(l.caption)},
                         {QStringLiteral("g"), l.captionGA ? QVariant(QString::fromUtf8(l.captionGA)) : QVariant()}});
    }

    // Tears down in reverse order of dependence: the form uses the data module's log and the
    // database, and the database belongs to the site that the base class takes down. Leaving this
    // to the member destructors would be too late, since they run after TearDown.
    void TearDown() override
    {
        form.reset();
        empCom.reset();
        DriverSiteTest::TearDown();
        LanguageCode.clear();
        PickListsLocked = false;
    }

    // Writes straight to the database, past the form and its change log, so the seeded rows leave
    // no audit lines. The values are bound, so the apostrophe in O'Brien needs no escaping.
    void addStaff(int key, const QString &name, const QString &dept)
    {
        db->execute(QStringLiteral("INSERT INTO Staff (IKEY, SNAME, DEPT, ACTIVE) VALUES (:k, :n, :d, 'TRUE')"),
                    {{QStringLiteral("k"), key}, {QStringLiteral("n"), name}, {QStringLiteral("d"), dept}});
    }

    // Creates and shows a form and keeps it in the fixture. A second call builds the new form
    // first and then destroys the old one, so a reference from an earlier call must not be used
    // afterwards.
    TfrmStaffTest &open(const QString &sql = QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"),
                        const QString &lookupSql = QString())
    {
        form = std::make_unique<TfrmStaffTest>(*db, sql, lookupSql);
        form->show();
        return *form;
    }

    int count(const QString &sql, const QVariantMap &values = {}) { return db->scalar(sql, values).toInt(); }
    // Reads one column of a staff row from the database, not from the form, so a change still
    // waiting in the dataset does not show up here. A column name cannot be bound as a parameter
    // and is put into the SQL text; callers pass fixed names.
    QString stored(int key, const QString &column)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM Staff WHERE IKEY = :k").arg(column), {{QStringLiteral("k"), key}}).toString();
    }
    // Joins into the failure output of a few checks, so that an unexpected box shows what it said.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }

    QString globalDir;
    Database *db = nullptr;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TfrmStaffTest> form;
};

TEST_P(BaseFormsTest, StateMaskEnablesButtonsMenuItemsAndDataControlsInEveryState)
{
    TfrmStaffTest &f = open();
    // usable() returns names in this order, so the expected strings below must list them in the
    // same order.
    const QList<QPair<QString, QObject *>> probes{
        {QStringLiteral("Add"), f.cmdAdd}, {QStringLiteral("Edit"), f.cmdEdit}, {QStringLiteral("Delete"), f.cmdDelete},
        {QStringLiteral("Find"), f.cmdFind}, {QStringLiteral("FindAgain"), f.cmdFindAgain}, {QStringLiteral("Filter"), f.cmdFilter},
        {QStringLiteral("Help"), f.cmdHelp}, {QStringLiteral("Exit"), f.cmdExit}, {QStringLiteral("Nav"), f.DBNavigator},
        {QStringLiteral("mFirst"), f.MenuRecordFirst}, {QStringLiteral("mPrior"), f.MenuRecordPrior},
        {QStringLiteral("mNext"), f.MenuRecordNext}, {QStringLiteral("mLast"), f.MenuRecordLast},
        {QStringLiteral("mSave"), f.MenuRecordSave}, {QStringLiteral("mTopics"), f.MenuHelpHelpTopics},
        {QStringLiteral("mFile"), f.MenuFile->menuAction()}, {QStringLiteral("edtName"), f.edtName},
        {QStringLiteral("chkActive"), f.chkActive}};
    // Asks each kind of object in its own way: an action or a plain widget by whether it is
    // enabled, a data control by whether it is writable. The data control test must come before
    // the fallback, or a read-only field that is still enabled would count as usable.
    auto usable = [&] {
        QStringList names;
        for (const auto &[name, object] : probes) {
            bool on = false;
            if (auto *action = qobject_cast<QAction *>(object))
                on = action->isEnabled();
            else if (auto *control = dynamic_cast<DBControl *>(object))
                on = !control->readOnly();
            else
                on = static_cast<QWidget *>(object)->isEnabled();
            if (on)
                names << name;
        }
        return names.join(QLatin1Char(' '));
    };
    const QString browsing = QStringLiteral("Add Edit Delete Find FindAgain Filter Help Exit Nav");
    const QString writing = QStringLiteral("mSave edtName chkActive");
    // The steps run on one form and build on each other, so their order is part of the test. Take
    // "fresh": the form stands on the first record in state 16, so mNext and mLast are usable
    // while mFirst and mPrior are not; after MenuRecordLast in state 32 it is the other way round.
    const struct
    {
        const char *name;
        std::function<void()> step;
        int state;
        QString usable;
    } cases[] = {
        {"fresh", [] {}, 16, browsing + QStringLiteral(" mNext mLast mFile")},
        {"middle", [&] { f.MenuRecordNext->trigger(); }, 2, browsing + QStringLiteral(" mFirst mPrior mNext mLast mFile")},
        {"end", [&] { f.MenuRecordLast->trigger(); }, 32, browsing + QStringLiteral(" mFirst mPrior mFile")},
        {"adding", [&] { testsupport::click(f.cmdAdd); }, 4, writing},
        // Back on the remembered record, no longer at a known end.
        {"cancelled", [&] { testsupport::click(f.cmdCancel); }, 2, browsing + QStringLiteral(" mFirst mPrior mNext mLast mFile")},
        {"editing", [&] { testsupport::click(f.cmdEdit); }, 8, writing},
        {"empty",
         [&] {
             // Ends the edit left by the previous step. The filter is then set on the query
             // directly, not through the form's command, so the form is told to work out its
             // buttons again.
             testsupport::click(f.cmdCancel);
             f.qryStaff->setSqlFilter(QStringLiteral("IKEY < 0"));
             f.qryStaff->open();
             f.UpdateButtonStates();
         },
         1, QStringLiteral("Add Help Exit Nav mFile")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        // Both halves are checked: the state number, and what the buttons, menu items and controls
        // make of it.
        EXPECT_EQ(f.FormState(), c.state);
        EXPECT_EQ(usable(), c.usable);
        EXPECT_FALSE(f.edtFree->readOnly()) << "Tag 0 is never protected by the base";
        EXPECT_FALSE(f.edtOdd->readOnly()) << "a Tag above 64 is never protected by the base";
    }

    EXPECT_EQ(f.dtpBorn->twoDigitYearEpoch(), 1951);
    // Seventeen years back (6209.25 days; a day either way around New Year).
    EXPECT_NEAR(f.dtpBorn->yearPopupStart(), wallclock::today().year() - 17, 1);

    // A filter that left no rows can be changed.
    f.lblFilter->show();
    // The dataset is still empty here; only the label's visibility has changed. That alone turns
    // cmdFilter back on, while cmdFind stays off for want of records.
    f.UpdateButtonStates();
    EXPECT_TRUE(f.cmdFilter->isEnabled());
    EXPECT_FALSE(f.cmdFind->isEnabled());
}

TEST_P(BaseFormsTest, AddSaveWritesTheRecordThroughTheChangeLog)
{
    TfrmStaffTest &f = open();
    // Starts on the list so that the checks below can show Add moving the user to the edit page.
    f.pgcDetails->setCurrentWidget(f.tbsBrowse);
    f.cmdAdd->click();
    EXPECT_EQ(f.qryStaff->state(), dsInsert);
    EXPECT_EQ(f.pgcDetails->currentWidget(), f.tbsEdit);
    EXPECT_FALSE(f.pgcDetails->isTabVisible(1)) << "the List tab is hidden while adding";
    // isHidden() reports the button's own flag, whatever the visibility of the widgets around it.
    // Add and Save swap places while a record is being written.
    EXPECT_TRUE(f.cmdAdd->isHidden());
    EXPECT_FALSE(f.cmdSave->isHidden());
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("ACTIVE")).asString(), QStringLiteral("FALSE"))
        << "every check box starts unchecked";
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Ní Bhriain")));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.qryStaff->state(), dsBrowse);
    EXPECT_FALSE(f.qryStaff->updatesPending());
    // Counts in the database, which shows that Save applied the cached insert and did not merely
    // leave insert mode.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE SNAME = :n"), {{QStringLiteral("n"), QStringLiteral("Ní Bhriain")}}), 1);
    EXPECT_TRUE(f.pgcDetails->isTabVisible(1));
    EXPECT_FALSE(f.cmdAdd->isHidden());
    EXPECT_TRUE(f.cmdSave->isHidden());
    const QStringList audit = ReadAuditFile(dmEmpCom->zqLogFile->LogFileName());
    // One save gives one line. The four seeded rows are absent because addStaff() does not go
    // through the logged dataset.
    ASSERT_EQ(audit.size(), 1);
    EXPECT_TRUE(audit.first().startsWith(QStringLiteral("RI"))) << audit.first().toStdString();

    // Edit and save: a modify line.
    f.cmdEdit->click();
    EXPECT_EQ(f.FormState(), 8);
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Nic Bhriain")));
    f.cmdSave->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE SNAME = 'Nic Bhriain'")), 1);
    EXPECT_TRUE(ReadAuditFile(dmEmpCom->zqLogFile->LogFileName()).last().startsWith(QStringLiteral("RM")));
}

TEST_P(BaseFormsTest, CancelAfterAddReturnsToTheRecordCurrentBefore)
{
    TfrmStaffTest &f = open();
    // Record 3 is neither first nor last, so a form that fell back to either end after Cancel
    // would fail here.
    f.qryStaff->locate(QStringLiteral("IKEY"), 3);
    testsupport::click(f.cmdAdd);
    f.edtName->enterText(QStringLiteral("Nobody"));
    testsupport::click(f.cmdCancel);
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("IKEY")).asInteger(), 3);
    EXPECT_EQ(f.qryStaff->recordCount(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff")), 4);

    // The second half cancels a change to an existing record. The control must show the old value
    // again, the stored row must be untouched, and nothing may be left in the cache for a later
    // save to write.
    testsupport::click(f.cmdEdit);
    f.edtName->enterText(QStringLiteral("Changed"));
    testsupport::click(f.cmdCancel);
    EXPECT_EQ(f.edtName->text(), QStringLiteral("O'Brien"));
    EXPECT_EQ(stored(3, QStringLiteral("SNAME")), QStringLiteral("O'Brien"));
    EXPECT_FALSE(f.qryStaff->updatesPending());
}

TEST_P(BaseFormsTest, DeleteAsksMessage659AndWritesTheDelete)
{
    TfrmStaffTest &f = open();
    f.qryStaff->locate(QStringLiteral("IKEY"), 2);
    // The answer has to be queued first, because the click returns only when the question has been
    // answered.
    dialogs->enqueue(DialogService::No);
    f.cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff")), 4);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(659));
    EXPECT_EQ(dialogs->boxes().first().buttons, DialogService::Yes | DialogService::No);

    // Same record, other answer: the row goes from the database as well as from the dataset, which
    // drops from 4 records to 3, and the log gains a delete line.
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE IKEY = 2")), 0);
    EXPECT_EQ(f.qryStaff->recordCount(), 3);
    EXPECT_TRUE(ReadAuditFile(dmEmpCom->zqLogFile->LogFileName()).last().startsWith(QStringLiteral("RD")));
}

TEST_P(BaseFormsTest, AFailedSaveKeepsTheScreenEditingAndCancelGivesTheChangeUp)
{
    TfrmStaffTest &f = open();
    testsupport::click(f.cmdAdd);
    // Key 1 exists: the insert is refused by the primary key.
    f.qryStaff->fieldByName(QStringLiteral("IKEY")).setAsInteger(1);
    // Add gave the record a fresh key, which was then replaced by 1. The clash appears only now,
    // because the cached insert does not reach the database before Save.
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
    EXPECT_FALSE(f.cmdSave->isHidden()) << "the screen stays in its mode";
    EXPECT_FALSE(f.pgcDetails->isTabVisible(1));
    // ... editing the new record, which waits in the cache as the user left it.
    EXPECT_EQ(f.qryStaff->state(), dsEdit);
    EXPECT_EQ(f.qryStaff->updateStatus(), usInserted);
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("IKEY")).asInteger(), 1);
    // Cancel must discard the refused insert from the cache too. Otherwise the dataset would hold
    // five records against the four in the table, and the next save would try the same insert
    // again.
    f.cmdCancel->click();
    EXPECT_FALSE(f.qryStaff->updatesPending());
    EXPECT_EQ(f.qryStaff->recordCount(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Staff")), 4);
}

TEST_P(BaseFormsTest, ASaveWithoutTheChangeLogIsRefusedWithABoxAndWritesNothing)
{
    empCom.reset(); // no data modules: no change log
    TfrmStaffTest &f = open();
    // The missing log does not stop the user from editing; the refusal comes with Save.
    f.cmdEdit->click();
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Unlogged")));
    f.cmdSave->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().icon, DialogService::Critical);
    EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("change log"))) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f.cmdSave->isHidden()) << "the screen stays in its mode";
    // The two sides differ on purpose: the database still has Smith, while the typed name waits in
    // the dataset until Cancel drops it.
    EXPECT_EQ(stored(1, QStringLiteral("SNAME")), QStringLiteral("Smith"));
    EXPECT_TRUE(f.qryStaff->updatesPending());
    f.cmdCancel->click();
    EXPECT_FALSE(f.qryStaff->updatesPending());
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("SNAME")).asString(), QStringLiteral("Smith"));
}

TEST_P(BaseFormsTest, CloseAsksToSaveAPendingEdit)
{
    // Both answers let the form close. They differ in what ends up in the row: Yes writes "Saved",
    // No leaves "Smith".
    const struct
    {
        const char *name;
        int answer;
        QString stored;
    } cases[] = {{"yes saves", DialogService::Yes, QStringLiteral("Saved")}, {"no cancels", DialogService::No, QStringLiteral("Smith")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes pile up over a test, so they are cleared for the check below to count one box for
        // this case.
        dialogs->clear();
        TfrmStaffTest &f = open();
        testsupport::click(f.cmdEdit);
        f.edtName->enterText(QStringLiteral("Saved"));
        dialogs->enqueue(c.answer);
        EXPECT_TRUE(f.close());
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, MessageText(660));
        EXPECT_EQ(stored(1, QStringLiteral("SNAME")), c.stored);
        EXPECT_FALSE(f.qryStaff->active()) << "closing closes the datasets";
        // Puts the name back for the next case, which starts from Smith. It writes directly to the
        // database because the form has already closed its dataset.
        db->execute(QStringLiteral("UPDATE Staff SET SNAME = 'Smith' WHERE IKEY = 1"));
    }
    // Browsing: nothing to ask.
    dialogs->clear();
    EXPECT_TRUE(open().close());
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // A save that fails keeps the screen open with the change.
    TfrmStaffTest &f = open();
    testsupport::click(f.cmdAdd);
    f.qryStaff->fieldByName(QStringLiteral("IKEY")).setAsInteger(2); // taken
    // Yes asks for a save that the primary key will refuse. Two boxes follow, the question and
    // then the error, and close() returns false so the user can still correct or cancel the
    // record.
    dialogs->enqueue(DialogService::Yes);
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().icon, DialogService::Critical);
    EXPECT_FALSE(f.cmdSave->isHidden());
}

// The window system showing a screen again (minimised and restored, or its window mapped
// late under a real display) does not open it again: an edit under way stays and saves.
TEST_P(BaseFormsTest, AScreenShownAgainByTheWindowSystemKeepsItsEdit)
{
    TfrmStaffTest &f = open();
    testsupport::click(f.cmdEdit);
    ASSERT_TRUE(f.cmdSave->isEnabled());
    f.showMinimized();
    f.showNormal();
    // Changes of window state may reach the form as queued events, so they are delivered before
    // the checks.
    QApplication::processEvents();
    EXPECT_TRUE(f.cmdSave->isEnabled());
    EXPECT_FALSE(f.edtName->isReadOnly());
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Restored")));
    testsupport::click(f.cmdSave);
    EXPECT_EQ(stored(1, QStringLiteral("SNAME")), QStringLiteral("Restored"));
}

// In the main window's MDI area the same holds for what the area and the frame do around a
// screen: its frame minimised and restored, maximised and back, the whole area hidden and
// shown. A screen the program hides and shows again shows anew, still editing.
TEST_P(BaseFormsTest, AScreenShownAgainWithItsFrameKeepsItsEdit)
{
    // Built without open(), because that would show the form as a window of its own before it has
    // a frame.
    form = std::make_unique<TfrmStaffTest>(*db, QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"), QString());
    TfrmStaffTest &f = *form;
    QMdiArea area;
    QMdiSubWindow *frame = area.addSubWindow(&f);
    area.show();
    frame->show();
    QApplication::processEvents();
    testsupport::click(f.cmdEdit);
    ASSERT_TRUE(f.cmdSave->isEnabled());
    // The moves run one after another on the same edit, so the text saved afterwards has come
    // through all four.
    const std::pair<const char *, std::function<void()>> moves[] = {
        {"minimised and restored", [&] { frame->showMinimized(); frame->showNormal(); }},
        {"maximised and back", [&] { frame->showMaximized(); frame->showNormal(); }},
        {"area hidden and shown", [&] { area.hide(); area.show(); }},
        {"frame hidden and shown", [&] { frame->hide(); frame->show(); }},
    };
    for (const auto &[name, move] : moves) {
        SCOPED_TRACE(name);
        move();
        QApplication::processEvents();
        EXPECT_TRUE(f.cmdSave->isEnabled());
        EXPECT_FALSE(f.edtName->isReadOnly());
    }
    EXPECT_TRUE(f.edtName->enterText(QStringLiteral("Framed")));
    testsupport::click(f.cmdSave);
    EXPECT_EQ(stored(1, QStringLiteral("SNAME")), QStringLiteral("Framed"));
    // Hidden by the program and shown again mid-edit: the screen shows anew, its buttons
    // following the edit still under way, and Cancel ends it.
    testsupport::click(f.cmdEdit);
    // This hides the screen itself, unlike the moves above, which act on the frame or the area
    // around it.
    f.hide();
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.qryStaff->state(), dsEdit);
    EXPECT_TRUE(f.cmdSave->isEnabled());
    EXPECT_TRUE(f.cmdCancel->isEnabled());
    EXPECT_FALSE(f.edtName->isReadOnly());
    testsupport::click(f.cmdCancel);
    EXPECT_EQ(f.qryStaff->state(), dsBrowse);
    // isVisibleTo() asks whether the button would show if the form did, so the answer does not
    // depend on the frame or the area.
    EXPECT_FALSE(f.cmdCancel->isVisibleTo(&f));
    EXPECT_EQ(stored(1, QStringLiteral("SNAME")), QStringLiteral("Framed"));
    // Takes the form out of the frame before the local area is destroyed. The frame would
    // otherwise delete its widget, and the fixture's unique_ptr would delete it a second time.
    frame->setWidget(nullptr);
}

TEST_P(BaseFormsTest, ADatasetThatCannotOpenLeavesOnlyHelpAndExit)
{
    TfrmStaffTest &f = open(QStringLiteral("SELECT * FROM NoSuchTable"));
    // The failure is reported once, and the form remains open so that the user can still ask for
    // help or leave.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(QStringLiteral("A problem has occurred when opening qryStaff")))
        << dialogs->boxes().first().text.toStdString();
    EXPECT_TRUE(f.OpenFailed());
    for (QToolButton *b : {f.cmdAdd, f.cmdEdit, f.cmdDelete, f.cmdFind, f.cmdFindAgain, f.cmdFilter, f.cmdPrint})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.cmdHelp->isEnabled());
    EXPECT_TRUE(f.cmdExit->isEnabled());
}

TEST_P(BaseFormsTest, LookupDatasetsOpenAfterTheDataSetsAndAFailureClosesAllSilently)
{
    TfrmStaffTest &good = open(QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"), QStringLiteral("SELECT * FROM LookUp"));
    EXPECT_TRUE(good.qryLookup->active());
    good.close();
    EXPECT_FALSE(good.qryLookup->active()) << "closing closes the lookups too";

    // Replaces the first form, so `good` is no longer valid from here. The staff query is sound
    // this time and only the lookup fails, yet both end up closed with no box, and the form is in
    // state 1, the same as for an empty dataset.
    TfrmStaffTest &bad = open(QStringLiteral("SELECT * FROM Staff ORDER BY IKEY"), QStringLiteral("SELECT * FROM NoSuchTable"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_FALSE(bad.qryStaff->active());
    EXPECT_FALSE(bad.qryLookup->active());
    EXPECT_EQ(bad.FormState(), 1);
    EXPECT_FALSE(bad.cmdAdd->isEnabled()) << "no data: no data commands";
    EXPECT_TRUE(bad.cmdExit->isEnabled());
}

TEST_P(BaseFormsTest, ScalingAppliesOnceFromTheDesignSize)
{
    IniFile(QStringLiteral("Reraru.Ini")).writeInteger(QStringLiteral("Resolution"), QStringLiteral("Scaling"), 150);
    // Built but not shown, so that the design size and font can be recorded before scaling takes
    // place on the first show.
    form = std::make_unique<TfrmStaffTest>(*db);
    const QSize design = form->size();
    const int points = form->font().pointSize();
    form->show();
    // The scaled design size, or the least the larger text needs.
    const QSize scaled = form->size();
    // expandedTo() takes the larger value in each direction, so equality means the form is at
    // least 150% of its design size both ways. The next check caps the width: a design 600 wide
    // must come out from 900 to 919.
    EXPECT_EQ(scaled.expandedTo(design * 3 / 2), scaled);
    EXPECT_LT(scaled.width(), design.width() * 3 / 2 + 20);
    // Whole-number arithmetic: 9 points would give 27 / 2, that is 13.
    EXPECT_EQ(form->font().pointSize(), points * 3 / 2);
    form->hide();
    form->show();
    EXPECT_EQ(form->size(), scaled) << "showing again does not scale again";
    EXPECT_EQ(form->font().pointSize(), points * 3 / 2);
}

TEST_P(BaseFormsTest, FieldCaptionsFollowTheLanguage)
{
    const struct
    {
        const char *language;
        QString name;  // SNAME
        QString dept;  // DEPT (no Irish caption)
        QString label; // lblName, field 9001
    } cases[] = {
        {"EN", QStringLiteral("Surname"), QStringLiteral("Department"), QStringLiteral("Surname")},
        {"GA", QStringLiteral("Sloinne"), QStringLiteral("Department"), QStringLiteral("Sloinne")},
        {"DE", QStringLiteral("Surname"), QStringLiteral("Department"), QStringLiteral("Surname")}, // no CAPTIONDE column
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Set before open(), so that the new form picks its captions in this language.
        LanguageCode = QString::fromLatin1(c.language);
        TfrmStaffTest &f = open();
        EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("SNAME")).displayLabel(), c.name);
        EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("DEPT")).displayLabel(), c.dept);
        EXPECT_EQ(f.lblName->text(), c.label);
        // The key has a caption in the dictionary as well, but it stays hidden from the user.
        EXPECT_FALSE(f.qryStaff->fieldByName(QStringLiteral("IKEY")).visible()) << "ikey is hidden";
        const QAbstractItemModel *grid = f.grdBrowse->model();
        QStringList headers;
        for (int i = 0; i < grid->columnCount(); ++i)
            headers << grid->headerData(i, Qt::Horizontal).toString();
        EXPECT_TRUE(headers.contains(c.name));
        EXPECT_FALSE(headers.contains(QStringLiteral("IKEY"), Qt::CaseInsensitive));
        EXPECT_EQ(f.lblName->PreventChange, LabelCaptionsLocked);
        EXPECT_EQ(f.lblName->IniFile, QStringLiteral("Reraru.Ini"));
    }
}

TEST_P(BaseFormsTest, FindLocatesInTheFocusedFieldAndFindAgainGoesOn)
{
    TfrmStaffTest &f = open();
    f.edtName->setFocus();
    EXPECT_EQ(f.ActiveFieldName(), QStringLiteral("SNAME"));
    // Queued before the click because cmdFind runs a modal dialog; this function then fills it in
    // and presses its button from inside the click.
    whenModal([](QWidget *modal) {
        auto *locate = qobject_cast<LocateDialog *>(modal);
        ASSERT_NE(locate, nullptr);
        EXPECT_EQ(locate->windowTitle(), QStringLiteral("Locate Field Value"));
        locate->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(QStringLiteral("sm"));
        locate->findChild<QPushButton *>(QStringLiteral("cmdFirst"))->click();
    });
    f.cmdFind->click();
    // "sm" finds Smith, so case is ignored. Find Again then passes over Jones and O'Brien and
    // stops at Smythe, key 4, without showing the dialog again.
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("IKEY")).asInteger(), 1);
    f.cmdFindAgain->click();
    EXPECT_EQ(f.qryStaff->fieldByName(QStringLiteral("IKEY")).asInteger(), 4);
    // Key 4 is the last row, yet the state is 2 and not 32: finding a row does not mark it as a
    // known end the way MenuRecordLast does.
    EXPECT_EQ(f.FormState(), 2);

    // The grid's column is the active field when the grid has the focus.
    f.pgcDetails->setCurrentWidget(f.tbsBrowse);
    f.grdBrowse->setFocus();
    const int deptColumn = f.grdBrowse->tableModel()->columnOf(f.qryStaff->findField(QStringLiteral("DEPT")));
    f.grdBrowse->setCurrentIndex(f.grdBrowse->model()->index(0, deptColumn));
    EXPECT_EQ(f.ActiveFieldName(), QStringLiteral("DEPT"));
    // The dataset stood on the fourth record after Find Again. Choosing row 0 in the grid moves it
    // to record 1, since recNo() counts from 1 and the model from 0.
    EXPECT_EQ(f.qryStaff->recNo(), 1) << "the grid moves the dataset";

    // A double-click on the list opens the record's details.
    emit f.grdBrowse->doubleClicked(f.grdBrowse->model()->index(2, 0));
    EXPECT_EQ(f.pgcDetails->currentWidget(), f.tbsEdit);
}

TEST_P(BaseFormsTest, FilterShowsFilterOnOnlyWhenRecordsWereLeftOut)
{
    TfrmStaffTest &f = open();
    const struct
    {
        const char *name;
        QString value;
        int rows;
        // The cases run on one form, each replacing the filter before it. "sm" keeps 2 of 4 rows
        // and shows the label, an empty value brings back all 4 and hides it, and "zz" leaves none
        // and shows it again.
        bool filterOn;
    } cases[] = {{"narrows", QStringLiteral("sm"), 2, true}, {"keeps all", QString(), 4, false}, {"none", QStringLiteral("zz"), 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        whenModal([&](QWidget *modal) {
            auto *filter = qobject_cast<FilterDialog *>(modal);
            ASSERT_NE(filter, nullptr);
            auto *table = filter->findChild<QTableWidget *>(QStringLiteral("grdFields"));
            // Column 0 carries the field name as user data and column 1 takes the value to filter
            // by. The rows for other fields are blanked too, so SNAME alone decides the result.
            for (int row = 0; row < table->rowCount(); ++row) {
                const bool name = table->item(row, 0)->data(Qt::UserRole).toString().compare(QLatin1String("SNAME"), Qt::CaseInsensitive) == 0;
                table->item(row, 1)->setText(name ? c.value : QString());
            }
            filter->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        });
        f.MenuViewFilter->trigger();
        EXPECT_EQ(f.qryStaff->recordCount(), c.rows);
        EXPECT_EQ(!f.lblFilter->isHidden(), c.filterOn);
        // Must hold with no rows left as well, or the user could not undo a filter that matched
        // nothing.
        EXPECT_EQ(f.cmdFilter->isEnabled(), true);
    }
    EXPECT_EQ(f.FormState(), 1);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(BaseFormsTest, HelpAsksTheApplicationAtTheFormsContextAndShowModalReturnsTheResult)
{
    TfrmStaffTest &f = open();
    f.HelpContext = 4711;
    QList<int> asked;
    // The handler is set for the class, not for this form, and it refers to local variables. It
    // has to be cleared below before they go out of scope.
    TfrmBaseBlank::SetHelpHandler([&](QWidget *sender, int context) {
        EXPECT_EQ(sender, &f);
        asked << context;
    });
    f.cmdHelp->click();
    TfrmBaseBlank::SetHelpHandler({});
    EXPECT_EQ(asked, QList<int>{4711});

    f.hide();
    // showModal() does not return until a result is set, so the result is posted to arrive once
    // its event loop is running. The form is hidden beforehand so that showModal() does the
    // showing.
    QTimer::singleShot(0, &f, [&f] { f.setModalResult(2); });
    EXPECT_EQ(f.showModal(), 2);
    EXPECT_FALSE(f.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, BaseFormsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Opening a screen over 100,000 rows shows its first page without the grid reading every
// row; measured against a bare table view over Qt's lazy SQL model of the same query.
// A screen that counts its show steps.
class TfrmShowCount : public TfrmBaseBlank
{
public:
    // Replaces the base's show steps without calling them, so the count is the only effect.
    void FormShow() override { ++shows; }
    int shows = 0;
};

// A frame that maximises hides and shows its screen again: the screen's show steps (its
// captions, counts and layout) run once. A screen hidden itself, or a form of its own that
// is closed and shown again, runs them again.
TEST(BaseFormShow, RunsOncePerShowingAndNotWhenOnlyTheFrameHidesIt)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Allocated with new because the frame takes ownership and deletes it along with the area.
    auto *screen = new TfrmShowCount;
    QMdiSubWindow *frame = area.addSubWindow(screen);
    frame->showMaximized();
    EXPECT_TRUE(screen->isVisible());
    // Being put in a frame and maximised on the first showing counts as one showing, even if the
    // frame hides and shows its contents on the way.
    EXPECT_EQ(screen->shows, 1);
    frame->showNormal();
    frame->showMaximized();
    EXPECT_EQ(screen->shows, 1);
    screen->hide();
    screen->show();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->shows, 2);

    // Lives on the stack, so close() may only hide it. Showing it again is then a second showing
    // of the same object.
    TfrmShowCount own;
    own.show();
    own.close();
    own.show();
    EXPECT_EQ(own.shows, 2);
}

TEST(BaseFormsPerformance, FirstPageOfAHundredThousandRows)
{
    // Records which rows the grid asks for while it measures and paints. Both functions are const,
    // so the set is mutable; it is a set so that a row with several cells counts once.
    class CountingDelegate : public QStyledItemDelegate
    {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        mutable QSet<int> rows;
        void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
        {
            rows.insert(i.row());
            QStyledItemDelegate::paint(p, o, i);
        }
        // Sizing a column to its contents could read rows without painting them, so size requests
        // are recorded as well.
        QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
        {
            rows.insert(i.row());
            return QStyledItemDelegate::sizeHint(o, i);
        }
    };
    // Uses SQLite alone and is not repeated per driver. A recursive query fills the table in one
    // statement: row 51, for example, becomes 'Name 51', department D1 and salary 76.5.
    testsupport::TestSite site(QStringLiteral("sqlite"), {.schemas = testsupport::SiteOptions::Schemas::Core});
    Database *db = &site.newDatabase();
    createStaffTables(*db);
    db->execute(QStringLiteral("INSERT INTO Staff (IKEY, SNAME, DEPT, ACTIVE, SALARY) "
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100000) "
                               "SELECT x, 'Name ' || x, 'D' || (x % 50), 'TRUE', x * 1.5 FROM n"));
    const QString sql = QStringLiteral("SELECT * FROM Staff ORDER BY IKEY");

    {
        // Warm the file cache so that no measurement pays for the first read from disk.
        Query warm(db);
        warm.setSql(sql);
        warm.open();
    }
    QElapsedTimer clock;
    clock.start();
    QSqlQueryModel bareModel;
    bareModel.setQuery(sql, db->connection());
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(625, 452);
    bare.show();
    // grab() renders the view at once, so layout and painting fall inside the measured time
    // without running the event loop.
    bare.grab();
    const qint64 bareNs = clock.nsecsElapsed();

    // The dataset alone: it reads the whole result into its row buffer when it opens.
    clock.restart();
    {
        Query alone(db);
        alone.setSql(sql);
        alone.open();
    }
    // Taken apart from the form so that the printed line shows how much of the screen's time goes
    // into reading the rows.
    const qint64 dataSetNs = clock.nsecsElapsed();

    clock.restart();
    TfrmStaffTest form(*db, sql);
    auto *delegate = new CountingDelegate(form.grdBrowse);
    // Must be in place before the form is shown, or the first page could be painted without being
    // counted.
    form.grdBrowse->setItemDelegate(delegate);
    // The list has to be the current page, otherwise the grid would not be part of the first
    // showing.
    form.pgcDetails->setCurrentWidget(form.tbsBrowse);
    form.show();
    form.grdBrowse->grab();
    const qint64 formNs = clock.nsecsElapsed();

    EXPECT_EQ(form.qryStaff->recordCount(), 100000);
    EXPECT_EQ(form.grdBrowse->model()->rowCount(), 100000);
    // Guards the next check, which would also pass if the grid had painted nothing at all.
    // Together they show that the model offers 100,000 rows while the grid asks for fewer than
    // 200.
    EXPECT_FALSE(delegate->rows.isEmpty());
    EXPECT_LT(delegate->rows.size(), 200) << "the grid reads only the rows on screen";
    // The divisor is kept at 1 or more to avoid dividing by zero. The ratio is printed for
    // information and no check depends on it.
    const double ratio = double(formNs) / double(std::max<qint64>(bareNs, 1));
    std::printf("[ PERF     ] first page of 100000 rows: screen %.1f ms (of which opening the dataset %.1f ms), "
                "bare view over QSqlQueryModel %.1f ms, ratio %.1f\n",
                formNs / 1e6, dataSetNs / 1e6, bareNs / 1e6, ratio);
    // A loose bound, safe on a loaded machine: the grid's share is what the row count above pins.
    EXPECT_LT(formNs / 1000000, 30000);
}

} } // namespace KESTRUM_UNITY_ID
