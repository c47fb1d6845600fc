#include "platform/fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

// The main() of the tests installs the substitutes, as the display does at start.
TEST(Fonts, WindowsKoreanFontsResolveToInstalledKoreanFonts) {
    for (const char* name : {"굴림", "굴림체", "돋움체"}) {
        QFont f(QString::fromUtf8(name), 16);
        QFontInfo info(f);
        EXPECT_TRUE(info.family().startsWith("Nanum"))
            << name << " -> " << info.family().toStdString();
        QFontMetrics m(f);
        EXPECT_TRUE(m.inFont(QChar(0xD64D))) << name; // 홍 has a glyph
    }
}
