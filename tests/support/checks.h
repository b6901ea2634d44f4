#pragma once

#include <QtTest>

// Runs a helper made of checks. Where one of them failed, the test ends here as it would
// have at the check itself, and the log names this line beside the helper's.
#define RUN_CHECKS(call)                                                                           \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            QFAIL("failed in " #call);                                                             \
    } while (false)
