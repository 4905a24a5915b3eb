/*
 * Lets a user correct the day rows of one absence in a list, with a small editor for a single row.
 * The list is a text copy of the query: each item carries its row's key in a hidden column, and
 * edit and delete use it to put the query back on that row. Adding or editing opens the row in the
 * query, hands it to the editor, which is bound to the same row, and then posts or cancels
 * depending on the answer. The list is changed only after the query has been.
 */
#include "fEmpAbsD.h"

#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "uMessages.h"

#include <QFormLayout>
#include <QLocale>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// A null date gives an invalid QDate, which shows as empty text in the list and is read back as
// invalid by listedDates.
QDate rowDate(const Query &days)
{
    const Field &f = days.fieldByName(QStringLiteral("DDate"));
    return f.isNull() ? QDate() : f.asDateTime().date();
}

// Copies the query's current row into the item, so the caller must have the query on the right row
// first.
void setItem(QTreeWidgetItem *item, const Query &days)
{
    item->setText(0, days.fieldByName(QStringLiteral("Staffno")).asString());
    item->setText(1, days.fieldByName(QStringLiteral("IAbsNo")).asString());
    item->setText(2, days.fieldByName(QStringLiteral("Ikey")).asString());
    // The C locale keeps the text independent of the user's language, which listedDates relies on
    // to parse it back: 5 March 2024 becomes "Tuesday 05/03/2024" and returns as the same day.
    // Change the format in both places or neither.
    item->setText(3, QLocale::c().toString(rowDate(days), QStringLiteral("dddd dd/MM/yyyy")));
    item->setText(4, QString::number(days.fieldByName(QStringLiteral("NDuration")).asFloat()));
}

} } // namespace KESTRUM_UNITY_ID

