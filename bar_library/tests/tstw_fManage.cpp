/*
 * Drives the toolbar manager form as a user would, with clicks, key presses and answers queued for
 * its dialogs, and compares what its lists show with the rows stored for the user. Changes of
 * order, visibility and icon stay in the form until the user leaves the bar or closes the form,
 * while adding, deleting and moving to another bar reach the table at once. Tests replace the bar
 * chooser and the icon picker by assigning ExecChangeBar and ExecPicture.
 */
#include "UnityId.h"
#include "forms/fChangeBar.h"
#include "forms/fManage.h"
#include "forms/fpicture.h"

#include "BarRows.h"
#include "uBarTables.h"
#include "ScriptedDialogService.h"
#include "IniFile.h"
#include "TestEnv.h"
#include "d_Global.h"
#include "dHelp.h"
#include "UserInput.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// The manager form over a site of its own, editing user "mary" (security code SEC1, denied
// function 570, "Education Details"), with ten icons.
class ManageForm : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return bartest::siteOptions(); }
    bartest::Rows barTables() { return bartest::Rows(*site); }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        barTables().addUser(QStringLiteral("mary"), QStringLiteral("SEC1"), {570});
        dm = std::make_unique<crandor::TdmGlobal>();
        // The product code comes first because the name of the settings file is derived from it on
        // the next line.
        dm->ProductCode = QStringLiteral("KESTRUM");
        dm->ConnectDatabases(crandor::ProductIniName(dm->ProductCode));
        // This is the code mary was added with, which ties her to the denied function.
        dm->qrySecAcc.paramByName(QStringLiteral("usercode")).setValue(QStringLiteral("SEC1"));
    }
    void TearDown() override
    {
        // The form was built on *dm, so it goes first. In the test that closes the form the
        // pointer is already null, and deleting null does nothing.
        delete form.data();
        dm.reset();
        DriverSiteTest::TearDown();
    }

    TfrmManage &shown(const QString &user = QStringLiteral("mary"))
    {
        form = new TfrmManage(*dm);
        // The user and the icons are set before show(), since the tests expect the lists to be
        // filled as soon as the form is up.
        form->User = user;
        for (int i = 0; i < 10; ++i) {
            QImage image(32, 32, QImage::Format_ARGB32);
            // The red value tells the icons apart and stays within the colour range: the last one
            // is 9 * 20 = 180.
            image.fill(QColor(i * 20, 0, 0));
            form->AppendIcon(image);
        }
        form->show();
        return *form;
    }
    QStringList barNames() const
    {
        QStringList names;
        for (int i = 0; i < form->lstToolBars->count(); ++i)
            names << form->lstToolBars->item(i)->text();
        return names;
    }
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < form->lstComponents->topLevelItemCount(); ++i)
            result << form->lstComponents->topLevelItem(i)->text(0);
        return result;
    }
    void selectRows(const QList<int> &indexes)
    {
        // Select adds to the selection instead of replacing it, so the old one is cleared first.
        // The last index given ends up as the current row.
        form->lstComponents->clearSelection();
        for (int i : indexes) {
            form->lstComponents->setCurrentItem(form->lstComponents->topLevelItem(i), 0, QItemSelectionModel::Select);
        }
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }

    std::unique_ptr<crandor::TdmGlobal> dm;
    QPointer<TfrmManage> form;
};

