#pragma once

#include <QDate>
#include <QDialog>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Query;
class TLogFile;

// "Absence Units Change": after an employee moved to a holiday scheme with other units, restates
// every absence of the employee with one rate (hours per day) and recomputes the leave taken.
// The window cannot be closed before the conversion has run.
class TfrmHoursWizard : public QDialog
{
    Q_OBJECT
public:
    enum Page { pagWelcome, pagConvert, pagFinish };

    // absences: the employee's Absence rows (cached, keyed); master: the employee's row being
    // saved, whose LeaveTaken is recomputed (may be null).
    TfrmHoursWizard(Query &absences, Database &employeeDb, TLogFile &log, Query *master, QWidget *parent = nullptr);
    // Asks for the rate only: Next on the rate page settles it (Rate()) and converts nothing,
    // for a caller that converts when it writes (a save of the employee's row).
    explicit TfrmHoursWizard(QWidget *parent = nullptr);

    // Set by the opener before showing.
    bool ConvertDaysToHours = true;
    QString StaffNo;
    QDate LeaveYearStart;
    QDate LeaveYearEnd;
    // Shows the default rate for the employee's weekly hours and the scheme's weekend rule.
    void SetDefaultRate(double weeklyHours, bool schemeIncludesWeekends);

    // The conversion ran (asking only: its rate is settled).
    bool Converted() const { return m_converted; }
    double Rate() const { return m_rate; }
    int page() const;

    QStackedWidget *pages;
    QLineEdit *edtRate;
    QPushButton *cmdBack;
    QPushButton *cmdNext;

public slots:
    void cmdNextClick();
    void cmdBackClick();
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void goTo(Page page);

    Query *m_absences = nullptr;
    Database *m_db = nullptr;
    TLogFile *m_log = nullptr;
    Query *m_master = nullptr;
    bool m_converted = false;
    double m_rate = 0;
};
