/*
 * Tests moving dated rows between a live table and its archive table, from the naming rules up to
 * the archive button on a page. The fixture registers TstNotes with a date field, fills it with
 * three rows around 1 May 2024 and puts a scripted function in place of the archive dialog. That
 * function notes what it was asked in requests and answers from choices, so a test queues its
 * choice before it clicks. The results are then read straight from both tables, from the
 * registration in TABLES and from the page's own query.
 */
#include "UnityId.h"
#include "PageScreenSite.h"

#include "ScriptedDialogService.h"
#include "uArchive.h"
#include "ModalWindows.h"
#include "forms/fArchive.h"
#include "UserInput.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QDateTime>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

TEST(ArchiveRules, NamesReplacementsAndDialogOptions)
{
    // The archive name is an A in front of the table name, cut to eight characters: AAbsence just
    // fits, while AEmpTraining becomes AEmpTrai.
    EXPECT_EQ(ArchiveTableName(QStringLiteral("Absence")), QStringLiteral("AAbsence"));
    EXPECT_EQ(ArchiveTableName(QStringLiteral("EmpTraining")), QStringLiteral("AEmpTrai"));
    // The name is matched as a whole word and without regard to case, also in front of a dot.
    // TstNotesOld merely begins with the name and has to stay as it is.
    const struct
    {
        const char *sql, *expected;
    } cases[] = {
        {"SELECT * FROM TstNotes WHERE StaffNo = :EmpNo", "SELECT * FROM ATstNote WHERE StaffNo = :EmpNo"},
        {"select * from tstnotes t where t.x = 1", "select * from ATstNote t where t.x = 1"},
        {"select * from TstNotesOld join TstNotes on 1=1", "select * from TstNotesOld join ATstNote on 1=1"},
        {"select TstNotes.IKey from TstNotes", "select ATstNote.IKey from ATstNote"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReplaceTableName(QString::fromLatin1(c.sql), QStringLiteral("TstNotes"), QStringLiteral("ATstNote")),
                  QString::fromLatin1(c.expected));
    // The first argument says whether an archive exists, the second whether it is being shown.
    // With no archive there is nothing to retrieve or look at; while it is shown, the one option
    // left is to toggle back.
    const ArchiveDialogOptions first = ArchiveOptionsFor(false, false);
    EXPECT_TRUE(first.archiveEnabled);
    EXPECT_FALSE(first.retrieveEnabled || first.toggleEnabled);
    const ArchiveDialogOptions later = ArchiveOptionsFor(true, false);
    EXPECT_TRUE(later.archiveEnabled && later.retrieveEnabled && later.toggleEnabled && !later.toggleSelected);
    const ArchiveDialogOptions shown = ArchiveOptionsFor(true, true);
    EXPECT_FALSE(shown.archiveEnabled || shown.retrieveEnabled);
    EXPECT_TRUE(shown.toggleEnabled && shown.toggleSelected);
}

class ArchiveTest : public PageScreenTest
{
protected:
    void SetUp() override
    {
        PageScreenTest::SetUp();
        dmDts->OpenEmployeeList(QString());
        // This row ties the page's dataset qryTstNot to the table TstNotes and names DDate as the
        // date that is compared with the cut-off.
        testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TABLES"),
                                         {{QStringLiteral("TABLENAME"), QStringLiteral("TstNotes")},
                                          {QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("Notes")},
                                          {QStringLiteral("DATASET"), QStringLiteral("qryTstNot")},
                                          {QStringLiteral("DATEFIELD"), QStringLiteral("DDate")}});
        int key = 1;
        // Keys 1 to 3 get 30 April, 1 May and 2 May, and the note text is the row's own date, so a
        // list of notes tells which rows a table holds.
        for (const QDate &d : {may1.addDays(-1), may1, may1.addDays(1)})
            testsupport::TestSite::insertRow(emp(), QStringLiteral("TstNotes"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key++},
                                              {QStringLiteral("ANote"), d.toString(Qt::ISODate)},
                                              {QStringLiteral("DDate"), QDateTime(d, QTime(0, 0))}});
        // ArchiveDialog returns a reference to a function shared by all the pages, so assigning to
        // it changes what the archive button opens.
        TfrmBaseHR::ArchiveDialog() = [this](QWidget *, const ArchiveDialogRequest &request, ArchiveChoice &choice) {
            requests << request;
            // With no choice queued the answer is false and choice stays untouched, as if the
            // dialog had been given up.
            if (choices.isEmpty())
                return false;
            choice = choices.takeFirst();
            return true;
        };
    }
    void TearDown() override
    {
        // The scripted function holds a pointer to this fixture and would outlive it, so the real
        // dialog goes back before the fixture is destroyed.
        TfrmBaseHR::ArchiveDialog() = &TfrmBaseHR::RunArchiveDialog;
        PageScreenTest::TearDown();
    }
    QStringList notesIn(const QString &table)
    {
        QStringList out;
        // Ordering by key makes the list comparable as a whole. The table has to exist, so a test
        // that expects no archive asks tableExists instead.
        for (const QVariantList &r : emp().select(QStringLiteral("select ANote from ") + table + QStringLiteral(" order by IKey")).rows)
            out << r.value(0).toString();
        return out;
    }
    // The page with its archive button shown, as a site's screen customisation shows it (it
    // is hidden in every screen's design).
    TfrmTstPage &notes()
    {
        TfrmTstPage &f = open(QStringLiteral("frmTstNotes"), QStringLiteral("qryTstNot"));
        f.spnArchive->show();
        return f;
    }
    ArchiveTableInfo info() { return ArchiveTableOf(vezoza(), QStringLiteral("qryTstNot")); }
    const QDate may1{2024, 5, 1};
    const QString apr30{QStringLiteral("2024-04-30")}, may1s{QStringLiteral("2024-05-01")}, may2{QStringLiteral("2024-05-02")};
    QList<ArchiveDialogRequest> requests;
    QList<ArchiveChoice> choices;
};

