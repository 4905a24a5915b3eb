/*
 * Decides what a payment dialog shows and accepts in each of its modes, and links allowances to
 * templates. The PaymentDialogRules constructor fixes the mode; layout() turns it into control
 * flags, applyFreeForm() rewrites part of those flags when the tick changes, and check() judges
 * the entered texts, with checkText() supplying the words of a refusal. The remaining functions
 * work on the databases: UnlinkedAllowanceItems() builds the list items, AllowanceItemCode() takes
 * the code back out of one, and LinkAllowanceToTemplate() stores a code for a template.
 */
#include "uAddAll.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QLocale>
#include <QSet>

PaymentDialogSettings ReadPaymentDialogSettings()
{
    const IniFile global(GlobalIniFileName());
    PaymentDialogSettings settings;
    settings.nonStdPayCosting = global.readBool(QStringLiteral("Dravolt"), QStringLiteral("NonStdPayCosting"), false);
    settings.stdPayCosting = global.readBool(QStringLiteral("Dravolt"), QStringLiteral("StdPayCosting"), false);
    settings.hidePRSIable = global.readBool(QStringLiteral("General"), QStringLiteral("HidePRSIable"), false);
    return settings;
}

PaymentDialogRules::PaymentDialogRules(bool standardPayment, bool nonStandardPayment, bool existingPayment,
                                       const PaymentDialogSettings &settings, bool freeFormOffered)
    : m_existing(existingPayment)
    , m_freeFormOffered(freeFormOffered)
    , m_settings(settings)
{
    // A non-standard payment wins when an opener sets both flags.
    if (nonStandardPayment)
        m_mode = Mode::NonStandard;
    else if (standardPayment)
        m_mode = Mode::Standard;
    else
        m_mode = Mode::TemplateName;
}

bool PaymentDialogRules::costingRequired() const
{
    // A template name never needs costing, whichever settings are on, because neither half matches
    // that mode.
    return (m_mode == Mode::NonStandard && m_settings.nonStdPayCosting) || (m_mode == Mode::Standard && m_settings.stdPayCosting);
}

PaymentDialogLayout PaymentDialogRules::layout() const
{
    using Focus = PaymentDialogLayout::Focus;
    // A field that a case leaves alone keeps the struct's default, so doNotRemind stays true and
    // okEnabled stays false for both kinds of payment.
    PaymentDialogLayout l;
    switch (m_mode) {
    case Mode::NonStandard:
        l.caption = QStringLiteral("Add/Edit a Non-Standard Payment");
        l.amountLabel = true;
        l.amountLabelText = QStringLiteral("Amount");
        l.reason = l.taxable = l.pensionable = l.amount = true;
        // hidePRSIable counts only here; a standard payment takes prsiable from stdPayCosting
        // instead.
        l.prsiable = !m_settings.hidePRSIable;
        l.costControls = m_settings.nonStdPayCosting;
        l.focus = m_existing ? Focus::Amount : Focus::Reason;
        break;
    case Mode::Standard:
        l.caption = QStringLiteral("Add/Edit a Standard Payment");
        l.allowanceList = l.occurrences = l.amountLabel = true;
        l.amountLabelText = QStringLiteral("Occurances");
        // One setting drives all four flags, so without standard costing the three tick boxes
        // disappear together with the cost lists.
        l.taxable = l.pensionable = l.prsiable = l.costControls = m_settings.stdPayCosting;
        // Switching between an allowance and a free amount only means something here.
        l.freeForm = m_freeFormOffered;
        l.focus = m_existing ? Focus::Occurrences : Focus::AllowanceList;
        break;
    case Mode::TemplateName:
        l.caption = QStringLiteral("Add a New Template");
        l.doNotRemind = false;
        l.name = true;
        l.okEnabled = true;
        l.namePrompt = true;
        l.focus = Focus::Name;
        break;
    }
    return l;
}

void PaymentDialogRules::applyFreeForm(PaymentDialogLayout &layout, bool ticked)
{
    // The two pairs are exact opposites, so a second call with the other value swaps them back.
    // Caption, tick boxes and cost controls are left as layout() set them. Clearing the tick puts
    // the focus on the allowance list even for an existing payment, where layout() would choose
    // the occurrences.
    layout.allowanceList = layout.occurrences = !ticked;
    layout.reason = layout.amount = ticked;
    layout.amountLabel = true;
    layout.amountLabelText = ticked ? QStringLiteral("Amount") : QStringLiteral("Occurances");
    layout.focus = ticked ? PaymentDialogLayout::Focus::Reason : PaymentDialogLayout::Focus::AllowanceList;
}

