/*
 * Asks for an absence, a recurrence pattern and a range, and saves one absence row for each
 * resulting occurrence. RunRecurringAbsence() opens a new row on the screen, lets TfrmGlbRecr edit
 * that same row, then takes the dialog's Result and fills and saves rows in turn behind a progress
 * window. In the dialog, pattern changes lead to alignStart(), which writes the start and end
 * dates back; m_aligning tells those writes from the user's edits. View and OK each build the
 * occurrences afresh from pattern(). TfrmGlbRecrPart asks whether a part day falls on the first or
 * last day.
 */
#include "fGlbRecr.h"

#include "Clock.h"
#include "DBCheckBox.h"
#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "UnityId.h"
#include "DBDateEdit.h"
#include "WidgetFactory.h"
#include "d_EmpHst.h"
#include "fEmpAbs.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/fHelp.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "uEmpAbs.h"
#include "uErrorText.h"
#include "uHolLibCalls.h"
#include "uLeave.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>
#include "WaitCursor.h"

namespace { namespace KESTRUM_UNITY_ID {

// The position plus one is the weekday number that pattern() hands on and sundayFirst() returns,
// so the list must start with Sunday.
const char *const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// pattern() casts the position in this list straight to WeekOrder, so the order here must follow
// that enumeration.
const char *const kOrders[] = {"First", "Second", "Third", "Fourth", "Last"};

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = widgets::make<QComboBox>(parent, name);
    box->addItems(items);
    // Wide enough for the widest item.
    box->setMinimumContentsLength(0);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QStringList weekdays()
{
    QStringList list;
    for (const char *day : kWeekdays)
        list << QLatin1String(day);
    return list;
}

QStringList orders()
{
    QStringList list;
    for (const char *order : kOrders)
        list << QLatin1String(order);
    return list;
}

// Month names stay English whatever the system language. The position plus one is the month
// number: index 0 is January, 1.
QStringList months()
{
    QStringList list;
    for (int m = 1; m <= 12; ++m)
        list << QLocale(QLocale::English).monthName(m);
    return list;
}

// The lower bound of 1 keeps a zero interval, day or occurrence count out of the pattern.
QSpinBox *spin(QWidget *parent, const char *name, int maximum)
{
    return widgets::spinBox(parent, name, 1, maximum, 1);
}

// Handed out as a plain QDateEdit: no data source is set, so the date lives in the control alone
// and reaches the pattern through pattern().
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = widgets::make<DBDateEdit>(parent, name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDate(wallclock::today());
    return edit;
}

// 1 = Sunday .. 7 = Saturday.
int sundayFirst(const QDate &date)
{
    // Qt counts Monday as 1 to Sunday as 7. Sunday gives 7 % 7 + 1 = 1, Monday 1 + 1 = 2 and
    // Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

// A field the query does not have reads as an empty string, so a caller cannot tell it from an
// empty value.
QString text(const Query &q, const char *field)
{
    const Field *f = q.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

QVariant value(const Query &q, const char *field)
{
    const Field *f = q.findField(QLatin1String(field));
    return f ? f->value() : QVariant();
}

// A field the query does not have is passed over without an error. The query must already be in
// insert or edit, which the callers see to.
void set(Query &q, const char *field, const QVariant &v)
{
    if (Field *f = q.findField(QLatin1String(field)))
        f->setValue(v);
}

// Judges the text, not a number made from it: "3" and " 3 " pass, while "1.5" and an empty text do
// not.
bool wholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} } // namespace KESTRUM_UNITY_ID

// --- TfrmGlbRecr --------------------------------------------------------------------------------

TfrmGlbRecr::TfrmGlbRecr(Query &absence, DataSource *source, const QDate &leaveYearEnd, QWidget *parent)
    : QDialog(parent)
    , m_absence(absence)
    , m_leaveYearEnd(leaveYearEnd)
{
    using namespace KESTRUM_UNITY_ID;
    setObjectName(QStringLiteral("frmGlbRecr"));
    setWindowTitle(QStringLiteral("Global Recurrence"));
    auto *outer = new QVBoxLayout(this);

    // The absence.
    auto [absenceBox, grid] = widgets::groupBox<QGridLayout>(this, "gbxAbsence", QStringLiteral("Absence"));
    int row = 0;
    edtCategory = new TExitNotifyDBEdit(absenceBox);
    edtCategory->setObjectName(QStringLiteral("edtCategory"));
    edtCategory->setDataSource(source);
    edtCategory->setDataField(QStringLiteral("ACategory"));
    // Runs the category's defaults first, since they may change DaysLost, and then shows that
    // value as the duration. The pick list calls this handler too.
    edtCategory->OnExitHandler = [this](QObject *) {
        if (OnCategoryChanged)
            OnCategoryChanged();
        // A null DaysLost leaves the typed duration alone. The text is written in the system
        // locale, the one cmdOKClick() reads it with, and setText() does not raise
        // editingFinished, so the value is not written back to the row from here.
        if (Field *f = m_absence.findField(QStringLiteral("DaysLost")); f && !f->isNull())
            edtDuration->setText(QLocale::system().toString(f->asFloat(), 'g', 15));
    };
    // The lists keep their own titles: a field number on the button would title them by its label.
    popCategory = NewPickListButton(absenceBox, "popCategory", QStringLiteral("Absence Category"), QStringLiteral("Absence Category List"));
    edtReason = widgets::make<DBEdit>(absenceBox, "edtReason");
    edtReason->setDataSource(source);
    edtReason->setDataField(QStringLiteral("AReason"));
    popReason = NewPickListButton(absenceBox, "popReason", QStringLiteral("Absence Reason"), QStringLiteral("Absence Reason List"));
    for (TKOPopUpList *pop : {popCategory, popReason}) {
        pop->setMaximumWidth(32);
        pop->OnClick = [this](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            // The row can be written in insert or edit alone; in another state the choice is
            // dropped.
            if (m_absence.state() != dsInsert && m_absence.state() != dsEdit)
                return;
            const bool category = sender == popCategory;
            set(m_absence, category ? "ACategory" : "AReason", sender->ValueOut);
            // Setting the field from code does not make the focus leave the edit, so the exit
            // handler is called by hand to apply the category's defaults.
            if (category)
                edtCategory->OnExitHandler(edtCategory);
        };
    }
    edtDuration = widgets::lineEdit(absenceBox, "edtDuration", QStringLiteral("1"));
    // A text that does not parse leaves DaysLost as it was. The dates are realigned either way,
    // because the end date depends on the duration.
    connect(edtDuration, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<double> d = ParseRecurrenceDuration(edtDuration->text()))
            set(m_absence, "DaysLost", *d);
        alignStart();
    });
    // The ticks are kept in the row as the texts True and False, and cmdOKClick() passes them on
    // as text.
    const auto tick = [&](const char *name, const char *field, const QString &caption) {
        auto *box = widgets::make<DBCheckBox>(absenceBox, name);
        box->setText(caption);
        box->setValueChecked(QStringLiteral("True"));
        box->setValueUnchecked(QStringLiteral("False"));
        box->setDataSource(source);
        box->setDataField(QLatin1String(field));
        return box;
    };
    chkIsLeave = tick("chkIsLeave", "IsAnnualLeave", QStringLiteral("Deduct from Leave Allowance"));
    chkService = tick("chkService", "LService", QStringLiteral("Deduct from Service Days"));
    edtOnCost = widgets::make<DBEdit>(absenceBox, "edtOnCost");
    edtOnCost->setDataSource(source);
    edtOnCost->setDataField(QStringLiteral("XOnCost"));
    edtAddCost = widgets::make<DBEdit>(absenceBox, "edtAddCost");
    edtAddCost->setDataSource(source);
    edtAddCost->setDataField(QStringLiteral("AdditionalCost"));
    widgets::addGridRow(grid, row, widgets::label(absenceBox, "lblCategory", QStringLiteral("Category")), edtCategory, popCategory);
    widgets::addGridRow(grid, row, widgets::label(absenceBox, "lblReason", QStringLiteral("Reason")), edtReason, popReason);
    widgets::addGridRow(grid, row, widgets::label(absenceBox, "lblDuration", QStringLiteral("Duration")), edtDuration);
    // The tick box spans the edit and button columns, which addGridRow() does not do, so it is
    // placed directly and the row number is moved on by hand.
    grid->addWidget(chkIsLeave, row, 1, 1, 2);
    ++row;
    grid->addWidget(chkService, row, 1, 1, 2);
    ++row;
    widgets::addGridRow(grid, row, widgets::label(absenceBox, "lblOnCost", QStringLiteral("% On Cost")), edtOnCost);
    widgets::addGridRow(grid, row, widgets::label(absenceBox, "lblAddCost", QStringLiteral("Additional Cost")), edtAddCost);
    grid->setColumnStretch(1, 1);
    outer->addWidget(absenceBox);