TEST_P(ArchiveTest, ArchivingMovesRowsBeforeTheDateAndRetrievingThoseAfterIt)
{
    TfrmTstPage &f = notes();
    // The cut-off is exclusive: with 1 May chosen, just the row of 30 April moves.
    choices << ArchiveChoice{ArchiveChoice::Archive, may1};
    testsupport::click(f.spnArchive);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, QStringLiteral("Archive Test Page"));
    EXPECT_FALSE(requests[0].options.retrieveEnabled); // no archive yet
    EXPECT_EQ(notesIn(QStringLiteral("ATstNote")), QStringList{apr30});
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")), (QStringList{may1s, may2}));
    // The page's query shows the two remaining rows without a refresh by the test.
    EXPECT_EQ(f.qryPage->recordCount(), 2);
    // The first run also registers the archive in TABLES, with a display name built from the live
    // table's and the same date field.
    const ResultSet reg = vezoza().select(QStringLiteral("select AType, TableDisplayName, AllowQuery, DateField from TABLES where TableName = 'ATstNote'"));
    ASSERT_EQ(reg.rows.size(), 1);
    EXPECT_EQ(reg.rows[0].value(0).toString(), QStringLiteral("Employee"));
    EXPECT_EQ(reg.rows[0].value(1).toString(), QStringLiteral("Archive of Notes"));
    EXPECT_EQ(reg.rows[0].value(2).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(reg.rows[0].value(3).toString(), QStringLiteral("DDate"));

    // Later runs reuse the archive and its registration.
    choices << ArchiveChoice{ArchiveChoice::Archive, may1.addDays(2)};
    // A cut-off of 3 May lies after both remaining rows, so the live table is emptied into the
    // archive.
    testsupport::click(f.spnArchive);
    EXPECT_TRUE(requests[1].options.retrieveEnabled);
    EXPECT_EQ(notesIn(QStringLiteral("ATstNote")), (QStringList{apr30, may1s, may2}));
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select count(*) from TABLES where TableName = 'ATstNote'")).toInt(), 1);

    // Rows dated on the chosen date stay where they are.
    choices << ArchiveChoice{ArchiveChoice::Retrieve, may1};
    // Retrieving mirrors archiving: rows later than 1 May return, which is the one of 2 May.
    testsupport::click(f.spnArchive);
    EXPECT_EQ(notesIn(QStringLiteral("ATstNote")), (QStringList{apr30, may1s}));
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")), QStringList{may2});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(ArchiveTest, TheArchiveDialogAsksWhatTheScreenAllows)
{
    // Puts the real dialog back in place of the scripted one that SetUp installed.
    TfrmBaseHR::ArchiveDialog() = &TfrmBaseHR::RunArchiveDialog;
    TfrmTstPage &f = notes();
    // Starts as true so that the check after the click fails if the dialog never appeared.
    bool retrieveOffered = true;
    // The handler has to be in place before the click, because the click does not return until the
    // modal dialog is closed.
    testsupport::whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfrmArchive *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Archive Test Page"));
        retrieveOffered = dialog->rbRetrieve->isEnabled();
        dialog->rbArchive->setChecked(true);
        // The cut-off date typed whole over today's, as a user types it.
        dialog->dtpDate->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog->dtpDate, may1.toString(QStringLiteral("dd/MM/yyyy")));
        testsupport::leave(dialog->dtpDate);
        EXPECT_EQ(dialog->dtpDate->date(), may1);
        dialog->cmdOK->click();
    });
    testsupport::click(f.spnArchive);
    EXPECT_FALSE(retrieveOffered) << "nothing is archived yet";
    EXPECT_EQ(notesIn(QStringLiteral("ATstNote")), QStringList{apr30});
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")), (QStringList{may1s, may2}));

    testsupport::whenModal([](QWidget *w) { static_cast<TfrmArchive *>(w)->cmdCancel->click(); });
    testsupport::click(f.spnArchive);
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")), (QStringList{may1s, may2})) << "Cancel archives nothing";
}

