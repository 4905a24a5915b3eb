/*
 * Runs a dialog that picks one employee from a query and hands back the staff number and post name
 * as strings. The first showing builds an SQL statement from the state of the main list and opens
 * it. Changing the sort order rewrites that stored statement and reopens the query on the same
 * employee, while typing in the search box just moves the current row. OK copies the values of the
 * current row before the dialog ends, because ending it closes the query.
 */
#include "fEmpLst.h"

#include "Aliases.h"
#include "Common.h"
#include "DBGrid.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "d_EmpHst.h"
#include "forms/fTranslate.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "WaitCursor.h"

// qryEmpLst is a reference to the caller's query or to m_ownList. Members are constructed in the
// order of their declaration, so m_ownList does not exist yet when the reference is bound or when
// dsEmpLst is made. That is why the data source is given its dataset in the body and not in an
// initialiser.
TfrmEmpLst::TfrmEmpLst(QWidget *parent, Query *list, Query *mainList)
    : QDialog(parent)
    , qryEmpLst(list ? *list : m_ownList)
    , m_mainList(mainList ? mainList : (dmEmpHst ? dmEmpHst->masterDataSet() : nullptr))
{
    setObjectName(QStringLiteral("frmEmpLst"));
    setWindowTitle(QStringLiteral("Employee List"));
    // A query passed in keeps the name and database its owner gave it.
    if (!list) {
        m_ownList.setObjectName(QStringLiteral("qryEmpLst"));
        m_ownList.setDatabase(SystemDatabase(aliases::Employee()));
    }
    dsEmpLst.setObjectName(QStringLiteral("dsEmpLst"));
    dsEmpLst.setDataSet(&qryEmpLst);

    auto *lblSortBy = new QLabel(QStringLiteral("Sort by"), this);
    lblSortBy->setObjectName(QStringLiteral("lblSortBy"));
    rdoSortBy = new QComboBox(this);
    rdoSortBy->setObjectName(QStringLiteral("rdoSortBy"));
    rdoSortBy->addItems({QStringLiteral("Employee Number"), QStringLiteral("Surname"), QStringLiteral("Forenames")});
    lblSearch = new QLabel(QStringLiteral("Employee Number"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    chkCase = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    grdEmp = new DBGrid(this);
    grdEmp->setObjectName(QStringLiteral("grdEmp"));
    grdEmp->setReadOnly(true);
    grdEmp->setDataSource(&dsEmpLst);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Push buttons in a QDialog are auto default unless told otherwise, and Enter would then press
    // one of them. Enter in the search box already runs cmdOKClick through returnPressed.
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(lblSortBy, 0, 0);
    top->addWidget(rdoSortBy, 0, 1);
    top->addWidget(lblSearch, 1, 0);
    top->addWidget(edtSearch, 1, 1);
    top->addWidget(chkCase, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdEmp);
    layout->addLayout(buttons);
    resize(480, 420);

    connect(rdoSortBy, &QComboBox::activated, this, &TfrmEmpLst::rdoSortByClick);
    // textEdited is sent for the user's typing and not for clear() or setText(), so emptying the
    // box in rdoSortByClick starts no search.
    connect(edtSearch, &QLineEdit::textEdited, this, &TfrmEmpLst::edtSearchChange);
    connect(edtSearch, &QLineEdit::returnPressed, this, &TfrmEmpLst::cmdOKClick);
    connect(grdEmp, &QAbstractItemView::doubleClicked, this, [this] { cmdOKClick(); });
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEmpLst::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmEmpLst::cmdCancelClick);
}

void TfrmEmpLst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events, and filling the list again would lose the user's
    // place. FormShow sets the flag too, so calling it before the dialog appears does not fill the
    // list twice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The first top-level window named frmMainForm decides. isHidden() reads the label's own flag, so
// the answer does not depend on whether the main window itself is on screen. No such window or no
// label counts as not filtered.
bool TfrmEmpLst::MainListFiltered()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("frmMainForm"))
            continue;
        const QWidget *label = window->findChild<QWidget *>(QStringLiteral("lblFilter"));
        return label && !label->isHidden();
    }
    return false;
}

void TfrmEmpLst::FormShow()
{
    m_shown = true;
    try {
        SelectedStaffNo.clear();
        SelectedPostName.clear();
        m_searchColumn = QStringLiteral("StaffNo");
        chkCase->setChecked(false);
        // Filtered or not decides what the statement is built from. With a filter, the staff
        // numbers of all rows in the main list are collected; without one, both lists passed on
        // stay empty.
        const bool filtered = MainListFiltered();
        QString current;
        QStringList listed;
        if (m_mainList && m_mainList->active() && !m_mainList->isEmpty()) {
            const Field &staffNo = m_mainList->fieldByName(QStringLiteral("StaffNo"));
            current = staffNo.asString();
            // Read through the rows without moving the main list, so nothing follows it.
            if (filtered) {
                for (int row = 0; row < m_mainList->recordCount(); ++row)
                    listed << m_mainList->valueAt(row, staffNo.index()).toString();
            }
        }
        m_statement = EmployeeListStatement(filtered, filtered ? HiddenStaffNumbers() : QStringList(), listed);
        // reopen reports a DbError itself and returns normally, so the translation and focus steps
        // below still run when the query cannot be opened.
        reopen(current);
        if (GetLanguageOn())
            TranslateFormOrReport(this, LanguageCode); // shows message 10 on failure
        edtSearch->setFocus();
    } catch (const DbError &e) {
        dialogs::showInformation(e.message() + QLatin1Char(' ') + MessageText(858));
    } catch (const std::exception &e) {
        dialogs::showInformation(QString::fromUtf8(e.what()) + QLatin1Char(' ') + MessageText(858));
    }
}

