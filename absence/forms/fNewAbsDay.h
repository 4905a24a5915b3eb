#pragma once

#include "uNewAbsDay.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Absence Detail Entry": books, edits or deletes one absence of one employee (the employee
// list being on that employee). Results: 1 after a save or a delete, 2 from Cancel, 3 when
// the window is closed.
class TfrmNewAbsDay : public QDialog
{
    Q_OBJECT
    // First, so that the public fields below can refer to its values.
    std::unique_ptr<TNewAbsDay> m_rules;

public:
    enum Result { Saved = 1, Cancelled = 2, Closed = 3 };

    explicit TfrmNewAbsDay(QWidget *parent = nullptr);
    ~TfrmNewAbsDay() override;

    TNewAbsDay &rules() { return *m_rules; }

    // Set by the opener before LoadAbsence and the show.
    QString &EmployeeNo;
    int &AbsenceKey;
    QString &UserRights;
    bool &AbsenceDeleted;

    QLabel *lblHeading;
    QComboBox *cboType;
    QComboBox *cboCategory;
    QComboBox *cboReason;
    QDateTimeEdit *dtpStart;
    QDateTimeEdit *dtpEnd;
    QLineEdit *edtDuration;
    QLabel *lblUnits;
    QLineEdit *edtOther;
    QLabel *lblUnitsOther;
    QLineEdit *edtDays;
    QLineEdit *edtHours;
    QDoubleSpinBox *edtPerCost;
    QDoubleSpinBox *edtAddCost;
    QCheckBox *cbxLeave;
    QCheckBox *cbxService;
    QCheckBox *cbxTimeBank;
    QPlainTextEdit *memNotes;
    QGroupBox *gbHoliday;
    QList<QLineEdit *> holidayValues; // scheme, extra days, carried, allowance, taken, remaining
    QGroupBox *gbAbsence;
    QList<QLabel *> absenceCaptions;
    QList<QLineEdit *> absenceValues;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;
    QPushButton *cmdDelete;

    // Fills the controls from the stored absence of AbsenceKey.
    void LoadAbsence();
    // The captions of the absence's columns from the data dictionary (LABEL of table Absence).
    void loadFieldCaptions();
    // The day (both pickers), as the opener sets it.
    void SetDay(const QDate &day);
    void FormShow();
    void cboTypeChange();
    void cboCategoryChange();
    void cbxLeaveClick();
    void dtpStartExit();
    void dtpEndExit();
    void cmdOkClick();
    void cmdDeleteClick();
    // The control's values as an entry, and back.
    AbsenceDayEntry Entry() const;
    void ShowEntry(const AbsenceDayEntry &entry);
    void ShowSchemeSummary();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillList(QComboBox *box, const QStringList &entries);
    bool m_shown = false;
};

// Opens the dialog for the employee of the staff number on a day (absenceKey 0: a new
// absence, else that absence; category: a dragged category and its defaults); the dialog's
// result. The employee list is moved to the employee; an unknown staff number gives 27.
int ShowAbsenceDetailEntry(QWidget *parent, const QString &staffNo, const QDate &day, int absenceKey = 0,
                           const QString &userRights = QString(), const QString &category = QString(),
                           bool *deleted = nullptr);