TEST_P(ArchiveTest, AFailingDeleteLeavesTheRowsOnlyInTheLiveTable)
{
    // Creates the archive table without moving anything, so that it can be queried after the
    // failure.
    PrepareArchive(emp(), vezoza(), info());
    // The cut-off of 6 May takes in all three rows. The function passed last throws during the
    // move, and the error has to reach the caller with no copies left in the archive.
    EXPECT_THROW(ArchiveRows(emp(), info(), may1.addDays(5), [] { throw DbError(QStringLiteral("delete refused")); }), DbError);
    EXPECT_TRUE(notesIn(QStringLiteral("ATstNote")).isEmpty());
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")).size(), 3);
}

TEST_P(ArchiveTest, AnArchiveRegisteredForAnotherTableIsRefused)
{
    // TstNoteX and TstNotes both shorten to ATstNote, so two live tables can claim one archive
    // name. PARENTTABLE tells whose archive it is, and a mismatch must stop the run before rows of
    // two tables are mixed.
    testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TABLES"),
                                     {{QStringLiteral("TABLENAME"), QStringLiteral("ATstNote")},
                                      {QStringLiteral("TABLEDISPLAYNAME"), QStringLiteral("Archive of Other")},
                                      {QStringLiteral("PARENTTABLE"), QStringLiteral("TstNoteX")}});
    TfrmTstPage &f = notes();
    choices << ArchiveChoice{ArchiveChoice::Archive, may1};
    testsupport::click(f.spnArchive);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes()[0].text.contains(MessageText(89)));
    EXPECT_TRUE(dialogs->boxes()[0].text.contains(QStringLiteral("TstNoteX")));
    EXPECT_EQ(notesIn(QStringLiteral("TstNotes")).size(), 3);
    // The refusal comes before the archive table is created, not just before rows are moved.
    EXPECT_FALSE(emp().tableExists(QStringLiteral("ATstNote")));
}

TEST_P(ArchiveTest, TheArchiveViewAllowsOnlyLookingTogglingAndLeaving)
{
    TfrmTstPage &f = notes();
    // Two choices for two clicks: the first makes an archive with one row, the second switches the
    // page to it.
    choices << ArchiveChoice{ArchiveChoice::Archive, may1} << ArchiveChoice{ArchiveChoice::Toggle, {}};
    testsupport::click(f.spnArchive);
    testsupport::click(f.spnArchive);
    EXPECT_TRUE(f.ArchiveViewOn);
    EXPECT_TRUE(f.qryPage->sql().contains(QStringLiteral("ATstNote")));
    EXPECT_EQ(f.qryPage->recordCount(), 1);
    EXPECT_EQ(f.qryPage->fieldByName(QStringLiteral("ANote")).asString(), apr30);
    // These would change a record or move to another employee, so they are off while archived rows
    // are shown. The archive button stays on as the way back.
    for (QWidget *w : std::initializer_list<QWidget *>{f.cmdAdd, f.cmdEdit, f.cmdDelete, f.navEmpDetails})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.spnArchive->isEnabled());
    EXPECT_TRUE(f.cmdExit->isEnabled());

    choices << ArchiveChoice{ArchiveChoice::Toggle, {}};
    testsupport::click(f.spnArchive);
    // The request describes the page as it was when the button was clicked, so the option still
    // reads as selected although the view is off by now.
    EXPECT_TRUE(requests.last().options.toggleSelected);
    EXPECT_FALSE(f.ArchiveViewOn);
    EXPECT_FALSE(f.qryPage->sql().contains(QStringLiteral("ATstNote")));
    EXPECT_EQ(f.qryPage->recordCount(), 2);
    EXPECT_TRUE(f.cmdAdd->isEnabled());
    EXPECT_TRUE(f.cmdEdit->isEnabled());

    // Closing while the archive is shown leaves the query on the live table.
    choices << ArchiveChoice{ArchiveChoice::Toggle, {}};
    testsupport::click(f.spnArchive);
    Query *query = f.qryPage;
    const QString live = QStringLiteral("SELECT * FROM TstNotes WHERE StaffNo = :EmpNo ORDER BY DDate DESC");
    // Without a parent the query is not destroyed with the form, so its SQL can be read after the
    // close.
    query->setParent(nullptr); // the query outlives the screen here
    f.close();
    // Lets work that the close has queued run before the SQL is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(query->sql(), live);
    // Nothing owns the query since its parent was cleared, so the test deletes it.
    delete query;
}

TEST_P(ArchiveTest, WithoutADateFieldTheArchiveDoesNothing)
{
    // The table stays registered but has no date to compare with a cut-off, so the button does not
    // even open the dialog and the queued choice is never taken.
    vezoza().execute(QStringLiteral("update TABLES set DateField = NULL where TableName = 'TstNotes'"));
    TfrmTstPage &f = notes();
    choices << ArchiveChoice{ArchiveChoice::Archive, may1};
    testsupport::click(f.spnArchive);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(emp().tableExists(QStringLiteral("ATstNote")));
}

// Runs the fixture's tests once for each database kind that kindVector returns; KindName supplies
// the ending of the test names.
INSTANTIATE_TEST_SUITE_P(Drivers, ArchiveTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
