/*
 * Runs the customisation units against real databases: mandatory field marks, menu hiding, screen
 * translation, the screen designer, user screens, the menu wizard and pick lists. Tests declared
 * with TEST_P call a unit's functions on a system database and then read the stored rows back, by
 * SQL or through the unit's own readers, and run once per database kind. Those declared with TEST
 * check pure functions on text, numbers and rectangles and need no site. The database tests count
 * on finding the site as its first start left it, for example with no marked field and an empty
 * lang table, so rows written by one must not reach another. PickLists adds a screen, a slave
 * assignment and list entries to that site before its tests run.
 */
#include "UnityId.h"
#include "uMandatory.h"
#include "uMenuHiding.h"
#include "uPickList.h"
#include "uMenuWizard.h"
#include "uCustomMenus.h"
#include "uTranslateEditor.h"
#include "uScreenDesign.h"
#include "uUserScreenRows.h"
#include "SqlDialect.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "TestSite.h"
#include "FirstStartSite.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "Aliases.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The customisation units on the site the program's first start makes, whose data dictionary
// holds the tables and captions of the program's screens.
class Customise : public testsupport::FirstStartSiteTest
{
protected:
    // Fetches the database anew at each call, so the tests hold no reference of their own between
    // steps.
    static Database &vezoza() { return RequireSystemDatabase(QStringLiteral("Vezoza-VU")); }

    // Returns the stored text, not a boolean, because the tests must tell "True" from "TRUE" or
    // "yes". Both names are folded to upper case on both sides, so the caller's spelling need not
    // match the dictionary's.
    QString mark(const QString &table, const QString &field)
    {
        return vezoza()
            .scalar(QStringLiteral("select LMandatory from Label where upper(TableName) = :t and upper(FieldName) = :f"),
                    {{QStringLiteral("t"), table.toUpper()}, {QStringLiteral("f"), field.toUpper()}})
            .toString();
    }
    // Takes a whole SQL statement. The count(type) of PickLists hides this one in the pick-list
    // tests, although both take one string.
    int count(const QString &sql) { return vezoza().scalar(sql).toInt(); }
};

TEST_P(Customise, MandatoryListsTablesOutsideCompanyAndSystem)
{
    const QStringList entries = mandatory::TableEntries(vezoza());
    // Every table of the dictionary but the company and system ones, sorted.
    EXPECT_EQ(entries.size(), count(QStringLiteral("select count(*) from Tables where upper(AType) not in ('COMPANY', 'SYSTEM')")));
    // Guards the count above: if the dictionary had no company or system table, a list that
    // filtered nothing would pass as well.
    ASSERT_GT(count(QStringLiteral("select count(*) from Tables where upper(AType) in ('COMPANY', 'SYSTEM')")), 0);
    for (const QString &entry : entries) {
        EXPECT_FALSE(entry.startsWith(QStringLiteral("Company - "), Qt::CaseInsensitive)) << entry.toStdString();
        EXPECT_FALSE(entry.startsWith(QStringLiteral("System - "), Qt::CaseInsensitive)) << entry.toStdString();
    }
    // QStringList::sort compares case-sensitively by default, so the entries must come in exactly
    // that order, not merely in some alphabetical one.
    QStringList sorted = entries;
    sorted.sort();
    EXPECT_EQ(entries, sorted);
    // Only the first " - " separates the type from the name, so a name may hold the separator
    // itself: "EMPLOYEE - Next - of kin " gives "Next - of kin", with the trailing space trimmed.
    EXPECT_EQ(mandatory::DisplayName(QStringLiteral("EMPLOYEE - Next - of kin ")), QStringLiteral("Next - of kin"));
    // Each entry finds its own table, not the previous entry's.
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("Employee - Employee Absences")), QStringLiteral("Absence"));
    // The result is the dictionary's own spelling, here in lower case. Other calls pass "Master"
    // or "MASTER" for this table, which works because the lookups ignore case.
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("Employee - Employee Details")), QStringLiteral("master"));
    const QString company = vezoza()
                                .scalar(QStringLiteral("select TableDisplayName from Tables where upper(AType) = 'COMPANY'"))
                                .toString()
                                .trimmed();
    // This entry is built from a row that exists, so the empty result shows that the exclusion
    // holds for the lookup too and not just for the list.
    EXPECT_EQ(mandatory::TableName(vezoza(), QStringLiteral("Company - ") + company), QString()) << company.toStdString();
    EXPECT_EQ(mandatory::TableName(vezoza(), QString()), QString());
}

