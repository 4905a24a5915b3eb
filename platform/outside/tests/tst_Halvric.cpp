/*
 * Exercises password hashing, the growing delay after refused log-ins, the check of a user code
 * against USERS, and the log-in and release objects that start and end a session. The
 * parameterised tests run once for each database kind, on a database filled with four users. The
 * objects reach it through an Environment of callbacks. A runner or a timer stands in for the user
 * at the dialog, message boxes are captured, and waits move a fake clock forward. Results are then
 * read back from TLock, USERS and the recorded callbacks. The last parameterised test instead
 * races two threads, each on its own connection, through StartSession.
 */
#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "HalvricLogin.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "UnityId.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <barrier>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

using namespace halvric;

namespace { namespace KESTRUM_UNITY_ID {

// USERS is keyed by product and user code together, so a code belongs to one product. The order of
// the TLock columns matters: tests insert rows without a column list, so '777', 'App_Kestrum',
// 'JSmith' must land in ALockID, ALockRecord and ALockUser.
const char *const kTestSchema = R"(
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

// The hash is a QVariant rather than a QString so that a user without a password can be stored
// with a null. The flags are written as the texts TRUE and FALSE.
void addUser(Database &db, const QString &product, const QString &user, const QVariant &hash, const QString &allow = QStringLiteral("TRUE"))
{
    // A new user starts with LLOGGEDIN at FALSE, so a TRUE found later can only come from a
    // log-in.
    db.execute(QStringLiteral("insert into USERS (ASystem, cUserCode, lAdministrator, LLOGGEDIN, LALLOWLOGIN, APASSHASH) "
                              "values (:p, :u, 'FALSE', 'FALSE', :a, :h)"),
               {{QStringLiteral("p"), product}, {QStringLiteral("u"), user}, {QStringLiteral("a"), allow}, {QStringLiteral("h"), hash}});
}

} } // namespace KESTRUM_UNITY_ID

