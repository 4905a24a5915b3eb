/*
 * Checks the behaviour that record screens inherit from TfrmBaseHR: following the current
 * employee, add, edit, cancel and delete, employee locks, the change log, mandatory fields, input
 * masks, global insert, batch entry, hooks and rights. A small screen over the Skills table stands
 * in for a real one, beside a fake main window that supplies the rights component and the status
 * bar counts. SetUp seeds three employees, and the tests then click the screen's buttons and
 * compare its state with what the database, the lock table and the audit file hold. Message boxes
 * are scripted, so answers are queued before the click that asks.
 */
#include "UnityId.h"
#include "forms/fBaseHR.h"
#include "forms/fEmpLst.h"
#include "forms/uGlobalUpChoice.h"
#include "forms/Superlab.h"
#include "ModalWindows.h"
#include "forms/zqSetStatesUi.h"

#include "Automation.h"
#include "AutomationObject.h"

#include "Common.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "IniFile.h"
#include "OutsideStandIns.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uSysNo.h"
#include "uTableRights.h"
#include "uMandatory.h"
#include "uTranslateEditor.h"
#include "uUserAdmin.h"
#include "FirstStartSite.h"
#include "UserInput.h"
#include "SecurityRights.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// A small record screen over the Skills page's dataset: the skills of the current employee
// (table Skills of the employee database, keyed by StaffNo and IKey), its skill and competency
// as notes and their kind.
class TfrmTstNotes : public TfrmBaseHR
{
public:
    // The statement is a parameter, so that a test can also open the screen without :EmpNo. The
    // dataset, the controls and DataSets must be in place before createForm(), which therefore
    // comes last.
    TfrmTstNotes(const QString &formName, const QString &sql, bool offerGlobalInsert = false)
    {
        // The name matters beyond display: the tests find it again as the lock id, as the section
        // in GlobUp.ini and as the prefix of the hook settings. It is set first for that reason.
        setObjectName(formName);
        setWindowTitle(QStringLiteral("Test Notes"));
        qrySkl = new Query(dmEmpCom->dbsEmp, this);
        // This name, not the table's, is what CurrentDatasetName and the hooks' TableName report.
        qrySkl->setObjectName(QStringLiteral("qryEmpSkl"));
        qrySkl->setSql(sql);
        // Changes stay in the dataset until they are applied. That is what lets a failed save keep
        // the user's edit and lets Cancel drop it without touching the table.
        qrySkl->setCachedUpdates(true);
        // Skills rows are identified by employee and key together, so these two columns locate the
        // row to update or delete.
        qrySkl->setUpdateTable(QStringLiteral("Skills"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
        AttachChangeLog(*qrySkl, *dmEmpCom->zqLogFile);
        // A new row gets its key as soon as it is started, since the screen has no control for it.
        // The employee number is not set here; the base screen fills it in.
        qrySkl->onNewRecord = [](Query &q) {
            q.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        };
        dsSkl = new DataSource(qrySkl, this);
        // The control names differ from the columns: edtNote edits Skill and edtKind edits
        // Competency.
        edtNote = makeDataControl<DBEdit>(tbsEdit, "edtNote", dsSkl, "Skill", 12);
        edtKind = makeDataControl<DBEdit>(tbsEdit, "edtKind", dsSkl, "Competency", 12);
        lblKind = new TSuperLabel(QStringLiteral("Kind"), tbsEdit);
        lblKind->setObjectName(QStringLiteral("lblKind"));
        // Captioned by the site's dictionary row of the competency.
        lblKind->FieldNo = RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                               .scalar(QStringLiteral("select AFIELD from LABEL where upper(TABLENAME) = 'SKILLS' and upper(FIELDNAME) = 'COMPETENCY'"))
                               .toString();
        Label2->setText(QStringLiteral("Notes"));
        // The button is shown before createForm(), because the GlobUp.ini setting and the table
        // rights can hide it again but do not offer it by themselves.
        if (offerGlobalInsert)
            cmdGlobalUp->show();
        DBNavigator->setDataSource(dsSkl);
        // Tells the base screen which dataset it has to open, count and save.
        DataSets << qrySkl;
        createForm();
    }

    Query *qrySkl;
    DataSource *dsSkl;
    DBEdit *edtNote;
    DBEdit *edtKind;
    TSuperLabel *lblKind;
};

// The :EmpNo parameter ties the rows to the current employee. The order by IKey makes first() the
// row with key 1, which many tests name.
const QString kNotesSql = QStringLiteral("SELECT * FROM Skills WHERE StaffNo = :EmpNo ORDER BY IKey");

// The main window as the employee screens find it: by name, with its rights component and
// its status bar panels.
struct FakeMainWindow
{
    // The object names are what the screens search for, so they must stay exactly as written here.
    FakeMainWindow()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        // Made as a child of the window, which therefore owns it; the same holds for the two
        // labels below, so the raw pointers need no delete.
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        // Goes over the addresses of the two members, so one loop body creates and assigns both
        // labels.
        for (QLabel **panel : {&subCount, &mainCount}) {
            *panel = new QLabel(window.statusBar());
            window.statusBar()->addPermanentWidget(*panel);
        }
        subCount->setObjectName(QStringLiteral("pnlSubCount"));
        mainCount->setObjectName(QStringLiteral("pnlMainCount"));
    }
    // Owns what the three pointers below refer to; they are valid as long as this window is.
    QMainWindow window;
    TzqSetStatesUi *rights;
    QLabel *subCount;
    QLabel *mainCount;
};

// On a copy of the site the first start makes; Ann, a user the administrator added, works on
// the screen.
class BaseHRTest : public testsupport::FirstStartSiteTest
{
protected:
    // Order matters: the user and the employees must exist before the data module loads the
    // employee list, and the screen a test opens later needs both the module and the main window.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp() leaves that function alone, so it has to be checked here;
        // otherwise the code below would run without a site.
        if (IsSkipped())
            return;
        // AddUser() answers an error text, so an empty string means success.
        ASSERT_EQ(useradmin::AddUser(centralGlobal(), QStringLiteral("ANN"), false), QString());
        // The locks and the per-user settings in the tests below are recorded under this name.
        SaveCurrentUserName(QStringLiteral("ANN"));
        // A site in use: its users' screens have drawn the first hundred keys of new rows, and
        // the rows the tests add themselves stand for some of those.
        NextSystemNumbers(QStringLiteral("iUnique"), 100);
        // These are globals shared by the tests; they are set here so that the result does not
        // depend on which test ran before.
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        PluginLibraryHandle = 0;

