/*
 * Lets the user choose which numbered synchronisation options run, whether they run at startup,
 * and whether to run them at once. FormCreate reads the stored options and makes a check box for
 * each one shown; the option's number, held in the box's object name, is the link back to it.
 * SaveSyncOptions finds the boxes again by those names and hands the result to syncoptions::Save.
 * OK saves and then runs if asked, while Cancel leaves without saving.
 */
#include "fStartUpOptions.h"

#include "Clock.h"
#include "uReportGrid.h"
#include "uSyncOptions.h"

#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "Common.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TfrmStartUpOptions::TfrmStartUpOptions(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmStartUpOptions"));
    setWindowTitle(QStringLiteral("Kestrum File Sync Options"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Please select the File Synchronisation Options you wish to run"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("The following are the available options that need to be run on a periodic basis"), this));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("The Date which will be used is :"), this));
    edtDate = new QLineEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    // The date is for display: FormCreate fills it from the clock, and neither saving nor running
    // reads it back.
    edtDate->setReadOnly(true);
    edtDate->setMaximumWidth(110);
    dateRow->addWidget(edtDate);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    // This panel gets no layout, since FormCreate places the option boxes on it by coordinates.
    pnlStartUp = new QWidget(this);
    pnlStartUp->setObjectName(QStringLiteral("pnlStartUp"));
    pnlStartUp->setMinimumHeight(25);
    layout->addWidget(pnlStartUp);
    chkRunAtStart = new QCheckBox(QStringLiteral("Run At Startup"), this);
    chkRunAtStart->setObjectName(QStringLiteral("chkRunAtStart"));
    chkRunNow = new QCheckBox(QStringLiteral("Run Now"), this);
    chkRunNow->setObjectName(QStringLiteral("chkRunNow"));
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkRunNow);
    checks->addWidget(chkRunAtStart);
    checks->addStretch();
    layout->addLayout(checks);
    auto *buttons = new QHBoxLayout;
    cmdHelp = NewButton(this, QStringLiteral("cmdHelp"), QStringLiteral("Help"));
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    createForm();
}

// Uses the widgets made in the constructor, so they must exist before this runs.
void TfrmStartUpOptions::FormCreate()
{
    InstallFormHelp(this);
    edtDate->setText(wallclock::today().toString(QStringLiteral("dd/MM/yyyy")));
    const syncoptions::Options options = syncoptions::Read();
    // Kept as the highest option number that SaveSyncOptions looks for.
    m_count = options.count;
    chkRunAtStart->setChecked(options.runAtStart);
    // One box per option with a caption, 25 pixels apart by its number, 25 from the left.
    pnlStartUp->hide();
    int bottom = 0;
    for (const syncoptions::Option &option : options.shown) {
        auto *box = new QCheckBox(option.caption, pnlStartUp);
        box->setObjectName(QStringLiteral("chkOption%1").arg(option.number));
        box->setChecked(option.run);
        // The row depends on the number, not on the position in the list: options 1 and 3 sit at
        // 25 and 75, with a gap at 50. For option 3 bottom becomes 100, and qMax keeps the largest
        // whatever the order.
        box->setGeometry(25, 25 * option.number, 200, 21);
        bottom = qMax(bottom, 25 * option.number + 25);
    }
    // Without a layout the panel's size hint ignores its boxes, so the height is set by hand. It
    // must be done before the sizeHint call below, or the window would be too short for them.
    pnlStartUp->setMinimumHeight(qMax(25, bottom));
    pnlStartUp->show();
    pnlStartUp->lower();
    resize(460, sizeHint().height());
    TranslateFormOrReport(this, LanguageCode);
}

// Numbers without a box are skipped: with a count of 5 and boxes for 1 and 3, two options are
// passed to Save, each under its own number.
void TfrmStartUpOptions::SaveSyncOptions()
{
    QList<syncoptions::Option> options;
    for (int n = 1; n <= m_count; ++n) {
        if (auto *box = pnlStartUp->findChild<QCheckBox *>(QStringLiteral("chkOption%1").arg(n)))
            options << syncoptions::Option{n, box->text(), box->isChecked()};
    }
    syncoptions::Save(chkRunAtStart->isChecked(), options);
}

void TfrmStartUpOptions::cmdOKClick()
{
    // Saving comes first because RunNow is given no arguments and so cannot receive the ticks from
    // here.
    SaveSyncOptions();
    if (chkRunNow->isChecked())
        syncoptions::RunNow();
    setModalResult(mrOk);
}

void TfrmStartUpOptions::cmdCancelClick()
{
    setModalResult(mrCancel);
}
