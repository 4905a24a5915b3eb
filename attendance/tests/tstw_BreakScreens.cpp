/*
 * Works the breaks window and its dialogs as a user would and then reads back what was stored. The
 * grid shows two kinds of rule: automatic ones, kept in an ini file and written back when the form
 * closes, and stretched ones, kept in the Breaks table and saved at once by their own dialog. The
 * tests put rules in place, press buttons with modal callbacks registered beforehand, and compare
 * the grid, the message boxes, the file and the table.
 */
#include "UnityId.h"
#include "forms/fBreaks.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "Query.h"
#include "ScriptedDialogService.h"
#include "UserInput.h"
#include "forms/fSelDropDown.h"
#include "uBreaks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QApplication>
#include <QDateTime>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

class BreakScreens : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        dialogs->clear();
    }
    IniFile file() const { return IniFile(AutoBreakFileName()); }
    // Adds the rule straight to the file without passing through the form. Called before a form is
    // built it is set-up; called with a form open it acts as another user's change.
    void writeRule(const QString &templ, const QString &day, const QString &start, const QString &end)
    {
        AutoBreakRule r;
        r.templateName = templ;
        r.day = day;
        r.start = start;
        r.end = end;
        r.paid = QStringLiteral("True");
        r.event = QStringLiteral("Lunch");
        r.eventClass = QStringLiteral("B");
        AppendAutoBreaks(AutoBreakFileName(), {r});
    }
    // Add: the type, then `fill` on the rule dialog (which presses its own buttons).
    static void add(TfrmBreaksCombined &form, const QString &type, const std::function<void(QWidget *)> &fill)
    {
        // Two dialogs follow one another, so their handlers are nested: the first picks the type
        // and registers fill before pressing the button, so fill is waiting when the rule dialog
        // opens. The button is named cmdDelete, but here it confirms the choice.
        testsupport::whenModal([type, fill](QWidget *w) {
            auto *pick = qobject_cast<TfrmSelDropDown *>(w);
            ASSERT_NE(pick, nullptr);
            EXPECT_EQ(pick->cboSelect->currentText(), QStringLiteral("Auto"));
            pick->cboSelect->setCurrentText(type);
            testsupport::whenModal(fill);
            pick->cmdDelete->click();
        });
        testsupport::click(form.cmdAdd);
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : dialogs->boxes())
            texts << box.text;
        return texts;
    }
    QString cell(TfrmBreaksCombined &form, int row, int column) const
    {
        const QTableWidgetItem *item = form.grdBreaks->item(row, column);
        // A cell without an item gives an empty string, so a wrong row or column fails a
        // comparison and does not crash.
        return item ? item->text() : QString();
    }
};

// A stretched rule's sentence and a long rule name read whole at the window's opening size:
// their row grows to the lines the text wraps onto.
TEST_P(BreakScreens, ARulesSentenceAndNameReadWhole)
{
    // The times of day carry 30 December 1899, day zero of OLE dates, so only the time part has
    // meaning.
    prod().execute(QStringLiteral("insert into Breaks (ANAME, ATEMPLATE, MINSTART, MAXSTART, MINEND, MAXEND, IPAID, IDEDUCT, "
                                  "LSTRETCH, IKEY) values ('37.5 hour week Monday 1', '37.5 hour week', :a, :b, :a, :b, 15, 15, "
                                  "'Both', 1)"),
                   {{QStringLiteral("a"), QDateTime(QDate(1899, 12, 30), QTime(11, 30))},
                    {QStringLiteral("b"), QDateTime(QDate(1899, 12, 30), QTime(15, 0))}});
    TfrmBreaksCombined form;
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.grdBreaks->rowCount(), 1);
    for (const int column : {3, 4}) {
        const QTableWidgetItem *item = form.grdBreaks->item(0, column);
        ASSERT_NE(item, nullptr);
        const QRect cell = form.grdBreaks->visualItemRect(item);
        // Measures the text wrapped to 8 pixels less than the cell's width, with a height of 10000
        // so that the number of lines is in effect not limited. The width is checked too, since a
        // single word too long to wrap would pass beyond the cell.
        const QRect needed = form.grdBreaks->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000),
                                                                        Qt::TextWordWrap, item->text());
        EXPECT_LE(needed.height(), cell.height()) << item->text().toStdString();
        EXPECT_LE(needed.width(), cell.width()) << item->text().toStdString();
    }
}

