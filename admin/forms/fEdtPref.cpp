/*
 * Edits the user preferences: values are read into the controls when the form is created and
 * written back only on OK. The reading and writing itself is done by the global functions
 * LoadUserPreferences and SaveUserPreferences, which the methods of the same name wrap. The screen
 * size read at the start is kept in m_resolutionRead and passed along on saving, which yields
 * ResolutionChanged for the opener. The folder buttons go through a replaceable chooser function
 * shared by all instances of the dialog.
 */
#include "fEdtPref.h"

#include "Common.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "fDirectoryDialog.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "uUserPrefs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Holds the one chooser in a function-local static, created on first use, so there is no
// initialisation order to care about. The default shows the directory dialog modally and leaves
// the folder text untouched unless the user presses OK.
TfrmEdtPref::FolderChooser &folderChooser()
{
    static TfrmEdtPref::FolderChooser chooser = [](QString &folder) {
        TfrmDirectoryDialog dialog;
        dialog.Directory = folder;
        if (dialog.showModal() != TfrmDirectoryDialog::mrOk)
            return false;
        folder = dialog.Directory;
        return true;
    };
    return chooser;
}

} } // namespace KESTRUM_UNITY_ID

// The replacement applies to every dialog, open or yet to be opened, until another one is set.
void TfrmEdtPref::SetFolderChooser(FolderChooser chooser)
{
    KESTRUM_UNITY_ID::folderChooser() = std::move(chooser);
}

