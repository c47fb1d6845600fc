/*
 * Tests the settings-file reader and writer (IniRead, IniWrite and config::IniFile) against files
 * placed on a test drive. It covers name matching, trimming and quote rules, CP949 decoding, value
 * length limits, edits made in place, refusal of names that would read back as other lines,
 * unreadable paths and leftover temporary files. Each fixture test points the global IniPath at
 * the drive path of the file that testenv::Drives writes, so the global functions and direct
 * IniFile calls see the same bytes.
 */
#include "config/ini_file.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace KovCall;

namespace {

// A settings file in a fresh drives folder, written in CP949 from UTF-8 text.
class IniTest : public ::testing::Test {
protected:
    // IniPath is a global the Ini functions read, so it is set again before every test; the folder
    // is created first so that a write can create the settings file inside it.
    void SetUp() override {
        IniPath = "c:\\dudaruvar\\KovCall.ini";
        QDir().mkpath(drives.path("c/dudaruvar"));
    }
    // Text is encoded to CP949 here, so each test states its file as readable UTF-8 and still
    // exercises the reader's decoding.
    void file(const QString& text) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(text));
    }
    // Raw bytes are for content toCp949 cannot produce, such as invalid sequences or a UTF-8 byte
    // order mark.
    void bytes(const QByteArray& b) { drives.write("c/dudaruvar/KovCall.ini", b); }
    // Decodes the whole file, line ends included, so write tests can compare the exact text that
    // results.
    QString onDisk() { return platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini")); }
    testenv::Drives drives;
};

} // namespace

