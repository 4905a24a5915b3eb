/*
 * Shows the stored company logo and replaces it with a picture the user picks. Edit only loads the
 * chosen file into the label and remembers its name in DialogFileName; nothing is written until
 * Save passes that name to SaveCompanyLogo, which writes one copy for each product folder. Cancel
 * loads the stored file again. showChanging switches the buttons between browsing and changing,
 * and the handlers call it at each change of state.
 */
#include "fCmpImg.h"

#include "Common.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Paths.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "dHelp.h"
#include "forms/fTranslate.h"
#include "uCmpInf.h"
#include "uCompanyLogo.h"
#include "uSettings.h"
#include "uShared.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

QString logoPath(const QString &folder)
{
    return CompanyLogoFile(folder);
}

// The suffix alone, in any case, decides the route: "photo.Jpg" is decoded and written out as a
// bitmap, while "photo.bmp" is copied unchanged. Either way the target keeps its fixed name, so a
// JPEG has to be converted to match it.
void writeLogo(const QString &sourceFile, const QString &target)
{
    if (QFileInfo(sourceFile).suffix().toUpper() == QLatin1String("JPG")) {
        QImageReader reader(sourceFile, "jpeg");
        const QImage picture = reader.read();
        if (picture.isNull())
            throw DbError(QStringLiteral("Cannot read the picture %1: %2").arg(sourceFile, reader.errorString()));
        if (!picture.save(target, "BMP"))
            throw DbError(QStringLiteral("Cannot write the picture %1").arg(target));
        return;
    }
    CopyFileContents(sourceFile, target);
}

} } // namespace KESTRUM_UNITY_ID

QStringList SaveCompanyLogo(const QString &sourceFile)
{
    // All target paths are gathered before the first write, the HR folder leading. A sibling
    // product with an empty folder is left out. An exception from writeLogo ends the loop, and the
    // targets already written keep the new logo.
    QStringList written{KESTRUM_UNITY_ID::logoPath(GetGlobalSystemDirectory())};
    for (const SiblingProduct &product : SiblingProducts()) {
        const QString folder = SiblingGlobalFolder(product.iniFile);
        if (!folder.isEmpty())
            written << KESTRUM_UNITY_ID::logoPath(folder);
    }
    for (const QString &target : std::as_const(written))
        KESTRUM_UNITY_ID::writeLogo(sourceFile, target);
    return written;
}

TfrmCmpImg::TfrmCmpImg(QWidget *parent)
    : TfrmBaseBasic(parent)
{
    setObjectName(QStringLiteral("frmCmpImg"));
    setWindowTitle(QStringLiteral("Company Logo"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(ClientArea);
    imgLogo = new QLabel(ClientArea);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setMinimumSize(200, 150);
    layout->addWidget(imgLogo, 1);
    for (QToolButton *hidden : {cmdAdd, cmdDelete, cmdPrint, cmdFilter, cmdFind, cmdFindAgain})
        hidden->hide();
    DBNavigator->hide();
    createForm();
}

void TfrmCmpImg::FormCreate()
{
    for (QLabel *label : findChildren<QLabel *>())
        label->setAutoFillBackground(false);
    TfrmBaseBasic::FormCreate();
    try {
        HelpContext = FormHelpContext(objectName());
    } catch (const DbError &) {
        // Without the help-context table the screen has no help context.
    }
    // The screen starts in the browsing state, set after the base class has done its own set-up of
    // the buttons.
    showChanging(false);
    LoadStoredLogo();
}

void TfrmCmpImg::FormShow()
{
    TfrmBaseBasic::FormShow();
    WaitCursor::restoreAll();
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    // The state is taken from the Save button itself, so showing the form keeps a change in
    // progress and hides cmdAdd again.
    showChanging(cmdSave->isVisible());
}

void TfrmCmpImg::showHelp()
{
    ShowFormHelp(HelpContext, objectName(), windowTitle());
}

void TfrmCmpImg::showChanging(bool changing)
{
    cmdSave->setVisible(changing);
    cmdCancel->setVisible(changing);
    cmdEdit->setVisible(!changing);
    cmdEdit->setEnabled(true);
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
    cmdAdd->hide();
}

void TfrmCmpImg::LoadStoredLogo()
{
    const QString path = KESTRUM_UNITY_ID::logoPath(GetGlobalSystemDirectory());
    // Clearing first means that both early exits below leave an empty label, not the picture of an
    // abandoned change.
    imgLogo->clear();
    // A site without a logo shows none; only a logo that cannot be read is an error.
    if (!QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs::showMessage(QStringLiteral("Cannot load %1: %2").arg(path, reader.errorString()));
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(picture));
}

void TfrmCmpImg::cmdEditClick()
{
    // The state changes before the dialog opens, so Save and Cancel stay on offer even when the
    // dialog is dismissed or the picture cannot be loaded.
    showChanging(true);
    const QString chosen = DialogService::instance().getOpenFileName(windowTitle(), DialogFileName,
                                                                     QStringLiteral("Bitmaps (*.bmp);;JPEG (*.jpg)"));
    // A live database is never read as a picture: that would drop the locks the program holds on it.
    if (Database::isOpenDatabaseFile(chosen)) {
        dialogs::showMessage(DbError::openDatabaseFile(chosen).message());
        // Leaving here keeps the refused path out of DialogFileName, so a later Save cannot pick
        // it up.
        return;
    }
    // A dismissed dialog returns an empty name and the earlier choice stands: after "a.bmp" was
    // picked once, dismissing the next dialog loads "a.bmp" again. With no earlier choice there is
    // nothing to load.
    if (!chosen.isEmpty())
        DialogFileName = chosen;
    if (DialogFileName.isEmpty())
        return;
    QImageReader reader(DialogFileName);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs::showMessage(QStringLiteral("Cannot load %1: %2").arg(DialogFileName, reader.errorString()));
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(picture));
    imgLogo->update();
}

void TfrmCmpImg::cmdSaveClick()
{
    WaitCursor busy;
    showChanging(false);
    // With no file ever chosen, Save just returns to browsing and leaves the stored logo alone.
    if (!DialogFileName.isEmpty())
        SaveCompanyLogo(DialogFileName); // errors reach the platform's error box
}

void TfrmCmpImg::cmdCancelClick()
{
    WaitCursor busy;
    showChanging(false);
    LoadStoredLogo();
}
