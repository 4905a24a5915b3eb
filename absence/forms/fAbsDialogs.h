#pragma once

#include "Clock.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Select Dates": a start and an end date. Unless the caller keeps its own dates
// (KeepDates), the dialog proposes the start of last year to the end of this one.
class TfrmSelectdates : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectdates(QWidget *parent = nullptr, const QDate &today = wallclock::today());

    bool KeepDates = false;
    // The text above the dates; a caller asking for one date says which.
    QLabel *lblintro;
    QDateEdit *dtpStartdate;
    QLabel *lblEnd;
    QDateEdit *dtpEnddate;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormShow();
    void dtpStartdateChange();
    // OK only for an end on or after the start (message 209 otherwise); a caller that hides
    // the end date (lblEnd, dtpEnddate) asks for the start alone, so no end is checked.
    void cmdOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDate m_today;
};

// "List": one check box per item (text as caption, key as hint) in columns of 20.
class TfrmSelList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelList(QWidget *parent = nullptr);

    QGroupBox *gbTemplates;
    QPushButton *cmdok;
    QPushButton *cmdCancel;

    void FillSchemeList(const QStringList &captions, const QStringList &keys);
    QList<QCheckBox *> Boxes() const;
    // The keys (hints) of the ticked boxes.
    QStringList TickedKeys() const;
};

// Fills the dialog's group with the items and sizes the dialog to them.
void FillSelectionList(TfrmSelList *dialog, const QStringList &captions, const QStringList &keys);

// "Show Absences": a grid the caller fills; Save writes it as a workbook.
class TfrmShowAbs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmShowAbs(QWidget *parent = nullptr);

    QTableWidget *grdAbs;
    QPushButton *cmdSave;
    QPushButton *cmdExit;

    // Adds one row: start, end, type, category, reason, amount, used.
    void AddAbsence(const QStringList &values);
    void cmdSaveClick();
};

// "Edit Absence Scheme": the extra days and the carry forward of one employee scheme.
class TfrmedtAbsSch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmedtAbsSch(QWidget *parent = nullptr);

    QLineEdit *edtExtra;
    QLineEdit *edtCF;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // OK when both boxes hold numbers; otherwise the message of the first and focus on it.
    void cmdOKClick();
};
