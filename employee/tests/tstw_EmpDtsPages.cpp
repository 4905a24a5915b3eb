// Employee Details builds the inner pages it does not show at first when they are first needed:
// a page built later is the page the screen would have built at once, shows the current
// employee, and a save leaves the columns of the pages never shown as they were.

#include "FixedAllowanceLibrary.h"
#include "forms/fEmpDts.h"

#include "Automation.h"
#include "Clock.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBLookupCombo.h"
#include "DBNavigator.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "FirstStartSite.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "UnityId.h"
#include "UserInput.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/zqSetStatesUi.h"
#include "uDateText.h"
#include "uEmpDtsCalc.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

QDateTime day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// Every named control under a widget (by parent and name) as the user meets it: kind, shown,
// usable, writable and its text (labels, boxes, pick buttons' list titles).
std::map<QString, QString> controlsUnder(const QWidget &root)
{
    std::map<QString, QString> seen;
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString state = QString::fromLatin1(w->metaObject()->className()) + (w->isHidden() ? QStringLiteral(" hidden") : QString())
                        + (w->isEnabled() ? QString() : QStringLiteral(" disabled"));
        if (const auto *label = qobject_cast<const QLabel *>(w))
            state += QStringLiteral(" '") + label->text() + QLatin1Char('\'');
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            state += (edit->isReadOnly() ? QStringLiteral(" read-only '") : QStringLiteral(" '")) + edit->text() + QLatin1Char('\'')
                     + edit->styleSheet();
        if (const auto *pick = qobject_cast<const TKOPopUpList *>(w))
            state += QStringLiteral(" list '") + pick->Title + QLatin1Char('\'');
        if (const auto *box = qobject_cast<const QCheckBox *>(w))
            state += box->isChecked() ? QStringLiteral(" ticked") : QString();
        // Named with its parent: two pages may name a control alike (lblExtra).
        seen[(w->parentWidget() ? w->parentWidget()->objectName() + QLatin1Char('/') : QString()) + w->objectName()] = state;
    }
    return seen;
}

class EmpDtsPagesTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANN"));
        LanguageCode = QStringLiteral("EN");
        CurrentGroup.clear();
        TfrmEmpDts::PhoneSlot = 0;
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        window.setObjectName(QStringLiteral("frmMainForm"));
        (new TzqSetStatesUi(&window))->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlMainCount", "pnlSubCount", "pnlGroup"}) {
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
        dmGlobal->qryCmpHSch.database()->execute(
            QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (1, 'Standard', 'Days', 'FALSE')"));
        library = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [] { return std::make_shared<FixedAllowanceLibrary>(25.0); });
        // Two employees with a value in a column of every page.
        for (const auto &[staff, surname, dob, joined] :
             {std::tuple{"E1", "Adams", QDate(1980, 5, 6), QDate(2001, 2, 3)}, std::tuple{"E2", "Brown", QDate(1975, 11, 30), QDate(2010, 7, 1)}}) {
            testsupport::TestSite::insertRow(
                emp(), QStringLiteral("Master"),
                {{QStringLiteral("StaffNo"), QString::fromLatin1(staff)}, {QStringLiteral("Surname"), QString::fromLatin1(surname)},
                 {QStringLiteral("Forenames"), QStringLiteral("Pat")}, {QStringLiteral("Division"), QStringLiteral("Main")},
                 {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("LeaveAllowance"), 21.5}, {QStringLiteral("NWTE"), 0.8},
                 {QStringLiteral("NPay"), 30000}, {QStringLiteral("PayBasis"), QStringLiteral("Salary")},
                 {QStringLiteral("PayPeriod"), QStringLiteral("Monthly")}, {QStringLiteral("TaxCode"), QStringLiteral("1257L")},
                 {QStringLiteral("DOB"), day(dob)}, {QStringLiteral("MaidenName"), QStringLiteral("Quinn")},
                 {QStringLiteral("Gender"), QStringLiteral("Female")}, {QStringLiteral("DateofJoin"), day(joined)},
                 {QStringLiteral("DSchEffDate"), day(joined)}, {QStringLiteral("DatePensionJoin"), day(joined)},
                 {QStringLiteral("Spare3"), 1.5}, {QStringLiteral("User1"), QStringLiteral("Night")},
                 {QStringLiteral("UserDate1"), day(QDate(2022, 4, 5))}, {QStringLiteral("AextraLine3"), QStringLiteral("Badge 7")},
                 {QStringLiteral("AEXTRALINE12"), QStringLiteral("Locker 12")}, {QStringLiteral("DEXTRADATE5"), day(QDate(2023, 6, 7))}});
        }
    }

    void TearDown() override
    {
        delete form.data();
        library.reset();
        dts.reset();
        hst.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    Query &list() { return dts->qryEmpDts; }

    // The employee list as the start leaves it, and the screen on it.
    TfrmEmpDts &open()
    {
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
        return *form;
    }
    void closeScreen()
    {
        form->close();
        delete form.data();
    }
    // The user-defined screens switched on (none defined): a site that may change the screen's
    // controls, on which every page is built with the screen.
    static void setUserScreens(bool on)
    {
        IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("Program"), QStringLiteral("RunTimeOn"), on);
    }
    QVariantList row(const QString &staff)
    {
        const ResultSet rs = emp().select(QStringLiteral("select * from Master where StaffNo = :s"), {{QStringLiteral("s"), staff}});
        return rs.rows.value(0);
    }

    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    std::unique_ptr<automation::ScopedFactory> library;
    QMainWindow window;
    QPointer<TfrmEmpDts> form;
};