TEST(HalvricPassword, HashesAreSaltedArgon2idAndVerifyOnlyTheirPassword)
{
    // The lowest cost keeps the many hash computations of this test short. It holds until the
    // object goes out of scope.
    ScopedPasswordHashCost cheap(MinimumPasswordHashCost());
    const QString a = HashPassword(QStringLiteral("s3cret"));
    const QString b = HashPassword(QStringLiteral("s3cret"));
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_TRUE(a.startsWith(QLatin1String("$argon2id$v=19$"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QLatin1String("s3cret")));
    EXPECT_LE(a.size(), 200); // fits USERS.APASSHASH
    // The second argument is a fixed salt, so this older kind of hash is the same on every run,
    // unlike a and b.
    const QString legacy = LegacyPasswordHash(QStringLiteral("s3cret"), QStringLiteral("00ff"));

    struct Case { QString stored; QString password; bool ok; };
    // Refusals matter as much as matches here. A hash short of its last character must fail, an
    // empty stored hash must not match an empty password, and "nohash" against itself shows that
    // the column is not compared as plain text. The legacy entry rebuilt with section() loses what
    // stood before its first '$' and must fail too. The umlauts cover a password outside ASCII.
    const QList<Case> cases = {
        {a, QStringLiteral("s3cret"), true},
        {b, QStringLiteral("s3cret"), true},
        {QStringLiteral("  ") + a + QStringLiteral(" "), QStringLiteral("s3cret"), true}, // blank-padded column
        {a, QStringLiteral("S3cret"), false},
        {a, QString(), false},
        {a.left(a.size() - 1), QStringLiteral("s3cret"), false},
        {QString(), QString(), false},
        {QStringLiteral("nohash"), QStringLiteral("nohash"), false},
        {QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$broken"), QStringLiteral("s3cret"), false},
        // Hashes of older versions still verify.
        {legacy, QStringLiteral("s3cret"), true},
        {legacy, QStringLiteral("S3cret"), false},
        {QStringLiteral("$") + legacy.section(QLatin1Char('$'), 1), QStringLiteral("s3cret"), false},
        {LegacyPasswordHash(QStringLiteral("pässwörd"), QStringLiteral("00ff")), QStringLiteral("pässwörd"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyPassword(c.stored, c.password), c.ok) << c.stored.toStdString() << " / " << c.password.toStdString();
}

TEST(HalvricPassword, NewHashesUseTheInteractiveCostAndOtherHashesAreMadeAgain)
{
    const QString strong = HashPassword(QStringLiteral("pw")); // the cost the program uses
    // In the Argon2 format m counts KiB, so 65536 is 64 MiB, with two passes (t) and one lane (p).
    EXPECT_TRUE(strong.contains(QLatin1String("$m=65536,t=2,p=1$"))) << strong.toStdString();
    EXPECT_FALSE(PasswordNeedsRehash(strong));
    EXPECT_TRUE(PasswordNeedsRehash(LegacyPasswordHash(QStringLiteral("pw"), QStringLiteral("ab"))));
    // Text that is no hash at all also asks for a new one, rather than raising an error.
    EXPECT_TRUE(PasswordNeedsRehash(QStringLiteral("garbage")));
    {
        ScopedPasswordHashCost cheap(MinimumPasswordHashCost());
        // The test is whether the hash has the cost now in force, not whether it is too weak:
        // under the minimum cost even the stronger hash has to be made again. The inner block ends
        // the scope of the cheap cost before the last check.
        EXPECT_TRUE(PasswordNeedsRehash(strong));
        EXPECT_FALSE(PasswordNeedsRehash(HashPassword(QStringLiteral("pw"))));
    }
    EXPECT_FALSE(PasswordNeedsRehash(strong)); // the hook restored the cost
}

TEST(HalvricThrottle, TheDelayDoublesWithEveryRefusalUpToHalfAMinute)
{
    // The delay is 1000 ms doubled for each refusal after the first, so 5 refusals give 1000 * 16
    // = 16000. The sixth would give 32000 and is cut to 30000. Zero and negative counts give no
    // delay, and 64 and 100000 check that the doubling does not overflow.
    const struct { int failures; qint64 ms; } cases[] = {
        {-1, 0}, {0, 0}, {1, 1000}, {2, 2000}, {3, 4000}, {5, 16000}, {6, 30000}, {7, 30000}, {64, 30000}, {100000, 30000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginDelay(c.failures).count(), c.ms) << c.failures;
}

// The order of the members counts. cheapHashes is a member, so it is in force before SetUp makes
// its hashes. timing comes after clock and waits because its functions use both, and being
// declared last it is destroyed before them.
class Halvric : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        Schema schema;
        schema.parse(QString::fromUtf8(KESTRUM_UNITY_ID::kTestSchema));
        // The database name has to be the one after the @ in the schema text, which ties both
        // tables to CentralGlobal.
        createMissingTables(*db, QStringLiteral("CentralGlobal"), schema);
        KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("JSmith"), HashPassword(QStringLiteral("right")));
        // This user exists only under another product, so a correct password must still be refused
        // for Kestrum.
        KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("Other"), QStringLiteral("amurphy"), HashPassword(QStringLiteral("right")));
        // A typed null stores no hash at all. The product is in capitals here, so finding this
        // user under "Kestrum" also shows that the product is matched without regard to case.
        KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("KESTRUM"), QStringLiteral("nopass"), QVariant(QMetaType(QMetaType::QString)));
        // The password is a good one, so only the LALLOWLOGIN flag can keep this user out.
        KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("barred"), HashPassword(QStringLiteral("right")),
                QStringLiteral("FALSE"));
        dialogs = &ScriptedDialogService::installNew();
        // The callbacks capture the fixture and hand out a plain pointer. The database stays owned
        // by db, so objects made from env must not outlive the fixture.
        env.centralDatabase = [this] { return db.get(); };
        // The remembered code is in lower case while the table holds JSmith, so tests can tell the
        // typed spelling from the stored one.
        env.rememberedUser = [] { return QStringLiteral("jsmith"); };
        env.userLoggedIn = [this](const QString &user) { loggedIn.append(user); };
    }

    ResultSet locks() { return db->select(QStringLiteral("select ALockID, ALockRecord, ALockUser from TLock")); }

    std::unique_ptr<Database> db;
    ScriptedDialogService *dialogs = nullptr;
    Environment env;
    QStringList loggedIn;
    ScopedPasswordHashCost cheapHashes{MinimumPasswordHashCost()};
    // Refusals are held back on a clock of the test's own: waits are recorded, not slept.
    std::chrono::milliseconds clock{1000000};
    // Length in milliseconds of each wait asked for, in order. An attempt that is not held back is
    // expected to leave no entry.
    QList<qint64> waits;
    // The first function tells the time, the second waits. The wait has to move the clock on, or
    // the time would appear to stand still after it and later delays would come out wrong.
    ScopedLoginTiming timing{{[this] { return clock; }, [this](std::chrono::milliseconds span) {
                                  waits << span.count();
                                  clock += span;
                              }}};
};

