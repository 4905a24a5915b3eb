#pragma once

// The holiday calculation library linked into a program folder of the test's own and
// registered as the program's start registers it, so that screens load the real library.

#include "Paths.h"
#include "TestEnv.h"
#include "uFirstStart.h"

#include <QFile>
#include <QString>

inline void UseProgramLibraries()
{
    const QString program = testenv::newDir(QStringLiteral("program"));
    QFile::link(QStringLiteral(KESTRUM_VASSELIN_LIBRARY), program + QStringLiteral("/libVasselin.so"));
    paths::setProgramDir(program);
    RegisterProgramLibraries();
}
