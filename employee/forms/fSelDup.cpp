/*
 * Searches for people who already exist before an employee is added, and leaves the answer in
 * NewEmployee, StaffNo and DatabaseName, to be read once the window closes with 1. Next turns the
 * ticked boxes into search parameters, has them checked, queries the database and fills the grid,
 * after which showResults turns the page. Back returns through resetToSearchPage, which also sets
 * the starting state. m_page (0 search, 1 results) follows the page shown and decides whether Next
 * and Back act.
 */
#include "forms/fSelDup.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelDup::TfrmSelDup(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmSelDup"));
    setWindowTitle(QStringLiteral("Employee Search"));
    setWindowFlags(Qt::Dialog);
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);
    pgcWizard = new QStackedWidget(this);
    pgcWizard->setObjectName(QStringLiteral("pgcWizard"));
    layout->addWidget(pgcWizard, 1);

    tbsSelect = new QWidget(pgcWizard);
    tbsSelect->setObjectName(QStringLiteral("tbsSelect"));
    auto *select = new QGridLayout(tbsSelect);
    auto *title = new QLabel(QStringLiteral("Duplicate Employee Search."), tbsSelect);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *hint = new QLabel(QStringLiteral("Please select the parameters to search on and fill in the selected fields. "), tbsSelect);
    hint->setWordWrap(true);
    select->addWidget(title, 0, 0, 1, 2);
    select->addWidget(hint, 1, 0, 1, 2);
    auto box = [this](const char *name, const QString &text) {
        auto *b = new QCheckBox(text, tbsSelect);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cbxDOB = box("cbxDOB", QStringLiteral("D.O.B."));
    cbxSurname = box("cbxSurname", QStringLiteral("Surname"));
    cbxForename = box("cbxForename", QStringLiteral("Forename"));
    cbxGender = box("cbxGender", QStringLiteral("Gender"));
    edtDOB = new QDateEdit(tbsSelect);
    edtDOB->setObjectName(QStringLiteral("edtDOB"));
    edtDOB->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDOB->setCalendarPopup(true);
    edtDOB->setMinimumDate(QDate(1900, 1, 1));
    // A date edit cannot be empty, so its minimum date stands for "no date": at 01/01/1900 the box
    // shows a blank, and Params leaves the date of birth unset.
    edtDOB->setSpecialValueText(QStringLiteral(" "));
    edtDOB->setDate(edtDOB->minimumDate());
    edtSurname = new QLineEdit(tbsSelect);
    edtSurname->setObjectName(QStringLiteral("edtSurname"));
    edtForeName = new QLineEdit(tbsSelect);
    edtForeName->setObjectName(QStringLiteral("edtForeName"));
    cboGender = new QComboBox(tbsSelect);
    cboGender->setObjectName(QStringLiteral("cboGender"));
    cboGender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    cboGender->setCurrentIndex(-1);
    // The pairs stand in the same order as m_startTicks and the arrays in resetToSearchPage: date
    // of birth, surname, forename, gender.
    const QList<QPair<QCheckBox *, QWidget *>> rows{{cbxDOB, edtDOB}, {cbxSurname, edtSurname}, {cbxForename, edtForeName}, {cbxGender, cboGender}};
    // The title and the hint take grid rows 0 and 1, so pair i goes to row i + 2; with four pairs,
    // row 6 is the empty one that takes the spare height.
    for (int i = 0; i < rows.size(); ++i) {
        select->addWidget(rows[i].first, i + 2, 0);
        select->addWidget(rows[i].second, i + 2, 1);
        QWidget *input = rows[i].second;
        // Each tick switches its own input on or off from here on; the state at the start comes
        // from resetToSearchPage.
        connect(rows[i].first, &QCheckBox::toggled, input, &QWidget::setEnabled);
    }
    select->setColumnStretch(1, 1);
    select->setRowStretch(rows.size() + 2, 1);
    pgcWizard->addWidget(tbsSelect);

    tbsDisplay = new QWidget(pgcWizard);
    tbsDisplay->setObjectName(QStringLiteral("tbsDisplay"));
    auto *display = new QVBoxLayout(tbsDisplay);
    lblResult = new QLabel(tbsDisplay);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setFont(bold);
    lblInstructions = new QLabel(tbsDisplay);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    dbgSelect = new QTableWidget(0, 4, tbsDisplay);
    dbgSelect->setObjectName(QStringLiteral("dbgSelect"));
    dbgSelect->setHorizontalHeaderLabels({QStringLiteral("Database"), QStringLiteral("Name"), QStringLiteral("D.O.B."), QStringLiteral("Gender")});
    dbgSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSelect->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    dbgSelect->verticalHeader()->hide();
    display->addWidget(lblResult);
    display->addWidget(lblInstructions);
    display->addWidget(dbgSelect, 1);
    pgcWizard->addWidget(tbsDisplay);

    auto *buttons = new QHBoxLayout;
    // The handler is captured by value because the connection outlives this helper. Buttons appear
    // in the order of the calls below, pushed to the right by the stretch added before them.
    auto button = [this, buttons](const char *name, const QString &text, void (TfrmSelDup::*handler)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return b;
    };
    buttons->addStretch();
    cmdBack = button("cmdBack", QStringLiteral("< Back"), &TfrmSelDup::cmdBackClick);
    cmdNext = button("cmdNext", QStringLiteral("Next >"), &TfrmSelDup::cmdNextClick);
    cmdEdit = button("cmdEdit", QStringLiteral("Edit"), &TfrmSelDup::cmdEditClick);
    cmdNew = button("cmdNew", QStringLiteral("New"), &TfrmSelDup::cmdNewClick);
    cmdCancel = button("cmdCancel", QStringLiteral("Close"), &TfrmSelDup::cmdCancelClick);
    layout->addLayout(buttons);
    createForm();
}

