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
    DataSource *dataSource() const { return m_source; }
    Query *dataSet() const;
    QueryTableModel *tableModel() const { return m_model; }

    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // The field of the current column (nullptr when none).
    Field *selectedField() const;
    // Widens every column that is narrower than its title (the grid does this itself whenever
    // the columns or their titles change).
    void fitColumnsToTitles();
    // Takes the keyboard focus to the current row's first shown column, so that what the user
    // types next goes into that cell (after a button appended or began editing a row).
    void focusCurrentRow();

private:
    // Widens the columns first..last that are narrower than their titles.
    void fitColumns(int first, int last);
    void followDataSet(int row);
    void followGrid(const QModelIndex &current, const QModelIndex &previous);

    QueryTableModel *m_model;
    QPointer<DataSource> m_source;
    bool m_readOnly = false;
    bool m_syncing = false;
};