const TfrmEmpDts::Page kLaterPages[] = {TfrmEmpDts::pgLeave, TfrmEmpDts::pgPay, TfrmEmpDts::pgDetails,
                                         TfrmEmpDts::pgDates, TfrmEmpDts::pgAdd, TfrmEmpDts::pgExtra};

TEST_P(EmpDtsPagesTest, APageIsBuiltWhenItsTabIsShownAndShowsTheEmployee)
{
    TfrmEmpDts &f = open();
    EXPECT_TRUE(f.pageBuilt(TfrmEmpDts::pgTerms));
    for (TfrmEmpDts::Page page : kLaterPages)
        EXPECT_FALSE(f.pageBuilt(page)) << page;
    EXPECT_EQ(f.edtDivision->text(), QStringLiteral("Main"));
    EXPECT_FALSE(dmGlobal->qryLUScheme.active()); // the scheme names wait for the Leave page

    const QDate today = wallclock::today();
    const struct
    {
        QWidget *tab;
        TfrmEmpDts::Page page;
        std::function<QString()> shown;
        QString e1, e2; // what the page shows on each employee
    } cases[] = {
        {f.tbsLeave, TfrmEmpDts::pgLeave,
         [&] { return f.cboScheme->currentText() + QLatin1Char('|') + f.edtLeaveAllowance->text() + QLatin1Char('|') + f.edtWTE->text(); },
         QStringLiteral("Standard|21.50|0.80"), QStringLiteral("Standard|21.50|0.80")},
        {f.tbsPay, TfrmEmpDts::pgPay, [&] { return f.edtTaxCode->text(); }, QStringLiteral("1257L"), QStringLiteral("1257L")},
        {f.tbsDetails, TfrmEmpDts::pgDetails, [&] { return f.dtpDOB->date().toString(Qt::ISODate) + QLatin1Char('|') + f.edtAge->text(); },
         QStringLiteral("1980-05-06|") + DateDifferenceText(QDate(1980, 5, 6), today),
         QStringLiteral("1975-11-30|") + DateDifferenceText(QDate(1975, 11, 30), today)},
        {f.tbsDates, TfrmEmpDts::pgDates, [&] { return f.dtpDateOfJoin->date().toString(Qt::ISODate) + QLatin1Char('|') + f.edtService->text(); },
         QStringLiteral("2001-02-03|") + LengthOfServiceText(QDate(2001, 2, 3), {}, today),
         QStringLiteral("2010-07-01|") + LengthOfServiceText(QDate(2010, 7, 1), {}, today)},
        {f.tbsAdd, TfrmEmpDts::pgAdd, [&] { return f.edtUser1->text() + QLatin1Char('|') + f.dtpUserDate1->date().toString(Qt::ISODate); },
         QStringLiteral("Night|2022-04-05"), QStringLiteral("Night|2022-04-05")},
        {f.tbsExtra, TfrmEmpDts::pgExtra, [&] { return f.edtExtraLines.at(2)->text() + QLatin1Char('|') + f.edtExtraLines.at(11)->text(); },
         QStringLiteral("Badge 7|Locker 12"), QStringLiteral("Badge 7|Locker 12")},
    };
    ASSERT_EQ(list().fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab->objectName().toStdString());
        testsupport::showTab(f.pgcAddInfo, c.tab);
        ASSERT_TRUE(f.pageBuilt(c.page));
        EXPECT_EQ(c.shown(), c.e1);
        // The page's controls show with it (those of an inner tab shown) and are read-only
        // while the user browses.
        for (QWidget *control : c.tab->findChildren<QWidget *>()) {
            if (auto *edit = qobject_cast<DBEdit *>(control); edit && !edit->isHidden()) {
                EXPECT_EQ(edit->isVisible(), edit->parentWidget()->isVisible()) << edit->objectName().toStdString();
                EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
            }
        }
    }
    // The built pages follow the navigator.
    testsupport::click(f.DBNavigator->button(::DBNavigator::nbNext));
    ASSERT_EQ(list().fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E2"));
    for (const auto &c : cases)
        EXPECT_EQ(c.shown(), c.e2) << c.tab->objectName().toStdString();
}

