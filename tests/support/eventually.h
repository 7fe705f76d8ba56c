#pragma once

// Waiting in window tests for something the event loop brings about. Failures count in the
// GoogleTest result and end the calling function, as ASSERT_ does.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

namespace windowwait {

// Runs `action` from the event loop once `ready` holds; that loop may be the nested loop of a
// modal window. Gives up after the timeout, failing the test and closing the modal window on
// top, so that a window that never comes cannot hang the test.
inline void whenReady(std::function<bool()> ready, std::function<void()> action, int timeoutMs = 15000) {
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, ready, action, timeoutMs] {
        if (ready()) {
            timer->stop();
            timer->deleteLater();
            action();
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the awaited window state never came";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// Shows the window on top and waits until it is active, so that clicks give its controls the focus.
inline bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace windowwait
