#pragma once

#include <QString>
#include <gtest/gtest.h>

// A local server a test needs (HTTP, FTP, mail) did not start. In CI (CI=true), where every
// such server must run, the test fails; elsewhere (a machine without pyftpdlib, say) it is
// skipped with the reason. Returns from the calling function, as GTEST_SKIP does.
#define KESTRUM_SERVER_NOT_STARTED(why)                                                                               \
    do {                                                                                                              \
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {                                                    \
            GTEST_FAIL() << "the local test server could not start: " << (why);                                       \
        } else {                                                                                                      \
            GTEST_SKIP() << (why);                                                                                    \
        }                                                                                                             \
    } while (false)
