/*
 * Shows an employee's pictures one at a time and lets the user add, replace, scan, export and
 * delete them through the base form's commands. The picture on screen is held in m_picture, which
 * is refilled from the row whenever the query scrolls and is what saving and exporting use. A file
 * from the open dialog and a scanned page take the same path, because a scan is written to a
 * temporary file that LoadPicture then reads. Saving a picture marked as default sets a flag that
 * lasts for that one save, and applyUpdates reads it to add the unmarking of the employee's other
 * pictures.
 */
#include "WaitCursor.h"
#include "forms/fEmpImg.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "Scanner.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uAttach.h"
#include "uEmpImg.h"
#include "uMessages.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool imageRowInEdit(const Query &q)
{
    return q.state() == dsInsert || q.state() == dsEdit;
}

} // namespace

TfrmEmpImg::TfrmEmpImg(QWidget *parent)
    : TfrmBaseHR(parent)
{
    setObjectName(QStringLiteral("frmEmpImg"));
    setWindowTitle(QStringLiteral("Employee Images"));
    Label2->setText(QStringLiteral("Employee Images"));
    Query &q = dmEmpDts->qryEmpImg;
    dsEmpImg = new DataSource(&q, this);
    dsEmpImg->setObjectName(QStringLiteral("dsEmpImg"));

    auto *outer = new QVBoxLayout(tbsEdit);
    auto *grid = new QGridLayout;
    int row = 0;
    edtDescription = makeDataControl<DBEdit>(tbsEdit, "edtDescription", dsEmpImg, "ADescription", 12);
    cbxDefault = makeDataControl<DBCheckBox>(tbsEdit, "cbxDefault", dsEmpImg, "Stretch", 12);
    cbxDefault->setText(QStringLiteral("Default Employee Image"));
    // The column holds "True"/"False", as the page's own writes; readers take either case.
    cbxDefault->setValueChecked(QStringLiteral("True"));
    cbxDefault->setValueUnchecked(QStringLiteral("False"));
    widgets::addGridRow(grid, row, widgets::label(tbsEdit, "lblDescription", QStringLiteral("Description")), edtDescription);
    grid->addWidget(cbxDefault, row++, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    lblLoad = widgets::label(tbsEdit, "lblLoad", QStringLiteral("Double Click Image to Load a New Image..."));
    outer->addWidget(lblLoad);
    pnlImage = widgets::make<QFrame>(tbsEdit, "pnlImage");
    pnlImage->setFrameShape(QFrame::StyledPanel);
    pnlImage->setMinimumHeight(200);
    // The label is a child of the panel without a layout, so centrePicture is free to set its
    // position and size.
    imgEmpImage = widgets::make<QLabel>(pnlImage, "imgEmpImage");
    // Both widgets are watched, so a double click works on the picture and on the empty area
    // around it.
    imgEmpImage->installEventFilter(this);
    pnlImage->installEventFilter(this);
    outer->addWidget(pnlImage, 1);
    pnlWait = widgets::label(tbsEdit, "pnlWait", QStringLiteral("Please Wait while new image is saved..."));
    pnlWait->setAlignment(Qt::AlignCenter);
    pnlWait->hide();
    outer->addWidget(pnlWait, 1);

    // Scan and Save are usable while browsing.
    cmdScan = widgets::toolButton(this, "cmdScan", QStringLiteral("Scan"));
    widgets::setHint(cmdScan, QStringLiteral("Scan a New Attachment"));
    spnSave = widgets::toolButton(this, "spnSave", QStringLiteral("Save"));
    widgets::setHint(spnSave, QStringLiteral("Save a New Attachment"));
    for (QToolButton *b : {cmdScan, spnSave}) {
        SetTag(b, 51);
        // The buttons join the bar that holds cmdExit, provided that bar has a layout to take
        // them.
        if (auto *bar = cmdExit->parentWidget(); bar && bar->layout())
            bar->layout()->addWidget(b);
    }
    connect(cmdScan, &QToolButton::clicked, this, [this] { runCommand([this] { cmdScanClick(); }); });
    connect(spnSave, &QToolButton::clicked, this, [this] { runCommand([this] { spnSaveClick(); }); });

    // The query belongs to the shared data module and the handler captures this form, so FormClose
    // must take it off again.
    q.afterScroll = [this](Query &) { ShowImage(); };
    DBNavigator->setDataSource(dsEmpImg);
    DataSets << &q;
    createForm();
}

void TfrmEmpImg::FormShow()
{
    Query &q = dmEmpDts->qryEmpImg;
    for (Field *f : q.fields())
        f->setDisplayLabel(TranslateMessage(f->displayLabel()));
    TfrmBaseHR::FormShow();
    // isHidden tells whether Add was hidden explicitly, whereas isVisible would also be false
    // while a parent is not yet shown. A scan ends in cmdAddClick, so without Add there is no use
    // for Scan.
    if (cmdAdd->isHidden())
        cmdScan->hide();
    // The list shows the description and the default mark.
    for (Field *f : q.fields()) {
        const QString name = f->fieldName().toUpper();
        f->setVisible(name == QStringLiteral("ADESCRIPTION") || name == QStringLiteral("STRETCH"));
        if (name == QStringLiteral("ADESCRIPTION"))
            f->setDisplayLabel(TranslateMessage(QStringLiteral("Description")));
        else if (name == QStringLiteral("STRETCH"))
            f->setDisplayLabel(TranslateMessage(QStringLiteral("Default Employee Image")));
    }
    ShowImage();
}

void TfrmEmpImg::FormClose()
{
    TfrmBaseHR::FormClose();
    // Without this the shared query would go on calling ShowImage on a form that may already be
    // gone.
    dmEmpDts->qryEmpImg.afterScroll = nullptr;
}

// The single place where m_picture and the label change together, so that what is saved is what is
// seen. A null picture clears both.
void TfrmEmpImg::setPicture(const QImage &picture)
{
    m_picture = picture;
    imgEmpImage->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    centrePicture();
}

void TfrmEmpImg::centrePicture()
{
    // The picture at its own size, centred (integer halves) in the panel.
    const QSize size = m_picture.isNull() ? QSize(0, 0) : m_picture.size();
    // For a panel of 401 by 200 and a picture of 100 by 51 this gives x = 200 - 50 = 150 and y =
    // 100 - 25 = 75. A picture wider than the panel gets a negative x: 600 in 400 gives -100, and
    // the panel clips both sides.
    imgEmpImage->setGeometry(pnlImage->width() / 2 - size.width() / 2, pnlImage->height() / 2 - size.height() / 2, size.width(),
                             size.height());
}

void TfrmEmpImg::resizeEvent(QResizeEvent *event)
{
    TfrmBaseHR::resizeEvent(event);
    centrePicture();
}

bool TfrmEmpImg::eventFilter(QObject *watched, QEvent *event)
{
    // The panel can change size without the form doing so, for instance when the layout settles,
    // so resizeEvent alone is not enough. The event is still passed on to the base.
    if (watched == pnlImage && event->type() == QEvent::Resize)
        centrePicture();
    if ((watched == imgEmpImage || watched == pnlImage) && event->type() == QEvent::MouseButtonDblClick) {
        runCommand([this] { imgEmpImageDblClick(); });
        // Returning true ends the double click here, so it does not travel from the label to the
        // panel and open a second dialog.
        return true;
    }
    return TfrmBaseHR::eventFilter(watched, event);
}

void TfrmEmpImg::ShowImage()
{
    WaitCursor busy;
    QImage picture;
    const Query &q = dmEmpDts->qryEmpImg;
    // A closed or empty query, an absent column, a null value and bytes that cannot be decoded all
    // leave `picture` null, which clears the display instead of keeping the previous row's image.
    if (q.active() && !q.isEmpty()) {
        if (const Field *f = q.findField(QStringLiteral("GImage")); f && !f->isNull())
            picture.loadFromData(f->asBytes());
    }
    setPicture(picture);
}

void TfrmEmpImg::LoadPicture()
{
    QString fileName = ScanFileName;
    // During a scan the file is already known and no dialog appears. Otherwise a cancelled dialog
    // returns with the row and the picture as they were.
    if (!m_scanning) {
        fileName = DialogService::instance().getOpenFileName(windowTitle(), QString(),
                                                             QStringLiteral("Bitmap Files (*.bmp);;JPEG Images (*.jpg *.jpeg)"));
        if (fileName.isEmpty())
            return;
    }
    QString error;
    QImage picture;
    {
        WaitCursor busy;
        picture = LoadPictureFile(fileName, &error);
    }
    // Tested before anything is changed, so an unreadable file costs neither the picture shown nor
    // the one in the row.
    if (picture.isNull()) {
        dialogs::showMessage(error);
        return;
    }
    QCoreApplication::processEvents();
    setPicture(picture);
    Query &q = dmEmpDts->qryEmpImg;
    if (!imageRowInEdit(q))
        q.edit();
    // The field takes the output of BitmapBytes, not the bytes of the chosen file, so a JPEG goes
    // through the same conversion as a bitmap.
    q.fieldByName(QStringLiteral("GImage")).setAsBytes(BitmapBytes(picture));
}

void TfrmEmpImg::cmdAddClick()
{
    Query &q = dmEmpDts->qryEmpImg;
    // Counted before the base adds the row, which could otherwise be included. With 0 rows the new
    // picture is marked "True", with 1 or more "False".
    const int before = q.active() ? q.recordCount() : 0;
    TfrmBaseHR::cmdAddClick();
    if (q.state() != dsInsert)
        return;
    // The employee's first picture becomes the default.
    q.fieldByName(QStringLiteral("Stretch")).setAsString(before == 0 ? QStringLiteral("True") : QStringLiteral("False"));
    // Clears the picture of the row shown before. If the user then cancels the file dialog,
    // cmdSaveClick finds m_picture null and does not store the old picture in the new row.
    setPicture({});
    LoadPicture();
    edtDescription->setFocus();
}

void TfrmEmpImg::cmdEditClick()
{
    TfrmBaseHR::cmdEditClick();
    edtDescription->setFocus();
}

void TfrmEmpImg::cmdCancelClick()
{
    TfrmBaseHR::cmdCancelClick();
    // A picture loaded during the edit is still on screen, so the stored one is read back.
    ShowImage();
}

void TfrmEmpImg::imgEmpImageDblClick()
{
    // While browsing a double click does nothing, so a picture cannot be replaced without starting
    // an edit first.
    if (imageRowInEdit(dmEmpDts->qryEmpImg))
        LoadPicture();
}

void TfrmEmpImg::cmdSaveClick()
{
    Query &q = dmEmpDts->qryEmpImg;
    if (!imageRowInEdit(q)) {
        TfrmBaseHR::cmdSaveClick();
        return;
    }
    WaitCursor busy;
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    if (!m_picture.isNull())
        q.fieldByName(QStringLiteral("GImage")).setAsBytes(BitmapBytes(m_picture));
    pnlImage->hide();
    pnlWait->show();
    // The destructor runs on each way out, exceptions included. It brings the panel back and
    // clears the flag, so a later save of another row does not unmark pictures by mistake.
    struct Restore
    {
        TfrmEmpImg *form;
        ~Restore()
        {
            form->m_clearDefaults = false;
            form->pnlWait->hide();
            form->pnlImage->show();
        }
    } restore{this};
    // A default picture leaves the employee's others unmarked, in the same transaction.
    m_clearDefaults = q.fieldByName(QStringLiteral("Stretch")).asString().toUpper() == QStringLiteral("TRUE");
    // Both keys are read before the save, because the query is closed and reopened afterwards and
    // its position is lost; locate uses them to return to the same picture.
    const QString staffNo = q.fieldByName(QStringLiteral("StaffNo")).asString();
    const QVariant key = q.fieldByName(QStringLiteral("IKey")).value();
    TfrmBaseHR::cmdSaveClick();
    if (imageRowInEdit(q))
        return; // not saved: the row stays in its edit
    q.close();
    q.open();
    q.locate(QStringLiteral("StaffNo;IKey"), QVariantList{staffNo, key});
    ShowImage();
}

void TfrmEmpImg::applyUpdates()
{
    Query &q = dmEmpDts->qryEmpImg;
    // Without the flag, or when the log, the database or an open query is lacking, the rows are
    // written the ordinary way and no other picture is touched.
    if (!m_clearDefaults || !ChangeLog() || !dmEmpCom || !dmEmpCom->dbsEmp || !q.active()) {
        TfrmBaseHR::applyUpdates();
        return;
    }
    // The other images stop being the default in the transaction that writes this one.
    Database *employeeDb = dmEmpCom->dbsEmp;
    TLogFile *log = ChangeLog();
    const QString staffNo = q.fieldByName(QStringLiteral("StaffNo")).asString();
    const int key = q.fieldByName(QStringLiteral("IKey")).asInteger();
    // The step is queued before the base call that carries it out. It captures its values by copy,
    // so it does not depend on where the query stands when it runs.
    session().addStepBeforeRows([employeeDb, log, staffNo, key] { ClearOtherDefaultImages(*employeeDb, *log, staffNo, key); });
    TfrmBaseHR::applyUpdates();
}

void TfrmEmpImg::navEmpDetailsClick()
{
    TfrmBaseHR::navEmpDetailsClick();
    ShowImage();
}

void TfrmEmpImg::spnSaveClick()
{
    QString fileName = DialogService::instance().getSaveFileName(windowTitle(), QString(), QStringLiteral("Bitmap (*.bmp)"));
    if (fileName.isEmpty())
        return;
    // "photo" becomes "photo.bmp"; a name that already has a suffix is kept as typed. What is
    // written is the picture on screen, even if its row has not been saved yet.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".bmp");
    if (!scan::saveBmp(fileName, m_picture))
        dialogs::showMessage(QStringLiteral("The picture could not be written to %1.").arg(fileName));
}

void TfrmEmpImg::cmdScanClick()
{
    ScanFileName = NextImageScanFileName(AttachmentFolder());
    QImage page;
    {
        WaitCursor busy;
        try {
            page = scan::acquirePage();
        } catch (const scan::ScanError &error) {
            page = QImage();
            // The normal cursor is restored for the message and the busy one set again, so the
            // block ends in the state it had before the error.
            busy.restore();
            dialogs::showMessage(QString::fromStdString(error.what()));
            busy.set();
        }
    }
    // A cancelled or failed scan writes no file and starts no new row.
    if (page.isNull())
        return;
    if (!scan::saveBmp(ScanFileName, page)) {
        dialogs::showMessage(QStringLiteral("The scanned page could not be written to %1.").arg(ScanFileName));
        return;
    }
    // Tells LoadPicture, called from cmdAddClick below, to read ScanFileName instead of asking for
    // a file.
    m_scanning = true;
    struct Done
    {
        TfrmEmpImg *form;
        ~Done()
        {
            form->m_scanning = false;
            // The scanned file is only a means of handing over the page. It is removed once
            // cmdAddClick has returned or thrown, by which time LoadPicture has read it.
            QFile::remove(form->ScanFileName);
        }
    } done{this};
    cmdAddClick();
}

void RegisterEmployeeImages()
{
    // As long as the screen is not opened, no form exists and the query's afterScroll stays unset
    // by it.
    TfrmMainForm::RegisterScreen(620, QStringLiteral("frmEmpImg"), [] { return new TfrmEmpImg; });
}
