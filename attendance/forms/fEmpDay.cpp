/*
 * Shows the events of one day and lets the user add, edit or delete them, either in a day template
 * or on an employee's date. The template mode borrows a query from the global data module; the
 * employee mode owns a query on TempHrs. RefreshDayList fills the list and the parallel row data
 * that later find the selected record. A change goes from the event dialog into the query's
 * current record, is posted, and then passes through save, which writes and logs it, reads the day
 * again and has an employee's day recalculated. The last function picks the employee's day and
 * opens the dialog.
 */
#include "fEmpDay.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/fCodeLst.h"
#include "logfile.h"
#include "uCosting.h"
#include "uDayRecalc.h"
#include "uEngineState.h"
#include "uSysNo.h"
#include "TimeEdit.h"
#include "fUpdDay.h"
#include "forms/fAbsDialogs.h"
#include "forms/fMainForm.h"
#include "uDateText.h"
#include "uDayEvents.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTaCodec.h"
#include "uWeekRebuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QFontMetrics>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

Database &prod()
{
    return dmGlobal->dbsGlobalProd;
}

// Throws when no employee database is open, so callers get a usable reference or an exception. The
// employee constructor calls it while initialising its members, so the dialog is then not created
// at all.
Database &employeeDb()
{
    if (!dmEmpCom || !dmEmpCom->dbsEmp)
        throw DbError(QStringLiteral("No employee database is open"));
    return *dmEmpCom->dbsEmp;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QString yesNo(const Field &f)
{
    return IsTrue(f.asString()) ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A null time is shown as midnight, 00:00, so the time boxes have a valid value to start from.
QTime shown(const Field &f)
{
    return f.isNull() ? QTime(0, 0) : f.asDateTime().time();
}

// Wraps the button handlers: Qt does not support exceptions that leave a slot, so a standard
// exception ends here as an error message. The methods themselves, such as save, can therefore
// simply throw.
template <class F>
void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
    }
}

} } // namespace KESTRUM_UNITY_ID


// --- The day ----------------------------------------------------------------------------------

TfrmEmpDay::TfrmEmpDay(const QString &templateName, const QString &dayName, QWidget *parent)
    : QDialog(parent)
    , m_events(&dmGlobal->qryCmpDay)
    , m_template(templateName)
    , m_day(dayName)
{
    // The widgets come first because RefreshDayList writes to them. The query is shared, so it may
    // still be open for another day: it is closed before its parameters change, and opening it
    // then reads this template and day.
    build();
    m_events->close();
    m_events->paramByName(QStringLiteral("ATemplate")).setValue(templateName);
    m_events->paramByName(QStringLiteral("ADayOfWeek")).setValue(dayName);
    m_events->open();
    RefreshDayList();
}

// The employee mode owns its query, and m_events only points to it. C++ initialises members in the
// order of their declaration, so m_own must stay declared before m_events or the pointer would be
// taken too early.
TfrmEmpDay::TfrmEmpDay(const QString &staffNo, const QDate &date, const QDate &weekDate, QWidget *parent)
    : QDialog(parent)
    , m_own(std::make_unique<Query>(&KESTRUM_UNITY_ID::employeeDb(), this))
    , m_events(m_own.get())
    , m_employee(true)
    , m_day(LongDayName(date))
    , m_staff(staffNo)
    , m_date(date)
    , m_weekDate(weekDate)
{
    // IKey breaks the tie between events that start at the same time, so their order stays the
    // same each time the day is read.
    m_events->setSql(QStringLiteral("select * from TempHrs where StaffNo = :empNo and DEvent = :devent order by TEventTimeStart, IKey"));
    // Posted changes are held in the query until save applies them, which lets a new event and the
    // break cut from it be written together. STAFFNO and IKEY identify the row to update.
    m_events->setCachedUpdates(true);
    m_events->setUpdateTable(QStringLiteral("TempHrs"), {QStringLiteral("STAFFNO"), QStringLiteral("IKEY")});
    // Its audit lines name the screen (the dataset's owner) and the table.
    m_events->setObjectName(QStringLiteral("TempHrs"));
    m_events->paramByName(QStringLiteral("empNo")).setValue(staffNo);
    // The day is matched as a date with the time 00:00, the same form in which cmdAddClick stores
    // DEVENT. A different time there would keep a new event out of this list.
    m_events->paramByName(QStringLiteral("devent")).setValue(QDateTime(date, QTime(0, 0)));
    build();
    m_events->open();
    RefreshDayList();
}

