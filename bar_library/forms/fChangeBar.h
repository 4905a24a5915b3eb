#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class TSuperLabel;

// "Change Menu Component": the bar the selected buttons move to. The caller fills cboBars
// (each entry's data is the bar's position in the manager's bar list).
class TfrmChangeBar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChangeBar(QWidget *parent = nullptr);

    TSuperLabel *lblChooseBar = nullptr;
    QComboBox *cboBars = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
