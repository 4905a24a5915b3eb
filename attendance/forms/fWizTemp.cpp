/*
 * Leads the user through three pages that each derive the next: the Start answers give the day
 * rows, the day rows give the breaks, and the last Next writes everything as a cycle template. One
 * page is visible at a time and Next is the only way forward, so a page is checked or rebuilt
 * whenever an earlier one may have changed. The widgets hold the state between pages, apart from
 * m_breaks, which keeps the full break records behind the breaks grid. Nothing is written before
 * finish, so Cancel leaves the databases as they were.
 */
#include "fWizTemp.h"
#include "TimeEdit.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "logfile.h"
#include "uBreaks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

const char *const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The texts are both what the user sees and what gridBreaks stores as the break's type. fillBreaks
// finds the row's choice by exact text, so a changed wording here no longer matches a type spelt
// the old way.
const QStringList breakTypes{QStringLiteral("System inserted"), QStringLiteral("Basic unchanged by system"),
                             QStringLiteral("Partial paid/unpaid"), QStringLiteral("Extend break to Expected")};
// Column numbers of grdBreaks. The seven weekdays take bcSun (8) to 14, which puts bcNextDay at 15
// and makes 16 columns; the header list in the constructor has to follow the same order.
enum BreakColumn { bcWeekday, bcWeek, bcStart, bcEnd, bcPaid, bcType, bcPaidMins, bcLength, bcSun, bcNextDay = bcSun + 7 };