    // The pattern: its kind and the panel of that kind.
    auto [patternBox, patternRow] = widgets::groupBox<QHBoxLayout>(this, "gbxPattern", QStringLiteral("Recurrence pattern"));
    auto *kinds = new QVBoxLayout;
    rbDaily = widgets::make<QRadioButton>(patternBox, "rbDaily", QStringLiteral("Daily"));
    rbWeekly = widgets::make<QRadioButton>(patternBox, "rbWeekly", QStringLiteral("Weekly"));
    rbMonthly = widgets::make<QRadioButton>(patternBox, "rbMonthly", QStringLiteral("Monthly"));
    rbYearly = widgets::make<QRadioButton>(patternBox, "rbYearly", QStringLiteral("Yearly"));
    // A group of their own: the box also holds the panels' options, which a click on the
    // chosen kind would otherwise take for its partners and so leave no kind chosen.
    auto *kindGroup = new QButtonGroup(this);
    for (QRadioButton *b : {rbDaily, rbWeekly, rbMonthly, rbYearly}) {
        kindGroup->addButton(b);
        kinds->addWidget(b);
        // A change of kind raises toggled twice, once for the button that goes off and once for
        // the one that comes on. Acting on the second alone runs kindChanged() once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                kindChanged();
        });
    }
    kinds->addStretch(1);
    patternRow->addLayout(kinds);
    pnlPattern = widgets::make<QStackedWidget>(patternBox, "pnlPattern");
    patternRow->addWidget(pnlPattern, 1);

    // Pages are numbered in the order of these calls. Daily, weekly, monthly and yearly must stay
    // 0 to 3, because kindChanged() and the widget() calls below address them by number.
    const auto panel = [this](const char *name) {
        auto *page = new QWidget(pnlPattern);
        page->setObjectName(QLatin1String(name));
        pnlPattern->addWidget(page);
        return new QGridLayout(page);
    };
    const auto line = [](QGridLayout *g, int r, const QList<QWidget *> &items) {
        auto *h = new QHBoxLayout;
        for (QWidget *w : items)
            h->addWidget(w);
        h->addStretch(1);
        g->addLayout(h, r, 0);
    };
    // Selecting an option's number or choice selects the option.
    const auto selects = [this](QWidget *control, QRadioButton *option) {
        // setChecked() does not raise clicked, so the option buttons' own connection does not fire
        // here and alignStart() has to be called as well. Changing the month count of the "The"
        // line, for instance, selects "The" and then recomputes the dates with it.
        if (auto *s = qobject_cast<QSpinBox *>(control))
            connect(s, &QSpinBox::valueChanged, this, [this, option] { option->setChecked(true); alignStart(); });
        else if (auto *c = qobject_cast<QComboBox *>(control))
            connect(c, &QComboBox::currentIndexChanged, this, [this, option] { option->setChecked(true); alignStart(); });
    };

    QGridLayout *daily = panel("pnlDaily");
    QWidget *dp = pnlPattern->widget(0);
    rbDEvery = widgets::make<QRadioButton>(dp, "rbDEvery", QStringLiteral("Every"));
    speDEvery = spin(dp, "speDEvery", 1000);
    rbDWeekday = widgets::make<QRadioButton>(dp, "rbDWeekday", QStringLiteral("Every Weekday"));
    // The two options exclude each other because they share a page as parent, so they need no
    // button group.
    rbDEvery->setChecked(true);
    line(daily, 0, {rbDEvery, speDEvery, widgets::label(dp, "lblDays", QStringLiteral("Day(s)"))});
    line(daily, 1, {rbDWeekday});
    daily->setRowStretch(2, 1);
    selects(speDEvery, rbDEvery);

    QGridLayout *weekly = panel("pnlWeekly");
    QWidget *wp = pnlPattern->widget(1);
    speWEvery = spin(wp, "speWEvery", 1000);
    cboWDay = combo(wp, "cboWDay", weekdays());
    line(weekly, 0, {widgets::label(wp, "lblRecur", QStringLiteral("Recur every")), speWEvery,
                     widgets::label(wp, "lblWeeksOn", QStringLiteral("Week(s) On:")), cboWDay});
    weekly->setRowStretch(1, 1);
    // The weekly page has no options to choose between, so a new interval just realigns the dates.
    connect(speWEvery, &QSpinBox::valueChanged, this, [this] { alignStart(); });

    QGridLayout *monthly = panel("pnlMonthly");
    QWidget *mp = pnlPattern->widget(2);
    rbMDay = widgets::make<QRadioButton>(mp, "rbMDay", QStringLiteral("Day"));
    speMDay = spin(mp, "speMDay", 1000);
    speMEvery = spin(mp, "speMEvery", 1000);
    rbMThe = widgets::make<QRadioButton>(mp, "rbMThe", QStringLiteral("The"));
    cboMOrder = combo(mp, "cboMOrder", orders());
    cboMWeekday = combo(mp, "cboMWeekday", weekdays());
    // Each monthly option has an interval of its own; pattern() reads the one that belongs to the
    // checked option.
    speMEvery2 = spin(mp, "speMEvery2", 1000);
    rbMDay->setChecked(true);
    line(monthly, 0, {rbMDay, speMDay, widgets::label(mp, "lblOfEvery", QStringLiteral("of Every")), speMEvery,
                      widgets::label(mp, "lblMonths", QStringLiteral("Month(s)"))});
    line(monthly, 1, {rbMThe, cboMOrder, cboMWeekday, widgets::label(mp, "lblOfEvery2", QStringLiteral("of Every")), speMEvery2,
                      widgets::label(mp, "lblMonths2", QStringLiteral("Month(s)"))});
    monthly->setRowStretch(2, 1);
    selects(speMDay, rbMDay);
    selects(speMEvery, rbMDay);
    selects(cboMOrder, rbMThe);
    selects(cboMWeekday, rbMThe);
    selects(speMEvery2, rbMThe);

    QGridLayout *yearly = panel("pnlYearly");
    QWidget *yp = pnlPattern->widget(3);
    rbYEvery = widgets::make<QRadioButton>(yp, "rbYEvery", QStringLiteral("Every"));
    cboYMonth = combo(yp, "cboYMonth", months());
    // The day goes up to 31 whatever month is chosen. A day that the month lacks is answered by
    // the message in alignStart(), View or OK.
    speYDay = widgets::spinBox(yp, "speYDay", 1, 31, 1);
    rbYThe = widgets::make<QRadioButton>(yp, "rbYThe", QStringLiteral("The"));
    cboYOrder = combo(yp, "cboYOrder", orders());
    cboYWeekday = combo(yp, "cboYWeekday", weekdays());
    cboYMonth2 = combo(yp, "cboYMonth2", months());
    rbYEvery->setChecked(true);
    line(yearly, 0, {rbYEvery, cboYMonth, speYDay});
    line(yearly, 1, {rbYThe, cboYOrder, cboYWeekday, widgets::label(yp, "lblOf", QStringLiteral("of")), cboYMonth2});
    yearly->setRowStretch(2, 1);
    selects(cboYMonth, rbYEvery);
    selects(speYDay, rbYEvery);
    selects(cboYOrder, rbYThe);
    selects(cboYWeekday, rbYThe);
    selects(cboYMonth2, rbYThe);
    // Listens to clicked rather than toggled, so an option checked from code by its number or list
    // does not align the dates a second time.
    for (QRadioButton *b : {rbDEvery, rbDWeekday, rbMDay, rbMThe, rbYEvery, rbYThe})
        connect(b, &QRadioButton::clicked, this, [this] { alignStart(); });
    outer->addWidget(patternBox);

    // The range.
    auto [rangeBox, range] = widgets::groupBox<QGridLayout>(this, "gbxRange", QStringLiteral("Range of recurrence"));
    dtpStart = dateEdit(rangeBox, "dtpStart");
    rbEndAfter = widgets::make<QRadioButton>(rangeBox, "rbEndAfter", QStringLiteral("End After"));
    speOccurrences = spin(rangeBox, "speOccurrences", 1000);
    rbEndBy = widgets::make<QRadioButton>(rangeBox, "rbEndBy", QStringLiteral("End By"));
    dtpEndBy = dateEdit(rangeBox, "dtpEndBy");
    rbEndAfter->setChecked(true);
    range->addWidget(widgets::label(rangeBox, "lblStart", QStringLiteral("Start")), 0, 0);
    range->addWidget(dtpStart, 0, 1);
    range->addWidget(rbEndAfter, 0, 2);
    range->addWidget(speOccurrences, 0, 3);
    range->addWidget(widgets::label(rangeBox, "lblOccurrences", QStringLiteral("Occurrences")), 0, 4);
    range->addWidget(rbEndBy, 1, 2);
    range->addWidget(dtpEndBy, 1, 3, 1, 2);
    range->setColumnStretch(5, 1);
    // dateChanged is also raised when the dialog sets the date itself; startEdited() sorts those
    // out by m_aligning.
    connect(dtpStart, &QDateEdit::dateChanged, this, [this] { startEdited(); });
    // "End After" has to be checked before the call, because alignStart() does nothing while "End
    // By" is chosen.
    connect(speOccurrences, &QSpinBox::valueChanged, this, [this] {
        rbEndAfter->setChecked(true);
        alignStart();
    });
    // alignStart() writes the computed end into this control. Without the test that write would
    // switch the range to "End By" and stop further alignment.
    connect(dtpEndBy, &QDateEdit::dateChanged, this, [this] {
        if (!m_aligning)
            rbEndBy->setChecked(true);
    });
    // Coming back from "End By" recomputes the end date from the number of occurrences. "End By"
    // needs no such handler, as its date is the user's own.
    connect(rbEndAfter, &QRadioButton::clicked, this, [this] { alignStart(); });
    outer->addWidget(rangeBox);

    // The occurrences, shown by "View".
    lvwOccurrences = widgets::make<QTreeWidget>(this, "lvwOccurrences");
    lvwOccurrences->setHeaderLabels({QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Comment")});
    lvwOccurrences->setRootIsDecorated(false);
    lvwOccurrences->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvwOccurrences->setMinimumHeight(100);
    lvwOccurrences->hide();
    outer->addWidget(lvwOccurrences, 1);

    auto *buttons = new QHBoxLayout;
    cmdView = widgets::pushButton(this, "cmdView", QStringLiteral("View"));
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdView);
    buttons->addWidget(cmdHelp);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmGlbRecr::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdView, &QPushButton::clicked, this, &TfrmGlbRecr::cmdViewClick);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    InstallFormHelp(this);

    // Weekly on today's weekday.
    cboWDay->setCurrentIndex(sundayFirst(wallclock::today()) - 1);
    // Connected after the preset above, so that setting today's weekday does not start an
    // alignment before a kind is chosen.
    connect(cboWDay, &QComboBox::currentIndexChanged, this, [this] { weekdayChosen(); });
    // The controls that pattern() reads exist by now. This must stay behind their creation, since
    // checking the button already runs kindChanged() and with it the first alignment.
    rbWeekly->setChecked(true);
    kindChanged();
    // Matches the "1" shown in the duration box. The row must therefore be in insert or edit
    // before the dialog is built, which RunRecurringAbsence() checks.
    if (Field *f = m_absence.findField(QStringLiteral("DaysLost")))
        f->setAsFloat(1);
    registerPickButtons();
}

