#pragma once

#include "fBasePayCode.h"

class DBComboBox;

// "Company Allowances": the company's allowance codes (tcmpSP of Vezoza-VU) with their rate,
// frequency, currency and tax, pension and social-insurance flags. Saving an edited code
// offers to give its new values to the employee allowances of that code in every folder
// database of the database list.
class TfrmCmpAllow : public TfrmBasePayCode
{
    Q_OBJECT
public:
    explicit TfrmCmpAllow(QWidget *parent = nullptr);

    DBComboBox *cboFrequency;

    void cmdAddClick() override;
    void cmdSaveClick() override;

    // Asks (message 806) and gives the saved code's values to the employee allowances of the
    // code in every folder database of the database list; ends with a box naming the
    // databases updated and those passed over.
    void PropagateCode();
};
