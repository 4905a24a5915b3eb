#pragma once

#include "fBaseHay.h"

class DBComboBox;
class DBEdit;
class TKOPopUpList;

// "Hay Job Evaluations": each role of a division with its Hay point score, the score's
// category, grade, band and income range copied from haypoint when the score is chosen.
class TfrmCmpJobEval : public TfrmBaseHay
{
    Q_OBJECT
public:
    explicit TfrmCmpJobEval(QWidget *parent = nullptr);

    DBEdit *edtRole;
    DBEdit *edtDivision;
    DBComboBox *cboPoint;
    TKOPopUpList *popRole;
    TKOPopUpList *popDivision;

    void FormShow() override;
    // The score's text changed: copies the point's values into the row being edited.
    void cboPointChange(const QString &text);
    void cmdPrintClick();
};