TEST_P(ManageForm, ANewUserGetsTheTemplateAtOnceWithRestrictedButtonsMarked)
{
    TfrmManage &f = shown();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("KESTRUM - Outlook Bar Manager"));
    EXPECT_EQ(barNames(), (QStringList{QStringLiteral("Employee"), QStringLiteral("History"), QStringLiteral("Tracking"),
                                       QStringLiteral("Recruitment"), QStringLiteral("Company"), QStringLiteral("Custom")}));
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")), barTables().bars(QStringLiteral("DEFAUL")));
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 2), barTables().buttons(QStringLiteral("DEFAUL"), 2));
    // The template's first bar has eleven buttons. The second row, Education Details, is the
    // function denied to mary, so its second column reads True, while Bank Details above it reads
    // False.
    ASSERT_EQ(f.lstComponents->topLevelItemCount(), 11);
    EXPECT_EQ(f.lstComponents->topLevelItem(0)->text(0), QStringLiteral("Bank Details"));
    EXPECT_EQ(f.lstComponents->topLevelItem(0)->text(1), QStringLiteral("False"));
    EXPECT_EQ(f.lstComponents->topLevelItem(1)->text(1), QStringLiteral("True"));
    EXPECT_EQ(f.lstComponents->topLevelItem(0)->checkState(0), Qt::Checked);
    // Employee is one of the fixed bars, so it cannot be deleted, although its buttons can. Move
    // up is off because there is nothing above the first row.
    EXPECT_FALSE(f.btnDeleteToolbar->isEnabled());
    EXPECT_TRUE(f.cmdDelete->isEnabled());
    EXPECT_FALSE(f.btnMoveUp->isEnabled());
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(ManageForm, OrderAndVisibilityReachTheTableWhenTheUserLeavesTheBar)
{
    TfrmManage &f = shown();
    selectRows({1});
    EXPECT_TRUE(f.btnMoveUp->isEnabled());
    EXPECT_EQ(f.btnVisible->text(), QStringLiteral("&Visible"));
    // The button's caption shows the state of the selected row, so one click has to change it from
    // visible to invisible.
    f.btnVisible->click();
    EXPECT_EQ(f.btnVisible->text(), QStringLiteral("In&visible"));
    f.btnMoveUp->click();
    EXPECT_EQ(rows().mid(0, 2), (QStringList{QStringLiteral("Education Details"), QStringLiteral("Bank Details")}));
    // The current index follows the moved button from row 1 to row 0, so a second click acts on
    // the same button.
    EXPECT_EQ(f.CurrentButtonIndex, 0);
    f.btnMoveUp->click(); // the first row stays first
    EXPECT_EQ(rows().first(), QStringLiteral("Education Details"));
    // Nothing is stored yet.
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("Education Details"), QStringLiteral("IPosition")),
              QStringLiteral("1"));

    // Choosing the next bar with the keys leaves the first one.
    QTest::keyClick(f.lstToolBars, Qt::Key_Down);
    EXPECT_EQ(f.CurrentBarNo, 2);
    EXPECT_EQ(rows().first(), QStringLiteral("Accident"));
    // Leaving the bar writes each button's place in the list, counted from 0: Education Details
    // gets 0 and Bank Details gets 1. The hidden state is stored along with it, as the text FALSE.
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 1).mid(0, 2),
              (QStringList{QStringLiteral("Education Details:0"), QStringLiteral("Bank Details:1")}));
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("Education Details"), QStringLiteral("LVisible")),
              QStringLiteral("FALSE"));

    // Uncheck All, then Close, stores the second bar hidden.
    f.cmdUncheck->click();
    f.btnClose->click();
    // Counting the rows still marked TRUE covers the whole bar in one check.
    EXPECT_EQ(barTables().count(QStringLiteral("select count(*) from TButtons where AUser = 'MARY' and IBarNo = 2 and LVisible = 'TRUE'")), 0);
}

TEST_P(ManageForm, AddedBarsAreDeletedWhenEmptyAndFixedBarsNever)
{
    TfrmManage &f = shown();
    // The name is queued before the click, because the prompt is answered while the click is still
    // being handled.
    dialogs->enqueue(QStringLiteral("Extra"));
    f.btnAddToolbar->click();
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).last(), QStringLiteral("7:olbbtnlstExtra"));
    EXPECT_EQ(barNames().last(), QStringLiteral("Extra"));
    // Adding a bar does not switch to it: bar 1 stays current although the new one is number 7.
    EXPECT_EQ(f.CurrentBarNo, 1);

    // The fixed, empty "Custom" bar: its delete button stays off.
    testsupport::clickRow(f.lstToolBars, f.lstToolBars->model()->index(5, 0));
    // List rows count from 0 and bar numbers from 1, so row 5 is bar 6. Its empty list shows that
    // being empty is not enough for a bar to be deletable.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(f.btnDeleteToolbar->isEnabled()) << "a fixed bar cannot be deleted";

    // A fixed bar with buttons: likewise.
    testsupport::clickRow(f.lstToolBars, f.lstToolBars->model()->index(0, 0));
    EXPECT_FALSE(f.btnDeleteToolbar->isEnabled()) << "a fixed bar with buttons cannot be deleted";

    // The added bar goes; the bar before it becomes current.
    testsupport::clickRow(f.lstToolBars, f.lstToolBars->model()->index(6, 0));
    // Row 6 is the added bar 7, which is empty and not one of the six fixed bars, so deletion is
    // offered.
    EXPECT_TRUE(f.btnDeleteToolbar->isEnabled());
    dialogs->clear();
    dialogs->enqueue(DialogService::No);
    f.btnDeleteToolbar->click();
    // Answering No leaves all seven bars; the same click answered with Yes removes the added one.
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 7);
    dialogs->enqueue(DialogService::Yes);
    f.btnDeleteToolbar->click();
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 6);
    EXPECT_EQ(barNames().size(), 6);
    // The deleted bar was the last, so the form goes back to bar 6, which is row 5 in the list.
    EXPECT_EQ(f.CurrentBarNo, 6);
    EXPECT_EQ(f.lstToolBars->currentRow(), 5);
}

