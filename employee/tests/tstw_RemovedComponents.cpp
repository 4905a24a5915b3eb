#include "EmpDtsOnNewSite.h"
#include "MainWindowStandIn.h"
#include "UnityId.h"
#include "forms/fAttach.h"
#include "forms/fEmpDts.h"
#include "forms/zqSetStatesUi.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "ModalWindows.h"
#include "ProgramLibraries.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "UserInput.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "uConnections.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// Components a site removed from Employee Details (rows of tcomSet) are out of the user's
// reach while the screen is used: shown, moved, edited, its attachments opened. The screen's
// own code still addresses them, so they must not be freed under it.

namespace { namespace KESTRUM_UNITY_ID {

// The removed components: an edit, two buttons the screen enables itself, the attachment grid
// (made only when its tab first shows) and a tab page.
const char *const removedNames[] = {"edtKnownAs", "cmdEmail", "cmdGlobalUp", "grdattach", "tbsDetails"};

class RemovedComponents : public EmpDtsOnNewSite
{
protected:
    // The site's removals, the form name in any case; a name the screen lacks is skipped.
    void prepareSite() override
    {
        Database &vezoza = RequireSystemDatabase(QStringLiteral("Vezoza-VU"));
        for (const char *name : removedNames)
            vezoza.execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('FRMEMPDTS', :n)"),
                           {{QStringLiteral("n"), QLatin1String(name)}});
        vezoza.execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('frmEmpDts', 'cmdNoSuchThing')"));
    }

    void openTab(QTabWidget *tabs, int index)
    {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
    }

    void move(::DBNavigator::Button button)
    {
        testsupport::click(details->DBNavigator->button(button));
        QApplication::processEvents();
    }

    // Every removed component is still there (the screen's pointers stay good), unseen and
    // unusable; a removed page has no tab.
    void expectOutOfReach(const char *when)
    {
        SCOPED_TRACE(when);
        for (const char *name : removedNames) {
            auto *component = details->findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(component, nullptr) << name;
            EXPECT_FALSE(component->isVisible()) << name;
            EXPECT_FALSE(component->isEnabled()) << name;
            QTest::mouseClick(component, Qt::LeftButton);
        }
        EXPECT_EQ(details->pgcAddInfo->indexOf(details->tbsDetails), -1);
        for (int index = 0; index < details->pgcAddInfo->count(); ++index)
            EXPECT_NE(details->pgcAddInfo->tabText(index), QStringLiteral("Details"));
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
    }

};

TEST_P(RemovedComponents, StayOutOfReachWhileTheScreenIsUsed)
{
    expectOutOfReach("shown");
    addEmployee(QStringLiteral("E1"), QStringLiteral("Adams"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("Brown"));
    move(::DBNavigator::nbFirst);
    move(::DBNavigator::nbNext);
    expectOutOfReach("moved");

    // Every page of the inner tabs in turn, then the attachments, with one added: the
    // screen enables its attachment buttons and fills its grid.
    for (int index = 0; index < details->pgcAddInfo->count(); ++index)
        openTab(details->pgcAddInfo, index);
    openTab(details->pgcDetails, details->pgcDetails->indexOf(details->tbsAttach));
    ASSERT_EQ(details->pgcDetails->currentWidget(), details->tbsAttach);
    testsupport::whenModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmAttach *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->edtFileName->enterText(QStringLiteral("/docs/brown.pdf"));
        dialog->edtDescription->enterText(QStringLiteral("Contract"));
        dialog->cbxCopy->setChecked(false);
        dialog->cmdSave->click();
    });
    testsupport::click(details->cmdAddatt);
    QApplication::processEvents();
    ASSERT_NE(details->grdattach, nullptr);
    ASSERT_NE(details->grdattach->model(), nullptr);
    EXPECT_EQ(details->grdattach->model()->rowCount(), 1);
    EXPECT_TRUE(details->cmdEditatt->isEnabled());
    move(::DBNavigator::nbPrior);
    move(::DBNavigator::nbNext);
    expectOutOfReach("attachments");

    // Edit and Cancel change the buttons' states; hidden and shown again, the screen shows
    // its own components.
    openTab(details->pgcDetails, details->pgcDetails->indexOf(details->tbsEdit));
    testsupport::click(details->cmdEdit);
    EXPECT_EQ(list().state(), dsEdit);
    expectOutOfReach("editing");
    testsupport::click(details->cmdCancel);
    EXPECT_EQ(list().state(), dsBrowse);
    details->hide();
    details->show();
    QApplication::processEvents();
    EXPECT_TRUE(details->edtSurname->isVisible());
    expectOutOfReach("shown again");
}

INSTANTIATE_TEST_SUITE_P(Drivers, RemovedComponents, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
