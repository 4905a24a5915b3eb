#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The pick lists of the screens (TCmpPick) and their entries (Lookup). A list may be the slave
// of another list of its screen: each entry v of the master then has a list of its own,
// stored under the type "<slave button>_<v>".
class TPickLists
{
public:
    explicit TPickLists(Database &db);

    struct List
    {
        QString caption;
        QString type;
    };
    struct Loaded
    {
        QList<List> lists;
        // The texts to show: lists without a field number, or a screen without lists.
        QStringList messages;
    };

    // The screens with pick lists, sorted.
    QStringList Screens();
    // The lists of a screen that have a field number, by type.
    Loaded Lists(const QString &screen);
    // The button name (AMASTER) of the list of a screen.
    QString ButtonOf(const QString &screen, const QString &type);
    // The slave button of a list ("" when it has none).
    QString SlaveOf(const QString &screen, const QString &type);
    // The master entries of a list; a slave list shows the union of its per-value lists.
    QStringList MasterEntries(const QString &screen, const QString &type);
    // The caption and type of a slave button.
    List SlaveList(const QString &screen, const QString &slave);
    // The entries of the slave list that belongs to a master entry.
    QStringList SlaveEntries(const QString &slave, const QString &masterEntry);

    // Each answers false, writing nothing, when the value is already in the list (ignoring case).
    bool AddMaster(const QString &type, const QString &value, const QStringList &entries);
    bool AddSlave(const QString &slave, const QString &masterEntry, const QString &value, const QStringList &entries);
    // Deletes a master entry from the list and from every list of the slaves that share its button.
    void DeleteMaster(const QString &type, const QString &entry);
    void DeleteSlave(const QString &slave, const QString &masterEntry, const QStringList &entries);

    // The lists a list can take as its slave: the screen's other lists, by type.
    QList<List> SlaveCandidates(const QString &screen, const QString &excludedCaption);
    void Assign(const QString &screen, const QString &type, const QString &slaveType);
    void Unassign(const QString &screen, const QString &type);

    // The caption of a field number (empty when there is none).
    QString Caption(const QString &fieldNo);

    static QString SlaveType(const QString &slave, const QString &masterEntry);

private:
    // The distinct Lookup types equal to `type` or beginning with `button` (ignoring case); an
    // empty button matches only the type itself.
    QStringList typesOf(const QString &type, const QString &button);
    QString firstButtonOfType(const QString &type, QString *slave = nullptr);
    // Whether the list of `type` stores `value` (in any letter case).
    bool holds(const QString &type, const QString &value, bool anyCaseType);

    Database &m_db;
};
