/*
 * Builds the Settings dialog as a copy of another window's option controls and moves values
 * between the two by object name. The constructor creates the fixed month and point-in-time
 * controls, clones the remaining options from the panel, and then loads the values from the
 * window. TakeValuesBack runs the same exchange in the other direction. A control takes part only
 * if both sides have one of the same type and name, so renaming one side silently drops it from
 * the exchange.
 */
#include "fRepSettings.h"
#include "UnityId.h"
#include "DBDateEdit.h"

#include "WidgetFactory.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

template <class W>
W *sameWindowChild(QWidget *owner, const QString &name)
{
    // findChildren also descends into child dialogs, which are windows of their own. Comparing
    // window() keeps a same-named control in such a dialog from being taken.
    for (W *w : owner->findChildren<W *>(name))
        if (w->window() == owner->window())
            return w;
    return nullptr;
}

// Unnamed controls and those without a partner in the target are passed over without an error.
template <class W, class Copy>
void exchange(const QWidget *from, QWidget *to, Copy copy)
{
    for (W *w : from->findChildren<W *>())
        // Inner parts of Qt's controls (the edit inside a spin box or date picker) are
        // named "qt_..." and left to their control.
        if (w->window() == from->window() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            if (W *target = sameWindowChild<W>(to, w->objectName()))
                copy(w, target);
}

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} } // namespace KESTRUM_UNITY_ID

// Setting a differing value fires the target's change signals, such as toggled or valueChanged, so
// handlers connected there run during the copy.
void ExchangeControlValues(const QWidget *from, QWidget *to)
{
    KESTRUM_UNITY_ID::exchange<QCheckBox>(from, to, [](QCheckBox *a, QCheckBox *b) { b->setChecked(a->isChecked()); });
    KESTRUM_UNITY_ID::exchange<QSpinBox>(from, to, [](QSpinBox *a, QSpinBox *b) { b->setValue(a->value()); });
    KESTRUM_UNITY_ID::exchange<QDateEdit>(from, to, [](QDateEdit *a, QDateEdit *b) { b->setDate(a->date()); });
    KESTRUM_UNITY_ID::exchange<QLineEdit>(from, to, [](QLineEdit *a, QLineEdit *b) { b->setText(a->text()); });
}

TfrmSettings::TfrmSettings(QWidget *window, QWidget *optionPanel, QWidget *parent)
    : TfrmBasDia(QStringLiteral("Settings"), parent)
    , m_window(window)
{
    setObjectName(QStringLiteral("frmSettings"));
    auto *pages = widgets::make<QTabWidget>(body, "pgcSettings");
    bodyLayout->addWidget(pages, 1);

    QWidget *months = widgets::tabPage(pages, "tabWorkingDays", QStringLiteral("Working Days Per Month"));
    auto *monthGrid = new QGridLayout(months);
    for (int m = 0; m < 12; ++m) {
        // The name is built from the month, "sp" and "Jan" giving spJan, and must equal the name
        // of the window's own control for the value to be exchanged.
        auto *spin = widgets::spinBox(months, (QByteArray("sp") + KESTRUM_UNITY_ID::kMonths[m]).constData(), -100000, 100000, 0);
        // Two blocks of six months stand side by side: August, m = 7, gets row 1, with its label
        // in column 2 and its spin box in column 3.
        monthGrid->addWidget(new QLabel(QString::fromLatin1(KESTRUM_UNITY_ID::kMonths[m])), m % 6, (m / 6) * 2);
        monthGrid->addWidget(spin, m % 6, (m / 6) * 2 + 1);
    }
    monthGrid->setRowStretch(6, 1);

    // These controls get their own page. Without the skip in the loop below, the dialog would hold
    // two controls of one name, and both would write to the same window control on the way back.
    const QStringList pitNames{QStringLiteral("cbxPit"), QStringLiteral("dtpPIT"), QStringLiteral("edtEvent1"),
                               QStringLiteral("edtEvent2")};
    QWidget *pit = widgets::tabPage(pages, "tabPit", QStringLiteral("Point in Time"));
    auto *pitForm = new QFormLayout(pit);
    pitForm->addRow(widgets::checkBox(pit, "cbxPit", QStringLiteral("Point in time")));
    auto *date = widgets::make<DBDateEdit>(pit, "dtpPIT");
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    pitForm->addRow(QStringLiteral("Date"), date);
    pitForm->addRow(QStringLiteral("Career Event"), widgets::lineEdit(pit, "edtEvent1"));
    pitForm->addRow(QStringLiteral("Career Event 2"), widgets::lineEdit(pit, "edtEvent2"));

    QWidget *settings = widgets::tabPage(pages, "tabOptions", QStringLiteral("Settings"));
    auto *form = new QFormLayout(settings);
    form->setVerticalSpacing(2);
    for (const QObject *child : optionPanel->children()) {
        if (pitNames.contains(child->objectName()))
            continue;
        if (const auto *box = qobject_cast<const QCheckBox *>(child)) {
            // An option the window does not offer (hidden on it) is not offered here either.
            if (box->isHidden() && box->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue;
            auto *copy = new QCheckBox(box->text(), settings);
            copy->setObjectName(box->objectName());
            const QString note = box->property("note").toString();
            if (note.isEmpty())
                form->addRow(copy);
            else
                form->addRow(copy, new QLabel(note));
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(child)) {
            auto *copy = new QLineEdit(settings);
            copy->setObjectName(edit->objectName());
            form->addRow(edit->property("caption").toString(), copy);
        }
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, body);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bodyLayout->addWidget(buttons);
    // This has to follow the creation of all the controls, since values reach only the names that
    // already exist in the dialog.
    ExchangeControlValues(window, this);
    resize(620, 600);
}

// Accepting the dialog does not copy anything by itself: the caller decides when the values go
// back, and a cancelled dialog leaves the window as it was.
void TfrmSettings::TakeValuesBack()
{
    ExchangeControlValues(this, m_window);
}
