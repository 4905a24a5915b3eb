#include "UnityId.h"
#include "forms/AdminScreens.h"
#include "forms/fUserAdmin.h"

#include "Database.h"
#include "DialogService.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the modal window of type T once it is shown.
template <class T>
void onModal(std::function<void(T &)> act)
{
    auto attempt = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    *attempt = [act, tries, weak = std::weak_ptr<std::function<void()>>(attempt)] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(*window);
            return;
        }
        if (++*tries < 1000) {
            if (auto self = weak.lock())
                QTimer::singleShot(5, *self);
        }
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(); });
}

void clickRowOf(QTableWidget *grid, const QString &user)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 0)->text() == user) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(r, 0)).center());
            return;
        }
    }
    ADD_FAILURE() << "no row " << user.toStdString();
}

QStringList rows(const QTableWidget *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 0)->text() + QLatin1Char(' ') + grid->item(r, 3)->text();
    return out;
}

// "User Maintenance ..." of the main window opens the user administration.
class UserAdminWindow : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true, .registered = {{QStringLiteral("Employee"), {}}}}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("tester"));
        dm = std::make_unique<TdmGlobal>();
        empCom = std::make_unique<TdmEmpCom>();
        SetSystemDatabase(QStringLiteral("Employee"), &employee());
        testsupport::TestSite::insertRow(central(), QStringLiteral("USERS"),
                                         {{QStringLiteral("ASystem"), QStringLiteral("Kestrum")}, {QStringLiteral("cUserCode"), QStringLiteral("tester")},
                                          {QStringLiteral("lAdministrator"), QStringLiteral("TRUE")}, {QStringLiteral("LALLOWLOGIN"), QStringLiteral("TRUE")}});
        RegisterAdminScreens();
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        empCom.reset();
        dm.reset();
        DriverSiteTest::TearDown();
    }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    void openUsers()
    {
        QAction *action = form->MenuItemByName(QStringLiteral("mnuUserMaintenance"));
        ASSERT_NE(action, nullptr);
        action->setVisible(true);
        action->setEnabled(true);
        form->RunMenuItem(action);
    }
    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TdmEmpCom> empCom;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(UserAdminWindow, AnAdministratorAddsTheDesignerAUserAndAnotherAdministrator)
{
    bool shown = false;
    onModal<TfrmUserAdmin>([&](TfrmUserAdmin &w) {
        shown = true;
        EXPECT_EQ(rows(w.grdUsers), QStringList{QStringLiteral("tester Yes")});
        // A new ordinary user, typed and added with Return.
        w.edtUserCode->setFocus();
        QTest::keyClicks(w.edtUserCode, QStringLiteral("clerk"));
        QTest::keyClick(w.edtUserCode, Qt::Key_Return);
        // The screen designer's fixed user.
        QTest::mouseClick(w.cmdDesigner, Qt::LeftButton);
        // An administrator, ticked before Add.
        QTest::keyClicks(w.edtUserCode, QStringLiteral("boss"));
        QTest::mouseClick(w.chkAdministrator, Qt::LeftButton);
        QTest::mouseClick(w.cmdAdd, Qt::LeftButton);
        EXPECT_EQ(rows(w.grdUsers), (QStringList{QStringLiteral("QOR No"), QStringLiteral("boss Yes"), QStringLiteral("clerk No"),
                                                 QStringLiteral("tester Yes")}));
        // The clerk becomes an administrator; the administrator cannot remove themselves.
        clickRowOf(w.grdUsers, QStringLiteral("clerk"));
        EXPECT_EQ(w.cmdAdministrator->text(), QStringLiteral("Make Ad&ministrator"));
        QTest::mouseClick(w.cmdAdministrator, Qt::LeftButton);
        clickRowOf(w.grdUsers, QStringLiteral("tester"));
        QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
        // The boss is removed after the question.
        clickRowOf(w.grdUsers, QStringLiteral("boss"));
        QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
        EXPECT_EQ(rows(w.grdUsers), (QStringList{QStringLiteral("QOR No"), QStringLiteral("clerk Yes"), QStringLiteral("tester Yes")}));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    dialogs->enqueue(DialogService::Yes); // "Remove the user tester?"
    dialogs->enqueue(DialogService::Ok);  // the refusal
    dialogs->enqueue(DialogService::Yes); // "Remove the user boss?"
    openUsers();
    EXPECT_TRUE(shown);
    QStringList texts;
    for (const ScriptedDialogService::Box &box : dialogs->boxes())
        texts << box.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove the user tester?"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("You cannot remove yourself: another administrator can."))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove the user boss?")));
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where upper(lAdministrator) = 'TRUE'")).toInt(), 2);
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where cUserCode = 'QOR'")).toInt(), 1);
}

TEST_P(UserAdminWindow, AnOrdinaryUserIsRefusedTheWindow)
{
    testsupport::TestSite::insertRow(central(), QStringLiteral("USERS"),
                                     {{QStringLiteral("ASystem"), QStringLiteral("Kestrum")}, {QStringLiteral("cUserCode"), QStringLiteral("clerk")},
                                      {QStringLiteral("lAdministrator"), QStringLiteral("FALSE")}});
    SaveCurrentUserName(QStringLiteral("clerk"));
    openUsers();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text, MessageHeading(754) + MessageText(754));
}

INSTANTIATE_TEST_SUITE_P(Drivers, UserAdminWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