void TfrmGlbRecr::registerPickButtons()
{
    // With CheckFormPopups on, the pick-list buttons keep their rows in TCmpPick.
    const QString global = GlobalIniFileName();
    // The default of false means that a missing setting skips the registration, as does a missing
    // global ini file.
    if (global.isEmpty() || !IniFile(global).readBool(QStringLiteral("General"), QStringLiteral("CheckFormPopups"), false))
        return;
    try {
        RegisterPickButtons(RequireSystemDatabase(QStringLiteral("Vezoza-VU")), windowTitle(), objectName(),
                            {{popCategory->objectName(), QStringLiteral("307"), popCategory->Table},
                             {popReason->objectName(), QStringLiteral("308"), popReason->Table}});
    } catch (const DbError &) {
        // The lists work without their registration.
    }
}

// Takes a snapshot of the controls without checking or aligning it; callers pass it through
// AlignedStart() before they build dates. "The Second Tuesday of Every 3 Month(s)" gives byDay
// false, order 1, weekday 3 and everyMonths 3.
RecurrencePattern TfrmGlbRecr::pattern() const
{
    RecurrencePattern p;
    p.kind = rbDaily->isChecked() ? RecurrenceKind::Daily
             : rbWeekly->isChecked() ? RecurrenceKind::Weekly
             : rbMonthly->isChecked() ? RecurrenceKind::Monthly
                                      : RecurrenceKind::Yearly;
    // These three are read whatever the kind, whereas the fields below depend on it.
    p.everyWeekday = rbDWeekday->isChecked();
    p.everyDays = speDEvery->value();
    p.everyWeeks = speWEvery->value();
    if (p.kind == RecurrenceKind::Monthly) {
        p.byDay = rbMDay->isChecked();
        p.day = speMDay->value();
        p.everyMonths = p.byDay ? speMEvery->value() : speMEvery2->value();
        p.order = WeekOrder(cboMOrder->currentIndex());
        p.weekday = cboMWeekday->currentIndex() + 1;
    } else if (p.kind == RecurrenceKind::Yearly) {
        // "Every" on the yearly page stands for a fixed day and month, so it plays the part that
        // "Day" has on the monthly page.
        p.byDay = rbYEvery->isChecked();
        p.day = speYDay->value();
        // The month comes from the line of the checked option, since each line has its own month
        // list.
        p.month = p.byDay ? cboYMonth->currentIndex() + 1 : cboYMonth2->currentIndex() + 1;
        p.order = WeekOrder(cboYOrder->currentIndex());
        p.weekday = cboYWeekday->currentIndex() + 1;
    } else {
        // Daily patterns land here too and carry the weekly page's weekday along.
        p.weekday = cboWDay->currentIndex() + 1;
    }
    p.start = dtpStart->date();
    p.endAfter = rbEndAfter->isChecked();
    p.occurrences = speOccurrences->value();
    p.endBy = dtpEndBy->date();
    return p;
}

