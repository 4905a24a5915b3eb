/*
 * Keeps one list of breaks in memory and edits it through modal dialogs, where a row of the grid
 * and the entry of m_rows with the same index are the same break. Automatic entries come first and
 * stretched ones after them; the add and copy commands rely on that order when they pick an insert
 * position. Automatic edits change only m_rows until done() calls saveRules(), which compares the
 * file with the copy load() took. Stretched edits share the current row of dmGlobal->qryBreak, so
 * the command must append or locate and edit that row before it constructs the dialog, whose
 * constructor reads the fields.
 */
#include "fBreaks.h"
#include "TimeEdit.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Progress.h"
#include "forms/fSelDropDown.h"
#include "logfile.h"
#include "uTaCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

// These texts fill the Type column and the choices, and are also compared to decide which path to
// take, so both uses must keep going through the constants.
const QString autoType = QStringLiteral("Auto");
const QString stretchedType = QStringLiteral("Stretched");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QTimeEdit *timePicker(QWidget *parent, const char *name)
{
    auto *t = new TimeEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

// Text that does not fit the pattern, an empty string included, gives an invalid QTime rather than
// an error; setRule() tests for that before using the result.
QTime timeOf(const QString &text)
{
    return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
}

// Hours and minutes only, in the same pattern timeOf() reads, so a rule's time survives the trip
// through the dialog: "13:00" becomes 13:00 and then "13:00" again.
QString textOf(const QTimeEdit *t)
{
    return t->time().toString(QStringLiteral("HH:mm"));
}

// The OK / Cancel row at the bottom right of a dialog.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // Pressing Enter in the dialog triggers the OK button.
    ok->setDefault(true);
    return row;
}

Database &prod()
{
    return dmGlobal->dbsGlobalProd;
}

void say(const QString &text)
{
    dialogs::showInformation(text);
}

// Runs a command of a window, showing what it raises.
template <class F>
void guarded(F &&f)
{
    // The button handlers run from Qt's event loop, which an exception must not pass through, so
    // it ends here as a message. Whatever the command did before the throw stays done.
    try {
        f();
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
    }
}

} } // namespace KESTRUM_UNITY_ID


// --- The list ------------------------------------------------------------------------------

TfrmBreaksCombined::TfrmBreaksCombined(QWidget *parent)
    : QDialog(parent)
    , m_fileName(AutoBreakFileName())
{
    setObjectName(QStringLiteral("frmBreaksCombined"));
    setWindowTitle(QStringLiteral("Automatic Break Insertion"));
    resize(820, 480);
    auto *layout = new QVBoxLayout(this);
    pgcBreaks = new QTabWidget(this);
    pgcBreaks->setObjectName(QStringLiteral("pgcBreaks"));
    layout->addWidget(pgcBreaks);

    auto *details = new QWidget(pgcBreaks);
    details->setObjectName(QStringLiteral("tbsDetails"));
    auto *detailRow = new QHBoxLayout(details);
    grdBreaks = new QTableWidget(0, 5, details);
    grdBreaks->setObjectName(QStringLiteral("grdBreaks"));
    grdBreaks->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Template"), QStringLiteral("Day"),
                                          QStringLiteral("Name"), QStringLiteral("Details")});
    grdBreaks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBreaks->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBreaks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBreaks->verticalHeader()->hide();
    grdBreaks->horizontalHeader()->setStretchLastSection(true);
    // A rule's sentence and name wrap onto further lines of their row rather than being cut.
    grdBreaks->setWordWrap(true);
    // Row heights follow the wrapped text; with a fixed height the extra lines would be hidden.
    grdBreaks->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdBreaks->setColumnWidth(0, 70);
    grdBreaks->setColumnWidth(1, 120);
    grdBreaks->setColumnWidth(2, 80);
    grdBreaks->setColumnWidth(3, 100);
    detailRow->addWidget(grdBreaks, 1);
    auto *buttons = new QVBoxLayout;
    cmdAdd = KESTRUM_UNITY_ID::button(details, "cmdAdd", QStringLiteral("Add"));
    cmdEdit = KESTRUM_UNITY_ID::button(details, "cmdEdit", QStringLiteral("Edit"));
    cmdDelete = KESTRUM_UNITY_ID::button(details, "cmdDelete", QStringLiteral("Delete"));
    cmdCopy = KESTRUM_UNITY_ID::button(details, "cmdCopy", QStringLiteral("Copy"));
    cmdExit = KESTRUM_UNITY_ID::button(details, "cmdExit", QStringLiteral("Exit"));
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdCopy})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    detailRow->addLayout(buttons);
    pgcBreaks->addTab(details, QStringLiteral("Break Details"));

    auto *settings = new QWidget(pgcBreaks);
    settings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settingsColumn = new QVBoxLayout(settings);
    for (const QString &text :
         {QStringLiteral("There are 2 types of breaks in the system"),
          QStringLiteral("Automatic - The employee does not clock for the break but this break is automatically inserted instead"),
          QStringLiteral("Stretched - The break is stretched to the  length of the break indicated. The Break can also be divided into "
                         "paid/unpaid time")}) {
        auto *label = new QLabel(text, settings);
        label->setWordWrap(true);
        settingsColumn->addWidget(label);
    }
    chkEnforce = new QCheckBox(QStringLiteral("Enforce Breaks"), settings);
    chkEnforce->setObjectName(QStringLiteral("chkEnforce"));
    settingsColumn->addWidget(chkEnforce);
    settingsColumn->addStretch(1);
    pgcBreaks->addTab(settings, QStringLiteral("Settings"));

    // The commands that touch the dataset or open dialogs run inside guarded(). Exit needs no
    // wrapper because saveRules(), which does its work, catches exceptions itself.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdAddClick(); }); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdEditClick(); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdDeleteClick(); }); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdCopyClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExitClick(); });
    connect(grdBreaks, &QTableWidget::cellDoubleClicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdEditClick(); }); });

    AttachChangeLog(dmGlobal->qryBreak, RequireChangeLog());
    load();
}

