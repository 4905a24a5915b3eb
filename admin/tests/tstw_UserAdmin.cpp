#include "UnityId.h"
#include "ModalWindows.h"
#include "forms/AdminScreens.h"
#include "forms/fUserAdmin.h"

#include "Database.h"
#include "DialogService.h"
#include "ScriptedDialogService.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "uFirstStart.h"
#include "uUserAdmin.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "Halvric.h"
#include "UserInput.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the modal window of type T once it is shown.
template <class T>
void onModal(std::function<void(T &)> act)
{
    testsupport::whenModalOf<T>(act);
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

// "User Maintenance ..." of the main window opens the user administration, on the site the
// program's first start makes: its one user is the account that set it up, an administrator.
class UserAdminWindow : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        // The account that ran the first start logs in (the automatic log-in remembers it).
        me = GetWindowsUserName();
        ASSERT_FALSE(me.isEmpty());
        SaveCurrentUserName(me);
        RegisterAdminScreens();
        form = std::make_unique<TfrmMainForm>();
        dialogs->clear();
    }
    void TearDown() override
    {
        form.reset();
        FirstStartSiteTest::TearDown();
    }
    static Database &central() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }
    void openUsers()
    {
        QAction *action = form->MenuItemByName(QStringLiteral("mnuUserMaintenance"));
        ASSERT_NE(action, nullptr);
        form->show();
        testsupport::chooseMenuItem(form->menuBar(), action);
    }
    // The grid's "code administrator" rows of the users, in order of user code, capitals first.
    static QStringList sorted(QStringList users)
    {
        std::sort(users.begin(), users.end());
        return users;
    }
    QString me; // the first start's administrator
    std::unique_ptr<TfrmMainForm> form;
};

TEST_P(UserAdminWindow, AnAdministratorAddsTheDesignerAUserAndAnotherAdministrator)
{
    bool shown = false;
    onModal<TfrmUserAdmin>([&](TfrmUserAdmin &w) {
        shown = true;
        EXPECT_EQ(rows(w.grdUsers), QStringList{me + QStringLiteral(" Yes")});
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
        EXPECT_EQ(rows(w.grdUsers), sorted({QStringLiteral("QOR No"), QStringLiteral("boss Yes"), QStringLiteral("clerk No"), me + QStringLiteral(" Yes")}));
        // The clerk becomes an administrator; the administrator cannot remove themselves.
        clickRowOf(w.grdUsers, QStringLiteral("clerk"));
        EXPECT_EQ(w.cmdAdministrator->text(), QStringLiteral("Make Ad&ministrator"));
        QTest::mouseClick(w.cmdAdministrator, Qt::LeftButton);
        clickRowOf(w.grdUsers, me);
        QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
        // The boss is removed after the question.
        clickRowOf(w.grdUsers, QStringLiteral("boss"));
        QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
        EXPECT_EQ(rows(w.grdUsers), sorted({QStringLiteral("QOR No"), QStringLiteral("clerk Yes"), me + QStringLiteral(" Yes")}));
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    dialogs->enqueue(DialogService::Yes); // "Remove the user <me>?"
    dialogs->enqueue(DialogService::Ok);  // the refusal
    dialogs->enqueue(DialogService::Yes); // "Remove the user boss?"
    openUsers();
    EXPECT_TRUE(shown);
    QStringList texts;
    for (const ScriptedDialogService::Box &box : dialogs->boxes())
        texts << box.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove the user %1?").arg(me))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("You cannot remove yourself: another administrator can."))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Remove the user boss?")));
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where upper(lAdministrator) = 'TRUE'")).toInt(), 2);
    EXPECT_EQ(central().scalar(QStringLiteral("select count(*) from USERS where cUserCode = 'QOR'")).toInt(), 1);
}

