/*
 * Clicks through the diary and career event set-up screens and their wizards, then compares the
 * rows in t_EvtDry and t_EvtCar, the message boxes and the locks with what each case expects. The
 * control path runs backwards at first sight: a test first registers a callback for the modal
 * wizard, then clicks Add or Edit, and the callback answers the wizard while that click is still
 * running. Checks after the click therefore see the finished result. Both suites share one fixture
 * with its site copy, main window and scripted dialogs; answers to questions are queued before the
 * click that asks them.
 */
#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/fCmpCre.h"
#include "forms/fCmpDry.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of type T shown from now on.
template <class T>
void whenModalOf(std::function<void(T *)> act)
{
    // The qualified name is needed, as an unqualified call would find this same template and
    // recurse without end. Callers name T themselves because it can't be deduced from a lambda.
    testsupport::whenModalOf<T>(act);
}

// On a copy of the site the first start makes: its dictionary registers the Skills page's
// dataset and fields, which the set-up screens offer.
class DiarySetupTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this check keeps the
        // rest of the preparation from running for a skipped test.
        if (IsSkipped())
            return;
        dm = &modules->global();
        // The current user must differ from BOB, the name the lock test uses for the other user.
        SaveCurrentUserName(QStringLiteral("ANNE"));
        LanguageCode = QStringLiteral("EN");
        MainFormState = 1;
        // Nothing in this fixture passes the window to the screens; it, the zqSetStates object and
        // the pnlSubCount label are given fixed object names instead, so keep those names when
        // changing this set-up.
        window.setObjectName(QStringLiteral("frmMainForm"));
        (new TzqSetStatesUi(&window))->setObjectName(QStringLiteral("zqSetStates"));
        auto *panel = new QLabel(window.statusBar());
        panel->setObjectName(QStringLiteral("pnlSubCount"));
        window.statusBar()->addPermanentWidget(panel);
        // Forgets boxes recorded so far, so that a test can expect exactly one box after its own
        // action.
        dialogs->clear();
    }

    void TearDown() override
    {
        // The screens go before the base class takes down what they work on. A QPointer turns null
        // when its object is deleted elsewhere, and deleting null does nothing, so this also holds
        // for a test that opened one screen or none. The window is a plain member and outlives
        // this method.
        delete screen.data();
        delete careerScreen.data();
        FirstStartSiteTest::TearDown();
    }

    Database &hr() { return dm->dbsGlobalHR; }

    // The screen as the main window's menu row builds it.
    TfrmCmpDry &open()
    {
        // Clearing first means that the entry found under 378 comes from the registration on the
        // next line; clearing again afterwards leaves nothing registered for later tests. The
        // entry is held by value, and its second member is the factory that builds the screen.
        TfrmMainForm::ClearRegistrations();
        RegisterDiaryReminderSetup();
        const auto registered = TfrmMainForm::RegisteredScreen(378);
        EXPECT_EQ(registered.first, QStringLiteral("frmCmpDry"));
        screen = qobject_cast<TfrmCmpDry *>(registered.second());
        TfrmMainForm::ClearRegistrations();
        screen->show();
        // Handles the events that showing the screen has posted before the test clicks on it.
        QApplication::processEvents();
        return *screen;
    }

    QStringList events()
    {
        QStringList rows;
        for (const QVariantList &r :
             hr().select(QStringLiteral("select ADataset, AFieldName, ASection, ADescription, ADetails, LTrigger from t_EvtDry "
                                        "order by ADataset, AFieldName"))
                 .rows) {
            // Each row becomes one text with bars between the cells, and a null cell becomes an
            // empty text. A row with only dataset, field and details reads
            // "qryEmpSkl|LastUsed|||Theirs|". Letter case counts, so TRUE and True are different
            // results.
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    void insertEvent(const QString &details)
    {
        // Writes straight to the table, past the screen and its dataset. Tests that want the row
        // in the list call this before open().
        testsupport::TestSite::insertRow(hr(), QStringLiteral("t_EvtDry"),
                                         {{QStringLiteral("ADataset"), QStringLiteral("qryEmpSkl")},
                                          {QStringLiteral("AFieldName"), QStringLiteral("ExpiryDate")},
                                          {QStringLiteral("ASection"), QStringLiteral("Employee Skills")},
                                          {QStringLiteral("ADescription"), QStringLiteral("Expiry Date")},
                                          {QStringLiteral("ADetails"), details}, {QStringLiteral("LTrigger"), QStringLiteral("TRUE")}});
    }

    // Counts the whole lock table, whoever holds the lock, so 0 means that nobody's lock is left.
    int locks() { return hr().select(QStringLiteral("select count(*) from TLock")).rows.first().value(0).toInt(); }

    // The titles of the list's columns too narrow for their texts, the list shown.
    static QStringList clippedColumns(TfrmBasePgc &f)
    {
        // The list's page has to be in front and its events handled before the widths are
        // measured. A list without rows gives no titles at all, so callers first assert that a row
        // was stored.
        f.pgcDetails->setCurrentWidget(f.tbsBrowse);
        QApplication::processEvents();
        QStringList clipped;
        const QAbstractItemModel *model = f.grdBrowse->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            for (int r = 0; r < model->rowCount() && !f.grdBrowse->isColumnHidden(c); ++r) {
                const QString text = model->data(model->index(r, c)).toString();
                // A text exactly as wide as its column counts as clipped, since the cell has no
                // room left for a margin: 80 pixels of text in an 80 pixel column is reported, in
                // an 81 pixel column it is not. One such text is enough, so the break keeps each
                // title from being listed twice.
                if (f.grdBrowse->fontMetrics().horizontalAdvance(text) >= f.grdBrowse->columnWidth(c)) {
                    clipped << model->headerData(c, Qt::Horizontal).toString();
                    break;
                }
            }
        }
        return clipped;
    }

    // Walks the wizard through: the Skills table, the expiry date, the details and trigger.
    static void answerWizard(const QString &details, bool trigger)
    {
        // This only registers the answers; the wizard appears when the caller clicks Add. The
        // capture is by value because details is a reference, possibly to a temporary, that may be
        // gone by the time the callback runs.
        whenModalOf<TfrmDryWiz>([=](TfrmDryWiz *w) {
            w->cmdNext->click();
            // A caption that isn't in the list gives index -1, which clears the box, and the
            // wizard then refuses to go on instead of storing a wrong table.
            w->cboSection->setCurrentIndex(w->cboSection->findText(QStringLiteral("Employee Skills")));
            w->cmdNext->click();
            w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Expiry Date")));
            w->cmdNext->click();
            w->edtDetails->enterText(details);
            w->cbxTrigger->enterChecked(trigger);
            w->cmdNext->click();
            // The caption shows that the last page has been reached, so the next click stores the
            // event rather than turning a page.
            EXPECT_EQ(w->cmdNext->text(), QStringLiteral("Finish"));
            w->cmdNext->click();
        });
    }

    TdmGlobal *dm = nullptr;
    QMainWindow window;
    QPointer<TfrmCmpDry> screen;
    QPointer<TfrmCmpCre> careerScreen;
};

