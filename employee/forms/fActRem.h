#pragma once

#include "forms/fBasDialog.h"
#include "forms/fBaseBlk.h"
#include "uAnnRem.h"

#include <QSet>

class Database;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TLogFile;

// The Anniversary Reminders screen: the reminder definitions with their counts of new
// reminders, the open reminders of the selected definition, and a scan for today.
class TfrmActRem : public TfrmBaseBlank
{
    Q_OBJECT
public:
    // `visible`: the staff numbers of the employees the user may see (reminders of other
    // employees are neither counted nor listed).
    TfrmActRem(Database &employee, Database &vezoza, TLogFile &log, const QSet<QString> &visible,
               QWidget *parent = nullptr);

    QTableWidget *grdRem;
    QTableWidget *grdDetail;
    QPushButton *btnCheck;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnStatus;
    QPushButton *btnDetails;
    QPushButton *btnExcel;
    QPushButton *btnExit;

    void FormShow() override;
    // Scans one day for every definition, then refreshes the counts.
    void ScanRemindersForDate(const QDate &day);
    void RefreshNewCounts();
    // Lists the open reminders of a definition; returns how many have status "New".
    int ShowReminderDetails(int definitionKey);
    // The key of the selected definition (0 when none).
    int SelectedDefinition() const;
    // A new definition (1 day ahead) or the selected one in TfrmAddRem, saved through the
    // change log; an edited definition is scanned for today at once.
    void cmdAddClick();
    void cmdEditClick();
    // Deletes the selected definition after "Are you sure?"; its reminders stay.
    void cmdDeleteClick();
    // The selected reminder's status (TfrmRemStatus) or notes (TfrmRemDetail), saved through
    // the change log and shown in the grid.
    void cmdStatusClick();
    void cmdDetailsClick();
    // The listed reminders into a workbook; the choices are kept in GlobalPrint.ini [frmActRem].
    void cmdExcelClick();

private:
    Database &m_employee;
    Database &m_vezoza;
    TLogFile &m_log;
    QSet<QString> m_visible;
};

// A reminder definition: name, date column of the master (by caption), kind, days ahead,
// the year of a once-off reminder and the note template.
class TfrmAddRem : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmAddRem(const QList<QPair<QString, QString>> &dateFields, const AnnDefinition &definition, const QString &dateCaption,
               QWidget *parent = nullptr);
    QLineEdit *edtName;
    QComboBox *cboDateField;
    QComboBox *cboType;
    QSpinBox *spnDays;
    QLabel *lblYears;
    QSpinBox *spnYears;
    QPlainTextEdit *memNotes;
    QLabel *lblVariables;

    // Refuses a definition without name, type or date field (an information box, the focus
    // on the field); otherwise closes with OK.
    void cmdokClick() override;
    AnnDefinition Definition() const;
    QString DateCaption() const;

private:
    QList<QPair<QString, QString>> m_dateFields;
    AnnDefinition m_definition;
};

// The status of a reminder chosen from the status list.
class TfrmRemStatus : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmRemStatus(const QStringList &choices, const QString &current, QWidget *parent = nullptr);
    QComboBox *cboStatus;
};

// The notes of a reminder in a memo.
class TfrmRemDetail : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmRemDetail(const QString &notes, QWidget *parent = nullptr);
    QPlainTextEdit *memDetails;
};

// The staff numbers of every employee the current user may see in the current employee
// database (StaffVisibleToUser), whether or not an employee screen has the list open.
QSet<QString> StaffVisibleToCurrentUser();

// Registers the main window's "CheckAnniversaryReminders" hook and its "Anniversary
// Reminders" menu command.
void RegisterAnniversaryReminders();
