#pragma once

#include "forms/fBaseBlk.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Archive": asks whether a record page's rows are to be archived, retrieved or toggled
// between old and new, and up to which date. The dialog only asks; the record screen does the
// work. Use:
//     TfrmArchive dialog(this);
//     dialog.setDateFieldCaption(caption of the page's date column);   // shown read-only
//     if (dialog.showModal() == 1) { dialog.choice(); dialog.date(); }  // 1 = OK, 2 = Cancel
// The date is today unless the user changes it; it does not apply to Toggle.
class TfrmArchive : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum Choice { Archive, Retrieve, Toggle };

    explicit TfrmArchive(QWidget *parent = nullptr);

    void setDateFieldCaption(const QString &caption);
    Choice choice() const;
    QDate date() const;

    QRadioButton *rbArchive, *rbRetrieve, *rbToggle;
    QLineEdit *edtDateField;
    QLabel *lblDateField, *lblDate, *lblDateCaption;
    QDateEdit *dtpDate;
    QPushButton *cmdOK, *cmdCancel, *cmdHelp;

    void FormShow() override;
    // Follows the checked choice: message 87 or 88 as the date's label, and the date controls
    // disabled while Toggle is checked.
    void ChoiceChanged();
};
