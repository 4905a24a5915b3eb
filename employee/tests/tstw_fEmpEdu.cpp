/*
 * Tests the education screen, where an employee's establishments are entered together with the
 * qualifications gained there. Two plain tests cover the date format and rights helpers without a
 * database; the others run on a copied site for each database kind. Their fixture prepares user
 * ANN, employees E1 and E2 and the data modules, but leaves the page closed until the test calls
 * open(), so that settings and rights can be written first. Tests then work the page's controls
 * and compare its buttons, the dialog boxes and the stored rows with what is expected.
 */
#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/fEmpEdu.h"

#include "Common.h"
#include "DBNavigator.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fMainForm.h"
#include "forms/uEmployeeTools.h"
#include "uConnections.h"
#include "uEducation.h"
#include "forms/uGlobalUpChoice.h"
#include "uMessages.h"
#include "uSettings.h"
#include "SecurityRights.h"
#include "uUserAdmin.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The dialog type must be named by the caller, as in whenModalOf<TfrmQuals>, because T cannot be
// deduced from a lambda passed as a std::function.
template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    testsupport::whenModalOf<T>(act);
}

// Qt reads lower-case mm as minutes, so the month has to come out as MM whatever case the setting
// uses, while day and year must be lower case.
TEST(EducationDates, FormatsOfAnyCaseBecomeQtFormats)
{
    EXPECT_EQ(education::QtDateFormat(QStringLiteral("DD/MM/YYYY")), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(education::QtDateFormat(QStringLiteral("mm/yyyy")), QStringLiteral("MM/yyyy"));
}

// The two helpers treat case differently. Qualification rights match in any case, so "read only"
// and "UPDATE ONLY" both take effect; establishment rights need the exact spelling "Update Only".
TEST(EducationRights, TableRightsHideTheButtonsTheyRefuse)
{
    const education::QualificationButtons readOnly = education::QualificationRights(QStringLiteral("read only"));
    EXPECT_FALSE(readOnly.add || readOnly.edit || readOnly.remove);
    const education::QualificationButtons update = education::QualificationRights(QStringLiteral("UPDATE ONLY"));
    EXPECT_TRUE(update.edit && !update.add && !update.remove);
    EXPECT_TRUE(education::EstablishmentRights(QStringLiteral("Update Only")).addNeverUsable);
    EXPECT_FALSE(education::EstablishmentRights(QStringLiteral("UPDATE ONLY")).addNeverUsable); // compared exactly
    EXPECT_FALSE(education::EstablishmentRights(QStringLiteral("Data Entry")).remove);
}

class EducationPage : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // Returning from the skipped base SetUp does not stop this one, so the check keeps the
        // rest from running without a site.
        if (IsSkipped())
            return;
        // Ann, a user the administrator added, works on the screen.
        ASSERT_EQ(useradmin::AddUser(central(), QStringLiteral("ANN"), false), QString());
        SaveCurrentUserName(QStringLiteral("ANN"));
        CurrentUser = QStringLiteral("ANN");
        CurrentGroup.clear();
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname) values ('E1', 'Adams')"));
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname) values ('E2', 'Brown')"));
        hst = std::make_unique<TdmEmpHst>();
        dm = std::make_unique<TdmEmpDts>();
        dm->OpenEmployeeList(QString());
        // Registered screens are kept by the main form's class, not by the fixture, so they are
        // cleared before registering and again in TearDown.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
    }
    // Builds the page through the creator function registered under 570, the same route by which
    // the screen is registered for the program. Call it after writing ini settings or rights, as
    // the tests expect the page to reflect them once open. Each call overwrites the pointer, so a
    // test that opens twice must delete the earlier page itself.
    void open()
    {
        page = qobject_cast<TfrmEmpEdu *>(TfrmMainForm::RegisteredScreen(570).second());
        page->resize(1024, 700);
        page->show();
        QApplication::processEvents();
        dialogs->clear();
    }
    void TearDown() override
    {
        // The page is null when a test never opened it or has already deleted it; the delete below
        // copes with null as well. The page must be gone before dm and hst, whose data it shows.
        if (page)
            page->close();
        QApplication::processEvents();
        delete page.data();
        TfrmMainForm::ClearRegistrations();
        dm.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    // Reads one counter from the system database. The column is pasted into the SQL because a
    // column name cannot be bound as a parameter.
    static int systemNumber(const char *column)
    {
        return RequireSystemDatabase(QStringLiteral("Vezoza-VU")).scalar(QStringLiteral("select %1 from SYSNO").arg(QLatin1String(column))).toInt();
    }
    int count(const char *table) { return emp().scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }
    // Adds a qualification through its modal dialog, or cancels it when ok is false. The handler
    // is set up before the click, which returns only once the dialog has closed. The page's Add
    // button for qualifications has to be enabled, so an establishment must be in entry or edit.
    void addQualification(const QString &subject, bool ok)
    {
        whenModalOf<TfrmQuals>([subject, ok](TfrmQuals *dialog) {
            dialog->edtSubject->enterText(subject);
            (ok ? dialog->cmdok : dialog->cmdCancel)->click();
        });
        page->btnAdd->click();
    }
    // A valid date with a null time gives midnight of that day.
    QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime()); }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dm;
    QPointer<TfrmEmpEdu> page;
};

