/*
 * Lets the user type one text for each weekday and hands the texts back unparsed. The caller fills
 * the boxes with setHours, runs the dialog, and reads hours() and Changed afterwards. Position
 * alone links a text to its day, so both lists run from Monday to Sunday.
 */
#include "fDailyHours.h"
#include "DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDailyHours::TfrmDailyHours(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDailyHours"));
    setWindowTitle(QStringLiteral("Daily Hours Entry"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("These are the daily hours as they are currently specified"), this));
    layout->addWidget(new QLabel(QStringLiteral("Make whatever changes you need to and click OK to save "), this));
    auto *form = new QFormLayout;
    const char *const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (const char *day : days) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(day));
        // textEdited fires for typing but not for setText, so filling the boxes through setHours
        // does not count as a change.
        connect(edit, &QLineEdit::textEdited, this, [this] { Changed = true; });
        form->addRow(QLatin1String(day), edit);
        edtDays << edit;
    }
    layout->addLayout(form);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"btnOK", QStringLiteral("OK")}, {"btnClose", QStringLiteral("Close")}, false);
    btnOK = buttons.ok;
    btnClose = buttons.cancel;
    // The result is QDialogButtonBox::Yes (16384), not QDialog::Accepted (1), so callers must
    // compare with Yes.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialogButtonBox::Yes); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDailyHours::setHours(const QStringList &hours)
{
    // The shorter list decides: given five texts, Saturday and Sunday keep what they had.
    for (int i = 0; i < edtDays.size() && i < hours.size(); ++i)
        edtDays.at(i)->setText(hours.at(i));
}

QStringList TfrmDailyHours::hours() const
{
    QStringList out;
    for (const QLineEdit *e : edtDays)
        out << e->text();
    return out;
}

void TfrmDailyHours::showEvent(QShowEvent *event)
{
    Changed = false;
    QDialog::showEvent(event);
}
