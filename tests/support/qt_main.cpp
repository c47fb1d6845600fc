#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/fonts.h"

int main(int argc, char** argv) {
    // ctest lists the tests without the test's environment; no display is needed for that.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    platform::installKoreanFontSubstitutes();
    return RUN_ALL_TESTS();
}