// Keeps a reference to the day rows, so the query must outlive the dialog. The staff and absence
// numbers are kept for stamping the rows added here.
TfrmEmpAbsD::TfrmEmpAbsD(Query &days, const QString &staffNo, int absNo, const QString &confirmText, QWidget *parent)
    : QDialog(parent)
    , StaffNo(staffNo)
    , AbsNo(absNo)
    , m_days(days)
{
    setObjectName(QStringLiteral("frmEmpAbsD"));
    setWindowTitle(QStringLiteral("Absence Dates"));
    auto *layout = new QVBoxLayout(this);
    lblConfirm = widgets::label(this, "lblConfirm", confirmText);
    lblConfirm->setWordWrap(true);
    layout->addWidget(lblConfirm);
    lstdates = widgets::make<QTreeWidget>(this, "lstdates");
    lstdates->setRootIsDecorated(false);
    lstdates->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstdates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstdates->setHeaderLabels({QStringLiteral("Staffno"), QStringLiteral("IabsNo"), QStringLiteral("Ikey"), QStringLiteral("Date"),
                               QStringLiteral("Duration")});
    // The staff number, absence number and key stay in the items but out of sight; locateItem
    // reads the key from column 2.
    for (int column = 0; column < 3; ++column)
        lstdates->setColumnHidden(column, true);
    lstdates->setColumnWidth(3, 160);
    lstdates->setColumnWidth(4, 75);
    layout->addWidget(lstdates);
    auto *buttons = new QHBoxLayout;
    btnAdd = widgets::pushButton(this, "btnAdd", QStringLiteral("&Add"));
    btnEdit = widgets::pushButton(this, "btnEdit", QStringLiteral("&Edit"));
    btnDelete = widgets::pushButton(this, "btnDelete", QStringLiteral("&Delete"));
    btnOK = widgets::pushButton(this, "btnOK", QStringLiteral("OK"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmEmpAbsD::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmEmpAbsD::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmEmpAbsD::btnDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // A double click makes the item current before the signal arrives, so the Edit handler finds
    // it through currentItem without needing the signal's arguments.
    connect(lstdates, &QTreeWidget::itemDoubleClicked, this, &TfrmEmpAbsD::btnEditClick);
    // The editor works directly on the query's current row and only reports OK or not; ending the
    // insert or edit is left to the caller.
    runEditor = [this](Query &rows, const QList<QDate> &listed, bool adding) {
        TfrmEdtAbsD editor(rows, listed, adding, this);
        return editor.exec() == QDialog::Accepted;
    };
    resize(420, 360);
    // Comes last because it fills the list and switches the Edit and Delete buttons, which must
    // all exist by then.
    fillList();
}

// Rebuilds the list from the first row to the last. The walk leaves the query at its end, not on
// the selected item's row, which is why the handlers locate the row before they touch it.
void TfrmEmpAbsD::fillList()
{
    lstdates->clear();
    for (m_days.first(); !m_days.eof(); m_days.next())
        KESTRUM_UNITY_ID::setItem(new QTreeWidgetItem(lstdates), m_days);
    // Selecting the first row gives Edit and Delete a target straight away; an empty list has none
    // and both buttons are disabled.
    if (lstdates->topLevelItemCount() > 0)
        lstdates->setCurrentItem(lstdates->topLevelItem(0));
    updateButtons();
}

void TfrmEmpAbsD::updateButtons()
{
    const bool rows = lstdates->topLevelItemCount() > 0;
    btnEdit->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

// Reads the days from the list rather than the query, so the query's position, and an insert or
// edit under way, are not disturbed.
QList<QDate> TfrmEmpAbsD::listedDates() const
{
    QList<QDate> dates;
    for (int i = 0; i < lstdates->topLevelItemCount(); ++i)
        dates << QLocale::c().toDate(lstdates->topLevelItem(i)->text(3), QStringLiteral("dddd dd/MM/yyyy"));
    return dates;
}

// Moves the query to the item's row by its key. False means no item is selected or the key is not
// found, and the query must then not be edited or deleted from.
bool TfrmEmpAbsD::locateItem(QTreeWidgetItem *item)
{
    return item && m_days.locate(QStringLiteral("Ikey"), item->text(2).toInt());
}

void TfrmEmpAbsD::btnAddClick()
{
    // From here the query is in insert, and each path below has to end it with post or cancel.
    m_days.append();
    m_days.fieldByName(QStringLiteral("Staffno")).setAsString(StaffNo);
    m_days.fieldByName(QStringLiteral("IAbsNo")).setAsInteger(AbsNo);
    // The new row has no list item yet, so the dates passed on are those of the other rows and the
    // new day cannot clash with itself.
    if (runEditor(m_days, listedDates(), true)) {
        m_days.post();
        auto *item = new QTreeWidgetItem(lstdates);
        KESTRUM_UNITY_ID::setItem(item, m_days);
        lstdates->setCurrentItem(item);
    } else {
        m_days.cancel();
    }
    updateButtons();
}

// The number of rows does not change here, so the buttons need no update.
void TfrmEmpAbsD::btnEditClick()
{
    QTreeWidgetItem *item = lstdates->currentItem();
    if (!locateItem(item))
        return;
    m_days.edit();
    if (runEditor(m_days, listedDates(), false)) {
        m_days.post();
        KESTRUM_UNITY_ID::setItem(item, m_days);
    } else {
        m_days.cancel();
    }
}

void TfrmEmpAbsD::btnDeleteClick()
{
    QTreeWidgetItem *item = lstdates->currentItem();
    if (!locateItem(item))
        return;
    // The row goes first, while the item still identifies it; the item follows so that list and
    // query stay in step. Removing the last one disables Edit and Delete.
    m_days.deleteRecord();
    delete item;
    updateButtons();
}

// The window flags leave a title bar without a close button. The listed dates are copied, while
// the day rows are shared with the calling dialog.
TfrmEdtAbsD::TfrmEdtAbsD(Query &days, const QList<QDate> &listed, bool adding, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_days(days)
    , m_listed(listed)
    , m_adding(adding)
{
    setObjectName(QStringLiteral("frmEdtAbsD"));
    setWindowTitle(QStringLiteral("Add/Edit Absence Days"));
    setMinimumWidth(300);
    dsEmpAbsD = new DataSource(&days, this);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dtpDate = widgets::make<DBDateEdit>(this, "dtpDate");
    dtpDate->setDataSource(dsEmpAbsD);
    dtpDate->setDataField(QStringLiteral("DDate"));
    edtDuration = widgets::make<DBEdit>(this, "edtDuration");
    edtDuration->setDataSource(dsEmpAbsD);
    edtDuration->setDataField(QStringLiteral("NDuration"));
    form->addRow(QStringLiteral("Date"), dtpDate);
    form->addRow(QStringLiteral("Duration"), edtDuration);
    layout->addLayout(form);
    if (!adding) {
        // The day of a listed row stays; only its share changes.
        dtpDate->setReadOnly(true);
        dtpDate->setStyleSheet(QStringLiteral("background-color: yellow;"));
    }
    auto *buttons = new QHBoxLayout;
    btnOK = widgets::pushButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = widgets::pushButton(this, "btnCancel", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEdtAbsD::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEdtAbsD::btnOKClick()
{
    // The check below reads the field, not the box, so the typed text has to reach the row first.
    edtDuration->updateRecord();
    if (m_days.fieldByName(QStringLiteral("NDuration")).isNull()) {
        dialogs::showMessage(MessageText(190));
        edtDuration->setFocus();
        return;
    }
    // Only a new row is compared: an edited row's own date is in the list and would always match.
    // With 05/03/2024 listed, adding that day again shows 841 and keeps the editor open for
    // another date.
    if (m_adding && m_listed.contains(KESTRUM_UNITY_ID::rowDate(m_days))) {
        dialogs::showMessage(MessageText(841));
        return;
    }
    accept();
}
