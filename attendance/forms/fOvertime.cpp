/*
 * Lets a user keep overtime schemes and the work-time rules that hang on each one. Scheme settings
 * are edited through controls bound to the shared query dmGlobal->qryOverTme, while the rules are
 * read into m_rules, shown in a plain table and written straight to the database by their own
 * dialog. Record and state changes of the query lead back to refreshRules(), which reloads the
 * list and sets the rule buttons. A rule edit runs from the table row to m_rules, through the
 * dialog's copy, to the save call and then to a reload. The scheme therefore has to be stored
 * before rules can be added to it.
 */
#include "fOvertime.h"
#include "TimeEdit.h"

#include "fCodePickers.h"
#include "fCodes.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "uOvertime.h"
#include "d_GblHR.h"
#include "forms/fMainForm.h"
#include "logfile.h"
#include "uGridColumns.h"
#include "forms/uGridOrder.h"
#include "uMessages.h"

#include "DialogService.h"
#include "uSettings.h"
#include "uTaCodec.h"
#include "DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <variant>

// Builds the edit page in order: the bound controls from the table, the rules box beneath them,
// the signal connections, then the base form's createForm(). dmGlobal must already exist, because
// its data source is used from the start. The named control members are set inside the loop, so
// code that uses them, such as edtScheme->setReadOnly(), has to stay after it.
TfrmOvertime::TfrmOvertime(QWidget *parent)
    : TfrmBaseCompany(parent)
{
    setObjectName(QStringLiteral("frmOvertime"));
    setWindowTitle(QStringLiteral("Overtime Schemes"));
    DataSource *ds = &dmGlobal->dsOvertme;
    // The page is built from one table: each line holds up to two items, an edit or a list with
    // its caption to the left, or a tick box that carries its own caption.
    using Edit = DBEdit *TfrmOvertime::*;
    using Box = DBCheckBox *TfrmOvertime::*;
    using List = DBComboBox *TfrmOvertime::*;
    // One half of a page line. The type held in control decides which widget is made, and the
    // pointer to member says which form member receives it.
    struct Item
    {
        // monostate comes first so that an empty {} gives a blank half: none of the get_if tests
        // in the loop match it and its grid cells stay free.
        std::variant<std::monostate, Edit, Box, List> control;
        const char *name;
        const char *field;
        const char *caption;
        int length; // the most characters an edit takes (0: the field's own width)
    };
    // The order here is the order on the page. A new control needs a line here and a member of the
    // matching type; the loop does the rest.
    const Item lines[][2] = {
        {{&TfrmOvertime::edtScheme, "edtScheme", "ASCHEME", "Scheme", 30},
         {&TfrmOvertime::edtDescription, "edtDescription", "ADESCRIPTION", "Description", 100}},
        {{&TfrmOvertime::chkOn, "chkOn", "LOVERRIDE", "Scheme in use", 0},
         {&TfrmOvertime::chkDay, "chkDay", "LDAY", "By the day (else by the week)", 0}},
        {{}, {&TfrmOvertime::chkTarget, "chkTarget", "LTARGET", "Against the day's hours wherever worked", 0}},
        {{&TfrmOvertime::edtBand1, "edtBand1", "BOT1HOURS", "Band 1 hours", 0},
         {&TfrmOvertime::edtBand2, "edtBand2", "BOT2HOURS", "Band 2 hours", 0}},
        {{&TfrmOvertime::edtPay1, "edtPay1", "APAYOT1", "Band 1 pay code", 20},
         {&TfrmOvertime::edtPay2, "edtPay2", "APAYOT2", "Band 2 pay code", 20}},
        {{&TfrmOvertime::edtPay3, "edtPay3", "APAYOT3", "Band 3 pay code", 20},
         {&TfrmOvertime::edtPayMorning, "edtPayMorning", "APAYPREOT", "Morning pay code", 20}},
        {{&TfrmOvertime::chkBasicMorning, "chkBasicMorning", "LMUSTWORKBASICMORN", "Morning minutes make up basic time first", 0},
         {&TfrmOvertime::chkBasicLate, "chkBasicLate", "LMUSTWORKBASICOT", "Late minutes make up basic time first", 0}},
        {{&TfrmOvertime::chkMaxBasic, "chkMaxBasic", "LMAXBASICEXPECTED", "Basic time never above the day's hours", 0},
         {&TfrmOvertime::chkMinimums, "chkMinimums", "LBEFOREMIN", "Apply the minimum minutes", 0}},
        {{&TfrmOvertime::edtMin1, "edtMin1", "IOT1MIN", "Band 1 minimum", 0},
         {&TfrmOvertime::edtMin2, "edtMin2", "IOT2MIN", "Band 2 minimum", 0}},
        {{&TfrmOvertime::edtMin3, "edtMin3", "IOT3MIN", "Band 3 minimum", 0},
         {&TfrmOvertime::edtMinMorning, "edtMinMorning", "IMORNMIN", "Morning minimum", 0}},
        {{&TfrmOvertime::chkRound, "chkRound", "LROUNDOT", "Round the overtime", 0},
         {&TfrmOvertime::cboRoundRule, "cboRoundRule", "AROUNDRULE", "Rounding rule", 0}},
        {{&TfrmOvertime::edtRoundMins, "edtRoundMins", "IROUNDMINS", "Round to minutes", 0},
         {&TfrmOvertime::edtRoundUpMins, "edtRoundUpMins", "IROUNDUPMINS", "Rounding margin", 0}},
        {{&TfrmOvertime::cboNormalRule, "cboNormalRule", "ANORMALROUNDRULE", "Basic rounding rule (by the day)", 0},
         {&TfrmOvertime::cboMornRule, "cboMornRule", "AMORNROUNDRULE", "Morning rounding rule (by the day)", 0}},
        {{&TfrmOvertime::edtNormalMins, "edtNormalMins", "INORMALROUNDMINS", "Basic round to minutes", 0},
         {&TfrmOvertime::edtMornMins, "edtMornMins", "IMORNROUNDMINS", "Morning round to minutes", 0}},
        {{&TfrmOvertime::edtNormalUpMins, "edtNormalUpMins", "INORMALROUNDUPMINS", "Basic rounding margin", 0},
         {&TfrmOvertime::edtMornUpMins, "edtMornUpMins", "IMORNROUNDUPMINS", "Morning rounding margin", 0}},
        {{&TfrmOvertime::cboHolidayScheme, "cboHolidayScheme", "ATEMPLATE", "Company holiday scheme", 0}, {}},
    };
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    for (const auto &line : lines) {
        for (int side = 0; side < 2; ++side) {
            const Item &item = line[side];
            // Each half takes two grid columns, caption then control: side 0 uses columns 0 and 1,
            // side 1 uses columns 2 and 3.
            const int column = 2 * side;
            const auto captioned = [&](QWidget *control) {
                auto *label = new QLabel(QString::fromLatin1(item.caption), tbsEdit);
                label->setBuddy(control);
                grid->addWidget(label, row, column);
                grid->addWidget(control, row, column + 1);
            };
            if (const auto *edit = std::get_if<Edit>(&item.control)) {
                auto *e = makeDataControl<DBEdit>(tbsEdit, item.name, ds, item.field, 12);
                // Zero means no limit is set here, so the edit is left as makeDataControl() made
                // it.
                if (item.length > 0)
                    e->setMaxLength(item.length);
                // The first * reads the pointer to member out of the variant, and ->* applies it
                // to this form, so for the first item this line sets edtScheme.
                this->*(*edit) = e;
                captioned(e);
            } else if (const auto *box = std::get_if<Box>(&item.control)) {
                auto *b = makeDataControl<DBCheckBox>(tbsEdit, item.name, ds, item.field, 12);
                b->setText(QString::fromLatin1(item.caption));
                // The column holds the words TRUE and FALSE as text; cmdAddClick() writes the same
                // two words into new schemes, so the spellings must stay alike.
                b->setValueChecked(QStringLiteral("TRUE"));
                b->setValueUnchecked(QStringLiteral("FALSE"));
                this->*(*box) = b;
                // A tick box carries its own caption: it takes the caption's column too, so
                // that both halves of the page fit the screen beside each other.
                grid->addWidget(b, row, column, 1, 2);
            } else if (const auto *list = std::get_if<List>(&item.control)) {
                auto *c = makeDataControl<DBComboBox>(tbsEdit, item.name, ds, item.field, 12);
                this->*(*list) = c;
                captioned(c);
            }
        }
        ++row;
    }
    // The name is given once, when cmdAddClick() writes it to the field. The rules are looked up
    // by scheme name, so it is not open to typing here.
    edtScheme->setReadOnly(true);
    // The scheme's company work-time rules, below its settings.
    auto *rules = new QGroupBox(QStringLiteral("Company work-time rules"), tbsEdit);
    auto *rulesLayout = new QVBoxLayout(rules);
    grdRules = new QTableWidget(0, 6, rules);
    grdRules->setObjectName(QStringLiteral("grdRules"));
    grdRules->setHorizontalHeaderLabels({QStringLiteral("Rule"), QStringLiteral("Day"), QStringLiteral("Minutes"), QStringLiteral("From"),
                                         QStringLiteral("To"), QStringLiteral("Description")});
    // Cells are for display only; changes go through the rule dialog. With single row selection,
    // currentRow() stands for the one rule that editRule() and deleteRule() act on.
    grdRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRules->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRules->verticalHeader()->hide();
    grdRules->horizontalHeader()->setStretchLastSection(true);
    grdRules->setMinimumHeight(120);
    rulesLayout->addWidget(grdRules);
    auto *ruleButtons = new QHBoxLayout;
    const auto ruleButton = [rules, ruleButtons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, rules);
        b->setObjectName(QString::fromLatin1(name));
        ruleButtons->addWidget(b);
        return b;
    };
    cmdAddRule = ruleButton("cmdAddRule", QStringLiteral("Add Rule"));
    cmdEditRule = ruleButton("cmdEditRule", QStringLiteral("Edit Rule"));
    cmdDelRule = ruleButton("cmdDelRule", QStringLiteral("Delete Rule"));
    ruleButtons->addStretch(1);
    rulesLayout->addLayout(ruleButtons);
    // The rules box spans all four columns. The 16 table lines fill rows 0 to 15, so it lands in
    // row 16 and row becomes 17, the empty row that is given the stretch further down to keep the
    // controls at the top.
    grid->addWidget(rules, row++, 0, 1, 4);
    // Wraps each rule action: an exception from the database becomes an error message instead of
    // escaping into Qt's event loop, and the list is reloaded whether the action worked, failed or
    // was cancelled. The connections capture this lambda by value because they outlive the
    // constructor.
    const auto guarded = [this](const std::function<void()> &run) {
        try {
            run();
        } catch (const std::exception &e) {
            dialogs::showError(QString::fromUtf8(e.what()));
        }
        refreshRules();
    };
    connect(cmdAddRule, &QPushButton::clicked, this, [this, guarded] { guarded([this] { editRule(true); }); });
    connect(cmdEditRule, &QPushButton::clicked, this, [this, guarded] { guarded([this] { editRule(false); }); });
    connect(grdRules, &QTableWidget::cellDoubleClicked, this, [this, guarded] { guarded([this] { editRule(false); }); });
    connect(cmdDelRule, &QPushButton::clicked, this, [this, guarded] { guarded([this] { deleteRule(); }); });
    // Moving to another scheme changes the rules to show, and entering or leaving edit or insert
    // changes which buttons are allowed, so both signals are needed. Giving this as the context
    // ends the connections with the form, while the data source belongs to dmGlobal.
    connect(ds, &DataSource::recordChanged, this, [this] { refreshRules(); });
    connect(ds, &DataSource::stateChanged, this, [this] { refreshRules(); });
    for (DBComboBox *rule : {cboRoundRule, cboNormalRule, cboMornRule})
        rule->addItems({QStringLiteral("UP"), QStringLiteral("Down"), QStringLiteral("Up/Down"), QStringLiteral("Nearest")});
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    DBNavigator->setDataSource(ds);
    // dmEmpCom or its log may be absent; the query then simply gets no change log attached here.
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(dmGlobal->qryOverTme, *dmEmpCom->zqLogFile);
    DataSets << &dmGlobal->qryOverTme;
    createForm();
    Label2->setText(QStringLiteral("Overtime Schemes"));
    // Columns are chosen only when the query is open. LDAY holds TRUE or FALSE as text and is
    // drawn as a tick box in the browse grid.
    if (dmGlobal->qryOverTme.active()) {
        ShowGridColumns(dmGlobal->qryOverTme, {{QStringLiteral("ASCHEME"), QStringLiteral("Scheme")},
                                               {QStringLiteral("ADESCRIPTION"), QStringLiteral("Description")},
                                               {QStringLiteral("LDAY"), QStringLiteral("By the Day")}});
        ShowCheckBoxColumns(grdBrowse, {QStringLiteral("LDAY")});
    }
}

