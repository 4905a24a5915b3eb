/*
 * Tests the modal code picker, run through PickCode or held open directly, against a small site
 * seeded with cost codes and cost centres. The fixture makes a fresh data module for each test,
 * and the picker works on that module's shared queries, so a test can read the cursor, the SQL and
 * the open state from the module while the dialog moves them. Tests that call PickCode must queue
 * their clicks beforehand, because the call blocks until the dialog closes. The others build the
 * dialog without blocking and read its result after clicking OK.
 */
#include "UnityId.h"
#include "forms/fCodeLst.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "d_GblHR.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// A STANDARD site of its own with a few cost codes and cost centres.
class CodeList : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }

    void SetUp() override
    {
        SiteTest::SetUp();
        Database &g = site->globalDatabase();
        // The insertion order matters: the search test relies on the unsorted list running 100,
        // AB7, ab2, 200. The trailing blank in 'Main Office ' is deliberate too, since the picked
        // text and the remembered description are both expected without it.
        for (const char *row : {"('100', 'Main Office ')", "('AB7', 'Canteen')", "('ab2', 'Yard')", "('200', 'Annex')"})
            g.execute(QStringLiteral("insert into tCostCode (ACOSTCODE, ADESC) values ") + QLatin1String(row));
        for (const char *row : {"(7, 'Night Shift')", "(12, 'Day Shift')"})
            g.execute(QStringLiteral("insert into tArea (IAREA, ADESC) values ") + QLatin1String(row));
        // Made only after the base set-up and the seeding, so the module finds the site and its
        // rows in place.
        dm = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        // The module goes before the site whose databases it uses.
        dm.reset();
        SiteTest::TearDown();
    }

    // The settings in which a pick is remembered: the section is the code kind, the key is the
    // code and the value is its description.
    static IniFile reraru() { return testsupport::TestSite::reraru(); }

    // Runs `drive` on the modal picker once it shows.
    static void whenShown(std::function<void(TfrmCodeLst &)> drive)
    {
        // The zero timer only queues the call; it fires once an event loop runs, which here is the
        // modal dialog's own. It must therefore be queued before PickCode, and `drive` has to
        // close the dialog or PickCode never returns.
        QTimer::singleShot(0, [drive] {
            auto *dialog = qobject_cast<TfrmCodeLst *>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, not the test that queued it.
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
        });
    }

    // The picker on the cost codes, shown without blocking.
    std::unique_ptr<TfrmCodeLst> costCodes()
    {
        // Source, query, search field and kind are all set before show(), after which the query is
        // already open.
        auto dialog = std::make_unique<TfrmCodeLst>();
        dialog->setDataSource(&dm->dsCostCode);
        dialog->setCodeQuery(&dm->qryCostCode);
        dialog->setSearchField(QStringLiteral("ACostCode"));
        dialog->setCodeKind(QStringLiteral("DravoltCostCode"));
        dialog->show();
        return dialog;
    }

    static QString currentCode(const TfrmCodeLst &dialog)
    {
        // Read from the query's cursor rather than from the grid, so it shows where a search or
        // sort has really left the dataset.
        return dialog.CodeQuery()->fieldByName(QStringLiteral("ACOSTCODE")).asString();
    }

    std::unique_ptr<TdmGlobal> dm;
};

TEST_F(CodeList, PickCodeReturnsAndRemembersTheChosenCostCode)
{
    whenShown([](TfrmCodeLst &dialog) {
        QTest::keyClicks(dialog.edtSearch, QStringLiteral("10"));
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    QString code = QStringLiteral("unchanged");
    EXPECT_TRUE(PickCode(*dm, &dm->dsCostCode, QStringLiteral("DravoltCostCode"), code));
    // Code and description are joined by three blanks.
    EXPECT_EQ(code, QStringLiteral("100   Main Office"));
    EXPECT_EQ(reraru().readString(QStringLiteral("DravoltCostCode"), QStringLiteral("100")), QStringLiteral("Main Office"));
    EXPECT_FALSE(dm->qryCostCode.active());
}

TEST_F(CodeList, PickCodeForAnyOtherSourceOffersTheCostCentres)
{
    whenShown([](TfrmCodeLst &dialog) {
        EXPECT_EQ(dialog.CodeQuery()->objectName(), QStringLiteral("qryArea"));
        // Of the codes 7 and 12 only 12 begins with "1".
        QTest::keyClicks(dialog.edtSearch, QStringLiteral("1"));
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    });
    QString code;
    EXPECT_TRUE(PickCode(*dm, &dm->dsArea, QStringLiteral("DravoltAreaCode"), code));
    EXPECT_EQ(code, QStringLiteral("12   Day Shift"));
    EXPECT_EQ(reraru().readString(QStringLiteral("DravoltAreaCode"), QStringLiteral("12")), QStringLiteral("Day Shift"));
}

TEST_F(CodeList, CancelPicksNothing)
{
    whenShown([](TfrmCodeLst &dialog) { QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton); });
    QString code = QStringLiteral("unchanged");
    EXPECT_FALSE(PickCode(*dm, &dm->dsCostCode, QStringLiteral("DravoltCostCode"), code));
    EXPECT_EQ(code, QStringLiteral("unchanged"));
    // A cancelled pick leaves no section for its kind, so nothing is remembered.
    EXPECT_FALSE(reraru().sectionExists(QStringLiteral("DravoltCostCode")));
    EXPECT_FALSE(dm->qryCostCode.active());
}

TEST_F(CodeList, GridShowsTheCodeAndTheDescription)
{
    auto dialog = costCodes();
    ASSERT_TRUE(dm->qryCostCode.active());
    QAbstractItemModel *model = dialog->grdCode->model();
    QStringList shown;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!dialog->grdCode->isColumnHidden(c))
            shown << model->headerData(c, Qt::Horizontal).toString();
    }
    // The headings differ from the field names and belong to the grid alone.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("CostCode"), QStringLiteral("Desc")}));
    // The shared dataset keeps its own labels.
    EXPECT_EQ(dm->qryCostCode.fieldByName(QStringLiteral("ADESC")).displayLabel(), QStringLiteral("ADESC"));
    EXPECT_TRUE(dialog->PickedCode().isEmpty());
}

