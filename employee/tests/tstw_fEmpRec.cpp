/*
 * Checks the recruitment history pages, which only show rows and never let the user change them.
 * The employee list in dmDts decides whose history is shown, the queries in dmRec hold that
 * history, and the pages come from the screens that RegisterEmployeeTools() registers under menu
 * Tags. One test goes through the real main window and its menu to prove that assessments follow
 * both employee and interview. The other builds each page straight from its registration and moves
 * between an employee without history and one with a single row.
 */
#include "UnityId.h"
#include "forms/fEmpRec.h"

#include "Common.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "Database.h"
#include "Field.h"
#include "LayoutChecks.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "MainWindowRoute.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpRec.h"
#include "forms/fEmpDtsDelete.h"
#include "forms/fMainForm.h"
#include "forms/uEmployeeTools.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes.
class RecruitmentPages : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANN"));
        CurrentGroup.clear();
        for (const auto &[staff, surname] : {std::pair{"E1", "Adams"}, std::pair{"E2", "Brown"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Surname) values (:s, :n)"),
                          {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("n"), QLatin1String(surname)}});
        // The employee list is opened before the recruitment module is made, and TearDown()
        // releases the two in the opposite order. The list starts on E1, which both tests rely on.
        dmDts = std::make_unique<TdmEmpDts>();
        dmDts->OpenEmployeeList(QString());
        dmRec = std::make_unique<TdmEmpRec>();
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
    }
    void TearDown() override
    {
        TfrmMainForm::ClearRegistrations();
        // The employee tools installed the delete confirmation form: later tests start without it.
        SetEmployeeDeleteConfirmation({});
        dmRec.reset();
        dmDts.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    void insert(const QString &table, const QVariantMap &values) { testsupport::TestSite::insertRow(emp(), table, values); }
    // The page the main window opened for the menu item carrying a Tag, chosen by the user.
    TfrmEmpRecruitPage *openPage(TfrmMainForm &form, int tag)
    {
        // Sub-windows are listed in the order they were made, so the last one is the page just
        // opened. The result is null when nothing opened or when the window holds another kind of
        // page, and callers check for that.
        employeetest::chooseTagged(form, tag);
        const QList<QMdiSubWindow *> frames = form.MDIArea()->subWindowList();
        return frames.isEmpty() ? nullptr : qobject_cast<TfrmEmpRecruitPage *>(frames.last()->widget());
    }
    static QStringList column(DBGrid *grid, const QString &title)
    {
        // Gathers the cells under a heading as the user sees it. An empty answer means either no
        // rows or no column with that heading, so a test that expects nothing should check the
        // heading another way.
        QStringList values;
        QAbstractItemModel *model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != title)
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                values << model->index(r, c).data().toString();
        }
        return values;
    }

    std::unique_ptr<TdmEmpDts> dmDts;
    std::unique_ptr<TdmEmpRec> dmRec;
};

TEST_P(RecruitmentPages, EachInterviewShowsOnlyItsOwnAssessments)
{
    insert(QStringLiteral("intview"), {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 10},
                                       {QStringLiteral("InterviewDate"), QDateTime(QDate(2026, 1, 5), QTime())},
                                       {QStringLiteral("InterviewType"), QStringLiteral("Panel")}});
    insert(QStringLiteral("intview"), {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 11},
                                       {QStringLiteral("InterviewDate"), QDateTime(QDate(2026, 2, 5), QTime())},
                                       {QStringLiteral("InterviewType"), QStringLiteral("Phone")}});
    const struct
    {
        const char *staff;
        int interview, key;
        // The last row belongs to E2 but carries interview key 10, the same as E1's interview.
        // Matching on the interview key alone would list "Other's" beside "Manner".
        const char *criteria;
    } assessments[] = {{"E1", 10, 1, "Manner"}, {"E1", 11, 2, "Skills"}, {"E1", 11, 3, "Attitude"}, {"E2", 10, 4, "Other's"}};
    for (const auto &a : assessments)
        insert(QStringLiteral("intass"), {{QStringLiteral("StaffNo"), QLatin1String(a.staff)}, {QStringLiteral("InterviewKey"), a.interview},
                                          {QStringLiteral("IKey"), a.key}, {QStringLiteral("Criteria"), QLatin1String(a.criteria)},
                                          {QStringLiteral("Score"), 3}});
    TfrmMainForm form;
    auto *page = qobject_cast<TfrmEmpInt *>(openPage(form, 900));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Employee Interview Details"));
    Query &interviews = dmRec->qryEmpInt;
    ASSERT_EQ(interviews.recordCount(), 2);
    EXPECT_EQ(interviews.fieldByName(QStringLiteral("IKey")).asInteger(), 11); // newest first
    QStringList criteria = column(page->grdAssess, QStringLiteral("Criteria"));
    // The order of the assessments is not under test, so they are sorted before they are compared.
    criteria.sort();
    EXPECT_EQ(criteria, (QStringList{"Attitude", "Skills"}));
    // Record > Next on the page's own menu bar.
    testsupport::chooseMenuItem(page->MainMenu1, page->MenuRecordNext);
    // Next goes from the newest interview, 11, to the older one, 10, and the assessments have to
    // change with it.
    EXPECT_EQ(interviews.fieldByName(QStringLiteral("IKey")).asInteger(), 10);
    EXPECT_EQ(column(page->grdAssess, QStringLiteral("Criteria")), QStringList{"Manner"});
}

