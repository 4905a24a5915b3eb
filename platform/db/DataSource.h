#pragma once

#include "DataSetTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>

class Field;
class Query;

// Links a dataset to data-aware controls and to detail datasets (Query::setMasterSource).
// Controls listen to its signals and start editing through edit(), which puts the dataset
// into edit mode only when autoEdit is on.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Query *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(Query *dataSet);
    Query *dataSet() const;
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // A disabled source tells its controls nothing and shows them an inactive dataset.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The dataset's state; dsInactive without an open dataset or while disabled.
    DataSetState state() const;
    // What a control calls before it changes a field: with autoEdit, a browsing dataset
    // goes into edit mode; returns whether the dataset is now editing or inserting.
    bool edit();

    // The datasets that take their parameters from this source.
    QList<Query *> details() const;

signals:
    void stateChanged();
    // field is null when the whole record changed (moved, opened, posted, cancelled...).
    void dataChanged(Field *field);
    void recordChanged();
    // Just before a post: controls write the text being typed into their fields.
    void updateData();

private:
    friend class Query;
    void connectDataSet();
    void addDetail(Query *detail);
    void removeDetail(Query *detail);
    void masterRecordChanged();

    QPointer<Query> m_dataSet;
    QList<QPointer<Query>> m_details;
    bool m_autoEdit = true;
    bool m_enabled = true;
};