// Wraps minutes into one day before formatting, for times that run past midnight or before it.
// 1500 becomes 60 and shows as 01:00; -30 becomes 1410 and shows as 23:30. Adding 1440 is needed
// because % keeps the minus sign in C++.
QString hhmm(int minutes)
{
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The range is set before the value, since a spin box cuts a value to its current range and the
// default range ends at 99.
QSpinBox *spin(QWidget *parent, const char *name, int max, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

// A cell the user can select but not edit, for values the wizard works out itself.
QTableWidgetItem *fixed(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} } // namespace KESTRUM_UNITY_ID

// The week's start day is read once into m_startDay. The default start date and the later check of
// the chosen date both use it, so they go by the same day even if the setting changes while the
// wizard is open.
TfrmWizTemp::TfrmWizTemp(QWidget *parent)
    : QDialog(parent)
    , m_startDay(WizardStartDay())
{
    setObjectName(QStringLiteral("frmWizTemp"));
    setWindowTitle(QStringLiteral("Template Wizard"));
    resize(900, 520);
    auto *layout = new QVBoxLayout(this);
    pgcWizard = new QTabWidget(this);
    pgcWizard->setObjectName(QStringLiteral("pgcWizard"));
    layout->addWidget(pgcWizard, 1);

    // Start
    auto *start = new QWidget(pgcWizard);
    auto *form = new QFormLayout(start);
    edtName = new QLineEdit(start);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(QStringLiteral("Please Enter a Name for this template"), edtName);
    spnWeeks = KESTRUM_UNITY_ID::spin(start, "spnWeeks", 100, 1);
    // A cycle has at least one week; spin starts its range at 0.
    spnWeeks->setMinimum(1);
    form->addRow(QStringLiteral("Please enter the Number of Week in the Employee's Work Cycle"), spnWeeks);
    dtpStart = new DBDateEdit(start);
    dtpStart->setDate(DefaultWizardStart(wallclock::today(), m_startDay));
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpStart->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpStart->setCalendarPopup(true);
    form->addRow(QStringLiteral("Please enter the start day of the template"), dtpStart);
    dtpStartTime = new TimeEdit(QTime(9, 0), start);
    dtpStartTime->setObjectName(QStringLiteral("dtpStartTime"));
    form->addRow(QStringLiteral("Please enter the start time"), dtpStartTime);
    // Only lays out two existing boxes with their labels. answers() adds them up as hours * 60 +
    // minutes, so 60 in a minutes box counts as one more hour.
    const auto pair = [start](QSpinBox *hours, QSpinBox *minutes) {
        auto *row = new QHBoxLayout;
        row->addWidget(hours);
        row->addWidget(new QLabel(QStringLiteral("hours"), start));
        row->addWidget(minutes);
        row->addWidget(new QLabel(QStringLiteral("minutes"), start));
        row->addStretch(1);
        return row;
    };
    spnHours = KESTRUM_UNITY_ID::spin(start, "spnHours", 100, 8);
    spnMinutes = KESTRUM_UNITY_ID::spin(start, "spnMinutes", 60, 0);
    form->addRow(QStringLiteral("Please enter the Amount of hours they are expected to work per day"), pair(spnHours, spnMinutes));
    spnLunchHours = KESTRUM_UNITY_ID::spin(start, "spnLunchHours", 100, 0);
    spnLunchMinutes = KESTRUM_UNITY_ID::spin(start, "spnLunchMinutes", 60, 30);
    form->addRow(QStringLiteral("Please enter the length of the Main Lunch"), pair(spnLunchHours, spnLunchMinutes));
    // The boxes are added Sunday first, and answers() copies them by position into days[0] to
    // days[6]. Monday to Friday (1 to 5) start ticked.
    auto *daysRow = new QHBoxLayout;
    for (int d = 0; d < 7; ++d) {
        auto *tick = new QCheckBox(QString::fromLatin1(KESTRUM_UNITY_ID::shortDays[d]), start);
        tick->setObjectName(QStringLiteral("chk") + QString::fromLatin1(KESTRUM_UNITY_ID::shortDays[d]));
        tick->setChecked(d >= 1 && d <= 5);
        daysRow->addWidget(tick);
        chkDays << tick;
    }
    daysRow->addStretch(1);
    form->addRow(QStringLiteral("Please enter the days of work"), daysRow);
    pgcWizard->addTab(start, QStringLiteral("Start"));

    // Hours
    auto *hours = new QWidget(pgcWizard);
    auto *hoursLayout = new QVBoxLayout(hours);
    // The ten columns are day, week, start, three pairs of break start and end, and end. fillHours
    // and gridDays use these positions as plain numbers, so a column added or moved here must be
    // changed in both.
    grdHours = new QTableWidget(0, 10, hours);
    grdHours->setObjectName(QStringLiteral("grdHours"));
    grdHours->setHorizontalHeaderLabels({QStringLiteral("Day"), QStringLiteral("Week No"), QStringLiteral("Start"),
                                         QStringLiteral("Break 1 Start"), QStringLiteral("Break 1 End"), QStringLiteral("Break 2 Start"),
                                         QStringLiteral("Break 2 End"), QStringLiteral("Break 3 Start"), QStringLiteral("Break 3 End"),
                                         QStringLiteral("End")});
    grdHours->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdHours->verticalHeader()->hide();
    hoursLayout->addWidget(grdHours, 1);
    chkGroup = new QCheckBox(QStringLiteral("Do you wish for the system to automatically group breaks?"), hours);
    chkGroup->setObjectName(QStringLiteral("chkGroup"));
    chkGroup->setChecked(true);
    chkOverride = new QCheckBox(QStringLiteral("Do you wish to allow the template to override actual clockings?"), hours);
    chkOverride->setObjectName(QStringLiteral("chkOverride"));
    hoursLayout->addWidget(chkGroup);
    hoursLayout->addWidget(chkOverride);
    hoursLayout->addWidget(new QLabel(QStringLiteral("If there is at least one clocking in the day then a normal working day will be create."), hours));
    pgcWizard->addTab(hours, QStringLiteral("Hours"));

    // Breaks
    auto *breaksPage = new QWidget(pgcWizard);
    auto *breaksLayout = new QVBoxLayout(breaksPage);
    for (const QString &text :
         {QStringLiteral("There are 4 types of breaks in the system"),
          QStringLiteral("Automatic - The employee does not clock for the break but this break is automatically inserted instead"),
          QStringLiteral("Basic - The times of the break are unchange, if it a paid break, the break will be marked as paid hours."),
          QStringLiteral("Split - The break is divided into paid and unpaid time"),
          QStringLiteral("Stretched - The break is stretched to the  length of the break indicated")})
        breaksLayout->addWidget(new QLabel(text, breaksPage));
    grdBreaks = new QTableWidget(0, KESTRUM_UNITY_ID::bcNextDay + 1, breaksPage);
    grdBreaks->setObjectName(QStringLiteral("grdBreaks"));
    QStringList headers{QStringLiteral("Weekday"), QStringLiteral("Week No"), QStringLiteral("Start Time"), QStringLiteral("End Time"),
                        QStringLiteral("Paid"), QStringLiteral("Type"), QStringLiteral("Paid mins"), QStringLiteral("Length")};
    for (const char *d : KESTRUM_UNITY_ID::shortDays)
        headers << QString::fromLatin1(d);
    headers << QStringLiteral("Nextday");
    grdBreaks->setHorizontalHeaderLabels(headers);
    grdBreaks->verticalHeader()->hide();
    grdBreaks->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    breaksLayout->addWidget(grdBreaks, 1);
    pgcWizard->addTab(breaksPage, QStringLiteral("Breaks"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdBack = new QPushButton(QStringLiteral("Back"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdNext = new QPushButton(QStringLiteral("Next"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {cmdBack, cmdNext, cmdCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdBack, &QPushButton::clicked, this, &TfrmWizTemp::cmdBackClick);
    connect(cmdNext, &QPushButton::clicked, this, &TfrmWizTemp::cmdNextClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called once all three tabs and cmdBack exist, since it works on both.
    showPage(0);
}

// Hides the other tabs so the user cannot skip the checks by clicking on one. Hiding the current
// tab can make Qt select another, so the index is set after the loop.
void TfrmWizTemp::showPage(int page)
{
    for (int p = 0; p < pgcWizard->count(); ++p)
        pgcWizard->setTabVisible(p, p == page);
    pgcWizard->setCurrentIndex(page);
    cmdBack->setEnabled(page > 0);
}

// Reads the Start page afresh at each call. The result stays the same while a later page is shown,
// because Start is then hidden. Times become minutes: 09:30 gives 9 * 60 + 30 = 570, and the
// default lunch gives 30.
WizardAnswers TfrmWizTemp::answers() const
{
    WizardAnswers a;
    a.name = edtName->text().trimmed();
    a.weeks = spnWeeks->value();
    a.startDate = dtpStart->date();
    a.startMinutes = dtpStartTime->time().hour() * 60 + dtpStartTime->time().minute();
    a.workMinutes = spnHours->value() * 60 + spnMinutes->value();
    a.lunchMinutes = spnLunchHours->value() * 60 + spnLunchMinutes->value();
    for (int d = 0; d < 7; ++d)
        a.days[d] = chkDays.at(d)->isChecked();
    return a;
}

// Replaces all rows of the grid. Day and week identify the row and are fixed; the eight times can
// be edited as free text, which is why they are checked on Next.
void TfrmWizTemp::fillHours(const QList<WizardDayRow> &rows)
{
    grdHours->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const WizardDayRow &row = rows.at(r);
        grdHours->setItem(r, 0, KESTRUM_UNITY_ID::fixed(row.day));
        grdHours->setItem(r, 1, KESTRUM_UNITY_ID::fixed(QString::number(row.week)));
        const QStringList cells{row.start, row.breakStart[0], row.breakEnd[0], row.breakStart[1], row.breakEnd[1],
                                row.breakStart[2], row.breakEnd[2], row.end};
        // The eight texts go to columns 2 to 9, after day and week.
        for (int c = 0; c < cells.size(); ++c)
            grdHours->setItem(r, c + 2, new QTableWidgetItem(cells.at(c)));
    }
}

// Reads the grid back as text, without checking the times. A cell without an item counts as empty.
QList<WizardDayRow> TfrmWizTemp::gridDays() const
{
    QList<WizardDayRow> rows;
    const auto text = [this](int r, int c) { return grdHours->item(r, c) ? grdHours->item(r, c)->text() : QString(); };
    for (int r = 0; r < grdHours->rowCount(); ++r) {
        WizardDayRow row;
        row.day = text(r, 0);
        row.week = text(r, 1).toInt();
        // toInt() gives 0 for text that is no number, and week numbers start at 1.
        if (row.week < 1)
            row.week = 1;
        row.start = text(r, 2);
        // Break b has its start in column 3 + 2b and its end in 4 + 2b, so the third break (b = 2)
        // is read from columns 7 and 8.
        for (int b = 0; b < 3; ++b) {
            row.breakStart[b] = text(r, 3 + 2 * b);
            row.breakEnd[b] = text(r, 4 + 2 * b);
        }
        row.end = text(r, 9);
        rows << row;
    }
    return rows;
}

// Keeps the records in m_breaks and shows them one per row in the same order. gridBreaks matches
// row r with record r, so the grid must not be sorted or have rows taken out on their own.
void TfrmWizTemp::fillBreaks(const QList<WizardBreak> &breaks)
{
    using namespace KESTRUM_UNITY_ID;
    m_breaks = breaks;
    grdBreaks->setRowCount(int(breaks.size()));
    for (int r = 0; r < breaks.size(); ++r) {
        const WizardBreak &b = breaks.at(r);
        grdBreaks->setItem(r, bcWeekday, fixed(b.weekday));
        grdBreaks->setItem(r, bcWeek, fixed(QString::number(b.week)));
        grdBreaks->setItem(r, bcStart, fixed(hhmm(b.start)));
        grdBreaks->setItem(r, bcEnd, fixed(hhmm(b.end)));
        auto *paid = new QTableWidgetItem(QString());
        paid->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        paid->setCheckState(b.paid ? Qt::Checked : Qt::Unchecked);
        grdBreaks->setItem(r, bcPaid, paid);
        auto *type = new QComboBox(grdBreaks);
        type->addItems(breakTypes);
        type->setPlaceholderText(QStringLiteral("Basic"));
        // A type that is not in the list gives index -1, which shows the placeholder "Basic". This
        // must come after addItems, because a combo box selects its first item when it is filled.
        type->setCurrentIndex(int(breakTypes.indexOf(b.type)));
        grdBreaks->setCellWidget(r, bcType, type);
        auto *paidMins = new QSpinBox(grdBreaks);
        paidMins->setRange(0, 1440);
        paidMins->setValue(b.paidMinutes);
        grdBreaks->setCellWidget(r, bcPaidMins, paidMins);
        grdBreaks->setItem(r, bcLength, fixed(QString::number(b.length)));
        for (int d = 0; d < 7; ++d)
            grdBreaks->setItem(r, bcSun + d, fixed(b.days[d] ? QStringLiteral("Y") : QString()));
        grdBreaks->setItem(r, bcNextDay, fixed(b.nextDay ? QStringLiteral("Y") : QStringLiteral("N")));
    }
    // Grouped breaks show which weekdays they apply to in the seven day columns; ungrouped ones
    // show their single weekday instead.
    const bool grouping = chkGroup->isChecked();
    grdBreaks->setColumnHidden(bcWeekday, grouping);
    for (int d = 0; d < 7; ++d)
        grdBreaks->setColumnHidden(bcSun + d, !grouping);
}

// Starts from m_breaks and overwrites only what can be changed in the grid: paid, type and paid
// minutes. Times, length and days come from the records, so nothing has to be parsed back from the
// text shown.
QList<WizardBreak> TfrmWizTemp::gridBreaks() const
{
    using namespace KESTRUM_UNITY_ID;
    QList<WizardBreak> breaks = m_breaks;
    for (int r = 0; r < breaks.size() && r < grdBreaks->rowCount(); ++r) {
        breaks[r].paid = grdBreaks->item(r, bcPaid)->checkState() == Qt::Checked;
        // A row whose type was never chosen stays "Basic" (a stretched rule).
        if (auto *type = qobject_cast<QComboBox *>(grdBreaks->cellWidget(r, bcType)); type && type->currentIndex() >= 0)
            breaks[r].type = type->currentText();
        if (auto *paidMins = qobject_cast<QSpinBox *>(grdBreaks->cellWidget(r, bcPaidMins)))
            breaks[r].paidMinutes = paidMins->value();
    }
    return breaks;
}

void TfrmWizTemp::cmdBackClick()
{
    showPage(std::max(0, pgcWizard->currentIndex() - 1));
}

// Each page is checked before the next is filled, and a fault leaves the user where they are. An
// exception derived from std::exception, also from the final write, is shown as an error and keeps
// the wizard open with its entries.
void TfrmWizTemp::cmdNextClick()
{
    try {
        const int page = pgcWizard->currentIndex();
        if (page == 0) {
            const QString fault = CheckWizardStart(dmGlobal->dbsGlobalProd, answers(), m_startDay);
            if (!fault.isEmpty()) {
                // The field to correct is chosen by the words "start date" in the message: with
                // them the date gets the focus, otherwise the name. Rewording the messages of
                // CheckWizardStart can change where the cursor goes.
                dialogs::showInformation(fault);
                (fault.contains(QLatin1String("start date")) ? static_cast<QWidget *>(dtpStart) : static_cast<QWidget *>(edtName))->setFocus();
                return;
            }
            // The day rows are built anew from the answers each time, so going back to Start and
            // on again replaces times edited on Hours.
            fillHours(BuildWizardDays(answers()));
            showPage(1);
        } else if (page == 1) {
            QList<WizardDayRow> rows = gridDays();
            const QStringList faults = CheckWizardDays(rows);
            // The rows go back into the grid before any fault is shown, so the user sees them as
            // they stand after the check.
            fillHours(rows);
            if (!faults.isEmpty()) {
                dialogs::showInformation(faults.join(QLatin1Char('\n')));
                return;
            }
            // Passing Hours again rebuilds the breaks and drops the choices made on Breaks, since
            // the new rows need not match the old ones.
            fillBreaks(BuildWizardBreaks(rows, chkGroup->isChecked()));
            showPage(2);
        } else if (finish()) {
            accept();
        }
    } catch (const std::exception &e) {
        dialogs::showError(QString::fromUtf8(e.what()));
    }
}

// Returns true or throws; it has no quiet failure. The log dataset is tested first because it is
// dereferenced for the write below.
bool TfrmWizTemp::finish()
{
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    QList<WizardDayRow> rows = gridDays();
    // The faults are not looked at here: Breaks is reached only through Next on Hours, which stops
    // on any fault, and Hours cannot be edited while Breaks is shown.
    CheckWizardDays(rows);
    const QList<WizardBreak> breaks = gridBreaks();
    const WizardStaging staging = BuildWizardStaging(answers(), rows, breaks);
    // The write receives the same rows and breaks the staging was built from, and returns the name
    // of the cycle shown to the user.
    const QString cycle = WriteWizard(dmGlobal->dbsGlobalProd, *dmEmpCom->zqLogFile, answers(), staging, breaks, chkOverride->isChecked(),
                                      AutoBreakFileName(), objectName());
    dialogs::showInformation(QStringLiteral("Cycle Template ") + cycle + QStringLiteral(" has now been Created"));
    return true;
}
