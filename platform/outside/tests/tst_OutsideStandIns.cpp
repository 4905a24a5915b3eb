#include "Automation.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "HalvricPasswordDialog.h"
#include "OutsideStandIns.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "UnityId.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace halvric;

namespace { namespace KESTRUM_UNITY_ID {

TEST(OutsideStandIns, TheWindowMethodSaysInWordsWhatTheComponentWouldHaveDone)
{
    // Has to be installed before the first call of a component, so that its box is recorded here
    // for the checks below.
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    RegisterOutsideStandIns();
    const struct
    {
        const char *progId;
        // Assigned in list order before the call, since the text may depend on them: IsImport true
        // must give "read employee records from a file", false "written employee records from the
        // employee database to a file".
        QList<QPair<QString, QVariant>> values;
        const char *method;
        QVariantList args;
        const char *caption;
        const char *says;
    } cases[] = {
        {"Brolleck.BrolleckObject", {{QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini")}, {QStringLiteral("refnumber"), QStringLiteral("StaffNo")}},
         "ShowTemplateList", {QStringLiteral("E7")}, "Mail merge component",
         "listed the letter templates, so that you could fill one with an employee's details and print it (the current employee is number E7)."},
        {"Brolleck.BrolleckObject", {}, "CreateNewTemplate", {}, "Mail merge component", "opened a new letter template"},
        {"Kallidor.KallidorExportObject", {{QStringLiteral("IsImport"), true}}, "LoadImportExport", {}, "Import and export component",
         "read employee records from a file"},
        {"Kallidor.KallidorExportObject", {{QStringLiteral("IsImport"), false}}, "LoadImportExport", {}, "Import and export component",
         "written employee records from the employee database to a file"},
        {"Tessorin.TReporter", {{QStringLiteral("AllowGraph"), true}, {QStringLiteral("UserCode"), QStringLiteral("anne")}}, "wpShowReportList",
         {}, "Report designer", "listed the saved reports and graphs"},
        {"Orvandel.Organization", {{QStringLiteral("StaffNo"), QStringLiteral("12")}}, "RunVisio", {}, "Organisation chart",
         "drawn the organisation chart in a drawing program, starting from employee number 12."},
        {"Halvern.HalvernObj", {{QStringLiteral("MasterTable"), QStringLiteral("master")}}, "LoadSecurityForm", {},
         "User and security administration", "add users, set their passwords"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progId);
        // One service records for all rows. Without clearing it, the second row would find two
        // boxes and fail the size check.
        dialogs.clear();
        AutomationHandle component = automation::createOleObject(QLatin1String(c.progId));
        for (const auto &[name, value] : c.values)
            component->setProperty(name, value);
        component->call(QLatin1String(c.method), c.args);
        // An ASSERT and not an EXPECT, because first() below needs a list that is not empty.
        ASSERT_EQ(dialogs.boxes().size(), 1);
        const QString text = dialogs.boxes().first().text;
        EXPECT_EQ(dialogs.boxes().first().caption, QLatin1String(c.caption));
        EXPECT_TRUE(text.contains(QStringLiteral("is a separate component that is not installed on this computer"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        // No developer's text: no ProgID, no method or property names, no "name = value" lines.
        EXPECT_FALSE(text.contains(QLatin1String(c.progId)));
        EXPECT_FALSE(text.contains(QLatin1String(c.method)));
        // Property names are looked for in any case, the ProgID and the method above only as
        // spelled. Values are not looked for, as they may well appear: the first row expects E7 in
        // its sentence.
        for (const auto &[name, value] : c.values)
            EXPECT_FALSE(text.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('=')));
    }
    // Every stand-in says what it would have done.
    for (const TOutsideStandIn::Description &d : OutsideStandInDescriptions()) {
        SCOPED_TRACE(d.progId.toStdString());
        ASSERT_TRUE(bool(d.purpose));
        // Built straight from its description, without the ProgID lookup, so the window methods
        // that the table above leaves out are covered as well.
        TOutsideStandIn component(d);
        for (const QString &method : d.windowMethods)
            EXPECT_TRUE(component.WindowText(method, {}).contains(QStringLiteral("It would have"))) << method.toStdString();
    }

    // A member the component does not have fails as on the real one.
    AutomationHandle merge = automation::createOleObject(QStringLiteral("Brolleck.BrolleckObject"));
    merge->setProperty(QStringLiteral("refnumber"), QStringLiteral("StaffNo"));
    // Set as "refnumber" and read back as "RefNumber": property names match without regard to
    // case.
    EXPECT_EQ(merge->property(QStringLiteral("RefNumber")).toString(), QStringLiteral("StaffNo"));
    EXPECT_THROW(merge->setProperty(QStringLiteral("NoSuchThing"), 1), AutomationError);

    dialogs.clear();
    AutomationHandle chart = automation::createOleObject(QStringLiteral("Orvandel.Organization"));
    // Neither of these calls stands for a window, so both must succeed without showing a box.
    chart->call(QStringLiteral("OpenDatabase"));
    chart->call(QStringLiteral("CloseDatabase"));
    EXPECT_EQ(dialogs.boxes().size(), 0);
    // Registration has to cover the whole list of descriptions: one that is described but not
    // registered would throw here.
    for (const TOutsideStandIn::Description &d : OutsideStandInDescriptions())
        EXPECT_NO_THROW(automation::createOleObject(d.progId)) << d.progId.toStdString();
}

// Gives each test its own database with two accounts: JSmith, whose stored hash is that of "old",
// and auto, which has no hash. The cost guard cheapHashes is a member, so it is already in force
// when SetUp makes the first hash and stays so until the test object is destroyed.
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
        // APASSHASH is left out and therefore null, which stands for an account that never had a
        // password.
        db->execute(QStringLiteral("insert into USERS (ASystem, cUserCode) values ('Kestrum', 'auto')"));
    }
    // Callers pass the user code as SetUp inserted it, because whether "=" ignores case depends on
    // the database.
    QString stored(const QString &user)
    {
        return db->scalar(QStringLiteral("select APASSHASH from USERS where cUserCode = :u"), {{QStringLiteral("u"), user}}).toString();
    }
    ScopedPasswordHashCost cheapHashes{MinimumPasswordHashCost()};
    std::unique_ptr<Database> db;
};

// The rows share one database, so their order counts. The refused attempts come first and must
// leave the hash alone, or "old" would no longer be accepted in the sixth row; after that row
// JSmith's password is "new-secret".
TEST_P(PasswordChangeTest, ChecksTheCurrentPasswordAndTheRepetition)
{
    const struct
    {
        // The lengths matter: "seven77" has 7 characters and is refused as too short, "first-one"
        // has 9 and is accepted. "new-secert" has two letters swapped to give the mismatch.
        const char *user, *current, *password, *repeated;
        PasswordChange result;
    } cases[] = {
        {"jsmith", "wrong", "new-secret", "new-secret", PasswordChange::WrongPassword},
        {"jsmith", "old", "", "", PasswordChange::Empty},
        {"jsmith", "old", "new-secret", "new-secert", PasswordChange::Mismatch},
        {"jsmith", "old", "seven77", "seven77", PasswordChange::TooShort},
        {"nobody", "old", "new-secret", "new-secret", PasswordChange::UnknownUser},
        {"jsmith", "old", "new-secret", "new-secret", PasswordChange::Changed},
        {"auto", "", "first-one", "first-one", PasswordChange::Changed}, // no password stored yet
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        // "KESTRUM" and "jsmith" differ in case from the stored "Kestrum" and "JSmith", so the
        // account must be found without regard to case on each kind of database.
        EXPECT_EQ(ChangePassword(*db, QStringLiteral("KESTRUM"), QLatin1String(c.user), QLatin1String(c.current), QLatin1String(c.password),
                                 QLatin1String(c.repeated)),
                  c.result);
    }
    // The result code alone would not prove that the row was written, so the stored hashes are
    // checked against the new passwords.
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("JSmith")), QStringLiteral("new-secret")));
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("auto")), QStringLiteral("first-one")));
}