// A combo box of a page built later opens its list as one built with the screen does: as wide
// as the box or its widest entry, and 20 pixels more, by the mouse or by Alt+Down.
TEST_P(EmpDtsPagesTest, AComboOfAPageBuiltLaterOpensItsListWide)
{
    TfrmEmpDts &f = open();
    testsupport::showTab(f.pgcAddInfo, f.tbsLeave);
    ASSERT_TRUE(f.pageBuilt(TfrmEmpDts::pgLeave));
    QComboBox *scheme = f.cboScheme;
    ASSERT_EQ(scheme->view()->minimumWidth(), 0) << "not opened yet";
    QTest::keyClick(scheme, Qt::Key_Down, Qt::AltModifier);
    scheme->hidePopup();
    int widest = scheme->width();
    for (int i = 0; i < scheme->count(); ++i)
        widest = std::max(widest, QFontMetrics(f.font()).horizontalAdvance(scheme->itemText(i)));
    EXPECT_EQ(scheme->view()->minimumWidth(), widest + 20);
}

TEST_P(EmpDtsPagesTest, PagesBuiltLaterMakeTheScreenBuiltAtOnce)
{
    // The screen on a site that may change its controls: every page built with it.
    setUserScreens(true);
    TfrmEmpDts &eager = open();
    for (TfrmEmpDts::Page page : kLaterPages)
        ASSERT_TRUE(eager.pageBuilt(page)) << page;
    std::map<QString, QString> captions;
    for (const Field *field : list().fields())
        captions[field->fieldName()] = field->displayLabel();
    const std::map<QString, QString> browsing = controlsUnder(*eager.tbsEdit);
    testsupport::click(eager.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    const std::map<QString, QString> editing = controlsUnder(*eager.tbsEdit);
    testsupport::click(eager.cmdCancel);
    closeScreen();

    // The same screen built page by page: the list's tab builds every page (its headings are the
    // captions of the pages' labels).
    setUserScreens(false);
    TfrmEmpDts &later = open();
    ASSERT_FALSE(later.pageBuilt(TfrmEmpDts::pgDates));
    testsupport::showTab(later.pgcDetails, later.tbsBrowse);
    for (TfrmEmpDts::Page page : kLaterPages)
        ASSERT_TRUE(later.pageBuilt(page)) << page;
    for (const Field *field : list().fields())
        EXPECT_EQ(field->displayLabel(), captions[field->fieldName()]) << field->fieldName().toStdString();
    testsupport::showTab(later.pgcDetails, later.tbsEdit);
    EXPECT_EQ(controlsUnder(*later.tbsEdit), browsing);
    testsupport::click(later.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    EXPECT_EQ(controlsUnder(*later.tbsEdit), editing);
    testsupport::click(later.cmdCancel);
}

// The list's grid is made and laid out when the user first clicks the List tab: then it is
// filled and headed as on a screen that binds it at once, stands on the employee the user moved
// to, and every column is as wide as its heading.
TEST_P(EmpDtsPagesTest, TheListTabFirstShownIsFilledAndHeadedAsTheListBoundWithTheScreen)
{
    const auto seen = [](const DBGrid &grid) {
        QStringList shown;
        const QHeaderView *titles = grid.horizontalHeader();
        for (int visual = 0; visual < titles->count(); ++visual) {
            const int c = titles->logicalIndex(visual);
            if (grid.isColumnHidden(c))
                continue;
            shown << grid.model()->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < grid.model()->rowCount(); ++r)
                shown << grid.model()->index(r, c).data().toString();
        }
        shown << QStringLiteral("current %1").arg(grid.currentIndex().row());
        return shown;
    };
    // A site that may change the screen's controls binds the list with the screen.
    setUserScreens(true);
    TfrmEmpDts &eager = open();
    eager.resize(1024, 768);
    ASSERT_TRUE(eager.grdBrowse->bound());
    testsupport::click(eager.DBNavigator->button(::DBNavigator::nbNext));
    testsupport::showTab(eager.pgcDetails, eager.tbsBrowse);
    const QStringList atOnce = seen(*eager.grdBrowse);
    closeScreen();

    setUserScreens(false);
    TfrmEmpDts &later = open();
    later.resize(1024, 768);
    EXPECT_EQ(later.grdBrowse, nullptr);
    testsupport::click(later.DBNavigator->button(::DBNavigator::nbNext));
    testsupport::showTab(later.pgcDetails, later.tbsBrowse);
    ASSERT_TRUE(later.grdBrowse->bound());
    EXPECT_EQ(seen(*later.grdBrowse), atOnce);
    EXPECT_EQ(later.grdBrowse->model()->rowCount(), 2);
    EXPECT_EQ(later.grdBrowse->currentIndex().row(), 1);
    for (int c = 0; c < later.grdBrowse->model()->columnCount(); ++c)
        EXPECT_GE(later.grdBrowse->columnWidth(c), later.grdBrowse->horizontalHeader()->sectionSizeHint(c)) << c;
    // The grid and the list follow each other from then on.
    testsupport::click(later.DBNavigator->button(::DBNavigator::nbPrior));
    EXPECT_EQ(later.grdBrowse->currentIndex().row(), 0);
}

TEST_P(EmpDtsPagesTest, APageFirstShownWhileEditingShowsTheEditedRecordAsTheScreenBuiltAtOnce)
{
    // Built with the screen, then edited: the allowance the edit recalculates shows on the
    // Leave page, the pages' boxes writable as their tags say.
    setUserScreens(true);
    TfrmEmpDts &eager = open();
    testsupport::click(eager.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    const std::map<QString, QString> editing = controlsUnder(*eager.tbsEdit);
    ASSERT_EQ(eager.edtLeaveAllowance->text(), QStringLiteral("25.00"));
    testsupport::click(eager.cmdCancel);
    closeScreen();

    // The user edits first, then opens each page for the first time.
    setUserScreens(false);
    TfrmEmpDts &later = open();
    testsupport::click(later.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    // The edit builds the Leave page (its allowance is recalculated); the others wait for their tabs.
    for (TfrmEmpDts::Page page : kLaterPages)
        ASSERT_EQ(later.pageBuilt(page), page == TfrmEmpDts::pgLeave) << page;
    QWidget *const pages[] = {later.tbsTerms, later.tbsLeave, later.tbsPay, later.tbsDetails, later.tbsDates, later.tbsAdd, later.tbsExtra};
    for (TfrmEmpDts::Page page : kLaterPages) {
        testsupport::showTab(later.pgcAddInfo, pages[page]);
        ASSERT_TRUE(later.pageBuilt(page)) << page;
    }
    testsupport::showTab(later.pgcAddInfo, later.tbsTerms);
    EXPECT_EQ(controlsUnder(*later.tbsEdit), editing);
    EXPECT_FALSE(later.edtTaxCode->isReadOnly());
    testsupport::click(later.cmdCancel);
    EXPECT_TRUE(later.edtTaxCode->isReadOnly());
}

TEST_P(EmpDtsPagesTest, TheAllowancesPageBuiltWhenFirstShownIsThePageBuiltWithTheScreen)
{
    // Built with the screen (a site that may change its controls), shown while browsing, then
    // while editing.
    setUserScreens(true);
    TfrmEmpDts &eager = open();
    ASSERT_TRUE(eager.findChild<QWidget *>(QStringLiteral("grdAllow")));
    testsupport::showTab(eager.pgcDetails, eager.tbsAllow);
    const std::map<QString, QString> browsing = controlsUnder(*eager.tbsAllow);
    testsupport::click(eager.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    const std::map<QString, QString> editing = controlsUnder(*eager.tbsAllow);
    ASSERT_TRUE(editing.count(QStringLiteral("tbsAllow/cmdAbsSch")) && editing.count(QStringLiteral("tbsAllow/grdHist")));
    EXPECT_NE(editing, browsing); // the page's buttons follow the screen's state
    testsupport::click(eager.cmdCancel);
    closeScreen();

    // Built the first time its tab shows, here while the employee is being edited.
    setUserScreens(false);
    TfrmEmpDts &later = open();
    EXPECT_FALSE(later.findChild<QWidget *>(QStringLiteral("grdAllow")));
    testsupport::click(later.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    testsupport::showTab(later.pgcDetails, later.tbsAllow);
    EXPECT_EQ(controlsUnder(*later.tbsAllow), editing);
    testsupport::click(later.cmdCancel);
    EXPECT_EQ(controlsUnder(*later.tbsAllow), browsing);
}

TEST_P(EmpDtsPagesTest, EveryColumnAPageShowsIsNamedForIt)
{
    TfrmEmpDts &f = open();
    f.ensureAllPages();
    for (int page = TfrmEmpDts::pgTerms; page < TfrmEmpDts::PageCount; ++page) {
        QStringList bound;
        const QWidget *pages[] = {f.tbsTerms, f.tbsLeave, f.tbsPay, f.tbsDetails, f.tbsDates, f.tbsAdd, f.tbsExtra};
        for (const QWidget *w : pages[page]->findChildren<QWidget *>()) {
            if (const auto *control = dynamic_cast<const DBControl *>(w); control && !control->dataField().isEmpty())
                bound << control->dataField().toUpper();
        }
        QStringList named;
        for (const QString &column : TfrmEmpDts::PageColumns(page))
            named << column.toUpper();
        bound.sort();
        named.sort();
        EXPECT_EQ(bound, named) << page;
    }
}

TEST_P(EmpDtsPagesTest, ASaveKeepsTheColumnsOfPagesNeverShown)
{
    const QVariantList before = row(QStringLiteral("E1"));
    TfrmEmpDts &f = open();
    for (TfrmEmpDts::Page page : kLaterPages)
        ASSERT_FALSE(f.pageBuilt(page)) << page;
    testsupport::click(f.cmdEdit);
    ASSERT_EQ(list().state(), dsEdit);
    testsupport::typeAndLeave(f.edtSurname, QStringLiteral("Allen"));
    testsupport::click(f.cmdSave);
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().last().text.toStdString();
    ASSERT_EQ(list().state(), dsBrowse);

    // What every save derives: the display name, age, service days, known-as name from the
    // forenames, and the leave figures from the scheme.
    const QStringList derived{QStringLiteral("POSTNAME"), QStringLiteral("SAGE"), QStringLiteral("NSERVICEDAYS"), QStringLiteral("KNOWNAS"),
                              QStringLiteral("LEAVEALLOWANCE"), QStringLiteral("LEAVEREMAINING"), QStringLiteral("NEXTRADAYS")};
    const ResultSet columns = emp().select(QStringLiteral("select * from Master where StaffNo = 'E1'"));
    const QVariantList after = row(QStringLiteral("E1"));
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QString column = columns.record.fieldName(int(i)).toUpper();
        if (column == QLatin1String("SURNAME")) {
            EXPECT_EQ(after.at(i).toString(), QStringLiteral("Allen"));
        } else if (!derived.contains(column)) {
            EXPECT_EQ(after.at(i).toString(), before.at(i).toString()) << column.toStdString();
        }
    }
    // The pages shown after the save show what was kept.
    testsupport::showTab(f.pgcAddInfo, f.tbsExtra);
    EXPECT_EQ(f.edtExtraLines.at(2)->text(), QStringLiteral("Badge 7"));
    testsupport::showTab(f.pgcAddInfo, f.tbsDetails);
    EXPECT_EQ(f.edtMaiden->text(), QStringLiteral("Quinn"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsPagesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
