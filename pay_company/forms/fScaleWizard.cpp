/*
 * Gathers the scope, percentage and rounding of a pay scale increase and passes them to
 * payscale::RaiseScales, which does the work. Notebook1 has two pages: page 0 holds the options
 * and the progress display, page 1 the list of grades for "Increase Certain Scales". Edit List
 * fills the second page with every grade, and the user deletes those that should stay as they are.
 * OK checks the input, runs the increase on the GUI thread with progress callbacks, and then
 * closes.
 */
#include "fScaleWizard.h"

#include "Database.h"
#include "DialogService.h"
#include "aliases/Aliases.h"
#include "d_EmpCom.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uPayScale.h"
#include "DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmScaleWizard::TfrmScaleWizard(const QString &grade, QWidget *parent)
    : QDialog(parent)
    , m_grade(grade)
{
    setObjectName(QStringLiteral("frmScaleWizard"));
    setWindowTitle(QStringLiteral("Auto Increase By"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Indicate whether you want to Update the Current Scale, all Scales or just Certain Scales..."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    Notebook1 = new QStackedWidget(this);
    layout->addWidget(Notebook1, 1);

    auto *page1 = new QWidget(Notebook1);
    auto *grid = new QGridLayout(page1);
    auto *group = new QGroupBox(page1);
    auto *radios = new QVBoxLayout(group);
    rbCurrent = new QRadioButton(QStringLiteral("Increase Current Scale"), group);
    rbAll = new QRadioButton(QStringLiteral("Increase All Scales"), group);
    rbCertain = new QRadioButton(QStringLiteral("Increase Certain Scales"), group);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbCertain->setObjectName(QStringLiteral("rbCertain"));
    // The radio buttons share one parent and so exclude each other. With one checked from the
    // start, a scope is always chosen.
    rbCurrent->setChecked(true);
    for (QRadioButton *r : {rbCurrent, rbAll, rbCertain})
        radios->addWidget(r);
    grid->addWidget(group, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Increase Points By "), page1), 1, 0);
    edtPercent = new QLineEdit(QStringLiteral("0.00"), page1);
    edtPercent->setObjectName(QStringLiteral("edtPercent"));
    grid->addWidget(edtPercent, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), page1), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Increase Type"), page1), 2, 0);
    cboType = new QComboBox(page1);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("With Rounding"), QStringLiteral("Without Rounding")});
    grid->addWidget(cboType, 2, 1);
    btnEditList = new QPushButton(QStringLiteral("Edit List"), page1);
    btnEditList->setObjectName(QStringLiteral("btnEditList"));
    // Starts disabled to match rbCurrent being checked; the toggled connection below then follows
    // rbCertain both ways.
    btnEditList->setEnabled(false);
    grid->addWidget(btnEditList, 3, 1);
    lblProgress = new QLabel(page1);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbProgress = new QProgressBar(page1);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // The progress row stays hidden until it is needed: Edit List uses the label alone, the
    // increase uses the label and the bar.
    lblProgress->hide();
    pbProgress->hide();
    grid->addWidget(lblProgress, 4, 0, 1, 3);
    grid->addWidget(pbProgress, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    Notebook1->addWidget(page1);

    auto *page2 = new QWidget(Notebook1);
    auto *listLayout = new QVBoxLayout(page2);
    lstGrades = new QListWidget(page2);
    lstGrades->setObjectName(QStringLiteral("lstGrades"));
    lstGrades->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With ActionsContextMenu the list builds its right-click menu from its own actions, so adding
    // the action to lstGrades is all the menu needs.
    lstGrades->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *del = new QAction(QStringLiteral("&Delete"), lstGrades);
    del->setObjectName(QStringLiteral("mnuDelete"));
    lstGrades->addAction(del);
    listLayout->addWidget(new QLabel(QStringLiteral("Grade"), page2));
    listLayout->addWidget(lstGrades, 1);
    listLayout->addWidget(new QLabel(QStringLiteral("Hint: Right click to Delete a Scale from the list"), page2));
    btnBack = new QPushButton(QStringLiteral("Back"), page2);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    listLayout->addWidget(btnBack, 0, Qt::AlignLeft);
    Notebook1->addWidget(page2);

    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"btnOK", QStringLiteral("OK")}, {"btnCancel", QStringLiteral("Cancel")}, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;

    connect(rbCertain, &QRadioButton::toggled, btnEditList, &QWidget::setEnabled);
    connect(btnEditList, &QPushButton::clicked, this, &TfrmScaleWizard::btnEditListClick);
    connect(btnBack, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(0); });
    connect(del, &QAction::triggered, this, &TfrmScaleWizard::mnuDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmScaleWizard::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The table is opened at once, so a site whose scales cannot be read hears so now.
    try {
        // The count itself is not used. A DbError is shown, but the constructor goes on and the
        // dialog still opens.
        RequireSystemDatabase(aliases::VezozaVU()).scalar(QStringLiteral("select count(*) from PayScale"));
    } catch (const DbError &e) {
        dialogs::showError(MessageHeading(574) + MessageText(574) + MessageLineBreak() + e.message());
    }
    resize(460, 340);
}

