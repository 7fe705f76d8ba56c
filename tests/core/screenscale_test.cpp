#include "core/screenscale.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The main window's size at scale 1.
constexpr QSize MainWindow(790, 536);

// The scale the main window gets on screens of today and of then, on a desktop that draws at its
// own size (1) and on one that already draws everything twice as large (2), whose screen Qt gives
// in half as many pixels: the launcher adds only what the desktop has not scaled already.
TEST(FitScale, FillsAboutNineTenthsOfTheScreenInQuarterSteps) {
    struct Row {
        QSize screen; // device pixels, all of it available
        double desktop;
        double expected;
    };
    const Row rows[] = {
        {{800, 600}, 1, 1},      {{1024, 600}, 1, 1},     {{1024, 768}, 1, 1},    {{1366, 768}, 1, 1},
        {{1920, 1080}, 1, 1.75}, {{2560, 1440}, 1, 2.25}, {{3840, 2160}, 1, 3.5}, {{800, 600}, 2, 1},
        {{1024, 600}, 2, 1},     {{1024, 768}, 2, 1},     {{1366, 768}, 2, 1},    {{1920, 1080}, 2, 1},
        {{2560, 1440}, 2, 1},    {{3840, 2160}, 2, 1.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.screen.width() << "x" << row.screen.height() << " at desktop scale " << row.desktop);
        const QSize available = (QSizeF(row.screen) / row.desktop).toSize();
        const double chosen = lancador::fitScale(MainWindow, available);
        EXPECT_EQ(chosen, row.expected);
        // What the rule says: above the smallest scale, the window with its frame fits in 90 % of
        // the screen at the chosen scale and would not a step larger.
        if (chosen > lancador::scale::Smallest) {
            const double share = lancador::scale::ScreenShare;
            const auto fits = [&](double scale) {
                return MainWindow.width() * scale + lancador::scale::FrameWidth <= available.width() * share &&
                       MainWindow.height() * scale + lancador::scale::FrameHeight <= available.height() * share;
            };
            EXPECT_TRUE(fits(chosen));
            EXPECT_FALSE(fits(chosen + lancador::scale::Step));
        }
    }
}

TEST(FitScale, AScreenShorterThanThePanelsLeaveKeepsTheSmallestAndATallOneTheLargest) {
    EXPECT_EQ(lancador::fitScale(MainWindow, QSize(1920, 1040)), 1.5); // a desktop's panel takes 40 rows
    EXPECT_EQ(lancador::fitScale(MainWindow, QSize(640, 480)), 1);
    EXPECT_EQ(lancador::fitScale(MainWindow, QSize(7680, 4320)), 4);
    EXPECT_EQ(lancador::fitScale(MainWindow, QSize()), 1);
}

TEST(ParseScale, TakesQuarterStepsFromOneToFourWithAPointOrAComma) {
    struct Row {
        QString text;
        std::optional<double> expected;
    };
    const Row rows[] = {
        {u"1"_s, 1},
        {u"1.5"_s, 1.5},
        {u"1,75"_s, 1.75},
        {u" 2 "_s, 2},
        {u"4"_s, 4},
        {u"4.00"_s, 4},
        {u"0"_s, {}},
        {u"5"_s, {}},
        {u"0.75"_s, {}},
        {u"4.25"_s, {}},
        {u"1.3"_s, {}},
        {u"abc"_s, {}},
        {u""_s, {}},
        {u"-1"_s, {}},
        {u"nan"_s, {}},
        {u"inf"_s, {}},
        {u"1,5,0"_s, {}},
        // A hair off a step is the step itself, never the number as given; further off is refused.
        {u"1.7500000001"_s, 1.75},
        {u"2,2499999"_s, 2.25},
        {u"4.0000001"_s, 4},
        {u"0.9999999"_s, 1},
        {u"1.7501"_s, {}},
        {u"4.001"_s, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(lancador::parseScale(row.text), row.expected);
    }
}

TEST(ScaleText, SaysTheScaleInPortuguese) {
    EXPECT_EQ(lancador::scaleText(1), u"1"_s);
    EXPECT_EQ(lancador::scaleText(1.75), u"1,75"_s);
    EXPECT_EQ(lancador::scaleText(2.5), u"2,5"_s);
}

} // namespace
