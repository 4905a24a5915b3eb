#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

class Field;
class Query;

// Shows a dataset in a grid: one row per visible record, one column per visible field,
// headers from the fields' display labels. It reads the dataset's row buffer for the rows a
// view asks for and issues no SQL. Editing a cell moves the dataset to that record, puts it
// into edit mode and sets the field; the edit is posted when the dataset moves on or the
// screen posts. The model follows the dataset's inserts, deletes, reopenings and moves.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryTableModel(QObject *parent = nullptr);
    explicit QueryTableModel(Query *query, QObject *parent = nullptr);

    void setQuery(Query *query);
    Query *query() const;
    // A read-only model refuses edits whatever the dataset allows.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // A text field shown as a check box holding checkedText / uncheckedText ("TRUE"/"FALSE").
    void setCheckBoxField(const QString &fieldName, const QString &checkedText, const QString &uncheckedText);

    // The field shown in a column, and the column of a field (-1 when hidden).
    Field *fieldAt(int column) const;
    int columnOf(const Field *field) const;
    // The dataset's current record as a row (-1 when none).
    int currentRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // A dataset read on demand gives its further rows as the view scrolls to them.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    // An edit through setData was refused (a value that does not convert, a read-only record,
    // a failed post): the grid shows the message.
    void editFailed(const QString &message);

private:
    QVariant cellData(const QModelIndex &index, int role) const;
    void connectQuery();
    void rebuildColumns();
    void onAboutToChange();
    void onChanged();
    void onFieldLookChanged(Field *field);

    struct CheckBox
    {
        QString checked;
        QString unchecked;
    };

    QPointer<Query> m_query;
    QList<Field *> m_columns;
    int m_rows = 0;
    bool m_readOnly = false;
    bool m_resetting = false;
    QHash<QString, CheckBox> m_checkBoxes; // by upper-case field name
};