        // Gives E1 two notes, E2 one and E3 none. The counts in the tests rest on this: 2 for the
        // employee shown first, 3 over all employees.
        for (const auto &[staff, surname, notes] : {std::tuple{"E1", "Adams", 2}, std::tuple{"E2", "Brown", 1}, std::tuple{"E3", "Clark", 0}}) {
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname, PostName) values (:s, :n, :p)"),
                          {{QStringLiteral("s"), QString::fromLatin1(staff)}, {QStringLiteral("n"), QString::fromLatin1(surname)},
                           {QStringLiteral("p"), QStringLiteral("Mr ") + QString::fromLatin1(surname)}});
            for (int i = 1; i <= notes; ++i)
                addNote(QString::fromLatin1(staff), i, QStringLiteral("Note %1").arg(i));
        }
        dmDts = std::make_unique<TdmEmpDts>();
        // Opened after the inserts, so the list holds the three employees and stands on E1.
        dmDts->OpenEmployeeList(QString());
        main = std::make_unique<FakeMainWindow>();
    }

    void TearDown() override
    {
        // The screen uses the main window and the data module, so it goes first. form is null when
        // the screen has already deleted itself, and deleting null does nothing.
        delete form.data();
        main.reset();
        dmDts.reset();
        // Put back because a test may have left a plug-in handle or another language behind.
        PluginLibraryHandle = 0;
        LanguageCode = QStringLiteral("EN");
        // Last, since everything released above works on the site's databases.
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }
    static Database &centralGlobal() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    // The site's dictionary row of a column of the Skills table: its field number and caption.
    static std::pair<int, QString> label(const char *field)
    {
        // Table and field name are compared in capitals on both sides, so the spelling in the
        // dictionary and in the call may differ.
        const ResultSet rs = vezoza().select(QStringLiteral("select AFIELD, CAPTION from LABEL where upper(TABLENAME) = 'SKILLS' "
                                                            "and upper(FIELDNAME) = :f"),
                                             {{QStringLiteral("f"), QString::fromLatin1(field).toUpper()}});
        EXPECT_EQ(rs.rows.size(), 1) << field;
        // Without a row it answers number 0 and an empty caption, after the failed check above, so
        // that rows[0] is not read from an empty result.
        return rs.rows.isEmpty() ? std::pair<int, QString>{} : std::pair{rs.rows[0].value(0).toInt(), rs.rows[0].value(1).toString().trimmed()};
    }
    // The input mask of a column, as the site's dictionary keeps it.
    static void setMask(const char *field, const QString &mask)
    {
        vezoza().execute(QStringLiteral("update LABEL set AMASK = :m where upper(TABLENAME) = 'SKILLS' and upper(FIELDNAME) = :f"),
                         {{QStringLiteral("m"), mask}, {QStringLiteral("f"), QString::fromLatin1(field).toUpper()}});
    }

    void addNote(const QString &staff, int key, const QString &text)
    {
        // Fills Skill alone; Competency stays null, and tests that need it set it themselves.
        emp().execute(QStringLiteral("insert into Skills (StaffNo, IKey, Skill) values (:s, :k, :t)"),
                      {{QStringLiteral("s"), staff}, {QStringLiteral("k"), key}, {QStringLiteral("t"), text}});
    }
    QStringList notes(const QString &staff)
    {
        // Reads the table and not the screen's dataset, so a change that is still cached does not
        // show. An entry looks like "1=Note 1".
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("select IKey, Skill from Skills where StaffNo = :s order by IKey"),
                                          {{QStringLiteral("s"), staff}});
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
        return rows;
    }
    QStringList locks()
    {
        // One entry per lock as id, employee and user, for example "frmTstNotes|E1|ANN".
        QStringList rows;
        const ResultSet rs = emp().select(QStringLiteral("SELECT ALockID, ALockRecord, ALockUser FROM TLock ORDER BY ALockID"));
        for (const QVariantList &r : rs.rows)
            rows << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString();
        return rows;
    }
    void addLock(const QString &id, const QString &record, const QString &user)
    {
        emp().execute(QStringLiteral("INSERT INTO TLock (ALockID, ALockRecord, ALockUser) VALUES (:i, :r, :u)"),
                      {{QStringLiteral("i"), id}, {QStringLiteral("r"), record}, {QStringLiteral("u"), user}});
    }
    // Reads the lines written to the audit file. Tests look at how the last one starts: RI after
    // an add, RM after an edit, RD after a delete.
    QStringList auditLines() { return ReadAuditFile(modules->employee().zqLogFile->LogFileName()); }
    // Empty when no box was shown, so a test can compare with an empty string to expect silence.
    QString lastBox() const { return dialogs->boxes().isEmpty() ? QString() : dialogs->boxes().last().text; }

    TfrmTstNotes &open(const QString &formName = QStringLiteral("frmTstNotes"), const QString &sql = kNotesSql,
                       bool offerGlobalInsert = false)
    {
        // form remembers the newest screen alone. A test that opens several deletes the old one
        // before the next open().
        form = new TfrmTstNotes(formName, sql, offerGlobalInsert);
        form->show();
        return *form;
    }
    // In these tests the state is 0 on a fresh screen, 8 while a row is added or edited and 1
    // after a save, cancel or delete.
    int rightsState() const { return main->rights->CurrentState(); }

    std::unique_ptr<TdmEmpDts> dmDts;
    std::unique_ptr<FakeMainWindow> main;
    // A QPointer turns null when the screen deletes itself on closing, which the tests use to see
    // whether it is really gone.
    QPointer<TfrmTstNotes> form;
};

TEST_P(BaseHRTest, FollowsTheCurrentEmployeeAndMovesThroughTheEmployeeList)
{
    TfrmTstNotes &f = open();
    EXPECT_EQ(f.qrySkl->recordCount(), 2);
    EXPECT_EQ(f.edtPostName->text(), QStringLiteral("E1 - Mr Adams"));
    EXPECT_EQ(main->subCount->text(), QStringLiteral("Records in Notes: 2"));
    EXPECT_EQ(CurrentDatasetName, QStringLiteral("qryEmpSkl"));
    EXPECT_EQ(f.LockId, QStringLiteral("frmTstNotes"));
    EXPECT_EQ(f.LockTestId, QStringLiteral("frmTstNotes"));

    // Walks E1 to E2 to E3 and back to E2, so the dataset, the header and the count must follow in
    // both directions and through an employee without rows.
    const struct
    {
        ::DBNavigator::Button button;
        QString staff;
        int count;
    } steps[] = {{::DBNavigator::nbNext, QStringLiteral("E2"), 1},
                 {::DBNavigator::nbNext, QStringLiteral("E3"), 0},
                 {::DBNavigator::nbPrior, QStringLiteral("E2"), 1}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.staff.toStdString());
        f.navEmpDetails->button(step.button)->click();
        EXPECT_EQ(dmDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), step.staff);
        EXPECT_EQ(f.qrySkl->recordCount(), step.count);
        EXPECT_TRUE(f.edtPostName->text().startsWith(step.staff + QStringLiteral(" - ")));
        EXPECT_EQ(main->subCount->text(), QStringLiteral("Records in Notes: %1").arg(step.count));
        // The screen is in state 1 exactly when the employee has no rows, here for E3.
        EXPECT_EQ(f.FormState() == 1, step.count == 0);
    }
    f.close();
    // Closing is finished through posted events, so these run before the check that the count has
    // been cleared.
    QApplication::processEvents();
    EXPECT_TRUE(main->subCount->text().isEmpty());
}

