/*
 * Writes texts into status-bar panels and reruns a caller's count when a dataset signals a change.
 * One dataset is followed at a time: its connections are kept in a list, so that follow and clear
 * can drop them before going on.
 */
#include "RecordCountStatus.h"

#include "DataSetTypes.h"
#include "MainWindowLookup.h"
#include "Query.h"
#include "fMainForm.h"

#include <QLabel>

#include <utility>

RecordCountStatus::RecordCountStatus(QObject *screen)
    : QObject(screen)
{
}

void RecordCountStatus::showPanel(const QString &panel, const QString &text)
{
    QWidget *main = FindMainWindow();
    if (!main)
        return;
    if (auto *form = qobject_cast<TfrmMainForm *>(main)) {
        form->SetPanelText(panel, text);
        return;
    }
    QWidget *bar = main->findChild<QWidget *>(QStringLiteral("stbKestrum"));
    if (QLabel *label = bar ? bar->findChild<QLabel *>(panel) : nullptr)
        label->setText(text);
}

void RecordCountStatus::follow(Query *dataSet, std::function<void()> recount)
{
    // Done before the null check, so a null dataset simply ends the following.
    stopFollowing();
    if (!dataSet)
        return;
    const auto posted = [dataSet, recount = std::move(recount)] {
        if (dataSet->state() != dsInsert && dataSet->state() != dsEdit)
            recount();
    };
    m_connections << connect(dataSet, &Query::stateChanged, this, posted)
                  << connect(dataSet, &Query::dataSetChanged, this, posted)
                  << connect(dataSet, &Query::rowRemoved, this, posted);
}

void RecordCountStatus::clear()
{
    // Comes first, so that a later signal of the dataset cannot run recount and fill the emptied
    // panel again.
    stopFollowing();
    showPanel(QStringLiteral("pnlSubCount"), QString());
}

void RecordCountStatus::stopFollowing()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}
