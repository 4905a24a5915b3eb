#pragma once

#include "forms/fBasDialog.h"

class QDateEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

// "WTA": the working-time report of a period, from the time sheets: the "48 Hours Report"
// (each listed employee's week with the twelve weeks before it and their average) and the
// "Exceptions" (days worked too long without a break). Either table can be saved as a
// workbook, which is then opened with the desktop's program.
class TfrmWTA : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmWTA(QWidget *parent = nullptr);

    QTabWidget *pgcReport;
    QWidget *tbsSettings;
    QWidget *tbs48Hours;
    QWidget *tbsExceptions;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QPushButton *cmdRun;
    QTableWidget *grd48Hours;
    QTableWidget *grdExceptions;
    QPushButton *AdvSmoothButton1;
    QPushButton *AdvSmoothButton2;

    void FormCreate() override;
    void cmdRunClick();
    void AdvSmoothButton1Click();
    void AdvSmoothButton2Click();

private:
    void saveTable(QTableWidget *table);
};
