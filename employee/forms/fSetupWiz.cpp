/*
 * Supplies the frame that concrete set-up wizards fill with pages. startPages comes first, since
 * addPage puts its pages into the stack made there, and addButtons then takes the layout
 * startPages returned. Moving between pages goes through the derived class's showPage, with turnTo
 * available to switch the page and adjust the buttons.
 */
#include "forms/fSetupWiz.h"

#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "uMessages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmSetupWizard::TfrmSetupWizard(Query &events, QWidget *parent)
    : TfrmBaseBlank(parent)
    , m_events(events)
{
}

QVBoxLayout *TfrmSetupWizard::startPages()
{
    auto *layout = new QVBoxLayout(this);
    pgcWizard = widgets::make<QStackedWidget>(this, "pgcWizard");
    layout->addWidget(pgcWizard, 1);
    return layout;
}

QVBoxLayout *TfrmSetupWizard::addPage(const char *name, const QString &heading, const QStringList &texts)
{
    auto *page = widgets::make<QWidget>(pgcWizard, name);
    auto *l = new QVBoxLayout(page);
    auto *title = new QLabel(heading, page);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    l->addWidget(title);
    for (const QString &text : texts) {
        auto *label = new QLabel(text, page);
        label->setWordWrap(true);
        l->addWidget(label);
    }
    pgcWizard->addWidget(page);
    return l;
}

void TfrmSetupWizard::addButtons(QVBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBack = widgets::commandButton(this, "cmdBack", QStringLiteral("< Back"));
    cmdNext = widgets::commandButton(this, "cmdNext", QStringLiteral("Next >"));
    cmdCancel = widgets::commandButton(this, "cmdCancel", QStringLiteral("Cancel"));
    for (QPushButton *b : {cmdBack, cmdNext, cmdCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    cmdNext->setDefault(true);
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBackClick(); });
    // Next alone goes through runCommand; Back and Cancel call their handlers directly.
    connect(cmdNext, &QPushButton::clicked, this, [this] { runCommand([this] { cmdNextClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
}

// Pages count from 0: with a pageCount of 4, page 3 is the one that says Finish, and page 0 has
// Back switched off.
void TfrmSetupWizard::turnTo(int page, int pageCount)
{
    pgcWizard->setCurrentIndex(page);
    cmdBack->setEnabled(page > 0);
    cmdNext->setText(page == pageCount - 1 ? QStringLiteral("Finish") : QStringLiteral("Next >"));
}

void TfrmSetupWizard::showError(int number)
{
    DialogService::instance().messageBox(dialogs::productCaption(), MessageText(number), DialogService::Critical, DialogService::Ok);
}

// Entry i of the box stands for m_tables[i]. The list is replaced but the box is only added to, so
// the box must be empty on entry or the two no longer line up.
void TfrmSetupWizard::fillTables(QComboBox *box)
{
    m_tables = EmployeeSetupTables(*m_events.database());
    for (const SetupTable &t : std::as_const(m_tables))
        box->addItem(t.displayName);
    // Adding the first item to an empty box makes it current, so the choice is cleared again.
    box->setCurrentIndex(-1);
    if (m_events.state() != dsEdit)
        return;
    // The stored name is trimmed and matched without regard to case; if no table matches, nothing
    // is chosen.
    const QString dataSet = m_events.fieldByName(QStringLiteral("ADataset")).asString().trimmed();
    for (int i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].dataSet.compare(dataSet, Qt::CaseInsensitive) == 0)
            box->setCurrentIndex(i);
}

void TfrmSetupWizard::cmdBackClick()
{
    // The derived class shows the page, so whatever it does on entering one also happens on the
    // way back.
    if (pgcWizard->currentIndex() > 0)
        showPage(pgcWizard->currentIndex() - 1);
}

void TfrmSetupWizard::cmdCancelClick()
{
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(219), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        == DialogService::Yes)
        setModalResult(2);
}