TEST_P(Customise, MandatoryReadsMarksAndWritesTrueOrFalse)
{
    // A new site marks no field; the Mandatory Fields screen's save marks Department and the
    // absence's Reason, and a site of an older version stored "TRUE" or "yes" for Job Title.
    QList<mandatory::Field> fields = mandatory::Fields(vezoza(), QStringLiteral("Master"));
    // One field per Label row of the table. The test stops here on a mismatch, since every later
    // count builds on this list.
    ASSERT_EQ(fields.size(), count(QStringLiteral("select count(*) from Label where upper(TableName) = 'MASTER'")));
    QStringList captions;
    for (const mandatory::Field &f : fields) {
        EXPECT_FALSE(f.mandatory) << f.caption.toStdString();
        captions << f.caption;
    }
    QStringList sorted = captions;
    sorted.sort();
    EXPECT_EQ(captions, sorted);
    ASSERT_TRUE(captions.contains(QStringLiteral("Department")));
    ASSERT_TRUE(captions.contains(QStringLiteral("Job Title")));
    QList<mandatory::Field> reason = mandatory::Fields(vezoza(), QStringLiteral("Absence"));
    // Sets the flag on every field, so that exactly AReason is marked whatever was read.
    for (mandatory::Field &f : reason)
        f.mandatory = f.fieldName.compare(QLatin1String("AReason"), Qt::CaseInsensitive) == 0;
    // The result counts the fields whose row was found, not the marks that changed: one field is
    // marked here, yet the whole list size comes back.
    EXPECT_EQ(mandatory::Save(vezoza(), QStringLiteral("ABSENCE"), reason), reason.size());
    // Both older spellings must read as marked. Each pass overwrites the value of the pass before,
    // so one marked field is expected each time, and Job Title is left holding "yes" for the save
    // below.
    for (const char *stored : {"TRUE", "yes"}) {
        SCOPED_TRACE(stored);
        vezoza().execute(QStringLiteral("update Label set LMandatory = :m "
                                        "where upper(TableName) = 'MASTER' and upper(FieldName) = 'JOBTITLE'"),
                         {{QStringLiteral("m"), QString::fromLatin1(stored)}});
        int marked = 0;
        for (const mandatory::Field &f : mandatory::Fields(vezoza(), QStringLiteral("master")))
            marked += f.mandatory ? 1 : 0;
        EXPECT_EQ(marked, 1);
    }

    // The list has to be read again. In the first list Job Title was read as unmarked, so leaving
    // it unmarked would be no change and its stored "yes" would stay; read now, it is marked, and
    // clearing it writes "False".
    fields = mandatory::Fields(vezoza(), QStringLiteral("Master")); // as the screen reads the table
    for (mandatory::Field &f : fields)
        f.mandatory = f.caption == QLatin1String("Department");
    // A marked field with no Label row. It must not stop the save of the others, and it is the one
    // missing from the returned count.
    fields << mandatory::Field{QStringLiteral("Gone"), QStringLiteral("NoSuchField"), true};
    // The table name matches in any case, as the list was read; a field without a row is skipped.
    EXPECT_EQ(mandatory::Save(vezoza(), QStringLiteral("MASTER"), fields), fields.size() - 1);
    EXPECT_EQ(mark(QStringLiteral("Master"), QStringLiteral("Department")), QStringLiteral("True"));
    EXPECT_EQ(mark(QStringLiteral("Master"), QStringLiteral("JobTitle")), QStringLiteral("False"));
    // Saving Master must not touch the marks of another table, so the one saved earlier for
    // Absence is still there.
    EXPECT_EQ(mark(QStringLiteral("Absence"), QStringLiteral("AReason")), QStringLiteral("True"));
    // No table: nothing is written.
    EXPECT_EQ(mandatory::Save(vezoza(), QString(), fields), 0);
}

TEST_P(Customise, MandatorySaveKeepsMarksAnotherUserSavedOnFieldsLeftAsRead)
{
    // The list is read before the other user's update, so Job Title is unmarked in it while its
    // stored row will say True.
    QList<mandatory::Field> fields = mandatory::Fields(vezoza(), QStringLiteral("Master"));
    // Meanwhile another user's save marks Job Title and Surname.
    vezoza().execute(QStringLiteral("update Label set LMandatory = 'True' "
                                    "where upper(TableName) = 'MASTER' and upper(FieldName) in ('JOBTITLE', 'SURNAME')"));
    // This user marks Department and Surname.
    for (mandatory::Field &f : fields)
        f.mandatory = f.caption == QLatin1String("Department") || f.fieldName.compare(QLatin1String("Surname"), Qt::CaseInsensitive) == 0;
    // Job Title is unmarked both as read and as saved, so its row has to be left alone; writing
    // every field as listed would turn the other user's mark into False. Surname is marked by both
    // users and simply stays True.
    mandatory::Save(vezoza(), QStringLiteral("Master"), fields);
    EXPECT_EQ(mark(QStringLiteral("Master"), QStringLiteral("Department")), QStringLiteral("True"));
    EXPECT_EQ(mark(QStringLiteral("Master"), QStringLiteral("JobTitle")), QStringLiteral("True"));
    EXPECT_EQ(mark(QStringLiteral("Master"), QStringLiteral("Surname")), QStringLiteral("True"));
    // Department, Job Title and Surname, and nothing else: the count would show a mark that landed
    // on some other field.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Label where upper(TableName) = 'MASTER' and upper(LMandatory) = 'TRUE'")), 3);
}

TEST_P(Customise, MenuHidingAddsOnceAndRestoresOneRowAtATime)
{
    // The second call finds the name already removed and must add no second row, or one Restore
    // would not bring the menu back.
    menuhiding::Remove(vezoza(), QStringLiteral("mnuReports"));
    menuhiding::Remove(vezoza(), QStringLiteral("mnuReports"));
    EXPECT_EQ(menuhiding::RemovedNames(vezoza()), QStringList{QStringLiteral("mnuReports")});
    // The row is stored under the main form's name, which the differently spelled row below has to
    // match in any case.
    EXPECT_EQ(vezoza().scalar(QStringLiteral("select aformname from tcomSet")).toString(), QStringLiteral("frmMainForm"));
    // The same name listed twice (another spelling of the form): each Restore deletes one row.
    vezoza().execute(QStringLiteral("insert into tcomSet (aformname, AcomName) values ('FRMMAINFORM', 'MNUREPORTS')"));
    EXPECT_TRUE(menuhiding::Restore(vezoza(), QStringLiteral("mnureports")));
    // Two rows stood here before the Restore. One is left, so the menu stays hidden until the next
    // call.
    EXPECT_EQ(menuhiding::RemovedNames(vezoza()).size(), 1);
    EXPECT_TRUE(menuhiding::Restore(vezoza(), QStringLiteral("mnuReports")));
    // The result tells whether a row was deleted. Both rows are gone by now, so a third call gives
    // false.
    EXPECT_FALSE(menuhiding::Restore(vezoza(), QStringLiteral("mnuReports")));
    EXPECT_TRUE(menuhiding::RemovedNames(vezoza()).isEmpty());
}


