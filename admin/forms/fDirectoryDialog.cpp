/*
 * Lets the user walk through the folders of a drive and hands the chosen one back in Directory.
 * Every move goes through setListFolder, which checks the target and then updates m_folder, the
 * list and the label together. The dialog starts in the home folder, and FormShow then tries the
 * caller's Directory. Only OK copies m_folder back, so after Cancel the caller's value is
 * unchanged.
 */
#include "fDirectoryDialog.h"

#include "Common.h"
#include "DialogService.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "DialogButtons.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

TfrmDirectoryDialog::TfrmDirectoryDialog(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmDirectoryDialog"));
    setWindowTitle(QStringLiteral("Browse Directories"));
    resize(360, 380);
    auto *layout = new QVBoxLayout(this);
    cboDrive = new QComboBox(this);
    cboDrive->setObjectName(QStringLiteral("cboDrive"));
    for (const QFileInfo &drive : QDir::drives())
        cboDrive->addItem(drive.absoluteFilePath());
    lblDirectory = new QLabel(this);
    lblDirectory->setObjectName(QStringLiteral("lblDirectory"));
    lstFolders = new QListWidget(this);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    layout->addWidget(cboDrive);
    layout->addWidget(lblDirectory);
    layout->addWidget(lstFolders, 1);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("OK")}, {"cmdCancel", QStringLiteral("Cancel")}, false);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    // The activated signal also fires when the current entry is picked again, so the user can
    // return to the root of the same drive.
    connect(cboDrive, &QComboBox::activated, this, [this] { runCommand([this] { setListFolder(cboDrive->currentText()); }); });
    connect(lstFolders, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The path is built from the item's text before setListFolder clears the list and so
        // deletes the item.
        runCommand([this, item] { setListFolder(QDir(m_folder).absoluteFilePath(item->text())); });
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
}

void TfrmDirectoryDialog::FormCreate()
{
    InstallFormHelp(this);
    setListFolder(QDir::homePath());
}

// All checks come before the first change, so a refused folder leaves list, label and m_folder as
// they were. Blank text needs its own test, since an empty QDir path means the working directory.
// A double click on ".." in /data/reports arrives as /data/reports/.. and is cleaned to /data.
void TfrmDirectoryDialog::setListFolder(const QString &folder)
{
    const QDir dir(QDir::cleanPath(folder));
    if (folder.trimmed().isEmpty() || !dir.exists() || !QFileInfo(dir.path()).isReadable())
        throw std::runtime_error(QStringLiteral("Invalid directory: %1").arg(folder).toStdString());
    m_folder = dir.absolutePath();
    lstFolders->clear();
    if (!dir.isRoot())
        lstFolders->addItem(QStringLiteral(".."));
    lstFolders->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    lblDirectory->setText(m_folder);
}

void TfrmDirectoryDialog::FormShow()
{
    try {
        setListFolder(Directory);
    } catch (const std::exception &e) {
        // The list stays where it was; the browser remains usable.
        DialogService::instance().messageBox(dialogs::productCaption(), QString::fromUtf8(e.what()), DialogService::Critical, DialogService::Ok);
    }
    TranslateFormOrReport(this, LanguageCode);
}

void TfrmDirectoryDialog::cmdOKClick()
{
    Directory = m_folder;
    setModalResult(mrOk);
    close();
}

void TfrmDirectoryDialog::cmdCancelClick()
{
    setModalResult(mrCancel);
    close();
}
