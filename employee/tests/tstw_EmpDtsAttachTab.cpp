#include "EmpDtsOnNewSite.h"
#include "MainWindowStandIn.h"
#include "UnityId.h"
#include "forms/fAttach.h"
#include "forms/fEmpDts.h"
#include "forms/fMainForm.h"
#include "forms/zqSetStatesUi.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "ModalWindows.h"
#include "Paths.h"
#include "ProgramLibraries.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "d_GblHR.h"
#include "uFirstStart.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

// The attachment list of Employee Details is read for the employee when its tab is opened and
// while it is shown, not on every move: moving with another tab in front and then opening the
// attachments shows the employee moved to.

namespace { namespace KESTRUM_UNITY_ID {

class EmpDtsAttachTab : public EmpDtsOnNewSite
{
protected:
    QString staffNo() { return list().fieldByName(QStringLiteral("StaffNo")).asString(); }

    // A tab of the screen's outer pages clicked.
    void openTab(QWidget *page)
    {
        QTabBar *bar = details->pgcDetails->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(details->pgcDetails->indexOf(page)).center());
        QApplication::processEvents();
        ASSERT_EQ(details->pgcDetails->currentWidget(), page);
    }

    // The file names the attachment grid shows.
    QStringList shownFiles()
    {
        QStringList names;
        const QAbstractItemModel *model = details->grdattach->model();
        for (int row = 0; model && row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    void addAttachment(const QString &fileName)
    {
        testsupport::whenModal([=](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAttach *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->edtFileName->enterText(fileName);
            dialog->edtDescription->enterText(QStringLiteral("Contract"));
            dialog->cbxCopy->setChecked(false);
            dialog->cmdSave->click();
        });
        testsupport::click(details->cmdAddatt);
    }

    void move(::DBNavigator::Button button)
    {
        testsupport::click(details->DBNavigator->button(button));
        QApplication::processEvents();
    }

};

TEST_P(EmpDtsAttachTab, TheTabShowsTheEmployeeMovedToWhileItWasHidden)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("Adams"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("Brown"));
    move(::DBNavigator::nbFirst);
    ASSERT_EQ(staffNo(), QStringLiteral("E1"));
    openTab(details->tbsAttach);
    EXPECT_TRUE(shownFiles().isEmpty());
    addAttachment(QStringLiteral("/docs/adams.pdf"));
    EXPECT_EQ(shownFiles(), QStringList{QStringLiteral("/docs/adams.pdf")});
    EXPECT_TRUE(details->cmdEditatt->isEnabled());

    // Moved with the details in front: the tab, opened again, shows Brown's (none).
    openTab(details->tbsEdit);
    move(::DBNavigator::nbNext);
    ASSERT_EQ(staffNo(), QStringLiteral("E2"));
    openTab(details->tbsAttach);
    EXPECT_TRUE(shownFiles().isEmpty());
    EXPECT_FALSE(details->cmdEditatt->isEnabled());
    EXPECT_FALSE(details->cmdAttOpen->isEnabled());

    // Moved with the tab in front: it follows at once.
    move(::DBNavigator::nbPrior);
    ASSERT_EQ(staffNo(), QStringLiteral("E1"));
    EXPECT_EQ(shownFiles(), QStringList{QStringLiteral("/docs/adams.pdf")});
    EXPECT_TRUE(details->cmdEditatt->isEnabled());
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsAttachTab, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
