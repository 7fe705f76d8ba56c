#include <QApplication>

#include <gtest/gtest.h>

// Shared entry of the tests that drive real windows. They need a screen: the test script runs
// them under Xvfb.
int main(int argc, char* argv[])
{
    qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
