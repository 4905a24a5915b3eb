/*
 * Builds two read-only dialogs that show one training row, a planned one or a past one, as caption
 * and value pairs. Each constructor hands its row and a table of captions and columns to a shared
 * helper, which lays out the labels and returns an Edit button. The constructor then adapts the
 * base dialog's own buttons and ties Edit to a modal result, so the caller does the editing. The
 * row is read only during construction, so the labels don't follow later changes to it.
 */
#include "fViewTrn.h"
#include "UnityId.h"

#include "Field.h"
#include "Query.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// One line of the form. Entries are aggregate-initialised in member order, so a date without a
// suffix must pass nullptr to reach the last member.
struct Shown
{
    const char *caption;
    const char *field;
    const char *suffix = nullptr;
    bool date = false;
};

QString shownValue(const Query &row, const Shown &s)
{
    const Field *field = row.findField(QString::fromLatin1(s.field));
    // A missing column and a NULL both give empty text, before the suffix is added, so an empty
    // duration doesn't show a lone "days".
    if (!field || field->isNull())
        return QString();
    // The time of day is dropped and nothing is zero-padded: 5 March 2024 shows as 5/3/2024.
    QString text = s.date ? field->asDateTime().date().toString(QStringLiteral("d/M/yyyy")) : field->asString();
    if (s.suffix)
        text += QLatin1Char(' ') + QString::fromLatin1(s.suffix);
    return text;
}

// The values as label pairs, and an "Edit" button beside the dialog's own buttons.
QPushButton *fill(TfrmBasDialog *dialog, const Query &row, const QList<Shown> &shown)
{
    auto *layout = new QVBoxLayout(dialog->ClientArea);
    auto *form = new QFormLayout;
    for (const Shown &s : shown) {
        auto *value = new QLabel(shownValue(row, s), dialog->ClientArea);
        // The name comes from the column, as in lblACourse, so a column should appear once per
        // table for lookups by name to stay unambiguous.
        value->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(s.field));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(QString::fromLatin1(s.caption), value);
    }
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *edit = new QPushButton(QStringLiteral("Edit"), dialog->ClientArea);
    edit->setObjectName(QStringLiteral("cmdEdit"));
    buttons->addWidget(edit);
    layout->addLayout(buttons);
    dialog->cmdCancel->setText(QStringLiteral("Exit"));
    // Returned unconnected, because mrEdit belongs to each dialog class.
    return edit;
}

} } // namespace KESTRUM_UNITY_ID

TfrmViewTPl::TfrmViewTPl(const Query &plan, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmViewTPl"));
    setWindowTitle(QStringLiteral("View Training Planner"));
    cmdEdit = KESTRUM_UNITY_ID::fill(this, plan,
                   {{"Date Complete By", "DCompleteBy", nullptr, true}, {"Course", "ACourse"}, {"Subject", "ASubject"},
                    {"Provider", "AProvider"}, {"Location", "ALocation"}, {"Course Type", "ACourseType"},
                    {"Date Scheduled", "DScheduled", nullptr, true}, {"Notes", "MNotes"}, {"Currency", "ACurrency"},
                    {"Grant Aided", "LGrantAided"}, {"Employee Contribution", "BEmpContrib"}, {"Cost", "BCost"},
                    {"Expiry Period", "IExpiryPeriod", "days"}, {"Duration", "NDuration", "days"}});
    cmdok->setText(QStringLiteral("Complete"));
    connect(cmdEdit, &QPushButton::clicked, this, [this] { setModalResult(mrEdit); });
    createForm();
}

TFrmViewTrn::TFrmViewTrn(const Query &history, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("FrmViewTrn"));
    setWindowTitle(QStringLiteral("View Training History"));
    cmdEdit = KESTRUM_UNITY_ID::fill(this, history,
                   {{"Date", "DDate", nullptr, true}, {"Expiry Date", "ExpiryDate", nullptr, true}, {"Course Type", "ACourseType"},
                    {"Course", "ACourse"}, {"Subject", "ASubject"}, {"Provider", "Provider"}, {"Location", "ALocation"},
                    {"Notes", "MNotes"}, {"Currency", "ACurrency"}, {"Grant Aided", "LGrantAided"}, {"Assessment", "Assessment"},
                    {"Completed", "Completed"}, {"Employee Contribution", "NEmpContrib"}, {"Additional Cost", "NAddCost"},
                    {"Cost", "NCost"}, {"Duration", "NDuration"}});
    cmdok->hide();
    connect(cmdEdit, &QPushButton::clicked, this, [this] { setModalResult(mrEdit); });
    createForm();
}
