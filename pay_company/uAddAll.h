#pragma once

#include <QString>
#include <QStringList>

class Database;
class TLogFile;

// Rules of the payment template dialog ("Add Allowance") that need no window: which controls
// each of its three modes shows, what "FreeForm" switches, and the checks of OK; and the
// work-template page's use of it: the allowances a template does not have yet and the link
// row that adds one.

// The costing and display settings the dialog reads (Global.ini, booleans, default false).
struct PaymentDialogSettings
{
    bool nonStdPayCosting = false; // [Dravolt] NonStdPayCosting: non-standard payments need a cost code and centre
    bool stdPayCosting = false;    // [Dravolt] StdPayCosting: standard payments need them
    bool hidePRSIable = false;     // [General] HidePRSIable: no "PRSIable" on non-standard payments
};
PaymentDialogSettings ReadPaymentDialogSettings();

// What the dialog shows in a mode.
struct PaymentDialogLayout
{
    QString caption;
    bool allowanceList = false;
    bool occurrences = false;      // the occurrences edit
    bool amountLabel = false;      // the label above occurrences / amount
    QString amountLabelText;       // "Occurances" or "Amount"
    bool name = false;
    bool reason = false;
    bool amount = false;
    bool taxable = false;
    bool pensionable = false;
    bool prsiable = false;
    bool costControls = false;     // both cost lists, their labels and "Add to List" buttons
    bool doNotRemind = true;
    bool freeForm = false;         // "FreeForm": standard payments only
    bool okEnabled = false;        // "&OK" enabled from the start
    bool namePrompt = false;       // the prompt is message 100004 instead of the payment prompt
    enum class Focus { None, AllowanceList, Occurrences, Amount, Name, Reason };
    Focus focus = Focus::None;
};

// The dialog's mode and its checks.
class PaymentDialogRules
{
public:
    enum class Mode { Standard, NonStandard, TemplateName };

    PaymentDialogRules() = default;
    // freeFormOffered: the opener shows "FreeForm" (it may hide it).
    PaymentDialogRules(bool standardPayment, bool nonStandardPayment, bool existingPayment, const PaymentDialogSettings &settings,
                       bool freeFormOffered = true);

    Mode mode() const { return m_mode; }
    bool existingPayment() const { return m_existing; }
    const PaymentDialogSettings &settings() const { return m_settings; }
    // A cost code and centre are required: costing is on for this kind of payment.
    bool costingRequired() const;

    // The controls of the mode as the dialog is shown.
    PaymentDialogLayout layout() const;
    // "FreeForm" ticked or cleared, applied to a layout: ticked shows reason and amount under
    // the label "Amount" instead of the allowance list and occurrences; focus follows.
    static void applyFreeForm(PaymentDialogLayout &layout, bool ticked);

    // What the user entered when OK is pressed.
    struct Entry
    {
        QString allowance = {};   // the chosen allowance item (empty: none)
        QString occurrences = {};
        QString reason = {};
        QString amount = {};
        QString name = {};
        QString costCode = {};
        QString costCentre = {};
        bool freeForm = false;
    };
    enum class Check {
        Accept,             // closes with OK
        CostCentreMissing,  // message 100019 (its fall-back text when empty), focus on the cost centre
        CostCodeMissing,    // message 100020, focus on the cost code
        NameMissing,        // message 100003, focus on the name
        EntryMissing        // the required entry is missing or not a number: the dialog stays, silently
    };
    Check check(const Entry &entry) const;

    // The text of a refused check's box (empty for Accept and EntryMissing).
    static QString checkText(Check check);
    // A number as the dialog's edits take one ("12", "1.5"; the user's decimal separator too).
    static bool isNumber(const QString &text);

private:
    Mode m_mode = Mode::TemplateName;
    bool m_existing = false;
    bool m_freeFormOffered = true;
    PaymentDialogSettings m_settings;
};

// --- The work-template page's "Add New Allowance" -------------------------------------------

// The separator between an allowance's code and its description in the dialog's list.
inline QString AllowanceItemSeparator() { return QStringLiteral(" -- "); }
// "code -- description" of every tcmpSP row (Vezoza-VU) that the template has no t_tplLnk row
// for (Global-Prod, template name compared exactly), sorted. Throws DbError.
QStringList UnlinkedAllowanceItems(Database &vezoza, Database &globalProd, const QString &templateName);
// The code of an item: the trimmed text before " -- " (the whole trimmed item without one).
QString AllowanceItemCode(const QString &item);
// Adds the t_tplLnk row (atempName, aSPCODE) and writes it through the change log on
// globalProd. Throws DbError (a template that has the code already is refused by its key).
void LinkAllowanceToTemplate(Database &globalProd, TLogFile &log, const QString &templateName, const QString &code);
