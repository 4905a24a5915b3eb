/*
 * Lets the user pick one report field and tick which of its values count. Choosing a field empties
 * the grid and refills it with the distinct values found in the ticked databases, each starting
 * with the tick stored in the settings file. The grid itself holds the state: column 0 is the text
 * Y or N, column 1 the value, and tickedValues reads the result back from there. A stored list can
 * only be applied with tickValuesOf once the grid has been filled, because it changes existing
 * rows and adds none.
 */
#include "fAddFilter.h"

#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "WidgetFactory.h"
#include "uAbsAnlData.h"
#include "uReporter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmAddFilter::TfrmAddFilter(const FilterContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("frmAddFilter"));
    setWindowTitle(QStringLiteral("Add Filter"));
    auto *layout = new QVBoxLayout(this);
    cboField = widgets::make<QComboBox>(this, "cboField");
    cboField->addItems(context.captions);
    // Starts with no field chosen, so the grid stays empty until one is picked.
    cboField->setCurrentIndex(-1);
    grdValues = widgets::readOnlyTable(this, "grdValues", {QStringLiteral("Select"), QString()});
    grdValues->horizontalHeader()->setStretchLastSection(true);
    grdValues->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *all = new QAction(QStringLiteral("Select All"), grdValues);
    auto *none = new QAction(QStringLiteral("Deselect All"), grdValues);
    grdValues->addAction(all);
    grdValues->addAction(none);
    connect(all, &QAction::triggered, this, [this] { setAllTicked(true); });
    connect(none, &QAction::triggered, this, [this] { setAllTicked(false); });
    // Only a click in the Select column toggles a row; clicking the value itself changes nothing.
    connect(grdValues, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0 && grdValues->item(row, 0))
            setTicked(row, grdValues->item(row, 0)->text() != QLatin1String("Y"));
    });
    // The activated signal fires only on a user's choice, so code that sets the field itself must
    // call cboFieldChange to load the values. Picking the same field again also reloads and drops
    // unsaved ticks.
    connect(cboField, &QComboBox::activated, this, &TfrmAddFilter::cboFieldChange);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(new QLabel(QStringLiteral("Report Field")));
    layout->addWidget(cboField);
    layout->addWidget(grdValues, 1);
    layout->addWidget(new QLabel(QStringLiteral("Hint: Right click for more options ")));
    layout->addWidget(buttons);
    resize(380, 420);
}

void TfrmAddFilter::cboFieldChange()
{
    const QString caption = cboField->currentText();
    grdValues->setRowCount(0);
    grdValues->setHorizontalHeaderLabels({QStringLiteral("Select"), caption});
    try {
        const QString column = m_context.columnOf ? m_context.columnOf(caption) : QString();
        // Without a column for the caption, the grid stays empty under its new heading.
        if (column.isEmpty())
            return;
        const IniFile ini(m_context.larvesh);
        QStringList seen;
        for (const absrep::TickItem &db : m_context.databases) {
            if (!db.ticked)
                continue;
            // Keeps the window responsive between databases, as each one is queried in this
            // thread.
            QCoreApplication::processEvents();
            auto conn = m_context.connect(db.location);
            for (const QString &v : absrep::DistinctMasterValues(*conn, column)) {
                // Values differing only in case share one row, spelled as first met: "Sick"
                // followed by "SICK" shows just "Sick".
                if (seen.contains(v, Qt::CaseInsensitive))
                    continue;
                seen << v;
                const int row = grdValues->rowCount();
                grdValues->insertRow(row);
                // The section is the field caption and the key is the value. Only n or N unticks;
                // a missing entry or other text gives Y.
                const bool ticked = ini.readString(caption, v, QStringLiteral("Y")).toUpper() != QLatin1String("N");
                grdValues->setItem(row, 0, new QTableWidgetItem(ticked ? QStringLiteral("Y") : QStringLiteral("N")));
                grdValues->setItem(row, 1, new QTableWidgetItem(v));
            }
        }
    } catch (const std::exception &e) {
        // A DbError carries its own message text; other exceptions fall back to what(). Rows added
        // before the failure stay in the grid.
        const auto *db = dynamic_cast<const DbError *>(&e);
        DialogService::instance().messageBox(QString::fromLatin1(absrep::ProductCode),
                                             db ? db->message() : QString::fromUtf8(e.what()), DialogService::Critical,
                                             DialogService::Ok);
    }
}

void TfrmAddFilter::setTicked(int row, bool ticked)
{
    if (auto *item = grdValues->item(row, 0))
        item->setText(ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmAddFilter::setAllTicked(bool ticked)
{
    for (int r = 0; r < grdValues->rowCount(); ++r)
        setTicked(r, ticked);
}

QStringList TfrmAddFilter::tickedValues() const
{
    QStringList values;
    for (int r = 0; r < grdValues->rowCount(); ++r)
        if (grdValues->item(r, 0) && grdValues->item(r, 0)->text() == QLatin1String("Y"))
            values << grdValues->item(r, 1)->text();
    return values;
}

// Rows whose value is not in the list are unticked, so earlier ticks do not survive.
void TfrmAddFilter::tickValuesOf(const QString &valueList)
{
    const QStringList values = absrep::ParseValueList(valueList);
    for (int r = 0; r < grdValues->rowCount(); ++r)
        setTicked(r, values.contains(grdValues->item(r, 1)->text()));
}