TEST_P(BaseHRTest, TheEmployeeListDialogMovesTheScreenToTheChosenEmployee)
{
    TfrmTstNotes &f = open();
    // The handler picks E3 in the list and confirms; the click below returns after that.
    testsupport::whenModal([](QWidget *modal) {
        auto *list = qobject_cast<TfrmEmpLst *>(modal);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->qryEmpLst.locate(QStringLiteral("StaffNo"), QStringLiteral("E3"), loCaseInsensitive));
        testsupport::click(list->cmdOK);
    });
    f.sbnPostName->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(dmDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E3"));
    EXPECT_TRUE(f.edtPostName->text().startsWith(QStringLiteral("E3 - ")));

    // Cancel leaves the screen where it is.
    testsupport::whenModal([](QWidget *modal) { testsupport::click(qobject_cast<TfrmEmpLst *>(modal)->cmdCancel); });
    // The header button is clicked again with Cancel prepared, so E3 from the first choice must
    // stay current.
    f.sbnPostName->click();
    EXPECT_EQ(dmDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E3"));
}

// The translation pop-up offers the control, the screen, and the screen's blank captions.
TEST_P(BaseHRTest, TheTranslationMenuOffersTheBlankEntriesOfTheScreen)
{
    TfrmTstNotes &f = open();
    QStringList items;
    for (const QAction *a : f.popTranslate->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Translate"), QStringLiteral("Translate &Form"), QStringLiteral("Display Blank Entries")}));
    QList<std::pair<QWidget *, bool>> opened;
    // OpenTranslationWindow is static and so shared by the screens. It is put back right after the
    // trigger, before an ASSERT could leave the test with the replacement still in place.
    const auto kept = TfrmBaseHR::OpenTranslationWindow;
    TfrmBaseHR::OpenTranslationWindow = [&opened](QWidget *target, bool blank) { opened.append({target, blank}); };
    f.mnuAllBlank->trigger();
    TfrmBaseHR::OpenTranslationWindow = kept;
    ASSERT_EQ(opened.size(), 1);
    // The target is the whole screen and the flag asks for its blank captions.
    EXPECT_EQ(opened.first().first, &f);
    EXPECT_TRUE(opened.first().second);
    f.close();
}

TEST_P(BaseHRTest, AScreenWithoutParametersOpensUnchangedAndTheDetailsScreenCountsEmployees)
{
    TfrmTstNotes &f = open(QStringLiteral("frmEmpDts"), QStringLiteral("SELECT * FROM Skills ORDER BY StaffNo, IKey"));
    // The statement has no :EmpNo, so nothing limits it to E1: 2 + 1 + 0 rows.
    EXPECT_EQ(f.qrySkl->recordCount(), 3);
    EXPECT_EQ(main->mainCount->text(), QStringLiteral("Employees: 3"));
    EXPECT_TRUE(main->subCount->text().isEmpty());
    // The name frmEmpDts makes the screen take its locks under "-ALL-". The empty LockTestId means
    // that a lock under another id blocks it too, as the lock tests below show.
    EXPECT_EQ(f.LockId, QStringLiteral("-ALL-"));
    EXPECT_TRUE(f.LockTestId.isEmpty());
}

// A screen made to open maximised makes no native window before it is shown or adopted; with a
// window size kept it takes the kept size instead, keeping its own position or size for what is
// not kept.
TEST_P(BaseHRTest, AScreenOpensMaximisedWithoutAWindowOrAtTheKeptWindowSize)
{
    TfrmTstNotes maximised(QStringLiteral("frmTstNotes"), kNotesSql);
    EXPECT_FALSE(maximised.testAttribute(Qt::WA_WState_Created));
    // The position of a screen that has no kept one; the second case expects it unchanged.
    const QPoint position = maximised.pos();

    struct Case
    {
        std::map<QString, int> kept;
        QRect expected;
    };
    // The first case keeps all four values and gets exactly that rectangle. The second keeps just
    // the size, so the position comes from the screen.
    const Case cases[] = {
        {{{"left", 10}, {"top", 20}, {"width", 500}, {"Height", 400}}, QRect(10, 20, 500, 400)},
        {{{"width", 500}, {"Height", 400}}, QRect(position, QSize(500, 400))},
    };
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    for (const Case &c : cases) {
        // Removes the left and top of the first case, which would otherwise still count in the
        // second.
        reraru.eraseSection(QStringLiteral("WindowSize"));
        reraru.writeBool(QStringLiteral("WindowSize"), QStringLiteral("Use"), true);
        for (const auto &[key, value] : c.kept)
            reraru.writeInteger(QStringLiteral("WindowSize"), key, value);
        TfrmTstNotes kept(QStringLiteral("frmTstKept"), kNotesSql);
        // Read without showing the screen: the kept size must be applied while it is built, and
        // without creating a native window.
        EXPECT_EQ(kept.geometry(), c.expected);
        EXPECT_FALSE(kept.isMaximized());
        EXPECT_FALSE(kept.testAttribute(Qt::WA_WState_Created));
    }
    // Other screens read the same section, so it must not outlive the test.
    reraru.eraseSection(QStringLiteral("WindowSize"));
}

// The header's information picture, read with its image format named, is the style's own icon.
TEST_P(BaseHRTest, TheHeaderShowsTheStylesInformationPicture)
{
    TfrmTstNotes &f = open();
    // Taken at the size the header uses and compared as QImage, because QPixmap has no comparison
    // by content.
    const QImage own = f.style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(24, 24).toImage();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(f.Image1->pixmap().toImage(), own);
}

TEST_P(BaseHRTest, AddAndEditSaveThroughTheChangeLogWhileTheRightsStateIsEditing)
{
    TfrmTstNotes &f = open();
    EXPECT_EQ(rightsState(), 0);

    f.cmdAdd->click();
    EXPECT_EQ(rightsState(), 8);
    // The base screen filled in the employee; the dataset's own handler sets just the key.
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    // While a row is being added the user can't move to another employee or to the attachments, so
    // the row stays with the employee it was started for.
    EXPECT_FALSE(f.sbnPostName->isEnabled());
    EXPECT_FALSE(f.navEmpDetails->isEnabled());
    EXPECT_FALSE(f.pgcDetails->isTabVisible(f.pgcDetails->indexOf(f.tbsAttach)));
    EXPECT_TRUE(locks().isEmpty()); // an add holds no lock
    f.edtNote->enterText(QStringLiteral("Added"));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 3);
    // The new key is higher than the seeded ones, so the added row comes last in key order.
    EXPECT_TRUE(notes(QStringLiteral("E1")).last().endsWith(QStringLiteral("=Added")));
    EXPECT_TRUE(auditLines().last().startsWith(QStringLiteral("RI")));
    EXPECT_EQ(rightsState(), 1);
    EXPECT_TRUE(f.sbnPostName->isEnabled());
    EXPECT_TRUE(f.navEmpDetails->isEnabled());
    EXPECT_EQ(main->subCount->text(), QStringLiteral("Records in Notes: 3"));

    // Edit re-reads the row, locks the employee for this screen, saves and unlocks.
    f.qrySkl->first();
    // Changes the row behind the screen's back after it was read. Edit has to fetch it again, or
    // the user would work on the old Competency.
    emp().execute(QStringLiteral("update Skills set Competency = 'Changed meanwhile' where StaffNo = 'E1' and IKey = 1"));
    f.cmdEdit->click();
    EXPECT_EQ(f.FormState(), 8);
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("IKey")).asInteger(), 1);
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("Competency")).asString(), QStringLiteral("Changed meanwhile"));
    // The lock names the screen, the employee and the user. It covers the employee, not the single
    // row.
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmTstNotes|E1|ANN")});
    EXPECT_EQ(rightsState(), 8);
    f.edtNote->enterText(QStringLiteral("Edited"));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Edited"));
    // The audit line and the released lock are checked together: a finished edit leaves one and
    // removes the other.
    EXPECT_TRUE(auditLines().last().startsWith(QStringLiteral("RM")));
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(rightsState(), 1);
}

TEST_P(BaseHRTest, CancelDropsTheChangeReleasesTheLockAndRestoresTheScreen)
{
    TfrmTstNotes &f = open();
    f.cmdEdit->click();
    f.edtNote->enterText(QStringLiteral("Dropped"));
    // Makes sure a lock was taken, so that its absence after Cancel means something.
    EXPECT_EQ(locks().size(), 1);
    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(rightsState(), 1);
    // The table still has the old text, and so must the dataset, which is checked next; the cached
    // change is gone from both views.
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Note 1"));
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("Skill")).asString(), QStringLiteral("Note 1"));
    // A cancelled edit must not leave lines waiting in the change log for the next save to write.
    EXPECT_TRUE(modules->employee().zqLogFile->Lines().isEmpty());
    EXPECT_TRUE(f.sbnPostName->isEnabled());
    EXPECT_TRUE(f.pgcDetails->isTabVisible(f.pgcDetails->indexOf(f.tbsAttach)));
}