TEST_P(Halvric, ChecksUserCodeProductAndPassword)
{
    struct Case { QString product; QString user; QString password; LoginCheck expected; };
    // Case and surrounding blanks are ignored in the user code, and case in the product, but the
    // password is taken exactly. For barred, the flag is reported only once the password has
    // proved right. O'Brien shows that a quote in the code does not break the query.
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
        // A barred user code with a wrong password is refused like any other wrong guess.
        {QStringLiteral("Kestrum"), QStringLiteral("barred"), QStringLiteral("wrong"), LoginCheck::WrongPassword},
        {QStringLiteral("Kestrum"), QStringLiteral("O'Brien"), QStringLiteral("x"), LoginCheck::UnknownUser},
    };
    for (const Case &c : cases) {
        // Receives the user code as the table spells it, whatever was typed.
        QString code;
        EXPECT_EQ(CheckUser(*db, c.product, c.user, c.password, &code), c.expected) << c.user.toStdString();
        // Each accepted case above is the same user, so one expected spelling will do. An accepted
        // case for another user would need its own.
        if (c.expected == LoginCheck::Accepted) {
            EXPECT_EQ(code, QStringLiteral("JSmith"));
        }
    }
}

TEST_P(Halvric, RefusalTextDoesNotTellWhichUserCodesExist)
{
    // An unknown code, a wrong password and a user without a password read alike.
    const QString unknown = LoginCheckText(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("nobody"), QStringLiteral("x")),
                                           QStringLiteral("nobody"));
    const QString wrong = LoginCheckText(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("JSmith"), QStringLiteral("x")),
                                         QStringLiteral("JSmith"));
    const QString noPassword = LoginCheckText(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("NOPASS"), QStringLiteral("x")),
                                              QStringLiteral("NOPASS"));
    // Without this check three empty texts would be equal and the test would pass with no message
    // at all.
    EXPECT_FALSE(unknown.isEmpty());
    EXPECT_EQ(wrong, unknown);
    EXPECT_EQ(noPassword, unknown);
    // The code was handed to LoginCheckText, so it could have leaked into the text in any letter
    // case.
    EXPECT_FALSE(noPassword.contains(QLatin1String("NOPASS"), Qt::CaseInsensitive));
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
    // The runner takes the place of showing the dialog: it fills in the fields and returns the
    // result code that closing the dialog would give. It is called again after a refusal, so the
    // captured round selects the next password.
    login.setDialogRunner([&](LoginDialog &dialog) {
        offered.append(dialog.userCode());
        EXPECT_TRUE(dialog.password().isEmpty()); // a refused password is not offered again
        dialog.edtPassword->setText(passwords.value(round++));
        return int(QDialog::Accepted);
    });
    login.call(QStringLiteral("LoadLoginForm"));

    EXPECT_EQ(round, 2);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("jsmith"), QStringLiteral("jsmith")}));
    // One refusal gives one box, and the accepted second round adds none. The assertion also
    // guards the at(0) calls below.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().at(0).icon, DialogService::Warning);
    EXPECT_TRUE(dialogs->boxes().at(0).text.contains(QLatin1String("password is not correct")));

    // A session number above zero means that the log-in went through; a cancelled one leaves 0.
    const int session = automation::toInt(login.property(QStringLiteral("SessionId")));
    EXPECT_GT(session, 0);
    const ResultSet rows = locks();
    ASSERT_EQ(rows.rows.size(), 1); // the older row of the same user is replaced
    // The lock row carries the session number as text, which links the row to this log-in.
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockID")).toString(), QString::number(session));
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockRecord")).toString(), QStringLiteral("App_Kestrum"));
    EXPECT_EQ(rows.value(0, QStringLiteral("ALockUser")).toString(), QStringLiteral("JSmith")); // as stored
    // The callback runs once, for the accepted round only, and gets the stored spelling rather
    // than the remembered one.
    EXPECT_EQ(loggedIn, QStringList{QStringLiteral("JSmith")});
    EXPECT_EQ(db->scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = 'JSmith'")).toString(), QStringLiteral("TRUE"));

    // The release ends the session and leaves the lock row to the program.
    TFreeLoginObject release(env);
    // The release is a separate object and is given no session number. It finds the session by the
    // product, which is also how CurrentSessionId looks it up.
    release.setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    release.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    release.call(QStringLiteral("FreeLogin"));
    EXPECT_EQ(CurrentSessionId(QStringLiteral("Kestrum")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = 'JSmith'")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(locks().rows.size(), 1);
}

TEST_P(Halvric, AnOlderHashIsReplacedByArgon2idAtTheNextSuccessfulLogIn)
{
    const QString legacy = LegacyPasswordHash(QStringLiteral("right"), QStringLiteral("0a1b2c"));
    KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("OldHand"), legacy);
    // Reads the column anew at each call, so the same lambda shows the hash before and after a
    // log-in.
    const auto stored = [this] {
        return db->scalar(QStringLiteral("select APASSHASH from USERS where cUserCode = 'OldHand'")).toString();
    };
    EXPECT_EQ(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("oldhand"), QStringLiteral("wrong")), LoginCheck::WrongPassword);
    EXPECT_EQ(stored(), legacy); // a refused log-in changes nothing

    EXPECT_EQ(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("oldhand"), QStringLiteral("right")), LoginCheck::Accepted);
    // The new hash is written by CheckUser itself: no log-in object or session is involved here.
    const QString upgraded = stored();
    EXPECT_TRUE(upgraded.startsWith(QLatin1String("$argon2id$"))) << upgraded.toStdString();
    EXPECT_FALSE(PasswordNeedsRehash(upgraded));
    // The password must still be accepted, and a wrong one still refused, against the replaced
    // hash.
    EXPECT_EQ(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("OLDHAND"), QStringLiteral("right")), LoginCheck::Accepted);
    EXPECT_EQ(CheckUser(*db, QStringLiteral("Kestrum"), QStringLiteral("OLDHAND"), QStringLiteral("wrong")), LoginCheck::WrongPassword);
    // Hashes get a fresh salt, so identical text proves that the row was not written again, not
    // merely that the password is the same.
    EXPECT_EQ(stored(), upgraded); // a current hash is kept
    // The other users' rows are untouched.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USERS where APASSHASH like '$argon2id$%'")).toInt(), 4);
}