TfrmEdtPref::TfrmEdtPref(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmEdtPref"));
    setWindowTitle(QStringLiteral("User Preferences"));
    resize(440, 330);
    auto *outer = new QVBoxLayout(this);
    pgcPref = new QTabWidget(this);
    pgcPref->setObjectName(QStringLiteral("pgcPref"));
    outer->addWidget(pgcPref);

    // Both pages are created without a parent; addTab gives them to the tab widget, which then
    // owns them.
    tbsGeneral = new QWidget;
    tbsGeneral->setObjectName(QStringLiteral("tbsGeneral"));
    auto *general = new QVBoxLayout(tbsGeneral);
    rdgResolution = widgets::make<QGroupBox>(tbsGeneral, "rdgResolution", QStringLiteral(" Default Screen Size "));
    auto *sizes = new QVBoxLayout(rdgResolution);
    const QString captions[4] = {QStringLiteral("800 x 600"), QStringLiteral("1024 x 768"), QStringLiteral("1153 x 864"), QStringLiteral("1280 x 1024")};
    // The position of a button is the stored resolution number: 0 stands for 800 x 600 and 3 for
    // 1280 x 1024. Reordering the captions would change the meaning of saved values.
    for (int i = 0; i < 4; ++i) {
        rbResolution[i] = new QRadioButton(captions[i], rdgResolution);
        rbResolution[i]->setObjectName(QStringLiteral("rdgResolution%1").arg(i));
        sizes->addWidget(rbResolution[i]);
    }
    general->addWidget(rdgResolution);
    chkTrainingOverdue = widgets::checkBox(tbsGeneral, "chkTrainingOverdue", QStringLiteral("Show Overdue Training on Startup"));
    chkDefaultOBPos = widgets::checkBox(tbsGeneral, "chkDefaultOBPos", QStringLiteral("Use Default Toolbar Button Positions"));
    // The box stays hidden but is still loaded and saved, so the stored setting survives an OK.
    chkDefaultOBPos->hide();
    chkAnnRem = widgets::checkBox(tbsGeneral, "chkAnnRem", QStringLiteral("Show New Anniversary Reminders on Startup"));
    general->addWidget(chkTrainingOverdue);
    general->addWidget(chkDefaultOBPos);
    general->addWidget(chkAnnRem);
    general->addStretch();
    pgcPref->addTab(tbsGeneral, QStringLiteral("General"));

    tbsLocations = new QWidget;
    tbsLocations->setObjectName(QStringLiteral("tbsLocations"));
    auto *locations = new QFormLayout(tbsLocations);
    txtGlobal = widgets::lineEdit(tbsLocations, "txtGlobal");
    cmdGlobal = widgets::pushButton(tbsLocations, "cmdGlobal", QStringLiteral("..."));
    locations->addRow(QStringLiteral("Global Data Directory:"), widgets::editRow(txtGlobal, cmdGlobal));
    txtLocal = widgets::lineEdit(tbsLocations, "txtLocal");
    cmdLocal = widgets::pushButton(tbsLocations, "cmdLocal", QStringLiteral("..."));
    locations->addRow(QStringLiteral("Local Data Directory:"), widgets::editRow(txtLocal, cmdLocal));
    for (QPushButton *browse : {cmdGlobal, cmdLocal})
        browse->setFixedWidth(30);
    pgcPref->addTab(tbsLocations, QStringLiteral("File Locations"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdGlobal, &QPushButton::clicked, this, [this] { BrowseFolder(txtGlobal); });
    connect(cmdLocal, &QPushButton::clicked, this, [this] { BrowseFolder(txtLocal); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
}

void TfrmEdtPref::FormCreate()
{
    LoadUserPreferences();
    TranslateFormOrReport(this, LanguageCode);
    InstallFormHelp(this);
}

// Expects a resolution from 0 to 3, because the number indexes rbResolution directly. The leading
// :: is needed to reach the global function instead of calling this method.
void TfrmEdtPref::LoadUserPreferences()
{
    const UserPreferences p = ::LoadUserPreferences(CurrentUser);
    rbResolution[p.resolution]->setChecked(true);
    m_resolutionRead = p.resolution;
    txtGlobal->setText(p.globalDirectory);
    txtLocal->setText(p.localDirectory);
    chkTrainingOverdue->setChecked(p.showOverdueTraining);
    chkDefaultOBPos->setChecked(p.useDefaultToolBarButtons);
    chkAnnRem->setChecked(p.anniversaryReminders);
    // The reminder switch belongs to a user, so it cannot be changed when nobody is logged in.
    chkAnnRem->setEnabled(!CurrentUser.isEmpty());
    // removeTab takes the page out of view without deleting it, so txtGlobal and txtLocal remain
    // valid and SaveUserPreferences can still read them.
    if (!p.showLocations)
        pgcPref->removeTab(pgcPref->indexOf(tbsLocations));
}

// Gives the index of the checked button, or 0, the smallest size, when none is checked.
int TfrmEdtPref::resolutionChoice() const
{
    for (int i = 0; i < 4; ++i) {
        if (rbResolution[i]->isChecked())
            return i;
    }
    return 0;
}

void TfrmEdtPref::SaveUserPreferences()
{
    UserPreferences p;
    p.resolution = resolutionChoice();
    p.globalDirectory = txtGlobal->text();
    p.localDirectory = txtLocal->text();
    p.showOverdueTraining = chkTrainingOverdue->isChecked();
    p.useDefaultToolBarButtons = chkDefaultOBPos->isChecked();
    p.anniversaryReminders = chkAnnRem->isChecked();
    ResolutionChanged = ::SaveUserPreferences(p, m_resolutionRead, CurrentUser);
}

// Saving comes first: if it throws, neither the result nor the close is reached and the dialog
// stays open with the user's entries.
void TfrmEdtPref::cmdOKClick()
{
    SaveUserPreferences();
    setModalResult(mrOk);
    close();
}

void TfrmEdtPref::cmdCancelClick()
{
    setModalResult(mrCancel);
    close();
}

// The chooser gets a copy of the text and may change it; the edit takes it over only when the
// chooser returns true.
void TfrmEdtPref::BrowseFolder(QLineEdit *edit)
{
    QString folder = edit->text();
    if (KESTRUM_UNITY_ID::folderChooser()(folder))
        edit->setText(folder);
}
