/*
 * Fills a dialog from LatenessPointSettings, lets the user change the values on screen, and writes
 * them back only when OK passes its checks. Between load and save the grid is the sole store of
 * the steps: the rows above the last are steps, and the last row is the "Greater than" row holding
 * the points beyond them. Button handlers that change the steps end in sortSteps or
 * relabelLastRow, which keep the order and the last row's label in line with the steps. Code that
 * walks the steps therefore stops at rowCount() - 1 and relies on that last row being there.
 */
#include "fPoints.h"

#include "fMins.h"

#include "uPoints.h"
#include "uReportGrid.h"

#include "DialogService.h"

#include <QComboBox>
#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

QString numberText(double value)
{
    return QString::number(value, 'g', 12);
}

} } // namespace KESTRUM_UNITY_ID

TfrmPoints::TfrmPoints(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmPoints"));
    setWindowTitle(QStringLiteral("Points"));
    resize(420, 420);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Specify the number of steps by which lateness is to be analysed and the number of "
                                           "points attached to each step"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *expiry = new QHBoxLayout;
    expiry->addWidget(new QLabel(QStringLiteral("Points to Expire After"), this));
    edtPoints = new QLineEdit(this);
    edtPoints->setObjectName(QStringLiteral("edtPoints"));
    edtPoints->setMaximumWidth(60);
    cboUnits = new QComboBox(this);
    cboUnits->setObjectName(QStringLiteral("cboUnits"));
    cboUnits->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months"), QStringLiteral("Years")});
    expiry->addWidget(edtPoints);
    expiry->addWidget(cboUnits);
    expiry->addStretch();
    layout->addLayout(expiry);
    grdPoints = NewReportGrid(this, QStringLiteral("grdPoints"),
                              {QStringLiteral("Up To \"X\" Minutes Late"), QStringLiteral("Points")});
    // Cells can be typed over directly, so text that never went through TfrmMins can reach the
    // grid. That is why cmdOKClick parses every cell again.
    grdPoints->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdPoints->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(grdPoints);
    auto *buttons = new QHBoxLayout;
    cmdAdd = NewButton(this, QStringLiteral("cmdAdd"), QStringLiteral("Add"));
    AdvSmoothButton1 = NewButton(this, QStringLiteral("AdvSmoothButton1"), QStringLiteral("Edit"));
    AdvSmoothButton2 = NewButton(this, QStringLiteral("AdvSmoothButton2"), QStringLiteral("Del"));
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    buttons->addWidget(cmdAdd);
    buttons->addWidget(AdvSmoothButton1);
    buttons->addWidget(AdvSmoothButton2);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAddClick(); });
    connect(AdvSmoothButton1, &QPushButton::clicked, this, [this] { AdvSmoothButton1Click(); });
    connect(AdvSmoothButton2, &QPushButton::clicked, this, [this] { AdvSmoothButton2Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // Comes last because FormCreate fills the combo box and the grid, which have to exist by then.
    createForm();
}

void TfrmPoints::FormCreate()
{
    using KESTRUM_UNITY_ID::numberText;
    const LatenessPointSettings s = LatenessPointSettings::Load();
    edtPoints->setText(QString::number(s.expiryCount));
    for (int i = 0; i < cboUnits->count(); ++i) {
        // Letter case is ignored, so a stored "weeks" selects "Weeks". A unit that matches nothing
        // leaves the combo where it was, which on a new form is its first item, "Days".
        if (cboUnits->itemText(i).compare(s.expiryUnits, Qt::CaseInsensitive) == 0)
            cboUnits->setCurrentIndex(i);
    }
    grdPoints->setRowCount(0);
    for (const LatenessPointSettings::Step &step : s.steps)
        AppendGridRow(grdPoints, {numberText(step.minutes), numberText(step.points)});
    // Only the points are given here. The first cell stays empty until sortSteps, through
    // relabelLastRow, writes the label from the highest step.
    AppendGridRow(grdPoints, {QString(), numberText(s.defaultPoints)});
    sortSteps();
}

// Rebuilds the last row's label from the minutes in the row above it: steps 5 and 10 give "Greater
// than 10", and no steps at all give "Greater than 0". The grid must already hold its last row,
// and the steps must be in order, or the label names the wrong limit.
void TfrmPoints::relabelLastRow()
{
    const int last = grdPoints->rowCount() - 1;
    const QString previous = last > 0 ? grdPoints->item(last - 1, 0)->text() : QStringLiteral("0");
    auto *label = new QTableWidgetItem(QStringLiteral("Greater than ") + previous);
    // Leaving out the editable flag keeps the label from being typed over, although the grid
    // itself accepts every edit trigger.
    label->setFlags(Qt::ItemIsEnabled);
    grdPoints->setItem(last, 0, label);
}

void TfrmPoints::cmdAddClick()
{
    using KESTRUM_UNITY_ID::numberText;
    TfrmMins mins(this);
    if (mins.exec() != QDialog::Accepted)
        return;
    // The new step goes in before the "Greater than" row, then takes its place among the steps.
    const QStringList step{QString::number(mins.edtMins->text().trimmed().toInt()), numberText(mins.edtPoints->text().trimmed().toDouble())};
    const int last = grdPoints->rowCount() - 1;
    // Inserting at the last index pushes the "Greater than" row down: with three rows the new step
    // takes index 2 and that row moves to 3.
    grdPoints->insertRow(last);
    SetGridRow(grdPoints, last, step);
    sortSteps();
    // Sorting may have moved the new step, so it is looked up by its texts to make it the current
    // row. The search runs upwards because the sort is stable: of several identical steps, the one
    // just added is the lowest.
    for (int r = grdPoints->rowCount() - 2; r >= 0; --r) {
        if (GridRowTexts(grdPoints, r) == step) {
            grdPoints->setCurrentCell(r, 0);
            break;
        }
    }
}

// Takes the step rows out as text, sorts them and writes them back, so what was typed survives
// unconverted. Comparing as numbers puts "9" before "10", which a text comparison would reverse;
// text that is no number counts as 0 and goes to the top. Equal minutes keep their order.
void TfrmPoints::sortSteps()
{
    const int last = grdPoints->rowCount() - 1;
    QList<QStringList> rows;
    for (int r = 0; r < last; ++r)
        rows << GridRowTexts(grdPoints, r);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QStringList &a, const QStringList &b) { return a.value(0).toDouble() < b.value(0).toDouble(); });
    for (int r = 0; r < last; ++r)
        SetGridRow(grdPoints, r, rows.at(r));
    relabelLastRow();
}

