#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

// "Restrict Users": the users of this product with check boxes; the ticked ones will not see
// the employee named in lblName. The opener shows it modally and reads CheckedSecurityCodes
// after OK.
class TfrmRestrictUserlist : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRestrictUserlist(QWidget *parent = nullptr);

    QLabel *lblSelect;
    QLabel *lblName;
    QTreeWidget *lvwUsers;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    // Fills the list from Users of CentralGlobal (also run when first shown).
    void FormShow();
    void cmdOKClick();
    void cmdCancelClick();
    // The security codes (the hidden "Code" column) of the ticked users.
    QStringList CheckedSecurityCodes() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_filled = false;
};
