// The employee screens a new office opens on its first day, in the main window at the size of
// its first start: every control readable without scrolling sideways, and no record page that
// offers to add a row before there is an employee for it.

#include "UnityId.h"
#include "FixedAllowanceLibrary.h"
#include "forms/fDelete.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpDtsDelete.h"
#include "forms/uEmployeeTools.h"
#include "forms/fEmpRecPages.h"
#include "forms/fMainForm.h"

#include "Automation.h"
#include "Clock.h"
#include "Common.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "MainWindowRoute.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "uEmpRecPages.h"
#include "uSettings.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <memory>

void RegisterEmployeeScreens();

namespace { namespace KESTRUM_UNITY_ID {

class FirstDayScreens : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        trk = std::make_unique<TdmEmpTrk>();
        dts->OpenEmployeeList(QString());
        library = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [] { return std::make_shared<FixedAllowanceLibrary>(20.0); });
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeScreens();
        // The employee tools as the program registers them, with its delete confirmation.
        RegisterEmployeeTools();
        main = std::make_unique<TfrmMainForm>();
        // Shown, and its start finished: it opens Employee Details, and its menu items follow
        // the employees on file.
        employeetest::showStarted(*main);
        // The first start's size on a 1024 x 768 screen: 800 x 600, as wide as the status bar needs.
        main->resize(qMax(800, main->statusBar()->sizeHint().width()), 600);
        QApplication::processEvents();
        dialogs->clear();
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmMainForm::ClearRegistrations();
        SetEmployeeDeleteConfirmation({});
        library.reset();
        trk.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }

    // Opens a screen from its menu item, as the user chooses it; the screen shown in its window.
    template <class Screen>
    Screen *open(int tag, const QString &formName)
    {
        employeetest::chooseTagged(*main, tag);
        return shown<Screen>(formName);
    }
    QAction *menuItem(int tag) { return testsupport::taggedMenuItem(main->menuBar()->actions(), tag); }
    template <class Screen>
    Screen *shown(const QString &formName)
    {
        for (QMdiSubWindow *frame : main->MDIArea()->subWindowList()) {
            if (auto *screen = qobject_cast<Screen *>(frame->widget()); screen && screen->objectName() == formName)
                return screen;
        }
        return nullptr;
    }

    // The screen's window brought to the front, as a click on it does.
    void activate(QWidget *screen)
    {
        for (QMdiSubWindow *frame : main->MDIArea()->subWindowList()) {
            if (frame->widget() == screen)
                main->MDIArea()->setActiveSubWindow(frame);
        }
        QApplication::processEvents();
    }

    // The office's first employee, added on Employee Details (which the start opened) with the
    // office's holiday scheme, as the user adds him.
    void addFirstEmployee()
    {
        if (emp().scalar(QStringLiteral("select count(*) from Master")).toInt() == 0
            && dmGlobal->qryCmpHSch.database()->scalar(QStringLiteral("select count(*) from tCmpHSch")).toInt() == 0)
            dmGlobal->qryCmpHSch.database()->execute(QStringLiteral(
                "insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (1, 'Standard', 'Days', 'FALSE')"));
        // (The user clicks the window of Employee Details.)
        auto *details = shown<TfrmEmpDts>(QStringLiteral("frmEmpDts"));
        ASSERT_NE(details, nullptr);
        activate(details);
        details->RunDuplicateSearch = [] { return TfrmEmpDts::DuplicateSearchResult{}; };
        testsupport::click(details->cmdAdd);
        Query &list = dts->qryEmpDts;
        ASSERT_EQ(list.state(), dsInsert);
        list.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E1"));
        list.fieldByName(QStringLiteral("ISchemeId")).setAsInteger(1);
        list.fieldByName(QStringLiteral("DateofJoin")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        testsupport::typeAndLeave(details->edtSurname, QStringLiteral("Murphy"));
        testsupport::typeAndLeave(details->edtForenames, QStringLiteral("Pat"));
        testsupport::click(details->cmdSave);
        ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
        ASSERT_EQ(list.state(), dsBrowse);
    }

    // What the user could not read or reach on the page shown, or could reach only by
    // scrolling the screen sideways.
    QStringList faults(QWidget *screen)
    {
        QApplication::processEvents();
        QStringList found = testsupport::unusableControls(main.get());
        // Sideways, also while a page taller than the window takes the width of the scroll bar.
        const auto *scroller = screen->findChild<QScrollArea *>(QStringLiteral("sbxClientArea"));
        if (scroller) {
            const int room = scroller->width() - scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const int needed = scroller->widget()->minimumSizeHint().width();
            if (needed > room)
                found << QStringLiteral("needs %1 pixels more across").arg(needed - room);
        }
        return found;
    }

    // Every page of every page control of the screen, each shown as the user clicks its tab.
    void checkEveryPage(QWidget *screen)
    {
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(faults(screen), QStringList()) << "first page";
        for (QTabWidget *tabs : screen->findChildren<QTabWidget *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                // The pages that hold this page control first.
                QList<QPair<QTabWidget *, QWidget *>> path;
                for (QWidget *w = tabs; w && w != screen; w = w->parentWidget()) {
                    if (auto *outer = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                        outer && outer->indexOf(w) >= 0)
                        path.prepend({outer, w});
                }
                for (const auto &[outer, page] : path)
                    testsupport::showTab(outer, page);
                testsupport::showTab(tabs, tabs->widget(i));
                EXPECT_EQ(faults(screen), QStringList()) << tabs->objectName().toStdString() << " " << tabs->tabText(i).toStdString();
            }
        }
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<TdmEmpTrk> trk;
    std::unique_ptr<automation::ScopedFactory> library;
    std::unique_ptr<TfrmMainForm> main;
};

