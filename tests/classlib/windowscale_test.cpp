// The scale the windows are drawn at, where there is no screen to draw on: a program with no
// windows (a core application) has none, and nothing can be scaled.

#include "classlib/windowscale.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Whatever was asked for, the scale returned is the one the windows got: 1, as nothing was set.
TEST(WindowScaleWithoutAScreen, ReturnsTheScaleApplied) {
    ASSERT_EQ(QGuiApplication::primaryScreen(), nullptr);
    const std::optional<double> asked[] = {std::nullopt, 1.0, 1.75, 4.0};
    for (const std::optional<double>& chosen : asked) {
        SCOPED_TRACE(chosen ? *chosen : 0.0);
        EXPECT_EQ(lancador::applyWindowScale(chosen, QSize(790, 536)), 1.0);
    }
}

} // namespace
