/*
 * Lets the user choose a help document and connects screens to their help. In the dialog the lists
 * and the file dialog only fill edtName, whose text is the result, so a typed path counts as much
 * as a clicked one. Each change of folder goes through SetDirectory, which refills both lists.
 * Outside the dialog, InstallHelpUi hands over the functions that choose and open a document, and
 * InstallFormHelp stores a context number on a form and binds the help key that later reads it.
 */
#include "fHelp.h"

#include "DialogService.h"
#include "Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStorageInfo>
#include <QUrl>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Please Enter Location"));

    lblForm = new QLabel(QStringLiteral("Form:"), this);
    lblForm->setObjectName(QStringLiteral("lblForm"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    cmdGetName = new QPushButton(QStringLiteral("..."), this);
    cmdGetName->setObjectName(QStringLiteral("cmdGetName"));
    drivelst = new QComboBox(this);
    drivelst->setObjectName(QStringLiteral("drivelst"));
    dirlist = new QListWidget(this);
    dirlist->setObjectName(QStringLiteral("dirlist"));
    fileLst = new QListWidget(this);
    fileLst->setObjectName(QStringLiteral("fileLst"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    // Mounted volumes stand for the drives.
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (volume.isValid() && volume.isReady())
            drivelst->addItem(volume.rootPath(), volume.rootPath());
    }
    // The root folder is added when no listed volume has it, so the box has at least one entry.
    if (drivelst->findData(QDir::rootPath()) < 0)
        drivelst->insertItem(0, QDir::rootPath(), QDir::rootPath());

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edtName, 1);
    nameRow->addWidget(cmdGetName);
    auto *lists = new QGridLayout;
    lists->addWidget(fileLst, 0, 0, 2, 1);
    lists->addWidget(dirlist, 0, 1);
    lists->addWidget(drivelst, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblForm);
    layout->addLayout(nameRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(cmdGetName, &QPushButton::clicked, this, &TfrmHelp::cmdGetNameClick);
    connect(fileLst, &QListWidget::currentItemChanged, this, &TfrmHelp::fileLstChange);
    connect(dirlist, &QListWidget::itemActivated, this, &TfrmHelp::dirlistActivated);
    // activated comes only from a choice by the user, so setting the index in SetDirectory does
    // not call drivelstChange and start the change of folder again.
    connect(drivelst, &QComboBox::activated, this, &TfrmHelp::drivelstChange);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmHelp::cmdOKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmHelp::Prepare(const HelpChoice &choice)
{
    m_dialogTitle = choice.formName;
    m_dialogFile = choice.document;
    lblForm->setText(QStringLiteral("Form: ") + choice.formCaption);
    const QFileInfo document(paths::resolveCaseInsensitive(choice.document));
    // If the document's folder does not exist, the lists start in the general help folder. They
    // must be filled before the file can be looked up in them.
    SetDirectory(document.absoluteDir().exists() ? document.absolutePath() : choice.helpFolder);
    // MatchFixedString ignores case, so the file is found even when its name is written
    // differently on disk.
    const QList<QListWidgetItem *> found = fileLst->findItems(document.fileName(), Qt::MatchFixedString);
    if (!found.isEmpty()) {
        const QSignalBlocker blocker(fileLst);
        fileLst->setCurrentItem(found.first());
    }
    // The box gets the path as it was passed in, not the resolved one used for the lists, so OK
    // without a change returns the same text.
    edtName->setText(choice.document);
}

QString TfrmHelp::ChosenDocument() const
{
    return edtName->text();
}

void TfrmHelp::SetDirectory(const QString &folder)
{
    const QDir dir(folder);
    m_directory = dir.absolutePath();
    const int drive = drivelst->findData(dir.rootPath());
    if (drive >= 0)
        drivelst->setCurrentIndex(drive);

    dirlist->clear();
    // A root has no parent and gets no ".." entry. Each item carries its full path in UserRole,
    // which dirlistActivated reads: in /data/help the ".." item holds /data.
    if (!dir.isRoot()) {
        auto *up = new QListWidgetItem(QStringLiteral(".."), dirlist);
        up->setData(Qt::UserRole, QFileInfo(m_directory).absolutePath());
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &sub : folders) {
        auto *item = new QListWidgetItem(sub.fileName(), dirlist);
        item->setData(Qt::UserRole, sub.absoluteFilePath());
    }

    // Refilling the list must not count as picking a file; edtName keeps its text while the user
    // only browses folders.
    const QSignalBlocker blocker(fileLst);
    fileLst->clear();
    fileLst->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TfrmHelp::cmdGetNameClick()
{
    QString name = DialogService::instance().getOpenFileName(
        m_dialogTitle, m_dialogFile, QStringLiteral("HTML files (*.htm *.html);;All files (*)"));
    if (name.isEmpty())
        return;
    // A name without an extension is taken as a web page: intro becomes intro.htm, while notes.txt
    // stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".htm");
    edtName->setText(name);
}

void TfrmHelp::fileLstChange()
{
    // The list holds bare file names, so the folder on show is put in front. Without a current
    // item the text stays.
    if (const QListWidgetItem *item = fileLst->currentItem())
        edtName->setText(QDir(m_directory).filePath(item->text()));
}

void TfrmHelp::cmdOKClick()
{
    accept();
}

void TfrmHelp::dirlistActivated(QListWidgetItem *item)
{
    if (item)
        SetDirectory(item->data(Qt::UserRole).toString());
}

void TfrmHelp::drivelstChange(int index)
{
    SetDirectory(drivelst->itemData(index).toString());
}

// choice is both input and result; its document changes only after OK, and on Cancel it is left
// alone.
bool ChooseHelpDocument(HelpChoice &choice)
{
    TfrmHelp form(QApplication::activeWindow());
    form.Prepare(choice);
    if (form.exec() != QDialog::Accepted)
        return false;
    choice.document = form.ChosenDocument();
    return true;
}

bool OpenDocumentWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void InstallHelpUi()
{
    SetHelpChooser(ChooseHelpDocument);
    SetHelpDocumentOpener(OpenDocumentWithDesktop);
}

void AssignFormHelpContext(QWidget *form)
{
    // A context of 0 counts as none and the property stays unset; ShowHelpFor then reads 0 from
    // the missing property.
    if (const int context = FormHelpContext(form->objectName()))
        form->setProperty("HelpContext", context);
}

void ShowHelpFor(QWidget *form)
{
    const QWidget *active = QApplication::activeWindow();
    // Context and name belong to the form, but the title is that of the active window, which can
    // be another window than the form. The form's own title serves when no window of the program
    // is active.
    ShowFormHelp(form->property("HelpContext").toInt(), form->objectName(), (active ? active : form)->windowTitle());
}

void InstallFormHelp(QWidget *form)
{
    AssignFormHelpContext(form);
    auto *shortcut = new QShortcut(QKeySequence::HelpContents, form);
    // The key works while the focus is in the form or in one of its child widgets, so several
    // forms inside one window can each have their own help.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut is a child of the form and the form is the connection's context, so the
    // captured pointer is not used after the form is gone.
    QObject::connect(shortcut, &QShortcut::activated, form, [form] { ShowHelpFor(form); });
}
