#pragma once

#include "Query.h"
#include "forms/fBaseCmp.h"

#include <functional>

class DataSource;
class DBCheckBox;
class DBEdit;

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
    // Chains `refresh` to the scheme dataset's afterScroll (on), or gives the dataset back the
    // handler it had (off); twice the same does nothing.
    void hookSchemeScroll(Query &scheme, bool on, const std::function<void()> &refresh);
    // A data-aware check box of `field` storing "True" and "False", and a data-aware edit.
    DBCheckBox *schemeCheck(QWidget *parent, const char *name, DataSource *ds, const char *field, const QString &caption);
    DBEdit *schemeEdit(QWidget *parent, const char *name, DataSource *ds, const char *field);

private:
    DataSetNotifyEvent m_previousScroll;
    bool m_hooked = false;
};