// Reads which boxes start ticked from the DUPSEARCH section of the global ini file. Without a file
// name, or for a missing key, the box starts unticked. The ticks must be read before
// resetToSearchPage, which applies them, and the widgets must already exist.
void TfrmSelDup::FormCreate()
{
    const QString file = GlobalIniFileName();
    if (!file.isEmpty()) {
        const IniFile global(file);
        const char *keys[] = {"DOB", "Surname", "Forename", "Gender"};
        for (int i = 0; i < 4; ++i)
            m_startTicks[i] = global.readBool(QStringLiteral("DUPSEARCH"), QLatin1String(keys[i]), false);
    }
    resetToSearchPage();
}

// Puts the wizard in its starting state, both at creation and on Back. Going back therefore
// restores the configured ticks, not the ones the user last set, while the values typed into the
// inputs stay. It also undoes what showResults did to the buttons.
void TfrmSelDup::resetToSearchPage()
{
    QCheckBox *boxes[] = {cbxDOB, cbxSurname, cbxForename, cbxGender};
    for (int i = 0; i < 4; ++i) {
        boxes[i]->setChecked(m_startTicks[i]);
        // Unticked inputs stay disabled (toggled fires only on a change).
        const QList<QWidget *> inputs{edtDOB, edtSurname, edtForeName, cboGender};
        inputs[i]->setEnabled(m_startTicks[i]);
    }
    pgcWizard->setCurrentWidget(tbsSelect);
    m_page = 0;
    cmdBack->setEnabled(false);
    cmdNext->setText(TranslateMessage(QStringLiteral("Next >")));
    cmdNext->setEnabled(true);
    cmdEdit->hide();
}

// Copies only the ticked values. A ticked date still at the minimum leaves dateOfBirth invalid,
// which is how cmdNextClick recognises a date that was not filled in. Names are passed on as
// typed, without trimming.
DuplicateSearchParams TfrmSelDup::Params() const
{
    DuplicateSearchParams p;
    p.byDateOfBirth = cbxDOB->isChecked();
    p.bySurname = cbxSurname->isChecked();
    p.byForename = cbxForename->isChecked();
    p.byGender = cbxGender->isChecked();
    if (p.byDateOfBirth && edtDOB->date() != edtDOB->minimumDate())
        p.dateOfBirth = edtDOB->date();
    if (p.bySurname)
        p.surname = edtSurname->text();
    if (p.byForename)
        p.forename = edtForeName->text();
    if (p.byGender)
        p.gender = cboGender->currentText();
    return p;
}