TfrmEmpDay::~TfrmEmpDay() = default;

// Gives the database that belongs to the mode. save uses it for both the change unit and the
// writing, so the two must not be given different databases.
Database &TfrmEmpDay::database() const
{
    return m_employee ? KESTRUM_UNITY_ID::employeeDb() : KESTRUM_UNITY_ID::prod();
}

// The two tables name their time columns differently. The shared code reads and writes times
// through startField and endField, and TfrmEdtDay makes the same choice from its employeeMode
// argument.
QString TfrmEmpDay::startField() const
{
    return m_employee ? QStringLiteral("TEVENTTIMESTART") : QStringLiteral("TSTART");
}

QString TfrmEmpDay::endField() const
{
    return m_employee ? QStringLiteral("TEVENTTIMEEND") : QStringLiteral("TEND");
}

void TfrmEmpDay::build()
{
    setObjectName(QStringLiteral("frmEmpDay"));
    setWindowTitle(QStringLiteral("Day Details for : ") + m_day + (m_employee ? QStringLiteral(" ") + m_date.toString(QStringLiteral("dd/MM/yyyy")) : QString()));
    resize(600, 400);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    lstDay = new QTreeWidget(this);
    lstDay->setObjectName(QStringLiteral("lstDay"));
    lstDay->setRootIsDecorated(false);
    lstDay->setHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Length"), QStringLiteral("IKey"),
                             QStringLiteral("Paid Event"), QStringLiteral("Break")});
    // The key column is kept out of sight. Selection does not read it back: locateSelected takes
    // the key from m_rowKeys.
    lstDay->setColumnHidden(3, true);
    // Every column shares the width; the last section's own stretch on top of that made the
    // header a few pixels wider than the list, with a needless horizontal scroll bar.
    lstDay->header()->setStretchLastSection(false);
    lstDay->header()->setSectionResizeMode(QHeaderView::Stretch);
    left->addWidget(lstDay, 1);
    auto *totals = new QFormLayout;
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblPaid = new QLabel(this);
    lblPaid->setObjectName(QStringLiteral("lblPaid"));
    totals->addRow(QStringLiteral("Total Hours"), lblTotal);
    totals->addRow(QStringLiteral("Total Paid Hours"), lblPaid);
    left->addLayout(totals);
    layout->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    cmdAddAtStart = KESTRUM_UNITY_ID::button(this, "cmdAddAtStart", QStringLiteral("&Add at Start"));
    cmdAddAtEnd = KESTRUM_UNITY_ID::button(this, "cmdAddAtEnd", QStringLiteral("Add at &End"));
    cmdEdtEvent = KESTRUM_UNITY_ID::button(this, "cmdEdtEvent", QStringLiteral("Edit E&vent"));
    cmdDelEvent = KESTRUM_UNITY_ID::button(this, "cmdDelEvent", QStringLiteral("&Delete Event"));
    cmdExit = KESTRUM_UNITY_ID::button(this, "cmdExit", QStringLiteral("E&xit"));
    for (QPushButton *b : {cmdAddAtStart, cmdAddAtEnd, cmdEdtEvent, cmdDelEvent})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);
    connect(cmdAddAtStart, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdAddClick(true); }); });
    connect(cmdAddAtEnd, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdAddClick(false); }); });
    connect(cmdEdtEvent, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdEdtEventClick(); }); });
    connect(cmdDelEvent, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdDelEventClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstDay, &QTreeWidget::itemDoubleClicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdEdtEventClick(); }); });
    // Both constructors set m_events before they call build and open the query after it, so the
    // change log is attached before the first row is read.
    AttachChangeLog(*m_events, RequireChangeLog());
}

