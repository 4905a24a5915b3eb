/*
 * Shows the calculation trace of one employee's scheme as read-only text, one trace line per row.
 * The dialog calculates nothing itself: SchemeCalculationTrace returns the lines, the employee's
 * caption and whether the scheme was found.
 */
#include "fabsCalc.h"

#include "DialogService.h"
#include "WidgetFactory.h"
#include "uAbsSchemes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmAbsCalc::TfrmAbsCalc(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmAbsCalc"));
    setWindowTitle(QStringLiteral("Absence Calculation"));
    auto *layout = new QVBoxLayout(ClientArea);
    lblEmp = widgets::label(ClientArea, "lblEmp", QString());
    memAbs = widgets::make<QPlainTextEdit>(ClientArea, "memAbs");
    memAbs->setReadOnly(true);
    layout->addWidget(lblEmp);
    layout->addWidget(memAbs, 1);
    resize(560, 460);
    createForm();
}

void TfrmAbsCalc::ShowAbsenceCalculation(const QString &staffNo, const QString &schemeName, const QDate &end)
{
    memAbs->clear();
    const CalculationTrace trace = SchemeCalculationTrace(staffNo, schemeName, end);
    // The lines go in before the check on found, so whatever the trace holds can be read behind
    // the message about a missing scheme.
    memAbs->setPlainText(trace.lines.join(QLatin1Char('\n')));
    if (!trace.found) {
        DialogService::instance().messageBox(QStringLiteral("Kestrum"), QStringLiteral("Unable to locate scheme"),
                                             DialogService::Information, DialogService::Ok);
        return;
    }
    lblEmp->setText(trace.employee);
}
