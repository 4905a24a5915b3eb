/*
 * Builds the diary page and the exception page and does the work the wizard asks of each. The roll
 * fills the shared query dmGlobal->qryRollHExp, and a double click then edits the current row of
 * that same query. The booking does not use the grid's rows: it reads the rolling exceptions again
 * from dbsGlobalHR. Both the roll and the booking need the change log of dmEmpCom and throw
 * DbError without it.
 */
#include "fYearEndHol.h"

#include "DBGrid.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "fExpDate.h"
#include "forms/fBaseBlk.h"
#include "logfile.h"
#include "uGridColumns.h"
#include "uGridOrder.h"
#include "uMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfraYearEndHolidays::TfraYearEndHolidays(QWidget *pageParent)
    : QObject(pageParent)
{
    setObjectName(QStringLiteral("fraYearEndHolidays"));
    // Both pages are children of pageParent, not of this object, which is no widget itself. With a
    // null pageParent they have no owner until a layout or stack takes them in.
    pgDiary = new QWidget(pageParent);
    pgDiary->setObjectName(QStringLiteral("pgDiary"));
    auto *diary = new QVBoxLayout(pgDiary);
    cbxRemind = widgets::checkBox(pgDiary, "cbxRemind", QStringLiteral("Remind Me"), true);
    diary->addWidget(cbxRemind);
    diary->addStretch(1);

    pgExceptions = new QWidget(pageParent);
    pgExceptions->setObjectName(QStringLiteral("pgExceptions"));
    auto *page = new QVBoxLayout(pgExceptions);
    grdHexp = widgets::make<DBGrid>(pgExceptions, "grdHexp");
    grdHexp->setDataSource(&dmGlobal->dsRollHExp);
    // Corrections go through the double click's dialog only, so the grid itself takes no typing.
    grdHexp->setReadOnly(true);
    lblRollover = widgets::label(pgExceptions, "lblRollover", QString());
    lblRollover->setWordWrap(true);
    lblRollover->hide();
    cbxPublicHolidays =
        widgets::checkBox(pgExceptions, "cbxPublicHolidays", QStringLiteral("Add entry to holiday and absence for each public holiday"));
    pbRolldb = widgets::make<QProgressBar>(pgExceptions, "pbRolldb");
    pbRollEmp = widgets::make<QProgressBar>(pgExceptions, "pbRollEmp");
    // The progress of the public-holiday entries shows only while they are added.
    pbRolldb->hide();
    pbRollEmp->hide();
    page->addWidget(grdHexp, 1);
    page->addWidget(lblRollover);
    page->addWidget(cbxPublicHolidays);
    page->addWidget(pbRolldb);
    page->addWidget(pbRollEmp);
    QObject::connect(grdHexp, &QAbstractItemView::doubleClicked, this, [this] {
        TfrmBaseBlank::runCommand([this] { grdHexpDblClick(); });
    });
}

void TfraYearEndHolidays::RollHolidayExceptions(const QDate &nextYearEnd)
{
    if (cbxRemind->isChecked()) {
        try {
            AddYearEndReminder(nextYearEnd);
        } catch (const std::exception &error) {
            // A DbError carries its own message text; any other exception has only what(), read as
            // UTF-8.
            const auto *db = dynamic_cast<const DbError *>(&error);
            dialogs::showMessage(db ? db->message() : QString::fromUtf8(error.what()));
        }
    }
    Query &q = dmGlobal->qryRollHExp;
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("The change log is not available"));
    // The leading :: picks the free function; inside the class the plain name would find this
    // method instead.
    const int rolled = ::RollHolidayExceptions(q, dmGlobal->dbsGlobalHR, *dmEmpCom->zqLogFile);
    ShowGridColumns(q, {{QStringLiteral("DDateFrom"), QStringLiteral("From")}, {QStringLiteral("ADescription"), QStringLiteral("Description")}});
    KeepGridColumnOrder(grdHexp, {QStringLiteral("DDateFrom"), QStringLiteral("ADescription")});
    // With 3 exceptions rolled the grid shows and the label hides; with 0 they change places.
    grdHexp->setVisible(rolled > 0);
    lblRollover->setVisible(rolled == 0);
    if (rolled == 0)
        lblRollover->setText(MessageText(857));
}

void TfraYearEndHolidays::grdHexpDblClick()
{
    Query &q = dmGlobal->qryRollHExp;
    // A closed or empty query has no current row to edit, so the double click does nothing.
    if (!q.active() || q.isEmpty())
        return;
    TfrmExpDate dialog(pgExceptions);
    dialog.lblDescription->setText(q.fieldByName(QStringLiteral("ADescription")).asString());
    dialog.Range = ReadExceptionDateRange(dmGlobal->dbsGlobalHR);
    // The row is put into edit state before the dialog opens, and both outcomes end that state:
    // post on acceptance, cancel otherwise.
    q.edit();
    if (dialog.exec() == QDialog::Accepted) {
        q.post();
        if (dmEmpCom && dmEmpCom->zqLogFile)
            dmEmpCom->zqLogFile->ApplyAndLog(dmGlobal->dbsGlobalHR, {&q});
    } else {
        q.cancel();
    }
}

PublicHolidayResult TfraYearEndHolidays::AddPublicHolidayAbsences(const QList<DatabaseListEntry> &databases,
                                                                  const EmployeeDatabaseOpener &open, const PublicHolidayCost &cost)
{
    // Checked before the bars and the wait cursor appear, so this throw has nothing to put back.
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("The change log is not available"));
    WaitCursor wait;
    pbRolldb->show();
    pbRollEmp->show();
    // Shared by the normal and the failing way out, so both leave the bars hidden and the cursor
    // restored.
    const auto done = [this, &wait] {
        pbRolldb->hide();
        pbRollEmp->hide();
        wait.restore();
    };
    pbRolldb->setRange(0, int(databases.size()));
    pbRolldb->setValue(0);
    PublicHolidayProgress progress;
    progress.database = [this](const QString &, int employees) {
        pbRolldb->setValue(pbRolldb->value() + 1);
        // A range of 0 to 0 would turn the bar into a busy indicator, so a database with 0
        // employees gets the range 0 to 1.
        pbRollEmp->setRange(0, std::max(employees, 1));
        pbRollEmp->setValue(0);
        // The booking runs in the user interface thread; without this call the bars would not
        // repaint until it ends.
        QCoreApplication::processEvents();
    };
    progress.employee = [this] {
        pbRollEmp->setValue(pbRollEmp->value() + 1);
        QCoreApplication::processEvents();
    };
    PublicHolidayResult result;
    try {
        // The exceptions and settings are read as arguments inside the try, so a failed read also
        // passes through the clean-up before it is thrown on to the caller.
        result = ::AddPublicHolidayAbsences(databases, ReadRollingExceptions(dmGlobal->dbsGlobalHR), ReadPublicHolidaySettings(),
                                            dmGlobal->dbsGlobalHR, *dmEmpCom->zqLogFile, open, cost, progress);
    } catch (...) {
        done();
        throw;
    }
    done();
    return result;
}
