/*
 * Edits one training subject of a course through controls bound to dmGlobal's dsCmpTSub, so what
 * is entered goes to the current row of qryCmpTSub and not to a copy. Three boxes have pick lists:
 * a picked value is written to row and box, a typed one is checked when the box is left. OK then
 * tests the subject name against the row and the other subjects before handing over to the base
 * class. StoredSubject has to be set by the opener before OK, as it tells an unchanged name from a
 * new one. This code itself neither posts nor cancels the row.
 */
#include "fCmpTSub.h"

#include "Common.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "WidgetFactory.h"
#include "d_GblHR.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/Popuplist.h"
#include "forms/Superlab.h"
#include "forms/fTranslate.h"
#include "uBaseBas.h"
#include "uConnections.h"
#include "Aliases.h"
#include "uMessages.h"
#include "uShared.h"
#include "uTrnCatalogue.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include "WaitCursor.h"

TfrmCmpTSub::TfrmCmpTSub(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmCmpTSub"));
    setWindowTitle(QStringLiteral("Training Subject"));
    HelpContext = 421;
    cmdHelp = AddHelpButton();
    DataSource *ds = &dmGlobal->dsCmpTSub;
    auto *grid = new QGridLayout(ClientArea);
    int row = 0;
    // Binds a control to the subject row and hands the same pointer back with its own type, so
    // each member can be assigned in the line that creates it.
    const auto edit = [&](auto *control, const char *field) {
        control->setDataSource(ds);
        control->setDataField(QString::fromLatin1(field));
        return control;
    };
    const auto pick = [this](const char *name, const QString &list, const QString &title) {
        auto *button = NewPickListButton(ClientArea, name, list, title);
        return button;
    };
    // Puts a control and the word "days" into one holder widget, which then fills a single cell of
    // the grid. Setting the layout makes the holder the control's parent in place of ClientArea;
    // the member pointer stays valid.
    const auto days = [this](QWidget *control) {
        auto *box = new QHBoxLayout;
        box->addWidget(control);
        box->addWidget(new QLabel(QStringLiteral("days"), ClientArea));
        box->addStretch();
        auto *holder = new QWidget(ClientArea);
        box->setContentsMargins(0, 0, 0, 0);
        holder->setLayout(box);
        return holder;
    };
    edtSubject = edit(widgets::make<TExitNotifyDBEdit>(ClientArea, "edtSubject"), "ASUBJECT");
    popSubject = pick("popSubject", QStringLiteral("Subject"), QStringLiteral("Subject List"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblSubject", QStringLiteral("Subject"), QStringLiteral("6710")), edtSubject,
                        popSubject);
    edtProvider = edit(widgets::make<TExitNotifyDBEdit>(ClientArea, "edtProvider"), "APROVIDER");
    popProvider = pick("popProvider", QStringLiteral("Provider"), QStringLiteral("Provider List"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblProvider", QStringLiteral("Provider"), QStringLiteral("6720")),
                        edtProvider, popProvider);
    edtLocation = edit(widgets::make<TExitNotifyDBEdit>(ClientArea, "edtLocation"), "ALOCATION");
    popLocation = pick("popLocation", QStringLiteral("Training Location"), QStringLiteral("Training Location List"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblLocation", QStringLiteral("Location"), QStringLiteral("6730")),
                        edtLocation, popLocation);
    edtUserdef1 = edit(widgets::make<DBEdit>(ClientArea, "edtUserdef1"), "USERDEF1");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblUserdef1", QStringLiteral("Userdef1"), QStringLiteral("6731")), edtUserdef1);
    edtUserdef2 = edit(widgets::make<DBEdit>(ClientArea, "edtUserdef2"), "USERDEF2");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblUserdef2", QStringLiteral("Userdef2"), QStringLiteral("6732")), edtUserdef2);
    edtUserdef3 = edit(widgets::make<DBEdit>(ClientArea, "edtUserdef3"), "USERDEF3");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblUserdef3", QStringLiteral("Userdef3"), QStringLiteral("6733")), edtUserdef3);
    dtpUserdate1 = edit(widgets::make<DBDateEdit>(ClientArea, "dtpUserdate1"), "USERDATE1");
    dtpUserdate1->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblUserdate1", QStringLiteral("Userdate1"), QStringLiteral("6734")), dtpUserdate1);
    dtpUserdate2 = edit(widgets::make<DBDateEdit>(ClientArea, "dtpUserdate2"), "USERDATE2");
    dtpUserdate2->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblUserdate2", QStringLiteral("Userdate2"), QStringLiteral("6735")), dtpUserdate2);
    edtDuration = edit(widgets::make<DBEdit>(ClientArea, "edtDuration"), "NDURATION");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblDuration", QStringLiteral("Duration"), QStringLiteral("6750")), days(edtDuration));
    edtRepeat = edit(widgets::make<DBEdit>(ClientArea, "edtRepeat"), "NREPEATDURATION");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblRepeat", QStringLiteral("Repeat duration"), QStringLiteral("6736")),
                        days(edtRepeat));
    edtCost = edit(widgets::make<DBEdit>(ClientArea, "edtCost"), "BCOST");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblCost", QStringLiteral("Cost"), QStringLiteral("6760")), edtCost);
    edtEmpContrib = edit(widgets::make<DBEdit>(ClientArea, "edtEmpContrib"), "BEMPCONTRIB");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblEmpContrib", QStringLiteral("Employee Contribution"), QStringLiteral("6770")),
                        edtEmpContrib);
    edtExpiry = edit(widgets::make<DBEdit>(ClientArea, "edtExpiry"), "IEXPIRYPERIOD");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblExpiry", QStringLiteral("Expiry Period"), QStringLiteral("6780")),
                        days(edtExpiry));
    edtCompletion = edit(widgets::make<DBEdit>(ClientArea, "edtCompletion"), "ICOMPLETIONPERIOD");
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblCompletion", QStringLiteral("Completion period"), QStringLiteral("6740")),
                        days(edtCompletion));
    cboCurrency = edit(widgets::make<DBLookupCombo>(ClientArea, "cboCurrency"), "ACURRENCY");
    cboCurrency->setLookup(&dmGlobal->qryCmpCur, QStringLiteral("ACurrency"), QStringLiteral("ADescription"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblCurrency", QStringLiteral("Currency"), QStringLiteral("6790")), cboCurrency);
    chkGrantAided = edit(widgets::make<DBCheckBox>(ClientArea, "chkGrantAided"), "LGRANTAIDED");
    // The caption stands in the label column as in the other rows, so the box carries no text of
    // its own.
    chkGrantAided->setText(QString());
    chkGrantAided->setValueChecked(QStringLiteral("True"));
    chkGrantAided->setValueUnchecked(QStringLiteral("False"));
    widgets::addGridRow(grid, row, NewFieldCaption(ClientArea, "lblGrantAided", QStringLiteral("Grant Aided"), QStringLiteral("6630")),
                        chkGrantAided);
    grid->setColumnStretch(1, 1);
    // addGridRow has moved row past the last control by now, so the spare height goes to the empty
    // row beneath and the controls stay together at the top.
    grid->setRowStretch(row, 1);

    // A picked entry goes into the box and the row.
    for (auto [button, box, field] : {std::tuple{popSubject, edtSubject, "ASUBJECT"}, std::tuple{popProvider, edtProvider, "APROVIDER"},
                                      std::tuple{popLocation, edtLocation, "ALOCATION"}}) {
        // The handler runs long after this loop, so it keeps its own copies of the box pointer and
        // of the field name.
        button->OnClick = [box, name = QString::fromLatin1(field)](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            try {
                // The row is written before the box: if the field refuses the value, the exception
                // skips the next two lines and box and row still agree.
                dmGlobal->qryCmpTSub.fieldByName(name).setAsString(sender->ValueOut);
                box->setText(sender->ValueOut);
                // With the focus in the box, a picked value also passes through the exit check
                // once the user moves on.
                box->setFocus();
            } catch (const std::exception &) {
                // An entry that cannot be taken leaves the box as it was.
            }
        };
    }
    resize(520, 500);
    createForm();
}

void TfrmCmpTSub::FormShow()
{
    TfrmBasDialog::FormShow();
    TranslateFormOrReport(this, LanguageCode); // shows message 10 and goes on
    // Comes after the form's translation, so a caption set here is the one that stays.
    LoadLabelCaptions();
    for (TKOPopUpList *button : {popSubject, popProvider, popLocation})
        button->PreventChange = PickListsLocked;
    // The handlers are assigned and not added, so showing the dialog again does not make a check
    // run twice. Each reads the button's Table when the box is left, not now.
    edtSubject->OnExitHandler = [this](QObject *) { CheckListEntry(edtSubject, popSubject->Table); };
    edtProvider->OnExitHandler = [this](QObject *) { CheckListEntry(edtProvider, popProvider->Table); };
    edtLocation->OnExitHandler = [this](QObject *) { CheckListEntry(edtLocation, popLocation->Table); };
    edtSubject->setFocus();
    WaitCursor::restoreAll();
}

// With open lists a new value may be added to the list, and the text stays in the box whatever
// comes of that. With locked lists the value must already be there. Example: "First Aid" typed
// while locked gives a count of 0, so box and field are emptied, a message quotes the value and
// the focus returns.
void TfrmCmpTSub::CheckListEntry(TExitNotifyDBEdit *edit, const QString &listName)
{
    // Copied before the box is cleared, because the message further down still quotes it.
    const QString value = edit->text();
    // An empty box is allowed here; whether the subject may be empty is decided in cmdokClick().
    // Without a list name there is nothing to check against.
    if (value.isEmpty() || listName.isEmpty())
        return;
    if (!PickListsLocked) {
        AddLookupEntry(listName, value); // asks 658 when the value is new
        return;
    }
    int count = 0;
    {
        // The block keeps the wait cursor to the lookup alone, so it is gone before a message asks
        // the user for an answer.
        WaitCursor wait;
        count = PickEntryCount(RequireSystemDatabase(aliases::VezozaVU()), listName, value);
        wait.restore();
    }
    if (count != 0)
        return;
    edit->clear();
    try {
        // The row has to lose the refused value as well as the box. A field that is absent or
        // cannot be cleared does not stop the message that follows.
        if (Field *f = dmGlobal->qryCmpTSub.findField(edit->dataField()))
            f->clear();
    } catch (const std::exception &) {
    }
    DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("\"") + value + MessageText(175), DialogService::Question, DialogService::Ok);
    // The box is empty by now, so leaving it again ends at the first test and the user is not held
    // in it.
    edit->setFocus();
}

void TfrmCmpTSub::cmdokClick()
{
    // OK can come while the typed text is still only in the box. It is moved into the row first,
    // because the tests below read the field and not the box.
    edtSubject->updateRecord();
    const QString subject = dmGlobal->qryCmpTSub.fieldByName(QStringLiteral("ASUBJECT")).asString().trimmed();
    // Blanks only count as no name. As with a name already in use, the early return keeps the base
    // class from accepting the dialog and puts the user back in the subject box.
    if (subject.isEmpty()) {
        dialogs::showInformation(MessageText(178));
        edtSubject->setFocus();
        return;
    }
    // Only a changed name is looked up among the course's subjects, so a row does not clash with
    // itself. Example: with "First Aid" stored, "first aid" compares as 0 and passes at once,
    // while "Fire Safety" is looked up. For an added subject StoredSubject is empty, so any name
    // differs from it and is looked up.
    if (subject.compare(StoredSubject, Qt::CaseInsensitive) != 0 && SubjectNameTaken(dmGlobal->qryCmpTSub, subject)) {
        dialogs::showInformation(MessageText(805));
        edtSubject->setFocus();
        return;
    }
    TfrmBasDialog::cmdokClick();
}
