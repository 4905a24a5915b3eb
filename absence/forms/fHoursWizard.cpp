/*
 * Builds a three-page dialog that asks for an hours-per-day rate and, when it was given the
 * absence rows, converts them with it. The first constructor delegates to the second and then
 * stores its arguments, so a null m_absences marks the asking-only mode. cmdNextClick carries the
 * flow: it parses the rate, converts, sets m_converted and updates the master row. done and
 * closeEvent both test m_converted, so the window stays up until the rate is settled or the
 * conversion has succeeded.
 */
#include "fHoursWizard.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "uHoursWizard.h"
#include "uLeave.h"
#include "uWizardPages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmHoursWizard::TfrmHoursWizard(Query &absences, Database &employeeDb, TLogFile &log, Query *master, QWidget *parent)
    : TfrmHoursWizard(parent)
{
    // Only the addresses are kept, so the queries, the database and the log must outlive the
    // dialog.
    m_absences = &absences;
    m_db = &employeeDb;
    m_log = &log;
    m_master = master;
}

TfrmHoursWizard::TfrmHoursWizard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHoursWizard"));
    setWindowTitle(QStringLiteral("Absence Units Change"));
    resize(480, 300);
    auto *outer = new QVBoxLayout(this);
    pages = widgets::make<QStackedWidget>(this, "pages");
    outer->addWidget(pages, 1);
    AddWizardPage(pages, "pagWelcome", QStringLiteral("Update Absence History"),
                  QStringLiteral("This employees absence units have changed.  The absence history records will now be "
                                 "converted. Please click on Next to continue."));
    // AddWizardPage returns a widget lying on the page; its parent is the page, whose layout takes
    // the rate row below.
    QWidget *convert =
        AddWizardPage(pages, "pagConvert", QStringLiteral("Conversion Rules"), QStringLiteral("Please enter the conversion rate:"))
            ->parentWidget();
    auto *rateRow = new QHBoxLayout;
    edtRate = widgets::lineEdit(convert, "edtRate");
    rateRow->addWidget(widgets::label(convert, "lblDay", QStringLiteral("1 Day =")));
    rateRow->addWidget(edtRate);
    rateRow->addWidget(widgets::label(convert, "lblHours", QStringLiteral("hours")));
    rateRow->addStretch(1);
    static_cast<QVBoxLayout *>(convert->layout())->addLayout(rateRow);
    static_cast<QVBoxLayout *>(convert->layout())->addStretch(1);
    AddWizardPage(pages, "pagFinish", QStringLiteral("Finished!"),
                  QStringLiteral("This employees absence records have been converted to the absenece units for this holiday "
                                 "scheme.  Please click the finish button to continue."));
    for (int i = 0; i < pages->count(); ++i)
        static_cast<QVBoxLayout *>(pages->widget(i)->layout())->addStretch(1);
    auto *buttons = new QHBoxLayout;
    cmdBack = widgets::pushButton(this, "cmdBack", QStringLiteral("< Back"));
    cmdNext = widgets::pushButton(this, "cmdNext", QStringLiteral("Next >"));
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    outer->addLayout(buttons);
    connect(cmdBack, &QPushButton::clicked, this, &TfrmHoursWizard::cmdBackClick);
    connect(cmdNext, &QPushButton::clicked, this, &TfrmHoursWizard::cmdNextClick);
    // Gives the box a rate even when the opener does not call SetDefaultRate with the employee's
    // own hours.
    SetDefaultRate(0, false);
    goTo(pagWelcome);
}

void TfrmHoursWizard::SetDefaultRate(double weeklyHours, bool schemeIncludesWeekends)
{
    // At most 15 significant digits and no trailing zeros, with the decimal sign of the user's
    // locale: 7.5 shows as 7.5 or 7,5.
    edtRate->setText(QLocale::system().toString(DefaultConversionRate(weeklyHours, schemeIncludesWeekends), 'g', 15));
}

int TfrmHoursWizard::page() const
{
    return pages->currentIndex();
}

void TfrmHoursWizard::goTo(Page page)
{
    pages->setCurrentIndex(page);
    // Back works on the rate page alone; from the finish page it would lead to converting the same
    // absences a second time.
    cmdBack->setEnabled(page == pagConvert);
    cmdNext->setText(page == pagFinish ? QStringLiteral("Finish") : QStringLiteral("Next >"));
}

void TfrmHoursWizard::cmdBackClick()
{
    if (page() == pagConvert)
        goTo(pagWelcome);
}

void TfrmHoursWizard::cmdNextClick()
{
    switch (page()) {
    case pagWelcome:
        goTo(pagConvert);
        return;
    case pagConvert: {
        const std::optional<double> rate = ParseConversionRate(edtRate->text());
        if (!rate) {
            dialogs::showMessage(QStringLiteral("Please enter a number of hours greater than 0."));
            edtRate->setFocus();
            return;
        }
        m_rate = *rate;
        // Asking only: m_converted lets the window close although no row was touched.
        if (!m_absences) {
            m_converted = true;
            goTo(pagFinish);
            return;
        }
        try {
            ConvertAbsenceUnits(*m_absences, *m_db, *m_log, ConvertDaysToHours, *rate);
        } catch (const std::exception &error) {
            // After a failure the rate page stays up and m_converted stays false, so the user can
            // press Next again but cannot leave.
            const auto *db = dynamic_cast<const DbError *>(&error);
            dialogs::showMessage(db ? db->message() : QString::fromUtf8(error.what()));
            return;
        }
        m_converted = true;
        if (m_master) {
            const double taken = AnnualLeaveDaysLost(StaffNo, QStringLiteral("Employee"), LeaveYearStart, LeaveYearEnd);
            // A row already being edited or inserted is used as it is. The figure is only set
            // here; posting the row is left to the caller.
            if (m_master->state() != dsEdit && m_master->state() != dsInsert)
                m_master->edit();
            m_master->fieldByName(QStringLiteral("LeaveTaken")).setAsFloat(taken);
        }
        goTo(pagFinish);
        return;
    }
    default:
        accept();
    }
}

// Escape arrives here through reject, so it is held back in the same way as accept.
void TfrmHoursWizard::done(int result)
{
    // The absences must not be left in mixed units through this window.
    if (!m_converted)
        return;
    QDialog::done(result);
}

void TfrmHoursWizard::closeEvent(QCloseEvent *event)
{
    if (!m_converted) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