// Shows the page of the checked kind and works out its dates. Yearly is what remains when none of
// the other three is checked.
void TfrmGlbRecr::kindChanged()
{
    const int index = rbDaily->isChecked() ? 0 : rbWeekly->isChecked() ? 1 : rbMonthly->isChecked() ? 2 : 3;
    pnlPattern->setCurrentIndex(index);
    // A start set by hand counts for the kind it was set under. Forgetting it lets the weekly,
    // daily and monthly "The" patterns begin from today again.
    m_startChanged = false;
    // weekdayChosen() ends in alignStart() itself, so each branch aligns the dates.
    if (index == 1)
        weekdayChosen();
    else
        alignStart();
}

// Moves the start to the chosen weekday and then realigns. The result can lie before the base
// date, because the week is counted from its Sunday.
void TfrmGlbRecr::weekdayChosen()
{
    // The chosen weekday of the start's Sunday-to-Saturday week (today's while not set by hand).
    const QDate base = m_startChanged ? dtpStart->date() : wallclock::today();
    // With a Wednesday as base, sundayFirst() is 4, so the Sunday is 3 days back; choosing Friday,
    // index 5, then gives the date 2 days after the base.
    const QDate sunday = base.addDays(-(KESTRUM_UNITY_ID::sundayFirst(base) - 1));
    // Without the flag this write would pass through startEdited() and mark the start as set by
    // hand.
    m_aligning = true;
    dtpStart->setDate(sunday.addDays(cboWDay->currentIndex()));
    m_aligning = false;
    // The flag must be down again before this call, or alignStart() would return at once.
    alignStart();
}

