/*
 * Gets pages from a scanner into image files and hands the file name back to the opener. Modal
 * result 1 means edtSave names a finished file and 2 means there is nothing to attach. A single
 * page is written as a bitmap and optionally turned into a Jpeg, while the multi-page dialog
 * appends each page to one Tiff on disk as it is scanned. That dialog is opened on top of the
 * single-page one, whose result then follows its own. Both scan through one helper that reports
 * scanner errors itself, so callers test only for a null image.
 */
#include "forms/fScan.h"

#include "Common.h"
#include "dHelp.h"
#include "DialogService.h"
#include "forms/fTranslate.h"
#include "Paths.h"
#include "Scanner.h"
#include "uAttach.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The folder name is appended directly, so this relies on GetGlobalSystemDirectory() ending in a
// separator.
QString scanImagesFolder()
{
    return GetGlobalSystemDirectory() + QStringLiteral("images/");
}

// The save dialog's answer with the default extension added when the user typed none.
QString scanAskSaveName(const QString &caption, const QString &filter, const QString &extension)
{
    QString name = DialogService::instance().getSaveFileName(caption, scanImagesFolder(), filter);
    // An empty name means the dialog was cancelled and stays empty, so callers keep the name they
    // had. "page" becomes "page.bmp" when the extension is "bmp", but "page.v2" is left alone
    // because "v2" already counts as a suffix.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

void scanInfo(const QString &text)
{
    DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Information, DialogService::Ok);
}

// One page from the scanner; a scanner error is shown with its text and gives a null image.
QImage scanOnePage()
{
    WaitCursor wait;
    try {
        return scan::acquirePage();
    } catch (const scan::ScanError &error) {
        // The wait cursor is lifted while the message waits for an answer, then set again before
        // the scope ends.
        wait.restore();
        dialogs::showMessage(QString::fromStdString(error.what()));
        wait.set();
        return {};
    }
}

// The leading stretch pushes the buttons to the right edge. The row has no parent here; the
// caller's addLayout takes it over.
QHBoxLayout *scanButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------

