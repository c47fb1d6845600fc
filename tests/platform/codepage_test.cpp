#include "platform/codepage.h"

#include <gtest/gtest.h>

using platform::fromCp949;
using platform::toCp949;

TEST(Codepage, KoreanRoundTrip) {
    const QString text = QString::fromUtf8("홍길동 진료실1 똠방각하 ABC");
    const QByteArray bytes = toCp949(text);
    // 10 syllables of two bytes, 7 single-byte characters.
    EXPECT_EQ(bytes.size(), 10 * 2 + 7);
    EXPECT_EQ(bytes.left(2), QByteArray("\xC8\xAB")); // 홍 in KS X 1001
    EXPECT_EQ(fromCp949(bytes), text);
}

TEST(Codepage, ExtendedHangulOfUnifiedHangulCode) {
    // 똠 is not in KS X 1001 but has a code in CP949's extension.
    const QString text = QString::fromUtf8("똠");
    EXPECT_EQ(toCp949(text).size(), 2);
    EXPECT_EQ(fromCp949(toCp949(text)), text);
}

TEST(Codepage, UndecodableBytesBecomeReplacementCharacters) {
    struct Case {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("A\xFF"
                    "B"),
         QString("A") + QChar(0xFFFD) + "B"},
        {QByteArray("\xC8"), QString(QChar(0xFFFD))}, // lead byte at the end
        {QByteArray("\xC8\xAB\xC8"), QString::fromUtf8("홍") + QChar(0xFFFD)},
        {QByteArray("\x80"
                    "x"),
         QString(QChar(0xFFFD)) + "x"},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromCp949(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(toCp949(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(toCp949(QString::fromUtf8("ไทย")), QByteArray("???"));
}

TEST(Codepage, WidthCountsDoubleByteCodes) {
    EXPECT_EQ(platform::cp949Width(U'가'), 2);
    EXPECT_EQ(platform::cp949Width(U'a'), 1);
    EXPECT_EQ(platform::cp949Width(U'漢'), 2); // hanja have codes in CP949
    EXPECT_EQ(platform::cp949Width(U'ไ'), 1);  // no code: written as "?"
}

TEST(Codepage, ArbitraryBytesNeverCrash) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; j += 7)
            all.append(char(i)).append(char(j));
    const QString s = fromCp949(all);
    EXPECT_FALSE(s.isEmpty());
    EXPECT_FALSE(toCp949(s).isEmpty());
}