TEST_P(BaseHRTest, LocksOfOtherScreensAndUsersBlockEditAndDelete)
{
    // id is the lock another user holds on E1. A record screen is blocked by its own name and by
    // "-ALL-" but not by frmOther, while frmEmpDts is blocked by frmOther as well.
    const struct
    {
        const char *name;
        QString form;
        QString id;
        bool blocks;
    } cases[] = {
        {"same screen, another user", QStringLiteral("frmTstNotes"), QStringLiteral("frmTstNotes"), true},
        {"details screen holds the employee", QStringLiteral("frmTstNotes"), QStringLiteral("-ALL-"), true},
        {"another record screen", QStringLiteral("frmTstNotes"), QStringLiteral("frmOther"), false},
        {"details screen finds any lock", QStringLiteral("frmEmpDts"), QStringLiteral("frmOther"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lock of the case before, so that just this case's lock counts.
        emp().execute(QStringLiteral("DELETE FROM TLock"));
        addLock(c.id, QStringLiteral("E1"), QStringLiteral("BOB"));
        dialogs->clear();
        TfrmTstNotes &f = open(c.form);
        f.cmdEdit->click();
        EXPECT_EQ(f.FormState() == 8, !c.blocks);
        if (c.blocks) {
            // Heading and text of message 792, followed by the name of the user who holds the
            // lock.
            EXPECT_EQ(lastBox(), MessageHeading(792) + MessageText(792) + QStringLiteral(" BOB"));
            EXPECT_TRUE(f.sbnPostName->isEnabled()); // the screen stays browsing
            dialogs->clear();
            // With Yes prepared, a question could not be what stops the delete; the last box is
            // still the lock message and both rows stay.
            dialogs->enqueue(DialogService::Yes);
            f.cmdDelete->click();
            EXPECT_EQ(lastBox(), MessageHeading(792) + MessageText(792) + QStringLiteral(" BOB"));
            EXPECT_EQ(notes(QStringLiteral("E1")).size(), 2);
        } else {
            // The edit was allowed, so the screen now holds a lock of its own, and Cancel has to
            // give it back before the count below.
            f.cmdCancel->click();
        }
        EXPECT_EQ(locks().size(), 1); // only the other user's lock is left
        delete form.data();
    }
}

// Another user's lock on the employee (for this screen, or "-ALL-" from the details screen)
// survives every way an add or a refused edit can end: the screen releases only its own.
TEST_P(BaseHRTest, EndingAnAddOrARefusedEditLeavesAnotherUsersLock)
{
    // The ways an add or an edit can end. Each runs on a record screen and on the details screen.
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
    for (const QString &screen : {QStringLiteral("frmTstNotes"), QStringLiteral("frmEmpDts")}) {
        // The other user's lock has the same id and employee that this screen would use itself, so
        // a release that ignores the user name would remove it.
        const QString bobsLock = screen == QLatin1String("frmEmpDts") ? QStringLiteral("-ALL-") : screen;
        for (const auto &r : routes) {
            SCOPED_TRACE(screen.toStdString() + ": " + r.name);
            emp().execute(QStringLiteral("DELETE FROM TLock"));
            addLock(bobsLock, QStringLiteral("E1"), QStringLiteral("BOB"));
            dialogs->clear();
            TfrmTstNotes &f = open(screen);
            if (r.route == Route::RefusedEditCancel) {
                f.cmdEdit->click();
                EXPECT_EQ(lastBox(), MessageHeading(792) + MessageText(792) + QStringLiteral(" BOB"));
                EXPECT_FALSE(f.cmdCancel->isEnabled()) << "still browsing: the refused edit left nothing to cancel";
            } else {
                // An add is not refused although BOB holds the employee; it takes no lock, so it
                // has none to release either.
                f.cmdAdd->click();
                f.edtNote->enterText(QStringLiteral("New"));
                switch (r.route) {
                case Route::AddSave:
                    f.cmdSave->click();
                    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
                    break;
                case Route::AddCancel:
                    f.cmdCancel->click();
                    break;
                case Route::AddFailedSaveCancel:
                    // E1 already has a row with key 1, so the database rejects the insert and the
                    // save fails.
                    f.qrySkl->fieldByName(QStringLiteral("IKey")).setAsInteger(1); // taken
                    f.cmdSave->click();
                    EXPECT_TRUE(lastBox().startsWith(MessageHeading(793) + MessageText(793))) << lastBox().toStdString();
                    f.cmdCancel->click();
                    break;
                case Route::AddClose:
                    dialogs->enqueue(DialogService::No); // message 660: do not save
                    f.close();
                    QApplication::processEvents();
                    // The screen deleted itself, so form is null and the delete at the end of the
                    // round does nothing.
                    EXPECT_TRUE(form.isNull());
                    break;
                // Handled before the switch; listed so that every route has a case.
                case Route::RefusedEditCancel:
                    break;
                }
            }
            // Exactly BOB's lock is left, whichever route was taken.
            EXPECT_EQ(locks(), QStringList{bobsLock + QStringLiteral("|E1|BOB")});
            delete form.data();
        }
    }
}

TEST_P(BaseHRTest, DeleteAsksWritesThroughTheChangeLogAndLeavesNoLock)
{
    TfrmTstNotes &f = open();
    f.qrySkl->last();
    // Declining must leave both rows in place and no lock behind.
    dialogs->enqueue(DialogService::No);
    f.cmdDelete->click();
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 2);
    EXPECT_TRUE(locks().isEmpty());

    // Two deletes, from 2 rows to 1 and then to 0. The second one checks the step to an empty
    // screen.
    for (int left : {1, 0}) {
        dialogs->clear();
        dialogs->enqueue(DialogService::Yes);
        f.cmdDelete->click();
        // One question per delete and no error after it.
        EXPECT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, MessageText(659));
        EXPECT_EQ(notes(QStringLiteral("E1")).size(), left);
        EXPECT_EQ(f.qrySkl->recordCount(), left);
        EXPECT_EQ(main->subCount->text(), QStringLiteral("Records in Notes: %1").arg(left));
        EXPECT_TRUE(auditLines().last().startsWith(QStringLiteral("RD")));
        EXPECT_TRUE(locks().isEmpty());
        EXPECT_EQ(rightsState(), 1);
    }
    // With the last row gone the screen is in its empty state, as for an employee without notes.
    EXPECT_EQ(f.FormState(), 1);
}

TEST_P(BaseHRTest, MandatoryFieldsStopTheSaveOneAtATimeInTheUsersLanguage)
{
    // Both fields marked mandatory as Mandatory Fields marks them, the Irish captions given as
    // the translation editor gives them.
    const auto [noteField, note] = label("Skill");
    const auto [kindField, kind] = label("Competency");
    // The 2 is the number of fields saved, one for each entry in the list.
    ASSERT_EQ(mandatory::Save(vezoza(), QStringLiteral("Skills"), {{note, QStringLiteral("Skill"), true}, {kind, QStringLiteral("Competency"), true}}),
              2);
    ASSERT_EQ(translateedit::SaveLabel(vezoza(), QStringLiteral("GA"), noteField, QStringLiteral("Scil")), 1);
    ASSERT_EQ(translateedit::SaveLabel(vezoza(), QStringLiteral("GA"), kindField, QStringLiteral("Cumas")), 1);
    TfrmTstNotes &f = open();
    // Both fields are empty, but the save stops at the first and names that one alone, then puts
    // the focus in its control.
    f.cmdAdd->click();
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), note + QLatin1Char(' ') + MessageText(91));
    // State 4 is an add in progress: the refused save has not ended it.
    EXPECT_EQ(f.FormState(), 4);
    EXPECT_EQ(rightsState(), 8);
    EXPECT_EQ(f.focusWidget(), f.edtNote);

    // Switched while the screen is open. The next message must take its caption from the Irish
    // labels, so the caption is looked up when the message is made and not when the screen opens.
    LanguageCode = QStringLiteral("GA");
    f.edtNote->enterText(QStringLiteral("Filled"));
    f.cmdSave->click();
    EXPECT_EQ(lastBox(), QStringLiteral("Cumas ") + MessageText(91));
    EXPECT_EQ(f.FormState(), 4);
    // Still the two seeded rows: one filled field out of two is not enough to store anything.
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 2);

    f.edtKind->enterText(QStringLiteral("Memo"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 3);
}

TEST_P(BaseHRTest, AFailedApplyKeepsTheLockAndTheEditUntilSavedOrCancelled)
{
    TfrmTstNotes &f = open();
    f.qrySkl->first();
    f.cmdEdit->click();
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmTstNotes|E1|ANN")});
    // The database refuses the write.
    f.qrySkl->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    // The handler set above throws for the write, so the typed text gets as far as the cache and
    // no further.
    f.edtNote->enterText(QStringLiteral("Mine"));
    f.cmdSave->click();
    // Message 793 is followed by the error's own text on a new line.
    EXPECT_EQ(lastBox(), MessageHeading(793) + MessageText(793) + MessageLineBreak() + QStringLiteral("refused"));
    // Nothing written, nothing released: the screen is still editing the user's change.
    EXPECT_EQ(notes(QStringLiteral("E1")), (QStringList{QStringLiteral("1=Note 1"), QStringLiteral("2=Note 2")}));
    EXPECT_EQ(locks(), QStringList{QStringLiteral("frmTstNotes|E1|ANN")});
    // The dataset is put back into edit after the failure, so the user can save again without
    // retyping.
    EXPECT_EQ(f.qrySkl->state(), dsEdit);
    EXPECT_EQ(f.FormState(), 8);
    EXPECT_FALSE(f.cmdSave->isHidden());
    EXPECT_EQ(rightsState(), 8);
    EXPECT_FALSE(f.sbnPostName->isEnabled());
    EXPECT_EQ(f.edtNote->text(), QStringLiteral("Mine"));
    EXPECT_TRUE(modules->employee().zqLogFile->Lines().isEmpty());

    // Closing asks to save; a save that fails again keeps the screen open with its lock.
    dialogs->clear();
    // Answers the question whether to save. That save fails too, and the screen must then refuse
    // to close, or the edit would be lost.
    dialogs->enqueue(DialogService::Yes);
    f.close();
    QApplication::processEvents();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(793))) << lastBox().toStdString();
    EXPECT_EQ(locks().size(), 1);

    // The next save writes the kept change under the lock, then releases it.
    AttachChangeLog(*f.qrySkl, *modules->employee().zqLogFile);
    // The change log handler attached above replaces the one that throws, so saving works again.
    // The box list is emptied to show that this save is silent.
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    // "Mine" was typed once, before the two failed saves; it was kept through both.
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Mine"));
    EXPECT_TRUE(auditLines().last().startsWith(QStringLiteral("RM")));
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(rightsState(), 1);
    EXPECT_EQ(f.qrySkl->state(), dsBrowse);

    // A failed save then Cancel: the change goes and so does the lock.
    f.cmdEdit->click();
    // Refuses writes again, this time to see Cancel clean up after a failed save.
    f.qrySkl->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    f.edtNote->enterText(QStringLiteral("Dropped"));
    f.cmdSave->click();
    EXPECT_EQ(locks().size(), 1);
    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
    // The failed change must leave the cache, or a later save would try to write it again.
    EXPECT_FALSE(f.qrySkl->updatesPending());
    // Back to the text of the last good save, not to the one the screen was opened with.
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("Skill")).asString(), QStringLiteral("Mine"));
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Mine"));
    EXPECT_EQ(rightsState(), 1);
}

