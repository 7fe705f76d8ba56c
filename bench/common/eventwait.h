#pragma once

// Waiting in the benchmarks without getting in the way of what they measure. The web engine runs
// its browser side (requests to the file server, messages to and from the pages) on this thread, so
// a wait must keep the event loop turning: QTest's waits process events and then sleep 10 ms at a
// time, which holds every one of those messages back and made a window's start several times
// slower than the launcher's own.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace benchwait {

// Turns the event loop until `done` holds, asking every `pollMs`; false when `timeoutMs` passed
// first.
inline bool until(const std::function<bool()>& done, int timeoutMs, int pollMs = 5) {
    if (done())
        return true;
    QEventLoop loop;
    bool held = false;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return held;
}

// Turns the event loop for `milliseconds`.
inline void wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace benchwait
