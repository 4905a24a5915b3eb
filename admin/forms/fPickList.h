#pragma once

#include "forms/fBasDialog.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TPickLists;

// "Assign Slave": chooses the list that becomes the slave of another.
class TfrmAssignSlave : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmAssignSlave(QWidget *parent = nullptr);

    QLabel *lblSlave;
    QComboBox *cmbSlave;
    // The types at the captions' positions.
    QStringList SlaveTypes;

    QString ChosenType() const;
};

// "Pick List Maintenance": adds and deletes the entries of the screens' pick lists and pairs
// a list with a slave list whose entries depend on the master's value.
class TfrmPickList : public TfrmBasDialog
{
    Q_OBJECT
public:
    // `activeScreen`: the caption of the main window's active screen, selected when listed.
    explicit TfrmPickList(const QString &activeScreen = {}, QWidget *parent = nullptr);
    ~TfrmPickList() override;

    QLabel *lblHeader;
    QComboBox *cmbForms;
    QComboBox *cmbMaster;
    // The list types at the captions' positions.
    QStringList MasterTypes;
    QLineEdit *edtSlave;
    QString SlaveType;
    QPushButton *cmdAssign;
    QListWidget *lstMaster;
    QListWidget *lstSlave;
    QToolButton *cmdAddMaster;
    QToolButton *cmdDelMaster;
    QToolButton *cmdAddSlave;
    QToolButton *cmdDelSlave;
    QPushButton *cmdHelp;
    QPushButton *cmdClose;

    // The slave button of the selected list ("" when it has none).
    QString CurrentSlave;

    void cmbFormsChange();
    void cmbMasterChange();
    void lstMasterClick();
    void cmdAddMasterClick();
    void cmdDelMasterClick();
    void cmdAddSlaveClick();
    void cmdDelSlaveClick();
    void cmdAssignClick();
    void cmdCloseClick();

    QString Screen() const;
    QString ListType() const;

private:
    void loadLists();
    void loadMaster(int select);
    void showSlaveEntries();
    void buttonStates();

    std::unique_ptr<TPickLists> m_lists;
};
