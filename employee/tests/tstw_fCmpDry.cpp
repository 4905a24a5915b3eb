/*
 * Drives the diary event setup screen and its four-page wizard against a real test database, once
 * for each database kind in the driver list. The fixture prepares the data modules, a stand-alone
 * main window and lookup rows, and `open()` builds the screen through its menu registration.
 * Because a modal wizard blocks the click that opens it, each test first arms `whenModalOf` with
 * the answers, then clicks. Afterwards it reads the stored events and locks back with separate
 * queries, so the checks see the database and not just the screen.
 */
#include "UnityId.h"
#include "forms/fCmpDry.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of type T shown from now on.
template <class T>
void whenModalOf(std::function<void(T *)> act)
{
    // The function is held by a shared pointer so that it can schedule itself again. Inside, it
    // keeps only a weak reference to itself, since a strong one would form a cycle and never be
    // freed. Between attempts the pending timer is what keeps it alive.
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    *attempt = [act, tries, weak = std::weak_ptr<std::function<void()>>(attempt)] {
        // A modal window of another type fails the cast and counts as not found, so polling goes
        // on until a T is on top.
        if (auto *modal = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(modal);
            return;
        }
        // Gives up without a failure after 1000 attempts 5 ms apart, about five seconds. A test
        // that must know the action ran has to check something the action sets.
        if (++*tries < 1000)
            if (auto self = weak.lock())
                QTimer::singleShot(5, [self] { (*self)(); });
    };
    // The zero delay only queues the first attempt. It runs once an event loop turns, normally the
    // modal window's own, so this must be called before the click that opens the window.
    QTimer::singleShot(0, [attempt] { (*attempt)(); });
}

