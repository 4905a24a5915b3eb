/*
 * Tests the bank account conversion and verification tool from the main window's menu through to
 * the Bank table and an exported workbook. The fixture works on a copy of a freshly started site,
 * adds three employees and records files handed to the shell in place of opening them. Each test
 * stores bank rows, arms a callback for the modal tool and then chooses the menu item, which
 * returns after the tool has closed. Grid cells are checked inside the callback, while the stored
 * results are read from the database afterwards.
 */
#include "UnityId.h"
#include "forms/fConvert.h"

#include "Common.h"
#include "DBEdit.h"
#include "Database.h"
#include "DialogService.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "MainWindowRoute.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fEdtBnk.h"
#include "forms/fEmpDtsDelete.h"
#include "forms/fMainForm.h"
#include "forms/uEmployeeTools.h"
#include "uSettings.h"
#include "uShared.h"
#include "UserInput.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the first modal window of type T (polled from the running event loop), for a
// dialog opened over a modal window that is already showing; up to the step's hang limit.
template <class T>
void whenModalOf(const std::function<void(T *)> &act)
{
    // The callback has to be armed before the action that opens the window, since that action
    // blocks until the window closes.
    testsupport::whenModalOf<T>(act);
}

// On a copy of the site the first start makes.
class SepaTool : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp returns only from that method, so it must be tested here before
        // the site is used.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ann"));
        dm = std::make_unique<TdmEmpDts>();
        // Captures the fixture itself, which is why TearDown replaces it before the fixture is
        // gone. Returning true reports the file as opened.
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeTools();
        // Surname order is Brown, Cole, O'Hara, so the staff numbers sort as E2, E3, E1 and differ
        // from the order of insertion. The apostrophe also tests quoting; here the values are
        // bound as parameters.
        for (const auto &[staff, forenames, surname] :
             {std::tuple{"E1", "Ann", "O'Hara"}, std::tuple{"E2", "Bob", "Brown"}, std::tuple{"E3", "Cy", "Cole"}})
            emp().execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname) values (:s, :f, :n)"),
                          {{QStringLiteral("s"), QLatin1String(staff)},
                           {QStringLiteral("f"), QLatin1String(forenames)},
                           {QStringLiteral("n"), QLatin1String(surname)}});
    }
    void TearDown() override
    {
        TfrmMainForm::ClearRegistrations();
        // The employee tools installed the delete confirmation form: later tests start without it.
        SetEmployeeDeleteConfirmation({});
        SetShellOpener({});
        dm.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &emp() { return *modules->employee().dbsEmp; }
    // The key is chosen by the caller so that a test can find the row again by IKey, whatever
    // order the grid uses.
    void bank(const char *staff, int key, const char *sort, const char *account, const char *iban, const char *bic)
    {
        emp().execute(QStringLiteral("insert into Bank (StaffNo, IKey, SortCode, AccountNumber, AIBAN, ABIC) values (:s, :k, :c, :a, :i, :b)"),
                      {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("k"), key}, {QStringLiteral("c"), QLatin1String(sort)},
                       {QStringLiteral("a"), QLatin1String(account)}, {QStringLiteral("i"), QLatin1String(iban)},
                       {QStringLiteral("b"), QLatin1String(bic)}});
    }
    // Reads a cell as text. One that carries a check state gives "Y" or "N" and its own text is
    // ignored; a cell without an item gives an empty string.
    static QString cell(QTableWidget *grid, int row, int column)
    {
        QTableWidgetItem *item = grid->item(row, column);
        if (!item)
            return QString();
        if (item->data(Qt::CheckStateRole).isValid())
            return item->checkState() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
        return item->text();
    }
    // A right click on the grid's first row opens its pop-up menu; the item is clicked there.
    static void choosePopupItem(QTableWidget *grid, QMenu *popup, QAction *item)
    {
        // Column 1 is used because column 0 holds the tick box. The grid needs at least one row,
        // or there is no rectangle to click in.
        const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &click);
        // A failed assertion leaves only this helper, not the calling test, but it does prevent a
        // click on a closed menu.
        ASSERT_TRUE(popup->isVisible()) << "the grid's pop-up menu did not open";
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    }
    // Gives the object names of the visible tabs and not their captions, in tab order.
    static QStringList visibleTabs(TfrmConvert &tool)
    {
        QStringList names;
        for (int i = 0; i < tool.pgcMain->count(); ++i)
            if (tool.pgcMain->isTabVisible(i))
                names << tool.pgcMain->widget(i)->objectName();
        return names;
    }
    std::unique_ptr<TdmEmpDts> dm;
    QStringList opened;
};

