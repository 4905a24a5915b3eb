#pragma once

#include "forms/fBaseCmp.h"

class DBEdit;
class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

// "Work Template": the work templates (global data module's qryCmpWork) with the week list of
// the current one, and the commands that add, copy and delete templates, create a one-week
// cycle and open the break rules. A new template gets its seven week rows at once; cancelling
// it removes them again, and deleting a template removes its week rows, day events and
// allowance links in the same save.
class TfrmCmpWork : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpWork(QWidget *parent = nullptr);

    DBEdit *edtTemplate;
    QTreeWidget *lstWeek;
    QLabel *lblTotal;
    QList<QPushButton *> cmdDays; // Monday .. Sunday
    QToolButton *cmdCopy;
    QToolButton *cmdAutoBreak;
    QToolButton *cmdWizard;
    QToolButton *cmdCrtCycle;
    QToolButton *cmdOvertime; // opens the overtime schemes
    QToolButton *cmdAddAllowance;
    QAction *mnuCopyDay;
    QAction *mnuDeleteDay;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;
    void cmdCopyClick();
    void cmdAutoBreakClick();
    void cmdWizardClick();
    void cmdCrtCycleClick();
    void cmdOvertimeClick();
    void cmdAddAllowanceClick();
    void cmdDayClick(const QString &day);
    void cmdCopyDayClick();
    void mnuDeleteDayClick();
    // Rebuilds the week list and its total from the current template's week rows.
    void RefreshWeek();

protected:
    void applyUpdates() override;

private:
    QString currentName() const;
    QString selectedDay() const;
    QString m_newTemplate;      // added and not yet saved
    QString m_deletingTemplate; // being deleted by the base form
};

// Registers the screen under the "&Week Templates" command and its navigation item.
void RegisterWorkTemplateScreen();
