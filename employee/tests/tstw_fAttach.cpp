/*
 * Checks how the employee screens handle attached files, on the attachments tab of a record screen
 * and on the separate page that lists an employee's documents. The tests click the screens' own
 * buttons, then compare the stored rows, the dataset's count, the files on disk and what was
 * handed to the desktop. Dialog answers and modal handlers are set up before the click that needs
 * them, because that click does not return until the dialog is closed. The second fixture builds
 * on the first and shares its helpers, but opens its page through the main window's screen
 * registration.
 */
#include "UnityId.h"
#include "PageScreenSite.h"
#include "forms/fAttach.h"
#include "forms/fBaseHR.h"
#include "forms/fEmpAtt.h"
#include "forms/fMainForm.h"
#include "d_EmpHst.h"
#include "ModalWindows.h"
#include "forms/zqSetStatesUi.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SmtpMail.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uAttach.h"
#include "Common.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// Fixture for the attachments tab of a record screen. EmpAttTest derives from it for the helpers;
// googletest does not pass on the TEST_P cases of a base fixture, so the tests below run for
// AttachTabTest alone.
class AttachTabTest : public PageScreenTest
{
protected:
    // The attachments tab of a screen opened as the user opens it; answers the rows it lists.
    static int shownAttachments(TfrmTstPage &page)
    {
        // tabRect() turns the tab's index into the point to click, so the helper still works when
        // tabs are added or reordered.
        QTabBar *bar = page.pgcDetails->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page.pgcDetails->indexOf(page.tbsAttach)).center());
        // Lets work queued by the click finish before the current tab and the grid are read.
        QApplication::processEvents();
        EXPECT_EQ(page.pgcDetails->currentWidget(), page.tbsAttach);
        // A grid without a model answers -1, which keeps it apart from a grid that has loaded and
        // is empty, the 0 that the test below expects.
        return page.grdattach->model() ? page.grdattach->model()->rowCount() : -1;
    }
};

// The dataset name stored with the row is what ties an attachment to a screen: both screens show
// the same employee, E1, and still only the education screen may list the file.
TEST_P(AttachTabTest, AnAttachmentAddedOnOneScreenBelongsToItAlone)
{
    TfrmTstPage &edu = open(QStringLiteral("frmEmpEdu"), QStringLiteral("qryEmpEdu"));
    EXPECT_FALSE(edu.cmdEditatt->isEnabled());
    QString title, screen;
    // Armed before the click on Add. An ASSERT that fails in here leaves just the lambda, not the
    // test; title and screen then stay empty and the comparisons after the click report it.
    testsupport::whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmAttach *>(modal);
        ASSERT_NE(dialog, nullptr);
        // Copied out while the dialog exists, since it may be gone once the click on Add returns.
        title = dialog->windowTitle();
        screen = dialog->edtQryName->text();
        dialog->edtFileName->enterText(QStringLiteral("/docs/degree.pdf"));
        dialog->edtDescription->enterText(QStringLiteral("Degree"));
        dialog->cmdSave->click();
    });
    edu.cmdAddatt->click();
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    EXPECT_EQ(title, QStringLiteral("Add Attachment"));
    EXPECT_EQ(screen, QStringLiteral("Employee Education"));
    // One entry reads employee, dataset name, file name and description, joined by bars.
    EXPECT_EQ(files(), QStringList{QStringLiteral("E1|qryEmpEdu|/docs/degree.pdf|Degree")});
    EXPECT_TRUE(edu.cmdEditatt->isEnabled());
    EXPECT_TRUE(edu.cmdDeleteatt->isEnabled());
    EXPECT_EQ(dmDts->qryAtt.recordCount(), 1);

    // Another screen lists none of it, before and after its tab is opened.
    TfrmTstPage &abs = open(QStringLiteral("frmEmpAbs"), QStringLiteral("qryEmpAbs"));
    // Checked before the tab is opened as well: the buttons must not take their state from the row
    // the other screen just added.
    EXPECT_FALSE(abs.cmdEditatt->isEnabled());
    EXPECT_FALSE(abs.cmdAttOpen->isEnabled());
    EXPECT_EQ(shownAttachments(abs), 0);
    EXPECT_FALSE(abs.cmdEditatt->isEnabled());
    EXPECT_FALSE(abs.cmdAttOpen->isEnabled());
    // Same screen with its dataset name in capitals: the row stored under qryEmpEdu must still be
    // found, so the match ignores case.
    TfrmTstPage &again = open(QStringLiteral("frmEmpEdu"), QStringLiteral("QRYEMPEDU"));
    EXPECT_EQ(shownAttachments(again), 1);
    EXPECT_TRUE(again.cmdEditatt->isEnabled());
}