TEST(TranslateEditor, KindOfAText)
{
    // The last part of the key decides the kind: "frmA.lblName.Caption.Hint" is a hint although
    // Caption comes before it. A number there means a combo box item, as in "frmA.cboType.3", and
    // a part that is not known gives "Unknown".
    const std::pair<const char *, const char *> cases[] = {
        {"frmA.cmdSave.Hint", "Hint"},          {"frmA.cmdSave.Caption", "Caption"},      {"frmA.cboType.3", "Combo Box Item"},
        {"frmA.cboType.Items", "Unknown"},      {"frmA.grdX.Columns.Title", "Title"},     {"frmA.qryX.Name.DisplayLabel", "Display Label"},
        {"frmA.lblName.Caption.Hint", "Hint"}, {"frmA.edtX.Text", "Unknown"},
    };
    for (const auto &[key, kind] : cases)
        EXPECT_EQ(translateedit::TextKind(QString::fromLatin1(key)), QString::fromLatin1(kind)) << key;
    // The count passed in includes the text being edited, so 3 offers to update the other 2, and 1
    // leaves nothing to offer and gives no caption.
    EXPECT_EQ(translateedit::UpdateCaption(1), QString());
    EXPECT_EQ(translateedit::UpdateCaption(3), QStringLiteral("Update all 2 corresponding Captions..."));
}

TEST_P(Customise, TranslationWritesEveryCorrespondingTextBoundAndOnlyIntoALanguageColumn)
{
    Database &lang = RequireSystemDatabase(aliases::GlobalProd());
    // Leaves the GA column out of each row, so a translation found there later was written by the
    // unit under test.
    const auto text = [&lang](const char *form, const char *key, const char *english) {
        testsupport::TestSite::insertRow(lang, QStringLiteral("lang"),
                                         {{QStringLiteral("Form"), QString::fromLatin1(form)}, {QStringLiteral("Objeto"), QString::fromLatin1(key)},
                                          {QStringLiteral("EN"), QString::fromLatin1(english)}});
    };
    text("frmA", "frmA.cmdSave.Caption", "Save");
    text("frmB", "frmB.cmdSave.Caption", "SAVE");
    text("frmC", "frmC.cmdSave.Caption", "Save");
    text("frmC", "frmC.xcmdSave.Caption", "Save"); // only ends like the name
    text("frmD", "frmD.cmdSave.Caption", "Store");
    // The three are the rows of frmA, frmB and frmC named cmdSave. The asked-for row counts
    // itself, "SAVE" matches "Save" in any case, xcmdSave is another component, and "Store" is
    // another English text.
    EXPECT_EQ(translateedit::CorrespondingCount(lang, QStringLiteral("frmA.cmdSave.Caption"), QStringLiteral("Save")), 3);
    // The language code is accepted in lower case, and the text has quotes and accented letters,
    // which must arrive unchanged through the bound value.
    EXPECT_EQ(translateedit::UpdateCorresponding(lang, QStringLiteral("ga"), QStringLiteral("frmA.cmdSave.Caption"), QStringLiteral("Save"),
                                                 QStringLiteral("Sábháil 'é'")),
              3);
    EXPECT_EQ(lang.scalar(QStringLiteral("select count(*) from lang where GA = :t"), {{QStringLiteral("t"), QStringLiteral("Sábháil 'é'")}}).toInt(), 3);
    // The row whose component name only ends in cmdSave must still have no translation after the
    // bulk update.
    EXPECT_EQ(translateedit::StoredText(lang, QStringLiteral("GA"), QStringLiteral("frmC.xcmdSave.Caption")), QString());
    // A code that is not a language column reads and writes nothing.
    for (const char *code : {"XX", "GA = EN, EN", "Form"})
        EXPECT_EQ(translateedit::SaveText(lang, QString::fromLatin1(code), QStringLiteral("frmD.cmdSave.Caption"), QStringLiteral("x")), 0) << code;
    // The same key with a real language code does write one row, so the zeros above came from the
    // codes and not from a key that was not found. "Form" was among them because it is a column of
    // the table without being a language.
    EXPECT_EQ(translateedit::SaveText(lang, QStringLiteral("GA"), QStringLiteral("frmD.cmdSave.Caption"), QStringLiteral("Stóráil")), 1);
    // The form is found in any case, and both of its rows come back, with or without a
    // translation. The first is cmdSave, which took part in the bulk update.
    const QList<translateedit::TextRow> form = translateedit::FormTexts(lang, QStringLiteral("GA"), QStringLiteral("FRMC"));
    ASSERT_EQ(form.size(), 2);
    EXPECT_EQ(form[0].translation, QStringLiteral("Sábháil 'é'"));
    // QList::value(0) yields a default row when the list is empty, so a missing row fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(translateedit::ComponentTexts(lang, QStringLiteral("GA"), QStringLiteral("frmD"), QStringLiteral("cmdSave")).value(0).translation,
              QStringLiteral("Stóráil"));
}

