#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Query;

// "Manually Change Holiday Allowances": the employees of the employee list (its current
// filter and group) with their allowance and manual flag. Edit (or a double click) opens
// "Edit Allowances" on the chosen employee with the manual flag set; a column's title sorts
// by its text, ascending at the first click. Help (or F1) opens its help page.
class TfrmHolAll : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHolAll(QWidget *parent = nullptr);

    QTreeWidget *lstStaffNo;
    QPushButton *btnEdit;
    QPushButton *cmdOK;
    QPushButton *cmdHelp; // the window's help page, as F1 in it

    int SortColumn = 0;
    int SortDirection = -1;

    void FormShow();
    void FormClose();
    void btnEditClick();
    void lstStaffNoColumnClick(int column);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    Query *m_master;
    QString m_rememberedStaffNo;
    bool m_shown = false;
};