TEST_P(BreakScreens, AutomaticRuleRefusedOnConflictKeepsItsEntries)
{
    writeRule(QStringLiteral("ALL"), QStringLiteral("All"), QStringLiteral("12:00"), QStringLiteral("13:00"));
    TfrmBreaksCombined form;
    form.show();
    ASSERT_EQ(form.grdBreaks->rowCount(), 1);
    EXPECT_EQ(cell(form, 0, 4), QStringLiteral("Paid Break from 12:00 to 13:00."));
    EXPECT_TRUE(form.chkEnforce->isChecked());
    QStringList seen;
    add(form, QStringLiteral("Auto"), [&seen, this](QWidget *w) {
        auto *d = qobject_cast<TfrmEditBreaks *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cboTemplate->itemText(0), QStringLiteral("ALL"));
        // The rule on file is for ALL templates and All days, so it also covers Night on Monday,
        // and 12:30 to 13:30 overlaps its 12:00 to 13:00.
        d->cboTemplate->setCurrentText(QStringLiteral("Night"));
        d->cboDay->setCurrentText(QStringLiteral("Monday"));
        d->dtpStart->setTime(QTime(12, 30));
        d->dtpEnd->setTime(QTime(13, 30));
        // The next four presses of OK are refused in turn: an unreadable time, the overlap, an end
        // of 12:00 before the start of 12:30, and the overlap again. The dialog must stay open
        // through them with its entries kept.
        d->edtNext->setText(QStringLiteral("1x:99"));
        d->cmdOK->click();
        d->edtNext->setText(QStringLiteral("1335"));
        d->cmdOK->click();
        d->dtpEnd->setTime(QTime(12, 0));
        d->cmdOK->click();
        d->dtpEnd->setTime(QTime(13, 30));
        d->cmdOK->click();
        seen = boxTexts();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->edtNext->text(), QStringLiteral("13:35"));
        // 14:00 to 14:30 lies clear of the existing rule, so this OK is accepted. The time typed
        // as 1335 goes with it into the new rule as 13:35.
        d->dtpStart->setTime(QTime(14, 0));
        d->dtpEnd->setTime(QTime(14, 30));
        d->cmdOK->click();
    });
    const QString conflict = QStringLiteral("The New Item conflicts with existing Item No. 2");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Next time is not a valid time."), conflict,
                                 QStringLiteral("Start Time must not be Greater than End Time"), conflict}));
    ASSERT_EQ(form.grdBreaks->rowCount(), 2);
    EXPECT_EQ(cell(form, 1, 1), QStringLiteral("Night"));
    EXPECT_EQ(cell(form, 1, 4), QStringLiteral("Unpaid Break from 14:00 to 14:30. Next Clocking after 13:35."));
    form.chkEnforce->setChecked(false);
    form.cmdExit->click();
    // Read only after cmdExit, since the automatic rules and the enforce setting reach the file
    // when the form closes.
    const QList<AutoBreakRule> rules = ReadAutoBreaks(file());
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(1).day, QStringLiteral("Monday"));
    EXPECT_EQ(rules.at(1).maxEndTime, QStringLiteral("13:35"));
    EXPECT_FALSE(ReadEnforceBreaks(file()));
}