// The first start leaves the texts table empty: the editor first adds the screen's texts it
// lacks, keeping the rows (and translations) there, so that they can be translated.
TEST_P(Customise, TranslationAddsTheTextsAScreenLacksOnceAndKeepsThoseThere)
{
    Database &lang = RequireSystemDatabase(aliases::GlobalProd());
    // The exact counts below hold only if the table starts empty.
    ASSERT_EQ(lang.scalar(QStringLiteral("select count(*) from lang")).toInt(), 0);
    // The result is the number of rows added, not the number of texts passed in.
    ASSERT_EQ(translateedit::CaptureTexts(lang, QStringLiteral("frmA"), {{QStringLiteral("frmA.cmdSave.Caption"), QStringLiteral("&Save")}}), 1);
    ASSERT_EQ(translateedit::SaveText(lang, QStringLiteral("GA"), QStringLiteral("frmA.cmdSave.Caption"), QStringLiteral("&Sábháil")), 1);
    // Four texts for four cases. The first key is already stored. The hint is new. The third key
    // has 5 + 150 + 8 = 163 characters and is not stored. The last text has 600 characters and is
    // stored shortened. That makes 2 rows added.
    const QList<QPair<QString, QString>> texts{{QStringLiteral("frmA.cmdSave.Caption"), QStringLiteral("&Sábháil")}, // shown translated
                                               {QStringLiteral("frmA.cmdSave.Hint"), QStringLiteral("Save the record")},
                                               {QStringLiteral("frmA.") + QString(150, QLatin1Char('x')) + QStringLiteral(".Caption"), QStringLiteral("long")},
                                               {QStringLiteral("frmA.lblNote.Caption"), QString(600, QLatin1Char('n'))}};
    EXPECT_EQ(translateedit::CaptureTexts(lang, QStringLiteral("frmA"), texts), 2);
    // A second capture adds nothing. The shortened text must therefore be recognised by its key,
    // since its stored English differs from the 600 characters passed in.
    EXPECT_EQ(translateedit::CaptureTexts(lang, QStringLiteral("frmA"), texts), 0);
    const QList<translateedit::TextRow> rows = translateedit::FormTexts(lang, QStringLiteral("GA"), QStringLiteral("frmA"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].objeto, QStringLiteral("frmA.cmdSave.Caption"));
    // The screen was showing its translation when captured, so the text passed in for this key was
    // Irish. Overwriting the row would have put that into the English column, and later
    // translations would start from it.
    EXPECT_EQ(rows[0].english, QStringLiteral("&Save"));
    EXPECT_EQ(rows[0].translation, QStringLiteral("&Sábháil"));
    EXPECT_EQ(rows[1].english, QStringLiteral("Save the record"));
    // The long text is cut to 500 characters rather than refused, unlike the key that is too long.
    EXPECT_EQ(rows[2].english.size(), 500);
}

TEST_P(Customise, TranslationFindsBlankLabelsAndSavesTheirCaptions)
{
    // The site's captions of Department (100) and Job Title (110), without Irish texts; 99 has none.
    EXPECT_EQ(translateedit::SaveLabel(vezoza(), QStringLiteral("GA"), 100, QStringLiteral("Roinn")), 1);
    // Field 100 drops out because it was just given a text and 99 because it has no caption to
    // translate, which leaves 110.
    EXPECT_EQ(translateedit::BlankLabelFields(vezoza(), QStringLiteral("GA"), {110, 100, 99}), QList<int>{110});
    // The lookup goes by the English caption, while the save above went by field number; both must
    // reach the same label.
    EXPECT_EQ(translateedit::StoredLabelText(vezoza(), QStringLiteral("GA"), QStringLiteral("Department")), QStringLiteral("Roinn"));
    // There is no column for this code, so the lookup gives an empty name and the save below
    // returns 0 without writing.
    EXPECT_EQ(translateedit::LabelColumn(vezoza(), QStringLiteral("IT")), QString());
    EXPECT_EQ(translateedit::SaveLabel(vezoza(), QStringLiteral("IT"), 100, QStringLiteral("x")), 0);
}


TEST(ScreenDesign, NamesKindsAndStoredPropertyNames)
{
    // Takes the lowest free number, comparing names in any case: 1 and 2 are taken, the latter by
    // "dbedit2", and 3 is free even though 4 is in use.
    EXPECT_EQ(screendesign::NextName(QStringLiteral("DBEdit"), {QStringLiteral("DBEdit1"), QStringLiteral("dbedit2"), QStringLiteral("DBEdit4")}),
              QStringLiteral("DBEdit3"));
    // "Heigth" is the spelling used in the stored rows. Correcting it in the code would stop
    // designs already saved from being found.
    EXPECT_EQ(screendesign::StoredName(screendesign::pHeight), QStringLiteral("Heigth"));
    EXPECT_EQ(screendesign::StoredName(screendesign::pColour), QStringLiteral("Color"));
    // The font has no stored name of its own, so code that writes properties by name has to expect
    // an empty one.
    EXPECT_EQ(screendesign::StoredName(screendesign::pFont), QString());
    EXPECT_EQ(screendesign::PropertiesOf(screendesign::kPopupList).size(), 15);
    EXPECT_TRUE(screendesign::PropertiesOf(screendesign::kLabel).contains(screendesign::pCaption));
    EXPECT_FALSE(screendesign::PropertiesOf(screendesign::kEdit).contains(screendesign::pCaption));
    // A class name that is not known gives back the second argument, so the caller chooses the
    // fallback.
    EXPECT_EQ(screendesign::KindNumber(QStringLiteral("TSomething"), 3), 3);
    EXPECT_EQ(screendesign::EntryName(QStringLiteral("edtName: TDbEdit")), QStringLiteral("edtName"));
    EXPECT_EQ(screendesign::EntryKind(QStringLiteral("edtName: TDbEdit")), QStringLiteral("TDbEdit"));
    // The key is the screen's name for frmEmpDv but the form's own name for frmEmpDts, so designs
    // of different screens shown in frmEmpDv stay apart.
    EXPECT_EQ(screendesign::ScreenKey(QStringLiteral("frmEmpDv"), QStringLiteral("Cars")), QStringLiteral("Cars"));
    EXPECT_EQ(screendesign::ScreenKey(QStringLiteral("frmEmpDts"), QStringLiteral("Details")), QStringLiteral("frmEmpDts"));
    // Red sits in the lowest byte and blue in the third: full red is 255 and full blue is 255 *
    // 65536 = 16711680. The usual RRGGBB order would swap the two.
    EXPECT_EQ(screendesign::ColourValue(255, 0, 0), QStringLiteral("255"));
    EXPECT_EQ(screendesign::ColourValue(0, 0, 255), QStringLiteral("16711680"));
}

