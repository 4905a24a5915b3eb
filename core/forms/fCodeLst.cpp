/*
 * Runs a modal lookup in which a row of a query is found by typing or clicking and handed back as
 * one text. PickCode sets the dialog up; showing it opens the query and lays out the columns, so
 * the setters must run first, and done() closes the query again. The grid reads the dataset
 * through a model and a title proxy, with the same row numbers at each level. The dataset's
 * current row is what OK reads: the search moves it directly, a click in the grid is copied to it,
 * and its own moves are copied back to the grid.
 */
#include "fCodeLst.h"

#include "Common.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "UnityId.h"
#include "d_GblHR.h"
#include "fTranslate.h"
#include "DialogButtons.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// The grid's own column titles over the dataset's model (the shared dataset's display labels
// stay as they are).
class TitleModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Keyed by column number; a column without an entry keeps the title that the dataset gives it.
    QHash<int, QString> titles;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the displayed text is replaced. Other roles and the vertical header still come from
        // the source model.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && titles.contains(section))
            return titles.value(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// These texts are compared exactly, case included. With any other kind codeColumn() returns an
// empty name and OK gives an empty pick.
const QString kCostCode = QStringLiteral("DravoltCostCode");
const QString kAreaCode = QStringLiteral("DravoltAreaCode");
const QString kPayCode = QStringLiteral("DravoltPayCode");

} } // namespace KESTRUM_UNITY_ID

