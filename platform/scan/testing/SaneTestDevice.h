#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points SANE at a configuration of its own for the life of the object: with `withDevice`
// only the "test" backend (two test scanners, small grey pages), otherwise no backend at all
// (no scanner). The previous SANE_CONFIG_DIR comes back afterwards.
class SaneTestDevice
{
public:
    explicit SaneTestDevice(bool withDevice = true);
    ~SaneTestDevice();
    SaneTestDevice(const SaneTestDevice &) = delete;
    SaneTestDevice &operator=(const SaneTestDevice &) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
