#include "fEmpDay.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_GblHR.h"
#include "forms/Popuplist.h"
#include "forms/fCodeLst.h"
#include "logfile.h"
#include "uCosting.h"
#include "uDateText.h"
#include "uDayEvents.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uTaCodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

Database &prod()
{
    return dmGlobal->dbsGlobalProd;
}

TLogFile &changeLog()
{
    if (!dmEmpCom || !dmEmpCom->zqLogFile)
        throw DbError(QStringLiteral("No employee database is open"));
    return *dmEmpCom->zqLogFile;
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

QTime shown(const Field &f)
{
    return f.isNull() ? QTime(0, 0) : f.asDateTime().time();
}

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
    , m_events(dmGlobal->qryCmpDay)
    , m_template(templateName)
    , m_day(dayName)
{
    setObjectName(QStringLiteral("frmEmpDay"));
    setWindowTitle(QStringLiteral("Day Details for : ") + dayName);
    resize(560, 400);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    lstDay = new QTreeWidget(this);
    lstDay->setObjectName(QStringLiteral("lstDay"));
    lstDay->setRootIsDecorated(false);
    lstDay->setHeaderLabels({QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Length"), QStringLiteral("IKey"),
                             QStringLiteral("Paid Event"), QStringLiteral("Break")});
    lstDay->setColumnHidden(3, true);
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

    AttachChangeLog(m_events, KESTRUM_UNITY_ID::changeLog());
    m_events.close();
    m_events.paramByName(QStringLiteral("ATemplate")).setValue(templateName);
    m_events.paramByName(QStringLiteral("ADayOfWeek")).setValue(dayName);
    m_events.open();
    RefreshDayList();
}

void TfrmEmpDay::RefreshDayList()
{
    lstDay->clear();
    m_keys.clear();
    int all = 0, paid = 0;
    for (m_events.first(); !m_events.isEmpty() && !m_events.eof(); m_events.next()) {
        const int minutes = m_events.fieldByName(QStringLiteral("IEVENTMINS")).asInteger();
        all += minutes;
        if (IsTrue(m_events.fieldByName(QStringLiteral("LPAID")).asString()))
            paid += minutes;
        lstDay->addTopLevelItem(new QTreeWidgetItem(
            {m_events.fieldByName(QStringLiteral("ASTART")).asString(), m_events.fieldByName(QStringLiteral("AEND")).asString(),
             QString::number(minutes), QString(), KESTRUM_UNITY_ID::yesNo(m_events.fieldByName(QStringLiteral("LPAID"))),
             KESTRUM_UNITY_ID::yesNo(m_events.fieldByName(QStringLiteral("LBREAK")))}));
        m_keys.append({m_events.fieldByName(QStringLiteral("TSTART")).asDateTime(), m_events.fieldByName(QStringLiteral("TEND")).asDateTime()});
    }
    lblTotal->setText(MinutesToHoursText(all));
    lblPaid->setText(MinutesToHoursText(paid));
    const bool any = !m_keys.isEmpty();
    cmdEdtEvent->setVisible(any);
    cmdDelEvent->setVisible(any);
    // A template day is always added to at its end ("Add Event").
    cmdAddAtStart->setVisible(false);
    cmdAddAtEnd->setText(QStringLiteral("Add Event"));
    if (any) {
        lstDay->setCurrentItem(lstDay->topLevelItem(lstDay->topLevelItemCount() - 1));
        lstDay->setFocus();
    }
}

bool TfrmEmpDay::locateSelected()
{
    const int r = lstDay->indexOfTopLevelItem(lstDay->currentItem());
    if (r < 0 || r >= m_keys.size())
        return false;
    return LocateTemplateEvent(m_events, m_template, m_day, m_keys.at(r).first, m_keys.at(r).second);
}

void TfrmEmpDay::save(const QList<Query *> &dataSets)
{
    ChangeLogUnit unit(KESTRUM_UNITY_ID::changeLog(), KESTRUM_UNITY_ID::prod());
    KESTRUM_UNITY_ID::changeLog().ApplyAndLog(KESTRUM_UNITY_ID::prod(), dataSets, TLogFile::KeepFailedChanges);
    unit.commit();
}

void TfrmEmpDay::cmdAddClick(bool atStart)
{
    QStringList starts, ends;
    for (int r = 0; r < lstDay->topLevelItemCount(); ++r) {
        starts << lstDay->topLevelItem(r)->text(0);
        ends << lstDay->topLevelItem(r)->text(1);
    }
    const double proposed = TextToDayFractionOrMidnight(ProposedEventTime(starts, ends, atStart));
    m_events.append();
    m_events.fieldByName(QStringLiteral("LPAID")).setAsString(QStringLiteral("True"));
    m_events.fieldByName(QStringLiteral("LBREAK")).setAsString(QStringLiteral("False"));
    m_events.fieldByName(QStringLiteral("LHOLIDAY")).setAsString(QStringLiteral("False"));
    m_events.fieldByName(QStringLiteral("TSTART")).setAsDateTime(TimeValue(proposed));
    m_events.fieldByName(QStringLiteral("TEND")).setAsDateTime(TimeValue(proposed));
    TfrmEdtDay dialog(m_events, QStringLiteral("Add Details for ") + m_day, atStart, this);
    if (dialog.exec() != QDialog::Accepted) {
        m_events.cancel();
        RefreshDayList();
        return;
    }
    m_events.fieldByName(QStringLiteral("IEVENTMINS"))
        .setAsInteger(EventMinutes(m_events.fieldByName(QStringLiteral("TSTART")).asDateTime(),
                                   m_events.fieldByName(QStringLiteral("TEND")).asDateTime()));
    m_events.fieldByName(QStringLiteral("ADAYTEMPLATE")).setAsString(m_template);
    m_events.fieldByName(QStringLiteral("ADAYOFWEEK")).setAsString(m_day);
    m_events.post();
    try {
        save({&m_events});
    } catch (...) {
        KESTRUM_UNITY_ID::changeLog().CancelAndClear({&m_events});
        m_events.close();
        m_events.open();
        RefreshDayList();
        throw;
    }
    m_events.close();
    m_events.open();
    RefreshDayList();
}

void TfrmEmpDay::cmdEdtEventClick()
{
    if (!locateSelected()) {
        dialogs::showInformation(QStringLiteral("An event must be selected before you may edit it"));
        return;
    }
    m_events.edit();
    TfrmEdtDay dialog(m_events, QStringLiteral("Edit Details for ") + m_day, false, this);
    if (dialog.exec() != QDialog::Accepted) {
        m_events.cancel();
        RefreshDayList();
        return;
    }
    m_events.fieldByName(QStringLiteral("IEVENTMINS"))
        .setAsInteger(EventMinutes(m_events.fieldByName(QStringLiteral("TSTART")).asDateTime(),
                                   m_events.fieldByName(QStringLiteral("TEND")).asDateTime()));
    m_events.post();
    try {
        save({&m_events});
    } catch (...) {
        KESTRUM_UNITY_ID::changeLog().CancelAndClear({&m_events});
        m_events.close();
        m_events.open();
        RefreshDayList();
        throw;
    }
    m_events.close();
    m_events.open();
    RefreshDayList();
}

void TfrmEmpDay::cmdDelEventClick()
{
    if (!locateSelected()) {
        dialogs::showInformation(QStringLiteral("An event must be selected before you may edit it"));
        return;
    }
    if (DialogService::instance().messageBox(dialogs::productCaption(), MessageText(659), DialogService::Question,
                                             DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    m_events.deleteRecord();
    try {
        save({&m_events});
    } catch (...) {
        KESTRUM_UNITY_ID::changeLog().CancelAndClear({&m_events});
        throw;
    }
    m_events.close();
    m_events.open();
    RefreshDayList();
}

// --- One event ----------------------------------------------------------------------------------

TfrmEdtDay::TfrmEdtDay(Query &events, const QString &caption, bool focusStart, QWidget *parent)
    : QDialog(parent)
    , m_events(events)
    , m_costing(CostingEnabled(QStringLiteral("HOURS")))
{
    setObjectName(QStringLiteral("frmEdtDay"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto picker = [this](const char *name, const char *field) {
        auto *t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setTime(KESTRUM_UNITY_ID::shown(m_events.fieldByName(QString::fromLatin1(field))));
        return t;
    };
    dtpStart = picker("dtpStart", "TSTART");
    dtpEnd = picker("dtpEnd", "TEND");
    form->addRow(QStringLiteral("Start Time"), dtpStart);
    form->addRow(QStringLiteral("End Time"), dtpEnd);
    const auto withPick = [this, form](QLineEdit *&edit, TKOPopUpList *&pop, const char *name, const char *popName, const char *field,
                                       const QString &list, const QString &label) {
        edit = new QLineEdit(m_events.fieldByName(QString::fromLatin1(field)).asString(), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(40);
        pop = new TKOPopUpList(this);
        pop->setObjectName(QString::fromLatin1(popName));
        pop->setText(QStringLiteral("..."));
        pop->setFixedWidth(32);
        pop->Table = list;
        pop->IniFile = QStringLiteral("Reraru.Ini");
        pop->Title = label;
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
        QComboBox *box = list;
        connect(add, &QPushButton::clicked, this, [this, box, section, costCodes] {
            KESTRUM_UNITY_ID::guarded([this, box, section, costCodes] { addToList(box, section, costCodes); });
        });
        auto *row = new QHBoxLayout;
        row->addWidget(list, 1);
        row->addWidget(add);
        form->addRow(label, row);
        if (!m_costing) {
            label->hide();
            list->hide();
            add->hide();
            return;
        }
        list->addItems(CodeListFromSection(IniFile(QStringLiteral("Reraru.Ini")), section));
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
    (focusStart ? dtpStart : dtpEnd)->setFocus();
    adjustSize();
}

void TfrmEdtDay::addToList(QComboBox *list, const QString &section, bool costCodes)
{
    QString entry;
    if (!PickCode(*dmGlobal, costCodes ? &dmGlobal->dsCostCode : &dmGlobal->dsArea, section, entry) || entry.isEmpty())
        return;
    IniFile ini(QStringLiteral("Reraru.Ini"));
    StoreNewCode(ini, section, entry);
    const QString text = entry.left(30);
    if (list->findText(text) < 0)
        list->addItem(text);
    list->setCurrentIndex(list->findText(text));
    list->setFocus();
}

void TfrmEdtDay::cmdOkClick()
{
    if (IsAutomaticClockOut(edtEvent->text())) {
        dialogs::showInformation(QStringLiteral("You cannot save with the event of Automatic Clock Out."));
        edtEvent->setFocus();
        return;
    }
    const QTime start = dtpStart->time();
    const QDateTime end = StoredEventEnd(dtpEnd->time());
    if (start.hour() * 60 + start.minute() > WholeMinutes(end)) {
        dialogs::showInformation(QStringLiteral("Start Time must not be Greater than End Time"));
        dtpStart->setFocus();
        return;
    }
    m_events.fieldByName(QStringLiteral("TSTART")).setAsDateTime(TimeValueOfMinutes(start.hour() * 60 + start.minute()));
    m_events.fieldByName(QStringLiteral("TEND")).setAsDateTime(end);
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
