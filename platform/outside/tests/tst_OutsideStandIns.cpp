#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "HalvricPasswordDialog.h"
#include "OutsideStandIns.h"
#include "Schema.h"
#include "ScriptedDialogService.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace halvric;

namespace {

TEST(OutsideStandIns, TheWindowMethodNamesTheComponentTheCallAndItsValues)
{
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    RegisterOutsideStandIns();
    AutomationHandle merge = automation::createOleObject(QStringLiteral("Brolleck.BrolleckObject"));
    merge->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    merge->setProperty(QStringLiteral("refnumber"), QStringLiteral("StaffNo"));
    EXPECT_EQ(merge->property(QStringLiteral("RefNumber")).toString(), QStringLiteral("StaffNo"));
    merge->call(QStringLiteral("ShowTemplateList"), {QStringLiteral("E7")});
    ASSERT_EQ(dialogs.boxes().size(), 1);
    const QString text = dialogs.boxes().first().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Brolleck.BrolleckObject")));
    EXPECT_TRUE(text.contains(QStringLiteral("ShowTemplateList(E7)")));
    EXPECT_TRUE(text.contains(QStringLiteral("IniFile = Reraru.Ini")));
    // A member the component does not have fails as on the real one.
    EXPECT_THROW(merge->setProperty(QStringLiteral("NoSuchThing"), 1), AutomationError);

    AutomationHandle chart = automation::createOleObject(QStringLiteral("Orvandel.Organization"));
    chart->call(QStringLiteral("OpenDatabase"));
    chart->call(QStringLiteral("CloseDatabase"));
    EXPECT_EQ(dialogs.boxes().size(), 1);
    for (const TOutsideStandIn::Description &d : OutsideStandInDescriptions())
        EXPECT_NO_THROW(automation::createOleObject(d.progId)) << d.progId.toStdString();
}

class PasswordChangeTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        db = dbtest::newDatabase(GetParam());
        Schema schema;
        schema.parse(QStringLiteral("table USERS @CentralGlobal\n"
                                    "  ASystem          A 20    key\n"
                                    "  cUserCode        A 20    key\n"
                                    "  APASSHASH        A 200\n"));
        createMissingTables(*db, QStringLiteral("CentralGlobal"), schema);
        db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode, APASSHASH) values ('Kestrum', 'JSmith', :h)"),
                    {{QStringLiteral("h"), HashPassword(QStringLiteral("old"))}});
        db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode) values ('Kestrum', 'auto')"));
    }
    QString stored(const QString &user)
    {
        return db->scalar(QStringLiteral("select APASSHASH from USERS where cUserCode = :u"), {{QStringLiteral("u"), user}}).toString();
    }
    ScopedPasswordHashCost cheapHashes{MinimumPasswordHashCost()};
    std::unique_ptr<Database> db;
};

TEST_P(PasswordChangeTest, ChecksTheCurrentPasswordAndTheRepetition)
{
    const struct
    {
        const char *user, *current, *password, *repeated;
        PasswordChange result;
    } cases[] = {
        {"jsmith", "wrong", "new", "new", PasswordChange::WrongPassword},
        {"jsmith", "old", "", "", PasswordChange::Empty},
        {"jsmith", "old", "new", "nwe", PasswordChange::Mismatch},
        {"nobody", "old", "new", "new", PasswordChange::UnknownUser},
        {"jsmith", "old", "new", "new", PasswordChange::Changed},
        {"auto", "", "first", "first", PasswordChange::Changed}, // no password stored yet
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(ChangePassword(*db, QStringLiteral("KESTRUM"), QLatin1String(c.user), QLatin1String(c.current), QLatin1String(c.password),
                                 QLatin1String(c.repeated)),
                  c.result);
    }
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("JSmith")), QStringLiteral("new")));
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("auto")), QStringLiteral("first")));
}

TEST_P(PasswordChangeTest, TheDialogComesBackUntilThePasswordIsChanged)
{
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    Environment env;
    env.centralDatabase = [this] { return db.get(); };
    env.rememberedUser = [] { return QStringLiteral("JSmith"); };
    TPasswordObject object(env);
    object.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    int shown = 0;
    object.setDialogRunner([&shown](PasswordDialog &dialog) {
        ++shown;
        EXPECT_EQ(dialog.edtCurrent->echoMode(), QLineEdit::Password);
        dialog.edtCurrent->setText(shown == 1 ? QStringLiteral("wrong") : QStringLiteral("old"));
        dialog.edtNew->setText(QStringLiteral("secret"));
        dialog.edtRepeat->setText(QStringLiteral("secret"));
        return int(QDialog::Accepted);
    });
    object.call(QStringLiteral("LoadChangePassword"));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(dialogs.boxes().last().text, PasswordChangeText(PasswordChange::Changed));
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("JSmith")), QStringLiteral("secret")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PasswordChangeTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} // namespace