// Runs at opening and again when the user gives up their automatic changes in saveRules(). Rows
// and baseline are both read through the same IniFile object, and the baseline has to be renewed
// with the rows or the next save would be compared with outdated rules.
void TfrmBreaksCombined::load()
{
    const IniFile file(m_fileName);
    m_rows = LoadBreakList(file, dmGlobal->qryBreak);
    m_readAtOpen = ReadAutoBreaks(file);
    chkEnforce->setChecked(ReadEnforceBreaks(file));
    pgcBreaks->setCurrentIndex(0);
    fillGrid();
}

void TfrmBreaksCombined::fillGrid()
{
    // The selection is read before the row count changes, as shrinking the grid can move it. With
    // row 2 of 5 deleted, keep is 2 and the row that moved up into its place is selected.
    const int keep = current();
    grdBreaks->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        showRow(r);
    // The empty check also protects std::clamp, whose upper bound would be -1, below its lower
    // bound of 0, and that is undefined behaviour.
    if (!m_rows.isEmpty())
        grdBreaks->selectRow(std::clamp(keep, 0, int(m_rows.size()) - 1));
}

// Redraws one row from m_rows. setItem() hands the new item to the table, which deletes the one it
// replaces, so repeated calls do not pile up items.
void TfrmBreaksCombined::showRow(int r)
{
    const BreakListRow &row = m_rows.at(r);
    const QStringList cells{row.automatic ? KESTRUM_UNITY_ID::autoType : KESTRUM_UNITY_ID::stretchedType, row.rule.templateName, row.rule.day, row.name, row.details};
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        if (c == 4)
            item->setToolTip(cells.at(c));
        grdBreaks->setItem(r, c, item);
    }
}

// The index of the selected break, falling back to the first one when the grid has no usable
// current row. The result is -1 only for an empty list, which is the case the commands test for.
int TfrmBreaksCombined::current() const
{
    const int r = grdBreaks->currentRow();
    return r >= 0 && r < m_rows.size() ? r : (m_rows.isEmpty() ? -1 : 0);
}

