/*
 * Gives a test process one temporary folder and points the program's environment variables into
 * it. prepare() makes the folder and sets the variables; processDir() calls it and newDir() goes
 * through processDir(), so either may be called first. The folder is removed when the pointer
 * holding it is destroyed at a normal exit.
 */
#include "TestEnv.h"

#include "UnityId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

namespace testenv {

namespace { namespace KESTRUM_UNITY_ID {
std::unique_ptr<QTemporaryDir> g_dir;
std::atomic<int> g_counter{0};
} } // namespace KESTRUM_UNITY_ID

void prepare()
{
    // Later calls return here without setting the variables again, so a KESTRUM_WINDOWS_DIR that a
    // test has put in place since stays.
    if (KESTRUM_UNITY_ID::g_dir)
        return;
    KESTRUM_UNITY_ID::g_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kestrum-test-XXXXXX"));
    const QString base = KESTRUM_UNITY_ID::g_dir->path();
    QDir().mkpath(base + QStringLiteral("/windows"));
    QDir().mkpath(base + QStringLiteral("/drive"));
    QDir().mkpath(base + QStringLiteral("/runtime"));
    QDir().mkpath(base + QStringLiteral("/data"));
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("KESTRUM_WINDOWS_DIR", (base + QStringLiteral("/windows")).toUtf8());
    qputenv("KESTRUM_SYSTEM_DRIVE", (base + QStringLiteral("/drive")).toUtf8());
    // Only named: unlike the folders above, it is not created here.
    qputenv("KESTRUM_SITE_DIR", (base + QStringLiteral("/site")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
    // What the programs write beside themselves stays in the run's folder.
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
}

QString processDir()
{
    prepare();
    return KESTRUM_UNITY_ID::g_dir->path();
}

QString newDir(const QString &hint)
{
    // One counter serves every hint: "win" and then "global" give win1 and global2 in a fresh
    // process.
    const QString path = processDir() + QLatin1Char('/') + hint + QString::number(++KESTRUM_UNITY_ID::g_counter);
    QDir().mkpath(path);
    return path;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testenv
