/*
 * Shows the product's users in a grid and adds or removes them, changes their administrator right
 * and sets their passwords. Each of these commands calls one useradmin function on the central
 * database, with a change log, and gives the refusal text it returns to done, which either shows
 * the refusal or reports success and refills the grid. The grid is also where the commands find
 * the chosen user, so its columns matter beyond display. An automation object registered under a
 * fixed name opens the same window for other programs.
 */
#include "fUserAdmin.h"

#include "uReportGrid.h"
#include "uUserAdmin.h"
#include "uUsers.h"

#include "Aliases.h"
#include "Automation.h"
#include "DialogService.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmUserAdmin::TfrmUserAdmin(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmUserAdmin"));
    setWindowTitle(QStringLiteral("Users"));
    resize(700, 460);
    auto *layout = new QVBoxLayout(this);
    // The code in column 0 and the administrator text in column 3 are read back by chosenUser and
    // chosenIsAdministrator, so a change of column order must be made there and in FillUsers too.
    grdUsers = NewReportGrid(this, QStringLiteral("grdUsers"),
                             {QStringLiteral("User"), QStringLiteral("Forename"), QStringLiteral("Surname"), QStringLiteral("Administrator"),
                              QStringLiteral("Allowed Login"), QStringLiteral("Security Code")});
    grdUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The commands act on one user, and chosenUser takes the row of the first selected cell; this
    // mode ensures that there is no second row.
    grdUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUsers->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdUsers);

    auto *add = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&New user:"), this);
    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    edtUserCode->setMaxLength(20);
    label->setBuddy(edtUserCode);
    chkAdministrator = new QCheckBox(QStringLiteral("A&dministrator"), this);
    chkAdministrator->setObjectName(QStringLiteral("chkAdministrator"));
    cmdAdd = NewButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    add->addWidget(label);
    add->addWidget(edtUserCode, 1);
    add->addWidget(chkAdministrator);
    add->addWidget(cmdAdd);
    layout->addLayout(add);

    // The new user's names and security code (the rights of the users who share it).
    auto *details = new QHBoxLayout;
    // Makes one captioned edit and returns it for the caller to keep. The length limits come from
    // useradmin, so the edits stop at the lengths defined there.
    auto detail = [this, details](const char *name, const QString &caption, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(length);
        auto *text = new QLabel(caption, this);
        text->setBuddy(edit);
        details->addWidget(text);
        details->addWidget(edit, 1);
        return edit;
    };
    edtForename = detail("edtForename", QStringLiteral("&Forename:"), useradmin::NameLength);
    edtSurname = detail("edtSurname", QStringLiteral("&Surname:"), useradmin::NameLength);
    edtSecurityCode = detail("edtSecurityCode", QStringLiteral("Securit&y code:"), useradmin::SecurityCodeLength);
    layout->addLayout(details);

    auto *buttons = new QHBoxLayout;
    cmdDesigner = NewButton(this, QStringLiteral("cmdDesigner"), QStringLiteral("Add Screen &Designer (QOR)"));
    cmdRemove = NewButton(this, QStringLiteral("cmdRemove"), QStringLiteral("&Remove"));
    cmdAdministrator = NewButton(this, QStringLiteral("cmdAdministrator"), QStringLiteral("Make Ad&ministrator"));
    cmdClose = NewButton(this, QStringLiteral("cmdClose"), QStringLiteral("Close"));
    buttons->addWidget(cmdDesigner);
    buttons->addStretch();
    buttons->addWidget(cmdRemove);
    buttons->addWidget(cmdAdministrator);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // The chosen user's log-in password, typed twice and never shown.
    auto *password = new QHBoxLayout;
    const auto secret = [this, password](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        auto *text = new QLabel(caption, this);
        text->setBuddy(edit);
        password->addWidget(text);
        password->addWidget(edit, 1);
        return edit;
    };
    edtPassword = secret("edtPassword", QStringLiteral("New pass&word:"));
    edtRepeat = secret("edtRepeat", QStringLiteral("Re&peat:"));
    cmdPassword = NewButton(this, QStringLiteral("cmdPassword"), QStringLiteral("Set Pass&word"));
    password->addWidget(cmdPassword);
    layout->addLayout(password);

    lblDone = new QLabel(this);
    lblDone->setObjectName(QStringLiteral("lblDone"));
    lblDone->setWordWrap(true);
    layout->addWidget(lblDone);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAddClick(); }); });
    // Enter in one of the four new-user edits does the same as the Add button, with the same error
    // handling through runCommand.
    for (QLineEdit *edit : {edtUserCode, edtForename, edtSurname, edtSecurityCode})
        connect(edit, &QLineEdit::returnPressed, this, [this] { runCommand([this] { cmdAddClick(); }); });
    connect(cmdDesigner, &QPushButton::clicked, this, [this] { runCommand([this] { cmdDesignerClick(); }); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { runCommand([this] { cmdRemoveClick(); }); });
    connect(cmdAdministrator, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAdministratorClick(); }); });
    connect(cmdPassword, &QPushButton::clicked, this, [this] { runCommand([this] { cmdPasswordClick(); }); });
    connect(edtRepeat, &QLineEdit::returnPressed, this, [this] { runCommand([this] { cmdPasswordClick(); }); });
    // Closing has nothing to save or undo, as each command has already made its change by itself.
    connect(cmdClose, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
    connect(grdUsers, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // Comes last, because FormCreate fills the grid and updates the buttons, which must exist and
    // be connected by then.
    createForm();
}

void TfrmUserAdmin::FormCreate()
{
    FillUsers();
}

void TfrmUserAdmin::FillUsers()
{
    // Removing the rows also removes the selection, so a caller that wants a user chosen must
    // select the row again afterwards, as done does.
    grdUsers->setRowCount(0);
    for (const users::UserRow &row : users::ProductUsers(RequireSystemDatabase(aliases::CentralGlobal()))) {
        // Cell 4 is shown as it comes, and chosenIsAdministrator depends on it reading Yes for an
        // administrator. Cell 5 holds a Y or something else and is turned into Yes or No here.
        const QStringList status = users::UserStatusCells(row);
        AppendGridRow(grdUsers, {row.userCode, row.forename, row.surname, status.at(4), status.at(5) == QLatin1String("Y")
                                                                                         ? QStringLiteral("Yes")
                                                                                         : QStringLiteral("No"),
                                row.securityCode});
    }
    updateButtons();
}

// An empty result means that no row is chosen, and the commands that need a user stop on it.
QString TfrmUserAdmin::chosenUser() const
{
    const QList<QTableWidgetItem *> chosen = grdUsers->selectedItems();
    return chosen.isEmpty() ? QString() : grdUsers->item(chosen.first()->row(), 0)->text();
}

// Judges by the text in the grid and not by the database, so the answer is as old as the last
// FillUsers. Without a chosen row it is false.
bool TfrmUserAdmin::chosenIsAdministrator() const
{
    const QList<QTableWidgetItem *> chosen = grdUsers->selectedItems();
    return !chosen.isEmpty() && grdUsers->item(chosen.first()->row(), 3)->text() == QLatin1String("Yes");
}

void TfrmUserAdmin::updateButtons()
{
    const bool any = !chosenUser().isEmpty();
    cmdRemove->setEnabled(any);
    cmdAdministrator->setEnabled(any);
    cmdPassword->setEnabled(any);
    // The caption names what the next click will do, so it uses the same test as
    // cmdAdministratorClick: for an administrator it offers the way back to ordinary user.
    cmdAdministrator->setText(any && chosenIsAdministrator() ? QStringLiteral("Make Ordinary &User") : QStringLiteral("Make Ad&ministrator"));
}

// The common end of the commands. An empty refusal means the change was made; otherwise the
// message is shown and the grid, the selection and the last success text stay as they were.
void TfrmUserAdmin::done(const QString &refusal, const QString &select, const QString &what)
{
    if (!refusal.isEmpty()) {
        dialogs::showMessage(refusal);
        return;
    }
    lblDone->setText(what);
    FillUsers();
    for (int r = 0; r < grdUsers->rowCount(); ++r) {
        // Case is ignored, so a user added as smith is still found if the list shows SMITH.
        // cmdRemoveClick passes an empty text, as the removed user has no row to go back to.
        if (grdUsers->item(r, 0)->text().compare(select, Qt::CaseInsensitive) == 0)
            grdUsers->selectRow(r);
    }
}

void TfrmUserAdmin::cmdAddClick()
{
    // Trimmed once here, so that the user added, the message and the search for the new row all
    // use the same text.
    const QString code = edtUserCode->text().trimmed();
    // Kept in a local because the check box is cleared before the message below is chosen.
    const bool administrator = chkAdministrator->isChecked();
    const QString refusal = useradmin::AddUser(RequireSystemDatabase(aliases::CentralGlobal()), &RequireChangeLog(windowTitle()), code,
                                               administrator, {edtForename->text(), edtSurname->text(), edtSecurityCode->text()});
    // The edits are emptied only after a success, so a refused entry can be corrected without
    // typing it all again.
    if (refusal.isEmpty()) {
        for (QLineEdit *edit : {edtUserCode, edtForename, edtSurname, edtSecurityCode})
            edit->clear();
        chkAdministrator->setChecked(false);
    }
    done(refusal, code,
         administrator ? QStringLiteral("%1 has been added as an administrator.").arg(code)
                       : QStringLiteral("%1 has been added as a user.").arg(code));
}

void TfrmUserAdmin::cmdDesignerClick()
{
    const QString code = QLatin1String(useradmin::DesignerUser);
    // Uses the same AddUser as a typed entry, but with a fixed code, no administrator right and no
    // names. No password goes with it, hence the reminder in the message. If AddUser refuses, done
    // shows the refusal and not this text.
    done(useradmin::AddUser(RequireSystemDatabase(aliases::CentralGlobal()), &RequireChangeLog(windowTitle()), code, false, {}), code,
         QStringLiteral("%1, the screen designer's user, has been added: set its password to log in as it.").arg(code));
}

void TfrmUserAdmin::cmdRemoveClick()
{
    const QString code = chosenUser();
    if (code.isEmpty())
        return;
    // The code was read before the question is asked, so the user named in it is the one removed.
    if (!dialogs::askYesNo(QStringLiteral("Remove the user %1?").arg(code)))
        return;
    done(useradmin::RemoveUser(RequireSystemDatabase(aliases::CentralGlobal()), &RequireChangeLog(windowTitle()), code, CurrentUserName()),
         QString(), QStringLiteral("The user %1 has been removed.").arg(code));
}

void TfrmUserAdmin::cmdAdministratorClick()
{
    const QString code = chosenUser();
    if (code.isEmpty())
        return;
    // The new right is the opposite of the one shown: Yes in the grid gives false, and the user
    // becomes ordinary. One local feeds both the call and the message, so they cannot disagree.
    const bool administrator = !chosenIsAdministrator();
    done(useradmin::SetAdministrator(RequireSystemDatabase(aliases::CentralGlobal()), &RequireChangeLog(windowTitle()), code, administrator),
         code,
         administrator ? QStringLiteral("%1 is now an administrator.").arg(code) : QStringLiteral("%1 is now an ordinary user.").arg(code));
}

void TfrmUserAdmin::cmdPasswordClick()
{
    const QString code = chosenUser();
    // Needed although the button is disabled without a chosen user, because Enter in the repeat
    // edit also leads here.
    if (code.isEmpty())
        return;
    // Both entries are passed as typed, without the trimming a user code gets. The outcome is kept
    // in a local so that the edits can be cleared before done shows a message box, which would
    // otherwise stay open with the passwords still in the window behind it.
    const QString refusal = useradmin::SetPassword(RequireSystemDatabase(aliases::CentralGlobal()), &RequireChangeLog(windowTitle()),
                                                   CurrentUserName(), code, edtPassword->text(), edtRepeat->text());
    // Typed passwords do not stay in the window, whatever the outcome.
    edtPassword->clear();
    edtRepeat->clear();
    done(refusal, code, QStringLiteral("The password of %1 has been set.").arg(code));
}

TUserAdministration::TUserAdministration()
{
    // Makes the setter for one string member. The inner function refers to the member itself, not
    // to the parameter, so it stays valid after text returns and for as long as the object lives.
    // The object must therefore stay at one address, which the shared pointer from the factory
    // provides.
    auto text = [](QString &target) { return [&target](const QVariant &v) { target = automation::toString(v); }; };
    members()
        .property("Product", [this] { return m_product; }, text(m_product))
        .property("IniFile", [this] { return m_iniFile; }, text(m_iniFile))
        .property("MasterTable", [this] { return m_masterTable; }, text(m_masterTable))
        .property("MainTblFld1", [this] { return m_field1; }, text(m_field1))
        .property("MainTblFld2", [this] { return m_field2; }, text(m_field2))
        .property("DbListType", [this] { return m_dbListType; }, text(m_dbListType))
        .method("LoadSecurityForm", [] {
            // The form is local and modal, so the call comes back after the window is closed and
            // the form is then destroyed. Nothing is captured: the properties above are stored and
            // given back, but not handed to the window.
            TfrmUserAdmin form;
            form.showModal();
        });
}

void RegisterUserAdministration()
{
    // Must run before a program asks for this name. The factory makes a new object for each
    // request, so one caller's property values do not reach another's.
    automation::registerFactory(QStringLiteral("Halvern.HalvernObj"), [] { return std::make_shared<TUserAdministration>(); });
}