TEST_P(EducationPage, DatesAndNameAreCheckedAndQualificationsKeepTheirEstablishment)
{
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("general"), QStringLiteral("EducationDateFormat"), QStringLiteral("MM/YYYY"));
    // A new establishment takes the next number of the site's counter.
    const int estab = systemNumber("iEstabNo") + 1;
    open();
    EXPECT_EQ(page->dtpFrom->displayFormat(), QStringLiteral("MM/yyyy"));
    EXPECT_EQ(testsupport::unusableControls(page), QStringList());
    // Qualifications cannot be added until an establishment is being entered, which the next click
    // starts.
    EXPECT_FALSE(page->btnAdd->isEnabled());
    page->cmdAdd->click();
    Query &edu = dm->qryEmpEdu;
    EXPECT_EQ(edu.fieldByName(QStringLiteral("IEstabNo")).asInteger(), estab);
    // Both are entered while the establishment is still an unsaved insert. Only the confirmed one
    // may reach the table, hence the count of 1 in Quals after the save.
    addQualification(QStringLiteral("Maths"), true);
    addQualification(QStringLiteral("Dropped"), false);
    edu.fieldByName(QStringLiteral("DFrom")).setValue(at(2001, 9, 1));
    edu.fieldByName(QStringLiteral("DTo")).setValue(at(2001, 8, 31));
    edu.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("Trinity"));
    const struct
    {
        bool endDate;
        const char *name;
        int message;
    } refusals[] = {{true, "Trinity", 523}, {false, "", 524}};
    // Each pass breaks one rule and leaves the other satisfied. The first ends on 31 August 2001,
    // a day before the start on 1 September, and expects message 523; the second has no end date
    // and an empty name and expects 524. A refused save stores nothing and stays in dsInsert, so
    // the same record can be corrected.
    for (const auto &r : refusals) {
        dialogs->clear();
        edu.fieldByName(QStringLiteral("DTo")).setValue(r.endDate ? QVariant(at(2001, 8, 31)) : QVariant());
        edu.fieldByName(QStringLiteral("AName")).setAsString(QLatin1String(r.name));
        page->cmdSave->click();
        ASSERT_EQ(dialogs->boxes().size(), 1) << r.message;
        EXPECT_TRUE(dialogs->boxes().first().text.endsWith(MessageText(r.message)));
        EXPECT_EQ(count("edestab"), 0);
        EXPECT_EQ(edu.state(), dsInsert);
    }
    // The end date is still null from the last refusal, so this save also shows that an
    // establishment without one is accepted.
    edu.fieldByName(QStringLiteral("AName")).setAsString(QStringLiteral("Trinity"));
    page->cmdSave->click();
    EXPECT_EQ(count("edestab"), 1);
    EXPECT_EQ(emp().scalar(QStringLiteral("select IEstabNo from Quals where ASubject = 'Maths'")).toInt(), estab);
    EXPECT_EQ(count("Quals"), 1);

    // Deleting the establishment removes its qualifications.
    dialogs->clear();
    // The Yes answers the delete's confirmation and must be queued before the click.
    dialogs->enqueue(DialogService::Yes);
    page->cmdDelete->click();
    EXPECT_EQ(count("edestab"), 0);
    EXPECT_EQ(count("Quals"), 0);
    EXPECT_EQ(count("TLock"), 0);
}