TEST_P(Halvric, RefusedLogInsHoldTheNextAttemptBackLongerEachTime)
{
    TLoginObject login(env);
    login.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    struct Attempt { QString user; QString password; };
    // Four refusals and then a success. The second one is spelled in capitals and must still add
    // to the count of the same user.
    QList<Attempt> attempts = {
        {QStringLiteral("jsmith"), QStringLiteral("wrong1")}, {QStringLiteral("JSMITH"), QStringLiteral("wrong2")},
        {QStringLiteral("jsmith"), QStringLiteral("wrong3")}, {QStringLiteral("jsmith"), QStringLiteral("wrong4")},
        {QStringLiteral("jsmith"), QStringLiteral("right")},
    };
    // Once the list is used up the runner cancels, so an unexpected refusal ends the loop instead
    // of reading from an empty list.
    login.setDialogRunner([&](LoginDialog &dialog) {
        if (attempts.isEmpty())
            return int(QDialog::Rejected);
        // The clock moves before the attempt is handed in, so the first delay of 1000 ms has only
        // 700 ms left to wait.
        clock += std::chrono::milliseconds(300); // the time the user takes to type
        dialog.edtUserCode->setText(attempts.first().user);
        // takeFirst removes the entry, so the user code has to be read before the password.
        dialog.edtPassword->setText(attempts.takeFirst().password);
        return int(QDialog::Accepted);
    });
    login.LoadLoginForm();
    EXPECT_GT(login.sessionId(), 0);
    // 1 s, 2 s, 4 s, 8 s after each refusal, less the time the user took.
    EXPECT_EQ(waits, (QList<qint64>{700, 1700, 3700, 7700}));
    // One box for each refusal: being held back shows no box of its own.
    EXPECT_EQ(dialogs->boxes().size(), 4);
    EXPECT_EQ(LoginFailures(QStringLiteral("JSmith")), 0); // the log-in starts the count again

    // Unknown codes are counted the same way; each code has its own count.
    waits.clear();
    // The list is filled again for a second log-in object. Two refusals of an unknown code come
    // first, then a user whose count has just gone back to zero.
    attempts = {{QStringLiteral("nobody"), QStringLiteral("x")}, {QStringLiteral("nobody"), QStringLiteral("x")},
                {QStringLiteral("jsmith"), QStringLiteral("right")}};
    TLoginObject again(env);
    again.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    // This runner leaves the clock alone, so a delay is waited out in full.
    again.setDialogRunner([&](LoginDialog &dialog) {
        if (attempts.isEmpty())
            return int(QDialog::Rejected);
        dialog.edtUserCode->setText(attempts.first().user);
        dialog.edtPassword->setText(attempts.takeFirst().password);
        return int(QDialog::Accepted);
    });
    again.LoadLoginForm();
    EXPECT_GT(again.sessionId(), 0);
    // Only the second try for nobody waits, for 1000 ms. The 2000 ms now due for that code do not
    // hold jsmith back, who gets in without waiting.
    EXPECT_EQ(waits, QList<qint64>{1000});
    // The count can be read without the log-in object and ignores the case of the code. It stays
    // at 2 because nobody never logged in.
    EXPECT_EQ(LoginFailures(QStringLiteral("Nobody")), 2);
}

