/*
 * Lets the user browse, add, copy and delete work templates and edit the days of their weeks. The
 * current row of qryCmpWork decides what is shown: currentName() reads it, RefreshWeek() rebuilds
 * the week list from it, and the commands pass that name to helpers that work on the global
 * production database. A new template's week rows are therefore written before its own record is
 * saved. m_newTemplate and m_deletingTemplate carry a name from the add or delete click to the
 * cancel or save that must deal with those rows.
 */
#include "fCmpWork.h"

#include "fBreaks.h"
#include "fEmpDay.h"
#include "fOvertime.h"
#include "fWizTemp.h"
#include "fCodePickers.h"
#include "forms/fAbsDialogs.h"
#include "forms/fAddAll.h"

#include "DBEdit.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "IniFile.h"
#include "logfile.h"
#include "uDayEvents.h"
#include "uSettings.h"
#include "uDateText.h"
#include "uGridColumns.h"
#include "uMessages.h"
#include "uWorkTemplates.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

Database &prod()
{
    return dmGlobal->dbsGlobalProd;
}

void say(const QString &text)
{
    dialogs::showInformation(text);
}

// Reopens the template list and moves to the name.
void reopenTemplates(const QString &name)
{
    // CopyWorkTemplate() is given the database and not this query, so the query is closed and
    // opened to read its rows again. With an empty name the cursor stays where open() leaves it.
    Query &work = dmGlobal->qryCmpWork;
    work.close();
    work.open();
    if (!name.isEmpty())
        work.locate(QStringLiteral("ATEMPLATE"), name);
}

} } // namespace KESTRUM_UNITY_ID


