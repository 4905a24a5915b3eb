#pragma once

#include "DataSource.h"
#include "Query.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QIdentityProxyModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QueryTableModel;
class TdmGlobal;

// The code-list picker ("Code List"): one cost code or cost centre picked from a grid, found
// by typing the leading part of its code (or description), with the grid sorted by code or by
// description. The pick is one text: the code, three blanks and the description.
//
// The opener sets the grid's data source, the query behind it, the searched column and the
// code kind ("DravoltCostCode", "DravoltAreaCode" or "DravoltPayCode") before showing it. It
// opens the query when shown and closes it when it closes. Sorting rewrites the query's own
// statement (its order clause), which stays after the dialog has gone.
class TfrmCodeLst : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCodeLst(QWidget *parent = nullptr);
    ~TfrmCodeLst() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setCodeQuery(Query *query) { m_codeQuery = query; }
    Query *CodeQuery() const { return m_codeQuery; }
    void setSearchField(const QString &field) { m_searchField = field; }
    QString SearchField() const { return m_searchField; }
    void setCodeKind(const QString &kind) { m_codeKind = kind; }
    QString CodeKind() const { return m_codeKind; }
    // The confirmed pick; empty until OK.
    QString PickedCode() const { return m_pickedCode; }

    QLabel *Label1;
    QLineEdit *edtSearch;
    QTableView *grdCode;
    QGroupBox *rdgSort;
    QRadioButton *rdgSortCode;
    QRadioButton *rdgSortDescription;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void edtSearchChange(const QString &text);
    void rdgSortClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void layoutColumns(bool costCodes);
    QString codeColumn() const;
    void followGrid();
    void followDataSet();

    QPointer<DataSource> m_source;
    QPointer<Query> m_codeQuery;
    QString m_searchField;
    QString m_codeKind;
    QString m_pickedCode;
    QueryTableModel *m_model;
    QIdentityProxyModel *m_titles;
    QButtonGroup *m_sortGroup;
    bool m_syncing = false;
};

// Opens the picker for the cost codes (source is the module's dsCostCode) or else the cost
// centres, with the caller's settings section ("DravoltCostCode" or "DravoltAreaCode"). On OK,
// code gets the pick, which is also remembered in Reraru.Ini (TdmGlobal::RememberPickedCode),
// and true is returned; on Cancel nothing changes.
bool PickCode(TdmGlobal &dm, DataSource *source, const QString &section, QString &code);
