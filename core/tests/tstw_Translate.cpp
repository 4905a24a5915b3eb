/*
 * Checks how rows of the lang table replace the design texts of a form. The first tests cover the
 * lookup alone: exact key, then prefix, then language codes and line breaks. The fixture builds a
 * form with many kinds of control and can write Irish rows for it; a test adds the rows, calls
 * TranslateForm and compares the controls with them. Design texts must survive a missing row, an
 * empty cell and an unknown language. The last test has no lang table at all and expects a message
 * and an untouched form.
 */
#include "forms/fTranslate.h"

#include "DBComboBox.h"
#include "DBMemo.h"
#include "forms/zqSetStatesUi.h"

#include "Database.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uTranslate.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A key that is not stored exactly may still match as the start of a stored key, unless the rest
// goes on with a number. So "Memo1.2" finds the key with the trailing blank, while "Memo1." does
// not find "Memo1.10". A key without a match gives an empty text.
TEST(LangEntries, ExactKeyFirstThenPrefixWithoutRunningOn)
{
    LangEntries texts;
    texts.add(QStringLiteral("frmX.Memo1.10"), QStringLiteral("ten"));
    texts.add(QStringLiteral("frmX.Memo1.1"), QStringLiteral("one"));
    texts.add(QStringLiteral("frmX.Memo1.2 "), QStringLiteral("two")); // stored with a trailing blank
    texts.add(QStringLiteral("frmX.lbl.Caption"), QStringLiteral("first"));
    // The same key twice: the entry added first is the one returned.
    texts.add(QStringLiteral("frmX.lbl.Caption"), QStringLiteral("second"));
    struct Case
    {
        QString key, text;
    };
    const QList<Case> cases{
        {QStringLiteral("frmX.Memo1.1"), QStringLiteral("one")},
        {QStringLiteral("frmX.Memo1.10"), QStringLiteral("ten")},
        {QStringLiteral("frmX.Memo1.2"), QStringLiteral("two")},
        {QStringLiteral("frmX.Memo1.3"), QString()},
        {QStringLiteral("frmX.Memo1."), QString()}, // the prefix would run on into a number
        {QStringLiteral("frmX.lbl.Caption"), QStringLiteral("first")},
        {QStringLiteral("frmx.lbl.Caption"), QString()}, // keys are compared with case
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts.ReadLangEntry(c.key), c.text) << c.key.toStdString();
}

// A code must be known and in upper case. For the texts, character 21 stands for a line feed and
// 22 for a carriage return, each replaced on its own and in place, so the pair comes out as "\n\r"
// and not in the usual order.
TEST(LangEntries, LanguageCodesAndLineBreaks)
{
    EXPECT_TRUE(IsLanguageCode(QStringLiteral("GA")));
    EXPECT_FALSE(IsLanguageCode(QStringLiteral("ga")));
    EXPECT_FALSE(IsLanguageCode(QStringLiteral("XX")));
    EXPECT_EQ(LangLineBreaks(QStringLiteral("a") + QChar(21) + QChar(22) + QStringLiteral("b")), QStringLiteral("a\n\rb"));
}

