// The screen helpers of the window tests: the programs they run never hold the event loop, where
// the web engine's browser side lives, and a program that fails or does not end is reported.
#include "support/screen.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the turns of the event loop while `work` runs.
template <typename Work> int loopTurnsDuring(Work work) {
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&turns] { ++turns; });
    tick.start(5);
    work();
    return turns;
}

TEST(ScreenHelpers, TheEventLoopGoesOnWhileTheScreenIsRead) {
    QImage screen;
    const int turns = loopTurnsDuring([&] { screen = screentest::grabScreen(); });
    ASSERT_FALSE(screen.isNull()) << "the screen could not be read with ImageMagick's import";
    EXPECT_GT(screen.width(), 0);
    // Reading a screen takes a tenth of a second or more: the loop turned many times meanwhile.
    EXPECT_GE(turns, 3);
}

TEST(ScreenHelpers, AProgramRunsToItsEndOrIsStopped) {
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        int timeoutMs;
        bool ends;
        int minTurns;
    };
    const Case cases[] = {
        {"ends well", u"sh"_s, {u"-c"_s, u"sleep 0.2"_s}, 5000, true, 3},
        {"ends with a failure", u"sh"_s, {u"-c"_s, u"exit 3"_s}, 5000, false, 0},
        {"does not start", u"lancador-no-such-program"_s, {}, 5000, false, 0},
        {"does not end in time", u"sleep"_s, {u"30"_s}, 300, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        bool ended = false;
        QElapsedTimer clock;
        clock.start();
        const int turns =
            loopTurnsDuring([&] { ended = screentest::runToEnd(process, c.program, c.arguments, c.timeoutMs); });
        EXPECT_EQ(ended, c.ends);
        EXPECT_GE(turns, c.minTurns);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(process.state(), QProcess::NotRunning);
    }
}

} // namespace
