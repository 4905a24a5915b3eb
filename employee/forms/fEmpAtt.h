#pragma once

#include "forms/fBaseHR.h"

class DBEdit;
class DataSource;
class QCheckBox;
class QToolButton;
class TKOPopUpList;

// "Employee Attached Documents": every document registered for the employee (table Files,
// qryEmpAtt of the history module) with its type and a comment. Open hands a document to
// the desktop's program, Email to the desktop's mail program, and a new row may first copy
// its file into the shared attachments folder; deleting a row can delete its file too.
class TfrmEmpAtt : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpAtt(QWidget *parent = nullptr);

    DataSource *dsEmpAtt;
    DBEdit *edtFileName, *edtFileType, *edtComment;
    QToolButton *cmdFileName;
    TKOPopUpList *popFileType;
    QCheckBox *cbxCopy;
    QToolButton *cmdOpen;
    QToolButton *cmdEmailAtt;
    QToolButton *cmdScanAtt;

    void FormCreate() override;
    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdCancelClick() override;
    void cmdSaveClick() override;
    void cmdDeleteClick() override;
    void cmdFileNameClick();
    void popFileTypeClick(TKOPopUpList *sender);
    void cmdOpenClick();
    void cmdEmailAttClick();
    // Scans a new document into the shared folder and registers it; the list is read again.
    void spnScanClick() override;
};

// Registers the screen with the main window.
void RegisterEmployeeAttachmentScreen();