// A new user's names and security code, typed beside the code; Return in the last adds the user.
TEST_P(UserAdminWindow, ANewUserGetsTheTypedNamesAndSecurityCode)
{
    bool shown = false;
    onModal<TfrmUserAdmin>([&](TfrmUserAdmin &w) {
        shown = true;
        const struct
        {
            QLineEdit *edit;
            const char *text;
        } typed[] = {{w.edtUserCode, "ann"}, {w.edtForename, "Ann"}, {w.edtSurname, "O'Byrne"}, {w.edtSecurityCode, "CLERKS"}};
        for (const auto &t : typed) {
            t.edit->setFocus();
            QTest::keyClicks(t.edit, QLatin1String(t.text));
        }
        QTest::keyClick(w.edtSecurityCode, Qt::Key_Return);
        int ann = -1;
        for (int r = 0; r < w.grdUsers->rowCount(); ++r) {
            if (w.grdUsers->item(r, 0)->text() == QLatin1String("ann"))
                ann = r;
        }
        ASSERT_GE(ann, 0);
        QStringList cells;
        for (int c = 0; c < w.grdUsers->columnCount(); ++c)
            cells << w.grdUsers->item(ann, c)->text();
        EXPECT_EQ(cells, (QStringList{QStringLiteral("ann"), QStringLiteral("Ann"), QStringLiteral("O'Byrne"), QStringLiteral("No"),
                                      QStringLiteral("Yes"), QStringLiteral("CLERKS")}));
        for (const auto &t : typed)
            EXPECT_TRUE(t.edit->text().isEmpty()) << t.edit->objectName().toStdString();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    });
    openUsers();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    const ResultSet row = central().select(QStringLiteral("select CFIRSTNAME, CSURNAME, ASECURITYCODE from USERS where upper(ASystem) = 'KESTRUM' "
                                                          "and cUserCode = 'ann'"));
    ASSERT_EQ(row.rows.size(), 1);
    QStringList stored;
    for (const QVariant &v : row.rows.first())
        stored << v.toString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Ann"), QStringLiteral("O'Byrne"), QStringLiteral("CLERKS")}));
}

