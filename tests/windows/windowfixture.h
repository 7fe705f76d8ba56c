#pragma once

// Shared by the activity list's and the player's window tests: a collection folder that is the
// current folder, the year menu that gives BaseDir and ConfigDir, the dialog capture, and a way to
// act inside a modal window while the call that opened it is still blocked.

#include "classlib/application.h"
#include "movie/movieengine.h"
#include "support/dialogcapture.h"
#include "support/eventually.h"
#include "support/tempcollection.h"
#include "windows/frmmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace windowtest {

using lancador::testing::DialogCapture;
using lancador::testing::tinyMovie;
// A collection folder, current while the object lives, with the interface movies in config.
using Collection = lancador::testing::TempCollection;

using windowwait::whenReady;

// Lets the event loop run until `done` holds or the timeout passes.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000) {
    return QTest::qWaitFor(done, timeoutMs);
}

// Deferred deletions of closed windows run when control is back in the event loop.
inline void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace windowtest