// Adds a rule when editing is -1, otherwise edits the automatic row at that index. Returns false
// when the dialog was cancelled and the list is unchanged.
bool TfrmBreaksCombined::addAuto(int editing)
{
    TfrmEditBreaks dialog(this);
    // The dialog leaves its type box empty, so the opener has to fill it. Without this entry the
    // dialog would skip its conflict check and the test after exec() would discard the result.
    dialog.cboType->addItem(KESTRUM_UNITY_ID::autoType);
    if (editing >= 0)
        dialog.setRule(m_rows.at(editing).rule);
    // The conflict is found while the dialog is up, so that a refused rule keeps its entries.
    dialog.Conflict = [this, editing](const AutoBreakRule &rule) {
        const int conflict = FindAutoBreakConflict(rule, m_rows, editing, [](const QString &e) { KESTRUM_UNITY_ID::say(e); });
        return conflict < 0 ? QString() : QStringLiteral("The New Item conflicts with existing Item No. ") + QString::number(conflict + 2);
    };
    if (dialog.exec() != QDialog::Accepted || dialog.cboType->currentText() != KESTRUM_UNITY_ID::autoType)
        return false;
    // An edit starts from a copy of the existing row, so members not set below keep their values.
    // The details sentence is built again because it is derived from the rule.
    BreakListRow row = editing >= 0 ? m_rows.at(editing) : BreakListRow{};
    row.automatic = true;
    row.rule = dialog.rule();
    row.details = AutoBreakDetails(row.rule);
    if (editing >= 0) {
        m_rows[editing] = row;
        showRow(editing);
    } else {
        // After the last automatic rule, so the list keeps the file's order.
        int at = 0;
        // With two automatic rows followed by three stretched ones the loop stops at 2, the index
        // of the first stretched row, and the new rule goes in there.
        while (at < m_rows.size() && m_rows.at(at).automatic)
            ++at;
        m_rows.insert(at, row);
        fillGrid();
        // fillGrid() restores the earlier selection, so the new row must be selected after it.
        grdBreaks->selectRow(at);
    }
    return true;
}

void TfrmBreaksCombined::cmdAddClick()
{
    QString type = KESTRUM_UNITY_ID::autoType;
    // The type starts as Auto and is overwritten by the user's choice; backing out of the question
    // leaves both the list and the dataset untouched.
    if (!TfrmSelDropDown::Select(QStringLiteral("Type"), QStringLiteral("Please select the type of break"), {KESTRUM_UNITY_ID::autoType, KESTRUM_UNITY_ID::stretchedType},
                                 type, this))
        return;
    if (type == KESTRUM_UNITY_ID::stretchedType) {
        Query &breaks = dmGlobal->qryBreak;
        if (!breaks.active())
            breaks.open();
        // The new row must exist before the dialog is constructed, since the constructor fills its
        // controls from the current row. If the dialog is cancelled, its rejected signal runs
        // cmdCancelClick(), which takes the row back out, so nothing is left to undo here.
        breaks.append();
        TfrmEdtBreaks dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The dataset still stands on the row just saved, and the list entry is built from it.
        // Stretched rows go at the end, which keeps the automatic ones together at the front.
        m_rows << StretchedBreakRow(breaks);
        fillGrid();
        grdBreaks->selectRow(int(m_rows.size()) - 1);
    } else {
        addAuto(-1);
    }
}

void TfrmBreaksCombined::cmdEditClick()
{
    const int r = current();
    if (r < 0)
        return;
    if (m_rows.at(r).automatic) {
        addAuto(r);
        return;
    }
    Query &breaks = dmGlobal->qryBreak;
    // Locating also makes the row current, which edit() and the dialog depend on. The key is used
    // because the position in the list says nothing about the position in the dataset.
    if (!LocateStretchedBreak(breaks, m_rows.at(r).key)) {
        KESTRUM_UNITY_ID::say(QStringLiteral("This break was deleted by another user."));
        return;
    }
    breaks.edit();
    TfrmEdtBreaks dialog(this);
    dialog.exec();
    // The row is located and read again whether the dialog saved or cancelled, so the list shows
    // what the dataset now holds. If it can no longer be found, the old entry stays.
    if (LocateStretchedBreak(breaks, m_rows.at(r).key))
        m_rows[r] = StretchedBreakRow(breaks);
    showRow(r);
}

void TfrmBreaksCombined::cmdDeleteClick()
{
    const int r = current();
    if (r < 0 || !dialogs::askYesNo(QStringLiteral("Are you sure you wish to Delete this Break?")))
        return;
    // A stretched break is deleted right away, while an automatic one just leaves the list and
    // disappears from the file at the next save. If the deletion throws, removeAt() is not reached
    // and the break stays listed.
    if (!m_rows.at(r).automatic)
        DeleteStretchedBreak(dmGlobal->qryBreak, RequireChangeLog(), KESTRUM_UNITY_ID::prod(), m_rows.at(r).key);
    m_rows.removeAt(r);
    fillGrid();
}

