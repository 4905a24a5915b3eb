/*
 * Keeps one process-wide table of connections, keyed by the trimmed, upper-cased alias, so "
 * employee " and "Employee" reach the same entry. Registering and removing move the counters that
 * caches compare with the number they stored.
 */
#include "uConnections.h"

#include "Database.h"
#include "UnityId.h"

#include <QHash>
#include <QPointer>

namespace { namespace KESTRUM_UNITY_ID {
struct KestrumConnectionRegistry
{
    // QPointer does not own the connection: after its destruction the key stays and yields
    // nullptr, and neither counter moves.
    QHash<QString, QPointer<Database>> byAlias; // upper-case alias
    int generation = 0;
    QHash<QString, int> aliasGenerations; // upper-case alias
};

KestrumConnectionRegistry &connectionRegistry()
{
    static KestrumConnectionRegistry registry;
    return registry;
}
} } // namespace KESTRUM_UNITY_ID

Database *SystemDatabase(const QString &alias)
{
    return KESTRUM_UNITY_ID::connectionRegistry().byAlias.value(alias.trimmed().toUpper()).data();
}

Database &RequireSystemDatabase(const QString &alias)
{
    Database *db = SystemDatabase(alias);
    if (!db)
        throw DbError(QStringLiteral("The database %1 is not connected").arg(alias));
    return *db;
}

void SetSystemDatabase(const QString &alias, Database *db)
{
    auto &registry = KESTRUM_UNITY_ID::connectionRegistry();
    const QString key = alias.trimmed().toUpper();
    if (db)
        registry.byAlias.insert(key, db);
    else
        registry.byAlias.remove(key);
    // Both counters also move when the same pointer is registered again or an absent alias is
    // removed.
    ++registry.generation;
    ++registry.aliasGenerations[key];
}

int SystemDatabasesGeneration()
{
    return KESTRUM_UNITY_ID::connectionRegistry().generation;
}

int SystemDatabaseGeneration(const QString &alias)
{
    return KESTRUM_UNITY_ID::connectionRegistry().aliasGenerations.value(alias.trimmed().toUpper());
}
