#pragma once

#include "forms/fBaseBlk.h"

class DBEdit;
class DataSource;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TKOPopUpList;

// "Create\Edit Attach Documents": edits one attached-document row of an employee's page (the
// file, its type from the pick list "File Type", a description), optionally copying the file
// into the shared attachments folder first. The opener puts its dataset into insert or edit
// and hands over the data source; the dialog saves or cancels the row itself.
class TfrmAttach : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmAttach(QWidget *parent = nullptr);

    // Binds the file name, type and description to the opener's attachments dataset.
    void setDataSource(DataSource *source);

    DBEdit *edtFileName, *edtFileType, *edtDescription;
    QPushButton *cmdBrowseFile;
    TKOPopUpList *pulSource;
    QLineEdit *edtQryName;
    QCheckBox *cbxCopy;
    QPushButton *cmdSave, *cmdCancel, *cmdHelp;

    void cmdBrowseFileClick();
    void pulSourceClick();
    void cmdSaveClick();
    void cmdCancelClick();

private:
    DataSource *m_source = nullptr;
};
