#include "movie/movieengine.h"

#include <QApplication>

#include <gtest/gtest.h>

// Shared entry of the tests that drive real windows. They need a screen: the test script runs
// them under Xvfb.
int main(int argc, char* argv[]) {
    lancador::prepareMovieEngine();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
