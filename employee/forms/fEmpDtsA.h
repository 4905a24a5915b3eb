#pragma once

#include "forms/fBaseHR.h"

class DataSource;
class DBEdit;
class QTabWidget;

// "Employee Details" of the auxiliary table masterA: one row per employee at most (an
// alternative address, tax-credit figures, the PRSI class and user fields). Add shows only
// while the employee has no row; the page always shows its edit tab.
class TfrmEmpDtsA : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpDtsA(QWidget *parent = nullptr);

    DataSource *dsEmpDtsA;
    QTabWidget *pgcAux;
    QWidget *tbsAddress;
    QWidget *tbsTax;
    QWidget *tbsPRSI;
    QWidget *tbsAdd;
    DBEdit *edtAddress[6];

    void FormCreate() override;
    void FormShow() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void navEmpDetailsClick() override;
    void sbnPostNameClick() override;
    void sbnQuickFindClick() override;
    // Add only without a row; the list tab never shows.
    void AdjustPageState();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
