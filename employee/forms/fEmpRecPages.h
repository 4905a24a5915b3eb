#pragma once

#include "forms/fBaseHR.h"
#include "forms/OrgChartSource.h"
#include "uEmpRecPages.h"

#include <QDialog>
#include <QHash>

class DataSource;
class DBGrid;
class QPushButton;

// An employee record page: the rows of one child table of the current employee in the list
// tab, one row edited at a time in the edit tab. The page's table, controls, list columns,
// pick lists, defaults and checks come from its RecordPage row; the base does the rest.
class TfrmEmpRecPage : public TfrmBaseHR
{
    Q_OBJECT
public:
    TfrmEmpRecPage(const RecordPage &page, QWidget *parent = nullptr);

    const RecordPage &Page() const { return m_page; }
    Query *RecordQuery() const { return m_query; }
    DataSource *dsRecord;
    // The data control of a field (edit, memo, date, check box or drop-down); null when none.
    QWidget *FieldControl(const QString &field) const;
    // The "..." button of a field's pick list or employee pick; null when none.
    QWidget *PickButton(const QString &field) const;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdDeleteClick() override;
    void navEmpDetailsClick() override;
    void sbnPostNameClick() override;
    void sbnQuickFindClick() override;
    // "..." beside an employee field: By Whom takes the post name, the subordinate the staff
    // number.
    virtual void EmployeePickClick(const QString &field);

protected:
    // Steps after the page moved to another employee.
    virtual void EmployeeChanged();
    void showListColumns();
    // The save's follow-on writes go in its transaction: a bank row that is the pay path
    // clears the others' flag, a contact's priority moves the others down.
    void applyUpdates() override;

private:
    void buildControls();
    void fillCurrencies();
    void focusField(const QString &field);

    const RecordPage &m_page;
    Query *m_query = nullptr;
    QHash<QString, QWidget *> m_controls; // by upper-case field name
    QHash<QString, QWidget *> m_buttons;
};

// The company car list: every company car; OK gives the registration of the chosen row,
// Cancel nothing.
class TfrmCarList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCarList(QWidget *parent = nullptr);
    ~TfrmCarList() override;

    QString SelectedReg;
    DBGrid *grdCars;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    DataSource *m_source;
};

#define KESTRUM_RECORD_PAGE(Class, Form)                                                                                     \
    class Class : public TfrmEmpRecPage                                                                                      \
    {                                                                                                                        \
    public:                                                                                                                  \
        explicit Class(QWidget *parent = nullptr) : TfrmEmpRecPage(*FindRecordPage(QStringLiteral(Form)), parent) {}        \
    };

KESTRUM_RECORD_PAGE(TfrmEmpBnk, "frmEmpBnk")
KESTRUM_RECORD_PAGE(TfrmEmpEct, "frmEmpEct")
KESTRUM_RECORD_PAGE(TfrmEmpBnf, "frmEmpBnf")
KESTRUM_RECORD_PAGE(TfrmEmpAcc, "frmEmpAcc")
KESTRUM_RECORD_PAGE(TfrmEmpEmp, "frmEmpEmp")
KESTRUM_RECORD_PAGE(TfrmEmpSkl, "frmEmpSkl")
KESTRUM_RECORD_PAGE(TfrmEmpPrv, "frmEmpPrv")
KESTRUM_RECORD_PAGE(TfrmEmpMed, "frmEmpMed")
KESTRUM_RECORD_PAGE(TfrmEmpUnr, "frmEmpUnr")
KESTRUM_RECORD_PAGE(TfrmEmpNot, "frmEmpNot")
KESTRUM_RECORD_PAGE(TfrmEmpCer, "frmEmpCer")
KESTRUM_RECORD_PAGE(TfrmEmpInd, "frmEmpInd")
KESTRUM_RECORD_PAGE(TfrmEmpCor, "frmEmpCor")
KESTRUM_RECORD_PAGE(TfrmEmpDaG, "frmEmpDaG")
KESTRUM_RECORD_PAGE(TfrmEmpExt, "frmEmpExt")
KESTRUM_RECORD_PAGE(TfrmEmpPro, "frmEmpPro")
KESTRUM_RECORD_PAGE(TfrmEmpVac, "frmEmpVac")
KESTRUM_RECORD_PAGE(TfrmEmpSub, "frmEmpSub")
KESTRUM_RECORD_PAGE(TfrmEmpFam, "frmEmpFam")

#undef KESTRUM_RECORD_PAGE

// The company car use page: the company car of the current use row is shown beside it and
// follows the rows and the employee; "Select Vehicle..." picks it from the company car list.
class TfrmEmpCar : public TfrmEmpRecPage
{
    Q_OBJECT
public:
    explicit TfrmEmpCar(QWidget *parent = nullptr);

    QPushButton *cmdSelectVehicle;
    DataSource *dsCmpCar;

    void cmdSelectVehicleClick();
    // Shows the company car list; true with a registration on OK.
    virtual bool ChooseCar(QString &reg);

protected:
    void EmployeeChanged() override;
};

// The Managers page: the managers of the current employee, read only. The organisation chart
// starts from the manager of its current row.
class TfrmEmpSup : public TfrmEmpRecPage, public OrgChartSource
{
    Q_OBJECT
public:
    explicit TfrmEmpSup(QWidget *parent = nullptr);

    QString ChartStaffNo() const override;
    void ReleaseForChart() override;
    void RestoreAfterChart(const QString &staffNo) override;
};

// Registers every record page with the main window under its command number.
void RegisterEmployeeRecordPages();
