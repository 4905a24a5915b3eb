/*
 * Supplies the building blocks that scheme pages are put together from: the start of the Options
 * page, ready-made rows for the first-year page, and a hook that refreshes the page when the
 * scheme dataset moves. A page calls layOutSchemeOptions first, since that call stores the data
 * source which the shorter schemeCheck and schemeEdit, and the row helpers built on them, use. The
 * row helpers take the row counter by reference and leave it at the next free row, so a page can
 * call them one after another on the same grid.
 */
#include "fBaseSch.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "Field.h"
#include "WidgetFactory.h"
#include "forms/Superlab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmBaseScheme::TfrmBaseScheme(QWidget *parent)
    : TfrmBaseCompany(parent)
{
}

bool TfrmBaseScheme::isEditing(const Query &scheme)
{
    const DataSetState state = scheme.state();
    return state == dsEdit || state == dsInsert;
}

QString TfrmBaseScheme::schemeText(const Query &scheme, const char *field)
{
    // The field is looked up only in an open dataset with a row; a closed or empty dataset and an
    // unknown field name all end as an empty string, so callers need no checks of their own.
    const Field *f = scheme.active() && !scheme.isEmpty() ? scheme.findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

void TfrmBaseScheme::schemeInfo(const QString &text)
{
    DialogService::instance().messageBox(QStringLiteral("Kestrum"), text, DialogService::Information, DialogService::Ok);
}

void TfrmBaseScheme::hookSchemeScroll(Query &scheme, bool on, const std::function<void()> &refresh)
{
    // Without this test a second "on" would save the chained handler as the previous one. The
    // refresh would then run twice for each scroll, and "off" would leave one copy in place.
    if (on == m_hooked)
        return;
    m_hooked = on;
    if (on) {
        m_previousScroll = scheme.afterScroll;
        DataSetNotifyEvent previous = m_previousScroll;
        // The lambda keeps its own copies of both handlers, because refresh is a reference that
        // may be gone once this call returns. The earlier handler runs first, so the refresh sees
        // the dataset as that handler left it.
        scheme.afterScroll = [refresh, previous](Query &dataSet) {
            if (previous)
                previous(dataSet);
            refresh();
        };
    } else {
        // This puts back whatever was there at hooking time, so the same dataset must be passed
        // for on and off, and several pages hooked to one dataset must unhook in reverse order.
        scheme.afterScroll = m_previousScroll;
    }
}

DBCheckBox *TfrmBaseScheme::schemeCheck(QWidget *parent, const char *name, DataSource *ds, const char *field, const QString &caption)
{
    auto *box = makeDataControl<DBCheckBox>(parent, name, ds, field, 12);
    box->setText(caption);
    box->setValueChecked(QStringLiteral("True"));
    box->setValueUnchecked(QStringLiteral("False"));
    return box;
}

DBEdit *TfrmBaseScheme::schemeEdit(QWidget *parent, const char *name, DataSource *ds, const char *field)
{
    return makeDataControl<DBEdit>(parent, name, ds, field, 12);
}

DBCheckBox *TfrmBaseScheme::schemeCheck(QWidget *parent, const char *name, const char *field, const QString &caption)
{
    return schemeCheck(parent, name, m_ds, field, caption);
}

DBEdit *TfrmBaseScheme::schemeEdit(QWidget *parent, const char *name, const char *field)
{
    return schemeEdit(parent, name, m_ds, field);
}

SchemeOptionsLayout TfrmBaseScheme::layOutSchemeOptions(DataSource *ds, const SchemeOptionsSpec &spec, const SchemeOptionsControls &controls)
{
    // Set before any control is made, since the overloads without a data source read m_ds and it
    // is null until now.
    m_ds = ds;
    // A Qt widget holds one layout, so tbsEdit must arrive without one and this method can run
    // once per page.
    auto *page = new QVBoxLayout(tbsEdit);
    controls.tabs = widgets::make<QTabWidget>(tbsEdit, "pgcScheme");
    page->addWidget(controls.tabs);
    controls.options = widgets::tabPage(controls.tabs, "tbsOptions", QStringLiteral("Options"));
    controls.allowances = widgets::tabPage(controls.tabs, "tbsAllowances", QStringLiteral("Allowances"));

    QWidget *options = controls.options;
    auto *layout = new QGridLayout(options);
    controls.name = schemeEdit(options, spec.nameEdit, ds, spec.nameField);
    auto *nameLabel = NewFieldCaption(options, spec.nameLabel, QStringLiteral("&Scheme Name :"));
    nameLabel->setBuddy(controls.name);
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(controls.name, 0, 1);

    auto [group, rows] = widgets::groupBox<QGridLayout>(options, "grpOptions", QStringLiteral("Options"));
    // The counter moves on with the last widget of a row. The unit takes row 0, Carry Over row 1
    // and the carried-forward maximum row 2, so the caller gets 3 as its first free row.
    int row = 0;
    controls.unit = makeDataControl<DBComboBox>(group, spec.unitBox, ds, spec.unitField, 12);
    controls.unit->addItems({QStringLiteral("Days"), QStringLiteral("Hours")});
    rows->addWidget(widgets::label(group, spec.unitLabel, spec.unitCaption), row, 0);
    rows->addWidget(controls.unit, row++, 1);
    controls.carryOver = schemeCheck(group, "chkCarryOver", ds, spec.carryOverField, spec.carryOverCaption);
    rows->addWidget(controls.carryOver, row++, 0, 1, 3);
    controls.carryForward = schemeEdit(group, spec.carryForwardEdit, ds, spec.carryForwardField);
    controls.carryUnit = widgets::label(group, "lblCarryUnit", spec.carryUnitCaption);
    rows->addWidget(widgets::label(group, "lblCarryForward", QStringLiteral("Maximum to be Carried Forward")), row, 0);
    rows->addWidget(controls.carryForward, row, 1);
    rows->addWidget(controls.carryUnit, row++, 2);
    // The group is not placed on the page yet: the caller finishes its rows and then adds it to
    // the page's grid below the name row.
    return {layout, group, rows, row};
}

QComboBox *TfrmBaseScheme::monthlyTypeList(QWidget *parent, const char *name)
{
    auto *list = widgets::make<QComboBox>(parent, name);
    // The position in the list is what a scheme stores, so the order is part of the data: a stored
    // 2 shows as "Working Days". New entries belong at the end.
    list->addItems({QStringLiteral("All Days"), QStringLiteral("Calendar Days"), QStringLiteral("Working Days")});
    return list;
}

DBEdit *TfrmBaseScheme::addMonthConsideredRow(QGridLayout *grid, int &row, QWidget *parent, const char *label, const char *edit,
                                              const char *field)
{
    // Uses the stored data source, so layOutSchemeOptions must have run before.
    DBEdit *served = schemeEdit(parent, edit, field);
    grid->addWidget(widgets::label(parent, label, QStringLiteral("1st Month Considered Served if Employee has Served :")), row, 0);
    grid->addWidget(served, row++, 1);
    return served;
}

void TfrmBaseScheme::addPerMonthRows(QGridLayout *grid, int &row, QWidget *parent, const PerMonthNames &names, QLabel *&label,
                                     DBEdit *&edit, QLabel *&unit, DBCheckBox *&annual)
{
    // Takes two rows of the grid: label, edit and unit share the first, and the box spans three
    // columns in the second. Starting at row 0, the caller goes on at row 2.
    label = widgets::label(parent, names.label, QStringLiteral("Allowance per Month Served  ="));
    edit = schemeEdit(parent, names.edit, names.field);
    unit = widgets::label(parent, names.unit, names.unitCaption);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(unit, row++, 2);
    annual = schemeCheck(parent, names.annual, names.annualField, QStringLiteral("Allowance per Month Served = Annual Allowance / 12"));
    grid->addWidget(annual, row++, 0, 1, 3);
}

void TfrmBaseScheme::addRoundingRows(QGridLayout *grid, int &row, QWidget *parent, const char *field, const QString &caption,
                                     DBCheckBox *&check, QComboBox *&list)
{
    check = schemeCheck(parent, "chkRounding", field, caption);
    grid->addWidget(check, row++, 0, 1, 3);
    list = widgets::make<QComboBox>(parent, "cboRounding");
    // As with the monthly list, the index itself is the stored value, from 0 for the first entry
    // to 5 for the last, so reordering would change the meaning of saved schemes.
    list->addItems({QStringLiteral("Round Up and Down to the nearest Day/Hour"),
                    QStringLiteral("Round Up and Down to the nearest Half Day/Half Hour"),
                    QStringLiteral("Round Up Only to the nearest Day/Hour"),
                    QStringLiteral("Round Up Only to the nearest Half Day/Half Hour"),
                    QStringLiteral("Round Down Only to the nearest Day/Hour"),
                    QStringLiteral("Round Down Only to the nearest Half Day/Half Hour")});
    grid->addWidget(list, row++, 0, 1, 3);
}
