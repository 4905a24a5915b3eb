#include "fBasePgc.h"

#include "DBCheckBox.h"
#include "DBGrid.h"

#include <QTabWidget>
#include <QVBoxLayout>

TfrmBasePgc::TfrmBasePgc(QWidget *parent)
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
    tbsBrowse = new QWidget;
    tbsBrowse->setObjectName(QStringLiteral("tbsBrowse"));
    pgcDetails->addTab(tbsBrowse, QStringLiteral("List"));
    auto *browseLayout = new QVBoxLayout(tbsBrowse);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    grdBrowse = new DBGrid(tbsBrowse);
    grdBrowse->setObjectName(QStringLiteral("grdBrowse"));
    grdBrowse->setReadOnly(true);
    grdBrowse->setSelectionBehavior(QAbstractItemView::SelectRows);
    browseLayout->addWidget(grdBrowse);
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
    connect(grdBrowse, &QAbstractItemView::doubleClicked, this, [this] { runCommand([this] { grdBrowseDblClick(); }); });
}

void TfrmBasePgc::FormCreate()
{
    if (BindListWhenShown)
        grdBrowse->setDataSourceWhenShown(DBNavigator->dataSource());
    else
        grdBrowse->setDataSource(DBNavigator->dataSource());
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