// start is 1-based and counts CP949 bytes, two for each Hangul syllable and one for ASCII; a
// length of 0 or less takes the rest. A cut through a syllable drops it: "가나다" from byte 1 for 3
// bytes keeps only "가", and for 1 byte gives empty. Start 5 in the 4-byte "a가b" is past the end
// and gives empty.
TEST(MidByte, CountsBytesOfTheKoreanCodePage) {
    struct Case {
        const char* text;
        int start, length;
        const char* expected;
    } cases[] = {
        {"가나다", 1, 4, "가나"}, {"가나다", 1, 3, "가"}, {"a가b", 2, 0, "가b"},
        {"a가b", 3, 0, "가b"},    {"a가b", 4, 0, "b"},    {"a가b", 5, 0, ""},
        {"abc", 1, -1, "abc"},    {"가나다", 3, 2, "나"}, {"", 1, 5, ""},
        {"가나다", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidByte(QString::fromUtf8(c.text), c.start, c.length),
                  QString::fromUtf8(c.expected))
            << c.text << " " << c.start << " " << c.length;
}

// The file has two [FormSet] sections, a line without '=', quoted values and two keys differing
// only in case, so each row below checks one lookup rule against the same content.
TEST_F(IniTest, ReadsWithWindowsRules) {
    file("[FormSet]\r\nLeft = -15360 \r\nsw=1\r\nempty=\r\nnoequals\r\n"
         "[환자리스트설정]\r\n글자크기=18\r\n"
         "[Quoted]\r\na=\"  spaced  \"\r\nb='x'\r\nc=\"unbalanced\r\n"
         "[FormSet]\r\nTop=99\r\n"
         "[Dup]\r\nk=first\r\nK=second\r\n");
    struct Case {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"FormSet", "Left", "0", "-15360"}, // values are trimmed
        {"Formset", "SW", "", "1"},         // names without regard to case
        {"FORMSET", "sw", "", "1"},
        {"FormSet", "empty", "dflt", "dflt"}, // empty value = missing
        {"FormSet", "noequals", "dflt", "dflt"},
        {"FormSet", "missing", "dflt", "dflt"},
        {"환자리스트설정", "글자크기", "", "18"},
        {"Quoted", "a", "", "spaced"}, // one pair of quotes is removed, then trimmed
        {"Quoted", "b", "", "x"},
        {"Quoted", "c", "", "\"unbalanced"},
        {"FormSet", "Top", "0", "0"}, // only the first section of a name counts
        {"Dup", "k", "", "first"},    // and the first key of a name
        {"Nope", "k", "d", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniRead(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                          QString::fromUtf8(c.def)),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST_F(IniTest, MissingFileGivesDefaults) {
    EXPECT_EQ(IniRead("FormSet", "Left", "0"), "0");
    EXPECT_EQ(IniRead(QString::fromUtf8("안내멘트설정"), QString::fromUtf8("안내멘트"),
                      QString::fromUtf8("오늘도 좋은 하루 되세요!")),
              QString::fromUtf8("오늘도 좋은 하루 되세요!"));
}

// Each 0xFF byte decodes to U+FFFD, and the reader still finds the next line's key afterwards.
TEST_F(IniTest, BytesThatAreNotCp949ReadAsReplacementCharacters) {
    bytes("[a]\r\nk=x\xFF\xFFy\r\nnext=ok\r\n");
    EXPECT_EQ(IniRead("a", "k", ""), QString("x") + QChar(0xFFFD) + QChar(0xFFFD) + "y");
    EXPECT_EQ(IniRead("a", "next", ""), "ok");
}

TEST_F(IniTest, LongValuesAreCutToTheBufferWithoutSplittingACharacter) {
    // 4999 syllables of two bytes plus one more = 10000 bytes: the reader keeps 9998.
    file("[a]\r\nk=" + QString(5000, QChar(0xAC00)) + "\r\nz=" + QString(20000, 'x') + "\r\n");
    // 4999 syllables are exactly 9998 bytes; the 5000th would straddle the limit, so it is dropped
    // rather than split.
    EXPECT_EQ(IniRead("a", "k", ""), QString(4999, QChar(0xAC00)));
    // ASCII has no characters to keep whole, so the 20000 x's are cut at 9999 bytes, one more than
    // the Hangul case keeps.
    EXPECT_EQ(IniRead("a", "z", "").size(), 9999);
}

TEST_F(IniTest, WriteKeepsTheRestOfTheFile) {
    const QByteArray before =
        platform::toCp949(QString::fromUtf8("; 설정 파일\r\n[FormSet]\r\nLeft=0\r\n; comment "
                                            "inside\r\nTop=0\r\n\r\n[기타]\r\n키=값\r\n"));
    bytes(before);
    // Section and key match regardless of case, so this replaces Left=0 in place, keeping the
    // file's own spelling "Left", with no spaces around '='.
    IniWrite("formset", "LEFT", "-15360");
    // A key new to an existing section is placed after that section's last key line (Top=0),
    // before the blank line that follows it.
    IniWrite("FormSet", "sw", "1");
    // A section the file lacks is appended at the end together with its key.
    IniWrite(QString::fromUtf8("새구역"), QString::fromUtf8("새키"), QString::fromUtf8("새값"));
    EXPECT_EQ(
        onDisk(),
        QString::fromUtf8("; 설정 파일\r\n[FormSet]\r\nLeft=-15360\r\n; comment inside\r\nTop=0\r\n"
                          "sw=1\r\n\r\n[기타]\r\n키=값\r\n[새구역]\r\n새키=새값\r\n"));
    EXPECT_EQ(IniRead(QString::fromUtf8("새구역"), QString::fromUtf8("새키"), ""),
              QString::fromUtf8("새값"));
}

// With no file present the write creates it; the exact bytes show CP949 text and CRLF line ends.
TEST_F(IniTest, WriteCreatesTheFileInCp949WithCrLf) {
    IniWrite(QString::fromUtf8("안내멘트설정"), QString::fromUtf8("흐르는속도"), "30");
    const QByteArray raw = drives.read("c/dudaruvar/KovCall.ini");
    EXPECT_EQ(raw, platform::toCp949(QString::fromUtf8("[안내멘트설정]\r\n흐르는속도=30\r\n")));
}

TEST_F(IniTest, LineBreaksInAValueCannotStartANewKey) {
    IniWrite("a", "text", "hello\r\nsw=1");
    // The CR and the LF each become a space, so the value reads back as one line with two spaces,
    // and no separate sw key exists.
    EXPECT_EQ(IniRead("a", "text", ""), "hello  sw=1");
    EXPECT_EQ(IniRead("a", "sw", "none"), "none");
}

TEST_F(IniTest, NamesThatWouldReadBackAsOtherLinesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"line break in the section", "t\r[s]", "k"},
        {"new line in the section", "t\n", "k"},
        {"line break in the key", "s", "k\rother"},
        {"equals sign in the key", "s", "k=v"},
    };
    // Each case starts from the same one-key file and checks it is unchanged afterwards, so a
    // refused write must neither append nor rewrite.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file("[s]\r\nk=1\r\n");
        // The direct IniFile call is used because it reports success; a CR or LF in a name, or '='
        // in a key, would read back as a different section or key line.
        EXPECT_FALSE(config::IniFile(drives.path("c/dudaruvar/KovCall.ini"))
                         .write(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "9"));
        EXPECT_EQ(onDisk(), "[s]\r\nk=1\r\n");
    }
}

