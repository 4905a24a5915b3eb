/*
 * Offers two filter conditions, each with a switch, a field, an operator and a value. The
 * constructor builds both rows with one local function. Picking a field runs fillValues, which
 * turns the caption into a column and looks up that column's values in the ticked databases for
 * the value list of the same row. OK only accepts the dialog; the choices stay in the public
 * widgets for the caller to read.
 */
#include "fFilterSim.h"

#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "uAbsAnlData.h"
#include "uReporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmFilterSim::TfrmFilterSim(const FilterContext &context, QWidget *parent)
    : TfrmBasDia(QStringLiteral("Filter"), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmFilterSim"));
    dragByBody = false;
    const QStringList operators{QStringLiteral("Is equal to"), QStringLiteral("Is greater than or equal to"),
                                QStringLiteral("Is not equal to"), QStringLiteral("IsLesserr than or equal to")};
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Report Field")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Value")), 0, 3);
    // The parameters are references to the member pointers, so the widgets made here are stored in
    // cbx1, cboField1 and so on. n is both the filter number and the grid row, row 0 being taken
    // by the captions.
    auto row = [&](int n, QCheckBox *&on, QComboBox *&field, QComboBox *&op, QComboBox *&value) {
        on = widgets::checkBox(body, n == 1 ? "cbx1" : "cbx2", QStringLiteral("Filter %1 On").arg(n));
        field = widgets::make<QComboBox>(body, n == 1 ? "cboField1" : "cboField2");
        field->addItems(context.captions);
        // Adding items to an empty combo box selects the first one; -1 leaves the field unchosen.
        // The operator box keeps its first entry selected.
        field->setCurrentIndex(-1);
        op = widgets::make<QComboBox>(body, n == 1 ? "cboOp1" : "cboOp2");
        op->addItems(operators);
        value = widgets::make<QComboBox>(body, n == 1 ? "cboValue1" : "cboValue2");
        grid->addWidget(on, n, 0);
        grid->addWidget(field, n, 1);
        grid->addWidget(op, n, 2);
        grid->addWidget(value, n, 3);
        // activated fires only for a pick by the user, so setting the index in code does not query
        // the databases.
        connect(field, &QComboBox::activated, this, [this, field, value] { fillValues(field, value); });
    };
    row(1, cbx1, cboField1, cboOp1, cboValue1);
    row(2, cbx2, cboField2, cboOp2, cboValue2);
    bodyLayout->addLayout(grid);
    auto *ok = widgets::pushButton(body, "cmdOK", QStringLiteral("OK"));
    auto *cancel = widgets::pushButton(body, "cmdCancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    bodyLayout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 170);
}

// A DbError from any database ends the whole loop and is shown here, because Qt does not support
// exceptions leaving a slot.
void TfrmFilterSim::fillValues(QComboBox *field, QComboBox *values)
{
    try {
        const QString column = m_context.columnOf ? m_context.columnOf(field->currentText()) : QString();
        for (const absrep::TickItem &db : m_context.databases) {
            if (!db.ticked)
                continue;
            values->clear();
            auto conn = m_context.connect(db.location);
            values->addItems(absrep::DistinctMasterValues(*conn, column));
        }
    } catch (const DbError &e) {
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode), e.message(), DialogService::Critical,
                                             DialogService::Ok);
    }
}