TEST_P(SepaTool, TheConvertorConvertsTheSelectedRowsAndCommitsThem)
{
    // Three cases: E1 can be converted, E2 has a seven-digit account number, and E3 has eight
    // digits but a sort code that is not found.
    bank("E1", 1, "93-11-52", "12345678", "", "");
    bank("E2", 2, "93-11-52", "1234567", "", "");
    bank("E3", 3, "12-34-56", "12345678", "", "");
    TfrmMainForm form;
    QAction *menu = form.findChild<QAction *>(QStringLiteral("SEPAConvertor1"));
    ASSERT_TRUE(menu);
    employeetest::showStarted(form);
    // Assertions inside the callback cannot show that it was called at all, so this flag is
    // checked after the menu choice.
    bool ran = false;
    testsupport::whenModal([&](QWidget *window) {
        auto *tool = qobject_cast<TfrmConvert *>(window);
        ASSERT_TRUE(tool);
        ran = true;
        EXPECT_EQ(tool->windowTitle(), QStringLiteral("SEPA Tool"));
        EXPECT_EQ(visibleTabs(*tool), QStringList{QStringLiteral("tbsConvert")});
        EXPECT_EQ(testsupport::unusableControls(tool), QStringList());
        ASSERT_EQ(tool->grdConvert->rowCount(), 3);
        QStringList ticks;
        // Joins the staff number from column 1 with the tick from column 0, giving "E2N" for an
        // unticked E2.
        for (int r = 0; r < 3; ++r)
            ticks << cell(tool->grdConvert, r, 1) + cell(tool->grdConvert, r, 0);
        EXPECT_EQ(ticks, (QStringList{"E2N", "E3Y", "E1Y"})); // by surname; seven characters: not selected
        tool->cmdConvert->click();
        EXPECT_EQ(visibleTabs(*tool), QStringList{QStringLiteral("tbsIBAN")});
        // E2 was not ticked, so only E3 and E1 are carried over, still in surname order.
        ASSERT_EQ(tool->grdIBAN->rowCount(), 2);
        EXPECT_EQ(cell(tool->grdIBAN, 0, 1), QStringLiteral("E3"));
        EXPECT_EQ(cell(tool->grdIBAN, 0, 7), QStringLiteral("Bank sort code not found."));
        EXPECT_EQ(cell(tool->grdIBAN, 0, 0), QStringLiteral("N"));
        // Sort code 931152 and account 12345678 follow the bank letters AIBK as 93115212345678,
        // and the whole is shown in groups of four.
        EXPECT_EQ(cell(tool->grdIBAN, 1, 5), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
        choosePopupItem(tool->grdIBAN, tool->popSelect, tool->mnuDeselectAll);
        EXPECT_EQ(cell(tool->grdIBAN, 1, 0), QStringLiteral("N"));
        // Select all ticks E1 again but must leave E3 unticked, because its conversion failed.
        choosePopupItem(tool->grdIBAN, tool->popSelect, tool->mnuSelectAll);
        EXPECT_EQ(cell(tool->grdIBAN, 1, 0), QStringLiteral("Y"));
        EXPECT_EQ(cell(tool->grdIBAN, 0, 0), QStringLiteral("N"));
        tool->cmdBack->click();
        EXPECT_EQ(visibleTabs(*tool), QStringList{QStringLiteral("tbsConvert")});
        // Commit is pressed after going back to the first tab; the conversion already made is
        // still the one stored.
        tool->cmdCommit->click();
    });
    // Tools > SEPA Convertor, as the user chooses it.
    testsupport::chooseMenuItem(form.menuBar(), menu);
    EXPECT_TRUE(ran);
    // Ordered by IKey, the rows are E1, E2 and E3. Only the first may have an IBAN: E2 was not
    // selected and E3 could not be converted.
    const ResultSet rows = emp().select(QStringLiteral("select IKey, AIBAN, ABIC from Bank order by IKey"));
    EXPECT_EQ(rows.rows.at(0).at(1).toString(), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
    EXPECT_EQ(rows.rows.at(0).at(2).toString(), QStringLiteral("AIBKIE2DXXX"));
    EXPECT_TRUE(rows.rows.at(1).at(1).toString().isEmpty());
    EXPECT_TRUE(rows.rows.at(2).at(1).toString().isEmpty());
}

TEST_P(SepaTool, VerificationShowsErrorsFirstEditsARowAndSavesTheWorkbook)
{
    // E1 is correct although its IBAN has no spaces. E2 has the check digits 28 where 29 belongs,
    // and E3 has a BIC of 10 characters, while a valid one has 8 or 11.
    bank("E1", 1, "931152", "12345678", "IE29AIBK93115212345678", "AIBKIE2DXXX");
    bank("E2", 2, "931152", "12345678", "IE28 AIBK 9311 5212 3456 78", "AIBKIE2DXXX");
    bank("E3", 3, "", "", "IE29 AIBK 9311 5212 3456 78", "BOFAIE3XXX");
    const QString file = testenv::newDir(QStringLiteral("sepa")) + QStringLiteral("/check.xlsx");
    TfrmMainForm form;
    employeetest::showStarted(form);
    // Cleared so that the first box recorded is the question asked by the verification.
    dialogs->clear();
    dialogs->enqueue(DialogService::Yes); // only rows with errors
    bool ran = false;
    // The verification's progress runs pending events before the tool is shown.
    whenModalOf<TfrmConvert>([&](TfrmConvert *tool) {
        ran = true;
        EXPECT_EQ(visibleTabs(*tool), QStringList{QStringLiteral("tbsVerify")});
        EXPECT_EQ(testsupport::unusableControls(tool), QStringList());
        // E1 has no error and is left out by the answer Yes.
        ASSERT_EQ(tool->grdVer->rowCount(), 2);
        EXPECT_EQ(cell(tool->grdVer, 0, 0), QStringLiteral("E3"));
        EXPECT_EQ(cell(tool->grdVer, 0, 7), QStringLiteral("Incorrect BIC Code, length is wrong. "));
        EXPECT_EQ(cell(tool->grdVer, 1, 0), QStringLiteral("E2"));
        // Double click on E2: the dialog corrects the IBAN; the row shows what was stored.
        bool edited = false;
        // Armed from inside the running callback, because the edit dialog opens on top of the
        // tool. Capturing the local flag by reference works as the double click returns only after
        // the dialog has closed.
        whenModalOf<TfrmEdtBnk>([&](TfrmEdtBnk *dialog) {
            edited = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Bank Details"));
            EXPECT_EQ(testsupport::unusableControls(dialog), QStringList());
            // The button works the IBAN out again from sort code and account number, which
            // replaces the wrong check digits.
            dialog->cmdIBAN->click();
            EXPECT_EQ(dialog->edtIBAN->text(), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
            dialog->cmdok->click();
        });
        testsupport::doubleClickRow(tool->grdVer, tool->grdVer->model()->index(1, 0));
        EXPECT_TRUE(edited);
        EXPECT_EQ(cell(tool->grdVer, 1, 4), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
        // The corrected row stays in the grid with its error text emptied, although only rows with
        // errors were asked for.
        EXPECT_EQ(cell(tool->grdVer, 1, 7), QString());
        // Queued as the file name that the export will ask for.
        dialogs->enqueue(file);
        tool->AdvSmoothButton1->click();
        // Ends the modal tool, without which the menu choice below would not return.
        tool->close();
    });
    // Tools > SEPA Verification, as the user chooses it.
    testsupport::chooseMenuItem(form.menuBar(), form.findChild<QAction *>(QStringLiteral("SepaVer")));
    EXPECT_TRUE(ran);
    ASSERT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Only show records with errors?"));
    EXPECT_EQ(emp().scalar(QStringLiteral("select AIBAN from Bank where IKey = 2")).toString(), QStringLiteral("IE29 AIBK 9311 5212 3456 78"));
    EXPECT_EQ(opened, QStringList{file});
    QProcess csv;
    // Needs the xlsx2csv program on the search path, and waits up to 20 seconds for it.
    csv.start(QStringLiteral("xlsx2csv"), {file});
    ASSERT_TRUE(csv.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(csv.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and the two listed rows. E2 is the last and must already carry the
    // corrected IBAN.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).trimmed(), QStringLiteral("Emp Num,Forenames,Surname,BIC,IBAN,Sort Code,Account No,Error"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("E2,Bob,Brown,AIBKIE2DXXX,IE29 AIBK 9311 5212 3456 78,931152,12345678")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, SepaTool, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