// A change another user saved after this screen read the row (a program that takes no
// lock, here plain SQL) is not overwritten: the save is refused in words and the user's
// edit stays; after Cancel, Edit reads the other change.
TEST_P(BaseHRTest, AChangeSavedMeanwhileIsRefusedInWordsAndTheEditKept)
{
    TfrmTstNotes &f = open();
    f.qrySkl->first();
    f.cmdEdit->click();
    // Comes after Edit has read the row, unlike the change in the add and edit test above. The
    // save now finds Skill as "Theirs" where it had read "Note 1".
    emp().execute(QStringLiteral("update Skills set Skill = 'Theirs' where StaffNo = 'E1' and IKey = 1"));
    f.edtNote->enterText(QStringLiteral("Mine"));
    f.cmdSave->click();
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(793) + MessageText(793) + MessageLineBreak())) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("changed or deleted by another user since you opened it"))) << lastBox().toStdString();
    // The other user's text survives, while the screen keeps "Mine" and stays in edit with its
    // lock.
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Theirs"));
    EXPECT_EQ(f.qrySkl->state(), dsEdit);
    EXPECT_EQ(f.edtNote->text(), QStringLiteral("Mine"));
    EXPECT_EQ(locks().size(), 1);

    f.cmdCancel->click();
    f.cmdEdit->click();
    // Edit reads the row again, so the second attempt starts from the other user's text and can be
    // saved.
    EXPECT_EQ(f.edtNote->text(), QStringLiteral("Theirs"));
    f.edtNote->enterText(QStringLiteral("Mine after theirs"));
    dialogs->clear();
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Mine after theirs"));
    EXPECT_TRUE(locks().isEmpty());
}

TEST_P(BaseHRTest, ASaveWithoutTheChangeLogIsRefusedWithTheSaveError)
{
    TfrmTstNotes &f = open();
    f.qrySkl->first();
    f.cmdEdit->click();
    f.edtNote->enterText(QStringLiteral("Unlogged"));
    // Takes the log away for this one save. The pointer is kept and put back straight after it,
    // before the checks, because the rest of the fixture uses it.
    TLogFile *changeLog = std::exchange(modules->employee().zqLogFile, nullptr);
    f.cmdSave->click();
    modules->employee().zqLogFile = changeLog;
    EXPECT_TRUE(lastBox().startsWith(MessageHeading(793) + MessageText(793) + MessageLineBreak())) << lastBox().toStdString();
    EXPECT_TRUE(lastBox().contains(QStringLiteral("change log"))) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")), (QStringList{QStringLiteral("1=Note 1"), QStringLiteral("2=Note 2")}));
    // No audit file was made, which shows that the save stopped before writing anything.
    EXPECT_FALSE(QFile::exists(changeLog->LogFileName()));
    // Still editing under the lock; Cancel gives both up.
    EXPECT_EQ(locks().size(), 1);
    EXPECT_EQ(f.qrySkl->state(), dsEdit);
    f.cmdCancel->click();
    EXPECT_TRUE(locks().isEmpty());
}

TEST_P(BaseHRTest, GlobalInsertButtonFollowsGlobUpIniPerUser)
{
    // The section is the screen's name and the key is the user's. A missing entry counts as
    // switched on, so the button is hidden by "0" alone.
    const struct
    {
        const char *name;
        const char *value;
        bool visible;
    } cases[] = {{"no entry", nullptr, true}, {"switched off", "0", false}, {"switched on", "1", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile globUp(GetGlobalSystemDirectory() + QStringLiteral("GlobUp.ini"));
        // Drops the entry of the case before; the first case needs the section to be empty.
        globUp.eraseSection(QStringLiteral("frmTstNotes"));
        if (c.value)
            globUp.writeString(QStringLiteral("frmTstNotes"), QStringLiteral("ANN"), QString::fromLatin1(c.value));
        // The screen offers the button, so what is seen depends on the setting.
        TfrmTstNotes &f = open(QStringLiteral("frmTstNotes"), kNotesSql, true);
        EXPECT_EQ(!f.cmdGlobalUp->isHidden(), c.visible);
        delete form.data();
    }
    // A screen that does not offer it never shows it.
    EXPECT_TRUE(open().cmdGlobalUp->isHidden());
}

TEST_P(BaseHRTest, APlugInHandsBackTheEmployeeItMovedTo)
{
    TfrmTstNotes &f = open();
    IniFile reraru(QStringLiteral("Reraru.Ini"));
    // A handle other than 0 tells the screen that a plug-in is loaded, so activating it looks for
    // an employee number handed back.
    PluginLibraryHandle = 1;
    // E9 does not exist, so the screen stays on E1; E2 exists and is moved to.
    for (const auto &[given, expected] : {std::pair{"E9", "E1"}, std::pair{"E2", "E2"}}) {
        reraru.writeString(QStringLiteral("Dll"), QStringLiteral("LastEmployeeNo"), QString::fromLatin1(given));
        f.FormActivate();
        EXPECT_EQ(dmDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QString::fromLatin1(expected));
        EXPECT_TRUE(f.edtPostName->text().startsWith(QString::fromLatin1(expected)));
        // The entry must be empty after use, so that the same employee is not applied on the next
        // activation. With "x" as the default, a missing entry would not pass for an empty one.
        EXPECT_TRUE(reraru.readString(QStringLiteral("Dll"), QStringLiteral("LastEmployeeNo"), QStringLiteral("x")).isEmpty());
    }
    // The rows followed the move as well: E2 has one note.
    EXPECT_EQ(f.qrySkl->recordCount(), 1);
}

TEST_P(BaseHRTest, CancelOfAPendingGlobalInsertFreesTheListAndReloadsTheEmployee)
{
    TfrmTstNotes &f = open();
    const QString nameCaption = f.Label3->text();
    f.cmdAdd->click();
    // Starts the global insert directly on the row being added, without the choice dialog. The
    // name's caption changes to message 558 while it is pending.
    f.BeginGlobalInsert({QStringLiteral("E2"), QStringLiteral("E3")});
    EXPECT_EQ(f.Label3->text(), MessageText(558));
    // Emptied on purpose, so that the name found after Cancel must have been loaded again.
    f.edtPostName->clear();
    f.cmdCancel->click();
    EXPECT_FALSE(f.GlobalInsertPending());
    EXPECT_EQ(f.Label3->text(), MessageText(21));
    EXPECT_EQ(f.Label3->text(), nameCaption); // the name's caption as before the insert
    EXPECT_EQ(f.edtPostName->text(), QStringLiteral("E1 - Mr Adams"));
    EXPECT_EQ(f.qrySkl->recordCount(), 2);
    EXPECT_EQ(rightsState(), 1);
}

// The outside input-mask checker as a test double: a value passes when it is as long as
// its mask.
class LengthMaskChecker : public AutomationObject
{
protected:
    // Names are stored in lower case, so the lookups in invoke() do not depend on how the caller
    // spells them.
    bool putProperty(const QString &name, const QVariant &value) override
    {
        values[name.toLower()] = value.toString();
        return true;
    }
    // Result answers whether the value fits: "12345" against "999" is 5 to 3 and fails, "123" is 3
    // to 3 and passes. Any other name answers the message text.
    bool invoke(const QString &name, QVariantList &, QVariant &result) override
    {
        if (name.compare(QStringLiteral("Result"), Qt::CaseInsensitive) == 0)
            result = values[QStringLiteral("fieldvalue")].size() == values[QStringLiteral("fieldmask")].size();
        else
            result = values[QStringLiteral("fieldlabel")] + QStringLiteral(" does not fit ") + values[QStringLiteral("fieldmask")];
        return true;
    }
    // The properties set so far; one that was not set reads as empty.
    std::map<QString, QString> values;
};

TEST_P(BaseHRTest, InputMasksAreCheckedOnlyWhenSwitchedOn)
{
    setMask("Competency", QStringLiteral("999"));
    // Makes the double answer under the outside checker's name. It has to be in place when the
    // screen saves.
    automation::ScopedFactory checker(QStringLiteral("Ivrosset.IvrossetApp"), [] { return std::make_shared<LengthMaskChecker>(); });
    TfrmTstNotes &f = open();
    // The same value passes with the check off and fails with it on, so the switch makes the
    // difference and not the value.
    const struct
    {
        const char *name;
        bool enabled;
        QString value;
        bool saved;
    } cases[] = {{"off", false, QStringLiteral("12345"), true},
                 {"on, failing", true, QStringLiteral("12345"), false},
                 {"on, passing", true, QStringLiteral("123"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written while the screen is open, so the setting must be read at each save.
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("MaskEnabled"), c.enabled);
        dialogs->clear();
        // After a refused save the add is still open, so the third case goes on with the row of
        // the second instead of starting another.
        if (f.FormState() != 4)
            f.cmdAdd->click();
        f.edtKind->enterText(c.value);
        f.cmdSave->click();
        EXPECT_EQ(f.FormState() != 4, c.saved);
        EXPECT_EQ(lastBox(), c.saved ? QString() : QStringLiteral("Competency does not fit 999"));
    }
    // The two seeded rows plus the two saved cases.
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 4);
}

// The program's own mask component, registered as at start, checks the masks on save.
TEST_P(BaseHRTest, InputMasksAreCheckedByTheMaskComponentOnSave)
{
    setMask("Competency", QStringLiteral(">LL-000;1;_"));
    RegisterOutsideStandIns();
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("General"), QStringLiteral("MaskEnabled"), true);
    TfrmTstNotes &f = open();
    // Refused in turn: small letters where the mask wants capitals, one digit too few, and the
    // dash missing. The last value fits.
    const struct
    {
        QString value;
        bool saved;
    } cases[] = {{QStringLiteral("ab-123"), false}, {QStringLiteral("AB-12"), false}, {QStringLiteral("AB123"), false},
                 {QStringLiteral("AB-123"), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        dialogs->clear();
        // The first round starts the add; the refused values are then corrected in the same row.
        if (f.FormState() != 4)
            f.cmdAdd->click();
        f.edtKind->enterText(c.value);
        f.cmdSave->click();
        EXPECT_EQ(f.FormState() != 4, c.saved);
        // The message shows the mask without its parts after the first semicolon.
        EXPECT_EQ(lastBox(), c.saved ? QString() : QStringLiteral("Competency: \"%1\" does not fit the input mask \">LL-000\".").arg(c.value));
        if (!c.saved) {
            EXPECT_EQ(f.focusWidget(), f.edtKind);
        }
    }
    // Four attempts but one row: the two seeded notes plus the one value that fits.
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 3);
}

