#pragma once

#include "Query.h"
#include "forms/fBaseCmp.h"

#include <functional>

class DataSource;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTabWidget;

// What the Options page of a scheme starts with, by name: the scheme's name (its edit, field
// and caption label), the unit box (Days or Hours) with its field, label and caption, the
// Carry Over box's field and caption, the most carried forward (edit and field) and the
// caption of its unit.
struct SchemeOptionsSpec
{
    const char *nameEdit, *nameField, *nameLabel;
    const char *unitBox, *unitField, *unitLabel;
    QString unitCaption;
    const char *carryOverField;
    QString carryOverCaption;
    const char *carryForwardEdit, *carryForwardField;
    QString carryUnitCaption;
};

// The page's controls that receive what layOutSchemeOptions makes.
struct SchemeOptionsControls
{
    QTabWidget *&tabs;
    QWidget *&options;
    QWidget *&allowances;
    DBEdit *&name;
    DBComboBox *&unit;
    DBCheckBox *&carryOver;
    DBEdit *&carryForward;
    QLabel *&carryUnit;
};

// The names of the allowance per month served rows: its label, edit and field, its unit's
// label and caption, and the box (and its field) that makes it the annual allowance / 12.
struct PerMonthNames
{
    const char *label, *edit, *field, *unit;
    QString unitCaption;
    const char *annual, *annualField;
};

// The Options page's grid (the name in its first row) and the Options group, whose grid's
// rows go on at `row`.
struct SchemeOptionsLayout
{
    QGridLayout *page;
    QGroupBox *group;
    QGridLayout *rows;
    int row;
};

// The base of the company scheme pages (absence schemes, holiday allowance schemes): while
// the page is open the scheme dataset's afterScroll also refreshes the page, and the page's
// check boxes store "True" and "False". Controls are editable while adding or editing.
class TfrmBaseScheme : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmBaseScheme(QWidget *parent = nullptr);

protected:
    // Whether the scheme dataset is being added or edited.
    static bool isEditing(const Query &scheme);
    // The text of the current scheme's `field`; empty without a scheme or such a field.
    static QString schemeText(const Query &scheme, const char *field);
    // An information box of the scheme pages.
    static void schemeInfo(const QString &text);
    // Chains `refresh` to the scheme dataset's afterScroll (on), or gives the dataset back the
    // handler it had (off); twice the same does nothing.
    void hookSchemeScroll(Query &scheme, bool on, const std::function<void()> &refresh);
    // A data-aware check box of `field` storing "True" and "False", and a data-aware edit.
    DBCheckBox *schemeCheck(QWidget *parent, const char *name, DataSource *ds, const char *field, const QString &caption);
    DBEdit *schemeEdit(QWidget *parent, const char *name, DataSource *ds, const char *field);
    // The same over the scheme's data source, once layOutSchemeOptions has set it.
    DBCheckBox *schemeCheck(QWidget *parent, const char *name, const char *field, const QString &caption);
    DBEdit *schemeEdit(QWidget *parent, const char *name, const char *field);
    // Lays the edit page out as the scheme's tab pages, Options and Allowances first, and starts
    // the Options page: the name row, then the Options group with the unit, Carry Over and the
    // most carried forward.
    SchemeOptionsLayout layOutSchemeOptions(DataSource *ds, const SchemeOptionsSpec &spec, const SchemeOptionsControls &controls);
    // The list of how the first month of service is counted.
    static QComboBox *monthlyTypeList(QWidget *parent, const char *name);
    // The first-year rows, each from `row` on in `grid` of `parent`:
    // the days or hours that make the first month count as served;
    DBEdit *addMonthConsideredRow(QGridLayout *grid, int &row, QWidget *parent, const char *label, const char *edit, const char *field);
    // the allowance per month served, with its unit, and the box that makes it the annual
    // allowance / 12;
    void addPerMonthRows(QGridLayout *grid, int &row, QWidget *parent, const PerMonthNames &names, QLabel *&label, DBEdit *&edit,
                         QLabel *&unit, DBCheckBox *&annual);
    // Round Allowance (`field`) above the list of how an allowance is rounded.
    void addRoundingRows(QGridLayout *grid, int &row, QWidget *parent, const char *field, const QString &caption, DBCheckBox *&check,
                         QComboBox *&list);

private:
    DataSource *m_ds = nullptr;
    DataSetNotifyEvent m_previousScroll;
    bool m_hooked = false;
};
