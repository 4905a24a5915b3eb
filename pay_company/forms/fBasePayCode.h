#pragma once

#include "forms/fBaseCmp.h"

#include <initializer_list>

class DBCheckBox;
class DBEdit;
class DBLookupCombo;
class DataSource;
class QGridLayout;
class Query;

// The base of the company pay code screens (allowances, expenses): a grid of captioned rows
// that starts with the code, its description and rate, then the currency and the taxable,
// pensionable and PRSI flags; the yes/no fields store "True" and "False" and the list shows
// them as check boxes. A new code starts with its flags off and the default currency.
class TfrmBasePayCode : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmBasePayCode(QWidget *parent = nullptr);

    DBEdit *edtCode = nullptr, *edtDescription = nullptr, *edtRate = nullptr;
    DBLookupCombo *cboCurrency = nullptr;
    DBCheckBox *chkTaxable = nullptr, *chkPensionable = nullptr, *chkPRSI = nullptr;

protected:
    // The code, description and rate rows of `ds`, captioned by the label fields
    // firstFieldNo, firstFieldNo + 10 and firstFieldNo + 20.
    void addCodeRows(DataSource *ds, const QString &codeCaption, int firstFieldNo);
    // The currency row (label field 540) and the taxable, pensionable and PRSI flags, captioned
    // by the label fields firstFieldNo + 30, + 40 and + 50.
    void addCurrencyAndTaxRows(int firstFieldNo);
    // The next captioned row; `button` after the control.
    void addRow(const char *captionName, const QString &caption, const QString &fieldNo, QWidget *control, QWidget *button = nullptr);
    // A check box of `field` storing "True" and "False".
    DBCheckBox *flag(const char *name, const char *field);
    // Ends the rows, binds the navigator, logs every save of `codes` in the change log and
    // builds the screen; the list shows `flags` as check boxes.
    void createCodeForm(Query &codes, std::initializer_list<const char *> flags);
    // A new code: `flags` off, the default currency, the code box focused.
    void startNewCode(Query &codes, std::initializer_list<const char *> flags);
    // The edit being typed in writes its text to the row.
    void takeTyping();

private:
    DataSource *m_ds = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_row = 0;
};
