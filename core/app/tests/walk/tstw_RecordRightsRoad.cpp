// The table and field rights, mandatory fields and archive of the employee record screens in
// the running program on a new site, as the security administration and the set-ups leave
// them.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBEdit.h"
#include "DbTestEnv.h"
#include "ModalWindows.h"
#include "forms/fArchive.h"
#include "forms/fCmpCre.h"
#include "forms/fCmpDry.h"
#include "forms/fEvtCar.h"
#include "forms/fEmpAbs.h"
#include "forms/fEmpRecPages.h"
#include "forms/fEmpTPl.h"
#include "uMandatory.h"
#include "uMessages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>
#include <QRadioButton>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

// The fixture adds nothing to WalkRoad. Having a type of its own gives these tests their own suite
// name, and the instantiation at the end of the file supplies its parameter through that name.
class RecordRightsRoad : public WalkRoad
{
};

// Counts through the employee database connection, so it suits tables such as Bank, Notes and
// Career; the dictionary's own tables are queried through vezozaDb() instead. The name is joined
// into the SQL as it stands, so callers pass a plain table name.
int rows(const QString &table)
{
    return dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// One program run goes through all five rights in turn. The rights are given before the page is
// opened and the page is closed at the end of a pass, so each pass looks at a newly opened page.
TEST_P(RecordRightsRoad, TableRightsOnARecordPageTakeItsButtonsOrTheScreenAway)
{
    // Each step up the table gives one thing more or trades one: Update Only has Edit without Add,
    // Data Entry has both, and Delete comes with Full alone. When opens is false the other three
    // flags are not read, because there is no page to look at.
    const struct
    {
        const char *rights;
        bool opens, add, edit, remove;
    } cases[] = {
        {"None", false, false, false, false},
        {"Read Only", true, false, false, false},
        {"Update Only", true, false, true, false},
        {"Data Entry", true, true, true, false},
        {"Full", true, true, true, true},
    };
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        expectNoBox("employee");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.rights);
            giveRights({{QStringLiteral("BANK"), QLatin1String(c.rights)}});
            auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
            // A refused screen has two signs, no page and exactly one box with message 903. The
            // box is cleared here, or the next pass would find it when it expects none.
            if (!c.opens) {
                EXPECT_EQ(page, nullptr);
                ASSERT_EQ(dialogs->boxes().size(), 1);
                EXPECT_EQ(dialogs->boxes().first().text, MessageText(903));
                dialogs->clear();
                continue;
            }
            ASSERT_NE(page, nullptr);
            expectNoBox(c.rights);
            // Add must be both present and enabled. Edit and Delete are checked only for being
            // present, because this test stores no bank row and so there is nothing for them to
            // act on.
            EXPECT_EQ(!takenAway(page->cmdAdd) && page->cmdAdd->isEnabled(), c.add);
            EXPECT_EQ(!takenAway(page->cmdEdit), c.edit);
            EXPECT_EQ(!takenAway(page->cmdDelete), c.remove);
            page->parentWidget()->close();
        }
    });
}