TEST_P(BaseHRTest, AFailedDeleteShowsItsErrorAndKeepsTheRow)
{
    TfrmTstNotes &f = open();
    f.qrySkl->first();
    // The database refuses the delete.
    f.qrySkl->onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction { throw DbError(QStringLiteral("refused")); };
    // Confirms the delete, so that it reaches the handler that refuses it.
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(lastBox(), MessageHeading(5) + MessageText(5) + MessageLineBreak() + QStringLiteral("refused"));
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 2);
    // The row has to come back into the dataset as well; otherwise it would be missing on screen
    // while still in the table.
    EXPECT_EQ(f.qrySkl->recordCount(), 2);
    // The lock taken for the delete must be given up even though the delete failed.
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(rightsState(), 1);
}

// --- Global insert and batch entry ------------------------------------------------------------

TEST_P(BaseHRTest, AGlobalInsertStoresACopyForEachChosenEmployeeAndPassesOverLockedOnes)
{
    // stored is chosen without the employee BOB holds: of E1, E2 and E3 with E3 locked, E1 and E2
    // get a copy. The last case checks that a locked first employee does not stop those after it.
    const struct
    {
        const char *name;
        QStringList chosen;
        QString lockedByBob; // empty: nobody else holds a lock
        QStringList stored;
    } cases[] = {
        {"one employee", {QStringLiteral("E2")}, {}, {QStringLiteral("E2")}},
        {"three, the last held by another user", {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}, QStringLiteral("E3"),
         {QStringLiteral("E1"), QStringLiteral("E2")}},
        {"the first held by another user", {QStringLiteral("E1"), QStringLiteral("E3")}, QStringLiteral("E1"), {QStringLiteral("E3")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        emp().execute(QStringLiteral("DELETE FROM TLock"));
        // SetUp used up the first hundred keys, so rows made by the screen have a higher one and
        // the seeded notes stay.
        emp().execute(QStringLiteral("DELETE FROM Skills WHERE IKey >= 100"));
        if (!c.lockedByBob.isEmpty())
            addLock(QStringLiteral("frmTstNotes"), c.lockedByBob, QStringLiteral("BOB"));
        dialogs->clear();
        // Stands in for the choice dialog: true means confirmed. The group name then appears where
        // the employee's name was.
        ScopedGlobalUpChooser chooser([&c](QWidget *, GlobalUpChoice &choice) {
            choice.staffNos = c.chosen;
            choice.group = QStringLiteral("Sales");
            return true;
        });
        TfrmTstNotes &f = open(QStringLiteral("frmTstNotes"), kNotesSql, true);
        f.cmdGlobalUp->click();
        // One row is typed, and it serves as the pattern for the copies.
        ASSERT_EQ(f.qrySkl->state(), dsInsert);
        EXPECT_EQ(f.Label3->text(), MessageText(558));
        EXPECT_EQ(f.edtPostName->text(), QStringLiteral("Sales"));
        f.edtNote->enterText(QStringLiteral("Course"));
        f.edtKind->enterText(QStringLiteral("Safety"));
        f.cmdSave->click();

        // The screen's own record of the run, compared here and again below with what the table
        // holds.
        EXPECT_EQ(f.LastGlobalInsert.stored, c.stored);
        const ResultSet rs = emp().select(QStringLiteral("SELECT StaffNo, IKey, Skill, Competency FROM Skills WHERE IKey >= 100 ORDER BY StaffNo"));
        QStringList staff;
        QSet<int> keys;
        for (const QVariantList &r : rs.rows) {
            staff << r.value(0).toString();
            keys << r.value(1).toInt();
            // Each copy carries both typed fields.
            EXPECT_EQ(r.value(2).toString() + QLatin1Char('/') + r.value(3).toString(), QStringLiteral("Course/Safety"));
        }
        EXPECT_EQ(staff, c.stored);
        EXPECT_EQ(keys.size(), staff.size()); // each copy has a key of its own
        if (c.lockedByBob.isEmpty()) {
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
            EXPECT_TRUE(locks().isEmpty());
        } else {
            // Heading and text of message 19, the employee passed over, the text of message 20 and
            // the name of the lock's holder.
            EXPECT_EQ(lastBox(), MessageHeading(19) + MessageText(19) + QLatin1Char(' ') + c.lockedByBob + MessageText(20) + QStringLiteral(" BOB"));
            // The other user's lock stays; those the screen took for the stored employees are
            // gone.
            EXPECT_EQ(locks(), QStringList{QStringLiteral("frmTstNotes|") + c.lockedByBob + QStringLiteral("|BOB")});
        }
        // Browsing the current employee again, with one audit line per stored employee.
        EXPECT_EQ(f.Label3->text(), MessageText(21));
        EXPECT_FALSE(f.GlobalInsertPending());
        EXPECT_EQ(f.qrySkl->state(), dsBrowse);
        EXPECT_EQ(rightsState(), 1);
        delete form.data();
    }
    // The three cases store 1 + 2 + 1 rows, so at least 4 audit lines.
    EXPECT_GE(auditLines().size(), 4);
}

// The user stops a global insert on its progress window: nothing is stored, no lock is left,
// and the screen is back on the current employee.
TEST_P(BaseHRTest, CancellingAGlobalInsertOnItsProgressWindowStoresNothing)
{
    emp().execute(QStringLiteral("DELETE FROM Skills WHERE IKey >= 100"));
    ScopedGlobalUpChooser chooser([](QWidget *, GlobalUpChoice &choice) {
        choice.staffNos = {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")};
        return true;
    });
    TfrmTstNotes &f = open(QStringLiteral("frmTstNotes"), kNotesSql, true);
    f.cmdGlobalUp->click();
    ASSERT_EQ(f.qrySkl->state(), dsInsert);
    f.edtNote->enterText(QStringLiteral("Course"));
    // The progress window lets events through while it runs: the user's click lands then.
    bool clicked = false;
    // Queued before the click on Save, which does not return until the insert is over. The timer
    // fires when the progress window first processes events.
    QTimer::singleShot(0, &f, [&clicked] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *stop = w->findChild<QPushButton *>(QStringLiteral("cmdCancelInsert")); stop && stop->isVisible()) {
                // Reached for a visible button alone, so a hidden one of the same name is not
                // pressed.
                testsupport::click(stop);
                clicked = true;
            }
    });
    f.cmdSave->click();
    // If the button was not found, nothing was cancelled and the checks below would test the wrong
    // thing.
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(f.LastGlobalInsert.cancelled);
    // Nothing at all is stored, including copies for employees handled before the click.
    EXPECT_EQ(emp().scalar(QStringLiteral("SELECT count(*) FROM Skills WHERE IKey >= 100")).toInt(), 0);
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_EQ(f.Label3->text(), MessageText(21));
    EXPECT_FALSE(f.GlobalInsertPending());
    EXPECT_EQ(f.qrySkl->state(), dsBrowse);
}

TEST_P(BaseHRTest, AGlobalInsertCancelledOrWithoutEmployeesStartsNothing)
{
    // false is a cancelled choice and stays silent. true is a confirmed choice without employees
    // and shows message 515. Neither starts an insert.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        dialogs->clear();
        ScopedGlobalUpChooser chooser([ok](QWidget *, GlobalUpChoice &) { return ok; });
        TfrmTstNotes &f = open(QStringLiteral("frmTstNotes"), kNotesSql, true);
        f.cmdGlobalUp->click();
        EXPECT_EQ(f.qrySkl->state(), dsBrowse);
        EXPECT_NE(f.Label3->text(), MessageText(558));
        EXPECT_FALSE(f.GlobalInsertPending());
        EXPECT_EQ(lastBox(), ok ? MessageHeading(515) + MessageText(515) : QString());
        delete form.data();
    }
}

