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
        // glibc's converter takes A2 E8 whole before calling it illegal; only A2 may be lost.
        {QByteArray("\xA2\xE8"), QString(2, QChar(0xFFFD))},
        {QByteArray("<1^\xA2\xE8^x>"), "<1^" + QString(2, QChar(0xFFFD)) + "^x>"},
        {QByteArray("\xA2\xE8"
                    "A"),
         QString(2, QChar(0xFFFD)) + "A"},
        // A lead byte before a byte no pair ends with: the separator survives.
        {QByteArray("\xC8^"), QString(QChar(0xFFFD)) + "^"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromCp949(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(toCp949(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(toCp949(QString::fromUtf8("ไทย")), QByteArray("???"));
}

TEST(Codepage, LoneSurrogatesBecomeOneQuestionMarkEach) {
    struct Case {
        const char* name;
        QString text;
        QByteArray expected;
    } cases[] = {
        {"high before a syllable", QString(QChar(0xD800)) + QString::fromUtf8("가") + "A",
         QByteArray("?\xB0\xA1"
                    "A")},
        {"high at the end", QString("A") + QChar(0xD800), QByteArray("A?")},
        {"low alone", QString(QChar(0xDC00)) + "A", QByteArray("?A")},
        {"two highs then a pair",
         QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xD83D) + QChar(0xDE00) + "A",
         QByteArray("???A")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toCp949(c.text), c.expected) << c.name;
}

// Every two-byte sequence starting with a lead byte, each checked once: a valid pair is one
// character that is written back as the same pair; an invalid one costs its first byte only.
// A field separator after the pair must come through whatever the pair was.
TEST(Codepage, EveryPairOfTheDoubleByteRange) {
    int valid = 0;
    int failures = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            const QString text = fromCp949(pair + '^');
            const QString trailAlone =
                trail < 0x80 ? QString(QChar(trail)) : QString(QChar(0xFFFD));
            bool ok;
            if (text.size() == 2 && text[0] != QChar(0xFFFD)) {
                ++valid;
                ok = text[1] == '^' && text[0].unicode() >= 0x80 && !text[0].isSurrogate() &&
                     toCp949(text.left(1)) == pair && platform::cp949Width(text[0].unicode()) == 2;
            } else {
                ok = text == QChar(0xFFFD) + trailAlone + '^';
            }
            if (!ok && ++failures <= 20)
                ADD_FAILURE() << "pair " << pair.toHex(' ').constData() << " decodes to "
                              << text.toUtf8().constData();
        }
    // CP949: 8,226 codes of KS X 1001 (with the euro and registered signs) and 8,822 Hangul of
    // its extension.
    EXPECT_EQ(valid, 17048);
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