TEST_P(AttachTabTest, EditSavesTheRowAndAnEmptyFileNameIsRefused)
{
    TfrmTstPage &f = open(QStringLiteral("frmEmpEdu"), QStringLiteral("qryEmpEdu"));
    // One prepared answer for each click that opens the dialog. The edit must change the row in
    // place, so one entry is left and it holds the second answer's values.
    answerAttach(QStringLiteral("/docs/a.pdf"), QStringLiteral("First"));
    f.cmdAddatt->click();
    answerAttach(QStringLiteral("/docs/b.pdf"), QStringLiteral("Second"));
    f.cmdEditatt->click();
    EXPECT_EQ(files(), QStringList{QStringLiteral("E1|qryEmpEdu|/docs/b.pdf|Second")});

    // No file name: message 150, the dialog stays; Cancel then drops the row.
    int boxesBefore = -1;
    // boxesBefore starts at -1, so a handler that never ran is told apart from a save that showed
    // no message; the ASSERT after the click accepts 1 alone.
    testsupport::whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmAttach *>(modal);
        dialog->edtDescription->enterText(QStringLiteral("Nameless"));
        dialog->cmdSave->click();
        // Counted while the dialog is still open and before Cancel, which proves that the message
        // came from the refused save.
        boxesBefore = int(dialogs->boxes().size());
        EXPECT_TRUE(dialog->isVisible());
        dialog->cmdCancel->click();
    });
    f.cmdAddatt->click();
    ASSERT_EQ(boxesBefore, 1);
    EXPECT_TRUE(dialogs->boxes().first().text.endsWith(MessageText(150)));
    // The refused row is neither in the table nor left in the dataset; the one saved earlier is
    // untouched.
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(dmDts->qryAtt.recordCount(), 1);
}

TEST_P(AttachTabTest, CopyingStoresTheFileUnderAFreeNameInTheSharedFolder)
{
    QTemporaryDir source;
    const QString contract = source.filePath(QStringLiteral("contract.pdf"));
    QFile c(contract);
    // Written and closed before the first copy, so that the content is on disk when the dialog
    // reads the file.
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("%PDF");
    c.close();
    TfrmTstPage &f = open(QStringLiteral("frmEmpEdu"), QStringLiteral("qryEmpEdu"));
    // The same file is attached three times; i serves as the description and tells the three rows
    // apart.
    for (int i = 0; i < 3; ++i) {
        answerAttach(contract, QString::number(i), true);
        f.cmdAddatt->click();
    }
    const QString shared = AttachmentFolder();
    // The first copy keeps its name. When that is taken, a digit replaces the last letter of the
    // base name, so its length stays the same: contract.pdf, then contrac0.pdf, then contrac1.pdf.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("E1|qryEmpEdu|") + shared + QStringLiteral("contract.pdf|0"),
                                    QStringLiteral("E1|qryEmpEdu|") + shared + QStringLiteral("contrac0.pdf|1"),
                                    QStringLiteral("E1|qryEmpEdu|") + shared + QStringLiteral("contrac1.pdf|2")}));
    // The entries alone would not show that the file was copied, so the last copy is looked up on
    // disk too.
    EXPECT_TRUE(QFile::exists(shared + QStringLiteral("contrac1.pdf")));
}

