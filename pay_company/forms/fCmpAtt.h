#pragma once

#include "forms/fBaseCmp.h"

class DBEdit;
class QToolButton;
class TSuperLabel;

// "Company Attached Documents": references to the organisation's documents (t_cmpatt of
// Vezoza-VU) with their type and a comment; "Open" hands the document to the desktop's
// program for it.
class TfrmCmpAtt : public TfrmBaseCompany
{
    Q_OBJECT
public:
    explicit TfrmCmpAtt(QWidget *parent = nullptr);

    DBEdit *edtFileName;
    QToolButton *cmdBrowse;
    DBEdit *edtFileType;
    TKOPopUpList *popFileType;
    DBEdit *edtComment;
    QToolButton *cmdOpen;

    void FormCreate() override;
    void cmdAddClick() override;
    void cmdBrowseClick();
    void popFileTypeClick(TKOPopUpList *sender);
    void cmdOpenClick();
};