// Row r of the list matches entry r of m_keys, m_rowKeys and m_allocations, so all four are
// cleared and filled together. The loop also leaves the query past its last record, which is why a
// selected event must be located again before it is changed.
void TfrmEmpDay::RefreshDayList()
{
    lstDay->clear();
    m_keys.clear();
    m_rowKeys.clear();
    m_allocations.clear();
    int all = 0, paid = 0;
    Query &q = *m_events;
    for (q.first(); !q.isEmpty() && !q.eof(); q.next()) {
        // Every event counts towards the total, breaks included, and only those with LPAID set
        // count as paid. Events of 240 paid, 30 unpaid and 210 paid minutes give 480 in all and
        // 450 paid.
        const int minutes = q.fieldByName(QStringLiteral("IEVENTMINS")).asInteger();
        all += minutes;
        if (IsTrue(q.fieldByName(QStringLiteral("LPAID")).asString()))
            paid += minutes;
        const QDateTime start = q.fieldByName(startField()).asDateTime(), end = q.fieldByName(endField()).asDateTime();
        // Template events have no key here; the 0 only keeps the lists the same length.
        const int key = m_employee ? q.fieldByName(QStringLiteral("IKEY")).asInteger() : 0;
        lstDay->addTopLevelItem(new QTreeWidgetItem({TimeText(start), TimeText(end), QString::number(minutes),
                                                     m_employee ? QString::number(key) : QString(),
                                                     KESTRUM_UNITY_ID::yesNo(q.fieldByName(QStringLiteral("LPAID"))),
                                                     KESTRUM_UNITY_ID::yesNo(q.fieldByName(QStringLiteral("LBREAK")))}));
        m_keys.append({start, end});
        m_rowKeys << key;
        m_allocations << EventAllocation{q.fieldByName(QStringLiteral("ICODE")).asString(), q.fieldByName(QStringLiteral("IAREA")).asString()};
    }
    lblTotal->setText(MinutesToHoursText(all));
    lblPaid->setText(MinutesToHoursText(paid));
    const bool any = !m_keys.isEmpty();
    cmdEdtEvent->setVisible(any);
    cmdDelEvent->setVisible(any);
    // A day with events is added to at its start or its end; an empty day has one button.
    cmdAddAtStart->setVisible(any);
    cmdAddAtEnd->setText(any ? QStringLiteral("Add at &End") : QStringLiteral("Add &Event"));
    // The last event is selected so that Edit and Delete have a row to work on straight after each
    // refresh.
    if (any) {
        lstDay->setCurrentItem(lstDay->topLevelItem(lstDay->topLevelItemCount() - 1));
        lstDay->setFocus();
    }
}

// Moves the query to the record behind the selected row and returns false when nothing is
// selected, since Qt gives index -1 for a missing item. An employee's event is found by its key, a
// template's by template, day, start and end.
bool TfrmEmpDay::locateSelected()
{
    const int r = lstDay->indexOfTopLevelItem(lstDay->currentItem());
    if (r < 0 || r >= m_keys.size())
        return false;
    if (m_employee)
        return m_events->locate(QStringLiteral("IKEY"), m_rowKeys.at(r));
    return LocateTemplateEvent(*m_events, m_template, m_day, m_keys.at(r).first, m_keys.at(r).second);
}

// Writes the posted changes of the given queries and logs them as one unit, which is committed
// only after ApplyAndLog has returned. On a failure the pending changes are dropped, the list is
// read again and the exception goes on to the button's handler. The recalculation comes after the
// commit, so an error in it does not undo the saved change.
void TfrmEmpDay::save(const QList<Query *> &dataSets)
{
    TLogFile &log = RequireChangeLog();
    try {
        ChangeLogUnit unit(log, database());
        log.ApplyAndLog(database(), dataSets, TLogFile::KeepFailedChanges);
        unit.commit();
    } catch (...) {
        log.CancelAndClear(dataSets);
        reopen();
        throw;
    }
    reopen();
    // The recalculation re-codes and splits the events: the list then shows them as it left
    // them, and each row is the stored one again.
    changed();
    // The second reading is for the employee mode alone, as a template day is not recalculated. It
    // also runs when changed returned early because a service does the calculations.
    if (m_employee)
        reopen();
}

// The query keeps its parameters, so closing and opening it reads the same day afresh.
void TfrmEmpDay::reopen()
{
    m_events->close();
    m_events->open();
    RefreshDayList();
}

// Employee mode: the day is recalculated (overtime and company rules with it) after each
// change, unless a service does the calculations; failures are shown.
void TfrmEmpDay::changed()
{
    if (!m_employee || GetCalcsDoneByWorkServOld())
        return;
    // The outcome may hold several failures; their messages are joined, one to a line, into a
    // single box.
    const DayRecalcOutcome outcome = RecalcEmployeeDayWithProgress(m_staff, m_date, false);
    OvertimeDoneByScreen = false;
    QStringList texts;
    for (const EngineFailure &f : outcome.failures)
        texts << f.message;
    if (!texts.isEmpty())
        dialogs::showInformation(texts.join(QLatin1Char('\n')));
}