// The order matters: the bound controls are made and the query is put into DataSets before
// createForm() runs, and the record signals are connected after it. RefreshWeek() uses lstWeek,
// lblTotal and both menu actions, so these must exist before a signal can reach it.
TfrmCmpWork::TfrmCmpWork(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmCmpWork"));
    setWindowTitle(QStringLiteral("Work Template"));
    DataSource *ds = &dmGlobal->dsCmpWor;

    auto *layout = new QVBoxLayout(tbsEdit);
    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("Template Name"), tbsEdit);
    edtTemplate = makeDataControl<DBEdit>(tbsEdit, "edtTemplate", ds, "ATEMPLATE", 0);
    edtTemplate->setReadOnly(true);
    nameLabel->setBuddy(edtTemplate);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edtTemplate, 1);
    layout->addLayout(nameRow);
    auto *pages = new QTabWidget(tbsEdit);
    pages->setObjectName(QStringLiteral("pgcTime"));
    auto *time = new QWidget(pages);
    time->setObjectName(QStringLiteral("tbsTime"));
    auto *timeLayout = new QVBoxLayout(time);
    timeLayout->addWidget(new QLabel(QStringLiteral("Week Time Details:"), time));
    lstWeek = new QTreeWidget(time);
    lstWeek->setObjectName(QStringLiteral("lstWeek"));
    lstWeek->setRootIsDecorated(false);
    lstWeek->setHeaderLabels({QStringLiteral("Day"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Duration")});
    lstWeek->header()->setSectionResizeMode(QHeaderView::Stretch);
    timeLayout->addWidget(lstWeek, 1);
    // The list's pop-up menu, usable while a template is added or edited.
    lstWeek->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuCopyDay = new QAction(QStringLiteral("Copy Day"), lstWeek);
    mnuCopyDay->setObjectName(QStringLiteral("mnuCopyDay"));
    mnuDeleteDay = new QAction(QStringLiteral("Delete Day"), lstWeek);
    mnuDeleteDay->setObjectName(QStringLiteral("mnuDeleteDay"));
    lstWeek->addAction(mnuCopyDay);
    lstWeek->addAction(mnuDeleteDay);
    connect(mnuCopyDay, &QAction::triggered, this, [this] { runCommand([this] { cmdCopyDayClick(); }); });
    connect(mnuDeleteDay, &QAction::triggered, this, [this] { runCommand([this] { mnuDeleteDayClick(); }); });
    lblTotal = new QLabel(time);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    timeLayout->addWidget(lblTotal);
    timeLayout->addWidget(new QLabel(QStringLiteral("Please Select the Day you wish to Edit:"), time));
    auto *dayRow = new QHBoxLayout;
    const char *days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const char *names[] = {"cmdMon", "cmdTue", "cmdWed", "cmdThursday", "cmdFri", "cmdSaturday", "cmdSunday"};
    // Both arrays are read by the same index, so they need seven entries in the same order. For d
    // = 2 the button is cmdWed, shows Wednesday and passes WEDNESDAY.
    for (int d = 0; d < 7; ++d) {
        auto *b = new QPushButton(QString::fromLatin1(days[d]), time);
        b->setObjectName(QString::fromLatin1(names[d]));
        SetTag(b, 12);
        const QString day = QString::fromLatin1(days[d]).toUpper();
        connect(b, &QPushButton::clicked, this, [this, day] { runCommand([this, day] { cmdDayClick(day); }); });
        dayRow->addWidget(b);
        cmdDays << b;
    }
    timeLayout->addLayout(dayRow);
    pages->addTab(time, QStringLiteral("Time"));
    layout->addWidget(pages, 1);

    // The page's own tool buttons, on a row of their own under the common ones: on one row
    // they made the screen wider than the main window at its first size on a 1024x768 screen.
    auto *ownBar = new QWidget(this);
    ownBar->setObjectName(QStringLiteral("pnlTemplateButtons"));
    auto *ownLayout = new QHBoxLayout(ownBar);
    ownLayout->setContentsMargins(0, 0, 0, 0);
    ownLayout->setSpacing(2);
    // The local variable named layout hides the member function here, so the call is qualified.
    // The new row goes just below pnlButtons: with that bar at index 1 it is inserted at 2, and
    // without a bar it goes to the top.
    if (auto *screenLayout = qobject_cast<QBoxLayout *>(QWidget::layout())) {
        auto *bar = findChild<QWidget *>(QStringLiteral("pnlButtons"));
        screenLayout->insertWidget(bar ? screenLayout->indexOf(bar) + 1 : 0, ownBar);
    }
    // This helper refers to locals of the constructor and is used only inside it. The click
    // handler lives on after the constructor, so it copies the member pointer instead of referring
    // to it.
    const auto tool = [&](const char *name, const QString &text, const QString &hint, int tag, void (TfrmCmpWork::*handler)()) {
        auto *b = new QToolButton(ownBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        SetTag(b, tag);
        ownLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
        return b;
    };
    cmdCopy = tool("cmdCopy", QStringLiteral("Copy"), QStringLiteral("Copy template"), 50, &TfrmCmpWork::cmdCopyClick);
    cmdAutoBreak = tool("cmdAutoBreak", QStringLiteral("Auto Breaks"), QStringLiteral("Automatic Break Insertion"), 50,
                        &TfrmCmpWork::cmdAutoBreakClick);
    cmdWizard = tool("cmdWizard", QStringLiteral("Wizard"), QStringLiteral("Template Wizard"), 0, &TfrmCmpWork::cmdWizardClick);
    cmdCrtCycle = tool("cmdCrtCycle", QStringLiteral("Crt Cycle"), QStringLiteral("Create Work Cycle for this Work Template"), 50,
                       &TfrmCmpWork::cmdCrtCycleClick);
    cmdOvertime = tool("cmdOvertime", QStringLiteral("Overtime Schemes"), QStringLiteral("The overtime schemes of the templates"), 0,
                       &TfrmCmpWork::cmdOvertimeClick);
    cmdAddAllowance = tool("cmdAddAllowance", QStringLiteral("Add New Allowance"), QStringLiteral("Add New Allowance"), 50,
                           &TfrmCmpWork::cmdAddAllowanceClick);
    ownLayout->addStretch();

    DBNavigator->setDataSource(ds);
    if (dmEmpCom && dmEmpCom->zqLogFile) {
        AttachChangeLog(dmGlobal->qryCmpWork, *dmEmpCom->zqLogFile);
        AttachChangeLog(dmGlobal->qryCmpWeek, *dmEmpCom->zqLogFile);
    }
    DataSets << &dmGlobal->qryCmpWork;
    createForm();
    Label2->setText(QStringLiteral("Work Template"));
    if (dmGlobal->qryCmpWork.active())
        ShowGridColumns(dmGlobal->qryCmpWork, {{QStringLiteral("ATEMPLATE"), QStringLiteral("Template")}});
    // Moving to another template changes the rows to list, while a change of state decides whether
    // the two menu actions are usable, so both signals lead to the refresh.
    connect(ds, &DataSource::dataChanged, this, [this] { RefreshWeek(); });
    connect(ds, &DataSource::stateChanged, this, [this] { RefreshWeek(); });
    RefreshWeek();
}

QString TfrmCmpWork::currentName() const
{
    // An empty string stands for a closed query or an empty list. The day, copy, cycle and
    // allowance commands test for it and stop before they call a helper.
    const Query &work = dmGlobal->qryCmpWork;
    return work.active() && !work.isEmpty() ? work.fieldByName(QStringLiteral("ATEMPLATE")).asString() : QString();
}

void TfrmCmpWork::FormShow()
{
    TfrmBaseCompany::FormShow();
    pgcDetails->setCurrentWidget(tbsEdit);
    RefreshWeek();
}

void TfrmCmpWork::RefreshWeek()
{
    // Clearing also drops the current item, so the day selected before is not kept through a
    // refresh.
    lstWeek->clear();
    // The sum is kept in minutes and turned into clock text once at the end: five lines of 480
    // minutes give 2400. Without a current template the list stays empty and the total is 0.
    int total = 0;
    const QString name = currentName();
    if (!name.isEmpty()) {
        for (const WeekLine &line : TemplateWeekLines(KESTRUM_UNITY_ID::prod(), name)) {
            lstWeek->addTopLevelItem(new QTreeWidgetItem({line.day, line.start, line.end, MinutesToClock(line.minutes)}));
            total += line.minutes;
        }
    }
    lblTotal->setText(QStringLiteral("Total Work Time : ") + MinutesToClock(total));
    const DataSetState state = dmGlobal->qryCmpWork.state();
    mnuCopyDay->setEnabled(state == dsInsert || state == dsEdit);
    mnuDeleteDay->setEnabled(state == dsInsert || state == dsEdit);
}

QString TfrmCmpWork::selectedDay() const
{
    const QTreeWidgetItem *item = lstWeek->currentItem();
    return item ? item->text(0) : QString();
}

void TfrmCmpWork::cmdCopyDayClick()
{
    const QString templ = currentName(), from = selectedDay();
    if (templ.isEmpty() || from.isEmpty()) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Please select the day to copy."));
        return;
    }
    TfrmSelItem picker(this);
    picker.setWindowTitle(QStringLiteral("Select Day(s) to Copy to..."));
    // Several days can be marked, so the result comes from selectedItems(); SelectedItem would
    // give the first one alone.
    picker.lstItems->setSelectionMode(QAbstractItemView::MultiSelection);
    try {
        for (int d = 1; d <= 7; ++d) {
            // The source day is left out whatever its case, so it cannot be chosen as its own
            // target: with Tuesday selected, TUESDAY is skipped.
            const QString day = DayNumberToName(d).toUpper();
            if (day.compare(from, Qt::CaseInsensitive) != 0)
                picker.lstItems->addItem(day);
        }
    } catch (const std::exception &e) {
        KESTRUM_UNITY_ID::say(MessageText(100023) + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        return;
    }
    if (picker.exec() != QDialog::Accepted)
        return;
    const QStringList targets = picker.selectedItems();
    if (targets.isEmpty())
        return;
    CopyTemplateDay(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), templ, from, targets);
    RefreshWeek();
}

void TfrmCmpWork::mnuDeleteDayClick()
{
    const QString templ = currentName(), day = selectedDay();
    if (templ.isEmpty() || day.isEmpty()) {
        KESTRUM_UNITY_ID::say(QStringLiteral("Please select the day to delete."));
        return;
    }
    ClearTemplateDay(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), templ, day);
    RefreshWeek();
}

void TfrmCmpWork::cmdAddClick()
{
    QString name;
    for (;;) {
        name.clear();
        if (!DialogService::instance().inputQuery(windowTitle(), MessageText(10001), name) || name.trimmed().isEmpty())
            return;
        name = name.trimmed();
        // The limit applies to the trimmed name: 19 characters are accepted, and 20 bring the
        // question back.
        if (name.size() < 20)
            break;
        KESTRUM_UNITY_ID::say(QStringLiteral("The name you have entered is too long, please enter a name with less than 20 characters."));
    }
    // A name in use ends the command, unlike in cmdCopyClick(), which asks again. The test comes
    // before the base call, so a duplicate starts no new record.
    if (WorkTemplateExists(KESTRUM_UNITY_ID::prod(), name)) {
        KESTRUM_UNITY_ID::say(MessageText(10000));
        return;
    }
    TfrmBaseCompany::cmdAddClick();
    Query &work = dmGlobal->qryCmpWork;
    if (work.state() != dsInsert)
        return;
    work.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(name);
    // The week rows go to the database while the template record is still unsaved, so its days can
    // be edited at once. m_newTemplate keeps the name so that cmdCancelClick() can take the rows
    // away again.
    BuildTemplateWeekRows(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), name);
    m_newTemplate = name;
    RefreshWeek();
}

