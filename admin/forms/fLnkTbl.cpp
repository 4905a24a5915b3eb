/*
 * Runs the link table clean-up through four stacked pages: a confirmation, two progress pages and
 * the notes that come back. cmdStartClick reads the database list, passes it with two system
 * databases to linktable::CleanLinkTable and turns the progress callbacks into page changes, label
 * texts and bar positions. The work is done inside the click handler, so the window is disabled
 * meanwhile and events are pumped by hand to keep it painted. cmdSaveClick writes whatever the
 * notes page holds to a text file chosen by the user. Both can throw, and both are started through
 * runCommand.
 */
#include "fLnkTbl.h"

#include "uLinkTable.h"
#include "uReportGrid.h"

#include "Aliases.h"
#include "DialogService.h"
#include "d_DBList.h"
#include "forms/fHelp.h"
#include "uConnections.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

Database &databaseList()
{
    // Both the module and its database pointer are tested, since the module may exist with no
    // database set. The alias lookup serves as fallback, and the caller gets a reference it must
    // not delete.
    if (dmLocalDat && dmLocalDat->dbsDbList)
        return *dmLocalDat->dbsDbList;
    return RequireSystemDatabase(aliases::TavrenDBlist());
}

} } // namespace KESTRUM_UNITY_ID

// The pages are added in the order they are shown. QStackedWidget makes the first one added
// current, so the window opens on pgDefault, and addWidget takes ownership of pages created here
// without a parent.
TfrmLnkTbl::TfrmLnkTbl(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmLnkTbl"));
    setWindowTitle(QStringLiteral("Link Table"));
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);
    nbkLink = new QStackedWidget(this);
    nbkLink->setObjectName(QStringLiteral("nbkLink"));
    layout->addWidget(nbkLink);

    pgDefault = new QWidget;
    auto *def = new QVBoxLayout(pgDefault);
    auto *warning = new QLabel(QStringLiteral("The procedure you are about to run shall remove all employees who are not in your current "
                                              "Database lists. If you wish further explanation please contact Pelmora"),
                               pgDefault);
    warning->setWordWrap(true);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    def->addWidget(warning);
    def->addWidget(new QLabel(QStringLiteral("Click Start to begin or cancel to exit."), pgDefault));
    cbxRemove = new QCheckBox(QStringLiteral("Remove Access settings"), pgDefault);
    cbxRemove->setObjectName(QStringLiteral("cbxRemove"));
    def->addWidget(cbxRemove);
    def->addStretch();
    auto *defButtons = new QHBoxLayout;
    cmdHelp = NewButton(pgDefault, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdStart = NewButton(pgDefault, QStringLiteral("cmdStart"), QStringLiteral("Start"));
    cmdCancel = NewButton(pgDefault, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    defButtons->addWidget(cmdHelp);
    defButtons->addStretch();
    defButtons->addWidget(cmdStart);
    defButtons->addWidget(cmdCancel);
    def->addLayout(defButtons);
    nbkLink->addWidget(pgDefault);

    pgInvalidDBs = new QWidget;
    auto *dbs = new QVBoxLayout(pgInvalidDBs);
    dbs->addWidget(new QLabel(QStringLiteral("Invalid Database Links"), pgInvalidDBs));
    auto *staffRow = new QHBoxLayout;
    staffRow->addWidget(new QLabel(QStringLiteral("Staff No"), pgInvalidDBs));
    lblStaff = new QLabel(pgInvalidDBs);
    staffRow->addWidget(lblStaff, 1);
    dbs->addLayout(staffRow);
    pbLnk = new QProgressBar(pgInvalidDBs);
    pbLnk->setObjectName(QStringLiteral("pbLnk"));
    dbs->addWidget(pbLnk);
    dbs->addStretch();
    nbkLink->addWidget(pgInvalidDBs);

    pgInvalidEntries = new QWidget;
    auto *entries = new QVBoxLayout(pgInvalidEntries);
    auto *dbRow = new QHBoxLayout;
    dbRow->addWidget(new QLabel(QStringLiteral("Database"), pgInvalidEntries));
    lblDatabase = new QLabel(pgInvalidEntries);
    dbRow->addWidget(lblDatabase, 1);
    entries->addLayout(dbRow);
    pbDB = new QProgressBar(pgInvalidEntries);
    pbDB->setObjectName(QStringLiteral("pbDB"));
    entries->addWidget(pbDB);
    entries->addWidget(new QLabel(QStringLiteral("Staff"), pgInvalidEntries));
    pbStaff = new QProgressBar(pgInvalidEntries);
    pbStaff->setObjectName(QStringLiteral("pbStaff"));
    entries->addWidget(pbStaff);
    entries->addStretch();
    nbkLink->addWidget(pgInvalidEntries);

    pgNotes = new QWidget;
    auto *notes = new QVBoxLayout(pgNotes);
    memNotes = new QPlainTextEdit(pgNotes);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setReadOnly(true);
    notes->addWidget(memNotes);
    auto *noteButtons = new QHBoxLayout;
    cmdSave = NewButton(pgNotes, QStringLiteral("cmdSave"), QStringLiteral("Save"));
    cmdCancelNotes = NewButton(pgNotes, QStringLiteral("cmdCancelNotes"), QStringLiteral("Cancel"));
    noteButtons->addStretch();
    noteButtons->addWidget(cmdSave);
    noteButtons->addWidget(cmdCancelNotes);
    notes->addLayout(noteButtons);
    nbkLink->addWidget(pgNotes);

    connect(cmdStart, &QPushButton::clicked, this, [this] { runCommand([this] { cmdStartClick(); }); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSaveClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // Cancel on the notes page returns mrOk, unlike Cancel on the first page: by then the clean-up
    // has run, and the caller can tell that from a run that was never started.
    connect(cmdCancelNotes, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    createForm();
}

void TfrmLnkTbl::cmdStartClick()
{
    // The window is disabled before events are pumped, because processEvents would otherwise
    // deliver a second click on Start and begin a run inside this one.
    setEnabled(false);
    nbkLink->setCurrentWidget(pgInvalidDBs);
    // Lets the first progress page appear before the list is read, which happens without returning
    // to the event loop.
    QCoreApplication::processEvents();
    QStringList notes;
    try {
        const QList<linktable::ListEntry> list = linktable::ReadDatabaseList(KESTRUM_UNITY_ID::databaseList());
        notes = linktable::CleanLinkTable(
            RequireSystemDatabase(aliases::VezozaVU()), RequireSystemDatabase(aliases::GlobalProd()), list, cbxRemove->isChecked(),
            [this](int pass, const QString &text, int position, int maximum) {
                // Pass 1 drives the staff label and pbLnk, pass 2 the database label and pbDB.
                QProgressBar *bar = pass == 1 ? pbLnk : pbDB;
                // The page turns on the first callback of pass 2; later callbacks find it current
                // and leave it alone.
                if (pass == 2 && nbkLink->currentWidget() != pgInvalidEntries)
                    nbkLink->setCurrentWidget(pgInvalidEntries);
                (pass == 1 ? lblStaff : lblDatabase)->setText(text);
                // A QProgressBar with a range of 0 to 0 shows a busy animation, and it ignores
                // values outside its range. Both are avoided here: position 3 of maximum 0 becomes
                // value 1 of maximum 1.
                bar->setMaximum(qMax(1, maximum));
                bar->setValue(qMin(position, qMax(1, maximum)));
                // Pass 1 pumps events at positions 0, 100, 200 and so on, to keep the cost down
                // over many records; pass 2 does so on every callback.
                if (pass == 2 || position % 100 == 0)
                    QCoreApplication::processEvents();
            });
    } catch (...) {
        // Without this a failed run would leave the window disabled for good. The exception then
        // goes on unchanged to the caller.
        setEnabled(true);
        throw;
    }
    memNotes->setPlainText(notes.join(QLatin1Char('\n')));
    setEnabled(true);
    nbkLink->setCurrentWidget(pgNotes);
}

void TfrmLnkTbl::cmdSaveClick()
{
    QString file = DialogService::instance().getSaveFileName(windowTitle(), QString(), QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (file.isEmpty())
        return;
    // A name typed as "notes" becomes "notes.txt", while "notes.log" keeps its own ending.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    QFile out(file);
    // Truncate discards the old content of an existing file, so no longer earlier text remains
    // after the new end.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()).toStdString());
    // The file is opened without the Text flag, so line ends are converted here on every platform.
    // Notes "a" and "b" are written as a, CR LF, b, CR LF; empty notes still give a single CR LF.
    out.write(memNotes->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8() + "\r\n");
}
