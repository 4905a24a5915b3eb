#pragma once

#include "fBasDia.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Settings" of the group manager report: the master workbook and the report row of each
// pair of report-field values (the "Row" column is typed into).
class TfrmSetMan : public TfrmBasDia
{
    Q_OBJECT
public:
    explicit TfrmSetMan(QWidget *parent = nullptr);

    // One row per pair: the two values and its stored row.
    void setPairs(const QList<QStringList> &pairs);
    // (pair key, row text) of every row.
    QList<QPair<QString, QString>> pairRows() const;

    QLineEdit *edtMaster;
    QPushButton *cmdBrowse, *cmdWrite, *cmdCancel;
    QTableWidget *grdSet;
};

// "Management Report": the report grid of the group summary, written into a workbook that
// starts as a copy of the master workbook.
class TfrmGroupManRep : public TfrmBasDia
{
    Q_OBJECT
public:
    explicit TfrmGroupManRep(QWidget *parent = nullptr);

    void setGrid(const QList<QStringList> &grid);
    // "Write": asks for the target workbook and writes the grid into it.
    void cmdWriteClick();
    // The maximise button: maximised and "Restore", or normal and "Maximise".
    void cmdMaxClick();

    QList<QStringList> report;
    QString masterFile;
    QTableWidget *grdSumGroup;
    QPushButton *cmdWrite, *cmdExit;
    QToolButton *cmdMin, *cmdMax;
};
