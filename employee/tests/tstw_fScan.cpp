/*
 * Takes the scan and archive dialogs through real clicks against a SANE test device and checks
 * what is left on disk and in the database. The fixture starts each test with no scanner chosen
 * and an empty attachment folder; page numbers, file names and clean-up are all judged by that
 * folder. Scanning starts from the attachment page or from a dialog opened directly, and the
 * dialog hands back the file it wrote in its name field. A dialog can open another one, so each
 * inner action is queued inside the outer one, just before the click that opens the window.
 */
#include "Clock.h"
#include "UnityId.h"
#include "PageScreenSite.h"
#include "SaneTestDevice.h"
#include "Scanner.h"
#include "forms/fArchive.h"
#include "forms/fAttach.h"
#include "forms/fEmpAtt.h"
#include "forms/fEvtCar.h"
#include "forms/fMainForm.h"
#include "forms/fScan.h"
#include "forms/uScanAttachment.h"

#include "Common.h"
#include "DBEdit.h"
#include "IniFile.h"
#include "LayoutChecks.h"
#include "ModalWindows.h"
#include "ScriptedDialogService.h"
#include "d_EmpHst.h"
#include "uAttach.h"
#include "uMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// Runs `act` on the first modal window of type T shown from now on (a modal dialog may open
// another one: each step waits for its own window).
template <class T>
void whenModalOf(std::function<void(T *)> act)
{
    testsupport::whenModalOf<T>(act);
}

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison of
// its first bytes.
QByteArray head(const QString &path, int size)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
}

