#pragma once

#include "uBreaks.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QTimeEdit;

// "Automatic Break Insertion": every automatic rule (Abreak.ini) and stretched rule (Breaks)
// in one list. Stretched rules are written as each dialog saves; automatic rules all together
// when the window closes, after checking that nobody else changed them meanwhile.
class TfrmBreaksCombined : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBreaksCombined(QWidget *parent = nullptr);

    QTabWidget *pgcBreaks;
    QTableWidget *grdBreaks;
    QPushButton *cmdAdd;
    QPushButton *cmdEdit;
    QPushButton *cmdDelete;
    QPushButton *cmdCopy;
    QPushButton *cmdExit;
    QCheckBox *chkEnforce;

    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdCopyClick();
    void cmdExitClick();

    const QList<attendance::BreakListRow> &rows() const { return m_rows; }
    // Writes the automatic rules; false (and the window stays) when the user chose to reload
    // another user's rules or the file could not be written.
    bool saveRules();

protected:
    void done(int result) override;

private:
    void load();
    void fillGrid();
    void showRow(int row);
    int current() const;
    bool addAuto(int editing);

    QList<attendance::BreakListRow> m_rows;
    QList<attendance::AutoBreakRule> m_readAtOpen;
    QString m_fileName;
};

// "Breaks": one automatic rule.
class TfrmEditBreaks : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditBreaks(QWidget *parent = nullptr);

    QComboBox *cboTemplate;
    QComboBox *cboDay;
    QTimeEdit *dtpStart;
    QTimeEdit *dtpEnd;
    QCheckBox *chkPaid;
    QLineEdit *edtNext;
    QLineEdit *edtPrev;
    QComboBox *cboType;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Checks an automatic rule against the others at OK: the message of a conflict, or empty.
    std::function<QString(const attendance::AutoBreakRule &)> Conflict;

    void setRule(const attendance::AutoBreakRule &rule);
    // The rule as entered (event and class as set by setRule).
    attendance::AutoBreakRule rule() const;
    void cmdOKClick();

private:
    attendance::AutoBreakRule m_rule;
};

// A stretched rule: the current row of the global data module's Breaks dataset, which the
// opener put in insert or edit. Save posts and applies it through the change log.
class TfrmEdtBreaks : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEdtBreaks(QWidget *parent = nullptr);

    QLineEdit *edtName;
    QComboBox *cboTemplate;
    QTimeEdit *dtpMinStart;
    QTimeEdit *dtpMaxStart;
    QTimeEdit *dtpMinEnd;
    QTimeEdit *dtpMaxEnd;
    QSpinBox *edtPaid;
    QSpinBox *edtDeduct;
    QComboBox *cboStretch;
    QTimeEdit *dtpEndNext;
    QPushButton *cmdSave;
    QPushButton *cmdCancel;

    void cmdSaveClick();
    void cmdCancelClick();
};

// "Copy Break": a tick per work template.
class TfrmCopyBreaks : public QDialog
{
    Q_OBJECT
public:
    TfrmCopyBreaks(const QStringList &templates, QWidget *parent = nullptr);

    QGroupBox *grpTemplates;
    QList<QCheckBox *> chkTemplates;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    QStringList ticked() const;
};

// Opens the break window modally (the work template page's "Auto Breaks").
void ShowBreakRules(QWidget *parent = nullptr);
