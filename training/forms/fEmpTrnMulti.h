#pragma once

#include "forms/fBasDialog.h"
#include "uTraining.h"
#include "uTrnMulti.h"

#include <QAbstractTableModel>

class DBDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TKOPopUpList;

// The grid of TfrmEmpTrnMulti over a TrainingCompletionGrid: columns 0 to 2 the employee,
// then per subject a tick column ("Y"/"N", red with a comment where the employee has no plan
// row) and a hidden column holding the plan row's key.
class TrainingCompletionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TrainingCompletionModel(TrainingCompletionGrid &grid, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The subject shown in bold (the chosen one).
    void setBoldSubject(const QString &subject);
    // The grid changed as a whole.
    void reset();
    // The subject of a tick column, and whether a column is a hidden key column.
    static bool isKeyColumn(int column) { return column >= 3 && (column - 3) % 2 == 1; }
    static int subjectOf(int column) { return column < 3 ? -1 : (column - 3) / 2; }

private:
    TrainingCompletionGrid &m_grid;
    QString m_bold;
};

// "Complete Multiple Training Records": the plan rows of one course for the listed
// employees, ticked per subject, completed together with common values.
class TfrmEmpTrnMulti : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmEmpTrnMulti(QWidget *parent = nullptr);

    QComboBox *cboCourse;
    QComboBox *cboSubject;
    QTableView *grdCourse;
    DBDateEdit *dtpDate;
    QComboBox *cboCompleted;
    QLineEdit *edtAssessment;
    TKOPopUpList *popAssessment;
    QLineEdit *edtAddCost;
    QPlainTextEdit *memNotes;
    QPushButton *cmdSelect;
    QPushButton *cmdDeselect;
    // The duration unit of the payroll cost (the plan page's "days").
    QLabel *lblUnit;

    TrainingCompletionGrid Grid;
    TrainingCompletionModel *Model;

    void cboCourseChange();
    void cboSubjectChange();
    void cmdSelectClick();
    void cmdDeselectClick();
    void cmdokClick() override;
    // Completes one plan row.
    void CompletePlanRow(int iKey);

private:
    CompletionValues m_values;
};
