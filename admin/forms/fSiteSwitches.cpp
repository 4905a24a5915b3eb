/*
 * Builds a scrolling dialog from the registries in siteswitches and writes back what was changed.
 * The constructor makes a check box per switch, a spin box per value and a line edit per text,
 * each filled with its current setting. The widgets are tied to their entries by position alone,
 * so the lists of widgets and entries must grow in step. On OK, cmdOKClick first lets changed
 * switches refuse, then writes values and texts, and the switches last. Each write is preceded by
 * a comparison with the stored setting, so untouched entries are not rewritten.
 */
#include "fSiteSwitches.h"

#include "uReportGrid.h"
#include "DialogService.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {

// The wrapping makes the label's height depend on its width, which is why the constructor asks the
// finished list for heightForWidth. The left margin of 22 indents the text under the caption it
// explains.
QLabel *explanationLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setContentsMargins(22, 0, 0, 6);
    return label;
}

} } // namespace KESTRUM_UNITY_ID

TfrmSiteSwitches::TfrmSiteSwitches(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    using namespace KESTRUM_UNITY_ID;
    setObjectName(QStringLiteral("frmSiteSwitches"));
    setWindowTitle(QStringLiteral("Site Switches"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Functions that a site turns on or off:"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrSwitches"));
    // The list follows the width of the scroll area, so the explanations wrap to the window and no
    // sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 12, 0); // clear of the scroll bar
    const auto heading = [list, listLayout](const QString &text) {
        auto *label = new QLabel(text, list);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        listLayout->addWidget(label);
    };
    // The registry is walked once per settings file, which groups the boxes whatever the order of
    // registration. A box and its switch are appended together, so boxes.at(i) belongs to
    // shownSwitches.at(i).
    for (const siteswitches::File file : {siteswitches::File::Global, siteswitches::File::Reraru}) {
        heading(file == siteswitches::File::Global ? QStringLiteral("For every user of the site") : QStringLiteral("On this computer"));
        for (const siteswitches::Switch &entry : siteswitches::Registered()) {
            if (entry.file != file)
                continue;
            auto *box = new QCheckBox(entry.caption, list);
            box->setObjectName(QStringLiteral("chk") + entry.name);
            box->setChecked(siteswitches::IsOn(entry));
            listLayout->addWidget(box);
            listLayout->addWidget(explanationLabel(entry.explanation, list));
            boxes << box;
            shownSwitches << entry;
        }
    }
    if (!siteswitches::RegisteredValues().isEmpty())
        heading(QStringLiteral("Lengths of time"));
    // No copy of these entries is kept: cmdOKClick pairs the spin boxes with RegisteredValues() by
    // index. Leaving an entry out or sorting here would save values under the wrong entry.
    for (const siteswitches::Value &entry : siteswitches::RegisteredValues()) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(entry.caption, list);
        auto *spin = new QSpinBox(list);
        spin->setObjectName(QStringLiteral("spn") + entry.name);
        // The range has to come before the value, because a spin box clamps to its current range.
        // With the default 0 to 99, a stored 480 would be cut to 99.
        spin->setRange(entry.minimum, entry.maximum);
        spin->setSingleStep(entry.step);
        spin->setSuffix(entry.suffix);
        spin->setValue(siteswitches::ValueOf(entry));
        caption->setBuddy(spin);
        row->addWidget(caption);
        row->addWidget(spin);
        row->addStretch(1);
        listLayout->addLayout(row);
        listLayout->addWidget(explanationLabel(entry.explanation, list));
        values << spin;
    }
    // Texts of one heading together, in the order their headings were first registered.
    QStringList headings;
    // Headings registered as A, B, A give the list A, B, and the third text then appears under A
    // before the text of B. The window's order can therefore differ from the registry's, so
    // shownTexts records it.
    for (const siteswitches::Text &entry : siteswitches::RegisteredTexts())
        if (!headings.contains(entry.heading))
            headings << entry.heading;
    for (const QString &title : headings) {
        // Texts without a heading form a group of their own; the empty title still does the
        // matching below and only the displayed wording is replaced.
        heading(title.isEmpty() ? QStringLiteral("Other settings") : title);
        for (const siteswitches::Text &entry : siteswitches::RegisteredTexts()) {
            if (entry.heading != title)
                continue;
            auto *row = new QHBoxLayout;
            auto *caption = new QLabel(entry.caption, list);
            auto *edit = new QLineEdit(siteswitches::TextOf(entry), list);
            edit->setObjectName(QStringLiteral("edt") + entry.name);
            caption->setBuddy(edit);
            row->addWidget(caption);
            row->addWidget(edit, 1);
            listLayout->addLayout(row);
            listLayout->addWidget(explanationLabel(entry.explanation, list));
            texts << edit;
            shownTexts << entry;
        }
    }
    // Takes up spare height, so the rows stay together at the top when the window is taller than
    // the list.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    cmdOK = NewButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdCancel = NewButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // As tall as the list, but no taller than the screen leaves room for (the rest scrolls).
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().height() - 80 : 680;
    // The height is measured at 580, a little less than the window's 620, so that wrapped lines
    // are counted. With 1040 pixels available, room is 960: a list of 500 gives a window of 590,
    // while one of 1200 is held to 960 and scrolls.
    const int listHeight = list->hasHeightForWidth() ? list->heightForWidth(580) : list->sizeHint().height();
    resize(620, std::min(listHeight + 90, room));
    createForm();
}

void TfrmSiteSwitches::cmdOKClick()
{
    // A switch that may not be set so now refuses the whole change: nothing is written, and the
    // window stays open with the boxes as the administrator left them.
    for (int i = 0; i < boxes.size(); ++i) {
        const siteswitches::Switch &entry = shownSwitches.at(i);
        const bool on = boxes.at(i)->isChecked();
        // Only a switch whose box differs from its stored state is asked, and only if it has a
        // refusal function. An unchanged switch thus cannot block the saving of other entries.
        if (on == siteswitches::IsOn(entry) || !entry.refusal)
            continue;
        if (const QString refused = entry.refusal(on); !refused.isEmpty()) {
            dialogs::showMessage(refused);
            boxes.at(i)->setFocus();
            return;
        }
    }
    // The values and texts first: a switch turned on at the same time works with them (the
    // census database is made where its text names it).
    const QList<siteswitches::Value> &settings = siteswitches::RegisteredValues();
    // The registry is read afresh here, so the index is checked against both lists.
    for (int i = 0; i < values.size() && i < settings.size(); ++i) {
        if (values.at(i)->value() != siteswitches::ValueOf(settings.at(i)))
            siteswitches::SetValue(settings.at(i), values.at(i)->value());
    }
    for (int i = 0; i < texts.size() && i < shownTexts.size(); ++i) {
        // Blanks typed round a text do not count as a change: with "abc" stored, " abc " writes
        // nothing.
        if (texts.at(i)->text().trimmed() != siteswitches::TextOf(shownTexts.at(i)))
            siteswitches::SetText(shownTexts.at(i), texts.at(i)->text());
    }
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->isChecked() != siteswitches::IsOn(shownSwitches.at(i)))
            siteswitches::Set(shownSwitches.at(i), boxes.at(i)->isChecked());
    }
    // Reached only when no switch refused; the early return above leaves the modal result unset,
    // which keeps the dialog open.
    setModalResult(mrOk);
}