// The same new row is saved twice: first with only the branch typed, which must be refused, then
// with the bank name added, which must store it.
TEST_P(RecordRightsRoad, AMandatoryFieldOfARecordPageIsAskedForBeforeTheRowIsStored)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        // The Mandatory Fields set-up offers the page's table and marks its bank name.
        Database &setup = vezozaDb();
        const QStringList tables = mandatory::TableEntries(setup);
        // The entry is matched by its ending, so text in front of the title does not matter.
        // TableName then turns the whole entry into the table name that Fields and Save take.
        const auto entry = std::find_if(tables.begin(), tables.end(), [](const QString &t) { return t.endsWith(QLatin1String("Employee Bank Details")); });
        ASSERT_NE(entry, tables.end()) << tables.join(QLatin1Char('|')).toStdString();
        const QString table = mandatory::TableName(setup, *entry);
        QList<mandatory::Field> fields = mandatory::Fields(setup, table);
        // The loop sets the flag on ANAME and clears it on every other field. The bank name is
        // then the one mandatory field, so the single box expected after the first save can only
        // be about it.
        for (mandatory::Field &f : fields)
            f.mandatory = f.fieldName.compare(QLatin1String("ANAME"), Qt::CaseInsensitive) == 0;
        ASSERT_EQ(mandatory::Save(setup, table, fields), fields.size());
        expectNoBox("set-up");

        auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
        ASSERT_NE(page, nullptr);
        // Qt gives a widget the keyboard focus only in the active window, so the page's window is
        // activated before setFocus is called on its boxes.
        QApplication::setActiveWindow(page->window());
        page->cmdAdd->click();
        auto *branch = qobject_cast<DBEdit *>(page->FieldControl(QStringLiteral("ABRANCH")));
        ASSERT_NE(branch, nullptr);
        branch->setFocus();
        QTest::keyClicks(branch, QStringLiteral("Main Street"));
        page->cmdSave->click();
        // The box names the field by its title, "Bank Name", and not by its column, ANAME. The
        // count of 0 shows that the check came before the write.
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Bank Name ") + MessageText(91));
        EXPECT_EQ(rows(QStringLiteral("Bank")), 0);
        dialogs->clear();

        // Add is not clicked again: the refused row is still being entered and keeps its branch.
        // The second save therefore completes that row, and the count goes from 0 to 1 rather than
        // to 2.
        auto *name = qobject_cast<DBEdit *>(page->FieldControl(QStringLiteral("ANAME")));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Bank of Ireland"));
        page->cmdSave->click();
        expectNoBox("second save");
        EXPECT_EQ(rows(QStringLiteral("Bank")), 1);
        page->parentWidget()->close();
    });
}

TEST_P(RecordRightsRoad, TheArchiveOfARecordPageMovesItsOldRowsAway)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        auto *page = runScreen<TfrmEmpRecPage>(form, 850, QStringLiteral("frmEmpNot"));
        ASSERT_NE(page, nullptr);
        // Two notes, an old one and a recent one, typed into the page's date and note.
        QApplication::setActiveWindow(page->window());
        // The two dates lie on either side of the cut-off of 1 January 2020 used below. The note
        // of 1 March 2019 moves and the one of 1 March 2024 stays, so Notes goes from 2 rows to 1
        // and ANotes ends with 1.
        for (const QDate &date : {QDate(2019, 3, 1), QDate(2024, 3, 1)}) {
            page->cmdAdd->click();
            typeField(page, "DDATE", date);
            typeField(page, "MNOTES", QStringLiteral("Note"));
            page->cmdSave->click();
            expectNoBox("note");
        }
        ASSERT_EQ(rows(QStringLiteral("Notes")), 2);
        // The screen customisation shows the archive button; the rows before 2020 go.
        page->spnArchive->show();
        // The answer to the dialog is arranged before the button is clicked, because a modal
        // dialog holds up the click that opens it until it is closed.
        testsupport::whenModal([](QWidget *w) {
            auto *d = qobject_cast<TfrmArchive *>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->edtDateField->text(), QStringLiteral("Date"));
            d->rbArchive->click();
            typeDate(d->dtpDate, QDate(2020, 1, 1));
            d->cmdOK->click();
        });
        page->spnArchive->click();
        expectNoBox("archive");
        EXPECT_EQ(rows(QStringLiteral("Notes")), 1);
        EXPECT_EQ(rows(QStringLiteral("ANotes")), 1);
        // The archive table must also have its own row in the dictionary's Tables, and just one.
        // The name is compared in upper case so that its stored spelling does not matter.
        EXPECT_EQ(vezozaDb().scalar(QStringLiteral("select count(*) from Tables where upper(TableName) = 'ANOTES'")).toInt(), 1);
        // The open page must show the result without being reopened: its own query is down to the
        // one note that stayed.
        EXPECT_EQ(page->RecordQuery()->recordCount(), 1);
        page->parentWidget()->close();
    });
}

// Employee Details opened again after the security administration changed the user's rights.
TfrmEmpDts *reopenDetails(TfrmMainForm &form, TfrmEmpDts *details)
{
    // Events are processed after the close so that the old screen is finished with before the new
    // one opens. The pointer passed in must not be used afterwards; callers replace it with the
    // returned one and check that for null.
    details->parentWidget()->close();
    QApplication::processEvents();
    return runScreen<TfrmEmpDts>(form, 590, QStringLiteral("frmEmpDts"));
}