// In batch entry an establishment and the qualifications added with it belong to the employee
// typed, whoever the screen showed before.
TEST_P(EducationPage, BatchEntryStoresTheQualificationsWithTheEmployeeTyped)
{
    open();
    testsupport::click(page->cmdBatchEntry);
    ASSERT_TRUE(page->BatchEntryMode);
    // The page opens on E1, so starting with E2 and then returning to E1 makes each typed employee
    // differ from the one before.
    for (const char *staffNo : {"E2", "E1"}) {
        SCOPED_TRACE(staffNo);
        testsupport::typeAndLeave(page->edtCurSel, QLatin1String(staffNo));
        // The qualification is added before the establishment has a name or is saved. Its subject
        // carries the staff number, "Maths E2" and then "Maths E1", so the query below can find it
        // alone.
        addQualification(QStringLiteral("Maths ") + QLatin1String(staffNo), true);
        page->edtName->enterText(QStringLiteral("Trinity"));
        testsupport::click(page->cmdSave);
        // The streamed text is evaluated only when the check fails, so last() is not called on an
        // empty list.
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
        // The join needs both the staff number and the establishment number to agree. A
        // qualification stored under the wrong employee would match no establishment of its own
        // and return no row.
        const ResultSet rows = emp().select(QStringLiteral("select e.StaffNo from Quals q, edestab e where q.ASubject = :s "
                                                           "and e.StaffNo = q.StaffNo and e.IEstabNo = q.IEstabNo"),
                                            {{QStringLiteral("s"), QStringLiteral("Maths ") + QLatin1String(staffNo)}});
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.value(0, QStringLiteral("StaffNo")).toString(), QLatin1String(staffNo));
    }
    testsupport::click(page->cmdCancel);
    EXPECT_EQ(count("Quals"), 2);
}

// A global insert copies the establishment alone: no qualification can be started with it,
// where it would be lost.
TEST_P(EducationPage, AGlobalInsertCopiesTheEstablishmentAndTakesNoQualifications)
{
    // Stands in for the employee selection: it picks E1 and E2, and returning true accepts the
    // choice. It must stay in scope while the global insert is started.
    ScopedGlobalUpChooser chooser([](QWidget *, GlobalUpChoice &choice) {
        choice.staffNos = {QStringLiteral("E1"), QStringLiteral("E2")};
        return true;
    });
    open();
    testsupport::click(page->cmdGlobalUp);
    // The insert is pending from this click until the save, and the qualification button stays
    // disabled for that time.
    ASSERT_TRUE(page->GlobalInsertPending());
    EXPECT_FALSE(page->btnAdd->isEnabled());
    page->edtName->enterText(QStringLiteral("Trinity"));
    testsupport::click(page->cmdSave);
    EXPECT_FALSE(page->GlobalInsertPending());
    // One copy for each chosen employee, E1 and E2.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from edestab where AName = 'Trinity'")).toInt(), 2);
    // Back on the employee's own establishment, its qualifications can be entered again.
    testsupport::click(page->cmdEdit);
    EXPECT_TRUE(page->btnAdd->isEnabled());
    addQualification(QStringLiteral("Maths"), true);
    testsupport::click(page->cmdSave);
    EXPECT_EQ(emp().scalar(QStringLiteral("select StaffNo from Quals where ASubject = 'Maths'")).toString(), QStringLiteral("E1"));
}

