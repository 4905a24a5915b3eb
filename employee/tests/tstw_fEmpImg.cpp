/*
 * Drives the employee pictures page through its own buttons and checks what reaches the Images
 * table. The tests queue the answer to the file dialog first, click Add, Scan, Edit or Save, and
 * then read the stored rows with plain SQL, so that a page showing the right thing over wrong data
 * still fails. The page works on the shared query dmDts->qryEmpImg, which the tests also use to
 * pick a row and to read its state. The fixture owns the temporary picture files and the page, and
 * the whole set runs once for each database kind.
 */
#include "UnityId.h"
#include "PageScreenSite.h"
#include "SaneTestDevice.h"
#include "forms/fEmpImg.h"
#include "forms/fMainForm.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "d_EmpDts.h"
#include "uAttach.h"
#include "uEmpImg.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

class EmpImgTest : public PageScreenTest
{
protected:
    void TearDown() override
    {
        // The page goes before the base fixture takes the site down, because it shows rows of that
        // site. A page that was never opened, or is already gone, leaves the QPointer null, and
        // deleting null does nothing.
        delete imgPage.data();
        PageScreenTest::TearDown();
    }
    // The page as the main window's command builds it.
    TfrmEmpImg &openPage()
    {
        // Registrations are static and outlast a test. They are emptied first so that command 620
        // can only come from RegisterEmployeeImages(), and again after the page is built so that
        // nothing is left for the next test. The factory is held in a copy, so it must still be
        // called before the second clearing only by habit of order, not by need.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeImages();
        const auto screen = TfrmMainForm::RegisteredScreen(620);
        EXPECT_EQ(screen.first, QStringLiteral("frmEmpImg"));
        imgPage = qobject_cast<TfrmEmpImg *>(screen.second());
        TfrmMainForm::ClearRegistrations();
        imgPage->resize(800, 600);
        imgPage->show();
        return *imgPage;
    }
    // Paints a plain blue picture and writes it to the temporary folder. The format argument
    // decides the encoding, not the ending of the name, so the two have to be kept in step by the
    // caller.
    QString picture(const char *name, const char *format, QSize size = {30, 20})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = files.filePath(QLatin1String(name));
        image.save(path, format);
        return path;
    }
    void addImage(TfrmEmpImg &f, const QString &file, const QString &description)
    {
        // The answer has to be queued before the click, because the click opens the file dialog
        // and takes the answer from the queue before it returns.
        dialogs->enqueue(file);
        f.cmdAdd->click();
        f.edtDescription->enterText(description);
        f.cmdSave->click();
    }
    // "description=stretch" of every stored picture, by key.
    QStringList stored()
    {
        QStringList rows;
        // Stretch is compared as the text that is stored, so "TRUE" and "True" count as different
        // results here even though the page reads both as ticked.
        for (const QVariantList &r : emp().select(QStringLiteral("select ADescription, Stretch from Images order by IKey")).rows)
            rows << r.value(0).toString() + QLatin1Char('=') + r.value(1).toString();
        return rows;
    }
    void insertImage(int key, const QString &description, const QString &stretch)
    {
        // Writes past the page, for employee E1 and without a picture. Called before openPage() it
        // gives a row that the page finds; called afterwards it plays another user's write.
        testsupport::TestSite::insertRow(emp(), QStringLiteral("Images"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                          {QStringLiteral("ADescription"), description}, {QStringLiteral("Stretch"), stretch}});
    }

    QTemporaryDir files;
    QPointer<TfrmEmpImg> imgPage;
};