// QDialog ends both accept and reject here, so the flag is cleared however the dialog is closed,
// even if a recalculation threw before changed could clear it.
void TfrmEmpDay::done(int result)
{
    OvertimeDoneByScreen = false;
    QDialog::done(result);
}

// Adds an event before the first or after the last one. The record is appended with proposed
// values, the dialog changes it, and only an accepted record gets its key fields and is posted.
// With a break included, a second record follows before the one call to save.
void TfrmEmpDay::cmdAddClick(bool atStart)
{
    // The proposal works on the times as the list shows them, in columns 0 and 1.
    QStringList starts, ends;
    for (int r = 0; r < lstDay->topLevelItemCount(); ++r) {
        starts << lstDay->topLevelItem(r)->text(0);
        ends << lstDay->topLevelItem(r)->text(1);
    }
    // An empty day's single button adds at the end.
    atStart = atStart && !starts.isEmpty();
    const double proposed = TextToDayFractionOrMidnight(ProposedEventTime(starts, ends, atStart));
    // Charged as the event beside it (or the employee's area) unless the user chooses otherwise.
    const EventAllocation charged = ProposedAllocation(m_allocations, atStart, [this]() -> QString {
        return m_employee ? EmployeeAreaItem(RequireChangeLog(), database(), m_staff) : QString();
    });
    Query &q = *m_events;
    // These values must be in the record before the dialog is created, because its constructor
    // reads its boxes and ticks from there. Start and end are the same proposed time, so the user
    // has one of them to change.
    q.append();
    q.fieldByName(QStringLiteral("LPAID")).setAsString(QStringLiteral("True"));
    q.fieldByName(QStringLiteral("LBREAK")).setAsString(QStringLiteral("False"));
    q.fieldByName(QStringLiteral("LHOLIDAY")).setAsString(QStringLiteral("False"));
    q.fieldByName(startField()).setAsDateTime(TimeValue(proposed));
    q.fieldByName(endField()).setAsDateTime(TimeValue(proposed));
    q.fieldByName(QStringLiteral("ICODE")).setAsString(charged.costCode);
    q.fieldByName(QStringLiteral("IAREA")).setAsString(charged.area);
    // When adding at the start, the focus goes to the start time, as the end already has the
    // proposed time, and the break is proposed at the end of the event. Adding at the end is the
    // reverse.
    TfrmEdtDay dialog(q, QStringLiteral("Add Details for ") + m_day, atStart, m_employee, atStart, this);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancelling drops the appended record, so nothing reaches the table; the refresh brings
        // the list and its selection back in step with the query.
        q.cancel();
        RefreshDayList();
        return;
    }
    // Read from the record and not from the proposal, since the dialog's OK has written the user's
    // times there. The code and area are kept in variables because the second append moves the
    // query to a new, empty record.
    const int start = WholeMinutes(q.fieldByName(startField()).asDateTime());
    const int end = WholeMinutes(q.fieldByName(endField()).asDateTime());
    const QString code = q.fieldByName(QStringLiteral("ICODE")).asString(), area = q.fieldByName(QStringLiteral("IAREA")).asString();
    const bool withBreak = dialog.breakIncluded();
    // Without a break, 0 minutes are carved and the event's length is simply end less start: 08:30
    // to 12:00 is 510 to 720, so 210 minutes. With one, the carved times and minutes replace those
    // entered.
    const CarvedEvent carved = CarveBreak(start, end, withBreak ? dialog.breakMinutes() : 0, dialog.breakAtEnd());
    // Fills the fields that tie a record to its day, and must run once for each record before its
    // post. Each call draws a new number for IKEY in employee mode, so the event and its break get
    // different keys.
    const auto keyFields = [this, &q] {
        if (m_employee) {
            q.fieldByName(QStringLiteral("DEVENT")).setAsDateTime(QDateTime(m_date, QTime(0, 0)));
            q.fieldByName(QStringLiteral("STAFFNO")).setAsString(m_staff);
            q.fieldByName(QStringLiteral("DWEEKDATE")).setAsDateTime(QDateTime(m_weekDate, QTime(0, 0)));
            q.fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(m_day);
            q.fieldByName(QStringLiteral("IKEY")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        } else {
            q.fieldByName(QStringLiteral("ADAYTEMPLATE")).setAsString(m_template);
            q.fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(m_day);
        }
    };
    // The times are stored twice, as date-time values and as text in ASTART and AEND. Setting all
    // four here keeps the two forms in agreement.
    const auto setTimes = [this, &q](int s, int e) {
        q.fieldByName(startField()).setAsDateTime(TimeValueOfMinutes(s));
        q.fieldByName(endField()).setAsDateTime(TimeValueOfMinutes(e));
        q.fieldByName(QStringLiteral("ASTART")).setAsString(TimeText(TimeValueOfMinutes(s)));
        q.fieldByName(QStringLiteral("AEND")).setAsString(TimeText(TimeValueOfMinutes(e)));
    };
    setTimes(carved.start, carved.end);
    q.fieldByName(QStringLiteral("IEVENTMINS")).setAsInteger(withBreak ? carved.minutes : end - start);
    keyFields();
    q.post();
    // Runs in employee mode only, because the dialog offers no break for a template. The break
    // takes the event's cost code and area, and its own length: from minute 990 to minute 1020 it
    // is 30 minutes.
    if (withBreak) {
        // The break cut off the event, in the same save.
        q.append();
        q.fieldByName(QStringLiteral("LPAID")).setAsString(QStringLiteral("True"));
        q.fieldByName(QStringLiteral("LBREAK")).setAsString(QStringLiteral("True"));
        q.fieldByName(QStringLiteral("LHOLIDAY")).setAsString(QStringLiteral("False"));
        q.fieldByName(QStringLiteral("AEVENT")).setAsString(QStringLiteral("Break"));
        q.fieldByName(QStringLiteral("AEVENTCLASS")).setAsString(QStringLiteral("Paid"));
        q.fieldByName(QStringLiteral("IEVENTMINS")).setAsInteger(carved.breakEnd - carved.breakStart);
        q.fieldByName(QStringLiteral("ICODE")).setAsString(code);
        q.fieldByName(QStringLiteral("IAREA")).setAsString(area);
        setTimes(carved.breakStart, carved.breakEnd);
        keyFields();
        q.post();
    }
    save({&q});
}

