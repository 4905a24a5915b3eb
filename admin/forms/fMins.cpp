/*
 * Edits one pair of minutes and points and closes with OK once LatePointsEntry::Check accepts the
 * two texts. The fields start at 1 and 0; they are public, so a caller can fill them and lock the
 * minutes before showing the dialog, and read them afterwards. On a refusal the check's result
 * supplies the field, the replacement text and the message.
 */
#include "fMins.h"

#include "uPoints.h"

#include "DialogService.h"
#include "WidgetFactory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMins::TfrmMins(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMins"));
    setWindowTitle(QStringLiteral("Late Points"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edtMins = widgets::make<QLineEdit>(this, "edtMins");
    edtMins->setText(QStringLiteral("1"));
    edtPoints = widgets::make<QLineEdit>(this, "edtPoints");
    edtPoints->setText(QStringLiteral("0"));
    auto *upTo = widgets::label(this, "lblUpTo", QStringLiteral("Up to"));
    upTo->setBuddy(edtMins);
    grid->addWidget(upTo, 0, 0);
    grid->addWidget(edtMins, 0, 1);
    grid->addWidget(widgets::label(this, "lblMins", QStringLiteral("Mins")), 0, 2);
    auto *points = widgets::label(this, "lblPoints", QStringLiteral("Points"));
    points->setBuddy(edtPoints);
    grid->addWidget(points, 1, 0);
    grid->addWidget(edtPoints, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    // Enter in either field therefore runs the same check as a click on OK.
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmMins::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, sizeHint().height());
}

void TfrmMins::setMinutesReadOnly(bool readOnly)
{
    edtMins->setReadOnly(readOnly);
    // Black text is set with the yellow so that it stays readable under a dark palette; the empty
    // sheet brings back the normal look.
    edtMins->setStyleSheet(readOnly ? QStringLiteral("background-color: #ffff00; color: black;") : QString());
}

void TfrmMins::cmdOKClick()
{
    // The lock state is taken from the field itself, so the check cannot disagree with what the
    // user sees.
    const LatePointsEntry entry = LatePointsEntry::Check(edtMins->text(), edtPoints->text(), edtMins->isReadOnly());
    if (entry.refused == LatePointsEntry::None) {
        accept();
        return;
    }
    // None has been dealt with above, so a refusal that is not about the minutes concerns the
    // points.
    QLineEdit *field = entry.refused == LatePointsEntry::Minutes ? edtMins : edtPoints;
    field->setText(entry.resetTo);
    dialogs::showInformation(entry.message);
    // Focus is set after the box has closed, since the box takes it while open. With the text
    // selected, typing replaces the value just put back.
    field->setFocus();
    field->selectAll();
}