// Plays a user who mistypes the current password once. The first round ends in a refusal and its
// box, the second in the change and its box, hence two dialogs and two boxes.
TEST_P(PasswordChangeTest, TheDialogComesBackUntilThePasswordIsChanged)
{
    ScriptedDialogService &dialogs = ScriptedDialogService::installNew();
    Environment env;
    env.centralDatabase = [this] { return db.get(); };
    // The account comes from here: the runner below fills in only the three password fields.
    env.rememberedUser = [] { return QStringLiteral("JSmith"); };
    TPasswordObject object(env);
    object.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    int shown = 0;
    // Takes the place of showing the dialog: it types into the fields and answers as if the user
    // had accepted. The counter is captured by reference, so the second round can type the right
    // password and the test can read the total.
    object.setDialogRunner([&shown](PasswordDialog &dialog) {
        ++shown;
        EXPECT_EQ(dialog.edtCurrent->echoMode(), QLineEdit::Password);
        dialog.edtCurrent->setText(shown == 1 ? QStringLiteral("wrong") : QStringLiteral("old"));
        dialog.edtNew->setText(QStringLiteral("secret-word"));
        dialog.edtRepeat->setText(QStringLiteral("secret-word"));
        return int(QDialog::Accepted);
    });
    object.call(QStringLiteral("LoadChangePassword"));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_EQ(dialogs.boxes().last().text, PasswordChangeText(PasswordChange::Changed));
    EXPECT_TRUE(VerifyPassword(stored(QStringLiteral("JSmith")), QStringLiteral("secret-word")));
}

// Without this line the TEST_P bodies would not run at all; it creates both tests for each value
// of kindVector().
INSTANTIATE_TEST_SUITE_P(Drivers, PasswordChangeTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