void TfrmEmpDay::cmdEdtEventClick()
{
    if (!locateSelected()) {
        dialogs::showInformation(QStringLiteral("An event must be selected before you may edit it"));
        return;
    }
    Query &q = *m_events;
    // The record is put in edit before the dialog opens, since the dialog's OK writes straight
    // into it. On Cancel the edit is undone and the list rebuilt.
    q.edit();
    TfrmEdtDay dialog(q, QStringLiteral("Edit Details for ") + m_day, false, m_employee, false, this);
    if (dialog.exec() != QDialog::Accepted) {
        q.cancel();
        RefreshDayList();
        return;
    }
    // The dialog sets the times but not the length, so the minutes are worked out again here
    // before the post. Without this the day's totals would still count the old length.
    q.fieldByName(QStringLiteral("IEVENTMINS")).setAsInteger(EventMinutes(q.fieldByName(startField()).asDateTime(), q.fieldByName(endField()).asDateTime()));
    q.post();
    save({&q});
}

void TfrmEmpDay::cmdDelEventClick()
{
    if (!locateSelected()) {
        dialogs::showInformation(QStringLiteral("An event must be selected before you may edit it"));
        return;
    }
    // An answer other than Yes, closing the box included, leaves the event as it is.
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(659), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    m_events->deleteRecord();
    save({m_events});
}

// --- One event ----------------------------------------------------------------------------------

