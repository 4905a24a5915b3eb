#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Choose Paycode": one text box for a new code. OK closes with Accepted when the box holds
// text and as Cancel when it is empty. Callers may replace the label's text.
class TfrmName : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmName(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *cmdOK;

    // The typed code, trimmed.
    QString code() const;
    void cmdOKClick();
};

// "Please select an item": a list the caller fills. OK is usable while an item is selected;
// SelectedItem is the text of the first selected item of the last click.
class TfrmSelItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelItem(QWidget *parent = nullptr);

    QListWidget *lstItems;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QString SelectedItem;

    void lstItemsClick();
    // The texts of every selected item (with multiple selection switched on).
    QStringList selectedItems() const;
};