TEST_P(RecruitmentPages, EveryPageOnlyBrowsesAndShowsEmptyListsWithoutHistory)
{
    // Only E2 gets a row. E1, on whom the list starts, has no history at all, so each page is
    // first seen empty.
    insert(QStringLiteral("aptdtls"), {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("IKey"), 1},
                                       {QStringLiteral("NameOfTest"), QStringLiteral("Numeracy")}});
    const struct
    {
        int tag;
        const char *name;
        // A pointer to member names the query of each page, so that one loop can check all five
        // through dmRec.
        Query TdmEmpRec::*query;
    } pages[] = {{880, "frmEmpApt", &TdmEmpRec::qryEmpApt},
                 {890, "frmCVViewer", &TdmEmpRec::qryEmpCVImgs},
                 {900, "frmEmpInt", &TdmEmpRec::qryEmpInt},
                 {910, "frmEmpPrg", &TdmEmpRec::qryEmpPrg},
                 {920, "frmEmpRef", &TdmEmpRec::qryEmpRef}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        // The screen the main window registered for the Tag, shown at the smallest screen size.
        QPointer<QWidget> screen(TfrmMainForm::RegisteredScreen(p.tag).second());
        auto *page = qobject_cast<TfrmEmpRecruitPage *>(screen.data());
        ASSERT_TRUE(page);
        page->resize(1024, 700);
        page->show();
        // Lets the layout settle, since the check for unusable controls further down looks at the
        // page as it is laid out.
        QApplication::processEvents();
        EXPECT_EQ(page->objectName(), QLatin1String(p.name));
        EXPECT_TRUE((dmRec.get()->*p.query).active());

        EXPECT_EQ((dmRec.get()->*p.query).recordCount(), 0); // E1 has no history
        // Add, Edit and Delete must be both hidden and disabled; Save and Cancel need only be
        // disabled.
        for (QToolButton *button : {page->cmdAdd, page->cmdEdit, page->cmdDelete})
            EXPECT_TRUE(button->isHidden() && !button->isEnabled()) << button->objectName().toStdString();
        for (QToolButton *button : {page->cmdSave, page->cmdCancel})
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        EXPECT_FALSE(page->MenuRecordAdd->isEnabled());
        EXPECT_TRUE(page->cmdGlobalUp->isHidden());
        // Comparing with an empty list, not just counting, makes a failure print the names of the
        // controls at fault.
        EXPECT_EQ(testsupport::unusableControls(page), QStringList());
        if (p.tag == 890) {
            // The CV viewer is a list only: its list shows, under its own tab.
            EXPECT_EQ(page->pgcDetails->currentWidget(), page->tbsBrowse);
            EXPECT_TRUE(page->grdBrowse->isVisible());
        }
        if (p.tag == 880) {
            // The next employee's test is listed.
            page->navEmpDetails->button(::DBNavigator::nbNext)->click();
            EXPECT_EQ(dmRec->qryEmpApt.recordCount(), 1);
            // Under the caption the site's dictionary gives the column.
            const QString title = RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                                      .scalar(QStringLiteral("select CAPTION from LABEL where upper(TABLENAME) = 'APTDTLS' "
                                                             "and upper(FIELDNAME) = 'NAMEOFTEST'"))
                                      .toString()
                                      .trimmed();
            EXPECT_FALSE(title.isEmpty());
            EXPECT_EQ(column(page->grdBrowse, title), QStringList{"Numeracy"});
            EXPECT_FALSE(page->cmdEdit->isEnabled());
            // Goes back to E1. The employee list is shared by all the pages, so without this step
            // the pages after this one would start on E2.
            page->navEmpDetails->button(::DBNavigator::nbPrior)->click();
        }
        page->close();
        QApplication::processEvents();
        // If closing has already destroyed the page, the QPointer is null and this does nothing.
        delete screen.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecruitmentPages, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