// After a new bar the list still selects the bar whose buttons show, and a click on the first
// bar goes to it.
TEST_P(ManageForm, AfterANewBarTheSelectionFollowsTheButtonsShown)
{
    TfrmManage &f = shown();
    const auto clickBar = [&f](int row) {
        QListWidgetItem *item = f.lstToolBars->item(row);
        // A mouse click in the middle of the item goes through the list's own handling, which
        // setting the row from code would bypass. The stale selection this test looks for shows
        // itself only that way.
        QTest::mouseClick(f.lstToolBars->viewport(), Qt::LeftButton, {}, f.lstToolBars->visualItemRect(item).center());
    };
    const QStringList first = rows();
    clickBar(2);
    ASSERT_EQ(f.CurrentBarNo, 3);
    const QStringList third = rows();
    // Bars 1 and 3 must show different buttons, or the later comparisons could not tell which bar
    // is on display.
    ASSERT_NE(third, first);
    dialogs->enqueue(QStringLiteral("Extra"));
    f.btnAddToolbar->click();
    dialogs->clear(); // the name asked for
    EXPECT_EQ(barNames().last(), QStringLiteral("Extra"));
    EXPECT_EQ(f.lstToolBars->currentRow(), 2);
    EXPECT_EQ(f.CurrentBarNo, 3);
    EXPECT_EQ(rows(), third);
    // If the selection had slipped to row 0 when the list was filled again, this click would bring
    // no change of row and the form would stay on bar 3.
    clickBar(0);
    EXPECT_EQ(f.CurrentBarNo, 1);
    EXPECT_EQ(rows(), first);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_P(ManageForm, SelectedButtonsMoveTogetherToTheChosenBar)
{
    TfrmManage &f = shown();
    selectRows({0, 2});
    // The function runs in place of the modal dialog: it works on the dialog's own controls and
    // returns the result code that the dialog would have given.
    f.ExecChangeBar = [](TfrmChangeBar &dialog) {
        EXPECT_EQ(dialog.cboBars->count(), 5); // every bar but the current one
        dialog.cboBars->setCurrentIndex(dialog.cboBars->findText(QStringLiteral("History")));
        return int(QDialog::Accepted);
    };
    f.btnChangeToolbar->click();
    const QStringList history = barTables().buttons(QStringLiteral("MARY"), 2);
    // History held 17 buttons, the last at position 16. The two moved ones follow in the order of
    // their rows, at 17 and 18, which makes 19.
    ASSERT_EQ(history.size(), 19);
    EXPECT_EQ(history.mid(17), (QStringList{QStringLiteral("Bank Details:17"), QStringLiteral("Emergency Contacts:18")}));
    EXPECT_EQ(rows().size(), 9);
    // After the move no button is current, which is -1, so a further command has no leftover row
    // to act on.
    EXPECT_EQ(f.CurrentButtonIndex, -1);

    // Cancelled: the bar is read again and unsaved changes are dropped.
    f.cmdUncheck->click();
    f.ExecChangeBar = [](TfrmChangeBar &) { return int(QDialog::Rejected); };
    selectRows({0});
    f.btnChangeToolbar->click();
    // Uncheck All had cleared this mark. It is back because the rows were read from the table
    // again, and the nine buttons counted next show that cancelling moved none.
    EXPECT_EQ(f.lstComponents->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 1).size(), 9);
}

TEST_P(ManageForm, DeletedButtonsGoAtOnceAfterTheQuestion)
{
    TfrmManage &f = shown();
    selectRows({2});
    dialogs->enqueue(DialogService::No);
    f.cmdDelete->click();
    // Answering No leaves the list as it was; the second click asks again and gets a Yes.
    EXPECT_EQ(rows().size(), 11);
    dialogs->enqueue(DialogService::Yes);
    f.cmdDelete->click();
    EXPECT_EQ(rows().size(), 10);
    EXPECT_FALSE(rows().contains(QStringLiteral("Emergency Contacts")));
    // The table has one row less although the user has neither left the bar nor closed the form.
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 1).size(), 10);
    EXPECT_EQ(f.CurrentButtonIndex, 0);
}