TEST_P(Customise, DesignerUpsertsPropertiesIgnoringCaseAndNumbersControls)
{
    Database &global = RequireSystemDatabase(aliases::GlobalProd());
    screendesign::StoreProperty(global, QStringLiteral("frmEmpDts"), QStringLiteral("DBEdit1"), QStringLiteral("TDbEdit"), screendesign::pHeight,
                                QStringLiteral("30"));
    // The same property again, with the screen and the control spelled in another case. It must
    // update the first row; a case-sensitive match would leave two rows with different heights.
    screendesign::StoreProperty(global, QStringLiteral("FRMEMPDTS"), QStringLiteral("dbedit1"), QStringLiteral("TDbEdit"), screendesign::pHeight,
                                QStringLiteral("40"));
    const ResultSet rows = global.select(QStringLiteral("select APROPERTY, NPROPINDEX, APROPVALUE from tdvprop"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("APROPERTY")).toString(), QStringLiteral("Heigth"));
    EXPECT_EQ(rows.value(0, QStringLiteral("NPROPINDEX")).toInt(), 8);
    EXPECT_EQ(rows.value(0, QStringLiteral("APROPVALUE")).toString(), QStringLiteral("40"));
    screendesign::StoreControl(global, QStringLiteral("frmEmpDts"), QStringLiteral("DBEdit1"), QStringLiteral("TDbEdit"), 10, 20);
    // A control of another screen with order number 7, to show whether numbering runs per screen
    // or over the whole table.
    testsupport::TestSite::insertRow(global, QStringLiteral("tdvcomp"),
                                     {{QStringLiteral("ASCREEN"), QStringLiteral("Other")}, {QStringLiteral("AOBJECTNAME"), QStringLiteral("x")},
                                      {QStringLiteral("AOBJECTTYPE"), QStringLiteral("TLabel")}, {QStringLiteral("IORDER"), 7}});
    screendesign::StoreControl(global, QStringLiteral("frmEmpDts"), QStringLiteral("DBEdit2"), QStringLiteral("TDbEdit"), 10, 40);
    EXPECT_EQ(global.scalar(QStringLiteral("select IORDER from tdvcomp where AOBJECTNAME = 'DBEdit1'")).toInt(), 1);
    // The next number is the highest of the whole table plus one, 7 + 1 = 8. Numbering per screen
    // would have given 2.
    EXPECT_EQ(global.scalar(QStringLiteral("select IORDER from tdvcomp where AOBJECTNAME = 'DBEdit2'")).toInt(), 8);
}

TEST(UserScreen, StatementsFromTheScreenRow)
{
    const auto dialect = SqlDialect::create(SqlDialect::Kind::Sqlite);
    // Without an order the statement ends at the employee parameter, so no empty "Order By" is
    // left behind.
    EXPECT_TRUE(userscreen::SelectSql(*dialect, {QStringLiteral("Cars"), QStringLiteral("TCars"), QString()}).endsWith(QStringLiteral(":EMPNO")));
    // The order text is taken apart and rebuilt: each column is quoted by the dialect and the
    // direction is written in capitals.
    EXPECT_TRUE(userscreen::SelectSql(*dialect, {QStringLiteral("Cars"), QStringLiteral("TCars"), QStringLiteral("DReg desc, AMake")})
                    .endsWith(QStringLiteral(" Order By \"DReg\" DESC, \"AMake\"")));
    // The table and the order come from a stored row and cannot be bound as parameters, so
    // whatever is not a plain name, or a list of columns with an optional direction, raises an
    // exception instead of reaching the statement.
    for (const auto &[table, order] : {std::pair{"TCars; drop table Master", ""}, std::pair{"TCars", "AMake; delete from Master"},
                                       std::pair{"TCars", "(select 1)"}, std::pair{"", ""}})
        EXPECT_THROW(userscreen::SelectSql(*dialect, {QStringLiteral("Cars"), QString::fromLatin1(table), QString::fromLatin1(order)}),
                     std::invalid_argument)
            << table << order;
    // The row is found by its values before the edit, through the OLD_ parameters, so a changed
    // StaffNo still finds the row it came from.
    EXPECT_EQ(userscreen::ModifySql(QStringLiteral("T"), {QStringLiteral("StaffNo")}),
              QStringLiteral("Update T\nset\nStaffNo = :StaffNo\nwhere\nstaffno = :OLD_Staffno and\niKey = :OLD_iKey"));
    EXPECT_EQ(userscreen::ModifySql(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}).section(QLatin1Char('\n'), 2, 3),
              QStringLiteral("A = :A,\nB = :B"));
    EXPECT_EQ(userscreen::InsertSql(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("Insert into T\n(A,B)\nvalues\n(:A,:B)"));
    // The first three characters are replaced whatever their case, and the rest is kept as it is:
    // "PopUpList1" becomes "edtUpList1".
    EXPECT_EQ(userscreen::PairedEditName(QStringLiteral("popArea")), QStringLiteral("edtArea"));
    EXPECT_EQ(userscreen::PairedEditName(QStringLiteral("pop")), QStringLiteral("edt"));
    EXPECT_EQ(userscreen::PairedEditName(QStringLiteral("PopUpList1")), QStringLiteral("edtUpList1"));
}