TEST_P(DiarySetupTest, AddWalksTheWizardAndStoresTheEventOnFinish)
{
    TfrmCmpDry &f = open();
    // Starting at -1 makes the check below fail if the wizard never opened, as the callback would
    // then not have set it. Capturing by reference works here because the callback runs inside the
    // click on Add, while these locals are alive.
    int datesListed = -1;
    QStringList refusals;
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        EXPECT_FALSE(w->cmdBack->isEnabled());
        w->cmdNext->click();
        // No section, then no date field: the wizard stays on its page.
        w->cmdNext->click();
        EXPECT_EQ(w->pgcWizard->currentIndex(), 1);
        w->cboSection->setCurrentIndex(w->cboSection->findText(QStringLiteral("Employee Skills")));
        w->cmdNext->click();
        datesListed = w->cboField->count();
        w->cmdNext->click();
        EXPECT_EQ(w->pgcWizard->currentIndex(), 2);
        // The boxes are copied at this point, after one Next without a section and one without a
        // field, so the list holds just those two refusals in that order: 221, then 222.
        for (const auto &box : dialogs->boxes())
            refusals << box.text;
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Expiry Date")));
        w->edtDetails->enterText(QStringLiteral("Renew the certificate"));
        w->cbxTrigger->enterChecked(false);
        // From page 2 the clicks go to 3, back to 2, on to 3 again and then finish. Going back
        // must turn the Finish caption into Next again, and the answers already given must survive
        // the detour.
        w->cmdNext->click();
        w->cmdBack->click();
        EXPECT_EQ(w->cmdNext->text(), QStringLiteral("Next >"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    EXPECT_EQ(refusals, (QStringList{MessageText(221), MessageText(222)}));
    EXPECT_EQ(datesListed, 2);
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Employee Skills|Expiry Date|Renew the certificate|FALSE")});
    EXPECT_EQ(dm->qryEvtDiary.recordCount(), 1);
}

// Only tables that an employee screen edits are offered: an event on a table no screen saves
// (the employee schemes, the anniversary reminders) would never be raised.
TEST_P(DiarySetupTest, TheWizardOffersOnlyTheTablesOfEmployeeScreens)
{
    TfrmCmpDry &f = open();
    QStringList offered;
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        w->cmdNext->click();
        for (int i = 0; i < w->cboSection->count(); ++i)
            if (!w->cboSection->itemText(i).isEmpty())
                offered << w->cboSection->itemText(i);
        // Cancel asks for confirmation, so the Yes is queued before the click.
        dialogs->enqueue(ScriptedDialogService::Yes);
        w->cmdCancel->click();
    });
    f.cmdAdd->click();
    EXPECT_TRUE(offered.contains(QStringLiteral("Employee Skills")));
    for (const char *unused : {"Employee Schemes", "Anniversary Reminders", "Visitor information"})
        EXPECT_FALSE(offered.contains(QLatin1String(unused))) << unused;
    // An aggregate query returns a row even when nothing matches, with null as its value. A name
    // unknown to TABLES therefore fails here just like one whose dataset is blank.
    for (const QString &name : offered)
        EXPECT_FALSE(hr().scalar(QStringLiteral("select max(DataSet) from TABLES where TableDisplayName = :n"), {{QStringLiteral("n"), name}})
                         .toString()
                         .trimmed()
                         .isEmpty())
            << name.toStdString();
    EXPECT_TRUE(events().isEmpty());
}