TEST_P(ManageForm, ThePickerOffersEvenIconsAndTheChoiceIsSavedWithTheBar)
{
    TfrmManage &f = shown();
    selectRows({1});
    QStringList offered;
    f.ExecPicture = [&offered](TfrmPicture &picker) {
        for (int i = 0; i < picker.lvwPicture->count(); ++i)
            offered << picker.lvwPicture->item(i)->text();
        // Five entries stand for the ten icons, each showing half the number of an even icon.
        // Entry 2 therefore means icon 4, the number stored at the end of this test.
        picker.lvwPicture->setCurrentRow(2);
        return int(QDialog::Accepted);
    };
    // In this form btnUndo is the button that opens the icon picker.
    f.btnUndo->click();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4")}));
    // OK without a selection changes nothing.
    f.ExecPicture = [](TfrmPicture &) { return int(QDialog::Accepted); };
    f.btnUndo->click();
    f.btnClose->click();
    EXPECT_EQ(barTables().buttonValue(QStringLiteral("MARY"), 1, QStringLiteral("Education Details"), QStringLiteral("IImageIndex")),
              QStringLiteral("4"));
}

TEST_P(ManageForm, RestoreBringsBackTheTemplateAndOnlyCloseLeavesTheForm)
{
    TfrmManage &f = shown(QStringLiteral("Mary"));
    dialogs->enqueue(DialogService::Yes);
    // Takes one button away so that the restore has something to bring back: the bar must have its
    // eleven rows again afterwards.
    f.cmdDelete->click();
    f.cmdRestore->click();
    EXPECT_EQ(barTables().buttons(QStringLiteral("MARY"), 1), barTables().buttons(QStringLiteral("DEFAUL"), 1));
    EXPECT_EQ(rows().size(), 11);

    QTest::keyClick(&f, Qt::Key_Escape);
    f.close();
    // Runs a pending deferred deletion now. Had Escape or close() scheduled the form for deletion,
    // the pointer would be null at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());

    f.btnClose->click();
    // The close button does delete the form, at this call. From here on f refers to a destroyed
    // object, so the test looks at the QPointer instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST_P(ManageForm, ABarWithButtonsThatAnotherEditorAddedIsNotDeleted)
{
    TfrmManage &f = shown();
    dialogs->enqueue(QStringLiteral("Extra"));
    f.btnAddToolbar->click();
    // The form shows bar 7 while it is still empty, so it goes on offering deletion after the
    // table has changed behind it.
    testsupport::clickRow(f.lstToolBars, f.lstToolBars->model()->index(6, 0));
    // Another editor of the user's bars moves a button onto the new bar meanwhile.
    const QList<crandor::ButtonRow> first = crandor::ReadButtons(site->globalDatabase(), QStringLiteral("MARY"), 1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(crandor::MoveBarButton(site->globalDatabase(), QStringLiteral("MARY"), 1, 7, first.first().text));
    dialogs->clear();
    dialogs->enqueue(DialogService::Yes);
    f.btnDeleteToolbar->click();
    // Two boxes in this order: the question, answered with Yes, and then the refusal. What counts
    // is the rows in the table at that moment, not the empty list on display.
    EXPECT_EQ(boxTexts(), (QStringList{dm->MessageText(659), dm->MessageText(852)}));
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 7);
}

TEST_P(ManageForm, HelpGoesToTheProductsHelpRoutine)
{
    TfrmManage &f = shown();
    QStringList opened;
    // The opener records the path and reports success, so no document is really opened.
    SetHelpDocumentOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    // No document set up: a box naming the manager says so.
    f.cmdHelp->click();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().first().startsWith(QStringLiteral("No help document is set up for \"KESTRUM - Outlook Bar Manager\".")))
        << boxTexts().first().toStdString();
    // The name in brackets is the section that has to hold the document's entry, as the second
    // half of this test shows.
    EXPECT_TRUE(boxTexts().first().contains(QStringLiteral("[frmManage]")));
    // The manager's own document.
    dialogs->clear();
    testenv::writeFile(globalFolder() + QStringLiteral("hHelp/bars.htm"), "<html></html>");
    // The entry names the file without a folder, and the path opened ends in hHelp/bars.htm, so
    // entries are taken as relative to hHelp in the global folder.
    IniFile(globalFolder() + QStringLiteral("kHelp.ini")).writeString(QStringLiteral("frmManage"), QStringLiteral("0"), QStringLiteral("bars.htm"));
    f.cmdHelp->click();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("hHelp/bars.htm"))) << opened.first().toStdString();
    // The opener refers to the local list opened, so it is taken out before that list goes out of
    // scope.
    SetHelpDocumentOpener({});
}

INSTANTIATE_TEST_SUITE_P(Drivers, ManageForm, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
