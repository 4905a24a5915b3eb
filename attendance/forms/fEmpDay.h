#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

class Database;
class Query;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;
class TKOPopUpList;

// "Day Details": the events of one day of a day template (the global data module's
// qryCmpDay, opened for the template and the day), with totals, and adding, editing and
// deleting an event. Each change is written at once through the change log.
class TfrmEmpDay : public QDialog
{
    Q_OBJECT
public:
    TfrmEmpDay(const QString &templateName, const QString &dayName, QWidget *parent = nullptr);

    QTreeWidget *lstDay;
    QLabel *lblTotal;
    QLabel *lblPaid;
    QPushButton *cmdAddAtStart;
    QPushButton *cmdAddAtEnd;
    QPushButton *cmdEdtEvent;
    QPushButton *cmdDelEvent;
    QPushButton *cmdExit;

    void cmdAddClick(bool atStart);
    void cmdEdtEventClick();
    void cmdDelEventClick();
    void RefreshDayList();

private:
    bool locateSelected();
    void save(const QList<Query *> &dataSets);

    Query &m_events;
    QString m_template, m_day;
    QList<QPair<QDateTime, QDateTime>> m_keys; // each list row's start and end
};

// "Edit Day": one event, the row of the events dataset that the opener put in insert or edit.
// OK leaves the row in that state with the entered values.
class TfrmEdtDay : public QDialog
{
    Q_OBJECT
public:
    TfrmEdtDay(Query &events, const QString &caption, bool focusStart, QWidget *parent = nullptr);

    QTimeEdit *dtpStart;
    QTimeEdit *dtpEnd;
    QLineEdit *edtEvent;
    TKOPopUpList *popEvent;
    QLineEdit *edtClass;
    TKOPopUpList *popClass;
    QComboBox *cboPayCode;
    QLabel *lblCostCode;
    QComboBox *cboCostCode;
    QPushButton *btnAddCostCode;
    QLabel *lblCostCentre;
    QComboBox *cboCostCentre;
    QPushButton *btnAddCostCentre;
    QCheckBox *chkPaid;
    QCheckBox *chkBreak;
    QCheckBox *chkHoliday;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void cmdOkClick();

private:
    void addToList(QComboBox *list, const QString &section, bool costCodes);
    Query &m_events;
    bool m_costing;
};