TEST_F(IniTest, WriteGoesToTheFirstOfDuplicateSectionsAndKeys) {
    file("[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n");
    IniWrite("s", "k", "9");
    // Only the first k of the first [s] changes, matching the reader, which also sees only that
    // one; the second k and the second section keep their values.
    EXPECT_EQ(onDisk(), "[s]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n");
}

TEST_F(IniTest, TenMegabyteFileStillWorks) {
    QString big = "[head]\r\nk=v\r\n";
    QString filler;
    // 240000 small sections of about 40 bytes each push the file past the 9,000,000 bytes the
    // ASSERT below checks.
    for (int i = 0; i < 240000; ++i)
        filler += QString("[s%1]\r\nkey%1=%2\r\n").arg(i).arg(QString(20, 'x'));
    big += filler + "[tail]\r\nlast=end\r\n";
    file(big);
    ASSERT_GT(drives.read("c/dudaruvar/KovCall.ini").size(), 9'000'000);
    EXPECT_EQ(IniRead("tail", "last", ""), "end");
    // A write near the start of the large file must keep the key at its very end readable.
    IniWrite("head", "k", "w");
    EXPECT_EQ(IniRead("head", "k", ""), "w");
    EXPECT_EQ(IniRead("tail", "last", ""), "end");
}

TEST_F(IniTest, AByteOrderMarkDoesNotHideTheFirstSection) {
    // The three leading bytes are the UTF-8 byte order mark; were they taken as part of the first
    // line, "[FormSet]" would not open it and Left would be missed.
    bytes("\xEF\xBB\xBF" + platform::toCp949(QString::fromUtf8("[FormSet]\r\nLeft=-15360\r\n")));
    EXPECT_EQ(IniRead("FormSet", "Left", "0"), "-15360");
    IniWrite("FormSet", "Top", "30");
    // The mark and the section stay as they were; the key joins the first section.
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"),
              "\xEF\xBB\xBF[FormSet]\r\nLeft=-15360\r\nTop=30\r\n");
}

TEST_F(IniTest, AFileThatCannotBeReadIsNeverReplacedByAWrite) {
    // Something that exists under the settings file's name but cannot be opened for reading.
    const QString path = drives.path("c/dudaruvar/KovCall.ini");
    // A bound Unix socket puts an entry at the path that is not a regular file and cannot be
    // opened for reading, so reads fail while the name exists.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // sun_path has a fixed size, and the zeroed addr supplies the terminating zero only if the
    // path is shorter than it.
    ASSERT_LT(size_t(native.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

    // The read that cannot open the path falls back to the default rather than failing.
    EXPECT_EQ(IniRead("FormSet", "Left", "default"), "default");
    EXPECT_FALSE(config::IniFile(path).write("FormSet", "Left", "15"));
    // The IniWrite wrapper returns nothing, so its refusal shows only in the checks that follow.
    IniWrite("FormSet", "Top", "30");
    EXPECT_FALSE(QFileInfo(path).isFile()) << "replaced by a file holding one key";
    // The refused writes leave no temporary file named after the settings file.
    EXPECT_TRUE(QDir(drives.path("c/dudaruvar")).entryList({"KovCall.ini.*"}).isEmpty());
    ::close(fd);
}

TEST_F(IniTest, WhatAWriteCutShortLeftBesideTheFileIsRemoved) {
    file("[FormSet]\r\nLeft=0\r\n");
    const QString path = drives.path("c/dudaruvar/KovCall.ini");
    // Where the file system has no unnamed temporary files, a write killed between writing the
    // new file aside and putting it in place leaves it under this name.
    drives.write("c/dudaruvar/KovCall.ini.aB3xYz", "[FormSet]\r\nLeft=15\r\n");
    // Files of other names beside it stay.
    drives.write("c/dudaruvar/KovCall.ini.bak", "keep");
    drives.write("c/dudaruvar/KovCall.ini.Ab12Cd.txt", "keep");
    // The removed name has six letters and digits after the dot; a name with five, or with more
    // text after six, is kept.
    drives.write("c/dudaruvar/KovCall.ini.Ab12C", "keep");

    // The returned count is the number of files removed: only the .aB3xYz one.
    EXPECT_EQ(config::IniFile(path).removeLeftoverTempFiles(), 1);
    EXPECT_EQ(QDir(drives.path("c/dudaruvar")).entryList({"KovCall.ini.*"}, QDir::Files),
              (QStringList{"KovCall.ini.Ab12C", "KovCall.ini.Ab12Cd.txt", "KovCall.ini.bak"}));
    // The settings file itself is untouched: it still reads 0, not the 15 the leftover held.
    EXPECT_EQ(IniRead("FormSet", "Left", ""), "0");
}