TEST(UserScreen, AColumnWithoutACaptionIsHeadedByItsWords)
{
    // A single leading letter is dropped when a capitalised word follows, so "ANote" gives "Note",
    // but "IDNumber" keeps its "ID" because another capital follows the D. A name wholly in
    // capitals shows its words only by underscores, so "NEXT_REVIEW" gives "Next Review" and "DOB"
    // gives "Dob". "ABC_x" is of mixed case, so its ABC stays.
    const struct
    {
        const char *column, *heading;
    } cases[] = {
        {"StaffNo", "Staff No"}, {"ANote", "Note"}, {"DDate", "Date"}, {"iKey", "Key"}, {"NHoursPerWeek", "Hours Per Week"},
        {"next_review_date", "Next Review Date"}, {"IDNumber", "ID Number"}, {"Level2Grade", "Level2 Grade"},
        {"A", "A"}, {"notes", "Notes"}, {"ABC_x", "ABC X"}, {"NEXT_REVIEW", "Next Review"}, {"DOB", "Dob"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(userscreen::ReadableColumnName(QString::fromLatin1(c.column)), QString::fromLatin1(c.heading)) << c.column;
}

TEST(UserScreen, AFieldIsHeadedByTheLabelBeforeItOrAboveIt)
{
    // Only the addresses of these two count: they stand for the parent pages, and a caption
    // belongs to a field only if both carry the same one.
    int page = 0, otherPage = 0;
    const QList<userscreen::PlacedCaption> captions{
        {&page, QRect(10, 10, 60, 16), QStringLiteral("&Reason:")},      // before edtReason
        {&page, QRect(10, 40, 60, 16), QStringLiteral("Start / End")},   // before two dates, the second after the first
        {&page, QRect(300, 70, 80, 16), QStringLiteral("Comments")},     // above the memo
        {&otherPage, QRect(10, 130, 60, 16), QStringLiteral("Elsewhere")}, // another page's
        {&page, QRect(10, 160, 60, 16), QStringLiteral("  ")},           // blank
    };
    // Rectangles are x, y, width, height. The Reason label ends at x = 70, just before its field
    // at 80. DEnd at 180 has DStart between itself and the label, so it falls back to its own
    // name. The Comments label spans y = 70 to 86, right above the memo at 90. NCost and ANothing
    // line up with a label of another page and a blank one, which must not count.
    const QList<userscreen::PlacedField> fields{
        {&page, QRect(80, 8, 150, 21), QStringLiteral("AReason")},   {&page, QRect(80, 38, 90, 21), QStringLiteral("DStart")},
        {&page, QRect(180, 38, 90, 21), QStringLiteral("DEnd")},     {&page, QRect(300, 90, 200, 60), QStringLiteral("AComments")},
        {&page, QRect(80, 128, 90, 21), QStringLiteral("NCost")},    {&page, QRect(80, 158, 90, 21), QStringLiteral("ANothing")},
    };
    // The result is keyed by the names as passed here: "AREASON" matches the field AReason but
    // stays in capitals as the key. StaffNo has no field on the screen and is headed by its own
    // words.
    const QHash<QString, QString> headings = userscreen::FieldHeadings(
        captions, fields, {QStringLiteral("AREASON"), QStringLiteral("DStart"), QStringLiteral("DEnd"), QStringLiteral("AComments"),
                           QStringLiteral("NCost"), QStringLiteral("ANothing"), QStringLiteral("StaffNo")});
    const QHash<QString, QString> expected{
        {QStringLiteral("AREASON"), QStringLiteral("Reason")},     {QStringLiteral("DStart"), QStringLiteral("Start / End")},
        {QStringLiteral("DEnd"), QStringLiteral("End")},           {QStringLiteral("AComments"), QStringLiteral("Comments")},
        {QStringLiteral("NCost"), QStringLiteral("Cost")},         {QStringLiteral("ANothing"), QStringLiteral("Nothing")},
        {QStringLiteral("StaffNo"), QStringLiteral("Staff No")},
    };
    EXPECT_EQ(headings, expected);
}

// A server gives the names in capitals; the heading is that of the name as the table was created.
TEST(UserScreen, AColumnInCapitalsIsHeadedByItsNameAsCreated)
{
    int page = 0;
    // The only source for the word boundaries of NHOURSPERWEEK, which by itself would be read as
    // one word. No captions are passed, so the headings come from names alone.
    const QList<userscreen::PlacedField> fields{{&page, QRect(80, 8, 150, 21), QStringLiteral("NHoursPerWeek")}};
    const QHash<QString, QString> headings = userscreen::FieldHeadings(
        {}, fields, {QStringLiteral("DDATE"), QStringLiteral("NHOURSPERWEEK"), QStringLiteral("NEXT_REVIEW"), QStringLiteral("ANote")},
        userscreen::OrderColumns(QStringLiteral("DDate desc, ANOTE")));
    // DDATE takes its spelling from the order text. ANote already has small letters and keeps them
    // although the order text says ANOTE. NEXT_REVIEW is spelled in neither place and is split at
    // its underscore.
    const QHash<QString, QString> expected{
        {QStringLiteral("DDATE"), QStringLiteral("Date")},               {QStringLiteral("NHOURSPERWEEK"), QStringLiteral("Hours Per Week")},
        {QStringLiteral("NEXT_REVIEW"), QStringLiteral("Next Review")},  {QStringLiteral("ANote"), QStringLiteral("Note")},
    };
    EXPECT_EQ(headings, expected);
    // An order text that is refused gives no columns here and raises no exception, unlike
    // SelectSql, so headings can still be made.
    EXPECT_EQ(userscreen::OrderColumns(QStringLiteral("DDate; delete from Master")), QStringList());
}

TEST(MenuWizard, PagesInOrderAndATakeOverSkipsTheNavigationAndCaptionPages)
{
    using namespace menuwizard;
    // A take-over goes from the new button page straight to the executable page and from there to
    // the finish, leaving out pgOutlook and pgName, and Back must skip the same pages. The ends
    // hold still: Back on pgDefault and Next on pgFinish return the same page.
    const struct {
        int page;
        bool replace;
        int next;
        int back;
    } cases[] = {
        {pgDefault, false, pgAddReplace, pgDefault},     {pgAddReplace, true, pgNewButton, pgDefault},
        {pgNewButton, false, pgOutlook, pgAddReplace},    {pgNewButton, true, pgExecutable, pgAddReplace},
        {pgOutlook, false, pgExecutable, pgNewButton},    {pgExecutable, false, pgName, pgOutlook},
        {pgExecutable, true, pgFinish, pgNewButton},      {pgName, false, pgFinish, pgExecutable},
        {pgFinish, true, pgFinish, pgExecutable},         {pgFinish, false, pgFinish, pgName},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NextPage(c.page, c.replace), c.next) << c.page << c.replace;
        EXPECT_EQ(BackPage(c.page, c.replace), c.back) << c.page << c.replace;
    }
    // The picker holds the main list's even positions.
    EXPECT_EQ(ImageIndexOfIcon(0), 0);
    // Picker position 3 stands for position 2 * 3 = 6 in the main list.
    EXPECT_EQ(ImageIndexOfIcon(3), 6);
}

TEST_P(Customise, MenuRowsAppendedReadBackAndDeletedOneAtATime)
{
    Database &db = RequireSystemDatabase(QStringLiteral("Global-Prod"));
    CustomMenuRow row;
    row.menu = QStringLiteral("mnuView");
    // The apostrophe would end an SQL text literal, so the name comes back whole only if it is
    // passed as a value.
    row.item = QStringLiteral("O'Brien's Tool");
    row.index = 2;
    row.exeName = QStringLiteral("/usr/bin/true");
    row.outlookBar = true;
    row.outlookList = QStringLiteral("lstEmployees");
    row.outlookItem = QStringLiteral("Tool");
    row.image = menuwizard::ImageIndexOfIcon(2);
    menuwizard::AppendRow(db, row);
    // Sets only what a take-over needs; the other members keep their defaults and must still make
    // a row that can be read back.
    CustomMenuRow takeOver;
    takeOver.menu = QStringLiteral("mnuPostname");
    takeOver.item = QStringLiteral("Post Name");
    takeOver.replace = true;
    menuwizard::AppendRow(db, takeOver);
    // The rows come back in the order they were appended, which the index-based checks below count
    // on.
    const QList<CustomMenuRow> rows = ReadCustomMenuRows(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].item, row.item);
    EXPECT_EQ(rows[0].index, 2);
    // Icon 2 of the picker is stored as its main list position, 2 * 2 = 4.
    EXPECT_EQ(rows[0].image, 4);
    EXPECT_TRUE(rows[0].outlookBar);
    EXPECT_FALSE(rows[0].replace);
    EXPECT_TRUE(rows[1].replace);
    // The result is the number of rows deleted. The row that was appended first must survive.
    EXPECT_EQ(menuwizard::DeleteRow(db, {QStringLiteral("mnuPostname"), QStringLiteral("Post Name"), QString(), 0}), 1);
    ASSERT_EQ(ReadCustomMenuRows(db).size(), 1);
    EXPECT_EQ(ReadCustomMenuRows(db)[0].item, row.item);
}

