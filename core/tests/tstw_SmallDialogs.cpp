/*
 * Drives the base dialog, the choice dialog, the progress window and the text window with
 * simulated clicks and keys, the whole suite once for each database kind. Two dialogs defined here
 * derive from the base dialog: one adds labels and a field that OK depends on, the other a combo
 * box and a count of window moves. The fixture loads the messages and locks label captions before
 * a test, and resets the global language and lock after it, as later tests share them. A modal
 * call returns only after its dialog has closed, so a test queues its action first and lets the
 * dialog's own event loop run it.
 */
#include "forms/Childwin.h"
#include "forms/Progress.h"
#include "forms/Superlab.h"
#include "forms/fBasDialog.h"
#include "forms/fSelDropDown.h"

#include "Common.h"
#include "Database.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// Runs `act` on the dialog once its modal loop runs.
void whenShown(QWidget *dialog, const std::function<void()> &act)
{
    // A zero timer fires only when an event loop runs, so this has to be called before showModal.
    // The dialog is also the timer's context: if it is destroyed first, the action is dropped. The
    // action is copied into the lambda, because the caller's function object is gone by the time
    // the timer fires.
    QTimer::singleShot(0, dialog, [dialog, act] {
        if (dialog->isVisible())
            act();
    });
}

// A dialog of the system's look with a relabelable caption and a field of its own.
class TfrmAskName : public TfrmBasDialog
{
public:
    explicit TfrmAskName(int borderIcons)
    {
        setObjectName(QStringLiteral("frmAskName"));
        setWindowTitle(QStringLiteral("Ask Name"));
        BorderIcons = borderIcons;
        lblName = new TSuperLabel(QStringLiteral("Design"), ClientArea);
        lblName->setObjectName(QStringLiteral("lblName"));
        lblName->FieldNo = QStringLiteral("717"); // the bank screen's IBAN, captioned in both languages
        lblOther = new TSuperLabel(QStringLiteral("Untouched"), ClientArea);
        lblOther->FieldNo = QStringLiteral("9399");
        edtName = new QLineEdit(ClientArea);
        // Runs last, when BorderIcons, the labels and their field numbers are set. The tests read
        // captions and title buttons straight after construction, without showing the dialog.
        createForm();
    }
    // With an empty field the base handler is not called, so no result is set and the modal loop
    // goes on. With text in it the base handler closes the dialog with mrOk.
    void cmdokClick() override
    {
        // Only a name is accepted.
        if (!edtName->text().isEmpty())
            TfrmBasDialog::cmdokClick();
    }
    TSuperLabel *lblName;
    TSuperLabel *lblOther;
    QLineEdit *edtName;
};

// The dialogs over the site the first start makes, its dictionary's captions locked.
class SmallDialogsTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip raised in the base set-up returns only from that method, so it has to be asked
        // for here before the site is used.
        if (IsSkipped())
            return;
        ReloadMessages();
        LabelCaptionsLocked = true;
    }
    // Google Test calls this after a skipped set-up too, so the globals return to English and
    // unlocked in either case.
    void TearDown() override
    {
        FirstStartSiteTest::TearDown();
        LanguageCode = QStringLiteral("EN");
        LabelCaptionsLocked = false;
    }
};

