/*
 * Lets the payroll week settings be viewed and changed in one dialog. The constructor builds the
 * fields, reads the stored settings once and fills the fields from them, while the areas on offer
 * come from the global HR database. Nothing is stored while the user types: cmdOKClick gathers the
 * fields into one record and writes it, and Cancel leaves the stored settings as they were.
 */
#include "fPayrollWeek.h"
#include "DBDateEdit.h"

#include "DialogService.h"
#include "d_GblHR.h"
#include "uPayExport.h"
#include "uPayrollWeek.h"
#include "DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmPayrollWeek::TfrmPayrollWeek(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPayrollWeek"));
    setWindowTitle(QStringLiteral("Payroll Week"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cboArea = new QComboBox(this);
    cboArea->setObjectName(QStringLiteral("cboArea"));
    // Editable, so an area that the database does not list can still be shown and typed.
    cboArea->setEditable(true);
    dtpWeek = new DBDateEdit(this);
    dtpWeek->setObjectName(QStringLiteral("dtpWeek"));
    dtpWeek->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpWeek->setCalendarPopup(true);
    spnWeekNo = new QSpinBox(this);
    spnWeekNo->setObjectName(QStringLiteral("spnWeekNo"));
    // The spin box holds values to this range: a stored 60 would show as 53, and OK would then
    // write 53.
    spnWeekNo->setRange(0, 53);
    dtpDoubleWeek = new DBDateEdit(this);
    dtpDoubleWeek->setObjectName(QStringLiteral("dtpDoubleWeek"));
    dtpDoubleWeek->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDoubleWeek->setCalendarPopup(true);
    chkSignedOff = new QCheckBox(QStringLiteral("The week is signed off for the payroll"), this);
    chkSignedOff->setObjectName(QStringLiteral("chkSignedOff"));
    form->addRow(QStringLiteral("&Area"), cboArea);
    form->addRow(QStringLiteral("&Week starting"), dtpWeek);
    form->addRow(QStringLiteral("Week &number"), spnWeekNo);
    form->addRow(QStringLiteral("Two-week pay &from"), dtpDoubleWeek);
    form->addRow(QString(), chkSignedOff);
    layout->addLayout(form);
    lblFiles = new QLabel(this);
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    lblFiles->setWordWrap(true);
    lblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFiles->setText(QStringLiteral("The payroll export writes %1 (a text file); Print Pay Sheets writes %2 and opens it in the "
                                     "desktop's web browser.")
                          .arg(attendance::ExportFileName(), attendance::PaySheetFileName()));
    layout->addWidget(lblFiles);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("OK")}, {"cmdCancel", QStringLiteral("Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPayrollWeek::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const attendance::PayrollWeek week = attendance::ReadPayrollWeek();
    try {
        // Without the global data module the list stays empty, and an error while reading it is
        // only reported; either way the dialog opens and the area can be typed.
        if (dmGlobal)
            cboArea->addItems(attendance::PayrollAreas(dmGlobal->dbsGlobalHR));
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
    }
    // With no stored area, the combo box keeps the first listed area as its text, and OK writes
    // that one.
    if (!week.area.isEmpty())
        cboArea->setCurrentText(week.area);
    dtpWeek->setDate(week.weekDate);
    spnWeekNo->setValue(week.weekNo);
    dtpDoubleWeek->setDate(week.doubleWeek);
    chkSignedOff->setChecked(week.signedOff);
}

void TfrmPayrollWeek::cmdOKClick()
{
    try {
        // The values are passed by position, so their order must follow the settings record.
        // Trimming turns an area of spaces into an empty one.
        attendance::WritePayrollWeek({cboArea->currentText().trimmed(), dtpWeek->date(), spnWeekNo->value(), chkSignedOff->isChecked(),
                                      dtpDoubleWeek->date()});
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()));
        // Leaves the dialog open with the entries as typed; accept is reached only after a write
        // that did not throw.
        return;
    }
    accept();
}