void TfrmSelDup::cmdNextClick()
{
    if (m_page != 0)
        return;
    const DuplicateSearchParams p = Params();
    // A ticked box with an unusable value stops the search before the database is touched, and the
    // user stays on the search page.
    if (const QString fault = DuplicateSearchInputFault(p); !fault.isEmpty()) {
        dialogs::showMessage(TranslateMessage(fault));
        // The focus goes to the first ticked input that is empty, from top to bottom, with gender
        // as the last resort. With a valid date and a surname of two spaces, the surname gets it,
        // because the text is trimmed for this test.
        QWidget *focus = p.byDateOfBirth && !p.dateOfBirth.isValid() ? static_cast<QWidget *>(edtDOB)
                         : p.bySurname && p.surname.trimmed().isEmpty() ? static_cast<QWidget *>(edtSurname)
                         : p.byForename && p.forename.trimmed().isEmpty() ? static_cast<QWidget *>(edtForeName)
                                                                          : static_cast<QWidget *>(cboGender);
        focus->setFocus();
        return;
    }
    // With no box ticked there is nothing to search by, so message 879 is shown and no query is
    // run.
    if (!p.any()) {
        dialogs::showError(MessageText(879));
        return;
    }
    lblResult->setText(TranslateMessage(QStringLiteral("Searcing...")));
    const DuplicateSearchSql search = BuildDuplicateSearch(p);
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU()).select(search.sql, search.values);
    // Rows of an earlier search must go first: insertRow would push them down, and showResults
    // would count them as matches.
    dbgSelect->setRowCount(0);
    for (int r = 0; r < rows.rows.size(); ++r) {
        dbgSelect->insertRow(r);
        const QDate dob = rows.value(r, QStringLiteral("DDOB")).toDate();
        // A missing or unreadable date of birth gives an empty cell.
        const QString cells[] = {rows.value(r, QStringLiteral("ADatabase")).toString(), rows.value(r, QStringLiteral("AName")).toString(),
                                 dob.isValid() ? dob.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                 rows.value(r, QStringLiteral("AGender")).toString()};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // The staff number has no column of its own. It travels in the user data of the first
            // cell, where cmdEditClick finds it next to the database name; both are needed to tell
            // which person was picked.
            if (c == 0)
                item->setData(Qt::UserRole, rows.value(r, QStringLiteral("StaffNo")).toString());
            dbgSelect->setItem(r, c, item);
        }
    }
    // The first match is made current, so Edit works without a click in the grid first.
    if (dbgSelect->rowCount() > 0)
        dbgSelect->selectRow(0);
    showResults();
}

// Turns to the result page and words it by the number of grid rows, so the grid must be filled
// before the call. The plural text begins with a space because the number is put in front of it:
// three rows read "3 Matches found".
void TfrmSelDup::showResults()
{
    pgcWizard->setCurrentWidget(tbsDisplay);
    m_page = 1;
    const int count = dbgSelect->rowCount();
    if (count == 0) {
        lblResult->setText(TranslateMessage(QStringLiteral("No Matches found")));
        lblInstructions->setText(MessageText(878) + MessageLineBreak() + MessageText(877));
    } else {
        lblResult->setText(count == 1 ? TranslateMessage(QStringLiteral("1 Match found"))
                                      : QString::number(count) + TranslateMessage(QStringLiteral(" Matches found")));
        lblInstructions->setText(MessageText(874) + MessageLineBreak() + MessageText(873));
        if (count == 1)
            cmdNext->setText(QStringLiteral("Edit"));
    }
    // This is the last page, so Next is switched off; Edit is offered only when there is a person
    // to take.
    cmdNext->setEnabled(false);
    cmdEdit->setVisible(count > 0);
    cmdBack->setEnabled(true);
}

void TfrmSelDup::cmdBackClick()
{
    if (m_page == 1)
        resetToSearchPage();
}

void TfrmSelDup::cmdEditClick()
{
    // The current row is -1 when none is chosen, and then there is no cell to read.
    const int row = dbgSelect->currentRow();
    if (row < 0)
        return;
    // The answer is filled in before the question below. If the user declines, the window stays
    // open with these values set, so they count only after it has closed with 1.
    StaffNo = dbgSelect->item(row, 0)->data(Qt::UserRole).toString();
    DatabaseName = dbgSelect->item(row, 0)->text();
    NewEmployee = false;
    // Someone from a database other than the current one is taken only after the user confirms.
    // The names are compared exactly, including case.
    if (DatabaseName != GetCurrentDatabaseName()
        && !dialogs::askYesNo(MessageText(872) + MessageLineBreak() + MessageText(871) + MessageLineBreak() + MessageText(870)))
        return;
    setModalResult(1);
}

void TfrmSelDup::cmdNewClick()
{
    // An Edit that was declined may have left a person in these fields, so they are emptied for a
    // new employee.
    NewEmployee = true;
    StaffNo.clear();
    DatabaseName.clear();
    setModalResult(1);
}

void TfrmSelDup::cmdCancelClick()
{
    setModalResult(2);
}