TEST_P(DiarySetupTest, ARefusedInsertShowsMessage154AndLeavesTheTableUnchanged)
{
    // This row already has the dataset and field that the wizard is about to choose, so the insert
    // on Finish clashes with it. The differing details, Theirs and Mine, show which of the two was
    // kept.
    insertEvent(QStringLiteral("Theirs"));
    TfrmCmpDry &f = open();
    answerWizard(QStringLiteral("Mine"), true);
    f.cmdAdd->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(154));
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Employee Skills|Expiry Date|Theirs|TRUE")});
    // The refused row must not stay behind in the dataset as a change waiting to be written with a
    // later save.
    EXPECT_FALSE(dm->qryEvtDiary.updatesPending());
}

TEST_P(DiarySetupTest, EditOpensOnItsTableAndFieldWritesOnFinishAndAlwaysUnlocks)
{
    insertEvent(QStringLiteral("Old"));
    TfrmCmpDry &f = open();
    QString table, field;
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        // The table and field are read before anything is chosen, so they show what the wizard
        // took over from the row. Next then passes both pages without a new answer.
        table = w->cboSection->currentText();
        w->cmdNext->click();
        w->cmdNext->click();
        field = w->cboField->currentText();
        w->edtDetails->enterText(QStringLiteral("New"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(table, QStringLiteral("Employee Skills"));
    EXPECT_EQ(field, QStringLiteral("Expiry Date"));
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Employee Skills|Expiry Date|New|TRUE")});
    EXPECT_EQ(locks(), 0);

    // Cancel answered No keeps the wizard; Yes leaves the row as it was.
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        w->cmdNext->click();
        w->cmdNext->click();
        w->edtDetails->enterText(QStringLiteral("Dropped"));
        // The queued answers are used one per question: No for the first Cancel, which must leave
        // the wizard open, and Yes for the second, which closes it.
        dialogs->enqueue(int(DialogService::No));
        w->cmdCancel->click();
        EXPECT_TRUE(w->isVisible());
        dialogs->enqueue(int(DialogService::Yes));
        w->cmdCancel->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|ExpiryDate|Employee Skills|Expiry Date|New|TRUE")});
    EXPECT_EQ(locks(), 0);

    // A failed write: another user removed the row meanwhile and took its key again under
    // another field, so the update finds nothing to change or clashes; the lock still goes.
    hr().execute(QStringLiteral("delete from t_EvtDry"));
    testsupport::TestSite::insertRow(hr(), QStringLiteral("t_EvtDry"),
                                     {{QStringLiteral("ADataset"), QStringLiteral("qryEmpSkl")},
                                      {QStringLiteral("AFieldName"), QStringLiteral("LastUsed")},
                                      {QStringLiteral("ADetails"), QStringLiteral("Theirs")}});
    whenModalOf<TfrmDryWiz>([&](TfrmDryWiz *w) {
        w->cmdNext->click();
        w->cmdNext->click();
        // Last Used is the field of the row just inserted, so the edited row would collide with it
        // if the update were tried as an insert or a change of key.
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Last Used")));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdEdit->click();
    EXPECT_EQ(locks(), 0);
    EXPECT_FALSE(dm->qryEvtDiary.updatesPending());
    EXPECT_EQ(events(), QStringList{QStringLiteral("qryEmpSkl|LastUsed|||Theirs|")});
}

TEST_P(DiarySetupTest, ARowLockedByAnotherUserIsNotEdited)
{
    insertEvent(QStringLiteral("Old"));
    TfrmCmpDry &f = open();
    // LockID comes from the opened screen, so the lock can only be taken after open(). No wizard
    // callback is registered, because the click on Edit must end at the message box.
    ASSERT_TRUE(LockGlobalRecord(QStringLiteral("qryEmpSkl"), f.LockID, QStringLiteral("BOB")));
    f.cmdEdit->click();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, MessageHeading(503) + MessageText(503) + QStringLiteral(" BOB"));
    // The one lock left is BOB's: the refusal neither adds a lock nor removes his.
    EXPECT_EQ(locks(), 1);
}

// An event added to the list first shown empty shows its texts whole.
TEST_P(DiarySetupTest, AnEventAddedToAnEmptyListShowsItsTextsWhole)
{
    TfrmCmpDry &f = open();
    answerWizard(QStringLiteral("Renew the certificate before it runs out"), true);
    f.cmdAdd->click();
    ASSERT_EQ(events().size(), 1);
    EXPECT_EQ(clippedColumns(f), QStringList());
}

TEST_P(DiarySetupTest, TheWizardShowsEveryControlReadably)
{
    // The wizard is built on a dataset that is already inserting, as it is when adding an event.
    // It is shown without being modal, so the loop can turn pages 0 to 3 directly, past the checks
    // behind Next, and the cancel at the end drops the unsaved row.
    dm->qryEvtDiary.open();
    dm->qryEvtDiary.insert();
    TfrmDryWiz wizard(dm->qryEvtDiary);
    wizard.show();
    for (int page = 0; page < 4; ++page) {
        wizard.pgcWizard->setCurrentIndex(page);
        EXPECT_EQ(testsupport::unusableControls(&wizard), QStringList()) << page;
    }
    dm->qryEvtDiary.cancel();
}

// --- Career events -------------------------------------------------------------------------

class CareerSetupTest : public DiarySetupTest
{
protected:
    TfrmCmpCre &openCareer()
    {
        // Works as open() does, for the entry under 374. The screen is kept in careerScreen
        // because the inherited TearDown deletes it through that pointer.
        TfrmMainForm::ClearRegistrations();
        RegisterCareerEventSetup();
        const auto registered = TfrmMainForm::RegisteredScreen(374);
        EXPECT_EQ(registered.first, QStringLiteral("frmCmpCre"));
        careerScreen = qobject_cast<TfrmCmpCre *>(registered.second());
        TfrmMainForm::ClearRegistrations();
        careerScreen->show();
        QApplication::processEvents();
        return *careerScreen;
    }
    QStringList prompts()
    {
        QStringList rows;
        for (const QVariantList &r :
             hr().select(QStringLiteral("select ADataset, AEventFieldName, AEventFieldDesc, ADescription, LTrigger, ADateField "
                                        "from t_EvtCar order by ADataset, AEventFieldName"))
                 .rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    void insertPrompt(const QString &field, const QString &event, const QString &description)
    {
        // The trigger is stored as True, while the wizard writes TRUE. That difference lets a test
        // tell a row the wizard has rewritten from one left as inserted here.
        testsupport::TestSite::insertRow(hr(), QStringLiteral("t_EvtCar"),
                                         {{QStringLiteral("ADataset"), QStringLiteral("qryEmpSkl")},
                                          {QStringLiteral("AEventFieldName"), field},
                                          {QStringLiteral("ASection"), QStringLiteral("Employee Skills")},
                                          {QStringLiteral("AEventFieldDesc"), event},
                                          {QStringLiteral("ADescription"), description},
                                          {QStringLiteral("LTrigger"), QStringLiteral("True")}});
    }
    // Ticks or unticks a field in Define Fields (a tick answers the description asked).
    static void setTicked(TfrmDefFields *d, const QString &caption, bool ticked)
    {
        // Column 0 holds the tick and column 1 the caption. Ticking asks for a description at
        // once, so its answer has to be queued before this call; a caption that isn't found
        // changes nothing.
        for (int row = 0; row < d->grdFields->rowCount(); ++row)
            if (d->grdFields->item(row, 1)->text() == caption)
                d->grdFields->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_P(CareerSetupTest, AddsAFieldChangeAndANewRecordEventWithItsDefinedFields)
{
    // The fields of the Skills page the site's dictionary lets the query tools offer.
    const int queryable = hr().scalar(QStringLiteral("select count(*) from LABEL where upper(TABLENAME) = 'SKILLS' "
                                                     "and upper(ALLOWQUERY) = 'TRUE'")).toInt();
    TfrmCmpCre &f = openCareer();
    whenModalOf<TfrmCreWiz>([&](TfrmCreWiz *w) {
        w->cmdNext->click();
        w->cmdNext->click();
        EXPECT_EQ(dialogs->boxes().last().text, MessageText(630));
        w->cboTable->setCurrentIndex(w->cboTable->findText(QStringLiteral("Employee Skills")));
        w->cmdNext->click();
        w->rbField->setChecked(true);
        w->cmdNext->click();
        EXPECT_EQ(w->cboField->count(), queryable); // the queryable fields only
        EXPECT_TRUE(w->cmdDefine->isHidden());
        w->cmdNext->click();
        EXPECT_EQ(dialogs->boxes().last().text, MessageText(217));
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Skill")));
        w->cboDateField->setCurrentIndex(w->cboDateField->findText(QStringLiteral("Last Used")));
        w->edtDescription->enterText(QStringLiteral("Skill changed"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    whenModalOf<TfrmCreWiz>([&](TfrmCreWiz *w) {
        w->cmdNext->click();
        w->cboTable->setCurrentIndex(w->cboTable->findText(QStringLiteral("Employee Skills")));
        w->cmdNext->click();
        w->rbEvent->setChecked(true);
        w->cmdNext->click();
        EXPECT_EQ(w->lblChoice->text(), MessageText(674));
        w->cboEvent->setCurrentIndex(w->cboEvent->findText(kOnNewRecord));
        // Define Fields opens on top of the running wizard, so its callback is registered inside
        // the wizard's own, just before the click that opens it.
        whenModalOf<TfrmDefFields>([&](TfrmDefFields *d) {
            dialogs->enqueue(QStringLiteral("Level gained"));
            setTicked(d, QStringLiteral("Competency"), true);
            d->cmdOK->click();
        });
        w->cmdDefine->click();
        w->edtDescription->enterText(QStringLiteral("New skill"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    // The new-record event takes two rows: its own, with <<NA>> for the field, and one for
    // Competency, whose description is the text queued in Define Fields. The field change takes
    // one row, naming Skill both as field and as event, and is the only one with a date field.
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("qryEmpSkl|<<NA>>|<<On New Record>>|New skill|TRUE|"),
                                      QStringLiteral("qryEmpSkl|Competency|<<On New Record>>|Level gained|True|"),
                                      QStringLiteral("qryEmpSkl|Skill|Skill|Skill changed|TRUE|LastUsed")}));
    EXPECT_EQ(dialogs->boxes().last().caption, MessageText(787));
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(788));
    // The details page names the date field by the caption it was chosen under.
    testsupport::showTab(f.pgcDetails, f.tbsBrowse);
    const QAbstractItemModel *rows = f.grdBrowse->model();
    for (int r = 0; r < rows->rowCount(); ++r)
        for (int c = 0; c < rows->columnCount(); ++c)
            if (rows->index(r, c).data().toString() == QLatin1String("Skill changed"))
                testsupport::clickRow(f.grdBrowse, rows->index(r, c));
    // The click on the row above makes it the current record, which the assertion confirms before
    // the caption on this page is compared.
    testsupport::showTab(f.pgcDetails, f.tbsEdit);
    ASSERT_EQ(dm->qryEvtCre.fieldByName(QStringLiteral("ADescription")).asString(), QStringLiteral("Skill changed"));
    EXPECT_EQ(f.edtDateCaption->text(), QStringLiteral("Last Used"));
    EXPECT_FALSE(f.edtDateCaption->isHidden());
}

TEST_P(CareerSetupTest, CancelAfterDefineFieldsKeepsTheStoredRowsAndFinishReplacesThem)
{
    insertPrompt(kNoField, kOnNewRecord, QStringLiteral("New skill"));
    insertPrompt(QStringLiteral("Competency"), kOnNewRecord, QStringLiteral("Level gained"));
    const QStringList before = prompts();
    TfrmCmpCre &f = openCareer();
    // The cancelled pass comes first because it must leave both rows in place; the second pass
    // then starts from the same rows and finishes.
    for (const bool finish : {false, true}) {
        // The row is located anew in each pass, since the wizard edits the current record and the
        // first pass may have moved it.
        ASSERT_TRUE(dm->qryEvtCre.locate(QStringLiteral("AEventFieldName"), kNoField));
        bool levelShownTicked = false;
        whenModalOf<TfrmCreWiz>([&](TfrmCreWiz *w) {
            w->cmdNext->click();
            w->cmdNext->click();
            EXPECT_TRUE(w->rbEvent->isChecked());
            w->cmdNext->click();
            whenModalOf<TfrmDefFields>([&](TfrmDefFields *d) {
                for (int row = 0; row < d->grdFields->rowCount(); ++row)
                    if (d->grdFields->item(row, 1)->text() == QStringLiteral("Competency"))
                        levelShownTicked = d->grdFields->item(row, 0)->checkState() == Qt::Checked
                                           && d->grdFields->item(row, 2)->text() == QStringLiteral("Level gained");
                setTicked(d, QStringLiteral("Competency"), false);
                d->cmdOK->click();
            });
            w->cmdDefine->click();
            if (finish) {
                w->cmdNext->click();
                w->cmdNext->click();
            } else {
                dialogs->enqueue(int(DialogService::Yes));
                w->cmdCancel->click();
            }
        });
        f.cmdEdit->click();
        EXPECT_TRUE(levelShownTicked);
        if (!finish) {
            EXPECT_EQ(prompts(), before);
        }
    }
    // Unticking Competency removed its row on Finish. The remaining row shows TRUE where True was
    // inserted, so the wizard wrote it again.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("qryEmpSkl|<<NA>>|<<On New Record>>|New skill|TRUE|")});
    EXPECT_EQ(locks(), 0);
}

TEST_P(CareerSetupTest, DeletingTheNewRecordEventRemovesItsFieldRowsAndAFieldChangeNothingElse)
{
    insertPrompt(kNoField, kOnNewRecord, QStringLiteral("New skill"));
    insertPrompt(QStringLiteral("Competency"), kOnNewRecord, QStringLiteral("Level gained"));
    insertPrompt(QStringLiteral("Skill"), QStringLiteral("Skill"), QStringLiteral("Skill changed"));
    TfrmCmpCre &f = openCareer();
    // The field change goes first: three rows become two, which shows that the new-record event
    // and its Competency row are untouched. Deleting the <<NA>> row then takes both.
    ASSERT_TRUE(dm->qryEvtCre.locate(QStringLiteral("AEventFieldName"), QStringLiteral("Skill")));
    dialogs->enqueue(int(DialogService::Yes));
    f.cmdDelete->click();
    EXPECT_EQ(prompts().size(), 2);
    ASSERT_TRUE(dm->qryEvtCre.locate(QStringLiteral("AEventFieldName"), kNoField));
    dialogs->enqueue(int(DialogService::Yes));
    f.cmdDelete->click();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char(',')).toStdString();
}

TEST_P(CareerSetupTest, ASecondRecordEventOfADatasetIsRefusedWithMessage153)
{
    insertPrompt(kNoField, kOnNewRecord, QStringLiteral("New skill"));
    const QStringList before = prompts();
    TfrmCmpCre &f = openCareer();
    whenModalOf<TfrmCreWiz>([&](TfrmCreWiz *w) {
        w->cmdNext->click();
        w->cboTable->setCurrentIndex(w->cboTable->findText(QStringLiteral("Employee Skills")));
        w->cmdNext->click();
        w->rbEvent->setChecked(true);
        w->cmdNext->click();
        // A different event from the stored one, but for the same dataset, which may hold one
        // record event.
        w->cboEvent->setCurrentIndex(w->cboEvent->findText(kOnDeleteRecord));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    // Stops the test when no box was shown, as last() on an empty list is not allowed.
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    // The comparison ends at the line break, so whatever detail follows the message is left open
    // and may differ between databases.
    EXPECT_TRUE(dialogs->boxes().last().text.startsWith(MessageHeading(153) + MessageText(153) + QLatin1Char('\n')));
    EXPECT_EQ(prompts(), before);
    EXPECT_FALSE(dm->qryEvtCre.updatesPending());
}

// A prompt added to the list first shown empty shows its texts whole.
TEST_P(CareerSetupTest, APromptAddedToAnEmptyListShowsItsTextsWhole)
{
    TfrmCmpCre &f = openCareer();
    whenModalOf<TfrmCreWiz>([&](TfrmCreWiz *w) {
        w->cmdNext->click();
        w->cboTable->setCurrentIndex(w->cboTable->findText(QStringLiteral("Employee Skills")));
        w->cmdNext->click();
        w->rbField->setChecked(true);
        w->cmdNext->click();
        w->cboField->setCurrentIndex(w->cboField->findText(QStringLiteral("Skill")));
        w->edtDescription->enterText(QStringLiteral("The employee's skill changed"));
        w->cmdNext->click();
        w->cmdNext->click();
    });
    f.cmdAdd->click();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(clippedColumns(f), QStringList());
}

TEST_P(CareerSetupTest, TheWizardAndDefineFieldsShowEveryControlReadably)
{
    dm->qryEvtCre.open();
    dm->qryEvtCre.insert();
    TfrmCreWiz wizard(dm->qryEvtCre);
    wizard.show();
    // This wizard has one page more than the diary's, so the loop runs from 0 to 4.
    for (int page = 0; page < 5; ++page) {
        wizard.pgcWizard->setCurrentIndex(page);
        EXPECT_EQ(testsupport::unusableControls(&wizard), QStringList()) << page;
    }
    TfrmDefFields fields;
    // Two fields are offered, but only Competency comes with a description and so starts out
    // ticked; that is why one chosen field is expected below.
    fields.setFields({QStringLiteral("Expiry Date"), QStringLiteral("Competency")}, {{QStringLiteral("Competency"), QStringLiteral("Level gained")}});
    fields.show();
    EXPECT_EQ(testsupport::unusableControls(&fields), QStringList());
    EXPECT_EQ(fields.chosenFields().size(), 1);
    dm->qryEvtCre.cancel();
}

// The parameters belong to a suite and are not inherited with the fixture class, so the career
// tests need their own line here. Each test then runs once for every database kind in the vector.
INSTANTIATE_TEST_SUITE_P(Drivers, CareerSetupTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, DiarySetupTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

}} // namespace
