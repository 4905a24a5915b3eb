/*
 * Shows the stored layout rows of the runtime screen designer on three tabs and lets the user
 * change some of them. Behind each tab stands the same chain: a query feeds a data source, which
 * feeds a grid. The queries cache their edits, so a button first changes the current row in memory
 * and applyChanges then writes it to the database. The constructor creates queries, data sources
 * and widgets in that order and opens the queries near its end, once the screen key is bound.
 */
#include "UnityId.h"
#include "fDVView.h"

#include "uReportGrid.h"
#include "uScreenDesign.h"

#include "Aliases.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "uConnections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

using Titles = QList<QPair<const char *, const char *>>;

// Returns the query configured but not yet open, so that the caller can still bind parameters. The
// SQL, the update table and the key columns must fit together, because the keys identify the row
// when a cached change is written.
std::unique_ptr<Query> viewQuery(const QString &sql, const QString &table, const QStringList &keys, const Titles &titles)
{
    auto query = std::make_unique<Query>(&RequireSystemDatabase(aliases::GlobalProd()));
    query->setSql(sql);
    query->setCachedUpdates(true);
    // The designer's own layout rows (positions and properties of screen controls), no HR data.
    query->setUnaudited(QStringLiteral("screen designer layout"));
    query->setUpdateTable(table, keys);
    // The titles are captured by value because the caller's list is gone by the time open() runs
    // this handler. The pairs hold bare char pointers, which stay valid because the callers pass
    // string literals.
    query->afterOpen = [titles](Query &q) {
        for (const auto &[field, title] : titles)
            q.fieldByName(QString::fromLatin1(field)).setDisplayLabel(QString::fromLatin1(title));
    };
    return query;
}

// Hands the grid and the layout back through reference parameters: the grid goes straight into a
// member, and the layout lets the caller add a row of buttons below it.
QWidget *page(QTabWidget *book, const char *name, const char *caption, DBGrid *&grid, DataSource *source, QVBoxLayout *&layout)
{
    auto *w = new QWidget(book);
    w->setObjectName(QString::fromLatin1(name));
    layout = new QVBoxLayout(w);
    grid = new DBGrid(w);
    grid->setDataSource(source);
    layout->addWidget(grid, 1);
    book->addTab(w, QString::fromLatin1(caption));
    return w;
}

// Only an explicit Yes counts as consent; with any other answer the callers leave the row alone.
bool askDelete()
{
    return DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("Are you sure you wish to delete this item?"),
                                                DialogService::Question, DialogService::Yes | DialogService::No)
           == DialogService::Yes;
}

} } // namespace KESTRUM_UNITY_ID

