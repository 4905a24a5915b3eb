#pragma once

#include "forms/fBaseCmp.h"

#include <functional>

class DBEdit;
class DataSource;
class Database;
class QGridLayout;
class Query;
class TKOPopUpList;
struct HayReport;

// The base of the Hay screens (points, job evaluations): the edit page's rows of a caption,
// a control and an optional pick-list button; the rows of a point's values (category, grade,
// band and income range); the Print command's report.
class TfrmBaseHay : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmBaseHay(QWidget *parent = nullptr);

    // The point's values.
    DBEdit *edtCategory = nullptr, *edtGrade = nullptr;
    DBEdit *edtBandMin = nullptr, *edtBandMax = nullptr, *edtIncomeMin = nullptr, *edtIncomeMax = nullptr;

protected:
    // Starts the rows of the edit page over `data`, the dataset the pick lists write into.
    void startRows(Query &data);
    // The next row: the caption (label field `fieldNo` when given), the control and `button`.
    void addRow(const char *label, const QString &text, const QString &fieldNo, QWidget *box, QWidget *button = nullptr);
    // A pick-list button whose pick goes into `field` of the rows' dataset, then the focus
    // into `box`.
    TKOPopUpList *pickInto(const char *name, const QString &list, const QString &title, DBEdit *box, const char *field);
    // The rows of the point's values, each box made by `makeBox` (name, field) with the button
    // `buttonFor` gives it (none for null), no wider than 160. The first `numberedCaptions`
    // rows take their captions from their label fields (62001 on).
    void addValueRows(const std::function<DBEdit *(const char *name, const char *field)> &makeBox,
                      const std::function<QWidget *(DBEdit *box, const char *field)> &buttonFor, int numberedCaptions);
    // Ends the rows: the controls take the width, the rows keep to the top.
    void finishRows();
    // The Print command: the report `build` makes of the company set-up database, shown in the
    // grid print dialog; a failure is shown in a box.
    void printReport(const std::function<HayReport(Database &vezoza, const QString &companyName)> &build);

private:
    QGridLayout *m_grid = nullptr;
    Query *m_data = nullptr;
    int m_row = 0;
};
