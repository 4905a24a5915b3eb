#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "HalvricLogin.h"
#include "Schema.h"
#include "ScriptedDialogService.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halvric;

namespace {

const char *const kHalvricTestSchema = R"(
table USERS @CentralGlobal
  ASystem          A 20    key
  cUserCode        A 20    key
  lAdministrator   L
  LLOGGEDIN        L
  LALLOWLOGIN      L
  APASSHASH        A 200
table TLock @CentralGlobal
  ALockID          A 50
  ALockRecord      A 100
  ALockUser        A 50
)";

void addUser(Database &db, const QString &product, const QString &user, const QVariant &hash, const QString &allow = QStringLiteral("TRUE"))
{
    db.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LLOGGEDIN, LALLOWLOGIN, APASSHASH) "
                              "values (:p, :u, 'FALSE', 'FALSE', :a, :h)"),
               {{QStringLiteral("p"), product}, {QStringLiteral("u"), user}, {QStringLiteral("a"), allow}, {QStringLiteral("h"), hash}});
}

} // namespace

TEST(HalvricPassword, HashesAreSaltedAndVerifyOnlyTheirPassword)
{
    const QString a = HashPassword(QStringLiteral("s3cret"));
    const QString b = HashPassword(QStringLiteral("s3cret"));
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_EQ(a.count(QLatin1Char('$')), 1);
    EXPECT_EQ(a.section(QLatin1Char('$'), 1).size(), 64); // SHA-256 in hex

    struct Case { QString stored; QString password; bool ok; };
    const QList<Case> cases = {
        {a, QStringLiteral("s3cret"), true},
        {b, QStringLiteral("s3cret"), true},
        {a, QStringLiteral("S3cret"), false},
        {a, QString(), false},
        {QString(), QString(), false},
        {QStringLiteral("nohash"), QStringLiteral("nohash"), false},
        {QStringLiteral("$") + a.section(QLatin1Char('$'), 1), QStringLiteral("s3cret"), false},
        {HashPasswordWithSalt(QStringLiteral("pässwörd"), QStringLiteral("00ff")), QStringLiteral("pässwörd"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(c.stored, c.password), c.ok) << c.stored.toStdString() << " / " << c.password.toStdString();
}

class Halvric : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        Schema schema;
        schema.parse(QString::fromUtf8(kHalvricTestSchema));
        createMissingTables(*db, QStringLiteral("CentralGlobal"), schema);
        addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("JSmith"), HashPassword(QStringLiteral("right")));
        addUser(*db, QStringLiteral("Other"), QStringLiteral("amurphy"), HashPassword(QStringLiteral("right")));
        addUser(*db, QStringLiteral("KESTRUM"), QStringLiteral("nopass"), QVariant(QMetaType(QMetaType::QString)));
        addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("barred"), HashPassword(QStringLiteral("right")),
                QStringLiteral("FALSE"));
        dialogs = &ScriptedDialogService::installNew();
        env.centralDatabase = [this] { return db.get(); };
        env.rememberedUser = [] { return QStringLiteral("jsmith"); };
        env.userLoggedIn = [this](const QString &user) { loggedIn.append(user); };
    }

    ResultSet locks() { return db->select(QStringLiteral("select ALockID, ALockRecord, ALockUser from TLock")); }

    std::unique_ptr<Database> db;
    ScriptedDialogService *dialogs = nullptr;
    Environment env;
    QStringList loggedIn;
};

TEST_P(Halvric, ChecksUserCodeProductAndPassword)
{
    struct Case { QString product; QString user; QString password; LoginCheck expected; };
    const QList<Case> cases = {
        {QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QStringLiteral("right"), LoginCheck::Accepted},
        {QStringLiteral("kestrum"), QStringLiteral("jsmith"), QStringLiteral("right"), LoginCheck::Accepted},
        {QStringLiteral("Kestrum"), QStringLiteral(" JSMITH "), QStringLiteral("right"), LoginCheck::Accepted},
        {QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QStringLiteral("Right"), LoginCheck::WrongPassword},
        {QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QString(), LoginCheck::WrongPassword},
        {QStringLiteral("Kestrum"), QStringLiteral("amurphy"), QStringLiteral("right"), LoginCheck::UnknownUser},
        {QStringLiteral("Kestrum"), QStringLiteral("nobody"), QStringLiteral("right"), LoginCheck::UnknownUser},
        {QStringLiteral("Kestrum"), QString(), QString(), LoginCheck::UnknownUser},
        {QStringLiteral("Kestrum"), QStringLiteral("NOPASS"), QString(), LoginCheck::NoPassword},
        {QStringLiteral("Kestrum"), QStringLiteral("barred"), QStringLiteral("right"), LoginCheck::LoginNotAllowed},
        {QStringLiteral("Kestrum"), QStringLiteral("O'Brien"), QStringLiteral("x"), LoginCheck::UnknownUser},
    };
    for (const Case &c : cases) {
        QString code;
        EXPECT_EQ(CheckUser(*db, c.product, c.user, c.password, &code), c.expected) << c.user.toStdString();
        if (c.expected == LoginCheck::Accepted) {
            EXPECT_EQ(code, QStringLiteral("JSmith"));
        }
    }
}

