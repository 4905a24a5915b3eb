#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <functional>

class DataSource;
class DBDateEdit;
class DBEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Query;

// "Absence Dates": the day rows of one absence, to confirm or correct before the absence is
// saved. The rows live in memory (the cached day-row query); the absence's save writes them
// with the absence, so closing the dialog writes nothing.
class TfrmEmpAbsD : public QDialog
{
    Q_OBJECT
public:
    TfrmEmpAbsD(Query &days, const QString &staffNo, int absNo, const QString &confirmText, QWidget *parent = nullptr);

    QString StaffNo;
    int AbsNo = 0;
    QLabel *lblConfirm;
    QTreeWidget *lstdates;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnOK;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    // Shows the editor on the current row of the day rows (inserted or in edit); true on OK.
    // Tests replace it to answer without a window.
    std::function<bool(Query &days, const QList<QDate> &listed, bool adding)> runEditor;

private:
    void fillList();
    void updateButtons();
    QList<QDate> listedDates() const;
    bool locateItem(QTreeWidgetItem *item);
    Query &m_days;
};

// "Add/Edit Absence Days": the date and duration of one day row.
class TfrmEdtAbsD : public QDialog
{
    Q_OBJECT
public:
    TfrmEdtAbsD(Query &days, const QList<QDate> &listed, bool adding, QWidget *parent = nullptr);

    DataSource *dsEmpAbsD;
    DBDateEdit *dtpDate;
    DBEdit *edtDuration;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // OK: a duration is needed (190) and a new day must not be listed already (841).
    void btnOKClick();

private:
    Query &m_days;
    QList<QDate> m_listed;
    bool m_adding;
};
