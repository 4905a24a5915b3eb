#pragma once

#include "DataSource.h"

#include <QPointer>
#include <QTableView>

class Field;
class Query;
class QueryTableModel;

// A grid of a dataset: one row per record, one column per visible field. Its current row is
// the dataset's current record both ways: moving in the grid moves the dataset, and moving
// the dataset moves the grid. Cells are edited in place unless the grid is read-only. Only
// the rows on screen are read to paint.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    // Binds the grid to `source` when it first shows, or sooner when anything asks the grid for
    // its model's fields or its dataset (tableModel, dataSet, selectedField...): a grid on a page
    // the user has not opened reads, lays out and measures nothing. Until then its view's own
    // model (QAbstractItemView::model) is empty: code that reads the view itself calls bindNow.
    void setDataSourceWhenShown(DataSource *source);
    // Binds a grid still waiting for its first show (nothing when it is bound).
    void bindNow() const;
    bool bound() const { return !m_bindPending; }
    DataSource *dataSource() const { return m_source; }
    Query *dataSet() const;
    QueryTableModel *tableModel() const
    {
        bindNow();
        return m_model;
    }

    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // The field of the current column (nullptr when none).
    Field *selectedField() const;
    // Widens every column that is narrower than its title (the grid does this itself whenever
    // the columns or their titles change).
    void fitColumnsToTitles();
    // Sizes every column to its texts now and again whenever rows are read, added or changed
    // (short lists whose rows the user adds while the grid is shown).
    void keepColumnsFittedToContents();
    // Takes the keyboard focus to the current row's first shown column, so that what the user
    // types next goes into that cell (after a button appended or began editing a row).
    void focusCurrentRow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bind();
    // Widens the columns first..last that are narrower than their titles.
    void fitColumns(int first, int last);
    void followDataSet(int row);
    void followGrid(const QModelIndex &current, const QModelIndex &previous);

    QueryTableModel *m_model;
    QPointer<DataSource> m_source;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_bindPending = false;
};