// Opening for writing cuts an existing file to nothing first, so this also replaces the content of
// a file that is already there.
void touch(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

class ScanTest : public PageScreenTest
{
protected:
    void SetUp() override
    {
        PageScreenTest::SetUp();
        // The chosen scanner is kept outside the dialogs and would carry over from the test
        // before.
        scan::setSelectedSource({});
        folder = AttachmentFolder();
        // The folder is emptied by removing it, then asked for again, because the tests write into
        // it without creating it. The path ends with a separator, so file names are simply
        // appended.
        QDir(folder).removeRecursively();
        folder = AttachmentFolder();
    }
    TfrmEmpAtt &openPage()
    {
        // The attachment screen is registered just long enough to have its factory make one page;
        // the registrations are cleared on both sides so that no other screen gets in and none is
        // left behind.
        TfrmMainForm::ClearRegistrations();
        RegisterEmployeeAttachmentScreen();
        page = qobject_cast<TfrmEmpAtt *>(TfrmMainForm::RegisteredScreen(680).second());
        TfrmMainForm::ClearRegistrations();
        page->show();
        return *page;
    }
    // The scan dialog's answer to message 92 (No: the scanner chosen before) and what the test
    // does in it.
    void whenScanDialog(std::function<void(Tfrmscan *)> act)
    {
        // The answer is queued first, as the question comes before the scan dialog shows. A test
        // that wants another answer has to queue its own and not use this helper.
        dialogs->enqueue(int(DialogService::No));
        whenModalOf<Tfrmscan>(std::move(act));
    }
    int filesRows() { return emp().select(QStringLiteral("select count(*) from Files")).rows.first().value(0).toInt(); }

    SaneTestDevice device;
    QString folder;
};

TEST_P(ScanTest, ArchiveAsksForTheChoiceAndTheDateAndGreysTheDateForToggle)
{
    TfrmArchive dialog;
    dialog.setDateFieldCaption(QStringLiteral("Date Started"));
    QDate chosen(2020, 5, 31);
    whenModalOf<TfrmArchive>([&](TfrmArchive *d) {
        EXPECT_EQ(d->edtDateField->text(), QStringLiteral("Date Started"));
        EXPECT_TRUE(d->rbArchive->isChecked());
        EXPECT_EQ(d->lblDate->text(), MessageText(87));
        EXPECT_EQ(d->dtpDate->date(), wallclock::today());
        // Toggling takes no date, so the picker and its three labels are greyed together.
        d->rbToggle->click();
        for (QWidget *w : std::initializer_list<QWidget *>{d->dtpDate, d->lblDate, d->edtDateField, d->lblDateCaption})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        d->rbRetrieve->click();
        EXPECT_TRUE(d->dtpDate->isEnabled());
        EXPECT_EQ(d->lblDate->text(), MessageText(88));
        // Goes back to Archive by way of Toggle, to show that the date is enabled again and its
        // label returns to the text for archiving.
        d->rbToggle->click();
        d->rbArchive->click();
        EXPECT_TRUE(d->dtpDate->isEnabled());
        EXPECT_EQ(d->lblDate->text(), MessageText(87));
        d->rbRetrieve->click();
        d->dtpDate->setDate(chosen);
        d->cmdOK->click();
    });
    // showModal gives 1 for OK and 2 for Cancel, here and in the scan tests below.
    ASSERT_EQ(dialog.showModal(), 1);
    EXPECT_EQ(dialog.choice(), TfrmArchive::Retrieve);
    EXPECT_EQ(dialog.date(), chosen);
    whenModalOf<TfrmArchive>([](TfrmArchive *d) { d->cmdCancel->click(); });
    EXPECT_EQ(dialog.showModal(), 2);
}

// The small dialogs of the record screens show the site's texts when the language is on, and
// their Help asks for the site's help context of the form, else the form's own.
TEST_P(ScanTest, TheRecordScreensDialogsTakeTheSitesTextsAndHelpContexts)
{
    QList<int> asked;
    // The handler belongs to the class and holds a reference to the local list, so it must be
    // taken off again before the test ends.
    TfrmBaseBlank::SetHelpHandler([&asked](QWidget *, int context) { asked << context; });
    IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("Program"), QStringLiteral("LanguageON"), true);
    // The key is the form name twice and then the property: frmAttach gives
    // frmAttach.frmAttach.Caption with the text Site frmAttach. The rows are written before the
    // forms are made, as most titles are checked without showing the form.
    for (const char *form : {"frmEvtCar", "frmAttach", "frmArchive", "frmscan", "frmScanMulti"})
        globalProd().execute(QStringLiteral("INSERT INTO lang (Form, Objeto, EN) VALUES (:f, :k, :t)"),
                             {{QStringLiteral("f"), QLatin1String(form)},
                              {QStringLiteral("k"), QLatin1String(form) + QLatin1Char('.') + QLatin1String(form) + QStringLiteral(".Caption")},
                              {QStringLiteral("t"), QStringLiteral("Site ") + QLatin1String(form)}});
    // The name is stored in capitals while the form is called frmAttach, and the entry must still
    // be found.
    vezoza().execute(QStringLiteral("INSERT INTO Thelp (AFormName, IHelpContext) VALUES ('FRMATTACH', 900)"));

    TfrmEvtCar career;
    EXPECT_EQ(career.windowTitle(), QStringLiteral("Site frmEvtCar"));
    career.cmdHelp->click();
    TfrmAttach attach;
    EXPECT_EQ(attach.windowTitle(), QStringLiteral("Site frmAttach"));
    attach.cmdHelp->click();
    TfrmArchive archive; // translated as it shows
    archive.show();
    EXPECT_EQ(archive.windowTitle(), QStringLiteral("Site frmArchive"));
    archive.close();
    Tfrmscan single;
    EXPECT_EQ(single.windowTitle(), QStringLiteral("Site frmscan"));
    TfrmScanMulti multi;
    EXPECT_EQ(multi.windowTitle(), QStringLiteral("Site frmScanMulti"));
    TfrmBaseBlank::SetHelpHandler({});
    IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("Program"), QStringLiteral("LanguageON"), false);
    // The career dialog has no entry in Thelp and asks for its own context 64; the attach dialog
    // asks for the 900 written above.
    EXPECT_EQ(asked, (QList<int>{64, 900}));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_P(ScanTest, AScannedPageIsWrittenUnderTheNextFreeNumberAndAttached)
{
    // The numbers 0 to 2 are taken under three different extensions. The proposed name must be
    // 3.bmp, so a number counts as used whatever the type of its file.
    for (const char *name : {"0.bmp", "1.jpg", "2.tif"})
        touch(folder + QLatin1String(name));
    TfrmEmpAtt &f = openPage();
    QString proposed;
    whenScanDialog([&](Tfrmscan *d) {
        proposed = d->edtSave->text();
        // The attach dialog opens once the page is scanned, so its action is queued before the
        // scan is started.
        whenModalOf<TfrmAttach>([](TfrmAttach *a) {
            a->edtDescription->enterText(QStringLiteral("Passport"));
            a->cmdSave->click();
        });
        d->cmdScan->click();
    });
    f.cmdScanAtt->click();
    EXPECT_EQ(proposed, folder + QStringLiteral("3.bmp"));
    // BM is the signature at the start of a bitmap file, so a picture was written and not just an
    // empty file.
    EXPECT_EQ(head(proposed, 2), QByteArray("BM"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("E1|qryEmpAtt|") + proposed + QStringLiteral("|Passport")});
    EXPECT_EQ(dmHst->qryEmpAtt.recordCount(), 1);
    ASSERT_EQ(dialogs->boxes().size(), 1) << dialogs->boxes().last().text.toStdString();
    EXPECT_EQ(dialogs->boxes().first().text, MessageText(92));
}

