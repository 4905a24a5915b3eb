/*
 * Fetches updated program files through a net::WebUpdate run, shows the progress in three bars and
 * can copy each fetched file into the shared update folder. FormCreate fills the settings page
 * from the stored web location and starts Timer1, which begins a run by itself when AutoRun is
 * set. cmdUpdateClick hands the settings to the WebUpdate object, whose callbacks feed the bars
 * while run() works. m_controlFile, reset at the start of a run, tells those callbacks whether the
 * control file has already arrived. The value left in pbfiles then decides how the run ends.
 */
#include "fAutoUp.h"

#include "uAutoUp.h"
#include "uReportGrid.h"

#include "DialogService.h"
#include "Paths.h"
#include "WebUpdate.h"
#include "forms/fHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmAutoUp::TfrmAutoUp(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmAutoUp"));
    setWindowTitle(QStringLiteral("Auto Updater"));
    resize(480, 320);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cmdAdd = NewButton(this, QStringLiteral("cmdAdd"), QStringLiteral("Update"));
    cmdHelp = NewButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdEXIT1 = NewButton(this, QStringLiteral("cmdEXIT1"), QStringLiteral("Exit"));
    cboProduct = new QComboBox(this);
    cboProduct->setObjectName(QStringLiteral("cboProduct"));
    // The user cannot change the product: FormCreate selects the first entry, and cmdUpdateClick
    // passes its text on.
    cboProduct->setEnabled(false);
    top->addWidget(cmdAdd);
    top->addWidget(cmdHelp);
    top->addWidget(cmdEXIT1);
    top->addStretch();
    top->addWidget(cboProduct);
    layout->addLayout(top);

    pgcUpdate = new QTabWidget(this);
    pgcUpdate->setObjectName(QStringLiteral("pgcUpdate"));
    layout->addWidget(pgcUpdate);
    tbsProgress = new QWidget;
    tbsProgress->setObjectName(QStringLiteral("tbsProgress"));
    auto *progress = new QVBoxLayout(tbsProgress);
    lblChecking = new QLabel(QStringLiteral("Checking download settings"), tbsProgress);
    pbInfFile = new QProgressBar(tbsProgress);
    pbInfFile->setObjectName(QStringLiteral("pbInfFile"));
    lblfilename = new QLabel(tbsProgress);
    lblfilename->setObjectName(QStringLiteral("lblfilename"));
    pbCurrent = new QProgressBar(tbsProgress);
    pbCurrent->setObjectName(QStringLiteral("pbCurrent"));
    // Fixed range, because this bar gets a percentage; the other two get their maximum during a
    // run.
    pbCurrent->setRange(0, 100);
    pbfiles = new QProgressBar(tbsProgress);
    pbfiles->setObjectName(QStringLiteral("pbfiles"));
    pbfiles->setValue(0);
    progress->addWidget(lblChecking);
    progress->addWidget(pbInfFile);
    progress->addWidget(lblfilename);
    progress->addWidget(pbCurrent);
    progress->addWidget(new QLabel(QStringLiteral("Overall"), tbsProgress));
    progress->addWidget(pbfiles);
    progress->addStretch();
    pgcUpdate->addTab(tbsProgress, QStringLiteral("Progress"));

    tbsSettings = new QWidget;
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settings = new QFormLayout(tbsSettings);
    cbxUseProxy = new QCheckBox(QStringLiteral("  Use Proxy"), tbsSettings);
    cbxUseProxy->setObjectName(QStringLiteral("cbxUseProxy"));
    edtHost = new QLineEdit(tbsSettings);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    edtUserID = new QLineEdit(tbsSettings);
    edtUserID->setObjectName(QStringLiteral("edtUserID"));
    edtPassword = new QLineEdit(tbsSettings);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPort = new QLineEdit(tbsSettings);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    rbFile = new QRadioButton(QStringLiteral("Global File"), tbsSettings);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    rbFile->setChecked(true);
    edtGlobal = new QLineEdit(tbsSettings);
    edtGlobal->setObjectName(QStringLiteral("edtGlobal"));
    cbxUpdate = new QCheckBox(QStringLiteral("Update Global File(s)"), tbsSettings);
    cbxUpdate->setObjectName(QStringLiteral("cbxUpdate"));
    settings->addRow(cbxUseProxy);
    settings->addRow(QStringLiteral("Proxy"), edtHost);
    settings->addRow(QStringLiteral("User ID"), edtUserID);
    settings->addRow(QStringLiteral("Password"), edtPassword);
    settings->addRow(QStringLiteral("Port"), edtPort);
    settings->addRow(rbFile, edtGlobal);
    settings->addRow(cbxUpdate);
    pgcUpdate->addTab(tbsSettings, QStringLiteral("Settings"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    // One shot per start, since a repeating timer could fire again while a run is handling events.
    // AutoRun is read when the timer fires, so the opener can still set it after constructing the
    // form.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { runCommand([this] { Timer1Timer(); }); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { runCommand([this] { cmdUpdateClick(); }); });
    connect(cmdEXIT1, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    // Must stay last: FormCreate writes to the widgets and starts Timer1, so all of them have to
    // exist.
    createForm();
}

QString TfrmAutoUp::UpdateRecordFile()
{
    return paths::join(paths::windowsDir(), QStringLiteral("WebUpdate.ini"));
}

void TfrmAutoUp::FormCreate()
{
    cboProduct->addItems({QStringLiteral("Kestrum"), QStringLiteral("Trevask")});
    cboProduct->setCurrentIndex(0);
    pgcUpdate->setCurrentWidget(tbsProgress);
    const autoupdate::WebLocation web = autoupdate::ReadWebLocation();
    edtHost->setText(web.host);
    cbxUseProxy->setChecked(web.proxy);
    cbxUpdate->setChecked(web.updateGlobal);
    edtUserID->setText(web.userId);
    edtPort->setText(web.port);
    edtGlobal->setText(autoupdate::ControlFileName());
    Timer1->start();
}

// Does the unattended run by clicking the buttons. click() returns only after the connected slots
// have, so Exit follows the update. Clearing cbxUpdate first keeps such a run from copying
// anything to the shared folder, whatever the stored setting says.
void TfrmAutoUp::Timer1Timer()
{
    if (!AutoRun)
        return;
    cbxUpdate->setChecked(false);
    cmdAdd->click();
    cmdEXIT1->click();
}

void TfrmAutoUp::fileDownloaded(const QString &file)
{
    if (!m_controlFile) {
        m_controlFile = true; // the first file of a run is the control file itself
        return;
    }
    // QProgressBar ignores a value above its maximum, so getFileList has to raise the maximum
    // before the files arrive. With a control file and three listed files this method is called
    // four times and the bar ends at 3.
    pbfiles->setValue(pbfiles->value() + 1);
    if (!cbxUpdate->isChecked())
        return;
    const QString folder = autoupdate::UpdateFolder();
    QDir().mkpath(folder);
    const QString name = QFileInfo(file).fileName();
    // The name is appended without a separator, so UpdateFolder() has to end with one.
    const QString target = folder + name;
    // Without this check the remove below would delete the very file that is about to be copied.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return; // taken from the shared folder itself
    lblfilename->setText(QStringLiteral("Copying %1 to global").arg(name));
    // QFile::copy does not overwrite, so an existing target has to go first. The result needs no
    // check here: if the target stays, the copy fails and is reported.
    QFile::remove(target);
    if (!QFile::copy(file, target)) {
        // The other machines would miss this file: say so, and go on with the rest.
        DialogService::instance().messageBox(dialogs::productCaption(),
                                             QStringLiteral("%1 could not be copied to the shared update folder %2.").arg(name, folder),
                                             DialogService::Warning, DialogService::Ok);
    }
}

void TfrmAutoUp::cmdUpdateClick()
{
    WaitCursor wait;
    // Progress callbacks process events during the run, so Update is hidden to keep a second click
    // from starting a run inside this one.
    cmdAdd->hide();
    cmdHelp->hide();
    pgcUpdate->setCurrentWidget(tbsProgress);
    m_controlFile = false;
    pbfiles->setRange(0, 1);
    pbfiles->setValue(0);

    net::WebUpdate update;
    // Without the proxy these four fields, the port included, keep the defaults of WebUpdate.
    if (cbxUseProxy->isChecked()) {
        update.proxyHost = edtHost->text();
        update.proxyPassword = edtPassword->text();
        update.proxyUser = edtUserID->text();
        update.ftpPort = autoupdate::FtpPort(edtPort->text());
    }
    update.product = cboProduct->currentText();
    update.controlFile = edtGlobal->text();
    update.recordFile = UpdateRecordFile();
    // The folder and its contents are deleted when this method returns, so whatever has to last
    // must be copied out by then.
    const QTemporaryDir temp;
    update.tempFolder = temp.path();
    update.events.convertPrefix = [](QString &path) { autoupdate::ConvertPrefix(path); };
    update.events.fileProgress = [this](const QString &name, qint64 position, qint64 size) {
        if (!m_controlFile) {
            // A maximum of 0 would turn the bar into a busy indicator, so the size counts as at
            // least 1. The position is capped because a larger value would be ignored: 700 of 500
            // shows as 500.
            pbInfFile->setMaximum(int(qMax<qint64>(1, size)));
            pbInfFile->setValue(int(qMin(position, qMax<qint64>(1, size))));
            return;
        }
        // 512 of 2048 bytes gives 25; a size of 0 gives 0 instead of a division by zero.
        pbCurrent->setValue(size > 0 ? int(autoupdate::RoundHalfEven(double(position) / double(size) * 100.0)) : 0);
        lblfilename->setText(autoupdate::FileProgressText(name, position, size));
        QCoreApplication::processEvents();
    };
    update.events.getFileList = [this](const QStringList &files) {
        // Lists reported before the control file has arrived are ignored. An empty list still
        // gives a maximum of 1, so the bar stands at 0 instead of showing as busy.
        if (m_controlFile)
            pbfiles->setMaximum(qMax(1, int(files.size())));
    };
    update.events.fileDownloaded = [this](const QString &file) { fileDownloaded(file); };
    wait.restore();
    // A failure is shown and the method goes on, so the buttons come back and files counted before
    // the failure still lead to FinishRun.
    try {
        update.run();
    } catch (const std::exception &e) {
        DialogService::instance().messageBox(QString(), QString::fromUtf8(e.what()), DialogService::Information, DialogService::Ok);
    }
    cmdAdd->show();
    cmdHelp->show();
    // Tests the files that arrived, not the files listed: a list of three with none fetched takes
    // the else branch. FinishRun gets the length of the list.
    if (pbfiles->value() > 0) {
        autoupdate::FinishRun(int(update.fileList().size()), update.lastUpdate());
    } else {
        if (!AutoRun)
            DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("No New Updates Found"),
                                                 DialogService::Information, DialogService::Ok);
        setModalResult(mrCancel);
        return;
    }
    close();
}