void TfrmCmpWork::cmdCancelClick()
{
    // The state must be read before the base call, which ends the insert. Cancelling the edit of a
    // saved template gives an empty string here, so its week rows are left alone.
    const QString abandoned = dmGlobal->qryCmpWork.state() == dsInsert ? m_newTemplate : QString();
    TfrmBaseCompany::cmdCancelClick();
    m_newTemplate.clear();
    // The week rows and events of a template that was never saved go with it.
    if (!abandoned.isEmpty() && !WorkTemplateExists(KESTRUM_UNITY_ID::prod(), abandoned))
        RemoveTemplateRows(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), abandoned);
    RefreshWeek();
}

void TfrmCmpWork::cmdDeleteClick()
{
    // The name is taken while the record is still current. applyUpdates() adds the removal step
    // whenever this member is not empty, so it is set before the base delete and cleared after it;
    // left set, it would make a later save add the step too.
    m_deletingTemplate = currentName();
    TfrmBaseCompany::cmdDeleteClick();
    m_deletingTemplate.clear();
    RefreshWeek();
}

void TfrmCmpWork::applyUpdates()
{
    // A deleted template's rows are deleted in the save that deletes it.
    if (!m_deletingTemplate.isEmpty()) {
        TLogFile *log = &RequireChangeLog();
        Database *db = &KESTRUM_UNITY_ID::prod();
        // The removal's datasets outlive the commit: the plan holding them ends with the save.
        auto removal = std::make_shared<std::unique_ptr<TemplateRowsRemoval>>();
        // The step holds its own copy of the name, because cmdDeleteClick() clears the member once
        // the base call returns.
        session().addStep([log, db, removal, name = m_deletingTemplate] {
            // This is tested when the step runs, not when it is added. If the template is still
            // found, its rows are kept and the holder stays empty.
            if (WorkTemplateExists(*db, name))
                return;
            *removal = std::make_unique<TemplateRowsRemoval>(*db, *log, name);
            log->ApplyAndLog(*db, (*removal)->dataSets());
        });
    }
    // The step has to be in the session before the base call carries out the save. m_newTemplate
    // is cleared afterwards, so if the save throws while the record is still being inserted, a
    // cancel can still find the rows to remove.
    TfrmBaseCompany::applyUpdates();
    m_newTemplate.clear();
}

