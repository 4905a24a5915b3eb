#pragma once

#include "forms/fBaseBas.h"

class DBEdit;
class TSuperLabel;

// "Company Information": the one CompInfo row of Vezoza-VU (name, address, telephone, fax,
// e-mail, web page, contractual hours, retirement age), edited through the global data
// module's company query. A save is applied through the change log and then copied into the
// company table of every sibling product installed here.
class TfrmCmpInf : public TfrmBaseBasic
{
    Q_OBJECT
public:
    explicit TfrmCmpInf(QWidget *parent = nullptr);

    DBEdit *edtName;
    DBEdit *edtAddress[5];
    DBEdit *edtTelephone;
    DBEdit *edtFax;
    DBEdit *edtEmail;
    DBEdit *edtWeb;
    DBEdit *edtHours;
    DBEdit *edtRetire;
    QList<TSuperLabel *> Labels;

    void FormCreate() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;

protected:
    void showHelp() override;

private:
    // The rights state after a save or cancel: the one kept when the screen opened.
    static int browseState();
};
