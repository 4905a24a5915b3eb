#pragma once

#include "uRecalc.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Recalculate": re-derives the calculated columns of the employee database, for every
// employee or one group, section by section, optionally only for rows dated in a range.
class TfrmRecalc : public QDialog
{
    Q_OBJECT
public:
    enum Page { pagWelcome, pagSelect, pagOptions, pagDate, pagProcess, pagFinish };

    explicit TfrmRecalc(QWidget *parent = nullptr);

    // The library's allowances and service days; the library's objects unless replaced (tests).
    RecalcLibrary Library;
    bool LibraryReplaced = false;
    RecalcFault Fault;

    int page() const;
    bool Processed() const { return m_processed; }
    const RecalcRunResult &Result() const { return m_result; }
    // Ticks a section of the list.
    void setSectionChecked(RecalcSection section, bool on);

    QStackedWidget *pages;
    QRadioButton *rdoAll;
    QRadioButton *rdoGroup;
    QComboBox *cboGroups;
    QListWidget *lvwSections;
    QCheckBox *cbxAllRecords;
    QDateEdit *edtFromDate;
    QDateEdit *edtToDate;
    QLabel *lblSection;
    QLabel *lblEmployee;
    QProgressBar *pbrProgress;
    QLabel *lblFinish;
    QLabel *lblFailed;
    QPushButton *cmdHelp;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;

public slots:
    // While the run works, Cancel (or Escape) stops it before its next commit instead of
    // closing the wizard.
    void reject() override;
    void cmdNextClick();
    void cmdBackClick();
    void rdoAllClick();
    void rdoGroupClick();
    void cbxAllRecordsClick();

private:
    void goTo(Page page);
    void process();

    bool m_processed = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    RecalcRunResult m_result;
    QString m_runError;
};