TfrmDVView::TfrmDVView(const QString &screenKey, const QString &caption, QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmDVView"));
    setWindowTitle(QStringLiteral("Runtime Development View"));
    BorderIcons = 0;
    resize(760, 480);
    // The key takes in all six titled columns, the value included, so rows that differ only in
    // APROPVALUE are still told apart.
    qryProps = KESTRUM_UNITY_ID::viewQuery(
        screendesign::ViewPropertiesSql(),
        QStringLiteral("tdvprop"),
        {QStringLiteral("ASCREEN"), QStringLiteral("AOBJECTNAME"), QStringLiteral("APROPERTY"), QStringLiteral("AOBJECTTYPE"), QStringLiteral("NPROPINDEX"),
         QStringLiteral("APROPVALUE")},
        {{"AOBJECTNAME", "OBJECTNAME"}, {"APROPERTY", "PROPERTY"}, {"APROPVALUE", "VALUE"}, {"AOBJECTTYPE", "OBJECTTYPE"}, {"NPROPINDEX", "PROPINDEX"},
         {"ASCREEN", "SCREEN"}});
    // Three columns make the key here; position, order and parent are not part of it.
    qryComps = KESTRUM_UNITY_ID::viewQuery(
        screendesign::ViewControlsSql(),
        QStringLiteral("tdvcomp"), {QStringLiteral("ASCREEN"), QStringLiteral("AOBJECTNAME"), QStringLiteral("AOBJECTTYPE")},
        {{"AOBJECTNAME", "OBJECTNAME"}, {"NLEFT", "LEFT"}, {"NTOP", "TOP"}, {"IORDER", "ORDER"}, {"APARENT", "PARENT"}, {"AOBJECTTYPE", "OBJECTTYPE"},
         {"ASCREEN", "SCREEN"}});
    qryScreens = KESTRUM_UNITY_ID::viewQuery(screendesign::ViewScreensSql(),
                                             QStringLiteral("tdvscrn"), {QStringLiteral("ASCREENCAPTION"), QStringLiteral("ATABLENAME")},
                                             {{"ASCREENCAPTION", "SCREEN CAPTION"}, {"ATABLENAME", "TABLE NAME"}, {"AORDERBY", "ORDER BY"}});
    m_propSource = new DataSource(qryProps.get(), this);
    m_compSource = new DataSource(qryComps.get(), this);
    m_screenSource = new DataSource(qryScreens.get(), this);

    auto *layout = new QVBoxLayout(ClientArea);
    lblEditing = new QLabel(QStringLiteral("You are Currently Editing: ") + caption, ClientArea);
    lblEditing->setObjectName(QStringLiteral("lblEditing"));
    layout->addWidget(lblEditing);
    layout->addWidget(new QLabel(QStringLiteral("After you delete, changes will not be accepted until you exit the screen you are editing."), ClientArea));
    pgcView = new QTabWidget(ClientArea);
    pgcView->setObjectName(QStringLiteral("pgcView"));
    // Each call of page() overwrites this pointer, so the buttons of one tab have to be added
    // before the next tab is built.
    QVBoxLayout *pageLayout = nullptr;
    QWidget *props = KESTRUM_UNITY_ID::page(pgcView, "tbsProperties", "Properties", grdProps, m_propSource, pageLayout);
    cmdDelProp = NewButton(props, QStringLiteral("cmdDelProp"), QStringLiteral("Delete"));
    auto *propButtons = new QHBoxLayout;
    propButtons->addWidget(cmdDelProp);
    propButtons->addStretch();
    pageLayout->addLayout(propButtons);
    QWidget *comps = KESTRUM_UNITY_ID::page(pgcView, "tbsComponents", "Components", grdComps, m_compSource, pageLayout);
    auto *compButtons = new QHBoxLayout;
    cmdInsComp = NewButton(comps, QStringLiteral("cmdInsComp"), QStringLiteral("Insert"));
    cmdEditComp = NewButton(comps, QStringLiteral("cmdEditComp"), QStringLiteral("Edit"));
    cmdDelComp = NewButton(comps, QStringLiteral("cmdDelComp"), QStringLiteral("Delete"));
    cmdSaveComp = NewButton(comps, QStringLiteral("cmdSaveComp"), QStringLiteral("Save"));
    for (QPushButton *b : {cmdInsComp, cmdEditComp, cmdDelComp, cmdSaveComp})
        compButtons->addWidget(b);
    compButtons->addStretch();
    pageLayout->addLayout(compButtons);
    KESTRUM_UNITY_ID::page(pgcView, "tbsScreens", "Screens", grdScreens, m_screenSource, pageLayout);
    layout->addWidget(pgcView, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdExit = NewButton(ClientArea, QStringLiteral("cmdExit"), QStringLiteral("E&xit"));
    cmdExit->setDefault(true);
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);
    cmdok->hide();
    cmdCancel->hide();

    connect(cmdDelProp, &QPushButton::clicked, this, [this] { cmdDelPropClick(); });
    // Insert and Edit only start a change on the query; the write to the database waits for Save.
    connect(cmdInsComp, &QPushButton::clicked, this, [this] { qryComps->append(); });
    connect(cmdEditComp, &QPushButton::clicked, this, [this] { qryComps->edit(); });
    connect(cmdDelComp, &QPushButton::clicked, this, [this] { cmdDelCompClick(); });
    connect(cmdSaveComp, &QPushButton::clicked, this, [this] { cmdSaveCompClick(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdCancelClick(); });

    // Both parameters must be set before open(). The query for the list of screens is given none.
    qryProps->paramByName(QStringLiteral("tsScreen")).setAsString(screenKey);
    qryComps->paramByName(QStringLiteral("tsScreen")).setAsString(screenKey);
    qryProps->open();
    qryComps->open();
    qryScreens->open();
    pgcView->setCurrentIndex(0);
    createForm();
}

// This body runs before the query members are destroyed, and those go before the QObject children,
// so the data sources and grids still exist while their queries are closed.
TfrmDVView::~TfrmDVView()
{
    for (Query *q : {qryProps.get(), qryComps.get(), qryScreens.get()})
        q->close();
}

// Writes the cached changes of one query through that query's own database. A DbError is shown to
// the user and goes no further; other exceptions pass on to the caller.
void TfrmDVView::applyChanges(Query &query)
{
    try {
        Query::applyUpdates(*query.database(), {&query});
    } catch (const DbError &error) {
        DialogService::instance().messageBox(dialogs::productCaption(), error.message(), DialogService::Critical, DialogService::Ok);
    }
}

// The test for an empty query comes first, so the question is not asked when there is no row to
// delete.
void TfrmDVView::cmdDelPropClick()
{
    if (qryProps->isEmpty() || !KESTRUM_UNITY_ID::askDelete())
        return;
    qryProps->deleteRecord();
    applyChanges(*qryProps);
}

void TfrmDVView::cmdDelCompClick()
{
    if (qryComps->isEmpty() || !KESTRUM_UNITY_ID::askDelete())
        return;
    qryComps->deleteRecord();
    applyChanges(*qryComps);
}

// Acts only while a row is being inserted or edited. The post() ends that editing and must come
// before applyChanges, which writes what the query has cached.
void TfrmDVView::cmdSaveCompClick()
{
    if (qryComps->state() != dsInsert && qryComps->state() != dsEdit)
        return;
    qryComps->post();
    applyChanges(*qryComps);
}