// Rebuilds the holiday scheme list at each showing, so that schemes added since the last one
// appear; clearing first prevents double entries. The blank first entry allows no scheme to be
// chosen.
void TfrmOvertime::FormShow()
{
    TfrmBaseCompany::FormShow();
    refreshRules();
    // The holiday scheme is another scheme of the list.
    cboHolidayScheme->clear();
    cboHolidayScheme->addItem(QString());
    try {
        cboHolidayScheme->addItems(attendance::OvertimeSchemeNames(dmGlobal->dbsGlobalProd));
    } catch (const std::exception &) {
        // The list stays empty; the box still takes a typed name.
    }
}

// Gives the name of the scheme the query stands on, or an empty string when the query is closed,
// has no records or is inserting. A record being inserted is not stored yet, so it can have no
// rules. Callers take an empty name to mean there is nothing to work on.
QString TfrmOvertime::currentScheme() const
{
    const Query &q = dmGlobal->qryOverTme;
    if (!q.active() || q.isEmpty() || q.state() == dsInsert)
        return {};
    return q.fieldByName(QStringLiteral("ASCHEME")).asString();
}

// Reloads m_rules from the database and redraws the table from it. Table row r must stay rule r of
// m_rules, since editRule() and deleteRule() use the current row as an index; sorting the table
// would break that.
void TfrmOvertime::refreshRules()
{
    const QString scheme = currentScheme();
    // Cleared before reading, so that a failed read or a missing scheme leaves an empty list and
    // not the rules of the scheme shown before.
    m_rules.clear();
    if (!scheme.isEmpty()) {
        try {
            m_rules = attendance::ReadCompanyRules(dmGlobal->dbsGlobalProd, scheme);
        } catch (const std::exception &) {
            // The list stays empty; the rules themselves are untouched.
        }
    }
    const QStringList kinds = attendance::CompanyRuleKindNames();
    const auto clock = [](int minutes) { return attendance::TimeText(attendance::TimeValueOfMinutes(minutes)); };
    grdRules->setRowCount(int(m_rules.size()));
    for (int r = 0; r < m_rules.size(); ++r) {
        const attendance::CompanyRule &rule = m_rules.at(r);
        // A kind with no name in the list is shown as its bare number, so the row is still
        // recognisable.
        const QStringList cells{kinds.value(rule.kind, QString::number(rule.kind)), rule.day, QString::number(rule.length),
                                clock(rule.time1), clock(rule.time2), rule.description};
        for (int c = 0; c < cells.size(); ++c)
            grdRules->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Rules belong to a stored scheme and are kept while it is browsed.
    const Query &q = dmGlobal->qryOverTme;
    // In edit state currentScheme() still returns a name, so the state is tested as well. Add
    // needs only a stored scheme; Edit and Delete also need at least one rule.
    const bool browsing = !scheme.isEmpty() && q.state() == dsBrowse;
    cmdAddRule->setEnabled(browsing);
    cmdEditRule->setEnabled(browsing && !m_rules.isEmpty());
    cmdDelRule->setEnabled(browsing && !m_rules.isEmpty());
}

// Adds a rule or changes the selected one, depending on add. It catches nothing itself: errors
// from saving go up to the guarded wrapper, which also reloads the list afterwards.
void TfrmOvertime::editRule(bool add)
{
    const QString scheme = currentScheme();
    if (scheme.isEmpty())
        return;
    attendance::CompanyRule rule;
    if (!add) {
        // The buttons do not check that a row is selected. currentRow() is -1 without one, and the
        // action then ends quietly.
        const int r = grdRules->currentRow();
        if (r < 0 || r >= m_rules.size())
            return;
        // The rule is copied with its key, and the dialog hands back a new one, so cancelling
        // leaves m_rules as it was.
        rule = m_rules.at(r);
    }
    TfrmOverExp dialog(rule, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    attendance::SaveCompanyRule(dmGlobal->dbsGlobalProd, RequireChangeLog(), scheme, dialog.rule());
}

// Deletes the selected rule after a question; an answer other than Yes leaves it in place. The
// rule is named to the database by its key, not by its row. As with editRule(), errors and the
// reload are left to the guarded wrapper.
void TfrmOvertime::deleteRule()
{
    const QString scheme = currentScheme();
    const int r = grdRules->currentRow();
    if (scheme.isEmpty() || r < 0 || r >= m_rules.size())
        return;
    if (DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("Are you sure you wish to Delete this Rule?"),
                                             DialogService::Question, DialogService::Yes | DialogService::No)
        != DialogService::Yes)
        return;
    attendance::DeleteCompanyRule(dmGlobal->dbsGlobalProd, RequireChangeLog(), scheme, m_rules.at(r).key);
}

// Fills the dialog from a rule without keeping a reference to it. Only the key is stored, as it
// has no control on the page; rule() puts it back so that an edited rule keeps its identity.
TfrmOverExp::TfrmOverExp(const attendance::CompanyRule &rule, QWidget *parent)
    : QDialog(parent)
    , m_key(rule.key)
{
    setObjectName(QStringLiteral("frmOverExp"));
    setWindowTitle(QStringLiteral("Company Work-Time Rule"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    cboRule = new QComboBox(this);
    cboRule->setObjectName(QStringLiteral("cboRule"));
    cboRule->addItems(attendance::CompanyRuleKindNames());
    // The position in the list is the kind number, so the order of CompanyRuleKindNames() matters.
    // A kind outside the list is moved to the nearest end: with five names, 9 would select
    // position 4.
    cboRule->setCurrentIndex(qBound(0, rule.kind, cboRule->count() - 1));
    form->addRow(QStringLiteral("Rule"), cboRule);
    cboDay = new QComboBox(this);
    cboDay->setObjectName(QStringLiteral("cboDay"));
    cboDay->addItems(attendance::CompanyRuleDays());
    // The match ignores case and surrounding spaces. A day that is not in the list falls back to
    // the first entry.
    const int day = cboDay->findText(rule.day.trimmed(), Qt::MatchFixedString);
    cboDay->setCurrentIndex(day < 0 ? 0 : day);
    form->addRow(QStringLiteral("Day"), cboDay);
    edtLength = new QDoubleSpinBox(this);
    edtLength->setObjectName(QStringLiteral("edtLength"));
    // The range must be set before the value: a new QDoubleSpinBox stops at 99.99 and would cut a
    // longer length down. The upper limit is one full day, 24 * 60 = 1440 minutes.
    edtLength->setRange(0, 1440);
    edtLength->setDecimals(0);
    edtLength->setValue(rule.length);
    form->addRow(QStringLiteral("Minutes"), edtLength);
    // Turns minutes since midnight into a clock time: 1050 gives 17 hours and 30 minutes. The % 24
    // makes 1440 show as 00:00, because QTime has no hour 24.
    const auto picker = [this](const char *name, int minutes) {
        auto *t = new TimeEdit(QTime(minutes / 60 % 24, minutes % 60), this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    dtpTime1 = picker("dtpTime1", rule.time1);
    dtpTime2 = picker("dtpTime2", rule.time2);
    form->addRow(QStringLiteral("Time (from)"), dtpTime1);
    form->addRow(QStringLiteral("To (00:00 is midnight)"), dtpTime2);
    chkHoliday = new QCheckBox(QStringLiteral("Holiday and absence events count"), this);
    chkHoliday->setObjectName(QStringLiteral("chkHoliday"));
    chkHoliday->setChecked(rule.holiday);
    form->addRow(QString(), chkHoliday);
    edtPayCode = new QLineEdit(rule.payCode, this);
    edtPayCode->setObjectName(QStringLiteral("edtPayCode"));
    edtPayCode->setMaxLength(20);
    form->addRow(QStringLiteral("Pay code of overridden work"), edtPayCode);
    edtDesc = new QLineEdit(rule.description, this);
    edtDesc->setObjectName(QStringLiteral("edtDesc"));
    edtDesc->setMaxLength(100);
    form->addRow(QStringLiteral("Description (Paycode override: the code overridden)"), edtDesc);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"cmdOK", QStringLiteral("OK")}, {"cmdCancel", QStringLiteral("Cancel")}, true);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a fresh rule from the controls and the kept key. It is read after the dialog has closed
// with OK, while the dialog object still exists.
attendance::CompanyRule TfrmOverExp::rule() const
{
    attendance::CompanyRule r;
    r.key = m_key;
    r.kind = cboRule->currentIndex();
    r.day = cboDay->currentText();
    r.length = edtLength->value();
    // The reverse of the picker: 17:30 gives 17 * 60 + 30 = 1050. A time of 00:00 gives 0, so an
    // end stored as 1440 comes back as 0.
    r.time1 = dtpTime1->time().hour() * 60 + dtpTime1->time().minute();
    r.time2 = dtpTime2->time().hour() * 60 + dtpTime2->time().minute();
    r.holiday = chkHoliday->isChecked();
    r.payCode = edtPayCode->text().trimmed();
    r.description = edtDesc->text().trimmed();
    return r;
}

// Asks for the name first and inserts only once there is one, so giving up on the question leaves
// the query alone. The defaults are set in the new record, which is not posted here.
void TfrmOvertime::cmdAddClick()
{
    TfrmName dialog(this);
    dialog.setWindowTitle(QStringLiteral("Overtime Scheme"));
    dialog.Label1->setText(QStringLiteral("Name of the new overtime scheme"));
    Query &q = dmGlobal->qryOverTme;
    const QString name = AskNewCode(dialog, q, QStringLiteral("ASCHEME"));
    if (name.isEmpty())
        return;
    TfrmBaseCompany::cmdAddClick();
    // The base method may return without having started an insert. The defaults must not then be
    // written over the scheme the query stands on.
    if (q.state() != dsInsert)
        return;
    // A new scheme counts by the day, is in use, and has no minimums or rounding.
    q.fieldByName(QStringLiteral("ASCHEME")).setAsString(name.left(30));
    for (const char *on : {"LOVERRIDE", "LDAY"})
        q.fieldByName(QString::fromLatin1(on)).setAsString(QStringLiteral("TRUE"));
    for (const char *off : {"LTARGET", "LMUSTWORKBASICMORN", "LMUSTWORKBASICOT", "LBEFOREMIN", "LROUNDOT", "LMAXBASICEXPECTED"})
        q.fieldByName(QString::fromLatin1(off)).setAsString(QStringLiteral("FALSE"));
    q.fieldByName(QStringLiteral("BOT1HOURS")).setAsFloat(2);
    q.fieldByName(QStringLiteral("BOT2HOURS")).setAsFloat(2);
    // The bands' pay codes carry the overtime on the events and back to the day (a band
    // without a code keeps none), so a new scheme has a code for each.
    for (const auto &[field, code] : {std::pair{"APAYOT1", "OT1"}, std::pair{"APAYOT2", "OT2"}, std::pair{"APAYOT3", "OT3"},
                                      std::pair{"APAYPREOT", "MOR"}})
        q.fieldByName(QString::fromLatin1(field)).setAsString(QString::fromLatin1(code));
    // The scheme name is already filled in and read-only, so typing starts at the description.
    edtDescription->setFocus();
}

// Hands over a function that makes the form, so registering builds nothing. dmGlobal has to exist
// by the time that function is called, since the constructor uses it.
void RegisterOvertimeScreen()
{
    TfrmMainForm::RegisterScreen(7043, QStringLiteral("frmOvertime"), [] { return new TfrmOvertime; },
                                 TfrmMainForm::ScreenKind::Company);
}
