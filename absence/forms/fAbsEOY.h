#pragma once

#include "uAbsSchemes.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "Absence End of Period Routine": closes the current period of a fixed-date absence scheme.
// It recalculates the members, shows their totals and what each carries forward, lists the
// negative totals, takes the name of the closing period and the next period's dates, then
// saves the history, carries the entitlement and moves the scheme's dates (RunEndOfPeriod).
class TfrmAbsEOY : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbsEOY(const QString &schemeName, QWidget *parent = nullptr);

    QStackedWidget *pages;
    QWidget *tbsWelcome;
    QWidget *tbsCurrent;
    QWidget *tbsNegative;
    QWidget *tbsNewScheme;
    QWidget *tbsUpdating;
    QTableWidget *grdPeriod;
    QTableWidget *grdNeg;
    QDateEdit *dtpStartPrev;
    QDateEdit *dtpEndPrev;
    QDateEdit *dtpStart;
    QDateEdit *dtpEnd;
    QLineEdit *edtHistorical;
    QLabel *lblEmployee;
    QProgressBar *pbUpdating;
    QPushButton *cmdCancel;
    QPushButton *cmdBack;
    QPushButton *cmdNext;

    void FormShow();
    void cmdNextClick();
    void cmdBackClick();
    // Fills grdPeriod from the members' ABSSCHEMES rows.
    void FillGrid();
    // The carry forward of each row and the negatives page.
    void CarryForwardRule();
    void RunEndOfPeriod();
    // The members as the grid holds them (its texts read back as numbers).
    QList<SchemeReportRow> GridRows() const;

    const QString SchemeName;
    const int SchemeId;
    // What the last update did.
    EndOfPeriodResult LastResult;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPage(QWidget *page);
    bool m_shown = false;
};
