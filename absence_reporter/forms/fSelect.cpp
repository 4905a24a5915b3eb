/*
 * Offers the filters of a folder in a list and leaves the choice in cboFilter for the caller to
 * read after OK.
 */
#include "fSelect.h"

#include "WidgetFactory.h"
#include "uAbsFilter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TfrmSelect::TfrmSelect(const QString &folder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Select Filter"));
    auto *layout = new QVBoxLayout(this);
    cboFilter = widgets::make<QComboBox>(this, "cboFilter");
    // The first filter becomes current by itself, so OK without a choice returns it. A folder with
    // no filters gives an empty text, which callers have to test for.
    cboFilter->addItems(absrep::ListFilters(folder));
    cboFilter->setMinimumWidth(260);
    layout->addWidget(new QLabel(QStringLiteral("Filter")));
    layout->addWidget(cboFilter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