TEST_P(EmpImgTest, TheFirstPictureIsTheDefaultAndEveryFileIsStoredAsABitmap)
{
    TfrmEmpImg &f = openPage();
    addImage(f, picture("photo.bmp", "BMP"), QStringLiteral("Photo"));
    addImage(f, picture("scan.jpg", "JPEG"), QStringLiteral("Jpg"));
    addImage(f, picture("card.jpeg", "JPEG", {40, 10}), QStringLiteral("Jpeg"));
    // Three adds give three file dialogs. A fourth box would be a complaint, and its text is
    // printed on failure.
    EXPECT_TRUE(dialogs->boxes().size() == 3) << dialogs->boxes().last().text.toStdString();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Photo=True"), QStringLiteral("Jpg=False"), QStringLiteral("Jpeg=False")}));
    // A BMP file begins with the letters BM, so the two JPEG files must have been converted on
    // their way into the table.
    for (const QVariantList &r : emp().select(QStringLiteral("select GImage from Images")).rows)
        EXPECT_TRUE(r.value(0).toByteArray().startsWith("BM"));
    // The saved row's picture is shown at its size, centred in its panel.
    EXPECT_EQ(f.picture().size(), QSize(40, 10));
    // Dividing both centres by 4 forgives small rounding differences: 200 and 203 both give 50.
    EXPECT_EQ(f.imgEmpImage->geometry().center().x() / 4, (f.pnlImage->width() / 2) / 4);
}

TEST_P(EmpImgTest, ADatabaseFileTheProgramHasOpenIsRefusedAsAPicture)
{
    // An SQLite database file of the site that one of the program's connections has open.
    const QString live = testsupport::TestSite::openSqliteFile();
    // With SQLite a missing open file is an error in the test's own set-up, so it fails. With
    // another driver it is normal, and the test is skipped just below.
    ASSERT_FALSE(live.isEmpty() && GetParam() == QLatin1String("sqlite")); // the site's own files are open
    if (live.isEmpty())
        GTEST_SKIP() << "no database file of the site is open in this process";
    TfrmEmpImg &f = openPage();
    dialogs->enqueue(live);
    f.cmdAdd->click();
    // The file dialog, then the box that refuses the file.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_EQ(dialogs->boxes().last().text, DbError::openDatabaseFile(live).message());
    EXPECT_TRUE(f.picture().isNull());
    f.cmdCancel->click();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_P(EmpImgTest, SavingADefaultClearsTheOthersAndANonDefaultChangesNoOtherRow)
{
    // A default written by another program in capitals counts as the default.
    insertImage(5, QStringLiteral("Old"), QStringLiteral("TRUE"));
    insertImage(6, QStringLiteral("New"), QStringLiteral("False"));
    TfrmEmpImg &f = openPage();
    // Row 6 is not the default. "Old=TRUE" keeping its capitals afterwards shows that saving row 6
    // wrote nothing to row 5.
    ASSERT_TRUE(dmDts->qryEmpImg.locate(QStringLiteral("IKey"), 6));
    f.cmdEdit->click();
    f.edtDescription->enterText(QStringLiteral("Renamed"));
    f.cmdSave->click();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Old=TRUE"), QStringLiteral("Renamed=False")}));
    EXPECT_FALSE(f.cbxDefault->isChecked());
    // The box ticked and unticked by the mouse stores the column's own spelling.
    const auto clickDefault = [&] {
        f.cmdEdit->click();
        // The click lands 6 pixels from the left edge, half-way down, so that it hits the box
        // itself and not the empty space beside a short caption.
        QTest::mouseClick(f.cbxDefault, Qt::LeftButton, {}, QPoint(6, f.cbxDefault->height() / 2));
        f.cmdSave->click();
    };
    ASSERT_TRUE(dmDts->qryEmpImg.locate(QStringLiteral("IKey"), 6));
    clickDefault();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Old=False"), QStringLiteral("Renamed=True")}));
    EXPECT_TRUE(f.cbxDefault->isChecked());
    // Unticking the only default leaves none at all: no other row is promoted in its place.
    clickDefault();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Old=False"), QStringLiteral("Renamed=False")}));
    // The old row shown again reads its capitals as ticked.
    emp().execute(QStringLiteral("update Images set Stretch = 'TRUE' where IKey = 5"));
    // The update went past the query, which still holds the rows it read earlier, so it must be
    // refreshed before the capitals can show.
    dmDts->qryEmpImg.refresh();
    ASSERT_TRUE(dmDts->qryEmpImg.locate(QStringLiteral("IKey"), 5));
    EXPECT_TRUE(f.cbxDefault->isChecked());
}

TEST_P(EmpImgTest, AFailedSaveOfADefaultLeavesTheOtherDefaultMarked)
{
    insertImage(5, QStringLiteral("Old"), QStringLiteral("True"));
    TfrmEmpImg &f = openPage();
    dialogs->enqueue(picture("photo.bmp", "BMP"));
    f.cmdAdd->click();
    // E1 already has a default, so the new picture has to be ticked by hand. The new row has its
    // key from the moment of Add, which lets the next step take that same key.
    f.cbxDefault->enterChecked(true);
    // Another user takes the new row's key first: the insert fails.
    insertImage(dmDts->qryEmpImg.fieldByName(QStringLiteral("IKey")).asInteger(), QStringLiteral("Theirs"), QStringLiteral("False"));
    f.cmdSave->click();
    // The save is refused and the screen stays in its edit.
    EXPECT_FALSE(dialogs->boxes().isEmpty());
    EXPECT_NE(dmDts->qryEmpImg.state(), dsBrowse);
    // "Old" must still be the default: clearing the other rows may not outlive an insert that
    // failed.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Old=True"), QStringLiteral("Theirs=False")}));
}

TEST_P(EmpImgTest, AScanUsesTheNextFreeNumberAndRemovesTheFileAfterwards)
{
    // The test scanner serves for as long as this object lives, so it is made before the click and
    // kept to the end of the test.
    SaneTestDevice device;
    const QString folder = AttachmentFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Numbers 0 and 1 are taken, one by a .bmp and one by a .jpg, so the scan has to become 2.bmp.
    // A number counts as used whatever the ending of its file.
    for (const char *name : {"0.bmp", "1.jpg"}) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TfrmEmpImg &f = openPage();
    f.cmdScan->click();
    EXPECT_EQ(f.ScanFileName, folder + QStringLiteral("2.bmp"));
    EXPECT_FALSE(QFile::exists(f.ScanFileName));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("0.bmp"), QStringLiteral("1.jpg")}));
    ASSERT_EQ(dmDts->qryEmpImg.state(), dsInsert);
    // The scan file is already deleted at this point, so the picture has to be in the row itself.
    EXPECT_TRUE(dmDts->qryEmpImg.fieldByName(QStringLiteral("GImage")).asBytes().startsWith("BM"));
    EXPECT_NEAR(f.picture().width(), 157, 1);
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    f.edtDescription->enterText(QStringLiteral("Scanned"));
    f.cmdSave->click();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("Scanned=True")});
}