void TfrmScaleWizard::btnEditListClick()
{
    // Each press rebuilds the list from the database, so grades deleted from it earlier come back
    // and have to be deleted again.
    lstGrades->clear();
    const QStringList grades = payscale::AllGrades(RequireSystemDatabase(aliases::VezozaVU()));
    lblProgress->setText(MessageText(243));
    lblProgress->show();
    for (int i = 0; i < grades.size(); ++i) {
        lstGrades->addItem(grades.at(i));
        // The label is refreshed for every tenth grade only, since each refresh also runs the
        // event loop: with 25 grades that is at positions 0, 10 and 20.
        if (i % 10 == 0) {
            lblProgress->setText(MessageText(244) + QLatin1Char(' ') + grades.at(i));
            QCoreApplication::processEvents();
        }
    }
    lblProgress->hide();
    // The switch waits until the list is full, because the progress label sits on page 0 and would
    // be out of sight.
    Notebook1->setCurrentIndex(1);
}

void TfrmScaleWizard::mnuDeleteClick()
{
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the deletions do not disturb the loop. Only the on-screen list changes,
    // not the grades in the database.
    qDeleteAll(lstGrades->selectedItems());
}

void TfrmScaleWizard::btnOKClick()
{
    double percent = 0;
    // CheckPercentage returns a message number and puts the parsed value into percent. The number
    // is used in two places: 575 is reported before the increase type is checked, 577 after it.
    const int check = payscale::CheckPercentage(edtPercent->text(), percent);
    if (check == 575) {
        dialogs::showError(MessageText(575));
        edtPercent->setFocus();
        return;
    }
    if (cboType->currentIndex() < 0) {
        dialogs::showError(MessageText(576));
        return;
    }
    if (check == 577) {
        dialogs::showError(MessageHeading(577) + MessageText(577) + MessageLineBreak()
                           + QStringLiteral("'%1' is not a valid floating point value").arg(edtPercent->text()));
        edtPercent->selectAll();
        edtPercent->setFocus();
        return;
    }
    // The index stands for the fixed order of the entries: 0 is "With Rounding", 1 is "Without
    // Rounding". Reordering them in the constructor would swap the meaning here.
    const bool rounding = cboType->currentIndex() == 0;
    const payscale::Scope scope = rbAll->isChecked() ? payscale::Scope::All : rbCertain->isChecked() ? payscale::Scope::Listed : payscale::Scope::Current;
    QStringList listed;
    // The texts are collected whatever the scope is; the scope tells RaiseScales whether the
    // current grade, all grades or this list counts. The list is empty until Edit List has been
    // pressed.
    for (int i = 0; i < lstGrades->count(); ++i)
        listed << lstGrades->item(i)->text();
    lblProgress->show();
    pbProgress->show();
    // The call returns when the run is over. The first callback moves the bar and runs the event
    // loop so that it repaints; the second shows an error text as it arises. The dialog closes
    // with Accepted even if errors were shown on the way.
    payscale::RaiseScales(
        RequireSystemDatabase(aliases::VezozaVU()), RequireChangeLog(), scope, m_grade, listed, percent, rounding,
        [this](const QString &grade, int position, int count) {
            lblProgress->setText(grade);
            pbProgress->setMaximum(count);
            pbProgress->setValue(position);
            QCoreApplication::processEvents();
        },
        [](const QString &text) { dialogs::showError(text); });
    accept();
}