TEST_P(AttachTabTest, DeleteAsksRemovesTheEntryAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my cv.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TfrmTstPage &f = open(QStringLiteral("frmEmpEdu"), QStringLiteral("qryEmpEdu"));
    answerAttach(path, QStringLiteral("CV"));
    f.cmdAddatt->click();

    // The answer is queued first because the question comes up during the click. With No the entry
    // stays, and message 28 is the one box shown.
    dialogs->enqueue(int(DialogService::No));
    f.cmdDeleteatt->click();
    EXPECT_EQ(files().size(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(28));

    dialogs->enqueue(int(DialogService::Yes));
    f.cmdDeleteatt->click();
    EXPECT_TRUE(files().isEmpty());
    // Yes removes the entry but not the document itself. With no row left, Delete and Email must
    // be disabled.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(f.cmdDeleteatt->isEnabled());
    EXPECT_FALSE(f.cmdEmail->isEnabled());
}

TEST_P(AttachTabTest, OpenAndEmailHandTheFileToTheDesktop)
{
    QTemporaryDir dir;
    // The space in the name checks that the path reaches the desktop as one argument and is not
    // split.
    const QString path = dir.filePath(QStringLiteral("signed contract.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TfrmTstPage &f = open(QStringLiteral("frmEmpEdu"), QStringLiteral("qryEmpEdu"));
    answerAttach(path, QStringLiteral("Contract"));
    f.cmdAddatt->click();

    f.cmdAttOpen->click();
    EXPECT_EQ(opened, QStringList{path});
    f.cmdEmail->click();
    ASSERT_EQ(mailed.size(), 1);
    // The path must follow directly after "--attach". Without that switch indexOf() gives -1, so
    // element 0 is compared instead and the check fails.
    EXPECT_EQ(mailed[0].value(int(mailed[0].indexOf(QStringLiteral("--attach"))) + 1), path);
    EXPECT_TRUE(dialogs->boxes().isEmpty());

    // The entry now points to a file that is gone: Open must show message 29 and hand nothing more
    // over, so the count stays at 1.
    QFile::remove(path);
    f.cmdAttOpen->click();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(29)));
}

// --- The attached documents screen ----------------------------------------------------------

class EmpAttTest : public AttachTabTest
{
protected:
    // The screen as the main window's command builds it.
    TfrmEmpAtt &openPage()
    {
        // The registry is static, so it is emptied before registering, to hold this screen alone,
        // and again once the page is built, so that nothing carries over to a later test.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeAttachmentScreen();
        const auto screen = TfrmMainForm::RegisteredScreen(680);
        EXPECT_EQ(screen.first, QStringLiteral("frmEmpAtt"));
        // The second member is the factory; calling it creates the page, just as choosing the
        // command would.
        page = qobject_cast<TfrmEmpAtt *>(screen.second());
        TfrmMainForm::ClearRegistrations();
        page->show();
        return *page;
    }
    void addFile(int key, const QString &fileName, const QString &qryName = QString(), const QString &aPath = QString())
    {
        // Writes straight to the table, past the dataset of the page. The tests therefore call it
        // before openPage(), which then loads the rows.
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Files"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("FileName"), fileName}, {QStringLiteral("AQryName"), qryName},
                                          {QStringLiteral("APath"), aPath}});
    }
    static QString makeFile(const QString &path)
    {
        // Creates missing parent folders too, as the Letters folder of a test below needs.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The QFile closes when it goes out of scope, so the caller finds the content on disk.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("doc");
        return path;
    }
};

TEST_P(EmpAttTest, ListsEveryDocumentOfTheEmployeeAndHidesItsOwnAttachmentsTab)
{
    // One row names a dataset and the other has none. Both must be listed, since this page goes by
    // employee and not by screen.
    addFile(1, QStringLiteral("/docs/a.pdf"), QStringLiteral("qryEmpEdu"));
    addFile(2, QStringLiteral("/docs/b.pdf"));
    TfrmEmpAtt &f = openPage();
    EXPECT_EQ(dmHst->qryEmpAtt.recordCount(), 2);
    EXPECT_FALSE(f.pgcDetails->isTabVisible(f.pgcDetails->indexOf(f.tbsAttach)));
    // The copy box belongs to adding a row; it is hidden while browsing, and the next test sees it
    // appear after Add.
    EXPECT_TRUE(f.cbxCopy->isHidden());
    // The heading and the status bar's count name the page as its window does.
    EXPECT_EQ(f.Label2->text(), f.windowTitle());
}