// The icon bits decide whether minimise and maximise show, while close shows in each case. The
// language picks the dictionary's caption column: GA has its own, and DE falls back to the caption
// that EN gives.
TEST_P(SmallDialogsTest, BaseDialogShowsItsCaptionLabelsAndTitleButtons)
{
    const struct
    {
        const char *language;
        int icons;
        bool min, max;
        const char *caption;
    } cases[] = {
        {"EN", TfrmBasDialog::biSystemMenu, false, false, "IBAN"},
        {"GA", TfrmBasDialog::biSystemMenu | TfrmBasDialog::biMinimize | TfrmBasDialog::biMaximize, true, true, "Spanish"},
        {"DE", TfrmBasDialog::biSystemMenu | TfrmBasDialog::biMaximize, false, true, "IBAN"}, // no column CAPTIONDE
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the dialog is built, because the captions are checked without any further
        // call that could refresh them.
        LanguageCode = QString::fromLatin1(c.language);
        TfrmAskName dialog(c.icons);
        EXPECT_EQ(dialog.lblCaptionTop->text(), QStringLiteral("Ask Name"));
        // The dialog is never shown here, so isVisible would be false for each button. isHidden
        // tells whether the button itself was hidden.
        EXPECT_EQ(!dialog.cmdMin->isHidden(), c.min);
        EXPECT_EQ(!dialog.cmdMax->isHidden(), c.max);
        EXPECT_FALSE(dialog.cmdClose->isHidden());
        EXPECT_EQ(dialog.cmdClose->text(), QStringLiteral("X"));
        EXPECT_EQ(dialog.cmdClose->toolTip(), QStringLiteral("Exit Program"));
        EXPECT_EQ(dialog.lblName->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(dialog.lblOther->text(), QStringLiteral("Untouched")) << "no LABEL row: the design text stays";
        EXPECT_TRUE(dialog.lblName->PreventChange);
        EXPECT_EQ(dialog.lblName->IniFile, QStringLiteral("Reraru.Ini"));
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        // The close button ends 12 pixels short of the right edge and the maximise button touches
        // it on the left. The positions hold even in the case where the maximise button is hidden.
        EXPECT_EQ(dialog.cmdClose->x(), dialog.width() - dialog.cmdClose->width() - 12);
        EXPECT_EQ(dialog.cmdMax->x() + dialog.cmdMax->width(), dialog.cmdClose->x());
    }
    // The language without a caption column must fall back quietly, not raise a message box.
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Each case acts inside the modal loop and names the result that showModal must return. Cancel and
// Abort are separate results, so a caller can tell the Cancel button from the X.
TEST_P(SmallDialogsTest, BaseDialogAnswersOkCancelAndAbort)
{
    const struct
    {
        const char *name;
        std::function<void(TfrmAskName &)> act;
        int result;
    } cases[] = {
        {"ok with a name", [](TfrmAskName &d) { d.edtName->setText(QStringLiteral("Jones")); d.cmdok->click(); }, TfrmBasDialog::mrOk},
        {"cancel", [](TfrmAskName &d) { d.cmdCancel->click(); }, TfrmBasDialog::mrCancel},
        {"Enter in the edit is OK",
         [](TfrmAskName &d) {
             d.edtName->setFocus();
             QTest::keyClicks(d.edtName, QStringLiteral("Jones"));
             QTest::keyClick(d.edtName, Qt::Key_Return);
         },
         TfrmBasDialog::mrOk},
        {"Enter on Cancel is Cancel",
         [](TfrmAskName &d) {
             // The name field is empty here. If Enter went to OK instead of the focused button,
             // the dialog would refuse and stay open, the X below would end it, and the result
             // would be mrAbort instead of mrCancel.
             d.cmdCancel->setFocus();
             QTest::keyClick(d.cmdCancel, Qt::Key_Enter);
         },
         TfrmBasDialog::mrCancel},
        {"Escape is Cancel", [](TfrmAskName &d) { QTest::keyClick(d.edtName, Qt::Key_Escape); }, TfrmBasDialog::mrCancel},
        {"X is abort, not cancel", [](TfrmAskName &d) { d.cmdClose->click(); }, TfrmBasDialog::mrAbort},
        {"ok refused, then X",
         [](TfrmAskName &d) {
             d.cmdok->click();
             EXPECT_TRUE(d.isVisible()) << "the descendant's check keeps it open";
             d.cmdClose->click();
         },
         TfrmBasDialog::mrAbort},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmAskName dialog(TfrmBasDialog::biSystemMenu);
        // The lambda may capture by reference: it runs inside showModal below, while both the
        // dialog and the case are alive.
        whenShown(&dialog, [&] {
            c.act(dialog);
            // A key the dialog did not answer leaves it open: X ends the case as Abort.
            if (dialog.isVisible())
                dialog.cmdClose->click();
        });
        EXPECT_EQ(dialog.showModal(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_P(SmallDialogsTest, MaximiseThenRestoreReturnsToTheFormerSize)
{
    TfrmAskName dialog(TfrmBasDialog::biSystemMenu | TfrmBasDialog::biMaximize);
    dialog.resize(400, 300);
    dialog.show();
    // Read after show, because the window system may adjust the requested 400 by 300. The restored
    // size is compared with what the dialog really had.
    const QSize before = dialog.size();
    EXPECT_EQ(dialog.cmdMax->toolTip(), QStringLiteral("Maximise"));
    dialog.cmdMax->click();
    EXPECT_TRUE(dialog.isMaximized());
    EXPECT_EQ(dialog.cmdMax->toolTip(), QStringLiteral("Restore"));
    // One button does both jobs, and its hint names what the next click will do.
    dialog.cmdMax->click();
    EXPECT_FALSE(dialog.isMaximized());
    EXPECT_EQ(dialog.cmdMax->toolTip(), QStringLiteral("Maximise"));
    EXPECT_EQ(dialog.size(), before);
    EXPECT_TRUE(dialog.ImgBack->isVisible());
}

// The dialog with a drop-down list, whose window system may take over the moves of its
// title bar (as a desktop's window manager does) or not.
class TfrmAskKind : public TfrmAskName
{
public:
    TfrmAskKind()
        : TfrmAskName(TfrmBasDialog::biSystemMenu)
    {
        // The base constructor has already run createForm, so the combo gets explicit coordinates
        // within ClientArea.
        cboKind = new QComboBox(ClientArea);
        cboKind->addItems({QStringLiteral("Birthday"), QStringLiteral("Service"), QStringLiteral("Probation")});
        cboKind->setGeometry(20, 60, 200, 24);
    }
    QComboBox *cboKind;
    bool windowSystemMoves = true;
    int systemMoves = 0;

protected:
    // Stands in for the window system. Returning true says that the system has taken over the
    // move, so the dialog must not move itself; returning false leaves the dialog to follow the
    // mouse. The count shows how often a move was asked for.
    bool startWindowMove() override
    {
        ++systemMoves;
        return windowSystemMoves;
    }
};

TEST_P(SmallDialogsTest, TitleBarMovesTheDialogWhenDraggedAndItsDropDownOpensAtTheCombo)
{
    TfrmAskKind dialog;
    dialog.move(300, 200);
    dialog.show();
    // The window must be on the screen before positions are compared and the drop-down is opened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint grip(60, 12);
    const QPoint dragged = grip + QPoint(40, 30);

    // A click on the title bar moves nothing: a move the window system began on the press
    // would outlive the click, the dialog sticking to the mouse.
    QTest::mouseClick(dialog.Shader1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(dialog.Shader1, dragged);
    EXPECT_EQ(dialog.systemMoves, 0);

    // A drag hands the window to the window system while the button is held.
    QTest::mousePress(dialog.Shader1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(dialog.Shader1, dragged);
    QTest::mouseRelease(dialog.Shader1, Qt::LeftButton, {}, dragged);
    EXPECT_EQ(dialog.systemMoves, 1);

    // Without a window system's move the dialog follows the mouse itself.
    dialog.windowSystemMoves = false;
    const QPoint before = dialog.pos();
    QTest::mousePress(dialog.Shader1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(dialog.Shader1, dragged);
    QTest::mouseRelease(dialog.Shader1, Qt::LeftButton, {}, dragged);
    // The dialog shifts by the mouse's offset, (100,42) - (60,12) = (40,30). From (300,200) it
    // would come to (340,230); the start is read from the dialog in case it was placed elsewhere.
    EXPECT_EQ(dialog.pos(), before + dragged - grip);

    // The drop-down list opens over the combo where the dialog now is, not offset by it.
    QTest::mouseClick(dialog.cboKind, Qt::LeftButton);
    QWidget *popup = dialog.cboKind->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QRect combo(dialog.cboKind->mapToGlobal(QPoint()), dialog.cboKind->size());
    // The combo's place on the screen must equal the dialog's new corner plus the combo's offset
    // inside it. A position left over from before the drag would differ by (40,30).
    EXPECT_EQ(combo.topLeft(), dialog.geometry().topLeft() + dialog.cboKind->mapTo(&dialog, QPoint()));
    // A style may draw a frame around the list, so a few pixels of difference are allowed.
    EXPECT_LE(std::abs(popup->geometry().left() - combo.left()), 4) << "popup at " << popup->geometry().left();
    EXPECT_TRUE(popup->geometry().intersects(combo)) << "popup top " << popup->geometry().top() << ", combo top " << combo.top();
    dialog.cboKind->hidePopup();
}

TEST_P(SmallDialogsTest, SelectionDialogProgressWindowAndTextWindow)
{
    // The choice dialog: OK gives the chosen text, Cancel nothing.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        // Select creates its dialog itself, so the test has no pointer to it and finds it as the
        // active modal widget once its loop runs. In this dialog cmdDelete is the OK button and
        // cmdCopy the Cancel button.
        QTimer::singleShot(0, [ok] {
            auto *form = qobject_cast<TfrmSelDropDown *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->lblCaption->text(), QStringLiteral("New classification?"));
            EXPECT_FALSE(form->cboSelect->isEditable());
            // Index 2 is picked in both rounds, so the cancel round shows that a changed but
            // unconfirmed choice is not handed back.
            form->cboSelect->setCurrentIndex(2);
            (ok ? form->cmdDelete : form->cmdCopy)->click();
        });
        // Passed in as the present value and overwritten only on OK: "Part time" becomes "Casual",
        // and stays "Part time" after Cancel.
        QString chosen = QStringLiteral("Part time");
        EXPECT_EQ(TfrmSelDropDown::Select(QStringLiteral("Classification"), QStringLiteral("New classification?"),
                                          {QStringLiteral("Full time"), QStringLiteral("Part time"), QStringLiteral("Casual")}, chosen),
                  ok);
        EXPECT_EQ(chosen, ok ? QStringLiteral("Casual") : QStringLiteral("Part time"));
    }

    // The progress window: the product name joined directly to message 573.
    TfrmProgress progress;
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Kestrum") + MessageText(573));
    // Without this check the title comparison would also pass with an empty message.
    EXPECT_FALSE(MessageText(573).isEmpty());
    EXPECT_EQ(progress.Meter->maximum(), 100);
    // Two steps of 2 make 4, one more than the maximum of 3. QProgressBar ignores a value outside
    // its range, so StepIt has to cap the value or the bar would stop short of full.
    progress.Meter->setMaximum(3);
    progress.Step = 2;
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.Meter->value(), 3) << "not beyond the maximum";

    // The text window: caption and file, and it frees itself.
    const QString file = testenv::newDir(QStringLiteral("txt")) + QStringLiteral("/notes.txt");
    testenv::writeFile(file, "line one\nline two that is long");
    // The window has no owner and must delete itself on closing. QPointer turns null when that
    // happens, which makes the deletion visible.
    QPointer<TMDIChild> child = new TMDIChild;
    EXPECT_EQ(child->windowTitle(), QStringLiteral("MDI Child"));
    EXPECT_TRUE(child->OpenFile(file));
    EXPECT_EQ(child->windowTitle(), file);
    EXPECT_EQ(child->Memo1->toPlainText(), QStringLiteral("line one\nline two that is long"));
    EXPECT_EQ(child->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Only notes.txt was written, so this path names no file yet; opening it succeeds all the
    // same.
    EXPECT_TRUE(child->OpenFile(file + QStringLiteral(".new")));
    child->show();
    child->close();
    // No event loop runs here, so a deletion posted by close has to be delivered by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
}

// The parameterised tests run only through this line, once for each entry of kindVector.
INSTANTIATE_TEST_SUITE_P(Drivers, SmallDialogsTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