// A navigation item list with texts.
class NavigationTexts : public QWidget, public NavigationItemList
{
public:
    // The widget half lets the list sit in the form's layout under an object name, and the
    // NavigationItemList half gives the translation access to its texts.
    explicit NavigationTexts(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    QStringList texts{QStringLiteral("Employees"), QStringLiteral("Absences")};
    int navigationItemCount() const override { return int(texts.size()); }
    // Tags and pictures play no part in translation, so fixed values and an empty setter satisfy
    // the interface.
    int navigationItemTag(int) const override { return 0; }
    int navigationItemImageIndex(int) const override { return 0; }
    void setNavigationItemImageIndex(int, int) override {}
    QString navigationItemText(int index) const override { return texts.at(index); }
    // Writes into the list that the test reads back. The index must lie below navigationItemCount,
    // since nothing is added here.
    void setNavigationItemText(int index, const QString &text) override { texts[index] = text; }
};

// A form "frmX" with one control of each kind, and lang in Global-Prod.
class TranslateTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.schemas = testsupport::SiteOptions::Schemas::Core, .registered = {{QStringLiteral("Global-Prod"), {}}}};
    }
    // Each test gets a newly built form, so texts translated in one test cannot reach the next.
    // The base set-up runs first, because it provides the databases.
    void SetUp() override
    {
        DriverSiteTest::SetUp();

        form = std::make_unique<QDialog>();
        // Object names make up the keys: form, component, then a property or an item index, as in
        // "frmX.lblName.Caption". The form's own title repeats its name: "frmX.frmX.Caption".
        form->setObjectName(QStringLiteral("frmX"));
        form->setWindowTitle(QStringLiteral("Staff"));
        auto *layout = new QVBoxLayout(form.get());
        lblName = add<QLabel>(layout, "lblName");
        lblName->setText(QStringLiteral("Name"));
        cmdOK = add<QPushButton>(layout, "cmdOK");
        cmdOK->setText(QStringLiteral("OK"));
        cmdOK->setToolTip(QStringLiteral("Save the record"));
        grpAddress = add<QGroupBox>(layout, "grpAddress");
        grpAddress->setTitle(QStringLiteral("Address"));
        Memo1 = add<QPlainTextEdit>(layout, "Memo1");
        QStringList lines;
        for (int i = 0; i <= 10; ++i)
            lines << QStringLiteral("line %1").arg(i);
        Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        lstDays = add<QListWidget>(layout, "lstDays");
        lstDays->addItems({QStringLiteral("Monday"), QStringLiteral("Tuesday")});
        // Two combos with two items each: the plain one must keep its items although a row exists
        // for it, while the DBComboBox below takes its translations.
        cboPlain = add<QComboBox>(layout, "cboPlain");
        cboPlain->addItems({QStringLiteral("A"), QStringLiteral("B")});
        cboData = add<DBComboBox>(layout, "cboData");
        cboData->addItems({QStringLiteral("Single"), QStringLiteral("Married")});
        pcMain = add<QTabWidget>(layout, "pcMain");
        auto *general = new QWidget;
        general->setObjectName(QStringLiteral("tsGeneral"));
        pcMain->addTab(general, QStringLiteral("General"));
        // This page has no object name, so its title can be reached only by index, as
        // "frmX.pcMain.1". The first page is found by its name, as "frmX.tsGeneral.Caption".
        pcMain->addTab(new QWidget, QStringLiteral("Other"));
        // A plain QLabel like lblName, which is translated. Only its name marks it as a chart, and
        // that alone must keep its text.
        chart = add<QLabel>(layout, "MyChart");
        chart->setText(QStringLiteral("Chart"));
        memNotes = add<DBMemo>(layout, "memNotes");
        memNotes->setPlainText(QStringLiteral("stored notes"));
        olMain = add<NavigationTexts>(layout, "olMain");
        actSave = new QAction(QStringLiteral("&Save"), form.get());
        actSave->setObjectName(QStringLiteral("actSave"));
    }

    // The form is the parent and so owns and deletes the widget; the returned pointer is for use
    // only. The name has to match the component part of the lang keys.
    template <class W>
    W *add(QVBoxLayout *layout, const char *name)
    {
        auto *w = new W(form.get());
        w->setObjectName(QLatin1String(name));
        layout->addWidget(w);
        return w;
    }

    // The key is passed in full, with the form's name in front, although the row also stores the
    // form in a column of its own. The default English text lets a test recognise a translation
    // into EN.
    void addText(const QString &key, const QString &irish, const QString &english = QStringLiteral("english"))
    {
        globalProd().execute(QStringLiteral("INSERT INTO lang (Form, Objeto, EN, GA) VALUES ('frmX', :k, :en, :ga)"),
                            {{QStringLiteral("k"), key}, {QStringLiteral("en"), english}, {QStringLiteral("ga"), irish}});
    }

    // Besides the rows that must take effect, this adds some that must not: those for cboPlain,
    // MyChart and memNotes, and one that belongs to another form.
    void addIrishTexts()
    {
        addText(QStringLiteral("frmX.frmX.Caption"), QStringLiteral("Foireann") + QChar(21) + QStringLiteral("Nua"));
        addText(QStringLiteral("frmX.lblName.Caption"), QStringLiteral("Ainm"));
        addText(QStringLiteral("frmX.cmdOK.Hint"), QStringLiteral("Sábháil") + QChar(21) + QChar(22) + QStringLiteral("an taifead"));
        addText(QStringLiteral("frmX.grpAddress.Caption"), QStringLiteral("Seoladh"));
        addText(QStringLiteral("frmX.Memo1.10"), QStringLiteral("líne a deich"));
        addText(QStringLiteral("frmX.Memo1.1"), QStringLiteral("líne a haon"));
        addText(QStringLiteral("frmX.Memo1.0"), QString()); // an empty cell keeps the design text
        addText(QStringLiteral("frmX.lstDays.0"), QStringLiteral("Luan"));
        addText(QStringLiteral("frmX.cboPlain.0"), QStringLiteral("Aon"));
        addText(QStringLiteral("frmX.cboData.0"), QStringLiteral("Singil"));
        // The combo has only items 0 and 1. Rows 2 and 3 lie beyond them and are appended, giving
        // four items.
        addText(QStringLiteral("frmX.cboData.2"), QStringLiteral("Colscartha"));
        addText(QStringLiteral("frmX.cboData.3"), QStringLiteral("Baintreach"));
        addText(QStringLiteral("frmX.tsGeneral.Caption"), QStringLiteral("Ginearálta"));
        addText(QStringLiteral("frmX.pcMain.1"), QStringLiteral("Eile"));
        addText(QStringLiteral("frmX.MyChart.Caption"), QStringLiteral("Cairt"));
        addText(QStringLiteral("frmX.actSave.Caption"), QStringLiteral("&Sábháil"));
        addText(QStringLiteral("frmX.memNotes.0"), QStringLiteral("nótaí"));
        addText(QStringLiteral("frmX.olMain.1"), QStringLiteral("Neamhláithreachtaí"));
        // For a field the query's name and the field's name are joined without a dot: qryEmp and
        // Surname.
        addText(QStringLiteral("frmX.qryEmpSurname.DisplayLabel"), QStringLiteral("Sloinne"));
        // A row of another form for a label of the same name. If the form were not checked,
        // lblName could end up as "Eile" instead of "Ainm".
        globalProd().execute(QStringLiteral("INSERT INTO lang (Form, Objeto, GA) VALUES ('frmY', 'frmY.lblName.Caption', 'Eile')"));
    }

    // Owns the form and, through it, the controls and the action; the plain pointers below only
    // refer to them.
    std::unique_ptr<QDialog> form;
    QLabel *lblName = nullptr, *chart = nullptr;
    QPushButton *cmdOK = nullptr;
    QGroupBox *grpAddress = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QListWidget *lstDays = nullptr;
    QComboBox *cboPlain = nullptr, *cboData = nullptr;
    QTabWidget *pcMain = nullptr;
    QAction *actSave = nullptr;
    DBMemo *memNotes = nullptr;
    NavigationTexts *olMain = nullptr;
};

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