TEST_P(Halvric, WrongPasswordIsExplainedAndTheDialogComesBackUntilTheRightOne)
{
    db->execute(QStringLiteral("insert into TLock values ('777', 'App_Kestrum', 'JSmith')")); // an older log-in
    TLoginObject login(env);
    login.setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    login.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    login.setProperty(QStringLiteral("UserFileName"), QStringLiteral("Users"));
    QStringList offered;
    const QStringList passwords = {QStringLiteral("wrong"), QStringLiteral("right")};
    int round = 0;
    login.setDialogRunner([&](LoginDialog &dialog) {
        offered.append(dialog.userCode());
        EXPECT_TRUE(dialog.password().isEmpty()); // a refused password is not offered again
        dialog.edtPassword->setText(passwords.value(round++));
        return int(QDialog::Accepted);
    });
    login.call(QStringLiteral("LoadLoginForm"));

    EXPECT_EQ(round, 2);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("jsmith"), QStringLiteral("jsmith")}));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Warning);
    EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QLatin1String("password is not correct")));

    const int session = automation::toInt(login.property(QStringLiteral("SessionId")));
    EXPECT_GT(session, 0);
    const ResultSet rows = locks();
    ASSERT_EQ(rows.rows.size(), 1); // the older row of the same user is replaced
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockID")).toString(), QString::number(session));
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockRecord")).toString(), QStringLiteral("App_Kestrum"));
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockUser")).toString(), QStringLiteral("JSmith")); // as stored
    EXPECT_EQ(loggedIn, QStringList{QStringLiteral("JSmith")});
    EXPECT_EQ(db->scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = 'JSmith'")).toString(), QStringLiteral("TRUE"));

    // The release ends the session and leaves the lock row to the program.
    TFreeLoginObject release(env);
    release.setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    release.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    release.call(QStringLiteral("FreeLogin"));
    EXPECT_EQ(CurrentSessionId(QStringLiteral("Kestrum")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = 'JSmith'")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(locks().rows.size(), 1);
}

TEST_P(Halvric, EveryRefusalHasItsOwnClearMessage)
{
    struct Case { QString user; QString password; QString text; };
    const QList<Case> cases = {
        {QString(), QStringLiteral("x"), QStringLiteral("Please enter your user code.")},
        {QStringLiteral("nopass"), QStringLiteral("x"), QStringLiteral("Kestrum --set-password nopass")},
        {QStringLiteral("barred"), QStringLiteral("right"), QStringLiteral("User barred is not allowed to log in.")},
        {QStringLiteral("amurphy"), QStringLiteral("right"), QStringLiteral("The user code or the password is not correct.")},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        TLoginObject login(env);
        login.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        int round = 0;
        login.setDialogRunner([&](LoginDialog &dialog) {
            if (round++ > 0)
                return int(QDialog::Rejected); // the second showing is cancelled
            dialog.edtUserCode->setText(c.user);
            dialog.edtPassword->setText(c.password);
            return int(QDialog::Accepted);
        });
        login.LoadLoginForm();
        EXPECT_EQ(login.sessionId(), 0);
        ASSERT_EQ(dialogs->boxes().size(), 1) << c.user.toStdString();
        EXPECT_TRUE(dialogs->boxes().at(0).text.contains(c.text)) << dialogs->boxes().at(0).text.toStdString();
    }
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_TRUE(loggedIn.isEmpty());
}

TEST_P(Halvric, CancelByProgIdGivesSessionZeroAndWritesNothing)
{
    registerComponents(env);
    AutomationHandle login = automation::createOleObject(QStringLiteral("halvric.loginobject"));
    login->setProperty(QStringLiteral("iniFile"), QStringLiteral("Reraru.Ini"));
    login->setProperty(QStringLiteral("PRODUCT"), QStringLiteral("Kestrum"));
    login->setProperty(QStringLiteral("UserFileName"), QStringLiteral("Users"));
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shownTitle = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->reject();
    });
    login->call(QStringLiteral("LoadLoginForm"));
    EXPECT_EQ(shownTitle, QStringLiteral("Log In - Kestrum"));
    EXPECT_EQ(login->property(QStringLiteral("SessionId")).toInt(), 0);
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_TRUE(loggedIn.isEmpty());

    // No session to end: the release does nothing and raises nothing.
    AutomationHandle release = automation::createOleObject(QStringLiteral("Halvric.FreeLoginObject"));
    release->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    EXPECT_NO_THROW(release->call(QStringLiteral("FreeLogin")));
}

TEST(HalvricErrors, AnUnreachableDatabaseRaisesTheComponentsError)
{
    TLoginObject login(Environment{});
    try {
        login.call(QStringLiteral("LoadLoginForm"));
        FAIL() << "no error raised";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("CentralGlobal")));
    }
    EXPECT_EQ(login.sessionId(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Halvric, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
