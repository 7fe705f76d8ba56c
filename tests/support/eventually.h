#pragma once

// Waiting in window tests for something the event loop brings about. Failures count in the
// GoogleTest result and end the calling function, as ASSERT_ does.

#include <QTest>

#include <gtest/gtest.h>

// Lets events run until `condition` holds, for at most `timeoutMs` milliseconds.
#define ASSERT_EVENTUALLY(condition, timeoutMs)                                                                   \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, (timeoutMs))) << "never came true: " #condition

// Lets events run until `actual` equals `expected`, for at most `timeoutMs` milliseconds; a
// failure shows both values.
#define ASSERT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                                         \
    do {                                                                                                          \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, (timeoutMs));                               \
        ASSERT_EQ(actual, expected);                                                                              \
    } while (false)
