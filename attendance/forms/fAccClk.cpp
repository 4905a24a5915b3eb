/*
 * Shows an employee's clock units and lets the user choose the access group. EditClockAccess
 * checks that the data modules are there and an employee is given, then builds the dialog and runs
 * it. The constructor creates the widgets and calls FormShow to fill them from the database. OK
 * passes the chosen group to SaveClockAccessGroup, which reports its stages through a callback to
 * a progress window; the dialog closes only when the save succeeds.
 */
#include "fAccClk.h"

#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "forms/Progress.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "uAccessTables.h"
#include "uClockAccess.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

void say(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

} } // namespace KESTRUM_UNITY_ID

TfrmAccClk::TfrmAccClk(Database &production, TLogFile &log, const QString &staffNo, QWidget *parent)
    : QDialog(parent)
    , m_production(production)
    , m_log(log)
    , m_staffNo(staffNo)
{
    setObjectName(QStringLiteral("frmAccClk"));
    setWindowTitle(QStringLiteral("Clock Access"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(widgets::label(this, "lblStaffNo", QStringLiteral("Employee")), 0, 0);
    lblEmployee = widgets::label(this, "lblEmployee", staffNo);
    top->addWidget(lblEmployee, 0, 1);
    cboAccGroup = widgets::make<QComboBox>(this, "cboAccGroup");
    auto *group = widgets::label(this, "lblAccGroup", QStringLiteral("Access Group"));
    group->setBuddy(cboAccGroup);
    top->addWidget(group, 1, 0);
    top->addWidget(cboAccGroup, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    lstUnits = widgets::make<QTreeWidget>(this, "lstUnits");
    lstUnits->setHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Unit Name"), QStringLiteral("Access Level")});
    lstUnits->setRootIsDecorated(false);
    lstUnits->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(lstUnits, 1);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmAccClk::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
    // Must come after the widgets are created, since FormShow writes into lstUnits and
    // cboAccGroup.
    FormShow();
}

// Also runs after a failed save, so both the list and the box are cleared before they are filled
// again.
void TfrmAccClk::FormShow()
{
    lstUnits->clear();
    // Each item is created with the list as its parent, which owns it and deletes it on clear.
    for (const attendance::ClockUnitAccess &unit : attendance::ClockUnitsOfEmployee(m_production, m_staffNo))
        new QTreeWidgetItem(lstUnits, {unit.number, unit.name, unit.accessLevel});
    lstUnits->resizeColumnToContents(0);
    QString current;
    attendance::ClockEmployeeGroup(m_production, m_staffNo, current);
    cboAccGroup->clear();
    // The blank entry at index 0 stands for no group, and is what the last line selects when
    // nothing matches.
    cboAccGroup->addItem(QString());
    cboAccGroup->addItems(attendance::AccessGroupNames(m_production));
    // MatchFixedString ignores case, so a stored group that differs from the listed name only in
    // case is still found.
    int index = cboAccGroup->findText(current, Qt::MatchFixedString);
    if (index < 0 && !current.isEmpty()) {
        cboAccGroup->addItem(current); // a group whose entries were removed stays visible
        index = cboAccGroup->count() - 1;
    }
    cboAccGroup->setCurrentIndex(std::max(index, 0));
}

// Saves the group in the box. An exception is shown as a message and the stored state is loaded
// again, which discards the choice; a result of false leaves the dialog open with the choice
// intact.
void TfrmAccClk::cmdOKClick()
{
    QString error;
    bool saved = false;
    WaitCursor wait;
    {
        // The rebuild of the download tables shows its stages: access units, multi-access
        // units, then the clock employees.
        TfrmProgress progress;
        // Runs on each report from the save. The window title changes only at the two labels named
        // here, so later stages keep the last title.
        const auto tell = [&progress](const QString &label, int done, int total) {
            if (label == QLatin1String("Updating Access Units"))
                progress.setWindowTitle(QStringLiteral("Updating Access Control"));
            else if (label == QLatin1String("Updating Multi-Access Units"))
                progress.setWindowTitle(QStringLiteral("Updating Multi-Access Control"));
            progress.lblCaption->setText(label);
            // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1. The
            // value is held to the same limit: 7 done of 5 shows 5, and 0 of 0 shows 0 of 1.
            progress.Meter->setMaximum(std::max(total, 1));
            progress.Meter->setValue(std::min(done, std::max(total, 1)));
            progress.show();
            // Lets the window repaint during the save, while leaving out user input so that OK
            // cannot be pressed a second time.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        try {
            saved = attendance::SaveClockAccessGroup(m_production, m_log, m_staffNo, cboAccGroup->currentText(), tell);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    // The progress window has gone with its block by now; the normal cursor returns before a
    // message waits for the user.
    wait.restore();
    if (!error.isEmpty()) {
        KESTRUM_UNITY_ID::say(error);
        FormShow();
        return;
    }
    if (!saved) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Employee %1 is not set up on the clocks; no access group was saved.").arg(m_staffNo));
        return;
    }
    accept();
}

void EditClockAccess(const QString &staffNo)
{
    // Checked first because both modules and the log file are dereferenced below.
    if (!dmGlobal || !dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    if (staffNo.isEmpty()) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Choose an employee first."));
        return;
    }
    // Covers the queries the constructor makes through FormShow. It is restored before exec, which
    // returns only when the dialog closes.
    WaitCursor wait;
    std::unique_ptr<TfrmAccClk> dialog;
    dialog = std::make_unique<TfrmAccClk>(dmGlobal->dbsGlobalProd, *dmEmpCom->zqLogFile, staffNo);
    wait.restore();
    dialog->exec();
}