TEST_P(ScanTest, WithJpegConversionOnlyTheJpegIsLeftAndReturned)
{
    Tfrmscan dialog;
    dialog.edtSave->setText(folder + QStringLiteral("0.bmp"));
    whenScanDialog([](Tfrmscan *d) {
        d->cbxJpeg->setChecked(true);
        d->cmdScan->click();
    });
    ASSERT_EQ(dialog.showModal(), 1);
    // The field started as 0.bmp: the caller learns the final name from it after the conversion.
    EXPECT_EQ(dialog.edtSave->text(), folder + QStringLiteral("0.jpg"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("0.jpg")});
    // FF D8 starts every JPEG file, so the bitmap was converted and not merely renamed.
    EXPECT_EQ(head(folder + QStringLiteral("0.jpg"), 2), QByteArray("\xFF\xD8"));
}

TEST_P(ScanTest, AnExistingJpegOfTheNameIsRefusedWithMessage900)
{
    touch(folder + QStringLiteral("0.jpg"));
    Tfrmscan dialog;
    dialog.edtSave->setText(folder + QStringLiteral("0.bmp"));
    bool stayed = false;
    whenScanDialog([&](Tfrmscan *d) {
        d->cmdScan->click();
        // Read straight after the refused scan: the dialog must still be open so that the user can
        // choose another name. The test then has to cancel it, or showModal would not return.
        stayed = d->isVisible();
        d->cmdCancel->click();
    });
    EXPECT_EQ(dialog.showModal(), 2);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dialogs->boxes().last().text, MessageText(900));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("0.bmp")));
}

