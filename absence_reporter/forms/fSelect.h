#pragma once

#include <QDialog>

class QComboBox;

// The filter chooser: one list "Filter" of the named filters of a folder.
class TfrmSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelect(const QString &folder, QWidget *parent = nullptr);
    QComboBox *cboFilter;
};