void TfrmBreaksCombined::cmdCopyClick()
{
    const int r = current();
    if (r < 0)
        return;
    // A copy, not a reference: the inserts below can move the list's storage, and a reference into
    // it would then dangle.
    const BreakListRow source = m_rows.at(r);
    QStringList templates;
    // The break's own template is not offered as a target. The comparison ignores case, so
    // "Office" also leaves out "OFFICE".
    for (const QString &t : WorkTemplateNames(KESTRUM_UNITY_ID::prod()))
        if (t.compare(source.rule.templateName, Qt::CaseInsensitive) != 0)
            templates << t;
    TfrmCopyBreaks dialog(templates, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.ticked();
    if (source.automatic) {
        for (const QString &t : chosen) {
            BreakListRow row = source;
            row.rule.templateName = t;
            row.details = AutoBreakDetails(row.rule);
            // The position is searched again for each copy because the previous insert moved it.
            // With three automatic rows, two copies go in at 3 and 4, in the order they were
            // ticked.
            int at = 0;
            while (at < m_rows.size() && m_rows.at(at).automatic)
                ++at;
            m_rows.insert(at, row);
        }
    } else {
        // The stretched copies go through the change log now, in one call, and the rows it returns
        // are added at the end.
        m_rows << CopyStretchedBreak(dmGlobal->qryBreak, RequireChangeLog(), KESTRUM_UNITY_ID::prod(), source.key, chosen);
    }
    fillGrid();
}

void TfrmBreaksCombined::cmdExitClick()
{
    // close() on a visible QDialog leads to reject() and from there to done(), so Exit, Escape and
    // the title bar's close button all pass through the same save.
    close();
}

bool TfrmBreaksCombined::saveRules()
{
    QList<AutoBreakRule> rules;
    for (const BreakListRow &row : m_rows)
        if (row.automatic)
            rules << row.rule;
    try {
        // Owned by a unique_ptr so that the progress window also goes away when the save throws or
        // returns early.
        auto progress = std::make_unique<TfrmProgress>(this);
        progress->setWindowTitle(QStringLiteral("Saving Changes"));
        // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows a busy
        // animation instead of progress.
        progress->Meter->setMaximum(std::max<int>(1, int(rules.size())));
        progress->Meter->setValue(0);
        progress->show();
        TfrmProgress *window = progress.get();
        const auto tell = [window](int row) {
            window->lblCaption->setText(QStringLiteral("Updating row ") + QString::number(row));
            window->StepIt();
            // Lets the progress window repaint during the save. User input is held back so that a
            // click cannot start another command or a second close while the rules are being
            // written.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // Handing over the rules read at opening makes this a checked save: false means the file
        // no longer matches them, and the user decides below.
        if (SaveAutoBreaks(m_fileName, rules, chkEnforce->isChecked(), &m_readAtOpen, tell))
            return true;
        // The progress window is removed before the question so that it does not stay on screen
        // behind it.
        progress.reset();
        if (dialogs::askYesNo(QStringLiteral("Another user changed the automatic breaks while this window was open.\n\n"
                                             "Yes: replace them with the breaks listed here.\n"
                                             "No: show the other user's breaks (your changes to automatic breaks are lost)."))) {
            // Called without the baseline this time, since the user has agreed to replace the
            // other rules.
            SaveAutoBreaks(m_fileName, rules, chkEnforce->isChecked());
            return true;
        }
        // load() sets the box from the file, so the user's own choice is put aside and restored.
        // Returning false keeps the window open on the reloaded rules, which also form the new
        // baseline.
        const bool enforce = chkEnforce->isChecked();
        load();
        chkEnforce->setChecked(enforce);
        return false;
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
        return false;
    }
}

// accept(), reject() and close() all end up here. When the save fails or the rules were reloaded,
// QDialog::done() is not called, so the dialog stays visible and its exec() goes on.
void TfrmBreaksCombined::done(int result)
{
    if (saveRules())
        QDialog::done(result);
}

// --- One automatic rule ---------------------------------------------------------------------

TfrmEditBreaks::TfrmEditBreaks(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditBreaks"));
    setWindowTitle(QStringLiteral("Breaks"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cboTemplate->addItem(QStringLiteral("ALL"));
    cboTemplate->addItems(WorkTemplateNames(KESTRUM_UNITY_ID::prod()));
    cboTemplate->setCurrentIndex(0);
    form->addRow(QStringLiteral("Work Template"), cboTemplate);
    cboDay = new QComboBox(this);
    cboDay->setObjectName(QStringLiteral("cboDay"));
    cboDay->addItems({QStringLiteral("All"), QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")});
    cboDay->setCurrentIndex(0);
    form->addRow(QStringLiteral("Day"), cboDay);
    dtpStart = KESTRUM_UNITY_ID::timePicker(this, "dtpStart");
    // This time and the end time below are also what an edited rule shows if its stored text
    // cannot be read as a time.
    dtpStart->setTime(QTime(13, 0));
    form->addRow(QStringLiteral("Start Time"), dtpStart);
    dtpEnd = KESTRUM_UNITY_ID::timePicker(this, "dtpEnd");
    dtpEnd->setTime(QTime(14, 0));
    form->addRow(QStringLiteral("End Time"), dtpEnd);
    chkPaid = new QCheckBox(QStringLiteral("Paid"), this);
    chkPaid->setObjectName(QStringLiteral("chkPaid"));
    form->addRow(QString(), chkPaid);
    edtNext = new QLineEdit(this);
    edtNext->setObjectName(QStringLiteral("edtNext"));
    form->addRow(QStringLiteral("Next time recorded must be after."), edtNext);
    edtPrev = new QLineEdit(this);
    edtPrev->setObjectName(QStringLiteral("edtPrev"));
    form->addRow(QStringLiteral("Previous time recorded must be before"), edtPrev);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    form->addRow(QStringLiteral("Type"), cboType);
    cmdOK = KESTRUM_UNITY_ID::button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    layout->addStretch(1);
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEditBreaks::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_rule.paid = QStringLiteral("False");
}

void TfrmEditBreaks::setRule(const AutoBreakRule &rule)
{
    // The whole rule is kept because some of its members have no control here; rule() starts from
    // this copy and would lose them otherwise.
    m_rule = rule;
    // The search ignores case. A template that is not in the list gives -1, which leaves the box
    // without a selection.
    cboTemplate->setCurrentIndex(cboTemplate->findText(rule.templateName, Qt::MatchFixedString));
    cboDay->setCurrentIndex(cboDay->findText(rule.day, Qt::MatchFixedString));
    if (const QTime t = KESTRUM_UNITY_ID::timeOf(rule.start); t.isValid())
        dtpStart->setTime(t);
    if (const QTime t = KESTRUM_UNITY_ID::timeOf(rule.end); t.isValid())
        dtpEnd->setTime(t);
    chkPaid->setChecked(IsTrue(rule.paid));
    // Note the crossing: the "Next time" box holds maxEndTime and the "Previous time" box holds
    // minStartTime. rule() and cmdOKClick() use the same pairing.
    edtNext->setText(rule.maxEndTime);
    edtPrev->setText(rule.minStartTime);
}

AutoBreakRule TfrmEditBreaks::rule() const
{
    AutoBreakRule r = m_rule;
    r.templateName = cboTemplate->currentText();
    r.day = cboDay->currentText();
    r.start = KESTRUM_UNITY_ID::textOf(dtpStart);
    r.end = KESTRUM_UNITY_ID::textOf(dtpEnd);
    r.paid = chkPaid->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    r.maxEndTime = edtNext->text();
    r.minStartTime = edtPrev->text();
    return r;
}

void TfrmEditBreaks::cmdOKClick()
{
    AutoBreakRule r = rule();
    const QString fault = CheckAutoBreakEntry(r);
    // Both limits are copied back from r after the check, so any change the check makes to them is
    // visible. It also matters after OK, because addAuto() calls rule(), which reads the boxes
    // again instead of using this r.
    edtNext->setText(r.maxEndTime);
    edtPrev->setText(r.minStartTime);
    // The control to focus is chosen by how the message begins: "Next" and "Prev" lead to their
    // boxes, anything else to the start time. Rewording those messages therefore affects this
    // choice.
    if (!fault.isEmpty()) {
        KESTRUM_UNITY_ID::say(fault);
        (fault.startsWith(QLatin1String("Next")) ? static_cast<QWidget *>(edtNext)
         : fault.startsWith(QLatin1String("Prev")) ? static_cast<QWidget *>(edtPrev)
                                                    : static_cast<QWidget *>(dtpStart))
            ->setFocus();
        return;
    }
    // The conflict test is supplied by the opener and may be unset. A refusal returns before
    // accept(), so the entries stay on screen for correction.
    if (cboType->currentText() == KESTRUM_UNITY_ID::autoType && Conflict) {
        if (const QString conflict = Conflict(r); !conflict.isEmpty()) {
            KESTRUM_UNITY_ID::say(conflict);
            return;
        }
    }
    accept();
}

// --- One stretched rule ---------------------------------------------------------------------

TfrmEdtBreaks::TfrmEdtBreaks(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEdtBreaks"));
    setWindowTitle(QStringLiteral("Stretched Break"));
    Query &b = dmGlobal->qryBreak;
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    edtName = new QLineEdit(b.fieldByName(QStringLiteral("ANAME")).asString(), this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // The limit applies to the text already loaded as well, so a longer stored name is cut to 50
    // characters on opening.
    edtName->setMaxLength(50);
    form->addRow(QStringLiteral("Name"), edtName);
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cboTemplate->addItems(WorkTemplateNames(KESTRUM_UNITY_ID::prod()));
    // A template that is not found, as on a new row with none set, leaves the box blank, and
    // cmdSaveClick() refuses a blank template.
    cboTemplate->setCurrentIndex(cboTemplate->findText(b.fieldByName(QStringLiteral("ATEMPLATE")).asString(), Qt::MatchFixedString));
    form->addRow(QStringLiteral("Template"), cboTemplate);
    const auto picker = [&](const char *name, const char *field, const QString &caption) {
        QTimeEdit *t = KESTRUM_UNITY_ID::timePicker(this, name);
        const Field &f = b.fieldByName(QString::fromLatin1(field));
        // A picker cannot show "no value", so a null field appears as 00:00, and saving then
        // stores midnight in it.
        t->setTime(f.isNull() ? QTime(0, 0) : f.asDateTime().time());
        form->addRow(caption, t);
        return t;
    };
    dtpMinStart = picker("dtpMinStart", "MINSTART", QStringLiteral("Min Start"));
    dtpMaxStart = picker("dtpMaxStart", "MAXSTART", QStringLiteral("Max Start"));
    dtpMinEnd = picker("dtpMinEnd", "MINEND", QStringLiteral("Min End"));
    dtpMaxEnd = picker("dtpMaxEnd", "MAXEND", QStringLiteral("Max End"));
    const auto minutes = [&](const char *name, const char *field, const QString &caption) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        // The range, up to the 1440 minutes of a day, must be set before the value: a QSpinBox
        // starts with a maximum of 99 and would turn 120 into 99.
        s->setRange(0, 24 * 60);
        s->setValue(b.fieldByName(QString::fromLatin1(field)).asInteger());
        form->addRow(caption, s);
        return s;
    };
    edtPaid = minutes("edtPaid", "IPAID", QStringLiteral("Paid Mins"));
    edtDeduct = minutes("edtDeduct", "IDEDUCT", QStringLiteral("Deducted"));
    cboStretch = new QComboBox(this);
    cboStretch->setObjectName(QStringLiteral("cboStretch"));
    cboStretch->addItems({QStringLiteral("Both"), QStringLiteral("One"), QStringLiteral("False")});
    // findText() gives -1 for an empty or unknown value, and std::max turns that into 0, so the
    // box falls back to "Both".
    cboStretch->setCurrentIndex(std::max(0, cboStretch->findText(b.fieldByName(QStringLiteral("LSTRETCH")).asString(), Qt::MatchFixedString)));
    form->addRow(QStringLiteral("Stretched"), cboStretch);
    dtpEndNext = picker("dtpEndNext", "MINENDNEXT", QStringLiteral("Apply only if Clocked out after"));
    cmdSave = KESTRUM_UNITY_ID::button(this, "cmdSave", QStringLiteral("Save"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    layout->addStretch(1);
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdSave, cmdCancel));
    connect(cmdSave, &QPushButton::clicked, this, &TfrmEdtBreaks::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Tied to the rejected signal rather than the button, so Escape and the title bar's close
    // button undo the pending row too. accept() does not emit it, so a saved row is left alone.
    connect(this, &QDialog::rejected, this, &TfrmEdtBreaks::cmdCancelClick);
}

void TfrmEdtBreaks::cmdSaveClick()
{
    // Both entry checks come before the dataset is touched, so a refusal here leaves the row in
    // the state the opener gave it.
    if (edtName->text().trimmed().isEmpty()) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Please enter a name for the break."));
        edtName->setFocus();
        return;
    }
    if (cboTemplate->currentText().isEmpty()) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Please choose a work template."));
        cboTemplate->setFocus();
        return;
    }
    Query &b = dmGlobal->qryBreak;
    try {
        if (b.state() == dsBrowse)
            b.edit(); // a save refused before: the row waits in the cache
        b.fieldByName(QStringLiteral("ANAME")).setAsString(edtName->text().trimmed());
        b.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(cboTemplate->currentText());
        const auto setTime = [&b](const char *field, const QTimeEdit *t) {
            // Stored by minutes since midnight, with seconds dropped: 13:30 is passed as 13 * 60 +
            // 30 = 810.
            b.fieldByName(QString::fromLatin1(field)).setAsDateTime(TimeValueOfMinutes(t->time().hour() * 60 + t->time().minute()));
        };
        setTime("MINSTART", dtpMinStart);
        setTime("MAXSTART", dtpMaxStart);
        setTime("MINEND", dtpMinEnd);
        setTime("MAXEND", dtpMaxEnd);
        setTime("MINENDNEXT", dtpEndNext);
        b.fieldByName(QStringLiteral("IPAID")).setAsInteger(edtPaid->value());
        b.fieldByName(QStringLiteral("IDEDUCT")).setAsInteger(edtDeduct->value());
        b.fieldByName(QStringLiteral("LSTRETCH")).setAsString(cboStretch->currentText());
        b.post();
        // post() only finishes the row in the dataset; this call applies it to the database and
        // logs it. KeepFailedChanges leaves a refused row pending, so the dialog can stay open,
        // and the next Save finds the dataset in dsBrowse and reopens the row for editing.
        RequireChangeLog().ApplyAndLog(KESTRUM_UNITY_ID::prod(), {&b}, TLogFile::KeepFailedChanges);
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void TfrmEdtBreaks::cmdCancelClick()
{
    Query &b = dmGlobal->qryBreak;
    // The row is still in edit or insert if no save got as far as post(). After a post that could
    // not be applied the state is dsBrowse, and the pending change is dropped by CancelAndClear()
    // below.
    if (b.state() == dsEdit || b.state() == dsInsert)
        b.cancel();
    RequireChangeLog().CancelAndClear({&b});
}

// --- Copy -----------------------------------------------------------------------------------

TfrmCopyBreaks::TfrmCopyBreaks(const QStringList &templates, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopyBreaks"));
    setWindowTitle(QStringLiteral("Copy Break"));
    auto *layout = new QVBoxLayout(this);
    grpTemplates = new QGroupBox(QStringLiteral("Templates"), this);
    grpTemplates->setObjectName(QStringLiteral("grpTemplates"));
    auto *grid = new QGridLayout(grpTemplates);
    // Twenty to a column.
    for (int i = 0; i < templates.size(); ++i) {
        auto *tick = new QCheckBox(templates.at(i), grpTemplates);
        tick->setObjectName(QStringLiteral("chkTemplate%1").arg(i));
        tick->setMinimumWidth(150);
        // The remainder gives the row and the quotient the column: template 23 goes to row 3 of
        // column 1.
        grid->addWidget(tick, i % 20, i / 20);
        chkTemplates << tick;
    }
    layout->addWidget(grpTemplates);
    cmdOK = KESTRUM_UNITY_ID::button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    layout->addLayout(KESTRUM_UNITY_ID::buttonRow(cmdOK, cmdCancel));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the names in the order the templates were passed in. text() gives back the string the
// box was created with, so the names can be used directly as template names.
QStringList TfrmCopyBreaks::ticked() const
{
    QStringList list;
    for (const QCheckBox *tick : chkTemplates)
        if (tick->isChecked())
            list << tick->text();
    return list;
}

void ShowBreakRules(QWidget *parent)
{
    TfrmBreaksCombined form(parent);
    // Returns only after done() has let the window close, so by then the automatic rules have been
    // written.
    form.exec();
}