TfrmScanSource::TfrmScanSource(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmScanSource"));
    setWindowTitle(QStringLiteral("Select Source"));
    setWindowFlags(Qt::Dialog);
    resize(380, 240);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(widgets::label(this, "lblSources", QStringLiteral("Sources:")));
    lstSources = widgets::make<QListWidget>(this, "lstSources");
    layout->addWidget(lstSources);
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("Select"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    layout->addLayout(scanButtonRow({cmdOK, cmdCancel}));
    // Select without a current row counts as Cancel, so result 1 always comes with a choice made
    // in the list.
    connect(cmdOK, &QPushButton::clicked, this, [this] { setModalResult(lstSources->currentItem() ? 1 : 2); });
    connect(lstSources, &QListWidget::itemDoubleClicked, this, [this] { setModalResult(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(2); });
    createForm();
}

// Lets the user pick the scanner that later scans use. The stored choice changes only when the
// dialog is accepted; an error, an empty list or Cancel leaves it as it was.
void ChooseScanSource(QWidget *parent)
{
    QList<scan::Source> found;
    try {
        found = scan::sources();
    } catch (const scan::ScanError &error) {
        dialogs::showMessage(QString::fromStdString(error.what()));
        return;
    }
    if (found.isEmpty()) {
        scanInfo(QStringLiteral("No scanner was found. Check that the scanner is connected and switched on, and try again."));
        return;
    }
    TfrmScanSource dialog(parent);
    for (const scan::Source &source : found) {
        // Giving the list as parent both adds the item and makes the list its owner, so the count
        // tested below already includes it.
        auto *item = new QListWidgetItem(source.description + QStringLiteral("  [") + source.name + QLatin1Char(']'), dialog.lstSources);
        // The bare source name travels with the item because the visible text also holds the
        // description.
        item->setData(Qt::UserRole, source.name);
        // Presets the scanner in use, or the first row (count 1) when none was chosen before. A
        // chosen scanner that is no longer listed gets no preset.
        if (source.name == scan::selectedSource() || (scan::selectedSource().isEmpty() && dialog.lstSources->count() == 1))
            dialog.lstSources->setCurrentItem(item);
    }
    if (dialog.showModal() == 1 && dialog.lstSources->currentItem())
        scan::setSelectedSource(dialog.lstSources->currentItem()->data(Qt::UserRole).toString());
}

// ---------------------------------------------------------------------------------------

Tfrmscan::Tfrmscan(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmscan"));
    setWindowTitle(QStringLiteral("Scan an Image"));
    setWindowFlags(Qt::Dialog);
    resize(480, 170);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Read-only: the user sets the name through the "..." button, so it gets its default extension
    // there.
    edtSave = widgets::readOnlyEdit(this, "edtSave");
    cmdChange = widgets::pushButton(this, "cmdChange", QStringLiteral("..."));
    cmdChange->setFixedWidth(28);
    cbxJpeg = widgets::checkBox(this, "cbxJpeg", QStringLiteral("Convert to Jpeg"));
    int row = 0;
    widgets::addGridRow(grid, row, widgets::label(this, "lblSave", QStringLiteral("Save As")), edtSave, cmdChange);
    grid->addWidget(cbxJpeg, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    cmdScan = widgets::commandButton(this, "cmdScan", QStringLiteral("Scan"));
    cmdScanMulti = widgets::commandButton(this, "cmdScanMulti", QStringLiteral("Scan Multiple"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdScan->setDefault(true);
    layout->addLayout(scanButtonRow({cmdScan, cmdScanMulti, cmdCancel}));
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChangeClick(); });
    connect(cmdScan, &QPushButton::clicked, this, [this] { runCommand([this] { cmdScanClick(); }); });
    connect(cmdScanMulti, &QPushButton::clicked, this, [this] { runCommand([this] { cmdScanMultiClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(2); });
    createForm();
    // The site's texts for the dialog (message 10 when they cannot be read) and its help context.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    HelpContext = FormHelpContextOr(objectName(), 0);
}

// Offers a change of scanner when the dialog is shown. Whatever comes of ChooseScanSource, this
// dialog stays open and can still scan.
void Tfrmscan::FormShow()
{
    TfrmBaseBlank::FormShow();
    // Enter keeps the scanner already chosen.
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(92), DialogService::Question,
                                             DialogService::Yes | DialogService::No, DialogService::No)
        == DialogService::Yes)
        ChooseScanSource(this);
}

void Tfrmscan::cmdChangeClick()
{
    const QString name = scanAskSaveName(windowTitle(), QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("bmp"));
    if (!name.isEmpty())
        edtSave->setText(name);
}

// Scans one page to a bitmap and, if ticked, converts it. A missing name or an existing Jpeg keeps
// the dialog open for another name; a failed scan or write closes it with 2.
void Tfrmscan::cmdScanClick()
{
    const QString name = paths::normalise(edtSave->text().trimmed());
    if (name.isEmpty()) {
        scanInfo(MessageText(93));
        edtSave->setFocus();
        return;
    }
    // Swaps the last three characters, so it counts on a three-letter extension: "page.bmp" gives
    // "page.jpg". The existence test below applies whether or not conversion is ticked.
    const QString jpeg = name.left(name.size() - 3) + QStringLiteral("jpg");
    if (QFileInfo::exists(jpeg)) {
        scanInfo(MessageText(900));
        edtSave->setFocus();
        return;
    }
    const QImage page = scanOnePage();
    if (page.isNull()) {
        // Nothing was scanned: the opener gets no file to attach.
        setModalResult(2);
        return;
    }
    if (!scan::saveBmp(name, page)) {
        dialogs::showMessage(QStringLiteral("The scanned page could not be written to %1.").arg(name));
        setModalResult(2);
        return;
    }
    if (cbxJpeg->isChecked()) {
        // The Jpeg is made from the bitmap read back from disk. If that fails, the partial Jpeg is
        // removed and the bitmap stays as the result, still with modal result 1; the bitmap is
        // deleted only once the Jpeg has been saved.
        const QImage bitmap(name);
        if (bitmap.isNull() || !bitmap.save(jpeg, "JPEG")) {
            dialogs::showMessage(QStringLiteral("The scanned page could not be written to %1.").arg(jpeg));
            QFile::remove(jpeg);
        } else {
            QFile::remove(name);
            edtSave->setText(jpeg);
        }
    }
    setModalResult(1);
}

void Tfrmscan::cmdScanMultiClick()
{
    TfrmScanMulti multi(this);
    const QString name = edtSave->text().trimmed();
    // Carries the chosen name over as a Tiff: "scans/page.1.bmp" becomes "scans/page.1.tif", since
    // completeBaseName drops only the last suffix.
    if (!name.isEmpty())
        multi.edtSave->setText(QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral(".tif"));
    if (multi.showModal() == 1) {
        edtSave->setText(multi.edtSave->text());
        setModalResult(1);
    } else {
        // Cancelling the multi-page dialog closes this one too, with nothing to attach.
        setModalResult(2);
    }
}

// ---------------------------------------------------------------------------------------

TfrmScanMulti::TfrmScanMulti(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmScanMulti"));
    setWindowTitle(QStringLiteral("Scan Multiple Pages"));
    setWindowFlags(Qt::Dialog);
    resize(500, 230);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edtSave = widgets::readOnlyEdit(this, "edtSave");
    cmdChange = widgets::pushButton(this, "cmdChange", QStringLiteral("..."));
    cmdChange->setFixedWidth(28);
    spnCompression = widgets::spinBox(this, "spnCompression", 0, 4, 4);
    // Doubles as the page counter: cmdAddPageClick derives the next page number from it and
    // FormClose uses it to tell whether there are pages to delete.
    spnPages = widgets::spinBox(this, "spnPages", 0, 0, 0);
    spnPages->setReadOnly(true);
    spnPages->setButtonSymbols(QAbstractSpinBox::NoButtons);
    int row = 0;
    widgets::addGridRow(grid, row, widgets::label(this, "lblSave", QStringLiteral("Save As")), edtSave, cmdChange);
    widgets::addGridRow(grid, row, widgets::label(this, "lblCompression", QStringLiteral("Compression Level")), spnCompression);
    widgets::addGridRow(grid, row, widgets::label(this, "lblPages", QStringLiteral("Pages scanned")), spnPages);
    grid->setColumnStretch(1, 1);
    spnCompression->setMaximumWidth(80);
    spnPages->setMaximumWidth(80);
    layout->addLayout(grid);
    lblHint = widgets::label(this, "lblHint",
                             QStringLiteral("Hint: Before you click Add Scan Page, please make sure the correct page is in the scanner."));
    lblHint->setWordWrap(true);
    layout->addWidget(lblHint);
    layout->addStretch();
    cmdAddPage = widgets::commandButton(this, "cmdAddPage", QStringLiteral("Add Scan Page"));
    cmdView = widgets::commandButton(this, "cmdView", QStringLiteral("View"));
    cmdSave = widgets::commandButton(this, "cmdSave", QStringLiteral("Save"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    // View and Save appear once the first page is in the file.
    cmdView->hide();
    cmdSave->hide();
    layout->addLayout(scanButtonRow({cmdAddPage, cmdView, cmdSave, cmdCancel}));
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChangeClick(); });
    connect(cmdAddPage, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAddPageClick(); }); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdViewClick(); });
    // Nothing is written here, as the pages are already on disk; result 1 just keeps FormClose
    // from deleting them.
    connect(cmdSave, &QPushButton::clicked, this, [this] { setModalResult(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
    // The site's texts for the dialog (message 10 when they cannot be read) and its help context.
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    HelpContext = FormHelpContextOr(objectName(), 0);
}

void TfrmScanMulti::cmdChangeClick()
{
    const QString name = scanAskSaveName(windowTitle(), QStringLiteral("Tiff Files (*.tif)"), QStringLiteral("tif"));
    if (!name.isEmpty())
        edtSave->setText(name);
}

// Scans one page and appends it to the Tiff, asking for a name first if there is none. The counter
// moves only after a successful write, so a failed scan leaves the page number unchanged for the
// next try.
void TfrmScanMulti::cmdAddPageClick()
{
    if (edtSave->text().trimmed().isEmpty()) {
        cmdChangeClick();
        if (edtSave->text().trimmed().isEmpty())
            return;
    }
    // The name is fixed from here on, because later pages must reach the same file and FormClose
    // deletes by this name.
    cmdChange->setEnabled(false);
    const QString name = paths::normalise(edtSave->text().trimmed());
    const QImage page = scanOnePage();
    if (page.isNull())
        return;
    // Read after the scan, so a first scan that fails returns before an older file of the name is
    // removed.
    const int pages = spnPages->value();
    // The first page starts the file afresh: pages are never added to an older file of the name.
    if (pages == 0)
        QFile::remove(name);
    // Page numbers start at 1: with two pages counted, this writes page 3. If the chosen
    // compression fails, the same page is tried once more uncompressed.
    int result = scan::appendTiffPage(name, page, spnCompression->value(), pages + 1);
    if (result != scan::TiffOk)
        result = scan::appendTiffPage(name, page, scan::TiffNone, pages + 1);
    if (result != scan::TiffOk) {
        // Both attempts failed: the result code is shown and the whole dialog is cancelled, which
        // also discards the pages counted so far.
        scanInfo(QString::number(result));
        cmdCancelClick();
        return;
    }
    // The maximum has to rise first; the spin box starts with the range 0 to 0 and would clamp the
    // new value.
    spnPages->setMaximum(pages + 1);
    spnPages->setValue(pages + 1);
    cmdView->show();
    cmdSave->show();
    // The level is locked after the first page, so the following pages start from the same
    // setting.
    spnCompression->setReadOnly(true);
    spnCompression->setEnabled(false);
    spnCompression->setStyleSheet(QStringLiteral("QSpinBox { background: yellow; }"));
}

void TfrmScanMulti::cmdViewClick()
{
    if (!OpenAttachmentFile(edtSave->text().trimmed()))
        scanInfo(MessageHeading(29) + MessageText(29));
}

// Sets only the result; deleting the pages is left to FormClose.
void TfrmScanMulti::cmdCancelClick()
{
    setModalResult(2);
}

// A count of 0 skips the deletion, so closing before any page was added leaves an existing file of
// that name in place.
void TfrmScanMulti::FormClose()
{
    // Anything but Save leaves no partial file behind.
    if (modalResult() != 1 && spnPages->value() > 0) {
        // Normalised the same way as in cmdAddPageClick, so that the path removed is the one
        // written.
        const QString name = paths::normalise(edtSave->text().trimmed());
        if (!name.isEmpty() && QFileInfo::exists(name))
            QFile::remove(name);
    }
    TfrmBaseBlank::FormClose();
}
