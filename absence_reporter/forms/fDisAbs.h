#pragma once

#include <QDialog>
#include <QList>
#include <QVariantList>

class QPushButton;
class QTableWidget;

// "Absences": the absence rows behind one figure of a result table or of a summary. The
// window opens maximised; "Write to Excel" exports its rows under the settings section
// "AbsreportDis".
class TfrmDisAbs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDisAbs(QWidget *parent = nullptr);

    // The headers (the amount column's taken from the analysis window) and the rows.
    void setRows(const QStringList &headers, const QList<QVariantList> &rows);

    QTableWidget *grdAbsReport;
    QPushButton *cmdShowHours; // "Exit"
    QPushButton *xpButton2;    // "Write to Excel"

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the rows in the window, modally.
void ShowAbsenceRows(const QStringList &headers, const QList<QVariantList> &rows, QWidget *parent);