TfrmEdtDay::TfrmEdtDay(Query &events, const QString &caption, bool focusStart, bool employeeMode, bool atStart, QWidget *parent)
    : QDialog(parent)
    , m_events(events)
    , m_costing(CostingEnabled(QStringLiteral("HOURS")))
    , m_start(employeeMode ? QStringLiteral("TEVENTTIMESTART") : QStringLiteral("TSTART"))
    , m_end(employeeMode ? QStringLiteral("TEVENTTIMEEND") : QStringLiteral("TEND"))
{
    // The caller must hand over a query whose current record is in append or edit. The constructor
    // only reads that record; cmdOkClick writes to it, and posting or cancelling stays with the
    // caller.
    setObjectName(QStringLiteral("frmEdtDay"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto picker = [this](const char *name, const QString &field) {
        auto *t = new TimeEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTime(KESTRUM_UNITY_ID::shown(m_events.fieldByName(field)));
        return t;
    };
    dtpStart = picker("dtpStart", m_start);
    dtpEnd = picker("dtpEnd", m_end);
    form->addRow(QStringLiteral("Start Time"), dtpStart);
    form->addRow(QStringLiteral("End Time"), dtpEnd);
    // The edit and button arrive as references to the class's pointers, so one lambda can create
    // both fields. The click handler outlives this call and so captures a plain copy of the
    // pointer. An empty choice leaves the text already typed.
    const auto withPick = [this, form](QLineEdit *&edit, TKOPopUpList *&pop, const char *name, const char *popName, const char *field,
                                       const QString &list, const QString &label) {
        edit = new QLineEdit(m_events.fieldByName(QString::fromLatin1(field)).asString(), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(40);
        pop = NewPickListButton(this, popName, list, label);
        pop->setFixedWidth(32);
        QLineEdit *target = edit;
        pop->OnClick = [target](TKOPopUpList *sender) {
            if (!sender->ValueOut.isEmpty())
                target->setText(sender->ValueOut);
        };
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(pop);
        form->addRow(label, row);
    };
    withPick(edtEvent, popEvent, "edtEvent", "popEvent", "AEVENT", QStringLiteral("koevent"), QStringLiteral("Event"));
    withPick(edtClass, popClass, "edtClass", "popClass", "AEVENTCLASS", QStringLiteral("koClass"), QStringLiteral("Class"));
    cboPayCode = new QComboBox(this);
    cboPayCode->setObjectName(QStringLiteral("cboPayCode"));
    QStringList payCodes;
    for (const QVariantList &r : dmGlobal->dbsGlobalHR.select(QStringLiteral("select APAYCODE from tpaycode")).rows)
        payCodes << r.value(0).toString();
    // The query asks for no order, so the codes are sorted here.
    payCodes.sort();
    cboPayCode->addItems(payCodes);
    cboPayCode->setCurrentIndex(cboPayCode->findText(m_events.fieldByName(QStringLiteral("APAYCODE")).asString()));
    form->addRow(QStringLiteral("Pay Code"), cboPayCode);
    const auto codeRow = [this, form](QLabel *&label, QComboBox *&list, QPushButton *&add, const char *name, const char *addName,
                                      const QString &caption, const QString &section, const char *field, bool costCodes) {
        label = new QLabel(caption, this);
        list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setMinimumWidth(220);
        add = KESTRUM_UNITY_ID::button(this, addName, QStringLiteral("Add to List"));
        // The button's handler runs long after this lambda's reference parameters are gone, so it
        // captures the combo box pointer by value.
        QComboBox *box = list;
        connect(add, &QPushButton::clicked, this, [this, box, section, costCodes] {
            KESTRUM_UNITY_ID::guarded([this, box, section, costCodes] { addToList(box, section, costCodes); });
        });
        auto *row = new QHBoxLayout;
        row->addWidget(list, 1);
        row->addWidget(add);
        form->addRow(label, row);
        // Without costing for hours the row is hidden and its list left empty. cmdOkClick tests
        // the same flag and then leaves ICODE and IAREA alone, so the allocation proposed by
        // cmdAddClick is kept.
        if (!m_costing) {
            label->hide();
            list->hide();
            add->hide();
            return;
        }
        list->addItems(CodeListFromSection(IniFile(QStringLiteral("Reraru.Ini")), section));
        // A code that is no longer in the list is added, so that OK writes it back unchanged. An
        // empty one normally finds no entry and gives index -1, which clears the first item Qt
        // selected when the list was filled; otherwise an event without a code would be given that
        // one.
        const QString current = m_events.fieldByName(QString::fromLatin1(field)).asString();
        if (!current.isEmpty() && list->findText(current) < 0)
            list->addItem(current);
        list->setCurrentIndex(list->findText(current));
    };
    codeRow(lblCostCode, cboCostCode, btnAddCostCode, "cboCostCode", "btnAddCostCode", QStringLiteral("Cost Code"),
            QStringLiteral("DravoltCostCode"), "ICODE", true);
    codeRow(lblCostCentre, cboCostCentre, btnAddCostCentre, "cboCostCentre", "btnAddCostCentre", QStringLiteral("Cost Centre"),
            QStringLiteral("DravoltAreaCode"), "IAREA", false);
    const auto tick = [this, form](const char *name, const QString &text, const char *field) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(IsTrue(m_events.fieldByName(QString::fromLatin1(field)).asString()));
        form->addRow(QString(), box);
        return box;
    };
    chkPaid = tick("chkPaid", QStringLiteral("Paid Event"), "LPAID");
    chkBreak = tick("chkBreak", QStringLiteral("Break"), "LBREAK");
    chkHoliday = tick("chkHoliday", QStringLiteral("Holiday/Absence"), "LHOLIDAY");
    // A new employee event may have a break carved out of it, when the site asks for one.
    const IniFile global(GlobalIniFileName());
    chkBreakIncluded = new QCheckBox(QStringLiteral("Break Included?"), this);
    chkBreakIncluded->setObjectName(QStringLiteral("chkBreakIncluded"));
    form->addRow(QString(), chkBreakIncluded);
    lblBreakAt = new QLabel(QStringLiteral("Add Break At"), this);
    cboBreakAt = new QComboBox(this);
    cboBreakAt->setObjectName(QStringLiteral("cboBreakAt"));
    cboBreakAt->addItems({QStringLiteral("Start of Event"), QStringLiteral("End of Event")});
    // Index 1 is the end of the event and index 0 its start; breakAtEnd relies on this order of
    // the two items.
    cboBreakAt->setCurrentIndex(atStart ? 1 : 0);
    form->addRow(lblBreakAt, cboBreakAt);
    spnBreak = new QSpinBox(this);
    spnBreak->setObjectName(QStringLiteral("spnBreak"));
    // The range is set before the value because a spin box limits the value to its current range,
    // by default at most 99. A configured 120 would become 99; with this order it stays, 0 becomes
    // 5 and 1500 becomes 1000.
    spnBreak->setRange(5, 1000);
    spnBreak->setSingleStep(5);
    spnBreak->setSuffix(QStringLiteral(" mins"));
    spnBreak->setValue(std::max(5, global.readInteger(QStringLiteral("Dravolt"), QStringLiteral("BreakLength"), 15)));
    form->addRow(QString(), spnBreak);
    // The window caption takes part in this decision: the break is offered only if it begins with
    // "Add". Changing that word in cmdAddClick would take the offer away. The site's setting is
    // off when it is missing.
    const bool offer = employeeMode && caption.startsWith(QLatin1String("Add"))
                       && global.readBool(QStringLiteral("Dravolt"), QStringLiteral("IncludeBreak"), false);
    chkBreakIncluded->setVisible(offer);
    chkBreakIncluded->setChecked(offer);
    // Used for later clicks only. Before the dialog is shown isVisible is false for its children,
    // so the constructor sets the first state of the three widgets from the offer itself.
    const auto followBreak = [this] {
        const bool on = chkBreakIncluded->isVisible() && chkBreakIncluded->isChecked();
        lblBreakAt->setVisible(on);
        cboBreakAt->setVisible(on);
        spnBreak->setVisible(on);
    };
    connect(chkBreakIncluded, &QCheckBox::toggled, this, [this, followBreak] {
        followBreak();
        adjustSize();
    });
    lblBreakAt->setVisible(offer);
    cboBreakAt->setVisible(offer);
    spnBreak->setVisible(offer);
    cmdOK = KESTRUM_UNITY_ID::button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = KESTRUM_UNITY_ID::button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { KESTRUM_UNITY_ID::guarded([this] { cmdOkClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for its title, the day's name included, beside the window system's buttons:
    // "Edit Details for Wednesday" was cut short.
    QFont titleFont = font();
    titleFont.setBold(true);
    setMinimumWidth(std::max(minimumSizeHint().width(), QFontMetrics(titleFont).horizontalAdvance(caption) + 150));
    (focusStart ? dtpStart : dtpEnd)->setFocus();
    adjustSize();
}

// Lets the user pick a cost code or a cost centre, stores it in the list's INI section and selects
// it. Cancelling or an empty choice changes nothing.
void TfrmEdtDay::addToList(QComboBox *list, const QString &section, bool costCodes)
{
    QString entry;
    if (!PickCode(*dmGlobal, costCodes ? &dmGlobal->dsCostCode : &dmGlobal->dsArea, section, entry) || entry.isEmpty())
        return;
    IniFile ini(QStringLiteral("Reraru.Ini"));
    StoreNewCode(ini, section, entry);
    // The box works with the first 30 characters, while StoreNewCode is given the whole entry. A
    // text already listed is selected and not added twice.
    const QString text = entry.left(30);
    if (list->findText(text) < 0)
        list->addItem(text);
    list->setCurrentIndex(list->findText(text));
    list->setFocus();
}

// All checks come before the first field is written, so a refused OK leaves the record as it was
// and the dialog open, with the focus on the field to correct where one is named.
void TfrmEdtDay::cmdOkClick()
{
    if (IsAutomaticClockOut(edtEvent->text())) {
        dialogs::showInformation(QStringLiteral("You cannot save with the event of Automatic Clock Out."));
        edtEvent->setFocus();
        return;
    }
    // A time still being typed (OK by its key, the box not left) is read first.
    if (!dtpStart->finishTyping() || !dtpEnd->finishTyping())
        return;
    const QTime start = dtpStart->time();
    const QDateTime end = StoredEventEnd(dtpEnd->time());
    // Seconds are dropped so that both ends compare in whole minutes: 08:30:45 counts as 510.
    // Equal times pass this check, so an event of no length can be entered.
    const int startMinutes = start.hour() * 60 + start.minute();
    if (startMinutes > WholeMinutes(end)) {
        dialogs::showInformation(QStringLiteral("Start Time must not be Greater than End Time"));
        dtpStart->setFocus();
        return;
    }
    // At least one minute of the event must remain. From 09:00 to 09:30 there are 30 minutes, so a
    // break of 30 is refused and one of 25 accepted.
    if (breakIncluded() && breakMinutes() >= WholeMinutes(end) - startMinutes) {
        dialogs::showInformation(QStringLiteral("The break must be shorter than the event."));
        spnBreak->setFocus();
        return;
    }
    // The text copies ASTART and AEND are written from the same values as the times, so an edited
    // event does not keep its old texts.
    m_events.fieldByName(m_start).setAsDateTime(TimeValueOfMinutes(startMinutes));
    m_events.fieldByName(m_end).setAsDateTime(end);
    m_events.fieldByName(QStringLiteral("ASTART")).setAsString(TimeText(TimeValueOfMinutes(startMinutes)));
    m_events.fieldByName(QStringLiteral("AEND")).setAsString(TimeText(end));
    m_events.fieldByName(QStringLiteral("AEVENT")).setAsString(edtEvent->text().trimmed());
    m_events.fieldByName(QStringLiteral("AEVENTCLASS")).setAsString(edtClass->text().trimmed());
    m_events.fieldByName(QStringLiteral("APAYCODE")).setAsString(cboPayCode->currentText());
    const auto flag = [](const QCheckBox *box) { return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); };
    m_events.fieldByName(QStringLiteral("LPAID")).setAsString(flag(chkPaid));
    m_events.fieldByName(QStringLiteral("LBREAK")).setAsString(flag(chkBreak));
    m_events.fieldByName(QStringLiteral("LHOLIDAY")).setAsString(flag(chkHoliday));
    if (m_costing) {
        m_events.fieldByName(QStringLiteral("ICODE")).setAsString(cboCostCode->currentText());
        m_events.fieldByName(QStringLiteral("IAREA")).setAsString(cboCostCentre->currentText());
    }
    accept();
}

// Asks isHidden and not isVisible because cmdAddClick calls this after the dialog has closed. By
// then no child is visible, but isHidden still tells whether the box itself was hidden, that is,
// whether a break was offered.
bool TfrmEdtDay::breakIncluded() const
{
    return !chkBreakIncluded->isHidden() && chkBreakIncluded->isChecked();
}

bool TfrmEdtDay::breakAtEnd() const
{
    return cboBreakAt->currentIndex() == 1;
}

int TfrmEdtDay::breakMinutes() const
{
    return spnBreak->value();
}

// Asks for a day with the two-date chooser, its end date hidden, and opens that day for the
// current employee. The day must lie in a week the employee has.
void mnuEmpWeekClick(TfrmMainForm &form)
{
    const QString staffNo = TfrmMainForm::CurrentStaffNo();
    TfrmSelectdates dates(&form);
    dates.lblintro->setText(QStringLiteral("Please Choose the Day"));
    dates.lblEnd->hide();
    dates.dtpEnddate->hide();
    // The chooser opens on the current work week (not on the default period's start).
    dates.KeepDates = true;
    dates.dtpStartdate->setDate(TdmEmpDts::CurrentWorkWeek());
    if (dates.exec() != QDialog::Accepted)
        return;
    const QDate day = dates.dtpStartdate->date();
    // The week's date is stored with each event added later, so without a valid one the day is not
    // opened and the user is told why.
    const QDate week = WeekHoldingDay(KESTRUM_UNITY_ID::employeeDb(), staffNo, day);
    if (!week.isValid()) {
        dialogs::showInformation(QStringLiteral("No week of employee %1 holds %2.").arg(staffNo, day.toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    TfrmEmpDay details(staffNo, day, week, &form);
    details.exec();
}
