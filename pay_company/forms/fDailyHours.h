#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QPushButton;

// "Daily Hours Entry": the seven weekday hours of a pay record, Monday first. OK answers Yes;
// Changed tells whether any box was edited since the dialog was shown.
class TfrmDailyHours : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDailyHours(QWidget *parent = nullptr);

    QList<QLineEdit *> edtDays; // Monday..Sunday
    QPushButton *btnOK;
    QPushButton *btnClose;
    bool Changed = false;

    void setHours(const QStringList &hours);
    QStringList hours() const;

protected:
    void showEvent(QShowEvent *event) override;
};
