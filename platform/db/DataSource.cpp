/*
 * Relays the signals of one Query to the listening controls and passes its record changes on to
 * the detail queries. setDataSet() keeps registration and signal connections in step, so the
 * source is attached to at most one dataset. While the source is disabled, relaying stops and
 * state() reports dsInactive. Queries are held through QPointer, so one destroyed elsewhere reads
 * as null.
 */
#include "DataSource.h"

#include "Query.h"

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

DataSource::DataSource(Query *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->unregisterSource(this);
}

void DataSource::setDataSet(Query *dataSet)
{
    // Connecting the same dataset again would deliver each of its signals twice.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        // Also removes the lambdas of connectDataSet(), since they were connected with this object
        // as their context.
        disconnect(m_dataSet, nullptr, this, nullptr);
        m_dataSet->unregisterSource(this);
    }
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->registerSource(this);
        connectDataSet();
    }
    emit stateChanged();
    emit dataChanged(nullptr);
    emit recordChanged();
}

Query *DataSource::dataSet() const
{
    return m_dataSet;
}

// The lambdas test m_enabled when a signal arrives, so switching it needs no reconnecting.
void DataSource::connectDataSet()
{
    Query *q = m_dataSet;
    connect(q, &Query::stateChanged, this, [this] {
        if (m_enabled)
            emit stateChanged();
    });
    auto record = [this] {
        if (!m_enabled)
            return;
        emit dataChanged(nullptr);
        emit recordChanged();
    };
    connect(q, &Query::currentChanged, this, record);
    connect(q, &Query::dataSetChanged, this, record);
    connect(q, &Query::fieldChanged, this, [this](Field *field) {
        if (m_enabled)
            emit dataChanged(field);
    });
    connect(q, &Query::updateDataRequested, this, [this] {
        if (m_enabled)
            emit updateData();
    });
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    // Set before the signals, so that a listener asking state() gets the new answer.
    m_enabled = on;
    emit stateChanged();
    emit dataChanged(nullptr);
    emit recordChanged();
    // Details heard nothing while the source was disabled and catch up here.
    if (on)
        masterRecordChanged();
}

DataSetState DataSource::state() const
{
    if (!m_enabled || !m_dataSet)
        return dsInactive;
    return m_dataSet->state();
}

bool DataSource::edit()
{
    if (!m_enabled || !m_dataSet)
        return false;
    const DataSetState st = m_dataSet->state();
    if (st == dsEdit || st == dsInsert)
        return true;
    if (st == dsBrowse && m_autoEdit) {
        m_dataSet->edit();
        return m_dataSet->state() == dsEdit || m_dataSet->state() == dsInsert;
    }
    return false;
}

QList<Query *> DataSource::details() const
{
    QList<Query *> result;
    for (const QPointer<Query> &q : m_details) {
        if (q)
            result.append(q);
    }
    return result;
}

void DataSource::addDetail(Query *detail)
{
    if (!m_details.contains(detail))
        m_details.append(detail);
}

void DataSource::removeDetail(Query *detail)
{
    m_details.removeAll(detail);
}

void DataSource::masterRecordChanged()
{
    if (!m_enabled)
        return;
    // Iterates over a copy, because a detail's reaction may add or remove details.
    const QList<QPointer<Query>> details = m_details;
    for (const QPointer<Query> &q : details) {
        if (q)
            q->masterRecordChanged();
    }
}