TEST_P(RecordRightsRoad, AReadOnlyFieldOfTheEmployeeRecordIsShownButNeverWritten)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        // User 1 typed while the user may still write it.
        QApplication::setActiveWindow(f->window());
        testsupport::click(f->cmdEdit);
        typeField(f, "User1", QStringLiteral("Kept"));
        testsupport::click(f->cmdSave);
        // The new value is offered for User 1's pick list; the default answer adds it.
        for (const auto &box : dialogs->boxes())
            EXPECT_EQ(box.text, MessageText(658));
        dialogs->clear();
        ASSERT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select User1 from Master where StaffNo = 'E1'")).toString(), QStringLiteral("Kept"));
        // The table right allows adding and editing but not deleting, and the field right narrows
        // User1 alone to reading. Both are needed: the record must be editable while one of its
        // columns is not.
        giveRights({{QStringLiteral("MASTER"), QStringLiteral("Data Entry")}},
                   {{QStringLiteral("MASTER"), QStringLiteral("User1"), QStringLiteral("Read Only")}});
        f = reopenDetails(form, f);
        ASSERT_NE(f, nullptr);
        expectNoBox("reopened");
        Query &list = dmEmpDts->qryEmpDts;
        ASSERT_EQ(list.recordCount(), 1);
        EXPECT_EQ(list.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
        // Read Only still lets the value be read, so the query must return "Kept" and not an empty
        // field.
        EXPECT_EQ(list.fieldByName(QStringLiteral("User1")).asString(), QStringLiteral("Kept"));
        EXPECT_FALSE(takenAway(f->cmdAdd));
        EXPECT_TRUE(f->cmdAdd->isEnabled());
        EXPECT_TRUE(takenAway(f->cmdDelete));
        EXPECT_FALSE(f->edtUser1->isEnabled());

        // An edit stores what the user may write and leaves the read-only column alone.
        QApplication::setActiveWindow(f->window());
        f->cmdEdit->click();
        ASSERT_EQ(list.state(), dsEdit) << boxTexts().join(QLatin1Char('|')).toStdString();
        // The box is checked a second time because going into edit mode is the point at which a
        // screen's boxes become writable; this one must stay disabled.
        EXPECT_FALSE(f->edtUser1->isEnabled());
        f->edtSurname->setFocus();
        f->edtSurname->selectAll();
        QTest::keyClicks(f->edtSurname, QStringLiteral("Walsh"));
        // A click on the read-only box does not take the focus: nothing the user types reaches it.
        revealControl(f->edtUser1);
        QTest::mouseClick(f->edtUser1, Qt::LeftButton);
        EXPECT_FALSE(f->edtUser1->hasFocus());
        EXPECT_EQ(f->edtUser1->text(), QStringLiteral("Kept"));
        f->cmdSave->click();
        expectNoBox("save");
        // The two reads belong together. The new surname proves that the save reached the row;
        // without it, an unchanged User1 would also be found after a save that wrote nothing.
        EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select Surname from Master where StaffNo = 'E1'")).toString(), QStringLiteral("Walsh"));
        EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select User1 from Master where StaffNo = 'E1'")).toString(), QStringLiteral("Kept"));
        f->parentWidget()->close();
    });
}

TEST_P(RecordRightsRoad, CopyGoesWithAddWhenTheRightsTakeAddAway)
{
    // Copy starts a new row, so it follows the right to add and not the right to edit: Update Only
    // can change a record but must not copy one.
    const struct
    {
        const char *rights;
        bool copyUsable;
    } cases[] = {{"Read Only", false}, {"Update Only", false}, {"Data Entry", true}};
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.rights);
            giveRights({{QStringLiteral("MASTER"), QLatin1String(c.rights)}});
            // The variable f is carried from pass to pass: each pass closes the screen the one
            // before it opened, and the last one is closed after the loop.
            f = reopenDetails(form, f);
            ASSERT_NE(f, nullptr);
            expectNoBox(c.rights);
            EXPECT_EQ(!takenAway(f->cmdCopy) && f->cmdCopy->isEnabled(), c.copyUsable);
            if (c.copyUsable)
                continue;
            // The user's click on the button, where it still shows, starts nothing.
            if (f->cmdCopy->isVisibleTo(f->window()))
                QTest::mouseClick(f->cmdCopy, Qt::LeftButton);
            // Three signs that no copy was begun: the query is still browsing, Save cannot be
            // used, and Master still holds the one employee.
            EXPECT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
            EXPECT_TRUE(takenAway(f->cmdSave) || !f->cmdSave->isEnabled());
            EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master")).toInt(), 1);
            dialogs->clear();
        }
        f->parentWidget()->close();
    });
}