// Edits a copy of the current row in TfrmMins, and the grid changes only when that dialog is
// accepted. For the last row the minutes are cut from the label after its final space, so "Greater
// than 10" shows 10.
void TfrmPoints::AdvSmoothButton1Click()
{
    const int row = grdPoints->currentRow();
    if (row < 0)
        return;
    const bool greaterThan = row == grdPoints->rowCount() - 1;
    const QStringList cells = GridRowTexts(grdPoints, row);
    TfrmMins mins(this);
    // The "Greater than" row shows the last step's minutes, which it cannot change.
    mins.edtMins->setText(greaterThan ? cells.value(0).section(QLatin1Char(' '), -1) : cells.value(0));
    mins.edtPoints->setText(cells.value(1));
    mins.setMinutesReadOnly(greaterThan);
    if (mins.exec() != QDialog::Accepted)
        return;
    if (greaterThan) {
        // Just the points cell is written, which leaves the label and its flags alone. No step has
        // moved, so no sort is needed.
        grdPoints->item(row, 1)->setText(mins.edtPoints->text().trimmed());
        return;
    }
    SetGridRow(grdPoints, row, {mins.edtMins->text().trimmed(), mins.edtPoints->text().trimmed()});
    sortSteps();
}

void TfrmPoints::AdvSmoothButton2Click()
{
    const int row = grdPoints->currentRow();
    if (row < 0)
        return;
    // The other methods treat the last row as the "Greater than" row, so it has to stay even when
    // no steps are left.
    if (row == grdPoints->rowCount() - 1) {
        dialogs::showInformation(QStringLiteral("Unable to delete Greater than row"));
        return;
    }
    if (DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("Are you sure"), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    grdPoints->removeRow(row);
    // Removing a row cannot upset the order, but it can remove the highest step: deleting 10 from
    // 5 and 10 must turn the label into "Greater than 5".
    relabelLastRow();
}

void TfrmPoints::cmdOKClick()
{
    LatenessPointSettings s;
    bool ok = false;
    s.expiryCount = edtPoints->text().trimmed().toInt(&ok);
    // toInt reports failure for an empty field and for "2.5", and zero or a negative count is
    // refused as well.
    if (!ok || s.expiryCount <= 0) {
        dialogs::showInformation(QStringLiteral("Points to Expire After must be a whole number above 0."));
        return;
    }
    s.expiryUnits = cboUnits->currentText();
    const int last = grdPoints->rowCount() - 1;
    for (int r = 0; r < last; ++r) {
        const QStringList cells = GridRowTexts(grdPoints, r);
        bool minutesOk = false;
        bool pointsOk = false;
        const double minutes = cells.value(0).trimmed().toDouble(&minutesOk);
        const double points = cells.value(1).trimmed().toDouble(&pointsOk);
        // Minutes may have a fraction but must be above 0, while the points of a step need only be
        // a number, so 0 or a negative value passes.
        if (!minutesOk || minutes <= 0) {
            dialogs::showInformation(QStringLiteral("Mins must be above 0"));
            return;
        }
        if (!pointsOk) {
            dialogs::showInformation(QStringLiteral("Points must be valid number."));
            return;
        }
        s.steps << LatenessPointSettings::Step{minutes, points};
    }
    // Minutes typed straight into a cell do not re-sort the grid, so the rows may be out of order
    // here.
    std::sort(s.steps.begin(), s.steps.end(), [](const auto &a, const auto &b) { return a.minutes < b.minutes; });
    s.defaultPoints = GridRowTexts(grdPoints, last).value(1).trimmed().toDouble(&ok);
    if (!ok) {
        dialogs::showInformation(QStringLiteral("Points must be valid number."));
        return;
    }
    // Reached only after every check has passed. The settings are stored before the result is set,
    // so an exception while saving leaves the dialog open.
    s.Save();
    setModalResult(mrOk);
    close();
}

void TfrmPoints::cmdCancelClick()
{
    setModalResult(mrCancel);
    close();
}