PaymentDialogRules::Check PaymentDialogRules::check(const Entry &entry) const
{
    // Costing comes before the mode's own entries, and centre before code: with costing on and
    // everything blank the answer is CostCentreMissing, not EntryMissing.
    if (costingRequired()) {
        if (entry.costCentre.trimmed().isEmpty())
            return Check::CostCentreMissing;
        if (entry.costCode.trimmed().isEmpty())
            return Check::CostCodeMissing;
    }
    switch (m_mode) {
    case Mode::TemplateName:
        return entry.name.trimmed().isEmpty() ? Check::NameMissing : Check::Accept;
    case Mode::Standard:
        // Occurrences decide only when an allowance is chosen and freeForm is clear. In the other
        // cases the amount does, so no allowance and an empty amount give EntryMissing.
        if (!entry.allowance.isEmpty() && !entry.freeForm)
            return isNumber(entry.occurrences) ? Check::Accept : Check::EntryMissing;
        return isNumber(entry.amount) ? Check::Accept : Check::EntryMissing;
    case Mode::NonStandard:
        return !entry.reason.trimmed().isEmpty() && isNumber(entry.amount) ? Check::Accept : Check::EntryMissing;
    }
    return Check::EntryMissing;
}

QString PaymentDialogRules::checkText(Check check)
{
    switch (check) {
    case Check::CostCentreMissing: {
        const QString text = MessageText(100019);
        return text.isEmpty() ? QStringLiteral("Cost Centre must be entered") : text;
    }
    case Check::CostCodeMissing:
        return MessageText(100020);
    case Check::NameMissing:
        return MessageText(100003);
    case Check::Accept:
    case Check::EntryMissing:
        break;
    }
    return QString();
}

bool PaymentDialogRules::isNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    // The C locale goes first so that "1.5" reads the same under any user locale. Only the form is
    // tested, not the range: "0" and "-3" pass.
    QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        QLocale().toDouble(trimmed, &ok);
    return ok;
}

QStringList UnlinkedAllowanceItems(Database &vezoza, Database &globalProd, const QString &templateName)
{
    // Codes are trimmed here and in the loop below, so padding in either table cannot make a
    // linked code look unlinked. The comparison does respect case.
    QSet<QString> linked;
    const ResultSet links = globalProd.select(QStringLiteral("select ASPCODE from t_tplLnk where ATEMPNAME = :t"),
                                              {{QStringLiteral("t"), templateName}});
    for (const QVariantList &row : links.rows)
        linked.insert(row.value(0).toString().trimmed());
    QStringList items;
    const ResultSet codes = vezoza.select(QStringLiteral("select ASPCode, ASPDesc from tcmpSP"));
    for (const QVariantList &row : codes.rows) {
        const QString code = row.value(0).toString().trimmed();
        if (!linked.contains(code))
            items << code + AllowanceItemSeparator() + row.value(1).toString();
    }
    items.sort(Qt::CaseInsensitive);
    return items;
}

QString AllowanceItemCode(const QString &item)
{
    // The first separator counts: "A1 -- Car -- private" gives "A1", so a description may contain
    // the separator but a code must not.
    const int at = item.indexOf(AllowanceItemSeparator());
    return (at < 0 ? item : item.left(at)).trimmed();
}

void LinkAllowanceToTemplate(Database &globalProd, TLogFile &log, const QString &templateName, const QString &code)
{
    Query links(&globalProd);
    links.setObjectName(QStringLiteral("qryTplLnk"));
    links.setSql(QStringLiteral("select * from t_tplLnk where ATEMPNAME = :t and ASPCODE = :c"));
    links.paramByName(QStringLiteral("t")).setValue(templateName);
    links.paramByName(QStringLiteral("c")).setValue(code);
    // With cached updates post() only keeps the new row in the dataset; ApplyAndLog() at the end
    // is what writes it to the table.
    links.setCachedUpdates(true);
    links.setUpdateTable(QStringLiteral("t_tplLnk"), {QStringLiteral("ATEMPNAME"), QStringLiteral("ASPCODE")});
    AttachChangeLog(links, log);
    links.open();
    links.append();
    links.fieldByName(QStringLiteral("ATEMPNAME")).setAsString(templateName);
    links.fieldByName(QStringLiteral("ASPCODE")).setAsString(code);
    links.post();
    log.ApplyAndLog(globalProd, {&links});
}