// Handles a start date the user has changed; dates written by weekdayChosen() or alignStart() are
// turned away by the flag.
void TfrmGlbRecr::startEdited()
{
    if (m_aligning)
        return;
    // Must be set before the weekday list is touched. The list's change runs weekdayChosen(),
    // which then counts from the edited date and lands on that same date; with the mark unset it
    // would count from today and overwrite the edit.
    m_startChanged = true;
    if (rbWeekly->isChecked()) {
        m_aligning = true;
        cboWDay->setCurrentIndex(KESTRUM_UNITY_ID::sundayFirst(dtpStart->date()) - 1);
        m_aligning = false;
    }
    alignStart();
}

// Moves the start to the first date that fits the pattern and shows the end that follows from the
// occurrences and the duration. With "End By" chosen it leaves both dates alone, and the alignment
// then happens on a copy in View and OK.
void TfrmGlbRecr::alignStart()
{
    if (m_aligning || !rbEndAfter->isChecked())
        return;
    m_aligning = true;
    RecurrencePattern p = pattern();
    // The start control holds the result of the last alignment. Beginning from today again keeps
    // successive changes, such as First to Third to Second, from building on each other's dates.
    // The other kinds go on from the date shown.
    if (!m_startChanged && (p.kind == RecurrenceKind::Daily || (p.kind == RecurrenceKind::Monthly && !p.byDay)))
        p.start = wallclock::today();
    try {
        p.start = AlignedStart(p);
        dtpStart->setDate(p.start);
        // A duration that cannot be read counts as 1 here, so the dates stay up to date while the
        // text is unfinished; OK is where it is refused.
        const double duration = ParseRecurrenceDuration(edtDuration->text()).value_or(1);
        dtpEndBy->setDate(RecurrenceEndDate(p, RecurrenceDays(duration, HoursPerDay)));
    } catch (const std::invalid_argument &error) {
        // A day the month does not have: the start stays.
        dialogs::showMessage(QString::fromUtf8(error.what()));
    }
    // Reached after a refused pattern too. Left up, the flag would make startEdited() ignore the
    // user's next changes to the start.
    m_aligning = false;
}