// Pick lists: a screen with City (popCity, slave popArea), Area (popArea) and Grade without a field number.
class PickLists : public Customise
{
protected:
    // The base class may skip the test, for which a return from its own SetUp does not end this
    // one, so IsSkipped is checked before a database is touched. The buttons are registered before
    // Assign, which names two of their fields.
    void SetUp() override
    {
        Customise::SetUp();
        if (IsSkipped())
            return;
        // The screen's buttons as it registers them when shown, captioned by the site's
        // dictionary rows of Location (120) and Department (100); Area made City's slave on the
        // pick-list screen.
        RegisterPickButtons(vezoza(), screen, QStringLiteral("frmDetails"),
                            {{QStringLiteral("popCity"), QStringLiteral("120"), QStringLiteral("City")},
                             {QStringLiteral("popArea"), QStringLiteral("100"), QStringLiteral("Area")},
                             {QStringLiteral("popGrade"), QString(), QStringLiteral("Grade")}});
        // Makes Area depend on City. From here on Area's values are kept per city, under types
        // made of the button name, an underscore and the city, such as popArea_Dublin.
        TPickLists(vezoza()).Assign(screen, QStringLiteral("City"), QStringLiteral("Area"));
        for (const char *city : {"Dublin", "Cork"})
            entry(QStringLiteral("City"), QString::fromLatin1(city));
        entry(QStringLiteral("popArea_Dublin"), QStringLiteral("Swords"));
        entry(QStringLiteral("popArea_Cork"), QStringLiteral("Cobh"));
        entry(QStringLiteral("Colour"), QStringLiteral("Red"));
    }
    // Adds an entry without going through TPickLists, so a test can set up a state, or play
    // another user, independently of the class it checks.
    void entry(const QString &type, const QString &value)
    {
        AddPickEntry(vezoza(), type, value);
    }
    // Counts the entries stored under exactly this type, with no folding of case. It hides the
    // base class's count, so an SQL statement passed here would be looked up as a type.
    int count(const QString &type)
    {
        return vezoza().scalar(QStringLiteral("select count(*) from Lookup where AType = :t"), {{QStringLiteral("t"), type}}).toInt();
    }
    const QString screen = QStringLiteral("Details");
};

TEST_P(PickLists, ListsWithFieldNumbersAndTheSlavesPerValueLists)
{
    TPickLists lists(vezoza());
    // The test's screen beside those whose pick lists a new site has.
    EXPECT_TRUE(lists.Screens().contains(screen)) << lists.Screens().join(QLatin1Char('|')).toStdString();
    const TPickLists::Loaded loaded = lists.Lists(screen);
    // City and Area are listed. Grade was registered without a field number, so it yields the one
    // message instead of a list.
    ASSERT_EQ(loaded.lists.size(), 2);
    // The lists are in order of their captions, Department before Location, and not as registered,
    // where City came first.
    EXPECT_EQ(loaded.lists[0].caption, QStringLiteral("Department"));
    EXPECT_EQ(loaded.lists[1].type, QStringLiteral("City"));
    ASSERT_EQ(loaded.messages.size(), 1);
    EXPECT_TRUE(loaded.messages[0].startsWith(QStringLiteral("Picklist for field Grade may need to be updated")));
    EXPECT_TRUE(lists.Lists(QStringLiteral("Nowhere")).messages.value(0).startsWith(QStringLiteral("No picklists available")));

    // The master is named by its type in any case, but the result is the slave's button name, the
    // form that SlaveEntries and AddSlave take.
    EXPECT_EQ(lists.SlaveOf(screen, QStringLiteral("city")), QStringLiteral("popArea"));
    // Sorted by value: Dublin was entered before Cork.
    EXPECT_EQ(lists.MasterEntries(screen, QStringLiteral("City")), (QStringList{QStringLiteral("Cork"), QStringLiteral("Dublin")}));
    // The slave list shows the union of its per-value lists.
    EXPECT_EQ(lists.MasterEntries(screen, QStringLiteral("Area")), (QStringList{QStringLiteral("Cobh"), QStringLiteral("Swords")}));
    EXPECT_EQ(lists.SlaveList(screen, QStringLiteral("popArea")).caption, QStringLiteral("Department"));
    EXPECT_EQ(lists.SlaveEntries(QStringLiteral("popArea"), QStringLiteral("Dublin")), QStringList{QStringLiteral("Swords")});
}

