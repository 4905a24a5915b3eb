#include "fBasePgc.h"

#include "DBCheckBox.h"
#include "DBGrid.h"
#include "UnityId.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

// The "List" page: tells the form when it is shown (a grid made then is shown with it, in
// the same show, before the tab's change is announced).
class ListPage : public QWidget
{
public:
    std::function<void()> shown;

protected:
    void showEvent(QShowEvent *event) override
    {
        if (shown)
            shown();
        QWidget::showEvent(event);
    }
};

} } // namespace KESTRUM_UNITY_ID

TfrmBasePgc::TfrmBasePgc(QWidget *parent)
    : TfrmBasePgc(parent, false)
{
}

TfrmBasePgc::TfrmBasePgc(QWidget *parent, bool listGridLater)
    : TfrmBaseBasic(parent)
{
    setObjectName(QStringLiteral("frmBasePgc"));
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcDetails = new QTabWidget(ClientArea);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    layout->addWidget(pgcDetails);
    tbsEdit = new QWidget;
    tbsEdit->setObjectName(QStringLiteral("tbsEdit"));
    pgcDetails->addTab(tbsEdit, QStringLiteral("Details"));
    auto *listPage = new KESTRUM_UNITY_ID::ListPage;
    tbsBrowse = listPage;
    tbsBrowse->setObjectName(QStringLiteral("tbsBrowse"));
    pgcDetails->addTab(tbsBrowse, QStringLiteral("List"));
    auto *browseLayout = new QVBoxLayout(tbsBrowse);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    if (listGridLater)
        listPage->shown = [this] { ListGrid(); };
    else
        makeListGrid();
    pgcDetails->setCurrentWidget(tbsEdit);
    // Only the page on show asks for room: the list keeps its own scroll bars in view however
    // tall the details page is, and only the details page scrolls the form.
    const auto sizeByCurrentPage = [this] {
        for (int i = 0; i < pgcDetails->count(); ++i) {
            const bool current = i == pgcDetails->currentIndex();
            pgcDetails->widget(i)->setSizePolicy(current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                                 current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        pgcDetails->updateGeometry();
    };
    connect(pgcDetails, &QTabWidget::currentChanged, this, sizeByCurrentPage);
    sizeByCurrentPage();
}

void TfrmBasePgc::makeListGrid()
{
    grdBrowse = new DBGrid(tbsBrowse);
    grdBrowse->setObjectName(QStringLiteral("grdBrowse"));
    grdBrowse->setReadOnly(true);
    grdBrowse->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbsBrowse->layout()->addWidget(grdBrowse);
    connect(grdBrowse, &QAbstractItemView::doubleClicked, this, [this] { runCommand([this] { grdBrowseDblClick(); }); });
}

DBGrid *TfrmBasePgc::ListGrid()
{
    if (grdBrowse)
        return grdBrowse;
    makeListGrid();
    // Made after the screen's creation: bound as the creation would have bound it.
    if (m_listSourceGiven) {
        if (BindListWhenShown)
            grdBrowse->setDataSourceWhenShown(DBNavigator->dataSource());
        else
            grdBrowse->setDataSource(DBNavigator->dataSource());
    }
    // Made while its page shows: shown with it.
    if (tbsBrowse->isVisible())
        grdBrowse->show();
    return grdBrowse;
}

void TfrmBasePgc::FormCreate()
{
    m_listSourceGiven = true;
    // A list bound at once is made at once.
    if (!grdBrowse && !BindListWhenShown)
        makeListGrid();
    if (grdBrowse) {
        if (BindListWhenShown)
            grdBrowse->setDataSourceWhenShown(DBNavigator->dataSource());
        else
            grdBrowse->setDataSource(DBNavigator->dataSource());
    }
    TfrmBaseBasic::FormCreate();
}

void TfrmBasePgc::showListTab(bool visible)
{
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsBrowse), visible);
}

void TfrmBasePgc::cmdAddClick()
{
    pgcDetails->setCurrentWidget(tbsEdit);
    showListTab(false);
    try {
        TfrmBaseBasic::cmdAddClick();
    } catch (...) {
        showListTab(true);
        throw;
    }
    // A new record starts with every box unchecked (a box that cannot take it is left).
    for (DBCheckBox *box : findChildren<DBCheckBox *>())
        box->enterChecked(false);
}

void TfrmBasePgc::cmdEditClick()
{
    pgcDetails->setCurrentWidget(tbsEdit);
    showListTab(false);
    try {
        TfrmBaseBasic::cmdEditClick();
    } catch (...) {
        showListTab(true);
        throw;
    }
}

void TfrmBasePgc::cmdSaveClick()
{
    showListTab(true);
    try {
        TfrmBaseBasic::cmdSaveClick();
    } catch (...) {
        showListTab(false); // still editing
        throw;
    }
}

void TfrmBasePgc::cmdCancelClick()
{
    showListTab(true);
    TfrmBaseBasic::cmdCancelClick();
}

void TfrmBasePgc::grdBrowseDblClick()
{
    pgcDetails->setCurrentWidget(tbsEdit);
}