TEST_P(FirstDayScreens, EmployeeDetailsAndTheRecordPagesFitTheFirstWindow)
{
    // The record pages open once the first employee is on file.
    addFirstEmployee();
    {
        SCOPED_TRACE("frmEmpDts");
        checkEveryPage(open<TfrmEmpDts>(590, QStringLiteral("frmEmpDts")));
    }
    for (const RecordPage &p : EmployeeRecordPages()) {
        SCOPED_TRACE(p.formName.toStdString());
        checkEveryPage(open<TfrmBaseHR>(p.screenTag, p.formName));
    }
}

TEST_P(FirstDayScreens, ARecordPageOffersAddOnceThereIsAnEmployeeForTheRow)
{
    const RecordPage *skills = FindRecordPage(QStringLiteral("frmEmpSkl"));
    ASSERT_NE(skills, nullptr);
    QAction *item = menuItem(skills->screenTag);
    ASSERT_NE(item, nullptr);
    // No employee yet: the page is not offered.
    EXPECT_FALSE(item->isEnabled());

    // An employee added on Employee Details, the page opened, then the employee deleted there
    // again: the page stays open with no employee.
    addFirstEmployee();
    EXPECT_TRUE(item->isEnabled());
    auto *page = open<TfrmEmpRecPage>(skills->screenTag, skills->formName);
    ASSERT_NE(page, nullptr);
    Query &rows = *page->RecordQuery();
    // A skill typed in on the page's new row and saved.
    const auto addSkill = [&](const QString &text) {
        activate(page);
        ASSERT_TRUE(page->cmdAdd->isEnabled());
        testsupport::click(page->cmdAdd);
        ASSERT_EQ(rows.state(), dsInsert);
        DBEdit *skill = nullptr;
        for (DBEdit *edit : page->findChildren<DBEdit *>()) {
            if (edit->dataField().compare(QLatin1String("Skill"), Qt::CaseInsensitive) == 0)
                skill = edit;
        }
        ASSERT_NE(skill, nullptr);
        testsupport::typeAndLeave(skill, text);
        testsupport::click(page->cmdSave);
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
    };
    addSkill(QStringLiteral("Excel"));
    ASSERT_EQ(rows.recordCount(), 1);
    auto *details = shown<TfrmEmpDts>(QStringLiteral("frmEmpDts"));
    ASSERT_NE(details, nullptr);
    activate(details);
    dialogs->clear();
    // The confirmation asks for the word Delete, typed in, then OK; then Yes.
    bool confirmed = false;
    testsupport::whenModal([&confirmed](QWidget *window) {
        auto *confirm = qobject_cast<TfrmDelete *>(window);
        ASSERT_NE(confirm, nullptr);
        testsupport::focusIn(confirm->edtDelete);
        QTest::keyClicks(confirm->edtDelete, QStringLiteral("Delete"));
        testsupport::click(confirm->cmdok);
        confirmed = true;
    });
    dialogs->enqueue(DialogService::Yes);
    testsupport::click(details->cmdDelete);
    EXPECT_TRUE(confirmed);
    ASSERT_EQ(emp().scalar(QStringLiteral("select count(*) from Master")).toInt(), 0);
    ASSERT_TRUE(dts->qryEmpDts.isEmpty());
    dialogs->clear();
    // No employee: the deleted employee's row is gone from the page, and Add is not offered,
    // by button or menu.
    activate(page);
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_FALSE(page->cmdAdd->isEnabled());
    EXPECT_FALSE(page->MenuRecordAdd->isEnabled());
    EXPECT_EQ(rows.state(), dsBrowse);

    // The first employee, added again on Employee Details with the office's holiday scheme.
    addFirstEmployee();

    // Back on the record page it is that employee's, and a row added is saved for him.
    activate(page);
    EXPECT_TRUE(page->edtPostName->text().startsWith(QStringLiteral("E1 - ")));
    addSkill(QStringLiteral("SQL"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Skills where StaffNo = 'E1' and Skill = 'SQL'")).toInt(), 1);
    // The deleted employee's skill went with him.
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Skills")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FirstDayScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