TEST_P(RecordRightsRoad, ScheduleGoesWhenAFieldTheChartWouldShowIsHiddenFromTheUser)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        // The screen type cannot be deduced from the arguments, so the calls name it through
        // operator(). A screen that fails to open returns false, the same as a missing button, and
        // the failure added there is what tells the two apart when false is the expected answer.
        const auto scheduleShown = [&]<class Screen>(const char *item, const QString &table, const QString &field, bool fieldHidden) {
            QList<QStringList> fields;
            if (fieldHidden)
                fields << QStringList{table, field, QStringLiteral("None")};
            giveRights({{table, QStringLiteral("Data Entry")}}, fields);
            choose(form, item);
            auto *screen = openedChild<Screen>(form);
            if (!screen) {
                ADD_FAILURE() << item << " did not open";
                return false;
            }
            expectNoBox(item);
            const bool shown = !takenAway(screen->cmdSched);
            screen->parentWidget()->close();
            QApplication::processEvents();
            return shown;
        };
        // The pass without a field right comes first and shows that Data Entry on the table leaves
        // Schedule in place. When the button is gone in the second pass, the hidden field is the
        // only difference.
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(hidden ? "field hidden" : "no field right");
            EXPECT_EQ((scheduleShown.operator()<TfrmEmpAbs>("mnuAbsence", QStringLiteral("ABSENCE"), QStringLiteral("ACategory"), hidden)),
                      !hidden);
            EXPECT_EQ((scheduleShown.operator()<TfrmEmpTPl>("mnuTrainingPlanner", QStringLiteral("TEMPTPL"), QStringLiteral("ACOURSE"),
                                                            hidden)),
                      !hidden);
        }
    });
}

// Copies the texts out of the box, in its order, so that they can still be checked once the wizard
// that owns the box has closed.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST_P(RecordRightsRoad, TheDiaryAndCareerEventSetUpsOfferTheRecordPagesAndTheirDates)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        // The diary reminder wizard: the skills page, then its dates.
        QStringList sections, dates;
        auto *diary = runScreen<TfrmCmpDry>(form, 378, QStringLiteral("frmCmpDry"));
        ASSERT_NE(diary, nullptr);
        // The lists are filled while the wizard is up and checked after the click on Add has
        // returned. The section is chosen before the next page is read, because the dates offered
        // there belong to that section. The wizard is closed without being finished.
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmDryWiz *>(w);
            ASSERT_NE(wizard, nullptr);
            wizard->cmdNext->click();
            sections = itemsOf(wizard->cboSection);
            choose(wizard->cboSection, QStringLiteral("Employee Skills"));
            wizard->cmdNext->click();
            dates = itemsOf(wizard->cboField);
            wizard->close();
        });
        diary->cmdAdd->click();
        EXPECT_TRUE(sections.contains(QStringLiteral("Employee Skills"))) << sections.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sections.contains(QStringLiteral("Employee Bank Details")));
        EXPECT_TRUE(dates.contains(QStringLiteral("Expiry Date"))) << dates.join(QLatin1Char('|')).toStdString();
        diary->parentWidget()->close();
        dialogs->clear();

        // The career-event wizard: the same tables, their fields and dates.
        QStringList tables, fields, careerDates;
        auto *career = runScreen<TfrmCmpCre>(form, 374, QStringLiteral("frmCmpCre"));
        ASSERT_NE(career, nullptr);
        // The same walk as in the diary wizard with one page more: the choice of rbField comes
        // between the table and the page that offers both its fields and its dates.
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmCreWiz *>(w);
            ASSERT_NE(wizard, nullptr);
            wizard->cmdNext->click();
            tables = itemsOf(wizard->cboTable);
            choose(wizard->cboTable, QStringLiteral("Employee Skills"));
            wizard->cmdNext->click();
            wizard->rbField->click();
            wizard->cmdNext->click();
            fields = itemsOf(wizard->cboField);
            careerDates = itemsOf(wizard->cboDateField);
            wizard->close();
        });
        career->cmdAdd->click();
        EXPECT_TRUE(tables.contains(QStringLiteral("Employee Skills"))) << tables.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(fields.contains(QStringLiteral("Competency"))) << fields.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(careerDates.contains(QStringLiteral("Expiry Date"))) << careerDates.join(QLatin1Char('|')).toStdString();
        career->parentWidget()->close();
        dialogs->clear();
    });
}

