/*
 * Recalculates one employee's day and, unless asked to be silent, shows a small window that
 * follows the work. RecalcEmployeeDayWithProgress owns the window and gives the engine a callback;
 * at each stage the callback moves the bar, shows that stage's label and lets the window repaint.
 * Afterwards the employee datasets are put back on the day, and failures from that step join the
 * outcome that the caller receives.
 */
#include "fUpdDay.h"

#include "Common.h"
#include "Database.h"
#include "WaitCursor.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fTranslate.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

// With these hints the window has a title bar but no close button, so the user cannot close it
// during the run.
TfrmUpdDay::TfrmUpdDay(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmUpdDay"));
    auto *layout = new QVBoxLayout(this);
    const auto label = [this, layout](const char *name, const char *text, bool visible) {
        auto *l = new QLabel(QString::fromLatin1(text), this);
        // ShowStage finds a label by this object name, so the two must agree.
        l->setObjectName(QString::fromLatin1(name));
        l->setVisible(visible);
        layout->addWidget(l);
        return l;
    };
    lblUpdating = label("lblUpdating", "Updating Day information", true);
    lblOvertime = label("lblOvertime", "Checking for Overtime ", false);
    lblEvents = label("lblEvents", "Updating Events", false);
    lblHolidayExp = label("lblHolidayExp", "WTA Exceptions", false);
    pbUpdating = new QProgressBar(this);
    pbUpdating->setObjectName(QStringLiteral("pbUpdating"));
    // The stages set 0 to 3 as they begin; 4 is set only after the engine has returned.
    pbUpdating->setRange(0, 4);
    pbUpdating->setValue(0);
    layout->addWidget(pbUpdating);
    TranslateFormOrReport(this, LanguageCode);
    // Follows the translation, so the title takes the translated label text.
    setWindowTitle(lblUpdating->text());
    setMinimumWidth(300);
}

void TfrmUpdDay::ShowStage(const QString &labelName)
{
    // Hides the labels that do not match, so a name that fits none leaves no stage text on show.
    for (QLabel *l : {lblUpdating, lblOvertime, lblEvents, lblHolidayExp})
        l->setVisible(l->objectName() == labelName);
}

attendance::DayRecalcOutcome RecalcEmployeeDayWithProgress(const QString &staffNo, const QDate &day, bool silent)
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    // Stays null in a silent run, hence the checks below. Ownership here removes the window on
    // return and also when the engine throws.
    std::unique_ptr<TfrmUpdDay> window;
    if (!silent) {
        window = std::make_unique<TfrmUpdDay>();
        window->show();
        // Paints the window before the engine takes over the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    WaitCursor cursor;
    // Each stage the engine reaches shows its label and moves the bar on (four steps in all).
    attendance::DayProgress progress;
    if (window) {
        // The callback holds a plain pointer, which is valid because the window outlives the
        // engine call.
        progress = [w = window.get()](attendance::DayStage stage) {
            switch (stage) {
            case attendance::DayStage::DayRow:
                w->pbUpdating->setValue(0);
                w->ShowStage(QStringLiteral("lblUpdating"));
                break;
            case attendance::DayStage::Overtime:
                w->pbUpdating->setValue(1);
                w->ShowStage(QStringLiteral("lblOvertime"));
                break;
            case attendance::DayStage::Events:
                w->pbUpdating->setValue(2);
                w->ShowStage(QStringLiteral("lblEvents"));
                break;
            case attendance::DayStage::Exceptions:
                w->pbUpdating->setValue(3);
                w->ShowStage(QStringLiteral("lblHolidayExp"));
                break;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    attendance::DayRecalcOutcome outcome =
        attendance::RunDayRecalculation(*dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, staffNo, day, progress);
    if (window)
        window->pbUpdating->setValue(4);
    // The screen that asked for it finds the employee's datasets on the day again.
    if (dmEmpDts) {
        // The result is dropped on purpose: what was gathered earlier must not be counted with the
        // failures of the repositioning step below.
        attendance::TakeEngineFailures();
        attendance::RunEngineStep(attendance::EngineStep::DayStages,
                                  [&] { attendance::PositionEmployeeDataSets(*dmEmpDts, staffNo, day); });
        outcome.failures += attendance::TakeEngineFailures();
    }
    return outcome;
}