void TfrmCmpWork::cmdCopyClick()
{
    const QString from = currentName();
    if (from.isEmpty())
        return;
    QString name;
    // CopyWorkTemplate() checks the name and copies in one call, so the loop makes no length or
    // duplicate test of its own. It ends with a finished copy or with a cancelled or blank answer.
    for (;;) {
        if (!DialogService::instance().inputQuery(QStringLiteral("Template Name"), QStringLiteral("Please Enter a name for the New Template"),
                                                  name)
            || name.trimmed().isEmpty())
            return;
        name = name.trimmed();
        const CopyTemplateResult result = CopyWorkTemplate(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), from, name);
        if (result == CopyTemplateResult::Copied)
            break;
        // TooLong has its own text; a result other than that and Copied is reported as a name
        // already in use.
        KESTRUM_UNITY_ID::say(result == CopyTemplateResult::TooLong
                ? QStringLiteral("The Template Name must be less than 20 characters - please Amend or Cancel")
                : QStringLiteral("This Template already exists - please Amend or Cancel"));
    }
    KESTRUM_UNITY_ID::reopenTemplates(name);
    RefreshWeek();
}

void TfrmCmpWork::cmdAutoBreakClick()
{
    ShowBreakRules(this);
}

void TfrmCmpWork::cmdWizardClick()
{
    {
        TfrmWizTemp wizard(this);
        wizard.exec();
    }
    // The argument is worked out before reopenTemplates() closes the query, so the screen returns
    // to the template that was current. Once the query is closed, currentName() would give an
    // empty string.
    KESTRUM_UNITY_ID::reopenTemplates(currentName());
    RefreshWeek();
}

