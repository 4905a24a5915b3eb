#include "DBGrid.h"

#include "DBDataLink.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "UnityId.h"
#include "Query.h"
#include "QueryTableModel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace { namespace KESTRUM_UNITY_ID {
// A cell's edit line takes no more than its column holds.
class ColumnWidthDelegate : public QStyledItemDelegate
{
public:
    explicit ColumnWidthDelegate(QueryTableModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const Field *f = m_model->fieldAt(index.column());
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && f && f->dataType() == ftString && f->size() > 0)
            line->setMaxLength(f->size());
        return editor;
    }

private:
    QueryTableModel *m_model;
};
} } // namespace KESTRUM_UNITY_ID

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new QueryTableModel(this))
{
    setModel(m_model);
    setItemDelegate(new KESTRUM_UNITY_ID::ColumnWidthDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    // Fixed row heights: the view never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // A column is never narrower than its title, however the titles come and change.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::fitColumnsToTitles);
    // A changed title measures only its own column: a form that captions its fields one by one
    // would otherwise measure every title once per field.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    fitColumns(first, last);
            });
    connect(m_model, &QueryTableModel::currentRowChanged, this, &DBGrid::followDataSet);
    connect(m_model, &QueryTableModel::editFailed, this, [](const QString &message) { dialogs::showError(message); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::followGrid);
}

void DBGrid::setDataSource(DataSource *source)
{
    m_source = source;
    bind();
}

void DBGrid::setDataSourceWhenShown(DataSource *source)
{
    m_source = source;
    if (isVisible())
        bind();
    else
        m_bindPending = true;
}

void DBGrid::bindNow() const
{
    if (m_bindPending)
        const_cast<DBGrid *>(this)->bind();
}

void DBGrid::bind()
{
    m_bindPending = false;
    // The source's dataset as it is now: a source given another dataset while the grid waited
    // shows that one.
    m_model->setQuery(m_source ? m_source->dataSet() : nullptr);
    fitColumnsToTitles();
    followDataSet(m_model->currentRow());
}

void DBGrid::showEvent(QShowEvent *event)
{
    bindNow();
    QTableView::showEvent(event);
}

void DBGrid::fitColumnsToTitles()
{
    bindNow();
    fitColumns(0, m_model->columnCount() - 1);
}

void DBGrid::keepColumnsFittedToContents()
{
    resizeColumnsToContents();
    const QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::modelReset, this, &QTableView::resizeColumnsToContents, Qt::UniqueConnection);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &QTableView::resizeColumnsToContents, Qt::UniqueConnection);
    connect(rows, &QAbstractItemModel::dataChanged, this, &QTableView::resizeColumnsToContents, Qt::UniqueConnection);
}

void DBGrid::fitColumns(int first, int last)
{
    QHeaderView *titles = horizontalHeader();
    last = std::min(last, m_model->columnCount() - 1);
    for (int column = std::max(first, 0); column <= last; ++column) {
        const int needed = titles->sectionSizeHint(column);
        if (columnWidth(column) < needed)
            setColumnWidth(column, needed);
    }
}

Query *DBGrid::dataSet() const
{
    bindNow();
    return m_model->query();
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void DBGrid::focusCurrentRow()
{
    bindNow();
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row >= m_model->rowCount())
        return;
    QHeaderView *titles = horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        if (isColumnHidden(column))
            continue;
        const QModelIndex cell = m_model->index(row, column);
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
        scrollTo(cell);
        break;
    }
    setFocus(Qt::OtherFocusReason);
}

Field *DBGrid::selectedField() const
{
    bindNow();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    return m_model->fieldAt(column);
}

void DBGrid::followDataSet(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex target = m_model->index(row, std::max(0, std::min(column, m_model->columnCount() - 1)));
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
        // A hidden grid (on a page not shown) does not scroll on every move of its dataset:
        // the view scrolls to its current row when it shows.
        if (isVisible())
            scrollTo(target);
    }
    m_syncing = false;
}

void DBGrid::followGrid(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_syncing || !current.isValid())
        return;
    Query *q = m_model->query();
    if (!q || !q->active() || current.row() == q->currentRow())
        return;
    m_syncing = true;
    const bool ok = DBDataLink::run([&] { q->moveTo(current.row()); });
    m_syncing = false;
    if (!ok || q->currentRow() != current.row()) {
        // The dataset stayed (a refused post): the grid goes back to it.
        Q_UNUSED(previous);
        followDataSet(q->currentRow());
    }
}
