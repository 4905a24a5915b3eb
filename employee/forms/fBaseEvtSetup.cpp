/*
 * Supplies event set-up screens with an edit page, a column list and the frame in which a wizard
 * changes one row. A descendant adds its rows with addRow and ends with finishRows, which
 * registers the dataset and creates the form, so that call must come last. The wizard receives the
 * row already in insert or edit and decides itself whether to store it or hand it to discardRow.
 */
#include "forms/fBaseEvtSetup.h"

#include "DBCheckBox.h"
#include "DBGrid.h"
#include "DataSetTypes.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "uGridColumns.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QGridLayout>
#include <QLabel>

TfrmBaseEventSetup::TfrmBaseEventSetup(const EventSetupSpec &spec, DataSource &rows, QWidget *parent)
    : TfrmBaseCompany(parent)
    , m_source(rows)
    , m_rows(*rows.dataSet())
    , m_columns(spec.columns)
{
    setObjectName(QString::fromLatin1(spec.name));
    setWindowTitle(QString::fromLatin1(spec.caption));
    Label2->setText(QString::fromLatin1(spec.heading));
    m_grid = new QGridLayout(tbsEdit);
}

void TfrmBaseEventSetup::addRow(QWidget *caption, QWidget *control)
{
    widgets::addGridRow(m_grid, m_row, caption, control);
}

void TfrmBaseEventSetup::finishRows()
{
    cbxTrigger = makeDataControl<DBCheckBox>(tbsEdit, "cbxTrigger", &m_source, "LTrigger", 0);
    cbxTrigger->setText(QStringLiteral("Trigger"));
    m_grid->addWidget(cbxTrigger, m_row++, 1);
    m_grid->setRowStretch(m_row, 1);
    m_grid->setColumnStretch(1, 1);
    DBNavigator->setDataSource(&m_source);
    // The dataset is registered before createForm, so the form's creation already knows it.
    DataSets << &m_rows;
    createForm();
}

void TfrmBaseEventSetup::FormShow()
{
    if (!m_rows.active())
        m_rows.open();
    QList<QPair<QString, QString>> columns;
    for (const auto &[field, caption] : m_columns)
        columns.append({QString::fromLatin1(field), QString::fromLatin1(caption)});
    ShowGridColumns(m_rows, columns);
    TfrmBaseCompany::FormShow();
    // Each column as wide as its texts, "<<On New Record>>" included.
    grdBrowse->keepColumnsFittedToContents();
}

void TfrmBaseEventSetup::insertForWizard(const std::function<void(Query &rows)> &wizard)
{
    if (!m_rows.active())
        m_rows.open();
    m_rows.insert();
    m_rows.fieldByName(QStringLiteral("LTrigger")).setAsString(QStringLiteral("TRUE"));
    wizard(m_rows);
}

void TfrmBaseEventSetup::editForWizard(const std::function<void(Query &rows)> &wizard)
{
    if (!m_rows.active() || m_rows.isEmpty())
        return;
    // The lock key is cut to ten characters: a first field of ABCDEFGHIJKL locks as ABCDEFGHIJ, so
    // rows that differ only later share one lock.
    const QString key = m_rows.field(0).asString().left(10);
    QString holder;
    if (session().lock(key, LockID, LockID, CurrentUserName(), holder) != RecordSession::LockOutcome::Taken) {
        dialogs::showMessage(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
        return;
    }
    // Declared once the lock is taken, so its destructor gives the lock back on a normal return
    // and on an exception from the wizard alike.
    struct Unlock
    {
        RecordSession &session;
        ~Unlock() { session.releaseLock(); }
    } unlock{session()};
    m_rows.edit();
    wizard(m_rows);
}

void TfrmBaseEventSetup::discardRow(Query &rows)
{
    // The open edit is ended first; cancelUpdates then drops changes that were already posted to
    // the cache.
    if (rows.state() == dsInsert || rows.state() == dsEdit)
        rows.cancel();
    rows.cancelUpdates();
}
