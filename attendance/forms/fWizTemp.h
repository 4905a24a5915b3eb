#pragma once

#include "uTemplateWizard.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

// "Template Wizard": the answers (Start), the day rows of each week (Hours) and the breaks
// (Breaks); finishing writes the templates, their events, the break rules and the cycle.
class TfrmWizTemp : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWizTemp(QWidget *parent = nullptr);

    QTabWidget *pgcWizard;
    QLineEdit *edtName;
    QSpinBox *spnWeeks;
    QDateEdit *dtpStart;
    QTimeEdit *dtpStartTime;
    QSpinBox *spnHours, *spnMinutes, *spnLunchHours, *spnLunchMinutes;
    QList<QCheckBox *> chkDays; // Sun .. Sat
    QTableWidget *grdHours;
    QCheckBox *chkGroup;
    QCheckBox *chkOverride;
    QTableWidget *grdBreaks;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;

    void cmdNextClick();
    void cmdBackClick();
    // The breaks grid's rows as the user set them.
    QList<attendance::WizardBreak> gridBreaks() const;

private:
    void showPage(int page);
    attendance::WizardAnswers answers() const;
    QList<attendance::WizardDayRow> gridDays() const;
    void fillHours(const QList<attendance::WizardDayRow> &rows);
    void fillBreaks(const QList<attendance::WizardBreak> &breaks);
    bool finish();

    QString m_startDay;
    QList<attendance::WizardBreak> m_breaks;
};