TEST_P(PickLists, AddsBoundValuesOnceAndDeletesFromTheRightLists)
{
    TPickLists lists(vezoza());
    // "red" beside "Red" is refused.
    EXPECT_FALSE(lists.AddMaster(QStringLiteral("Colour"), QStringLiteral("red"), {QStringLiteral("Red")}));
    EXPECT_EQ(count(QStringLiteral("Colour")), 1);
    // Also when the list this user sees was read before another user added the value.
    EXPECT_FALSE(lists.AddMaster(QStringLiteral("Colour"), QStringLiteral("RED"), {}));
    EXPECT_EQ(count(QStringLiteral("Colour")), 1);
    EXPECT_FALSE(lists.AddSlave(QStringLiteral("popArea"), QStringLiteral("Dublin"), QStringLiteral("swords"), {}));
    EXPECT_EQ(count(QStringLiteral("popArea_Dublin")), 1);
    // Holds both kinds of quote, which must be stored and read back unchanged.
    const QString quoted = QStringLiteral("O'Brien \"Snr\"");
    EXPECT_TRUE(lists.AddMaster(QStringLiteral("City"), quoted, lists.MasterEntries(screen, QStringLiteral("City"))));
    EXPECT_TRUE(lists.MasterEntries(screen, QStringLiteral("City")).contains(quoted));
    // A slave value under Dublin is stored under popArea_Dublin.
    EXPECT_TRUE(lists.AddSlave(QStringLiteral("popArea"), QStringLiteral("Dublin"), QStringLiteral("Howth"), {QStringLiteral("Swords")}));
    EXPECT_FALSE(lists.AddSlave(QStringLiteral("popArea"), QStringLiteral("Dublin"), QStringLiteral("HOWTH"), {QStringLiteral("Howth")}));
    // Swords from the set-up and Howth; the refused "HOWTH" added nothing.
    EXPECT_EQ(count(QStringLiteral("popArea_Dublin")), 2);
    // The city and the values match in any case, and "Gone", which is not in the list, is passed
    // over without stopping the delete.
    lists.DeleteSlave(QStringLiteral("popArea"), QStringLiteral("dublin"), {QStringLiteral("swords"), QStringLiteral("Gone")});
    EXPECT_EQ(lists.SlaveEntries(QStringLiteral("popArea"), QStringLiteral("Dublin")), QStringList{QStringLiteral("Howth")});
    // Deleting from the slave list removes the entry from every per-value list.
    entry(QStringLiteral("popArea_Cork"), QStringLiteral("Howth"));
    // Howth now stands under both cities. Area's entries live only in the per-value lists, so the
    // delete has to go through all of them.
    lists.DeleteMaster(QStringLiteral("Area"), QStringLiteral("howth"));
    EXPECT_EQ(count(QStringLiteral("popArea_Dublin")), 0);
    // Cobh remains under Cork: only the named value goes, not the whole list.
    EXPECT_EQ(count(QStringLiteral("popArea_Cork")), 1);
    // Dublin, Cork and the quoted name: deleting from the slave leaves the master's entries alone.
    EXPECT_EQ(count(QStringLiteral("City")), 3);
}

TEST_P(PickLists, AnEmptyButtonNameDeletesFromItsOwnListOnly)
{
    RegisterPickButtons(vezoza(), QStringLiteral("Other"), QStringLiteral("frmOther"),
                        {{QStringLiteral(""), QStringLiteral("9003"), QStringLiteral("Colour")}});
    // The same value in a second list, so a delete that matched by value alone would show up here.
    entry(QStringLiteral("Shade"), QStringLiteral("Red"));
    TPickLists(vezoza()).DeleteMaster(QStringLiteral("Colour"), QStringLiteral("Red"));
    EXPECT_EQ(count(QStringLiteral("Colour")), 0);
    EXPECT_EQ(count(QStringLiteral("Shade")), 1);
    // The two cities from the set-up are still there.
    EXPECT_EQ(count(QStringLiteral("City")), 2);
}

TEST_P(PickLists, AssignAndUnassignASlave)
{
    TPickLists lists(vezoza());
    // The field is matched in any case, as in SlaveOf.
    lists.Unassign(screen, QStringLiteral("CITY"));
    EXPECT_EQ(lists.SlaveOf(screen, QStringLiteral("City")), QString());
    // The master is named here by its caption, Location, and not by its type City. City itself is
    // no candidate, and Grade has no field number, which leaves Area.
    const QList<TPickLists::List> candidates = lists.SlaveCandidates(screen, QStringLiteral("Location"));
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_EQ(candidates[0].type, QStringLiteral("Area"));
    // Assigning again after Unassign must restore the same link, so no trace of the old one may
    // stand in its way.
    lists.Assign(screen, QStringLiteral("City"), QStringLiteral("Area"));
    EXPECT_EQ(lists.SlaveOf(screen, QStringLiteral("City")), QStringLiteral("popArea"));
}

// A derived fixture is a suite of its own: without this line the PickLists tests would not run,
// even though Customise is instantiated below.
INSTANTIATE_TEST_SUITE_P(Drivers, PickLists, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, Customise, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