TEST_P(TranslateTest, IrishTextsReplaceDesignTextsAndMissingOnesStay)
{
    addIrishTexts();
    globalProd().execute(QStringLiteral("CREATE TABLE emp (Surname varchar(20), Forenames varchar(20))"));
    // The query is a child of the form so that the translation can find it, and it is opened first
    // so that its fields exist. As a local it is destroyed before the form and leaves the form's
    // child list then, so it is not deleted twice.
    Query qryEmp(&globalProd(), form.get());
    qryEmp.setObjectName(QStringLiteral("qryEmp"));
    qryEmp.setSql(QStringLiteral("SELECT Surname, Forenames FROM emp"));
    qryEmp.open();
    const QString notes = memNotes->toPlainText();

    TranslateForm(form.get(), QStringLiteral("GA"));

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Foireann\nNua"));
    EXPECT_EQ(lblName->text(), QStringLiteral("Ainm"));
    EXPECT_EQ(cmdOK->text(), QStringLiteral("OK")); // no row: the design text stays
    // Characters 21 and 22 became a line feed and a carriage return. The "\ran" here is a carriage
    // return followed by the word "an".
    EXPECT_EQ(cmdOK->toolTip(), QStringLiteral("Sábháil\n\ran taifead"));
    EXPECT_EQ(grpAddress->title(), QStringLiteral("Seoladh"));
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // Stops the test if lines were lost or added, since the checks below read up to index 10.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.at(0), QStringLiteral("line 0"));
    EXPECT_EQ(lines.at(1), QStringLiteral("líne a haon")); // not the row of line 10
    EXPECT_EQ(lines.at(2), QStringLiteral("line 2"));
    EXPECT_EQ(lines.at(10), QStringLiteral("líne a deich"));
    EXPECT_EQ(lstDays->item(0)->text(), QStringLiteral("Luan"));
    EXPECT_EQ(lstDays->item(1)->text(), QStringLiteral("Tuesday"));
    EXPECT_EQ(comboItems(cboPlain), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(comboItems(cboData), (QStringList{QStringLiteral("Singil"), QStringLiteral("Married"), QStringLiteral("Colscartha"),
                                                QStringLiteral("Baintreach")}));
    EXPECT_EQ(pcMain->tabText(0), QStringLiteral("Ginearálta"));
    EXPECT_EQ(pcMain->tabText(1), QStringLiteral("Eile"));
    EXPECT_EQ(chart->text(), QStringLiteral("Chart")); // chart components are skipped
    EXPECT_EQ(actSave->text(), QStringLiteral("&Sábháil"));
    EXPECT_EQ(memNotes->toPlainText(), notes); // a data-aware memo shows its field
    EXPECT_EQ(olMain->texts, (QStringList{QStringLiteral("Employees"), QStringLiteral("Neamhláithreachtaí")}));
    EXPECT_EQ(qryEmp.fieldByName(QStringLiteral("Surname")).displayLabel(), QStringLiteral("Sloinne"));
    // The label falls back to the column name, whose case may depend on the database, so both
    // sides are compared in upper case.
    EXPECT_EQ(qryEmp.fieldByName(QStringLiteral("Forenames")).displayLabel().toUpper(), QStringLiteral("FORENAMES")); // unchanged
}

// A code in lower case, an unknown one and an empty one are all ignored without an error, although
// rows for the form are present.
TEST_P(TranslateTest, UnknownOrLowerCaseLanguageChangesNothing)
{
    addIrishTexts();
    for (const QString &language : {QStringLiteral("ga"), QStringLiteral("XX"), QString()}) {
        TranslateForm(form.get(), language);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Staff"));
        EXPECT_EQ(lblName->text(), QStringLiteral("Name"));
    }
    // The counter-check: with a valid code the same rows do take effect, so the unchanged texts
    // above were not due to missing rows.
    TranslateForm(form.get(), QStringLiteral("EN"));
    EXPECT_EQ(lblName->text(), QStringLiteral("english"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, TranslateTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// Uses one SQLite site of its own instead of the fixture, which supplies a lang table. The failed
// read must come back as false with exactly one message box, and not as an exception.
TEST(TranslateFormOrReport, AMissingTableShowsMessage10)
{
    testsupport::TestSite site(QStringLiteral("sqlite"), {.schemas = testsupport::SiteOptions::Schemas::Core});
    site.registerAs(QStringLiteral("Global-Prod"), site.newDatabase()); // no lang table
    ScriptedDialogService &dialogs = site.dialogs();
    QDialog form;
    form.setObjectName(QStringLiteral("frmX"));
    form.setWindowTitle(QStringLiteral("Staff"));
    EXPECT_FALSE(TranslateFormOrReport(&form, QStringLiteral("GA")));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.boxes().first().text.contains(QLatin1String("10"))) << dialogs.boxes().first().text.toStdString();
    // The failure must leave the form as designed, with no text partly replaced.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Staff"));
}

} } // namespace KESTRUM_UNITY_ID