// Fixture for the setup screen. The data modules must outlive the screen, and `hr()` is usable
// only between SetUp and TearDown because it reads through `dm`.
class DiarySetupTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}};
    }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        // The object names are set on the window, its state component and the status bar label
        // before a screen is opened, so code that searches by name can find them.
        window.setObjectName(QStringLiteral("frmMainForm"));
        (new TzqSetStatesUi(&window))->setObjectName(QStringLiteral("zqSetStates"));
        auto *panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
        testsupport::TestSite::insertRow(hr(), QStringLiteral("TABLES"),
                                         {{QStringLiteral("TABLENAME"), QStringLiteral("EMPSKL")},
                                          {QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("Skills")},
                                          {QStringLiteral("DATASET"), QStringLiteral("qryEmpSkl")},
                                          {QStringLiteral("ATYPE"), QStringLiteral("Employee")}});
        testsupport::TestSite::insertRow(hr(), QStringLiteral("TABLES"),
                                         {{QStringLiteral("TABLENAME"), QStringLiteral("EMPEDU")},
                                          {QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("Education")},
                                          {QStringLiteral("DATASET"), QStringLiteral("qryEmpEdu")},
                                          {QStringLiteral("ATYPE"), QStringLiteral("Employee")}});
        // Three captions for EMPSKL get the keys 9000, 9001 and 9002. Two are of type D and one of
        // type A, which lets a test show that the wizard offers only the date fields.
        int key = 9000;
        for (const auto &[caption, field, type] : {std::tuple{"Expiry Date", "ExpiryDate", "D"}, std::tuple{"Skill", "ASkill", "A"},
                                                   std::tuple{"Date Gained", "DGained", "D"}})
            testsupport::TestSite::insertRow(hr(), QStringLiteral("LABEL"),
                                             {{QStringLiteral("AFIELD"), key++}, {QStringLiteral("CAPTION"), QLatin1String(caption)},
                                              {QStringLiteral("TABLENAME"), QStringLiteral("EMPSKL")},
                                              {QStringLiteral("FIELDNAME"), QLatin1String(field)}, {QStringLiteral("ATYPE"), QLatin1String(type)}});
        // Tests count the message boxes from zero, so those shown during preparation are dropped.
        dialogs->clear();
    }

    void TearDown() override
    {
        // The screen goes before the data modules. If it was never opened or is already destroyed,
        // the guarded pointer is null and the delete does nothing.
        delete screen.data();
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    Database &hr() { return dm->dbsGlobalHR; }

    // The screen as the main window's menu row builds it.
    TfrmCmpDry &open()
    {
        // Registrations are shared static state. Clearing before and after keeps other screens out
        // of the lookup and leaves nothing behind for later tests.
        TfrmMainForm::ClearRegistrations();
        RegisterDiaryReminderSetup();
        const auto registered = TfrmMainForm::RegisteredScreen(378);
        EXPECT_EQ(registered.first, QStringLiteral("frmCmpDry"));
        screen = qobject_cast<TfrmCmpDry *>(registered.second());
        TfrmMainForm::ClearRegistrations();
        screen->show();
        QApplication::processEvents();
        return *screen;
    }

    QStringList events()
    {
        // Each row becomes one string of six cells joined by "|", and a null shows as an empty
        // cell. The ordering keeps comparisons of whole lists stable.
        QStringList rows;
        for (const QVariantList &r :
             hr().select(QStringLiteral("select ADataset, AFieldName, ASection, ADescription, ADetails, LTrigger from t_EvtDry "
                                        "order by ADataset, AFieldName"))
                 .rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Stores an event directly in the table, bypassing the wizard. Dataset and field are fixed, so
    // a second event for the same pair clashes with it.
    void insertEvent(const QString &details)
    {
        testsupport::TestSite::insertRow(hr(), QStringLiteral("t_EvtDry"),
                                         {{QStringLiteral("ADataset"), QStringLiteral("qryEmpSkl")},
                                          {QStringLiteral("AFieldName"), QStringLiteral("ExpiryDate")},
                                          {QStringLiteral("ASection"), QStringLiteral("Skills")},
                                          {QStringLiteral("ADescription"), QStringLiteral("Expiry Date")},
                                          {QStringLiteral("ADetails"), details}, {QStringLiteral("LTrigger"), QStringLiteral("TRUE")}});
    }

    int locks() { return hr().select(QStringLiteral("select count(*) from TLock")).rows.first().value(0).toInt(); }

    // Walks the wizard through: the Skills table, the expiry date, the details and trigger.
    static void answerWizard(const QString &details, bool trigger)
    {
        // The values are captured by copy because this method returns before the wizard opens. The
        // Next clicks lead from page 0 to section, field and details, and the last one, then
        // captioned Finish, stores the event.
        whenModalOf<TfrmDryWiz>([=](TfrmDryWiz *w) {
            w->cmdNext->click();
            w->cboSection->setCurrentIndex(w->cboSection->findText(QStringLiteral("Skills")));
            w->cmdNext->click();
            w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Expiry Date")));
            w->cmdNext->click();
            w->edtDetails->enterText(details);
            w->cbxTrigger->enterChecked(trigger);
            w->cmdNext->click();
            EXPECT_EQ(w->cmdNext->text(), QStringLiteral("Finish"));
            w->cmdNext->click();
        });
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    QMainWindow window;
    // Becomes null by itself when the screen is destroyed elsewhere.
    QPointer<TfrmCmpDry> screen;
};

TEST_P(DiarySetupTest, AddWalksTheWizardAndStoresTheEventOnFinish)
{
    TfrmCmpDry &f = open();
    int datesListed = -1;
    QStringList refusals;
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        EXPECT_FALSE(w->cmdBack->isEnabled());
        // Leaves the opening page for page 1, where the section is chosen.
        w->cmdNext->click();
        // No section, then no date field: the wizard stays on its page.
        w->cmdNext->click();
        EXPECT_EQ(w->pgcWizard->currentIndex(), 1);
        w->cboSection->setCurrentIndex(w->cboSection->findText(QStringLiteral("Skills")));
        w->cmdNext->click();
        // Read before a field is picked: of the three Skills captions, only Expiry Date and Date
        // Gained should be listed.
        datesListed = w->cboField->count();
        w->cmdNext->click();
        EXPECT_EQ(w->pgcWizard->currentIndex(), 2);
        // The texts are copied here so that the final check covers just the two refusals, in the
        // order they were shown.
        for (const auto &box : dialogs->boxes())
            refusals << box.text;
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Expiry Date")));
        // The details are filled in while the field page is still current. Next, Back and Next
        // then follow, so the stored row also proves that going back loses no input and that the
        // caption Finish turns back into Next.
        w->edtDetails->enterText(QStringLiteral("Renew the certificate"));
        w->cbxTrigger->enterChecked(false);
        w->cmdNext->click();
        w->cmdBack->click();
        EXPECT_EQ(w->cmdNext->text(), QStringLiteral("Next >"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    EXPECT_EQ(refusals, (QStringList{MessageText(221), MessageText(222)}));
    EXPECT_EQ(datesListed, 2);
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Skills|Expiry Date|Renew the certificate|FALSE")});
    EXPECT_EQ(dm->qryEvtDiary.recordCount(), 1);
}

TEST_P(DiarySetupTest, ARefusedInsertShowsMessage154AndLeavesTheTableUnchanged)
{
    // The existing row has the same dataset and field that the wizard will choose, which makes the
    // database refuse the insert.
    insertEvent(QStringLiteral("Theirs"));
    TfrmCmpDry &f = open();
    answerWizard(QStringLiteral("Mine"), true);
    f.cmdAdd->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(154));
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Skills|Expiry Date|Theirs|TRUE")});
    // The refused row must not stay in the query's pending updates, or a later save would try it
    // again.
    EXPECT_FALSE(dm->qryEvtDiary.updatesPending());
}

TEST_P(DiarySetupTest, EditOpensOnItsTableAndFieldWritesOnFinishAndAlwaysUnlocks)
{
    insertEvent(QStringLiteral("Old"));
    TfrmCmpDry &f = open();
    QString table, field;
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        // Read on the opening page, before any click, so it shows what the wizard preselected from
        // the edited row.
        table = w->cboSection->currentText();
        w->cmdNext->click();
        w->cmdNext->click();
        field = w->cboField->currentText();
        w->edtDetails->enterText(QStringLiteral("New"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(table, QStringLiteral("Skills"));
    EXPECT_EQ(field, QStringLiteral("Expiry Date"));
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Skills|Expiry Date|New|TRUE")});
    EXPECT_EQ(locks(), 0);

    // Cancel answered No keeps the wizard; Yes leaves the row as it was.
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        w->cmdNext->click();
        w->cmdNext->click();
        w->edtDetails->enterText(QStringLiteral("Dropped"));
        // The answer has to be queued before Cancel is clicked, because the scripted dialog takes
        // it during the click.
        dialogs->enqueue(int(DialogService::No));
        w->cmdCancel->click();
        EXPECT_TRUE(w->isVisible());
        dialogs->enqueue(int(DialogService::Yes));
        w->cmdCancel->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Skills|Expiry Date|New|TRUE")});
    EXPECT_EQ(locks(), 0);

    // A failed write: another user removed the row meanwhile and took its key again under
    // another field, so the update finds nothing to change or clashes; the lock still goes.
    hr().execute(QStringLiteral("delete from t_EvtDry"));
    // Only three columns are filled, so the expected string has empty cells for section,
    // description and trigger.
    testsupport::TestSite::insertRow(hr(), QStringLiteral("t_EvtDry"),
                                     {{QStringLiteral("ADataset"), QStringLiteral("qryEmpSkl")},
                                      {QStringLiteral("AFieldName"), QStringLiteral("DGained")},
                                      {QStringLiteral("ADetails"), QStringLiteral("Theirs")}});
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        w->cmdNext->click();
        w->cmdNext->click();
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Date Gained")));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(locks(), 0);
    EXPECT_FALSE(dm->qryEvtDiary.updatesPending());
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|DGained|||Theirs|")});
}

TEST_P(DiarySetupTest, ARowLockedByAnotherUserIsNotEdited)
{
    insertEvent(QStringLiteral("Old"));
    TfrmCmpDry &f = open();
    // Takes the lock under the screen's own LockID for BOB, so that the edit by ANNE finds it
    // held.
    ASSERT_TRUE(LockGlobalRecord(QStringLiteral("qryEmpSkl"), f.LockID, QStringLiteral("BOB")));
    f.cmdEdit->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    // The one lock left is BOB's: a refused edit neither adds a lock nor removes his.
    EXPECT_EQ(locks(), 1);
}

TEST_P(DiarySetupTest, TheWizardShowsEveryControlReadably)
{
    dm->qryEvtDiary.open();
    // The wizard is given a query with a row being inserted, which is cancelled at the end so that
    // nothing is stored.
    dm->qryEvtDiary.insert();
    TfrmDryWiz wizard(dm->qryEvtDiary);
    wizard.show();
    // The pages are switched directly, as Next would refuse to leave the empty section page. The
    // page number is printed with a failure.
    for (int page = 0; page < 4; ++page) {
        wizard.pgcWizard->setCurrentIndex(page);
        EXPECT_EQ(testsupport::unusableControls(&wizard), QStringList()) << page;
    }
    dm->qryEvtDiary.cancel();
}

INSTANTIATE_TEST_SUITE_P(Drivers, DiarySetupTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

}} // namespace