TEST_F(CodeList, TypingFindsTheFirstCodeBeginningWithTheText)
{
    auto dialog = costCodes();
    struct Case
    {
        QString typed, expected;
    };
    // In the table's order: 100, AB7, ab2, 200.
    for (const Case &c : {Case{QStringLiteral("ab"), QStringLiteral("AB7")}, Case{QStringLiteral("AB2"), QStringLiteral("ab2")},
                          Case{QStringLiteral("2"), QStringLiteral("200")},
                          Case{QStringLiteral("zz"), QStringLiteral("200")}}) { // no match: stays
        // One dialog serves all the cases, so their order counts: "ab" stops at AB7, which
        // precedes ab2, and letter case is ignored; "2" passes over ab2 because only the beginning
        // is compared; "zz" stays on 200 only because the case before it ended there.
        dialog->edtSearch->setText(c.typed);
        EXPECT_EQ(currentCode(*dialog), c.expected) << c.typed.toStdString();
        // Grid and dataset must stand on the same row.
        EXPECT_EQ(dialog->grdCode->currentIndex().row(), dm->qryCostCode.currentRow());
    }
}

TEST_F(CodeList, SortingKeepsOneOrderClauseAndSearchesTheSortedColumn)
{
    auto dialog = costCodes();
    dialog->edtSearch->setText(QStringLiteral("ab"));
    dialog->rdgSortDescription->click();
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Description"));
    EXPECT_TRUE(dialog->edtSearch->text().isEmpty());
    EXPECT_EQ(dialog->SearchField(), QStringLiteral("ADesc"));
    EXPECT_EQ(dm->qryCostCode.sql().count(QStringLiteral("order"), Qt::CaseInsensitive), 1);
    // Moves to the top so that the next check reads the sort order: by description, Annex comes
    // first.
    dm->qryCostCode.first();
    EXPECT_EQ(currentCode(*dialog), QStringLiteral("200")); // Annex
    dialog->edtSearch->setText(QStringLiteral("y"));
    EXPECT_EQ(currentCode(*dialog), QStringLiteral("ab2"));

    dialog->rdgSortCode->click();
    EXPECT_EQ(dialog->SearchField(), QStringLiteral("ACostCode"));
    // The second sort has to replace the first clause; appending another would make the count 2.
    EXPECT_EQ(dm->qryCostCode.sql().count(QStringLiteral("order"), Qt::CaseInsensitive), 1);
    EXPECT_TRUE(dm->qryCostCode.sql().endsWith(QStringLiteral(" Order By ACostCode ASC")));
}

TEST_F(CodeList, OkTakesTheCurrentRowWhateverTheSortOrder)
{
    auto dialog = costCodes();
    dialog->rdgSortDescription->click();
    dialog->edtSearch->setText(QStringLiteral("can"));
    dialog->OKBtn->click();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // By description Canteen is the second row, as AB7 is by insertion, so the search text and the
    // joined result are what tie the pick to its row.
    EXPECT_EQ(dialog->PickedCode(), QStringLiteral("AB7   Canteen"));
    EXPECT_FALSE(dm->qryCostCode.active());
}

TEST_F(CodeList, OkOnAnEmptyListOrAnUnknownKind)
{
    // Emptied before the dialog is shown, because showing it opens the query.
    dm->dbsGlobalHR.execute(QStringLiteral("delete from tCostCode"));
    auto dialog = costCodes();
    dialog->OKBtn->click();
    // With no row, code and description are both empty and only the three separating blanks
    // remain.
    EXPECT_EQ(dialog->PickedCode(), QStringLiteral("   "));

    auto other = std::make_unique<TfrmCodeLst>();
    other->setDataSource(&dm->dsArea);
    other->setCodeQuery(&dm->qryArea);
    other->setCodeKind(QStringLiteral("SomethingElse"));
    other->show();
    other->OKBtn->click();
    // This list does have rows; the result is empty because the kind is not one the picker knows.
    EXPECT_TRUE(other->PickedCode().isEmpty());
}

} } // namespace KESTRUM_UNITY_ID
