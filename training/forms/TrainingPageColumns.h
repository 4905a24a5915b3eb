#pragma once

class DBCheckBox;
class DBLookupCombo;
class DataSource;
class QGridLayout;
class QLabel;
class QString;
class QWidget;
class TKOPopUpList;
class TfrmBaseBasic;

// The edit page of a training row screen (plans, history): two columns of captions and
// controls, each with rows of its own height, the left one wider; pick-list buttons after
// their controls in the left column.
class TrainingPageColumns
{
public:
    TrainingPageColumns(TfrmBaseBasic &screen, QWidget *page);

    // A caption of the page (label field `fieldNo`).
    QWidget *caption(const char *name, const QString &text, const QString &fieldNo) const;
    // A pick-list button of the list `list`, locked as the user's rights say.
    TKOPopUpList *pick(const char *name, const QString &list) const;
    // A control followed by its unit in one cell.
    QWidget *withUnit(QWidget *control, QLabel *unit) const;
    // The currency box and the grant-aided box of `ds`.
    DBLookupCombo *currencyBox(DataSource *ds) const;
    DBCheckBox *grantAidedBox(DataSource *ds) const;

    void addLeft(QWidget *caption, QWidget *control, QWidget *button = nullptr);
    void addRight(QWidget *caption, QWidget *control);
    // Ends both columns: the controls take the width, the rows keep to the top.
    void finish();

private:
    TfrmBaseBasic &m_screen;
    QWidget *m_page;
    QGridLayout *m_left;
    QGridLayout *m_right;
    int m_leftRow = 0;
    int m_rightRow = 0;
};
