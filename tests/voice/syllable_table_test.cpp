/*
 * Checks the table that maps text to recording ids. It covers SyllableFind on single syllables,
 * named clips, digits and the N series, and the order and uniqueness of every entry from
 * SyllableFirstId to SyllableLastId. It also covers loading when the text converter cannot give
 * CP949. The fixture loads the table once for its suite; the converter tests pass a conversion
 * function of their own instead.
 */
#include "voice/syllable_table.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace WaveRes;

namespace {

// SyllableTableLoad runs once before the first test of this suite, so every lookup in these tests
// sees the loaded table.
class Syllables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SyllableTableLoad(); }
};

QString u(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// Surrounding spaces are trimmed (" 주사실 " gives 2612), and Latin names match without regard to
// case ("n1-a" gives 2450, which the table holds as "N1-A"). Digits 0 to 7 run from 2600 to 2607,
// while 8 and 9 have no id. Text order puts "N2-100" (2479) before "N2-90" (2504), since '1' sorts
// before '9'.
TEST_F(Syllables, FindGivesTheIdsOfTheLibrary) {
    struct Case {
        const char* text;
        int id;
    } cases[] = {
        {"가", 101},
        {"힝", 2449},
        {"님", 528},
        {"곫", 183},
        {"홍", 2366},
        {"길", 265},
        {"동", 601},
        {"이", 1648},
        {"진료실1", 2614},
        {"주사실", 2612},
        {" 주사실 ", 2612},
        {"dingdong", 2598},
        {"DINGDONG", 2598},
        {"reminder", 2599},
        {"Reminder", 2599},
        {"0", 2600},
        {"7", 2607},
        {"검사실", 2608},
        {"촬영실", 2617},
        {"n1-a", 2450},
        // first and last of each clip series: they are numbered in the text order of names
        {"N1-Z1", 2476},
        {"N2-1", 2477},
        {"N2-100", 2479},
        {"N2-90", 2504},
        {"N3-1", 2505},
        {"N3-9", 2514},
        {"N4-0", 2515},
        {"N4-00", 2516},
        {"N4-9", 2533},
        {"N5-1", 2534},
        {"N5-9", 2569},
        {"N6-1", 2570},
        {"N6-9", 2597},
        // no recording
        {"곯", 0},
        {"8", 0},
        {"9", 0},
        {"A", 0},
        {"", 0},
        {"   ", 0},
        {"홍길", 0},
        {"\t가", 0}, // only spaces are trimmed
        {"똠", 0},   // outside KS X 1001
        {"N1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyllableFind(u(c.text)), c.id) << c.text;
}

TEST_F(Syllables, TheTwentySwappedSyllablesAreOutAndTheNineteenIn) {
    for (QChar c : u("곯괬굻궷꽜꿸덫뚫뢨몲븟싫쏀쓿옭왠읊잃좝찐"))
        EXPECT_EQ(SyllableFind(c), 0) << QString(c).toStdString();
    for (QChar c : u("곫괐괫굷궹껠덬뚦뢌몯븡싦쎔쓻옯왤읈읿좜"))
        EXPECT_NE(SyllableFind(c), 0) << QString(c).toStdString();
}

// Each entry is non-empty, appears once and is found again by SyllableFind. Ids up to 2449 are
// single syllables of the Hangul block in strictly rising order, and the named clips begin at
// 2450.
TEST_F(Syllables, TableHoldsEveryIdOnceInItsOrder) {
    QSet<QString> seen;
    for (int id = SyllableFirstId; id <= SyllableLastId; ++id) {
        const QString& text = SyllableTable[size_t(id)];
        ASSERT_FALSE(text.isEmpty()) << id;
        EXPECT_FALSE(seen.contains(text)) << id;
        seen.insert(text);
        EXPECT_EQ(SyllableFind(text), id) << id;
        if (id <= 2449) {
            ASSERT_EQ(text.size(), 1) << id;
            EXPECT_TRUE(text[0] >= u'가' && text[0] <= u'힣') << id;
            if (id > SyllableFirstId) {
                EXPECT_LT(SyllableTable[size_t(id - 1)], text) << id;
            }
        }
    }
    EXPECT_TRUE(SyllableTable[SyllableFirstId - 1].isEmpty());
    EXPECT_EQ(SyllableTable[2450], "N1-A");
}

namespace {

// What text conversion gives on a system whose iconv has no CP949 converter: ASCII only.
QString withoutConverter(const char* data, qsizetype size) {
    QString out;
    for (qsizetype i = 0; i < size; ++i)
        out += static_cast<unsigned char>(data[i]) < 0x80 ? QChar(data[i]) : QChar(0xFFFD);
    return out;
}

} // namespace

// withoutConverter turns every byte of 0x80 or more into U+FFFD, so the table's texts would come
// back damaged; SyllableTexts must instead return nothing and an error naming CP949.
TEST(SyllableTableWithoutConverter, IsRefusedNotShifted) {
    QString error;
    EXPECT_TRUE(SyllableTexts(withoutConverter, &error).isEmpty());
    EXPECT_TRUE(error.contains("CP949")) << error.toStdString();
}

TEST(SyllableTableWithoutConverter, EndsTheProgramWithTheReason) {
    // The threadsafe style runs the dying call in a fresh run of the test program; loading must
    // end that process with a message containing CP949.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SyllableTableLoad(withoutConverter), "CP949");
}
