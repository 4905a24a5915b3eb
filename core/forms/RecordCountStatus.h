#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

class Query;

// The record count a screen shows in a panel of the main window's status bar: "pnlSubCount"
// for the records of a screen, "pnlMainCount" for the employee list. Each base words its
// count itself; this writes it, keeps it following a dataset, and empties it when the screen
// closes.
class RecordCountStatus : public QObject
{
    Q_OBJECT
public:
    explicit RecordCountStatus(QObject *screen);

    // Writes a panel through the main window, whose panels carry their whole text in their
    // hint too (a long screen title is cut short in a narrow window); in a stand-in main
    // window, the panel's label itself. Nothing without a main window or such a panel.
    static void showPanel(const QString &panel, const QString &text);

    // Runs recount whenever the dataset's count may have changed (saves, deletions,
    // reopenings); a record being added or edited is counted once it is posted. Replaces
    // the dataset followed before.
    void follow(Query *dataSet, std::function<void()> recount);
    // Stops following and empties the screen's panel (pnlSubCount): the screen closes.
    void clear();

private:
    void stopFollowing();
    QList<QMetaObject::Connection> m_connections;
};