void TfrmCmpWork::cmdAddAllowanceClick()
{
    // The payment template dialog offers the company allowances the template has not got yet
    // and links the chosen one through the change log.
    const QString templ = currentName();
    if (templ.isEmpty())
        return;
    AddNewAllowance(templ, this);
}

void TfrmCmpWork::cmdDayClick(const QString &day)
{
    const QString templ = currentName();
    if (templ.isEmpty())
        return;
    {
        TfrmEmpDay details(templ, day, this);
        details.exec();
    }
    dmGlobal->qryCmpDay.close();
    const int gap = IniFile(GlobalIniFileName()).readInteger(QStringLiteral("Mingap"), QStringLiteral("Minutes"), 240);
    // This runs however the dialog was closed, so the week row is worked out again even after a
    // cancel. The night question is passed as a function and appears only if the recompute calls
    // it. The gap is 240 when the setting is missing.
    RecomputeTemplateWeekRow(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), objectName(), templ, day, false,
                             [] { return dialogs::askYesNo(QStringLiteral("Is this a night time template?")); }, gap);
    RefreshWeek();
}

void TfrmCmpWork::cmdCrtCycleClick()
{
    const QString templ = currentName();
    if (templ.isEmpty())
        return;
    if (DialogService::instance().messageBox(dialogs::productCaption(),
                                             QStringLiteral("Are you sure you want to Create a Cycle Template for this Work Template?"),
                                             DialogService::NoIcon, DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    // A dialog for two dates is reused for one: the end date and its label are hidden, and
    // dtpStartdate alone is read afterwards.
    TfrmSelectdates dates(this);
    dates.lblintro->setText(QStringLiteral("Please Choose the Date for this Cycle to begin"));
    dates.lblEnd->hide();
    dates.dtpEnddate->hide();
    if (dates.exec() != QDialog::Accepted)
        return;
    const QString name = CreateTemplateCycle(KESTRUM_UNITY_ID::prod(), RequireChangeLog(), templ, dates.dtpStartdate->date());
    KESTRUM_UNITY_ID::say(QStringLiteral("Cycle Template ") + name + QStringLiteral(" has now been Created"));
}

void RegisterWorkTemplateScreen()
{
    // Both tags lead to the same screen name and factory. The factory makes a new screen without a
    // parent, so its caller takes charge of it.
    for (int tag : {7044, 379})
        TfrmMainForm::RegisterScreen(tag, QStringLiteral("frmCmpWork"), [] { return new TfrmCmpWork; });
    RegisterOvertimeScreen();
}

void TfrmCmpWork::cmdOvertimeClick()
{
    // The schemes open as a company screen of the main window, which closes this page: after
    // this click has ended.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TfrmMainForm *>(w)) {
            // The call is posted with the main form as its receiver, so Qt drops it if that form
            // is destroyed first. It captures the form and not this page, which may be gone when
            // the call runs.
            QMetaObject::invokeMethod(
                form, [form] { form->RunScreenCommand(7043, nullptr, -1, QStringLiteral("Overtime Schemes"), true); },
                Qt::QueuedConnection);
            return;
        }
    }
}
