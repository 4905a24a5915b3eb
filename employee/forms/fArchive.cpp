/*
 * Asks for one of three actions on records, with a date for two of them, and does no work on the
 * records itself. The opener can set the date field's caption before showing the dialog, and reads
 * choice() and date() after it. ChoiceChanged() keeps the date controls in step with the radio
 * buttons, on showing and on each change.
 */
#include "forms/fArchive.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "Common.h"
#include "dHelp.h"
#include "forms/fTranslate.h"
#include "uSettings.h"
#include "WidgetFactory.h"
#include "uMessages.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmArchive::TfrmArchive(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(QStringLiteral("Archive"));
    setWindowFlags(Qt::Dialog);
    resize(430, 260);
    auto *layout = new QVBoxLayout(this);
    auto [group, choices] = widgets::groupBox<QVBoxLayout>(this, "rgpArchive", QStringLiteral("Do you wish to Archive, Retrieve or Toggle Records?"));
    rbArchive = widgets::make<QRadioButton>(group, "rbArchive", QStringLiteral("Archive"));
    rbRetrieve = widgets::make<QRadioButton>(group, "rbRetrieve", QStringLiteral("Retrieve"));
    rbToggle = widgets::make<QRadioButton>(group, "rbToggle", QStringLiteral("Toggle Old / New"));
    for (QRadioButton *b : {rbArchive, rbRetrieve, rbToggle})
        choices->addWidget(b);
    // Checked before the signals are connected, so ChoiceChanged() does not run while the date
    // controls are still to be made.
    rbArchive->setChecked(true);
    layout->addWidget(group);

    auto *grid = new QGridLayout;
    edtDateField = widgets::readOnlyEdit(this, "edtDateField");
    lblDateField = widgets::label(this, "lblDateField", QStringLiteral("Date Field"));
    lblDate = widgets::label(this, "lblDate", QStringLiteral("Archive all records prior to :"));
    lblDateCaption = widgets::label(this, "lblDateCaption", QStringLiteral("Date"));
    dtpDate = new DBDateEdit(this);
    dtpDate->setDate(wallclock::today());
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDate->setCalendarPopup(true);
    int row = 0;
    widgets::addGridRow(grid, row, lblDateField, edtDateField);
    grid->addWidget(lblDate, row++, 0, 1, 2);
    widgets::addGridRow(grid, row, lblDateCaption, dtpDate);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = widgets::commandButton(this, "cmdHelp", QStringLiteral("Help"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);

    for (QRadioButton *b : {rbArchive, rbRetrieve, rbToggle})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A change toggles two buttons, one off and one on; reacting to the one turned on
            // updates the controls once.
            if (on)
                ChoiceChanged();
        });
    // The modal result tells the two ways out apart: 1 for OK, 2 for Cancel.
    connect(cmdOK, &QPushButton::clicked, this, [this] { setModalResult(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { setModalResult(2); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { showHelp(); });
    createForm();
    HelpContext = FormHelpContextOr(objectName(), 0);
}

void TfrmArchive::setDateFieldCaption(const QString &caption)
{
    edtDateField->setText(caption);
}

TfrmArchive::Choice TfrmArchive::choice() const
{
    // Archive is the answer when neither of the others is checked.
    return rbToggle->isChecked() ? Toggle : rbRetrieve->isChecked() ? Retrieve : Archive;
}

QDate TfrmArchive::date() const
{
    // The date is returned for Toggle as well, where its box is disabled, so choice() has to be
    // looked at first.
    return dtpDate->date();
}

void TfrmArchive::FormShow()
{
    TfrmBaseBlank::FormShow();
    // The site's texts for the dialog (message 10 when they cannot be read).
    if (GetLanguageOn())
        TranslateFormOrReport(this, LanguageCode);
    // This comes after the translation, so that lblDate ends with the message for the choice and
    // not with a translated caption.
    ChoiceChanged();
}

void TfrmArchive::ChoiceChanged()
{
    if (rbArchive->isChecked())
        lblDate->setText(MessageText(87));
    else if (rbRetrieve->isChecked())
        lblDate->setText(MessageText(88));
    // Toggle takes no date: the date controls are greyed out, and lblDate keeps the text it had
    // before.
    const bool dated = !rbToggle->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{edtDateField, lblDateField, lblDate, lblDateCaption, dtpDate})
        w->setEnabled(dated);
}