TfrmCodeLst::TfrmCodeLst(QWidget *parent)
    : QDialog(parent)
    , m_model(new QueryTableModel(this))
    , m_titles(new KESTRUM_UNITY_ID::TitleModel(this))
    , m_sortGroup(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmCodeLst"));
    setWindowTitle(QStringLiteral("Code List"));

    Label1 = new QLabel(QStringLiteral("Code"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    Label1->setBuddy(edtSearch);

    grdCode = new QTableView(this);
    grdCode->setObjectName(QStringLiteral("grdCode"));
    grdCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCode->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCode->verticalHeader()->hide();
    m_model->setReadOnly(true);
    m_titles->setSourceModel(m_model);
    grdCode->setModel(m_titles);

    rdgSort = new QGroupBox(QStringLiteral("Sort by"), this);
    rdgSort->setObjectName(QStringLiteral("rdgSort"));
    rdgSortCode = new QRadioButton(QStringLiteral("Code"), rdgSort);
    rdgSortCode->setObjectName(QStringLiteral("rdgSortCode"));
    rdgSortDescription = new QRadioButton(QStringLiteral("Description"), rdgSort);
    rdgSortDescription->setObjectName(QStringLiteral("rdgSortDescription"));
    // This is checked before the group is connected, so rdgSortClick does not run and the query
    // keeps its own order until the user clicks a sort button.
    rdgSortCode->setChecked(true);
    m_sortGroup->addButton(rdgSortCode, 0);
    m_sortGroup->addButton(rdgSortDescription, 1);
    auto *sortLayout = new QHBoxLayout(rdgSort);
    sortLayout->addWidget(rdgSortCode);
    sortLayout->addWidget(rdgSortDescription);
    sortLayout->addStretch();

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(Label1);
    searchRow->addWidget(edtSearch, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(grdCode, 1);
    layout->addWidget(rdgSort);
    const widgets::OkCancelButtons buttons =
        widgets::addOkCancelRow(this, layout, {"OKBtn", QStringLiteral("&OK")}, {"CancelBtn", QStringLiteral("&Cancel")}, true);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    resize(520, 400);

    connect(edtSearch, &QLineEdit::textChanged, this, &TfrmCodeLst::edtSearchChange);
    connect(m_sortGroup, &QButtonGroup::idClicked, this, [this](int) { rdgSortClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TfrmCodeLst::OKBtnClick);
    connect(grdCode, &QTableView::doubleClicked, this, &TfrmCodeLst::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // setModel() gave the grid a new selection model, so this connection must come after it and
    // would be lost if another model were set later.
    connect(grdCode->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmCodeLst::followGrid);
    connect(m_model, &QueryTableModel::currentRowChanged, this, &TfrmCodeLst::followDataSet);
    // A model reset leaves the grid without a current cell, so the dataset's row is selected again
    // afterwards.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmCodeLst::followDataSet);

    // A failed translation is reported (message 10) and the form keeps its own texts.
    TranslateFormOrReport(this, LanguageCode);
}

TfrmCodeLst::~TfrmCodeLst() = default;

// The dataset is taken from the source once, here; one given to the source later is not picked up
// by this form. A null source leaves the model without a query, which the methods below check for.
void TfrmCodeLst::setDataSource(DataSource *source)
{
    m_source = source;
    m_model->setQuery(source ? source->dataSet() : nullptr);
}

void TfrmCodeLst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. They must not open the query again or drop the pick.
    if (!event->spontaneous())
        FormShow();
}

// accept(), reject() and closing the window all end here, so one place closes the query.
// OKBtnClick reads the row before it calls accept(), while the query is still open.
void TfrmCodeLst::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmCodeLst::FormShow()
{
    // The query is opened first because the column layout looks up fields in it and followDataSet
    // needs its current row.
    if (m_codeQuery)
        m_codeQuery->open();
    layoutColumns(m_source && dmGlobal && m_source == &dmGlobal->dsCostCode);
    followDataSet();
    m_pickedCode.clear();
    edtSearch->setFocus();
}

void TfrmCodeLst::FormClose()
{
    if (m_codeQuery)
        m_codeQuery->close();
}

// Two columns: the code (10 characters wide) and the description (100 wide).
void TfrmCodeLst::layoutColumns(bool costCodes)
{
    // The constructor stores a TitleModel in m_titles, which is what makes this cast valid. The
    // header only knows the base class.
    auto *titles = static_cast<KESTRUM_UNITY_ID::TitleModel *>(m_titles);
    titles->titles.clear();
    Query *q = m_model->query();
    if (!q)
        return;
    const QString codeField = costCodes ? QStringLiteral("ACostCode") : QStringLiteral("IArea");
    // A negative column means that there is nothing to show for that field; the steps below then
    // skip its title, width and position.
    const int codeColumn = m_model->columnOf(q->findField(codeField));
    const int descColumn = m_model->columnOf(q->findField(QStringLiteral("ADesc")));
    // The flag is set for the shown columns too, which undoes a hiding left from an earlier
    // layout.
    for (int c = 0; c < m_model->columnCount(); ++c)
        grdCode->setColumnHidden(c, c != codeColumn && c != descColumn);
    // With an average character width of 7 pixels the code column gets 70 pixels and the
    // description 700, which is wider than the initial window, so the grid scrolls sideways.
    const int charWidth = grdCode->fontMetrics().averageCharWidth();
    if (codeColumn >= 0) {
        titles->titles.insert(codeColumn, costCodes ? QStringLiteral("CostCode") : QStringLiteral("Area"));
        grdCode->setColumnWidth(codeColumn, 10 * charWidth);
    }
    if (descColumn >= 0) {
        titles->titles.insert(descColumn, QStringLiteral("Desc"));
        grdCode->setColumnWidth(descColumn, 100 * charWidth);
    }
    if (codeColumn >= 0 && descColumn >= 0) {
        QHeaderView *header = grdCode->horizontalHeader();
        // Only the place on screen changes, not the column numbers used elsewhere. With the
        // description at place 1 and the code at place 4, the code moves to 1 and the description
        // shifts to 2.
        if (header->visualIndex(codeColumn) > header->visualIndex(descColumn))
            header->moveSection(header->visualIndex(codeColumn), header->visualIndex(descColumn));
    }
    // The source model knows nothing of these titles and cannot announce them, so the header is
    // told here to read them again.
    emit m_titles->headerDataChanged(Qt::Horizontal, 0, qMax(0, m_model->columnCount() - 1));
}

void TfrmCodeLst::edtSearchChange(const QString &text)
{
    Query *q = m_model->query();
    if (!q || !q->active() || m_searchField.isEmpty())
        return;
    const Field *field = q->findField(m_searchField);
    if (!field)
        return;
    // The first row, in the current order, whose value (code numbers as their digits) begins
    // with the text; the grid stays where it is when none does.
    for (int row = 0; row < q->recordCount(); ++row) {
        if (q->valueAt(row, field->index()).toString().startsWith(text, Qt::CaseInsensitive)) {
            // Only the dataset is moved; the grid follows through followDataSet once the model
            // reports the new row. Typing 12 over the values 031, 120 and 125 stops at 120.
            q->moveTo(row);
            return;
        }
    }
}

void TfrmCodeLst::rdgSortClick()
{
    QAbstractButton *chosen = m_sortGroup->checkedButton();
    if (!chosen)
        return;
    Label1->setText(chosen->text());
    // With its signals on, clearing the box would start a search with the previous search field,
    // which is replaced only further down.
    edtSearch->blockSignals(true);
    edtSearch->clear();
    edtSearch->blockSignals(false);
    edtSearch->setFocus();
    if (chosen == rdgSortCode)
        m_searchField = m_codeKind == KESTRUM_UNITY_ID::kCostCode ? QStringLiteral("ACostCode") : QStringLiteral("IArea");
    else
        m_searchField = QStringLiteral("ADesc");
    if (!m_codeQuery)
        return;
    // One order clause: the statement is cut before its first "order ".
    QString sql = m_codeQuery->sql();
    // The position is found in a lowered copy but the cut is made in the original, so the rest
    // keeps its case. "select * from T order by X" is cut to "select * from T " and gets " Order
    // By ADesc ASC". The next click cuts that clause off again, so clauses do not pile up.
    const int order = sql.toLower().indexOf(QStringLiteral("order "));
    if (order > 0)
        sql = sql.left(order);
    m_codeQuery->setSql(sql + QStringLiteral(" Order By ") + m_searchField + QStringLiteral(" ASC"));
    m_codeQuery->open();
}

// The column depends on the code kind and not on the searched field, so OK still reads the code
// after a search by description.
QString TfrmCodeLst::codeColumn() const
{
    if (m_codeKind == KESTRUM_UNITY_ID::kCostCode)
        return QStringLiteral("ACostCode");
    if (m_codeKind == KESTRUM_UNITY_ID::kAreaCode)
        return QStringLiteral("IArea");
    if (m_codeKind == KESTRUM_UNITY_ID::kPayCode)
        return QStringLiteral("APayCode");
    return {};
}

void TfrmCodeLst::OKBtnClick()
{
    m_pickedCode.clear();
    const QString column = codeColumn();
    Query *q = m_model->query();
    if (!column.isEmpty()) {
        // Without an open query or without rows both parts stay empty and the pick is just the
        // three blanks; the dialog is accepted all the same.
        QString code, description;
        if (q && q->active() && !q->isEmpty()) {
            code = q->fieldByName(column).asString().trimmed();
            description = q->fieldByName(QStringLiteral("ADesc")).asString().trimmed();
        }
        m_pickedCode = code + QStringLiteral("   ") + description;
    }
    accept();
}

void TfrmCodeLst::followGrid()
{
    // m_syncing is set while one side moves the other, so the signal that comes back stops here
    // instead of bouncing between grid and dataset.
    if (m_syncing)
        return;
    Query *q = m_model->query();
    const int row = grdCode->currentIndex().row();
    if (!q || !q->active() || row < 0 || row == q->currentRow())
        return;
    m_syncing = true;
    q->moveTo(row);
    m_syncing = false;
}

void TfrmCodeLst::followDataSet()
{
    if (m_syncing)
        return;
    const int row = m_model->currentRow();
    if (row < 0)
        return;
    m_syncing = true;
    // The current cell keeps its column, so a row change does not throw the user back to the first
    // one.
    const int column = grdCode->currentIndex().isValid() ? grdCode->currentIndex().column() : 0;
    grdCode->setCurrentIndex(m_titles->index(row, column));
    m_syncing = false;
}

bool PickCode(TdmGlobal &dm, DataSource *source, const QString &section, QString &code)
{
    TfrmCodeLst dialog;
    // The source only tells the two lists apart: anything but dsCostCode, null included, opens the
    // areas.
    const bool costCodes = source == &dm.dsCostCode;
    dialog.setDataSource(costCodes ? &dm.dsCostCode : &dm.dsArea);
    dialog.setCodeQuery(costCodes ? &dm.qryCostCode : &dm.qryArea);
    dialog.setSearchField(costCodes ? QStringLiteral("ACostCode") : QStringLiteral("IArea"));
    dialog.setCodeKind(section);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    code = dialog.PickedCode();
    dm.RememberPickedCode(code, section);
    return true;
}