TEST_P(EducationPage, UpdateOnlyRightsNeverAllowAddingAlsoAfterMovingOn)
{
    // Rights are held by security code and table, so ANN first gets the code CLERK and CLERK then
    // gets the right on edestab. Both are in place before the page opens.
    testsupport::setSecurityCode(central(), QStringLiteral("ANN"), QStringLiteral("CLERK"));
    testsupport::grantTableRights(central(), QStringLiteral("CLERK"), QStringLiteral("edestab"), QStringLiteral("Update Only"));
    emp().execute(QStringLiteral("insert into edestab (StaffNo, IEstabNo, AName) values ('E1', 1, 'School')"));
    emp().execute(QStringLiteral("insert into edestab (StaffNo, IEstabNo, AName) values ('E2', 2, 'College')"));
    open();
    EXPECT_FALSE(page->cmdAdd->isEnabled());
    EXPECT_TRUE(page->cmdEdit->isEnabled());
    // Delete is hidden under this right, whereas Add is only disabled.
    EXPECT_TRUE(page->cmdDelete->isHidden());
    // Moving to E2 loads another record and gives the buttons a fresh chance to change, so Add,
    // its menu entry and Edit are checked again afterwards.
    page->navEmpDetails->button(::DBNavigator::nbNext)->click();
    EXPECT_EQ(dm->qryEmpEdu.fieldByName(QStringLiteral("AName")).asString(), QStringLiteral("College"));
    EXPECT_FALSE(page->cmdAdd->isEnabled());
    EXPECT_FALSE(page->MenuRecordAdd->isEnabled());
    EXPECT_TRUE(page->cmdEdit->isEnabled());
}

TEST_P(EducationPage, TheGlobalUpdateButtonFollowsTheScreensRuleWithOrWithoutRights)
{
    testsupport::setSecurityCode(central(), QStringLiteral("ANN"), QStringLiteral("CLERK"));
    // Without a rights row the button is available, as it is with Data Entry. Either a narrower
    // right or a "0" for the user in GlobUp.ini is enough to hide it.
    const struct
    {
        const char *name;
        const char *rights;  // none: no rights row for the table
        const char *globUp;  // GlobUp.ini [frmEmpEdu] ANN; none: no entry
        bool shown, enabled;
    } cases[] = {{"no rights row", nullptr, nullptr, true, true},
                 {"data entry", "Data Entry", nullptr, true, true},
                 {"update only", "Update Only", nullptr, false, false},
                 {"read only", "Read Only", nullptr, false, false},
                 {"switched off for the user", nullptr, "0", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rights rows and the ini section are both cleared in each pass; otherwise the Read
        // Only of the fourth case would still apply in the fifth, which is meant to test the ini
        // entry alone.
        central().execute(QStringLiteral("delete from tSecTbl"));
        if (c.rights)
            testsupport::grantTableRights(central(), QStringLiteral("CLERK"), QStringLiteral("edestab"), QLatin1String(c.rights));
        IniFile globUp(GetGlobalSystemDirectory() + QStringLiteral("GlobUp.ini"));
        globUp.eraseSection(QStringLiteral("frmEmpEdu"));
        if (c.globUp)
            globUp.writeString(QStringLiteral("frmEmpEdu"), QStringLiteral("ANN"), QLatin1String(c.globUp));
        open();
        EXPECT_EQ(!page->cmdGlobalUp->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(page->cmdGlobalUp->isEnabled(), c.enabled); // usable exactly when Add is
        }
        page->close();
        QApplication::processEvents();
        // Every case needs a newly built page, so the old one is deleted here. The QPointer then
        // turns null, and TearDown finds nothing to close after the last case.
        delete page.data();
    }
}

// Runs the fixture's tests for each database kind; the two plain TESTs at the top are not part of
// it and run once.
INSTANTIATE_TEST_SUITE_P(Drivers, EducationPage, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