TEST_P(EmpAttTest, AddWithCopyStoresTheFileUnderAFreeSharedName)
{
    QTemporaryDir dir;
    const QString contract = makeFile(dir.filePath(QStringLiteral("contract.pdf")));
    TfrmEmpAtt &f = openPage();
    // The second round attaches the same file again and so meets a name that is taken, which gives
    // contrac0.pdf.
    for (int i = 0; i < 2; ++i) {
        f.cmdAdd->click();
        EXPECT_FALSE(f.cbxCopy->isHidden());
        f.edtFileName->enterText(contract);
        f.cbxCopy->setChecked(true);
        f.cmdSave->click();
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().value(0).text.toStdString();
        EXPECT_TRUE(f.cbxCopy->isHidden());
    }
    const QString shared = AttachmentFolder();
    QStringList names;
    for (const QVariantList &r : emp().select(QStringLiteral("select FileName from Files order by IKey")).rows)
        names << r.value(0).toString();
    EXPECT_EQ(names, (QStringList{shared + QStringLiteral("contract.pdf"), shared + QStringLiteral("contrac0.pdf")}));
    EXPECT_TRUE(QFile::exists(shared + QStringLiteral("contrac0.pdf")));
}

TEST_P(EmpAttTest, DeletingARowAsksWhetherTheFileGoesToo)
{
    QTemporaryDir dir;
    const QString kept = makeFile(dir.filePath(QStringLiteral("kept.pdf")));
    const QString gone = makeFile(dir.filePath(QStringLiteral("gone.pdf")));
    addFile(1, kept);
    addFile(2, gone);
    TfrmEmpAtt &f = openPage();

    // Declining the delete itself asks nothing about the file.
    dialogs->enqueue(int(DialogService::No));
    f.cmdDelete->click();
    // Exactly one box: after No to the delete, the question about the file must not follow.
    EXPECT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dmHst->qryEmpAtt.recordCount(), 2);

    // Both rows are deleted; the second answer decides about the file. "kept" answers No and its
    // file stays, "gone" answers Yes and its file goes.
    for (const auto &[path, answer, stays] : {std::tuple{kept, DialogService::No, true}, std::tuple{gone, DialogService::Yes, false}}) {
        dialogs->clear();
        // Delete works on the current row, so the dataset is moved to the wanted one first.
        ASSERT_TRUE(dmHst->qryEmpAtt.locate(QStringLiteral("FileName"), path));
        // Answers are used in the order they are queued: first the delete of the row, then the
        // file.
        dialogs->enqueue(int(DialogService::Yes));
        dialogs->enqueue(int(answer));
        f.cmdDelete->click();
        ASSERT_EQ(dialogs->boxes().size(), 2);
        EXPECT_EQ(dialogs->boxes().last().text, MessageText(827) + QLatin1Char(' ') + path + MessageText(828));
        EXPECT_EQ(QFile::exists(path), stays);
    }
    // Both rows are gone, whatever was answered about their files.
    EXPECT_EQ(emp().select(QStringLiteral("select count(*) from Files")).rows.first().value(0).toInt(), 0);
}

TEST_P(EmpAttTest, OpenFollowsTheSharedPathRuleAndEmailAttachesTheFile)
{
    // Two backslashes in APath: the folder beside the global folder, the name's case kept.
    const QString global = GetGlobalSystemDirectory();
    // Cutting seven characters off the global folder's path leaves its parent, where the Letters
    // folder is made.
    const QString offer = makeFile(global.left(global.size() - 7) + QStringLiteral("Letters/Offer.doc"));
    // The literal "\\\\Letters" is \\Letters at run time. The folder stored in FileName is then
    // not used, just its last part: Offer.doc is looked for in Letters.
    addFile(1, QStringLiteral("C:\\old\\Offer.doc"), QString(), QStringLiteral("\\\\Letters"));
    TfrmEmpAtt &f = openPage();
    f.cmdOpen->click();
    EXPECT_EQ(opened, QStringList{offer});
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    f.cmdEmailAtt->click();
    ASSERT_EQ(mailed.size(), 1);
    EXPECT_TRUE(mailed[0].contains(QStringLiteral("--attach")));

    // With the file removed, Open must report message 29 and leave the list of opened files as it
    // was.
    QFile::remove(offer);
    f.cmdOpen->click();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().last().text.endsWith(MessageText(29)));
}

// Runs the suite once for each database kind and names the runs after it. A derived fixture is a
// suite of its own, so it needs this line besides the one for AttachTabTest.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpAttTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, AttachTabTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