// Must run after the query is opened, because it works on the fields and the grid's columns.
void TfrmEmpLst::showListColumns()
{
    // The number and the names only, titled for the user, the surname before the forenames.
    for (int i = 0; i < qryEmpLst.fieldCount(); ++i)
        qryEmpLst.field(i).setVisible(false);
    QStringList shown;
    for (const auto &[name, title] : {std::pair{"StaffNo", "Employee Number"}, std::pair{"SurName", "Surname"}, std::pair{"ForeNames", "Forenames"}}) {
        if (Field *f = qryEmpLst.findField(QLatin1String(name))) {
            f->setVisible(true);
            f->setDisplayLabel(QLatin1String(title));
            shown << QLatin1String(title);
        }
    }
    QHeaderView *header = grdEmp->horizontalHeader();
    // Columns are found by the title just set and placed from left to right, so a column already
    // placed is not displaced by a later move. A field that was not found takes no position:
    // without SurName, Forenames goes to position 1.
    for (int visual = 0; visual < shown.size(); ++visual) {
        for (int logical = 0; logical < header->count(); ++logical) {
            if (grdEmp->model()->headerData(logical, Qt::Horizontal).toString() == shown[visual]) {
                header->moveSection(header->visualIndex(logical), visual);
                break;
            }
        }
    }
}

// Opens m_statement and returns to the row of staffNo, if one is given. The parameters are set
// after the SQL, as they belong to that statement. A failure is shown and not passed on, so the
// callers must be ready for a query that is still closed.
void TfrmEmpLst::reopen(const QString &staffNo)
{
    try {
        qryEmpLst.close();
        qryEmpLst.setSql(m_statement.sql);
        for (auto it = m_statement.params.cbegin(); it != m_statement.params.cend(); ++it)
            qryEmpLst.paramByName(it.key()).setValue(it.value());
        qryEmpLst.open();
        showListColumns();
        if (!staffNo.isEmpty())
            qryEmpLst.locate(QStringLiteral("StaffNo"), staffNo, loCaseInsensitive);
    } catch (const DbError &e) {
        dialogs::showInformation(MessageHeading(671) + MessageText(671) + QLatin1Char(' ') + e.message());
    }
}

void TfrmEmpLst::rdoSortByClick(int index)
{
    lblSearch->setText(rdoSortBy->itemText(index));
    edtSearch->clear();
    edtSearch->setFocus();
    m_searchColumn = EmployeeListSortColumn(index);
    // The current employee has to be read before reopen closes the query.
    const QString current = qryEmpLst.active() && !qryEmpLst.isEmpty()
        ? qryEmpLst.fieldByName(QStringLiteral("StaffNo")).asString()
        : QString();
    m_statement = OrderEmployeeList(m_statement, m_searchColumn);
    reopen(current);
}

// Moves to a row whose sort column begins with the typed text, ignoring case unless the box is
// ticked. The rows themselves are not narrowed.
void TfrmEmpLst::edtSearchChange(const QString &text)
{
    if (!qryEmpLst.active())
        return;
    LocateOptions options = loPartialKey;
    if (!chkCase->isChecked())
        options |= loCaseInsensitive;
    qryEmpLst.locate(m_searchColumn, text, options);
}

void TfrmEmpLst::cmdOKClick()
{
    // With a closed or empty list the dialog is still accepted and the strings keep what they
    // held, which is empty after FormShow. An opener must therefore test SelectedStaffNo as well
    // as the result.
    if (qryEmpLst.active() && !qryEmpLst.isEmpty()) {
        SelectedStaffNo = qryEmpLst.fieldByName(QStringLiteral("StaffNo")).asString();
        SelectedPostName = qryEmpLst.fieldByName(QStringLiteral("PostName")).asString();
    }
    accept();
}

void TfrmEmpLst::cmdCancelClick()
{
    SelectedStaffNo.clear();
    SelectedPostName.clear();
    reject();
}

// accept() and reject() both end here, so the query is closed on either path. The normal cursor is
// put back before the base class ends the dialog.
void TfrmEmpLst::done(int result)
{
    WaitCursor wait;
    qryEmpLst.close();
    wait.restore();
    QDialog::done(result);
}
