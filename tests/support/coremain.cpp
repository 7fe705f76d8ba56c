#include <QCoreApplication>

#include <gtest/gtest.h>

// Shared entry of the tests that need no screen.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