void TfrmGlbRecr::fillList(const QList<Occurrence> &occurrences)
{
    lvwOccurrences->clear();
    for (const Occurrence &o : occurrences)
        lvwOccurrences->addTopLevelItem(new QTreeWidgetItem(
            QStringList{o.start.toString(QStringLiteral("dd/MM/yyyy")), o.end.toString(QStringLiteral("dd/MM/yyyy")), o.comment}));
}

// Switches the list on and off. The list is a snapshot: later changes to the pattern show up after
// it is hidden and viewed again.
void TfrmGlbRecr::cmdViewClick()
{
    if (m_viewing) {
        lvwOccurrences->hide();
        cmdView->setText(QStringLiteral("View"));
        m_viewing = false;
        adjustSize();
        return;
    }
    const double duration = ParseRecurrenceDuration(edtDuration->text()).value_or(1);
    try {
        RecurrencePattern p = pattern();
        // The start is aligned in the copy alone, so the date control does not move. This is
        // needed with "End By", where alignStart() has not done it.
        p.start = AlignedStart(p);
        fillList(BuildOccurrences(p, RecurrenceDays(duration, HoursPerDay), m_leaveYearEnd));
    } catch (const std::invalid_argument &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
        // Leaves m_viewing false and the button on "View", so the next click tries again.
        return;
    }
    lvwOccurrences->show();
    cmdView->setText(QStringLiteral("Unview"));
    m_viewing = true;
}

// Checks in the order duration, whole days, category, pattern, and returns at the first refusal
// with the dialog still open. Result is filled after the last check, and the part-day question
// comes late so that it is not asked for input that would be refused anyway.
void TfrmGlbRecr::cmdOKClick()
{
    using namespace KESTRUM_UNITY_ID;
    const QString durationText = edtDuration->text().trimmed();
    bool readable = false;
    const double typed = QLocale::system().toDouble(durationText, &readable);
    // An empty, zero or negative duration gets the "blank" message. A text that is no number at
    // all, such as "abc", passes this test and is refused below with message 902.
    if (durationText.isEmpty() || (readable && typed <= 0) || durationText == QLatin1String("0")) {
        dialogs::showMessage(QStringLiteral("Duration may not be blank - please enter it"));
        edtDuration->setFocus();
        return;
    }
    const std::optional<double> duration = ParseRecurrenceDuration(durationText);
    if (!duration) {
        dialogs::showMessage(MessageHeading(902) + MessageLineBreak() + MessageText(902));
        edtDuration->setFocus();
        return;
    }
    // Without part days each occurrence takes whole days: a part day is refused, not rounded up.
    if (!PartDaysAllowed) {
        // WholeDaysOnlyRefusal() answers with the message to show; an empty answer means the
        // duration may stand.
        if (const QString refusal = WholeDaysOnlyRefusal(*duration, HoursPerDay); !refusal.isEmpty()) {
            dialogs::showMessage(refusal);
            edtDuration->setFocus();
            return;
        }
    }
    // What was typed in the row's edits reaches the row.
    for (QWidget *w : {static_cast<QWidget *>(edtCategory), static_cast<QWidget *>(edtReason), static_cast<QWidget *>(edtOnCost),
                       static_cast<QWidget *>(edtAddCost)})
        if (auto *edit = dynamic_cast<DBEdit *>(w))
            edit->updateRecord();
    // Reads the row, not the edit, and so has to follow the updateRecord() calls. A category of
    // spaces counts as empty.
    if (text(m_absence, "ACategory").trimmed().isEmpty()) {
        dialogs::showMessage(MessageText(181));
        edtCategory->setFocus();
        return;
    }
    RecurrencePattern p = pattern();
    QList<Occurrence> occurrences;
    try {
        // Aligned here as well, because the start shown may be unaligned when "End By" is chosen.
        p.start = AlignedStart(p);
        occurrences = BuildOccurrences(p, RecurrenceDays(*duration, HoursPerDay), m_leaveYearEnd);
    } catch (const std::invalid_argument &error) {
        dialogs::showMessage(QString::fromUtf8(error.what()));
        return;
    }
    Result = {};
    // HoursPerDay above zero marks an hours scheme. At 7.5 hours a day, 15 hours make 2 days and
    // no part day, while 10 hours make about 1.33 and so leave one. The tolerance of 1e-9 keeps a
    // rounding remainder of the division from passing for a part day. Without hours, the typed
    // text itself must be a whole number.
    const double days = RecurrenceDays(*duration, HoursPerDay);
    // A part day is part of a day: in an hours scheme, hours that do not make whole days.
    Result.partDay = PartDaysAllowed && (HoursPerDay > 0 ? std::abs(days - std::round(days)) > 1e-9 : !wholeNumber(durationText));
    // With no occurrence there is no day to ask about, so the question is left out.
    if (Result.partDay && !occurrences.isEmpty()) {
        const QDate start = KESTRUM_UNITY_ID::value(m_absence, "StartDate").toDate();
        const QDate end = KESTRUM_UNITY_ID::value(m_absence, "EndDate").toDate();
        // A handler set in AskFirstDayIsPart answers in place of the dialog.
        if (AskFirstDayIsPart) {
            Result.firstDayIsPart = AskFirstDayIsPart(start, end);
        } else {
            TfrmGlbRecrPart part(start, end, this);
            // The return value of exec() is not consulted: however the question is closed, the
            // marked option counts, and that is First Day until changed.
            part.exec();
            Result.firstDayIsPart = part.FirstDay();
        }
    }
    set(m_absence, "DaysLost", *duration);
    // The values are copied out of the row because the run saves this row and then adds new ones;
    // RunRecurringAbsence() writes the copies into each of them.
    Result.category = text(m_absence, "ACategory");
    Result.reason = text(m_absence, "AReason");
    Result.durationText = durationText;
    Result.duration = *duration;
    Result.days = days;
    Result.pay = value(m_absence, "NPay");
    Result.annualLeave = text(m_absence, "IsAnnualLeave");
    Result.service = text(m_absence, "LService");
    Result.onCost = value(m_absence, "XOnCost");
    Result.additionalCost = value(m_absence, "AdditionalCost");
    Result.occurrences = occurrences;
    fillList(occurrences);
    accept();
}

