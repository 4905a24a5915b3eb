#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Auto Increase By": raises points 1 to 24 of the current grade, of every grade or of the
// listed grades by a percentage, with or without rounding to whole units. Writes straight to
// PayScale (no change log).
class TfrmScaleWizard : public QDialog
{
    Q_OBJECT
public:
    // `grade`: the grade of the opener's current row.
    explicit TfrmScaleWizard(const QString &grade, QWidget *parent = nullptr);

    QStackedWidget *Notebook1;
    QRadioButton *rbCurrent;
    QRadioButton *rbAll;
    QRadioButton *rbCertain;
    QLineEdit *edtPercent;
    QComboBox *cboType;
    QPushButton *btnEditList;
    QLabel *lblProgress;
    QProgressBar *pbProgress;
    QListWidget *lstGrades;
    QPushButton *btnBack;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void btnOKClick();
    void btnEditListClick();
    void mnuDeleteClick();

private:
    QString m_grade;
};