TEST_P(EmpImgTest, AFailedScanStartsNoRowAndSaveWritesTheShownPictureAsABitmap)
{
    insertImage(5, QStringLiteral("Old"), QStringLiteral("True"));
    // The update has no condition because the table holds one row. It must run before the page
    // opens, so that the page loads this 12 by 8 picture.
    emp().execute(QStringLiteral("update Images set GImage = :g"), {{QStringLiteral("g"), BitmapBytes([] {
                                                                         QImage i(12, 8, QImage::Format_RGB32);
                                                                         i.fill(Qt::red);
                                                                         return i;
                                                                     }())}});
    TfrmEmpImg &f = openPage();
    {
        // The inner block limits the state without a scanner to this one click.
        SaneTestDevice none(false);
        f.cmdScan->click();
    }
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_TRUE(dialogs->boxes().first().text.startsWith(QStringLiteral("No scanner was found")));
    EXPECT_EQ(dmDts->qryEmpImg.state(), dsBrowse);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("Old=True")});

    // The name is given without an ending, and the file is looked for as copy.bmp, so the page has
    // to add the ending itself.
    dialogs->enqueue(files.filePath(QStringLiteral("copy")));
    f.spnSave->click();
    EXPECT_EQ(QImage(files.filePath(QStringLiteral("copy.bmp"))).size(), QSize(12, 8));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpImgTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

}} // namespace