// --- TfrmGlbRecrPart ----------------------------------------------------------------------------

TfrmGlbRecrPart::TfrmGlbRecrPart(const QDate &start, const QDate &end, QWidget *parent)
    : QDialog(parent)
{
    // Offers OK but no Cancel, since the caller needs an answer; it reads FirstDay() once exec()
    // has returned.
    setObjectName(QStringLiteral("frmGlbRecrPart"));
    setWindowTitle(QStringLiteral("Recurring Absence Part Day"));
    auto *layout = new QVBoxLayout(this);
    const QString format = QStringLiteral("dd/MM/yyyy");
    // Messages 884, 885 and 886 form one sentence around the two dates, so their texts have to be
    // changed together.
    lblText = widgets::label(this, "lblText",
                             MessageText(884) + QLatin1Char(' ') + start.toString(format) + QLatin1Char(' ') + MessageText(885)
                                 + QLatin1Char(' ') + end.toString(format) + QLatin1Char(' ') + MessageText(886));
    lblText->setWordWrap(true);
    layout->addWidget(lblText);
    auto [group, options] = widgets::groupBox<QVBoxLayout>(this, "rgpPartDay", QStringLiteral("Part day"));
    rbFirst = widgets::make<QRadioButton>(group, "rbFirst", QStringLiteral("First Day"));
    rbLast = widgets::make<QRadioButton>(group, "rbLast", QStringLiteral("Last Day"));
    rbFirst->setChecked(true);
    options->addWidget(rbFirst);
    options->addWidget(rbLast);
    layout->addWidget(group);
    auto *ok = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(360, sizeHint().height());
}

// False means the last day, the other option of the pair.
bool TfrmGlbRecrPart::FirstDay() const
{
    return rbFirst->isChecked();
}

// --- TfrmGlbCalcProgress ------------------------------------------------------------------------

TfrmGlbCalcProgress::TfrmGlbCalcProgress(int count, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGlbCalcProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    auto *layout = new QVBoxLayout(this);
    lblWait = widgets::label(this, "lblWait", QStringLiteral("Please wait ..."));
    pbrProgress = widgets::make<QProgressBar>(this, "pbrProgress");
    // A range of 0 to 0 would turn the bar into Qt's endless busy display, so an empty run still
    // gets a maximum of 1.
    pbrProgress->setRange(0, qMax(1, count));
    pbrProgress->setValue(0);
    layout->addWidget(lblWait);
    layout->addWidget(pbrProgress);
    resize(320, sizeHint().height());
}

// Called before an occurrence is saved, not after: with 4 occurrences the bar shows 1 during the
// first save and is full during the last.
void TfrmGlbCalcProgress::step()
{
    pbrProgress->setValue(pbrProgress->value() + 1);
}

// --- The "&Recur" command -----------------------------------------------------------------------