TEST_P(BreakScreens, CopyDeleteAndStretchedRules)
{
    writeRule(QStringLiteral("37.5 hour week"), QStringLiteral("All"), QStringLiteral("12:00"), QStringLiteral("12:30"));
    writeRule(QStringLiteral("ALL"), QStringLiteral("Friday"), QStringLiteral("15:00"), QStringLiteral("15:15"));
    TfrmBreaksCombined form;
    form.show();
    // Copy the first rule to the other template: event and class go with it.
    form.grdBreaks->selectRow(0);
    testsupport::whenModal([](QWidget *w) {
        auto *d = qobject_cast<TfrmCopyBreaks *>(w);
        ASSERT_NE(d, nullptr);
        // Neither the rule's own template nor ALL is offered as a target, which leaves Night
        // alone.
        ASSERT_EQ(d->chkTemplates.size(), 1);
        EXPECT_EQ(d->chkTemplates.at(0)->text(), QStringLiteral("Night"));
        d->chkTemplates.at(0)->setChecked(true);
        d->cmdOK->click();
    });
    testsupport::click(form.cmdCopy);
    ASSERT_EQ(form.grdBreaks->rowCount(), 3);
    // A stretched rule, saved at once.
    add(form, QStringLiteral("Stretched"), [](QWidget *w) {
        auto *d = qobject_cast<TfrmEdtBreaks *>(w);
        ASSERT_NE(d, nullptr);
        d->edtName->setText(QStringLiteral("Lunch"));
        d->cboTemplate->setCurrentText(QStringLiteral("Night"));
        d->dtpMinStart->setTime(QTime(12, 0));
        d->dtpMaxStart->setTime(QTime(12, 30));
        d->dtpMinEnd->setTime(QTime(12, 20));
        d->dtpMaxEnd->setTime(QTime(13, 0));
        d->edtPaid->setValue(10);
        d->edtDeduct->setValue(20);
        d->cmdSave->click();
    });
    // The rows are now the two from the file, the copy and the stretched rule, so the new one is
    // row 3.
    ASSERT_EQ(form.grdBreaks->rowCount(), 4);
    EXPECT_EQ(cell(form, 3, 0), QStringLiteral("Stretched"));
    EXPECT_EQ(cell(form, 3, 3), QStringLiteral("Lunch"));
    // Read from the table while the form is still open, which shows that this rule does not wait
    // for closing.
    EXPECT_EQ(prod().scalar(QStringLiteral("select LSTRETCH from Breaks where ANAME = 'Lunch'")).toString(), QStringLiteral("Both"));
    // Delete the first automatic rule; closing renumbers from 0.
    form.grdBreaks->selectRow(0);
    dialogs->enqueue(int(DialogService::Yes));
    testsupport::click(form.cmdDelete);
    EXPECT_EQ(boxTexts().last(), QStringLiteral("Are you sure you wish to Delete this Break?"));
    form.close();
    const QList<AutoBreakRule> rules = ReadAutoBreaks(file());
    // Three automatic rules less the deleted one; the stretched rule is not counted, as it lives
    // in the table.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(0).day, QStringLiteral("Friday"));
    EXPECT_EQ(rules.at(1).templateName, QStringLiteral("Night"));
    EXPECT_EQ(rules.at(1).event, QStringLiteral("Lunch"));
    EXPECT_EQ(rules.at(1).eventClass, QStringLiteral("B"));
}

TEST_P(BreakScreens, ClosingAfterAnotherUsersChangeAsks)
{
    writeRule(QStringLiteral("ALL"), QStringLiteral("All"), QStringLiteral("12:00"), QStringLiteral("13:00"));
    auto form = std::make_unique<TfrmBreaksCombined>();
    form->show();
    // The form has loaded one rule and the file now holds two, so closing finds a file that
    // changed after it was read.
    writeRule(QStringLiteral("Night"), QStringLiteral("Monday"), QStringLiteral("03:00"), QStringLiteral("03:15"));
    // No: the other user's rules are shown and nothing is written.
    dialogs->enqueue(int(DialogService::No));
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->grdBreaks->rowCount(), 2);
    EXPECT_EQ(ReadAutoBreaks(file()).size(), 2);
    // Changed again meanwhile, then Yes: this list replaces the file's.
    form->grdBreaks->selectRow(1);
    dialogs->enqueue(int(DialogService::Yes));
    testsupport::click(form->cmdDelete);
    writeRule(QStringLiteral("Night"), QStringLiteral("Tuesday"), QStringLiteral("03:00"), QStringLiteral("03:15"));
    dialogs->enqueue(int(DialogService::Yes));
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The outside change took the file from two rules to three, while the form held one after its
    // delete. One rule on file therefore shows a replacement and not a merge.
    EXPECT_EQ(ReadAutoBreaks(file()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BreakScreens, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
