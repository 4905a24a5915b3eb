#pragma once

#include "forms/fBaseBlk.h"

#include "AutomationObject.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Users": the least user administration of a site without the outside user-administration
// component. Lists the product's users (code, names, administrator, allowed to log in); adds
// one (optionally an administrator), removes the chosen one, grants or takes back
// administration, sets the chosen user's log-in password (typed twice), and adds the screen
// designer's fixed user "QOR". Refusals (the last administrator, oneself, a taken code, a short
// password) are said in a box; what was done is said under the buttons, and the list shows the
// table again after every change. Every change leaves its audit line (useradmin).
class TfrmUserAdmin : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1 };
    explicit TfrmUserAdmin(QWidget *parent = nullptr);

    QTableWidget *grdUsers;
    QLineEdit *edtUserCode;
    QLineEdit *edtForename;
    QLineEdit *edtSurname;
    QLineEdit *edtSecurityCode;
    QCheckBox *chkAdministrator;
    QPushButton *cmdAdd;
    QPushButton *cmdDesigner;
    QPushButton *cmdRemove;
    QPushButton *cmdAdministrator;
    QPushButton *cmdClose;
    QLineEdit *edtPassword;
    QLineEdit *edtRepeat;
    QPushButton *cmdPassword;
    QLabel *lblDone; // what the last change did

    void FormCreate() override;
    void FillUsers();
    void cmdAddClick();
    void cmdDesignerClick();
    void cmdRemoveClick();
    void cmdAdministratorClick();
    void cmdPasswordClick();

private:
    // The user code of the chosen row; empty when none is chosen.
    QString chosenUser() const;
    bool chosenIsAdministrator() const;
    void updateButtons();
    // Shows a refusal, or says `what` was done, refills the list and keeps `select` chosen.
    void done(const QString &refusal, const QString &select, const QString &what);
};

// The stand-in of the outside user-administration component ("Halvern.HalvernObj"): it
// takes the properties the main window sets and opens TfrmUserAdmin from LoadSecurityForm.
class TUserAdministration : public AutomationObject
{
public:
    TUserAdministration();

private:
    QString m_product, m_iniFile, m_masterTable, m_field1, m_field2, m_dbListType;
};

// Registers TUserAdministration under its ProgID (in place of the plain stand-in box).
void RegisterUserAdministration();
