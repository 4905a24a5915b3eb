#pragma once

#include "forms/fBasDialog.h"

#include <QStringList>

class QCheckBox;
class QPushButton;
class QTableWidget;

// "Post Name Builder": the pieces an employee's post name is composed of (postname.ini).
class TfrmPostName : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmPostName(QWidget *parent = nullptr);

    QTableWidget *grdPostname;
    QCheckBox *cbxUse;
    QPushButton *cmdAdd;
    QPushButton *cmdDelete;

    void FormCreate() override;
    void cmdAddClick();
    void cmdDeleteClick();
    void cmdokClick() override;

    // The "Field" cell's caption of a row.
    QString FieldCaptionAt(int row) const;
    void SetFieldCaption(int row, const QString &caption);

private:
    void addRow(const QString &prefix, const QString &caption, const QString &suffix, bool first);
    QStringList m_captions;
};
