#pragma once

#include <QByteArray>
#include <QtGlobal>

// The program names the time zone at its start (core/Kestrum.cpp): with TZ unset every local
// date-time re-reads the zone file. The benchmarks do the same before anything reads a date,
// so that they measure what users run.
inline void UseProgramTimeZone()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