TEST_P(RecordRightsRoad, TheCareerEventPromptRefusesAnEmptyEventType)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        // A career event for a change of a skill's competency, set up through its wizard.
        auto *career = runScreen<TfrmCmpCre>(form, 374, QStringLiteral("frmCmpCre"));
        ASSERT_NE(career, nullptr);
        // Each choice is made on the page that the click before it brought up, and before the next
        // click. A page added to the wizard or taken from it would shift all the later choices.
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmCreWiz *>(w);
            ASSERT_NE(wizard, nullptr);
            wizard->cmdNext->click();
            choose(wizard->cboTable, QStringLiteral("Employee Skills"));
            wizard->cmdNext->click();
            wizard->rbField->click();
            wizard->cmdNext->click();
            choose(wizard->cboField, QStringLiteral("Competency"));
            wizard->cmdNext->click();
            wizard->cmdNext->click(); // Finish
        });
        career->cmdAdd->click();
        expectNoBox("career set-up");
        career->parentWidget()->close();

        auto *skills = runScreen<TfrmEmpRecPage>(form, 650, QStringLiteral("frmEmpSkl"));
        ASSERT_NE(skills, nullptr);
        QApplication::setActiveWindow(skills->window());
        skills->cmdAdd->click();
        auto *competency = qobject_cast<DBEdit *>(skills->FieldControl(QStringLiteral("Competency")));
        ASSERT_NE(competency, nullptr);
        competency->setFocus();
        QTest::keyClicks(competency, QStringLiteral("Novice"));
        // The skill is first stored as "Novice" with no box and no prompt arranged for. The event
        // is about a change, so there must be a stored value for "Expert" to differ from.
        skills->cmdSave->click();
        expectNoBox("skill");
        // The competency changes: the prompt proposes a career event.
        skills->cmdEdit->click();
        competency->setFocus();
        competency->selectAll();
        QTest::keyClicks(competency, QStringLiteral("Expert"));
        // The prompt exists only while the Save click below is running, so what it did is noted in
        // these variables and checked afterwards.
        bool stayedOpen = false, focused = false;
        QStringList boxes;
        testsupport::whenModal([&](QWidget *w) {
            auto *prompt = qobject_cast<TfrmEvtCar *>(w);
            ASSERT_NE(prompt, nullptr);
            EXPECT_NE(prompt->popEvent, nullptr);
            EXPECT_NE(prompt->cmdHelp, nullptr);
            prompt->edtEvent->clear();
            prompt->cmdOK->click();
            boxes = boxTexts();
            stayedOpen = prompt->isVisible();
            focused = prompt->focusWidget() == prompt->edtEvent;
            // The second OK has to be accepted for the prompt to close and the Save click to
            // return, so the event type is typed into the same box that was just refused as empty.
            QTest::keyClicks(prompt->edtEvent, QStringLiteral("Promotion"));
            prompt->cmdOK->click();
        });
        skills->cmdSave->click();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Kestrum: ") + MessageHeading(192) + MessageText(192)});
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        dialogs->clear();
        EXPECT_EQ(rows(QStringLiteral("Skills")), 1);
        // The stored event is the one typed after the refusal. The single Career row shows that
        // the refused OK wrote nothing, and the single Skills row that the edit changed the skill
        // and did not add another.
        EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select AEvent from Career where StaffNo = 'E1'")).toString(), QStringLiteral("Promotion"));
        EXPECT_EQ(rows(QStringLiteral("Career")), 1);
        skills->parentWidget()->close();
    });
}

// Runs every test of the suite once for each database kind in kindVector(), with KindName
// supplying the name of each run. A test added to this suite with TEST_P is included without any
// change here.
INSTANTIATE_TEST_SUITE_P(Drivers, RecordRightsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