TEST_P(ScanTest, NoScannerSaysSoAndAttachesNothing)
{
    // Made after the fixture's own device, and stands for a machine without a scanner.
    SaneTestDevice none(false);
    TfrmEmpAtt &f = openPage();
    // Nothing closes the dialog here: it must close by itself after the message, or the click
    // below would never return.
    whenScanDialog([](Tfrmscan *d) { d->cmdScan->click(); });
    f.cmdScanAtt->click();
    ASSERT_EQ(dialogs->boxes().size(), 2);
    EXPECT_TRUE(dialogs->boxes().last().text.startsWith(QStringLiteral("No scanner was found")));
    EXPECT_EQ(filesRows(), 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_P(ScanTest, TheUserPicksTheScanner)
{
    Tfrmscan dialog;
    dialog.edtSave->setText(folder + QStringLiteral("0.bmp"));
    // Yes asks for the list of scanners, so whenScanDialog, which queues No, cannot be used here.
    dialogs->enqueue(int(DialogService::Yes));
    int listed = 0;
    whenModalOf<TfrmScanSource>([&](TfrmScanSource *s) {
        listed = s->lstSources->count();
        s->lstSources->setCurrentRow(1);
        // The scan dialog follows the list, so its action is queued before the list is confirmed.
        whenModalOf<Tfrmscan>([](Tfrmscan *d) { d->cmdCancel->click(); });
        s->cmdOK->click();
    });
    EXPECT_EQ(dialog.showModal(), 2);
    EXPECT_EQ(listed, 2);
    // Rows count from 0, so row 1 is test:1. The choice is kept although the scan dialog itself
    // was cancelled.
    EXPECT_EQ(scan::selectedSource(), QStringLiteral("test:1"));
}

TEST_P(ScanTest, MultiplePagesGoIntoOneTiffWithTheFirstPagesCompression)
{
    Tfrmscan dialog;
    dialog.edtSave->setText(folder + QStringLiteral("0.bmp"));
    bool lockedAfterFirst = false;
    whenScanDialog([&](Tfrmscan *d) {
        whenModalOf<TfrmScanMulti>([&](TfrmScanMulti *m) {
            // The name given was 0.bmp; for several pages the extension changes to tif.
            EXPECT_EQ(m->edtSave->text(), folder + QStringLiteral("0.tif"));
            EXPECT_TRUE(m->cmdSave->isHidden());
            m->spnCompression->setValue(2);
            m->cmdAddPage->click();
            // The first page fixes the file and its compression, so both are locked from then on,
            // and Save appears because there is now something to save.
            lockedAfterFirst = !m->spnCompression->isEnabled() && !m->cmdChange->isEnabled() && !m->cmdSave->isHidden();
            m->cmdAddPage->click();
            EXPECT_EQ(m->spnPages->value(), 2);
            m->cmdSave->click();
        });
        d->cmdScanMulti->click();
    });
    ASSERT_EQ(dialog.showModal(), 1);
    EXPECT_TRUE(lockedAfterFirst);
    EXPECT_EQ(dialog.edtSave->text(), folder + QStringLiteral("0.tif"));
    // One entry for each page: setting 2 wrote the first with LZW, and the second has to match it.
    EXPECT_EQ(scan::tiffPageCompressions(folder + QStringLiteral("0.tif")), QList<int>({COMPRESSION_LZW, COMPRESSION_LZW}));
}

TEST_P(ScanTest, CancelAfterThreePagesRemovesTheTiff)
{
    Tfrmscan dialog;
    dialog.edtSave->setText(folder + QStringLiteral("0.bmp"));
    int pagesInFile = 0;
    whenScanDialog([&](Tfrmscan *d) {
        whenModalOf<TfrmScanMulti>([&](TfrmScanMulti *m) {
            for (int i = 0; i < 3; ++i)
                m->cmdAddPage->click();
            // Counted before Cancel: the pages are already in the file while the dialog is open,
            // so cancelling has to delete it.
            pagesInFile = scan::tiffPageCount(folder + QStringLiteral("0.tif"));
            m->cmdCancel->click();
        });
        d->cmdScanMulti->click();
    });
    // Only the inner dialog is cancelled by the test; the outer one must close with it and report
    // 2 as well.
    EXPECT_EQ(dialog.showModal(), 2);
    EXPECT_EQ(pagesInFile, 3);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("0.tif")));
}

TEST_P(ScanTest, APageThatCannotBeWrittenTwiceShowsItsNumberCancelsAndRemovesTheFile)
{
    TfrmScanMulti multi;
    const QString tif = folder + QStringLiteral("0.tif");
    multi.edtSave->setText(tif);
    bool closed = false;
    whenModalOf<TfrmScanMulti>([&](TfrmScanMulti *m) {
        m->cmdAddPage->click();
        // The file is spoilt behind the dialog's back: the next page can be written neither
        // compressed nor plain.
        touch(tif, "not a picture");
        m->cmdAddPage->click();
        closed = !m->isVisible();
    });
    // Nobody presses Cancel: the dialog gives up by itself and reports the same result as a
    // cancelled one.
    EXPECT_EQ(multi.showModal(), 2);
    EXPECT_TRUE(closed);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    // The box shows the bare error number as its text, with no words around it.
    EXPECT_EQ(dialogs->boxes().first().text, QString::number(scan::TiffOpenFailed));
    EXPECT_FALSE(QFile::exists(tif));
}

TEST_P(ScanTest, TheDialogsShowEveryControlReadably)
{
    TfrmArchive archive;
    Tfrmscan single;
    TfrmScanMulti multi;
    TfrmScanSource source;
    single.edtSave->setText(folder + QStringLiteral("0.bmp"));
    multi.edtSave->setText(folder + QStringLiteral("0.tif"));
    // A long entry with a device name, so that the list is checked with text in it and not empty.
    source.lstSources->addItem(QStringLiteral("Noname frontend-tester (virtual device)  [test:0]"));
    for (TfrmBaseBlank *dialog : std::initializer_list<TfrmBaseBlank *>{&archive, &single, &multi, &source}) {
        dialog->show();
        EXPECT_EQ(testsupport::unusableControls(dialog), QStringList()) << dialog->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScanTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

}} // namespace