void RunRecurringAbsence(TfrmEmpAbs &screen)
{
    using namespace KESTRUM_UNITY_ID;
    TEmpAbsRules &rules = screen.rules();
    // Leaves before the screen or the rules are changed, so there is nothing to put back yet.
    if (!rules.CheckEmployeeScheme())
        return;
    Query &abs = dmEmpHst->qryEmpAbs;
    // The category's defaults run from the dialog while the run lasts, not from the screen's edit.
    const auto categoryExit = screen.edtCategory->OnExitHandler;
    screen.edtCategory->OnExitHandler = nullptr;
    rules.RecurMode = true;
    rules.YearEndSplit = false;
    // Puts the screen back on each way out below, the early returns and an exception included. A
    // new return needs no clean-up of its own for these two settings.
    struct Restore
    {
        TfrmEmpAbs &screen;
        std::function<void(QObject *)> handler;
        ~Restore()
        {
            screen.rules().RecurMode = false;
            screen.edtCategory->OnExitHandler = handler;
        }
    } restore{screen, categoryExit};
    WaitCursor arrow(Qt::ArrowCursor);

    screen.cmdAddClick();
    // The screen may decline to add a row. The dialog's constructor writes to the row, so it must
    // not be built without an open insert.
    if (abs.state() != dsInsert)
        return;
    TfrmGlbRecr dialog(abs, screen.dsEmpAbs, rules.LeaveYearEnd, &screen);
    dialog.PartDaysAllowed = GetAbsencePartDay();
    // Compared without regard to case or surrounding spaces, so "Hours " counts as an hours
    // scheme.
    const bool hoursScheme = rules.SchemeUnits.trimmed().compare(QLatin1String("HOURS"), Qt::CaseInsensitive) == 0;
    const double weekly = rules.WeeklyHours();
    // A week of 37.5 hours gives 7.5 hours a day over five days, or about 5.36 over seven when
    // weekends count. In other schemes HoursPerDay is left as the dialog has it.
    if (hoursScheme)
        dialog.HoursPerDay = weekly / (rules.IncludeWeekends ? 7.0 : 5.0);
    // Stands in for the screen's own exit handler, which is switched off above, so that the
    // category's defaults still reach the shared row.
    dialog.OnCategoryChanged = [&rules] { rules.CategoryStep(false); };
    if (dialog.exec() != QDialog::Accepted) {
        // The row was opened for the dialog, so a cancelled dialog has to discard it.
        screen.cmdCancelClick();
        return;
    }
    // A copy of the dialog's result; occurrences below refers into it, so values has to live as
    // long as the loop and the final message.
    const RecurringAbsence values = dialog.Result;
    const QList<Occurrence> &occurrences = values.occurrences;
    TfrmGlbCalcProgress progress(int(occurrences.size()), &screen);
    WaitCursor wait;
    int written = 0;
    QString error;
    try {
        for (int i = 0; i < occurrences.size(); ++i) {
            const Occurrence &o = occurrences.at(i);
            progress.show();
            progress.step();
            // The loop does not return to the event loop, so the progress window is painted from
            // here.
            QApplication::processEvents();
            // The first pass uses the row opened before the dialog. Later passes find it saved and
            // add a new one.
            if (abs.state() != dsInsert)
                screen.cmdAddClick();
            // Ends the run without an error text; the count of written rows still falls short, so
            // the message below appears.
            if (abs.state() != dsInsert)
                break;
            double days = WorkingDaysBetween(rules.IncludeWeekends, rules.IncludeExceptions, o.start, o.end);
            // A part day counts as its part, its hours with it.
            if (values.partDay)
                days = PartDayOccurrenceDays(days, values.days, o, values.firstDayIsPart);
            // In an hours scheme NDays takes the days and DaysLost the figures' duration; in other
            // schemes both take that duration.
            const OccurrenceFigures figures = OccurrenceFiguresOf(days, weekly, hoursScheme, rules.IncludeWeekends);
            set(abs, "StartDate", QDateTime(o.start, QTime(0, 0)));
            set(abs, "EndDate", QDateTime(o.end, QTime(0, 0)));
            set(abs, "NDays", hoursScheme ? days : figures.duration);
            set(abs, "NHours", figures.hours);
            set(abs, "NPay", values.pay);
            set(abs, "ACategory", values.category);
            set(abs, "AReason", values.reason);
            set(abs, "IsAnnualLeave", values.annualLeave);
            set(abs, "LService", values.service);
            set(abs, "DaysLost", figures.duration);
            set(abs, "XOnCost", values.onCost);
            set(abs, "AdditionalCost", values.additionalCost);
            // The cost column is optional. Each occurrence is costed by its own start date, so one
            // run can give different costs for equal durations.
            if (abs.findField(QStringLiteral("NCost")))
                set(abs, "NCost", CostOfDuration(*abs.database(), rules.StaffNo(), o.start, QString::number(figures.duration),
                                                 rules.SchemeUnits));
            // Both must be in place before cmdSaveClick(), as the save is given no part-day
            // arguments of its own.
            rules.PartDay = values.partDay;
            rules.FirstDayIsPart = values.firstDayIsPart;
            screen.cmdSaveClick();
            // cmdSaveClick() returns nothing, so the outcome is asked for separately. A refusal
            // ends the run rather than skipping to the next occurrence.
            if (!screen.LastSaveDone()) {
                error = QStringLiteral("The save was refused.");
                break;
            }
            // Counts saves without a gap, so it is also the index of the occurrence that failed:
            // if the fourth of ten fails, written is 3 and occurrences.at(3) is the one to name.
            ++written;
        }
    } catch (const std::exception &e) {
        // The try encloses the whole loop, so an exception ends the run but still passes through
        // the clean-up and the message below.
        error = ErrorText(e);
    }
    // The busy cursor goes before the message box can appear, not at the end of the function.
    wait.restore();
    progress.hide();
    // A row left open (no occurrence, or the one that failed) is discarded.
    if (abs.state() == dsInsert || abs.state() == dsEdit)
        screen.cmdCancelClick();
    if (written < occurrences.size())
        // The occurrences already written stay; the one that failed is named.
        dialogs::showMessage(RecurrenceRunError(occurrences, written, error));
    // Reopening reads the rows again after the run, also when it stopped early, and the totals are
    // updated after that.
    abs.close();
    abs.open();
    screen.wpUpdateTotals();
}