TEST_P(BaseHRTest, BatchEntryStoresOneRowPerTypedStaffNumberAsTheListSpellsIt)
{
    TfrmTstNotes &f = open();
    f.cmdBatchEntry->show(); // as a site's screen customisation shows it: hidden in every design
    testsupport::click(f.cmdBatchEntry);
    ASSERT_TRUE(f.BatchEntryMode);
    // Batch entry starts with the current employee filled in, and the navigator gives way to the
    // typed number.
    EXPECT_EQ(f.edtCurSel->text(), QStringLiteral("E1"));
    EXPECT_EQ(f.edtCurPostName->text(), QStringLiteral("Mr Adams"));
    EXPECT_TRUE(f.navEmpDetails->isHidden());
    // "e1" is accepted and stored as E1, "X9" is unknown, "e2" is refused in that spelling and
    // "E2" is then accepted.
    const struct
    {
        const char *typed;
        const char *storedAs; // null: refused with 27
    } entries[] = {{"e1", "E1"}, {"X9", nullptr}, {"e2", nullptr}, {"E2", "E2"}};
    for (const auto &e : entries) {
        SCOPED_TRACE(e.typed);
        dialogs->clear();
        // Counted before the save, so that a refused entry can be shown to add nothing.
        const int before = emp().scalar(QStringLiteral("SELECT count(*) FROM Skills")).toInt();
        f.edtCurSel->setText(QString::fromLatin1(e.typed));
        f.edtNote->enterText(QStringLiteral("Batch"));
        f.cmdSave->click();
        if (e.storedAs) {
            // Exactly one batch row under the number as the employee list spells it, not as it was
            // typed.
            EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
            EXPECT_EQ(emp().scalar(QStringLiteral("SELECT count(*) FROM Skills WHERE StaffNo = :s AND Skill = 'Batch'"),
                                   {{QStringLiteral("s"), QString::fromLatin1(e.storedAs)}})
                          .toInt(),
                      1);
        } else {
            EXPECT_EQ(lastBox(), MessageHeading(27) + MessageText(27));
            EXPECT_EQ(emp().scalar(QStringLiteral("SELECT count(*) FROM Skills")).toInt(), before);
        }
        // A refused entry leaves its row open and a stored one is followed by a new row, so typing
        // can go on either way.
        EXPECT_EQ(f.qrySkl->state(), dsInsert); // ready for the next one
    }
    // A typed number is looked up as a value, never as SQL.
    testsupport::focusIn(f.edtCurSel);
    f.edtCurSel->setText(QStringLiteral("x' or '1'='1"));
    // Leaving the field is what looks the number up.
    testsupport::leave(f.edtCurSel);
    // Taken as a plain value the text matches no employee, so no name is shown.
    EXPECT_TRUE(f.edtCurPostName->text().isEmpty());
    // One Cancel ends both the open row and the mode: the navigator is back and the number field
    // is hidden.
    f.cmdCancel->click();
    EXPECT_FALSE(f.BatchEntryMode);
    EXPECT_FALSE(f.navEmpDetails->isHidden());
    EXPECT_TRUE(f.edtCurSel->isHidden());
    EXPECT_EQ(f.qrySkl->state(), dsBrowse);
    EXPECT_TRUE(locks().isEmpty());
}

// --- Extension hooks ----------------------------------------------------------------------------

// A site hook as a test double: writes each property it is given and each call to the log;
// FutureFunction fails while `failures` is above 0.
class RecordingHook : public AutomationObject
{
public:
    // Both pointers refer to variables of the test, which must live longer than the hooks made
    // from them.
    RecordingHook(QStringList *log, int *failures)
    {
        // Each property becomes a line such as "StaffNo=E1", so the log also shows the order in
        // which they were set.
        for (const char *name : {"StaffNo", "IniFile", "IKey", "TableName", "Group", "FormName"})
            members().setter(QLatin1String(name), [log, name](const QVariant &v) { *log << QLatin1String(name) + QLatin1Char('=') + v.toString(); });
        // Logged before the failure is decided, so calls that fail are counted as well.
        members().method("FutureFunction", [log, failures] {
            *log << QStringLiteral("FutureFunction");
            if (*failures > 0) {
                --*failures;
                throw std::runtime_error("hook failed");
            }
        });
    }
};

TEST_P(BaseHRTest, HooksRunAroundTheButtonsAsGlobalIniSays)
{
    QStringList log;
    int failures = 0;
    // Captures the two variables above by reference; they are declared first and so outlive it.
    automation::ScopedFactory factory(QStringLiteral("Test.Hook"), [&] { return std::make_shared<RecordingHook>(&log, &failures); });
    IniFile global(GlobalIniFileName());
    // Builds keys such as "frmTstNotes.cmdEdit.Before": screen, button and what is set.
    const auto set = [&global](const char *key, const char *value) {
        global.writeString(QStringLiteral("FutureDlls"), QStringLiteral("frmTstNotes.") + QLatin1String(key), QLatin1String(value));
    };
    // The expected log of one hook call: the six properties in this order, then the function. IKey
    // is 1 because the screen stands on E1's first note.
    const QStringList editCall{QStringLiteral("StaffNo=E1"), QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("IKey=1"),
                               QStringLiteral("TableName=qryEmpSkl"), QStringLiteral("Group="), QStringLiteral("FormName=frmTstNotes"),
                               QStringLiteral("FutureFunction")};

    // Before and after an edit, each with the values of its moment.
    set("cmdEdit.Before", "1");
    set("cmdEdit.After", "1");
    set("cmdEdit.dll", "Test.Hook");
    TfrmTstNotes &f = open();
    f.cmdEdit->click();
    // The same seven lines twice, once before and once after the edit started, since the row is
    // the same at both moments.
    EXPECT_EQ(log, editCall + editCall);
    f.cmdCancel->click();

    // Enabled without an object: nothing is called.
    log.clear();
    set("cmdCancel.Before", "1");
    f.cmdEdit->click();
    // Edit still has its hooks and has just filled the log; it is cleared again so that what
    // follows can come from Cancel alone.
    log.clear();
    f.cmdCancel->click();
    EXPECT_TRUE(log.isEmpty());

    // A failing hook is tried once more with IKey 0, and the user never hears of it.
    log.clear();
    // The first two calls fail. The hook before the edit uses up both, on its first try and on the
    // retry, and the one after the edit succeeds: 3 calls.
    failures = 2;
    dialogs->clear();
    f.cmdEdit->click();
    EXPECT_EQ(log.count(QStringLiteral("FutureFunction")), 3); // before: failed, failed again; after: done
    EXPECT_TRUE(log.contains(QStringLiteral("IKey=0")));
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    // The edit went ahead although its hook failed twice.
    EXPECT_EQ(f.FormState(), 8);
    f.cmdCancel->click();

    // "Override" without "Before": the button does nothing at all.
    log.clear();
    set("cmdAdd.Override", "1");
    set("cmdAdd.dll", "Test.Hook");
    f.cmdAdd->click();
    // The settings were written after the screen was opened and still apply, so they are read at
    // the click.
    EXPECT_EQ(f.qrySkl->state(), dsBrowse);
    EXPECT_TRUE(log.isEmpty());
    // Removes the hooks, since the file could be read again by other screens.
    global.eraseSection(QStringLiteral("FutureDlls"));
}

