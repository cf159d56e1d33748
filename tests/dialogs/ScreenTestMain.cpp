// main() for the tests that need a screen of a known size: the offscreen
// platform with one 1280 x 1024 screen, whatever the environment says.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

int main(int argc, char** argv) {
    const std::string platform = std::string("offscreen:configfile=") + LUMETRA_SCREENS_JSON;
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    ::unsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
