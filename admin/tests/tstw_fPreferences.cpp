/*
 * Drives the preferences dialog through its widgets and then reads back the ini files it wrote.
 * The fixture builds a site and its users before each parameterised test, and those tests run once
 * for each database kind in the list at the end. A form loads its settings while it is
 * constructed, so a test puts values in the files first and creates the form afterwards. The
 * dialog and the tests share no state but these files, the databases and the scripted dialog
 * service. The last test calls the value helpers directly and needs no site.
 */
#include "UnityId.h"
#include "forms/fPreferences.h"

#include "Database.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "DbTestEnv.h"
#include "uFirstStart.h"
#include "uUserAdmin.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace { namespace KESTRUM_UNITY_ID {

// The preferences over the site the program's first start makes, whose dictionary holds the
// employee master's date fields, with two users the administrator added through user
// administration and a user of another product of the maker sharing the central database.
class Preferences : public testsupport::FirstStartSiteTest
{
protected:
    // The base class has to run first, because it makes the site whose central database receives
    // the users here.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip raised in the base only returns from the base's own function, so this one must
        // stop by itself before it asks for a database.
        if (IsSkipped())
            return;
        // AddUser answers with a text, and an empty one counts as success. A failed ASSERT leaves
        // the set-up at once, so no test body runs with a user missing.
        Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
        for (const char *user : {"ANN", "BOB"})
            ASSERT_EQ(useradmin::AddUser(central, QString::fromLatin1(user), false), QString());
        // The other product's own user maintenance writes its users; this program offers none.
        central.execute(QStringLiteral("insert into USERS (ASYSTEM, CUSERCODE) values ('Dravolt', 'CAROL')"));
        // Boxes recorded during the set-up would otherwise still be there when a test checks
        // whether its own action raised one.
        dialogs->clear();
    }

    // Where a user code stands in the diary's list of users; -1 when it is not there.
    static int userRow(const QTreeWidget *list, const QString &user)
    {
        // Looks at top-level rows only and compares the first column exactly, letter case
        // included.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == user)
                return i;
        }
        return -1;
    }

    // Each call makes a new object over the same file name, so a caller can write through one and
    // read through another.
    static IniFile globalIni() { return IniFile(GlobalIniFileName()); }

    // Defines three extra preferences, which the page lists as row 0 Region, row 1 Started and row
    // 2 Colour. The argument changes nothing but the ShowExtraTab switch: the definitions are
    // written either way, so a hidden page can't be explained by an empty list.
    void defineExtras(bool show)
    {
        IniFile g = globalIni();
        g.writeBool(QStringLiteral("General"), QStringLiteral("ShowExtraTab"), show);
        // The key carries the preference's name, and its details stand in a section named COPREF
        // plus that name. A name listed here without such a section would have no type or target.
        g.writeString(QStringLiteral("COPREFEXTRAVARS"), QStringLiteral("Region"), QStringLiteral("x"));
        g.writeString(QStringLiteral("COPREFEXTRAVARS"), QStringLiteral("Started"), QStringLiteral("x"));
        g.writeString(QStringLiteral("COPREFEXTRAVARS"), QStringLiteral("Colour"), QStringLiteral("x"));
        g.writeString(QStringLiteral("COPREFRegion"), QStringLiteral("Question"), QStringLiteral("Which region?"));
        g.writeString(QStringLiteral("COPREFRegion"), QStringLiteral("Type"), QStringLiteral("alpha"));
        // This name leads to the program's global ini file: the test reads the saved region back
        // through globalIni().
        g.writeString(QStringLiteral("COPREFRegion"), QStringLiteral("Inifile"), QStringLiteral("global.ini"));
        g.writeString(QStringLiteral("COPREFRegion"), QStringLiteral("Section"), QStringLiteral("Site"));
        g.writeString(QStringLiteral("COPREFRegion"), QStringLiteral("Key"), QStringLiteral("Region"));
        // The three types are deliberately spelt in different letter case (alpha, DATE, Set), and
        // the dialog has to recognise each of them.
        g.writeString(QStringLiteral("COPREFStarted"), QStringLiteral("Type"), QStringLiteral("DATE"));
        g.writeString(QStringLiteral("COPREFStarted"), QStringLiteral("Inifile"), QStringLiteral("site.ini"));
        g.writeString(QStringLiteral("COPREFStarted"), QStringLiteral("Section"), QStringLiteral("Site"));
        g.writeString(QStringLiteral("COPREFStarted"), QStringLiteral("Key"), QStringLiteral("Started"));
        g.writeString(QStringLiteral("COPREFColour"), QStringLiteral("Type"), QStringLiteral("Set"));
        // The closing bar ends the last choice and does not start a fourth, so the combo box is
        // expected to hold three entries.
        g.writeString(QStringLiteral("COPREFColour"), QStringLiteral("Set"), QStringLiteral("Red|Green|Blue|"));
        // The same file as for Region in capitals, so the special name must be matched without
        // regard to letter case.
        g.writeString(QStringLiteral("COPREFColour"), QStringLiteral("Inifile"), QStringLiteral("GLOBAL.INI"));
        g.writeString(QStringLiteral("COPREFColour"), QStringLiteral("Section"), QStringLiteral("Site"));
        g.writeString(QStringLiteral("COPREFColour"), QStringLiteral("Key"), QStringLiteral("Colour"));
    }
};