// --- Table and field rights -----------------------------------------------------------------------

class BaseHRRightsTest : public BaseHRTest
{
protected:
    void SetUp() override
    {
        BaseHRTest::SetUp();
        // After the base SetUp(), which adds ANN. Rights are granted to the code S1, and she gets
        // them through it.
        testsupport::setSecurityCode(centralGlobal(), QStringLiteral("ANN"), QStringLiteral("S1"));
    }
    void tableRights(const QString &rights)
    {
        // Clears what the case before granted. An empty string then grants nothing, which is the
        // case of a table without an entry.
        centralGlobal().execute(QStringLiteral("delete from tSecTbl"));
        if (!rights.isEmpty())
            testsupport::grantTableRights(centralGlobal(), QStringLiteral("S1"), QStringLiteral("SKILLS"), rights);
    }
    void fieldRights(const char *field, const char *rights)
    {
        // Adds to the rights of one column; the table's own rights are set separately through
        // tableRights().
        testsupport::grantFieldRights(centralGlobal(), QStringLiteral("S1"), QStringLiteral("Skills"), QString::fromLatin1(field),
                                      QString::fromLatin1(rights));
    }
};

TEST_P(BaseHRRightsTest, TableRightsShapeTheRecordButtonsAsWritten)
{
    // Hidden and disabled are separate: "Read Only" hides Add without disabling it, while "Update
    // Only" leaves it visible but disabled. Without an entry, or with a text that is not
    // recognised, everything is offered.
    const struct
    {
        const char *rights;
        bool add, addEnabled, edit, remove, globalUp;
    } cases[] = {
        {"", true, true, true, true, true},
        {"Full", true, true, true, true, true},
        {"Read Only", false, true, false, false, false},
        {"READ ONLY", true, true, true, true, true}, // compared exactly: not recognised
        {"Update Only", true, false, true, false, false},
        {"Data Entry", true, true, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights);
        tableRights(QString::fromLatin1(c.rights));
        // The screen offers the global insert, so a hidden button here comes from the rights.
        TfrmTstNotes &f = open(QStringLiteral("frmTstNotes"), kNotesSql, true);
        EXPECT_EQ(!f.cmdAdd->isHidden(), c.add);
        EXPECT_EQ(!f.cmdEdit->isHidden(), c.edit);
        EXPECT_EQ(!f.cmdDelete->isHidden(), c.remove);
        EXPECT_EQ(!f.cmdGlobalUp->isHidden(), c.globalUp);
        if (c.edit) {
            // Later state changes never enable an Add the rights disabled.
            f.cmdEdit->click();
            f.cmdCancel->click();
        }
        // Read after the edit and the cancel, which both set the buttons anew.
        EXPECT_EQ(f.cmdAdd->isEnabled(), c.addEnabled);
        delete form.data();
    }
    // Barred: message 903 and the screen closes.
    tableRights(QStringLiteral("None"));
    // Emptied so that the box checked below belongs to this opening.
    dialogs->clear();
    open();
    QApplication::processEvents();
    // processEvents() does not deliver deferred deletes on its own here, so they are sent
    // explicitly before looking at the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    EXPECT_EQ(lastBox(), MessageText(903));
}

TEST_P(BaseHRRightsTest, FieldRightsHideOrFreezeFieldsAndTheirColumns)
{
    // Allows add and edit on the table, so what is refused below comes from the field rights.
    tableRights(QStringLiteral("Data Entry"));
    // Written in small letters, while the column is Competency: field names are matched without
    // regard to case.
    fieldRights("competency", "None");
    fieldRights("Skill", "Read Only");
    TfrmTstNotes &f = open();
    EXPECT_TRUE(f.edtKind->isHidden());
    // The label goes with its field, so no caption is left standing alone.
    EXPECT_TRUE(f.lblKind->isHidden());
    EXPECT_EQ(f.qrySkl->findField(QStringLiteral("Competency")), nullptr); // neither fetched nor written
    ASSERT_NE(f.qrySkl->findField(QStringLiteral("Skill")), nullptr);
    // The key column stays although no right names it; without it the row could not be found again
    // for the update.
    ASSERT_NE(f.qrySkl->findField(QStringLiteral("IKey")), nullptr);
    EXPECT_EQ(f.qrySkl->fieldByName(QStringLiteral("Skill")).asString(), QStringLiteral("Note 1"));
    f.cmdEdit->click();
    EXPECT_FALSE(f.edtNote->isEnabled()); // read-only stays so in edit
    // Sets the field in code, past the disabled control, to show that the write itself leaves the
    // column out.
    f.qrySkl->fieldByName(QStringLiteral("Skill")).setAsString(QStringLiteral("Changed"));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).first(), QStringLiteral("1=Note 1")); // read, never written
    f.cmdAdd->click();
    f.qrySkl->fieldByName(QStringLiteral("Skill")).setAsString(QStringLiteral("New"));
    f.cmdSave->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << lastBox().toStdString();
    EXPECT_EQ(notes(QStringLiteral("E1")).size(), 3);
    // The entry ends right after the "=", so Skill was left empty in the new row.
    EXPECT_TRUE(notes(QStringLiteral("E1")).last().endsWith(QLatin1Char('='))); // the new row without the read-only note
}

// Works on statement texts alone and needs no database, so it is a plain TEST that runs once and
// not per driver.
TEST(TableRights, StatementsWithoutTheirClausesStayAsTheyWere)
{
    // The right is keyed in small letters while the column list has ANote; the two must still
    // meet.
    const QMap<QString, QString> rights{{QStringLiteral("anote"), QStringLiteral("None")}};
    const QStringList columns{QStringLiteral("StaffNo"), QStringLiteral("ANote")};
    const RestrictedStatements noFrom = RestrictStatements(QStringLiteral("TstNotes"), columns, rights, {QStringLiteral("IKey")},
                                                           QStringLiteral("select 1"), QStringLiteral("update TstNotes set A = :A where IKey = :OLD_IKey"), QString());
    EXPECT_FALSE(noFrom.ok);
    // On failure the statement comes back as it was given, next to the error text.
    EXPECT_EQ(noFrom.select, QStringLiteral("select 1"));
    EXPECT_TRUE(noFrom.error.contains(QStringLiteral("\"From\" clause was not found")));
    // Here the select is complete and the update has no Where clause, so the second statement
    // alone causes the refusal.
    const RestrictedStatements noWhere = RestrictStatements(QStringLiteral("TstNotes"), columns, rights, {}, QStringLiteral("select * from TstNotes"),
                                                            QStringLiteral("update TstNotes set A = :A"), QString());
    EXPECT_FALSE(noWhere.ok);
    EXPECT_TRUE(noWhere.error.contains(QStringLiteral("\"Where\" clause was not found")));
    const RestrictedStatements fine = RestrictStatements(QStringLiteral("TstNotes"), columns, rights, {QStringLiteral("IKey")},
                                                         QStringLiteral("select * from TstNotes where StaffNo = :EmpNo"),
                                                         QStringLiteral("update TstNotes set A = :A where IKey = :OLD_IKey"), QString());
    ASSERT_TRUE(fine.ok);
    // The key IKey is put in front although the columns do not list it, StaffNo stays and ANote is
    // dropped. The text from "from" onwards is taken over unchanged.
    EXPECT_EQ(fine.select, QStringLiteral("Select TstNotes.IKey,TstNotes.StaffNo  from TstNotes where StaffNo = :EmpNo"));
    // The set list is built anew from the same columns, so the old "A = :A" is gone, while the
    // Where clause with the old key value is kept.
    EXPECT_EQ(fine.modify, QStringLiteral("Update TstNotes set IKey = :IKey,StaffNo = :StaffNo  where IKey = :OLD_IKey"));
}

// Each fixture needs its own line: the rights suite derives from BaseHRTest but does not repeat
// its tests.
INSTANTIATE_TEST_SUITE_P(Drivers, BaseHRTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
INSTANTIATE_TEST_SUITE_P(Drivers, BaseHRRightsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
