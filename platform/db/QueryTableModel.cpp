/*
 * Presents the fetched records of a Query to Qt views and turns the query's change signals into
 * the begin and end calls that Qt's model contract asks for. The cached columns and row count
 * change between such a pair, which keeps views in step with them. Reads run from data through
 * cellData into the query, by row and field index. Writes run through setData, which asks flags
 * for permission, moves the query to the record if needed and sets the field there, without
 * posting it.
 */
#include "QueryTableModel.h"

#include "Database.h"
#include "Query.h"

QueryTableModel::QueryTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QueryTableModel::QueryTableModel(Query *query, QObject *parent)
    : QAbstractTableModel(parent)
{
    setQuery(query);
}

void QueryTableModel::setQuery(Query *query)
{
    beginResetModel();
    // Signals of the old query would otherwise go on changing the row count and columns that now
    // belong to the new one.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    rebuildColumns();
    m_rows = query ? query->fetchedRecordCount() : 0;
    if (query)
        connectQuery();
    endResetModel();
}

Query *QueryTableModel::query() const
{
    return m_query;
}

void QueryTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void QueryTableModel::setCheckBoxField(const QString &fieldName, const QString &checkedText,
                                       const QString &uncheckedText)
{
    // Keys are upper case because cellData, flags and setData fold the field name the same way; a
    // second call for a field replaces its texts.
    m_checkBoxes.insert(fieldName.toUpper(), CheckBox{checkedText, uncheckedText});
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

void QueryTableModel::connectQuery()
{
    Query *q = m_query;
    connect(q, &Query::dataSetAboutToChange, this, &QueryTableModel::onAboutToChange);
    connect(q, &Query::dataSetChanged, this, &QueryTableModel::onChanged);
    connect(q, &Query::rowAboutToBeInserted, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(q, &Query::rowInserted, this, [this](int) {
        // The count must be right before endInsertRows, since views may ask for rowCount while it
        // runs.
        ++m_rows;
        endInsertRows();
    });
    // Both ends are inclusive: first 50 and last 99 announce 50 new rows.
    connect(q, &Query::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(q, &Query::rowsAppended, this, [this] {
        m_rows = m_query->fetchedRecordCount();
        endInsertRows();
    });
    connect(q, &Query::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(q, &Query::rowRemoved, this, [this](int) {
        --m_rows;
        endRemoveRows();
    });
    connect(q, &Query::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(q, &Query::currentChanged, this, [this] { emit currentRowChanged(currentRow()); });
    connect(q, &Query::fieldLookChanged, this, &QueryTableModel::onFieldLookChanged);
    // Emitted from the QObject destructor, when the Query part is already gone, so the handler
    // only drops the raw Field pointers and the count.
    connect(q, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns.clear();
        m_rows = 0;
        endResetModel();
    });
}

void QueryTableModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_query)
        return;
    for (Field *f : m_query->fields()) {
        // Hidden fields leave no gap: with the second of three hidden, the third becomes column 1.
        // A field with a negative index has no place in the row buffer that cellData reads.
        if (f->visible() && f->index() >= 0)
            m_columns.append(f);
    }
}

void QueryTableModel::onAboutToChange()
{
    // A repeated announcement before onChanged must not open a second reset, as only one
    // endResetModel follows.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void QueryTableModel::onChanged()
{
    // A change that came without an announcement opens its own reset here, so endResetModel has
    // its partner.
    if (!m_resetting)
        beginResetModel();
    rebuildColumns();
    m_rows = m_query ? m_query->fetchedRecordCount() : 0;
    // Cleared before endResetModel, whose listeners may set off another change that needs a reset
    // of its own.
    m_resetting = false;
    endResetModel();
    emit currentRowChanged(currentRow());
}

void QueryTableModel::onFieldLookChanged(Field *field)
{
    const int column = columnOf(field);
    // Compares whether the field has a column with whether it should: column -1 for a visible
    // field with index 2 gives false against true, so the columns are rebuilt.
    if ((column >= 0) != (field->visible() && field->index() >= 0)) {
        // Shown or hidden: the columns change.
        beginResetModel();
        rebuildColumns();
        endResetModel();
        return;
    }
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

Field *QueryTableModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int QueryTableModel::columnOf(const Field *field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i) == field)
            return i;
    }
    return -1;
}

int QueryTableModel::currentRow() const
{
    return m_query ? m_query->currentRow() : -1;
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query && m_query->active() && m_query->moreRowsToFetch();
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_query->fetchMoreRows();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    // A view paints from inside Qt's event handling, where an exception must not pass: a value
    // that does not convert (text in a number column) or a failing calculated field shows empty.
    try {
        return cellData(index, role);
    } catch (const DbError &) {
        return {};
    } catch (const AbortError &) {
        return {};
    }
}

QVariant QueryTableModel::cellData(const QModelIndex &index, int role) const
{
    const Field *f = m_columns.at(index.column());
    // m_rows is the count last told to views, so the query's own count and the field's index are
    // checked again before its buffer is read.
    if (f->index() < 0 || index.row() >= m_query->fetchedRecordCount())
        return {};
    const auto box = m_checkBoxes.constFind(f->fieldName().toUpper());
    const bool isBox = box != m_checkBoxes.constEnd();
    switch (role) {
    case Qt::DisplayRole:
        if (isBox)
            return {};
        return m_query->displayTextAt(index.row(), f->index());
    case Qt::EditRole:
        return m_query->valueAt(index.row(), f->index());
    case Qt::CheckStateRole:
        if (!isBox)
            return {};
        // The comparison ignores case and knows no third state: with "TRUE" as the checked text,
        // "true" is checked, while "FALSE" or an empty text is unchecked.
        return m_query->displayTextAt(index.row(), f->index()).compare(box->checked, Qt::CaseInsensitive) == 0
            ? Qt::Checked
            : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (f->dataType()) {
        case ftInteger:
        case ftLargeint:
        case ftFloat:
        case ftBCD:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const Field *f = fieldAt(section))
            return f->displayLabel();
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_query)
        return result;
    const Field *f = fieldAt(index.column());
    if (!f)
        return result;
    if (m_readOnly || !m_query->canModify() || f->readOnly() || f->isCalculated())
        return result;
    // A check box is toggled in place, so it does not get ItemIsEditable, which would let a view
    // open a text editor over it.
    if (m_checkBoxes.contains(f->fieldName().toUpper()))
        return result | Qt::ItemIsUserCheckable;
    return result | Qt::ItemIsEditable;
}

bool QueryTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_query || index.row() >= m_rows)
        return false;
    Field *f = fieldAt(index.column());
    if (!f || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const auto box = m_checkBoxes.constFind(f->fieldName().toUpper());
    const bool isBox = box != m_checkBoxes.constEnd();
    if ((isBox && role != Qt::CheckStateRole) || (!isBox && role != Qt::EditRole))
        return false;
    Query *q = m_query;
    try {
        // The record is found by bookmark: posting the record being left may move rows.
        const Bookmark target = q->bookmarkAt(index.row());
        // Staying on the current record skips the post, so several of its cells can be changed in
        // one edit.
        if (q->bookmark() != target) {
            q->checkBrowseMode();
            // Asked after checkBrowseMode, because the post may have taken the target row away.
            if (!q->bookmarkValid(target))
                return false;
            q->gotoBookmark(target);
        }
        if (q->state() != dsEdit && q->state() != dsInsert)
            q->edit();
        // Only Qt::Checked (2) writes the checked text; 0 and the partial state 1 both write the
        // unchecked one.
        if (isBox)
            f->setAsString(value.toInt() == Qt::Checked ? box->checked : box->unchecked);
        else
            f->setValue(value);
        return true;
    } catch (const AbortError &) {
        return false; // a handler cancelled the edit silently
    } catch (const DbError &error) {
        emit editFailed(error.message());
        return false;
    } catch (const std::exception &error) {
        emit editFailed(QString::fromLocal8Bit(error.what()));
        return false;
    }
}
