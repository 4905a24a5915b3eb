/*
 * Writes a SANE configuration into a temporary folder and points SANE_CONFIG_DIR at it until the
 * object is destroyed.
 */
#include "SaneTestDevice.h"

#include <QFile>

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

} // namespace

// The old value is saved before the body replaces it. An empty dll.conf names no backend.
SaneTestDevice::SaneTestDevice(bool withDevice)
    : m_previous(qgetenv("SANE_CONFIG_DIR"))
    , m_hadPrevious(qEnvironmentVariableIsSet("SANE_CONFIG_DIR"))
{
    writeFile(m_dir.filePath(QStringLiteral("dll.conf")), withDevice ? "test\n" : "");
    writeFile(m_dir.filePath(QStringLiteral("test.conf")),
              "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n"
              "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    // No trailing separator: only this folder, never the machine's own backends.
    qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
}

SaneTestDevice::~SaneTestDevice()
{
    // A variable that was not set is removed again, not left behind empty.
    if (m_hadPrevious)
        qputenv("SANE_CONFIG_DIR", m_previous);
    else
        qunsetenv("SANE_CONFIG_DIR");
}