// Every change of a user is said under the buttons and leaves its audit line: who made it,
// whom it changed and what changed. A password is set for the chosen user by the rules of the
// command line's --set-password (typed twice alike, eight characters at least), and the user
// then logs in with it; neither the password nor its hash reaches the audit file.
TEST_P(UserAdminWindow, EveryChangeOfAUserIsSaidAndAudited)
{
    const QString password = QStringLiteral("Desk-2026-pass");
    bool shown = false;
    QStringList said;
    onModal<TfrmUserAdmin>([&](TfrmUserAdmin &w) {
        shown = true;
        EXPECT_TRUE(w.lblDone->text().isEmpty());
        w.edtUserCode->setFocus();
        QTest::keyClicks(w.edtUserCode, QStringLiteral("clerk"));
        testsupport::click(w.cmdAdd);
        said << w.lblDone->text();
        clickRowOf(w.grdUsers, QStringLiteral("clerk"));
        testsupport::click(w.cmdAdministrator);
        said << w.lblDone->text();
        // Refused passwords change nothing and say why; the typed ones are cleared each time.
        const struct
        {
            const char *typed, *repeated, *refusal;
        } refused[] = {{"Desk-2026-pass", "Desk-2026-pasS", "The two passwords differ"},
                       {"short", "short", "at least 8 characters"},
                       {"", "", "Type the new password twice"}};
        for (const auto &r : refused) {
            clickRowOf(w.grdUsers, QStringLiteral("clerk"));
            QTest::keyClicks(w.edtPassword, QLatin1String(r.typed));
            QTest::keyClicks(w.edtRepeat, QLatin1String(r.repeated));
            dialogs->enqueue(DialogService::Ok);
            testsupport::click(w.cmdPassword);
            ASSERT_FALSE(dialogs->boxes().isEmpty()) << r.refusal;
            EXPECT_TRUE(dialogs->boxes().last().text.contains(QLatin1String(r.refusal))) << dialogs->boxes().last().text.toStdString();
            EXPECT_TRUE(w.edtPassword->text().isEmpty());
            EXPECT_TRUE(w.edtRepeat->text().isEmpty());
        }
        clickRowOf(w.grdUsers, QStringLiteral("clerk"));
        QTest::keyClicks(w.edtPassword, password);
        QTest::keyClicks(w.edtRepeat, password);
        testsupport::click(w.cmdPassword);
        said << w.lblDone->text();
        clickRowOf(w.grdUsers, QStringLiteral("clerk"));
        dialogs->enqueue(DialogService::Yes); // "Remove the user clerk?"
        testsupport::click(w.cmdRemove);
        said << w.lblDone->text();
        testsupport::click(w.cmdClose);
    });
    openUsers();
    ASSERT_TRUE(shown);
    EXPECT_EQ(said, (QStringList{QStringLiteral("clerk has been added as a user."), QStringLiteral("clerk is now an administrator."),
                                 QStringLiteral("The password of clerk has been set."), QStringLiteral("The user clerk has been removed.")}));

    // The audit file holds the four changes, made by the administrator, in order.
    QStringList lines;
    for (const QString &line : ReadAuditFile(modules->employee().zqLogFile->LogFileName()))
        if (line.contains(QLatin1String(",frmUserAdmin,USERS,")))
            lines << line;
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    const QString head = QLatin1Char(',') + me + QLatin1Char(',') + GetCurrentDatabaseName() + QStringLiteral(",frmUserAdmin,USERS,");
    const struct
    {
        const char *kind, *what;
    } expected[] = {{"RI", "cUserCode,clerk,"},
                    {"RM", "cUserCode,clerk,clerk,lAdministrator,FALSE,TRUE"},
                    {"RM", "cUserCode,clerk,clerk,Password,none,changed"},
                    {"RD", "ASystem,Kestrum,cUserCode,clerk,lAdministrator,TRUE"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_TRUE(lines.at(i).startsWith(QLatin1String(expected[i].kind)));
        EXPECT_TRUE(lines.at(i).contains(head));
        EXPECT_TRUE(lines.at(i).contains(QLatin1String(expected[i].what)));
        EXPECT_FALSE(lines.at(i).contains(password));
        EXPECT_FALSE(lines.at(i).contains(QLatin1String("$argon2")));
    }
}

// The screen designer's user gets a password in the window and logs in with it.
TEST_P(UserAdminWindow, TheDesignersUserLogsInWithThePasswordSetHere)
{
    const QString password = QStringLiteral("Designer-pass-1");
    onModal<TfrmUserAdmin>([&](TfrmUserAdmin &w) {
        testsupport::click(w.cmdDesigner);
        EXPECT_EQ(w.lblDone->text(), QStringLiteral("QOR, the screen designer's user, has been added: set its password to log in as it."));
        clickRowOf(w.grdUsers, QStringLiteral("QOR"));
        w.edtPassword->setFocus();
        QTest::keyClicks(w.edtPassword, password);
        QTest::keyClicks(w.edtRepeat, password);
        QTest::keyClick(w.edtRepeat, Qt::Key_Return);
        EXPECT_EQ(w.lblDone->text(), QStringLiteral("The password of QOR has been set."));
        testsupport::click(w.cmdClose);
    });
    openUsers();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(halvric::CheckUser(central(), QStringLiteral("Kestrum"), QStringLiteral("QOR"), password), halvric::LoginCheck::Accepted);
    EXPECT_EQ(halvric::CheckUser(central(), QStringLiteral("Kestrum"), QStringLiteral("QOR"), QStringLiteral("Designer-pass-2")),
              halvric::LoginCheck::WrongPassword);
}

TEST_P(UserAdminWindow, AnOrdinaryUserIsRefusedTheWindow)
{
    ASSERT_EQ(useradmin::AddUser(central(), QStringLiteral("clerk"), false), QString());
    SaveCurrentUserName(QStringLiteral("clerk"));
    openUsers();
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text, MessageHeading(754) + MessageText(754));
}

INSTANTIATE_TEST_SUITE_P(Drivers, UserAdminWindow, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
