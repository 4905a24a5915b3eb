#include "fBaseSch.h"

#include "DBCheckBox.h"
#include "DBEdit.h"
#include "WidgetFactory.h"

TfrmBaseScheme::TfrmBaseScheme(QWidget *parent)
    : TfrmBaseCompany(parent)
{
}

bool TfrmBaseScheme::isEditing(const Query &scheme)
{
    const DataSetState state = scheme.state();
    return state == dsEdit || state == dsInsert;
}

void TfrmBaseScheme::hookSchemeScroll(Query &scheme, bool on, const std::function<void()> &refresh)
{
    if (on == m_hooked)
        return;
    m_hooked = on;
    if (on) {
        m_previousScroll = scheme.afterScroll;
        DataSetNotifyEvent previous = m_previousScroll;
        scheme.afterScroll = [refresh, previous](Query &dataSet) {
            if (previous)
                previous(dataSet);
            refresh();
        };
    } else {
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
