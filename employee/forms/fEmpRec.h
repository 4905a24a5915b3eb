#pragma once

#include "forms/fBaseHR.h"

#include <QList>
#include <QPair>

class DataSource;
class DBGrid;
class QGridLayout;
class QTabWidget;

// The recruitment history pages: read-only record pages of the current employee over the
// recruitment data module (dmEmpRec). Add, Edit and Delete are hidden and never usable, Save
// and Cancel never usable and the global update button hidden, so the pages browse, filter,
// find, print and move between employees only.
class TfrmEmpRecruitPage : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpRecruitPage(QWidget *parent = nullptr);

    void FormShow() override;

protected:
    enum class Kind { Edit, Date, Check, Memo };
    struct FieldSpec
    {
        const char *name;
        const char *field;
        const char *caption;
        Kind kind = Kind::Edit;
        const char *suffix = nullptr;
    };
    // A data source of the page over a dataset.
    DataSource *newSource(Query &dataSet, const char *name);
    // Read-only controls of the fields, one row each, with their captions.
    void addFields(QWidget *parent, QGridLayout *grid, int &row, DataSource *source, const QList<FieldSpec> &fields);
    // A read-only grid over a dataset showing the columns given (field, title).
    DBGrid *newDetailGrid(QWidget *parent, const char *name, DataSource *source);
    // The main dataset first, the navigator bound to it; the record commands switched off.
    void finishPage(DataSource *main, const QList<Query *> &dataSets, const QList<QPair<const char *, const char *>> &listColumns);
    // Shows only the columns given, in that order, with their titles.
    static void showColumns(Query &dataSet, const QList<QPair<const char *, const char *>> &columns);

    QList<QPair<const char *, const char *>> m_listColumns;
};

// "Employee Aptitude History".
class TfrmEmpApt : public TfrmEmpRecruitPage
{
    Q_OBJECT
public:
    explicit TfrmEmpApt(QWidget *parent = nullptr);
    DataSource *dsEmpApt;
};

// "Employee Progress Details".
class TfrmEmpPrg : public TfrmEmpRecruitPage
{
    Q_OBJECT
public:
    explicit TfrmEmpPrg(QWidget *parent = nullptr);
    DataSource *dsEmpPrg;
};

// "Employee Interview Details": the interviews, with each interview's own assessments.
class TfrmEmpInt : public TfrmEmpRecruitPage
{
    Q_OBJECT
public:
    explicit TfrmEmpInt(QWidget *parent = nullptr);
    DataSource *dsEmpInt;
    DataSource *dsEmpIAs;
    QTabWidget *pgcInterview;
    DBGrid *grdAssess;
};

// "Employee Reference History": the references, with each reference's own assessments.
class TfrmEmpRef : public TfrmEmpRecruitPage
{
    Q_OBJECT
public:
    explicit TfrmEmpRef(QWidget *parent = nullptr);
    DataSource *dsEmpRef;
    DataSource *dsEmpRAs;
    QTabWidget *pgcReference;
    DBGrid *grdAssess;
};

// "CV Viewer": the employee's scanned CVs, as a list only.
class TfrmCVViewer : public TfrmEmpRecruitPage
{
    Q_OBJECT
public:
    explicit TfrmCVViewer(QWidget *parent = nullptr);
    void FormShow() override;
    DataSource *dsEmpCVImgs;
};

// Registers the five pages with the main window (Tags 880 to 920).
void RegisterRecruitmentPages();