TEST_P(Halvric, EveryRefusalHasItsOwnClearMessage)
{
    struct Case { QString user; QString password; QString text; };
    // The texts are fragments looked up inside the box. The two nopass cases look for different
    // parts of the message: the common refusal and the hint on how to set a first password.
    const QList<Case> cases = {
        {QString(), QStringLiteral("x"), QStringLiteral("Please enter your user code.")},
        // As for a wrong password, so that the box does not tell that the code exists; the way
        // to a first password is told to everyone.
        {QStringLiteral("nopass"), QStringLiteral("x"), QStringLiteral("The user code or the password is not correct.")},
        {QStringLiteral("nopass"), QString(), QStringLiteral("Kestrum --set-password <user code>")},
        {QStringLiteral("barred"), QStringLiteral("right"), QStringLiteral("User barred is not allowed to log in.")},
        {QStringLiteral("amurphy"), QStringLiteral("right"), QStringLiteral("The user code or the password is not correct.")},
    };
    for (const Case &c : cases) {
        // Boxes add up in the service, so those of the previous case must go before exactly one is
        // expected.
        dialogs->clear();
        TLoginObject login(env);
        login.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        int round = 0;
        login.setDialogRunner([&](LoginDialog &dialog) {
            // A refusal brings the dialog back, so the runner has to cancel the second time or the
            // call would not return. The count starts at zero for each case.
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
    // Checked once after all cases: no refusal may leave a lock row or report a user as logged in.
    EXPECT_TRUE(locks().isEmpty());
    EXPECT_TRUE(loggedIn.isEmpty());
}

TEST_P(Halvric, CancelByProgIdGivesSessionZeroAndWritesNothing)
{
    // From here the objects are made by name, as an outside caller would. The ProgID and the
    // property names are written in mixed case on purpose, since neither depends on case.
    registerComponents(env);
    AutomationHandle login = automation::createOleObject(QStringLiteral("halvric.loginobject"));
    login->setProperty(QStringLiteral("iniFile"), QStringLiteral("Reraru.Ini"));
    login->setProperty(QStringLiteral("PRODUCT"), QStringLiteral("Kestrum"));
    login->setProperty(QStringLiteral("UserFileName"), QStringLiteral("Users"));
    QString shownTitle;
    // No runner is set, so the real dialog opens and call() blocks until it closes. The timer must
    // be queued before that call; it then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // In a lambda this assertion leaves only the lambda, not the test.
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

// Two copies log in at the same moment (each with its own connection), round after round:
// the same user twice (with and without an older log-in's row), or two users. Both log-ins
// go through; a user then has exactly one application lock row, that of one of the two
// sessions, and is marked logged in; two users have one row each.
TEST_P(Halvric, TwoLogInsAtOnceLeaveOneApplicationLockPerUser)
{
    // Thread i logs in as users[i]. With olderLogIn, a row of an earlier session of JSmith is in
    // place before the round starts.
    struct Case
    {
        const char *name;
        const char *users[2];
        bool olderLogIn;
    };
    const Case cases[] = {
        {"one user twice", {"JSmith", "JSmith"}, false},
        {"one user twice over an older log-in", {"JSmith", "JSmith"}, true},
        {"two users", {"JSmith", "mary"}, true},
    };
    // The outcome depends on timing, so a single round would prove little; more rounds give the
    // two log-ins more chances to collide.
    const int rounds = GetParam() == QLatin1String("sqlite") ? 30 : 6;
    KESTRUM_UNITY_ID::addUser(*db, QStringLiteral("Kestrum"), QStringLiteral("mary"), HashPassword(QStringLiteral("right")));
    // Taken from the fixture's connection, so that both copies open the very database that the
    // main thread resets and checks.
    const dbtest::Target target{db->driverName(), db->params()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int ids[2] = {};
        QString errors[2];
        // Three parties: two copies and the main thread. Each round passes the barrier twice, once
        // to start both log-ins together and once when both are done. Between the second passing
        // and the next first one only the main thread touches ids, errors and the tables, so they
        // need no lock.
        std::barrier step(3);
        // Lets only one copy connect at a time; the log-ins themselves are not serialised.
        std::mutex connecting;
        const auto copy = [&](int i) {
            // Each copy opens, uses and closes its connection within its own thread.
            std::unique_ptr<Database> own;
            try {
                const std::lock_guard lock(connecting);
                own = dbtest::connect(target, QStringLiteral("CentralGlobal"));
            } catch (const DbError &e) {
                // A copy that could not connect still runs its rounds with a session of 0. If it
                // left early, the other two would wait at the barrier forever.
                errors[i] = e.message();
            }
            for (int round = 0; round < rounds; ++round) {
                step.arrive_and_wait();
                // An exception leaving the thread function would end the whole program, and the
                // second arrival below would be missed. The error is therefore kept as text for
                // the main thread to check.
                try {
                    ids[i] = own ? StartSession(*own, QStringLiteral("Kestrum"), QString::fromLatin1(c.users[i])) : 0;
                } catch (const DbError &e) {
                    ids[i] = 0;
                    errors[i] = e.message();
                }
                step.arrive_and_wait();
            }
        };
        std::thread first(copy, 0), second(copy, 1);
        for (int round = 0; round < rounds; ++round) {
            // The reset happens while both copies wait at the barrier, so it cannot disturb a
            // log-in under way.
            db->execute(QStringLiteral("delete from TLock"));
            db->execute(QStringLiteral("update USERS set LLOGGEDIN = 'FALSE'"));
            if (c.olderLogIn)
                db->execute(QStringLiteral("insert into TLock values ('777', 'App_Kestrum', 'JSmith')"));
            // The first arrival lets the copies go, the second returns when both have stored their
            // results.
            step.arrive_and_wait();
            step.arrive_and_wait();
            EXPECT_EQ(errors[0] + errors[1], QString()) << "round " << round;
            EXPECT_TRUE(ids[0] > 0 && ids[1] > 0) << "round " << round;
            for (const char *user : c.users) {
                const ResultSet rows = db->select(QStringLiteral("select ALockID from TLock where ALockUser = :u and ALockRecord = 'App_Kestrum'"),
                                                  {{QStringLiteral("u"), QString::fromLatin1(user)}});
                EXPECT_EQ(rows.rows.size(), 1) << user << " round " << round;
                // EXPECT does not stop the test, so an empty result has to be skipped before
                // first() is used.
                if (rows.rows.isEmpty())
                    continue;
                const int held = rows.rows.first().value(0).toString().trimmed().toInt();
                // Either log-in may win the race; what counts is that the row is not the older 777
                // or a number that neither copy was given.
                EXPECT_TRUE(held == ids[0] || held == ids[1]) << user << " round " << round;
                EXPECT_EQ(db->scalar(QStringLiteral("select LLOGGEDIN from USERS where cUserCode = :u and ASystem = 'Kestrum'"),
                                     {{QStringLiteral("u"), QString::fromLatin1(user)}})
                              .toString(),
                          QStringLiteral("TRUE"));
            }
            // The query above sees only rows of one user and record. For one user twice the whole
            // table must hold a single row, so no stray row can hide under another name.
            if (qstrcmp(c.users[0], c.users[1]) == 0) {
                EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from TLock")).toInt(), 1) << "round " << round;
            }
            // Cleared while the copies are waiting or finished, so a message is reported for the
            // round it came from and not for later ones.
            errors[0] = errors[1] = QString();
        }
        // Both threads use the barrier, the arrays and the lambda by reference, so they must end
        // before this pass of the loop does.
        first.join();
        second.join();
    }
}

TEST(HalvricErrors, AnUnreachableDatabaseRaisesTheComponentsError)
{
    // This environment has no callbacks set, so there is no way to get at the central database.
    TLoginObject login(Environment{});
    try {
        login.call(QStringLiteral("LoadLoginForm"));
        // Reached only if the call returns normally. An exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "no error raised";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("CentralGlobal")));
    }
    EXPECT_EQ(login.sessionId(), 0);
}

// Each TEST_P of the fixture runs once for each entry of kindVector(), and GetParam() returns that
// entry. The plain TEST cases run once.
INSTANTIATE_TEST_SUITE_P(Drivers, Halvric, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
