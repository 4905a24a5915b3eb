#include "DbTestEnv.h"

#include "TestEnv.h"

namespace dbtest {

QStringList kinds()
{
    QStringList result{QStringLiteral("sqlite")};
    return result;
}

Target newTarget(const QString &kind)
{
    Q_UNUSED(kind);
    return {QStringLiteral("STANDARD"), {QStringLiteral("PATH=") + testenv::newDir(QStringLiteral("db"))}};
}

std::unique_ptr<Database> newDatabase(const QString &kind)
{
    const Target t = newTarget(kind);
    auto db = std::make_unique<Database>();
    db->setDriverName(t.driver);
    db->setParams(t.params);
    db->open();
    return db;
}

} // namespace dbtest