// First checks what the form shows on a fresh site, then changes some controls, presses OK and
// compares the stored texts. Reading them as strings pins the exact form, such as "1" for a ticked
// box.
TEST_P(Preferences, DefaultsAreShownAndOkWritesThem)
{
    TfrmPreferences form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preferences"));
    // A new site types its staff numbers, of three digits at least once generated.
    EXPECT_FALSE(form.chkAppSys->isChecked());
    EXPECT_EQ(form.trkAppPad->value(), 3);
    EXPECT_EQ(form.spScale->value(), 100);
    EXPECT_TRUE(form.cbxHol->isChecked());
    EXPECT_TRUE(form.rbxSecurityNo->isChecked());
    EXPECT_TRUE(form.rdgDateFormat[0]->isChecked());
    EXPECT_TRUE(form.rbxDiaryOwn->isChecked());
    // The Diary page is not the current one, so plain isVisible() would be false whatever was
    // chosen. isVisibleTo asks whether the list would appear once its page does.
    EXPECT_FALSE(form.lvwEmails->isVisibleTo(form.tbsDiary));
    // An index of -1 means the page is not in the tab widget at all, so the user sees no tab for
    // it.
    EXPECT_EQ(form.pgcPreferences->indexOf(form.tbsBio), -1);
    EXPECT_EQ(form.pgcPreferences->indexOf(form.tbsWordProc), -1);
    EXPECT_EQ(form.pgcPreferences->indexOf(form.tbsExtra), -1);
    EXPECT_EQ(form.pgcPreferences->currentWidget(), form.tbsSystemNumbers);
    // The employee master's date fields the site's dictionary holds, by caption; nothing chosen.
    const int masterDates = RequireSystemDatabase(QStringLiteral("Vezoza-VU"))
                                .scalar(QStringLiteral("select count(*) from LABEL where upper(TableName) = 'MASTER' and aType = 'D'"))
                                .toInt();
    // The lower bound shows that the dictionary really was filled; without it, an empty LABEL
    // table and an empty combo box would agree at 0 and pass the next check.
    EXPECT_GE(masterDates, MasterDateLabels().size());
    EXPECT_EQ(form.cboDateFields->count(), masterDates);
    const int birth = form.cboDateFields->findText(QStringLiteral("Date of Birth"));
    ASSERT_GE(birth, 0);
    // A smaller index for "Date of Birth" than for "Date of Joining" shows the captions in
    // alphabetical order.
    EXPECT_LT(birth, form.cboDateFields->findText(QStringLiteral("Date of Joining")));
    EXPECT_EQ(form.cboDateFields->currentIndex(), -1);
    QTest::mouseClick(form.chkAppSys, Qt::LeftButton, {}, QPoint(6, form.chkAppSys->height() / 2));
    EXPECT_TRUE(form.chkAppSys->isChecked());

    // The slider already stood at 3 and QSlider signals only a change of value, so the example
    // text must have been right before this call.
    form.trkAppPad->setValue(3);
    EXPECT_EQ(form.lblAppEx->text(), MessageText(673) + QStringLiteral("001"));
    // The example number is 1: a padding of 3 makes "001", while 0 adds no zeros and leaves a
    // space before the digit.
    form.trkAppPad->setValue(0);
    EXPECT_EQ(form.lblAppEx->text(), MessageText(673) + QStringLiteral(" 1"));
    form.edtPrefix->setText(QStringLiteral("EMP"));
    form.rdgDateFormat[1]->setChecked(true);
    // The choice is made by caption but stored by field name: "Date of Birth" has to arrive in the
    // file as DOB.
    form.cboDateFields->setCurrentIndex(birth);
    form.rbxSecurityYes->setChecked(true);
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    EXPECT_EQ(form.modalResult(), int(TfrmPreferences::mrOk));

    // The changed controls come first: slider 0 is stored as "0", the ticked box as
    // GenerateStaffNo "1", and the second date format button as "MM/YYYY".
    IniFile g = globalIni();
    EXPECT_EQ(g.readString(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding")), QStringLiteral("0"));
    EXPECT_EQ(g.readString(QStringLiteral("StaffNo"), QStringLiteral("Prefix")), QStringLiteral("EMP"));
    EXPECT_EQ(g.readString(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo")), QStringLiteral("1"));
    EXPECT_EQ(g.readString(QStringLiteral("General"), QStringLiteral("EducationDateFormat")), QStringLiteral("MM/YYYY"));
    EXPECT_EQ(g.readString(QStringLiteral("General"), QStringLiteral("ServiceDateField")), QStringLiteral("DOB"));
    EXPECT_EQ(g.readString(QStringLiteral("General"), QStringLiteral("RestrictNewEmployee")), QStringLiteral("1"));
    // Nothing above touched the controls behind the remaining values, so after OK the files must
    // hold their defaults. They are spread over four files, which shows that one OK saves to all
    // of them.
    EXPECT_EQ(g.readString(QStringLiteral("settings"), QStringLiteral("allowHol")), QStringLiteral("1"));
    EXPECT_EQ(g.readString(QStringLiteral("WordProc"), QStringLiteral("Current")), QStringLiteral("1"));
    EXPECT_EQ(IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Resolution"), QStringLiteral("Scaling")), QStringLiteral("100"));
    EXPECT_EQ(IniFile(GetGlobalSystemDirectory() + QStringLiteral("Bio.ini")).readString(QStringLiteral("Bio"), QStringLiteral("Units")), QStringLiteral("1"));
    EXPECT_EQ(IniFile(GetCentralSystemDirectory() + QStringLiteral("centglb.ini")).readString(QStringLiteral("Reminders"), QStringLiteral("TYPE")), QStringLiteral("0"));
}

// Saving works value by value: what this form changed since it opened wins, and what it left alone
// keeps whatever the file holds by then. A plain rewrite of all controls would put the old date
// format back over "YYYY".
TEST_P(Preferences, OkKeepsWhatAnotherUserSavedMeanwhile)
{
    TfrmPreferences form;
    form.show();
    // Another administrator's dialog saves while this one is open.
    IniFile g = globalIni();
    // These writes must follow the form's construction; made earlier, they would simply be loaded
    // and prove nothing about the merge.
    g.writeBool(QStringLiteral("settings"), QStringLiteral("Overlap"), true);
    g.writeString(QStringLiteral("StaffNo"), QStringLiteral("Prefix"), QStringLiteral("HQ"));
    g.writeString(QStringLiteral("General"), QStringLiteral("EducationDateFormat"), QStringLiteral("YYYY"));
    // This user changes the prefix too, and the padding.
    form.edtPrefix->setText(QStringLiteral("EMP"));
    // Both sides changed the prefix, so the later save decides: "HQ" gives way to "EMP". The
    // padding was changed here alone and goes from 3 to 5.
    form.trkAppPad->setValue(5);
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    // The object made before the click is read again after it, which relies on IniFile seeing what
    // the dialog has written since.
    EXPECT_EQ(g.readString(QStringLiteral("settings"), QStringLiteral("Overlap")), QStringLiteral("1"));
    EXPECT_EQ(g.readString(QStringLiteral("General"), QStringLiteral("EducationDateFormat")), QStringLiteral("YYYY"));
    EXPECT_EQ(g.readString(QStringLiteral("StaffNo"), QStringLiteral("Prefix")), QStringLiteral("EMP"));
    EXPECT_EQ(g.readString(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding")), QStringLiteral("5"));
    // Values nobody changed are written as they stand.
    EXPECT_EQ(g.readString(QStringLiteral("settings"), QStringLiteral("allowHol")), QStringLiteral("1"));
}

// The form is never shown here, so all the checks before the save rest on what its constructor
// loads.
TEST_P(Preferences, StoredValuesAreReadBack)
{
    IniFile g = globalIni();
    g.writeString(QStringLiteral("General"), QStringLiteral("EducationDateFormat"), QStringLiteral("YYYY"));
    g.writeString(QStringLiteral("General"), QStringLiteral("ServiceDateField"), QStringLiteral("DateOfJoin"));
    // The buttons are built from Count and the keys Desc_1 to Desc_11. Current counts from 1 and
    // the button list from 0, so a stored 11 is button 10.
    g.writeString(QStringLiteral("WordProc"), QStringLiteral("Count"), QStringLiteral("11"));
    for (int n = 1; n <= 11; ++n)
        g.writeString(QStringLiteral("WordProc"), QStringLiteral("Desc_%1").arg(n), QStringLiteral("Writer %1").arg(n));
    g.writeString(QStringLiteral("WordProc"), QStringLiteral("Current"), QStringLiteral("11"));
    // The stored 7 selects rdgBioA12, and saving writes that button's own number, 2. The odd
    // number is therefore not kept, even though nobody touched the control.
    IniFile(GetGlobalSystemDirectory() + QStringLiteral("Bio.ini")).writeString(QStringLiteral("Bio"), QStringLiteral("Units"), QStringLiteral("7"));
    TfrmPreferences form;
    EXPECT_TRUE(form.rdgDateFormat[2]->isChecked());
    EXPECT_EQ(form.cboDateFields->currentText(), QStringLiteral("Date of Joining"));
    ASSERT_EQ(form.wordProcButtons.size(), 11);
    EXPECT_TRUE(form.wordProcButtons[10]->isChecked());
    EXPECT_EQ(form.wordProcButtons[10]->text(), QStringLiteral("Writer 11"));
    EXPECT_TRUE(form.rdgBioA12->isChecked());
    form.SavePreferences();
    EXPECT_EQ(g.readString(QStringLiteral("WordProc"), QStringLiteral("Current")), QStringLiteral("11"));
    EXPECT_EQ(IniFile(GetGlobalSystemDirectory() + QStringLiteral("Bio.ini")).readString(QStringLiteral("Bio"), QStringLiteral("Units")), QStringLiteral("2"));
}

// Follows an address from the prompt into the central ini file, where the key is the user code, so
// each user has an entry of their own.
TEST_P(Preferences, DiaryAddressesAreKeptPerUserWhenOutlookIsChosen)
{
    TfrmPreferences form;
    form.show();
    form.pgcPreferences->setCurrentWidget(form.tbsDiary); // the user's click on the Diary tab
    // The product's users only: the first start's administrator (the account running the test),
    // ANN and BOB, by code.
    ASSERT_EQ(form.lvwEmails->topLevelItemCount(), 3);
    // CAROL is in the same USERS table but under another ASYSTEM value, so finding her would mean
    // the list is not filtered by product.
    EXPECT_EQ(userRow(form.lvwEmails, QStringLiteral("CAROL")), -1);
    // The row is looked up because the administrator's code depends on the account running the
    // test and may sort before or after BOB.
    const int bob = userRow(form.lvwEmails, QStringLiteral("BOB"));
    ASSERT_GE(bob, 0);
    EXPECT_LT(userRow(form.lvwEmails, QStringLiteral("ANN")), bob);
    // On its indicator: the laid-out button is wider than what takes a click.
    QTest::mouseClick(form.rbxDiaryOutlook, Qt::LeftButton, {}, QPoint(6, form.rbxDiaryOutlook->height() / 2));
    EXPECT_TRUE(form.lvwEmails->isVisibleTo(form.tbsDiary));
    // The answer has to be queued before the double click, since the prompt opens and is answered
    // within that call.
    dialogs->enqueue(QStringLiteral("bob@example.org"));
    testsupport::doubleClickRow(form.lvwEmails, form.lvwEmails->model()->index(bob, 0));
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().last().text, QStringLiteral("Please Enter the Email Address for User : BOB"));
    testsupport::click(form.cmdOK);
    IniFile centglb(GetCentralSystemDirectory() + QStringLiteral("centglb.ini"));
    // The Outlook choice is stored as "1"; the untouched default is "0", as the first test shows.
    EXPECT_EQ(centglb.readString(QStringLiteral("Reminders"), QStringLiteral("TYPE")), QStringLiteral("1"));
    EXPECT_EQ(centglb.readString(QStringLiteral("Email"), QStringLiteral("BOB")), QStringLiteral("bob@example.org"));
}

// The same definitions are used with the switch off and then on, so only ShowExtraTab can account
// for the page appearing.
TEST_P(Preferences, ExtraPageFollowsShowExtraTab)
{
    defineExtras(false);
    {
        // The inner block destroys the first form before the switch is changed; the second one
        // reads the new value as it is constructed.
        TfrmPreferences form;
        form.show();
        EXPECT_EQ(form.pgcPreferences->indexOf(form.tbsExtra), -1);
    }
    globalIni().writeBool(QStringLiteral("General"), QStringLiteral("ShowExtraTab"), true);
    TfrmPreferences form;
    form.show();
    EXPECT_NE(form.pgcPreferences->indexOf(form.tbsExtra), -1);
    EXPECT_EQ(form.lstExtra->count(), 3);
}

// Extra preferences bypass the OK button: each is in its file as soon as it is saved, and Cancel
// does not take it back. The three rows cover a text, a date and a set of choices in turn.
TEST_P(Preferences, ExtraValuesAreWrittenAtOnceAndSurviveCancel)
{
    defineExtras(true);
    TfrmPreferences form;
    form.show();
    form.pgcPreferences->setCurrentWidget(form.tbsExtra);
    EXPECT_EQ(form.lstExtra->currentRow(), 0);
    EXPECT_EQ(form.lblQuestion->text(), QStringLiteral("Which region?"));
    EXPECT_TRUE(form.edtExtra->isVisibleTo(form.tbsExtra));
    form.edtExtra->setText(QStringLiteral("North"));
    // Returns true once the value is stored. The file is checked right away, while the dialog is
    // still open and neither button has been pressed.
    EXPECT_TRUE(form.SaveExtraPreference());
    EXPECT_EQ(globalIni().readString(QStringLiteral("Site"), QStringLiteral("Region")), QStringLiteral("North"));

    // A DATE preference in a file of the Windows folder: an invalid date writes nothing.
    form.lstExtra->setCurrentRow(1);
    // The text has the right shape but February has no 31st day, so the save must test the
    // calendar and not just the pattern. It returns false, raises a box and leaves the key absent.
    form.edtExtra->setText(QStringLiteral("31/02/2024"));
    EXPECT_FALSE(form.SaveExtraPreference());
    EXPECT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_FALSE(IniFile(QStringLiteral("site.ini")).valueExists(QStringLiteral("Site"), QStringLiteral("Started")));
    form.edtExtra->setText(QStringLiteral("01/03/2024"));
    EXPECT_TRUE(form.SaveExtraPreference());
    EXPECT_EQ(IniFile(QStringLiteral("site.ini")).readString(QStringLiteral("Site"), QStringLiteral("Started")), QStringLiteral("01/03/2024"));

    form.lstExtra->setCurrentRow(2);
    // A Set preference is edited in the combo box instead of the text field. The test stops here
    // if the box is hidden, as the following steps would act on the wrong control.
    ASSERT_TRUE(form.cboExtra->isVisibleTo(form.tbsExtra));
    EXPECT_EQ(form.cboExtra->count(), 3);
    // Index 2 is the third choice, Blue. Selecting it is enough to write it; SaveExtraPreference
    // is not called for this row.
    form.cboExtra->setCurrentIndex(2);
    EXPECT_EQ(globalIni().readString(QStringLiteral("Site"), QStringLiteral("Colour")), QStringLiteral("Blue"));

    // An ordinary preference for contrast: the prefix waits for OK, so Cancel must leave no Prefix
    // key, while the region saved earlier stays.
    form.edtPrefix->setText(QStringLiteral("X"));
    QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(form.modalResult(), int(TfrmPreferences::mrCancel));
    EXPECT_FALSE(globalIni().valueExists(QStringLiteral("StaffNo"), QStringLiteral("Prefix")));
    EXPECT_EQ(globalIni().readString(QStringLiteral("Site"), QStringLiteral("Region")), QStringLiteral("North"));
}

// With or without a closing bar the set has no empty last entry. A number other than 1, such as
// "2", is false, but a text that is no number throws std::invalid_argument.
TEST(PreferenceValues, SetsBooleansAndFiles)
{
    EXPECT_EQ(SplitPreferenceSet(QStringLiteral("A|B|C|")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(SplitPreferenceSet(QStringLiteral("A|B")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(PreferenceBoolean(QStringLiteral("1")));
    EXPECT_FALSE(PreferenceBoolean(QStringLiteral("2")));
    EXPECT_THROW(PreferenceBoolean(QStringLiteral("yes")), std::invalid_argument);
    // A file name without special meaning comes back unchanged.
    EXPECT_EQ(ExtraPreferenceFile(QStringLiteral("other.ini")), QStringLiteral("other.ini"));
    // No stored format means the first one, and letter case does not matter: "dd/mm/yyyy" also
    // gives 0.
    EXPECT_EQ(EducationDateFormatIndex(QString()), 0);
    EXPECT_EQ(EducationDateFormatIndex(QStringLiteral("dd/mm/yyyy")), 0);
    EXPECT_EQ(EducationDateFormatIndex(QStringLiteral("MM/YYYY")), 1);
}

// Supplies the parameters of every TEST_P above; without it those bodies would have no database
// kind to run with.
INSTANTIATE_TEST_SUITE_P(Drivers, Preferences, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
