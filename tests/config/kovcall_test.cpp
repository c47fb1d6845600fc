/*
 * Tests the KovCall functions that turn the settings file into the display's global state: the
 * number parsing helpers, the fixed name lists, SetupLoad filling SetupValue and RoomNo,
 * RoomCaptionLoad building panel captions, and IniDefaultWrite completing a first-run file. Every
 * fixture test writes the whole file, calls SetupLoad and, where captions are checked,
 * RoomCaptionLoad afterwards. SetUp clears the globals so that no test sees values left by
 * another.
 */
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace KovCall;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class Settings : public ::testing::Test {
protected:
    // SetupValue and RoomNo are globals that outlive each test, so they are cleared to empty
    // strings and -1; a -1 shows which RoomNo entries a load did not set.
    void SetUp() override {
        IniPath = "c:\\dudaruvar\\KovCall.ini";
        SetupValue.fill(QString());
        RoomNo.fill(-1);
        QDir().mkpath(drives.path("c/dudaruvar"));
    }
    void file(const char* text) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
    }
    // Flattens captions to "panel:caption" strings so a whole result compares in one expectation.
    QStringList captions(const RoomCaptions& rc) {
        QStringList out;
        for (const auto& c : rc.captions)
            out << QString("%1:%2").arg(c.panel).arg(c.caption);
        return out;
    }
    testenv::Drives drives;
};

} // namespace

// NumberValue takes the longest numeric prefix and ignores the rest, giving 0 when there is none:
// "12abc" is 12. Text starting with &H or &h is hexadecimal, with or without the closing &:
// "&H8000&" is 32768.
TEST(NumberValue, LeadingNumericPart) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"30", 30},    {" 2", 2},   {"2.50", 2.5},      {"-15360", -15360}, {"12abc", 12},
        {"abc", 0},    {"", 0},     {"&H8000&", 32768}, {"&HFF", 255},      {"&hff0000&", 16711680},
        {"1e3", 1000}, {".5", 0.5}, {"-0.01", -0.01},   {"+7", 7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << c.text;
    // WholeNumber rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(WholeNumber("2.5"), 2);
    EXPECT_EQ(WholeNumber("3.5"), 4);
    EXPECT_EQ(WholeNumber("5"), 5);
    // NumberText writes the shortest form, with no leading zeros, trailing zeros or spaces.
    EXPECT_EQ(NumberText(NumberValue(" 2")), "2");
    EXPECT_EQ(NumberText(NumberValue("2.50")), "2.5");
    EXPECT_EQ(NumberText(NumberValue("03")), "3");
    EXPECT_EQ(NumberText(NumberValue("")), "0");
}

// Positions outside each fixed list give an empty name rather than failing: call rooms stop before
// 9, departments after 26.
TEST(NameLists, CallRoomsAndDepartments) {
    EXPECT_EQ(CallRoomName(4), u("주사실"));
    EXPECT_EQ(CallRoomName(5), u("진료실1"));
    EXPECT_EQ(CallRoomName(9), "");
    EXPECT_EQ(CallRoomName(-1), "");
    EXPECT_EQ(DeptName(0), "All");
    EXPECT_EQ(DeptName(26), u("치과"));
    EXPECT_EQ(DeptName(27), "");
}

// With no file, SetupLoad stores each key's default as text, including comma-joined lists of nine
// entries and a hexadecimal colour kept as written.
TEST_F(Settings, MissingFileGivesEveryDefault) {
    SetupLoad();
    EXPECT_EQ(SetupValue[1], "0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(SetupValue[2], "0");
    EXPECT_EQ(SetupValue[4], "");
    EXPECT_EQ(SetupValue[6], ",,,,,,,,");
    EXPECT_EQ(SetupValue[8], u("진료실1"));
    EXPECT_EQ(SetupValue[11], "1");
    EXPECT_EQ(SetupValue[12], "");
    EXPECT_EQ(SetupValue[13], "0");
    EXPECT_EQ(SetupValue[15], "&H8000&");
    EXPECT_EQ(captions(RoomCaptionLoad()), QStringList{u("1:진료실")});
    // RoomNo[0] holds the last index filled in RoomNo, one less than the room count: 0 for the
    // single default room.
    EXPECT_EQ(RoomNo[0], 0);
}

TEST_F(Settings, RoomsOneAndThree) {
    file("[진료실설정]\r\n진료실1=1\r\n진료실3=1\r\n");
    SetupLoad();
    // The set rooms become a string of digits in SetupValue[2]: rooms 1 and 3 give "13".
    EXPECT_EQ(SetupValue[2], "13");
    EXPECT_EQ(captions(RoomCaptionLoad()), (QStringList{u("1:1진료실"), u("3:3진료실")}));
    // Two rooms give RoomNo[0] = 1, and entries 1 and 2 list the room numbers.
    EXPECT_EQ(RoomNo[0], 1);
    EXPECT_EQ(RoomNo[1], 1);
    EXPECT_EQ(RoomNo[2], 3);
}

// When several options of a group read True, the highest-numbered one is used: option 2 beats
// option 0, so SetupValue[5] is "2".
TEST_F(Settings, LastTrueOptionWins) {
    file("[보여질진료실명칭설정]\r\n진료실명0=True\r\n진료실명2=True\r\n"
         "[보여질대기자명칭설정]\r\n보여질대기자명칭1=true\r\n");
    SetupLoad();
    EXPECT_EQ(SetupValue[5], "2");
    EXPECT_EQ(SetupValue[4], ""); // "true" is not "True"
}

TEST_F(Settings, CaptionModes) {
    struct Case {
        const char* file;
        QStringList expected;
    } cases[] = {
        // Doctor's name only for row 8: the ninth entry, "Dr." joined without a space.
        {"[진료실설정]\r\n진료실8=1\r\n[담당의사명설정]\r\n담당의사8= 김의사 \r\n"
         "[보여질진료실명칭설정]\r\n진료실명2=True\r\n",
         {u("8:Dr.김의사")}},
        {"[진료실설정]\r\n진료실2=1\r\n[진료과설정]\r\n진료과2=26\r\n[보여질진료실명칭설정]"
         "\r\n진료실명1=True\r\n",
         {u("2:치과")}},
        {"[진료실설정]\r\n진료실2=1\r\n[보여질진료실명칭설정]\r\n진료실명1=True\r\n",
         {u("2:2진료실")}},
        {"[보여질진료실명칭설정]\r\n진료실명1=True\r\n", {u("1:진료실")}},
        {"[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1="
         "True\r\n진료실명칭호출실2=4\r\n",
         {u("2:주사실")}},
        {"[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1="
         "True\r\n진료실명칭호출실2=6\r\n",
         {u("2:2진료실")}},
        {"[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭2=내과 진료실\r\n",
         {u("2:내과 진료실")}},
        {"[진료실설정]\r\n진료실명칭변경=1\r\n진료실명칭0=대기실\r\n", {u("1:대기실")}},
        {"[진료실설정]\r\n진료실명칭변경=1\r\n", {u("1:진료실")}},
    };
    // file() replaces the whole file before each case's SetupLoad, so a case sees only its own
    // keys.
    for (const auto& c : cases) {
        file(c.file);
        SetupLoad();
        EXPECT_EQ(captions(RoomCaptionLoad()), c.expected) << c.file;
    }
}

TEST_F(Settings, DoctorModeMovesTheCaption) {
    file("[진료실설정]\r\n진료실8=1\r\n[담당의사명설정]\r\n담당의사8=김의사\r\n"
         "[보여질진료실명칭설정]\r\n진료실명2=True\r\n[보여질대기자명칭설정]\r\n보여질대기자명칭2="
         "True\r\n");
    SetupLoad();
    // The doctor's name lands in the ninth comma-separated entry of SetupValue[6], the one for row
    // 8.
    EXPECT_EQ(SetupValue[6], u(",,,,,,,,김의사"));
    RoomCaptions rc = RoomCaptionLoad();
    ASSERT_EQ(rc.captions.size(), 1);
    // With 보여질대기자명칭2=True added to the doctor-name mode, the room caption moves 200 left, its font
    // shrinks by 2 and a separate doctor box appears on the same panel.
    EXPECT_EQ(rc.captions[0].moveLeft, 200);
    EXPECT_EQ(rc.captions[0].fontSizeDelta, -2);
    ASSERT_EQ(rc.doctorBoxes.size(), 1);
    EXPECT_EQ(rc.doctorBoxes[0].panel, 8);
    EXPECT_EQ(rc.doctorBoxes[0].caption, u("Dr.김의사"));
}

TEST_F(Settings, RowZeroBesideOtherRowsGivesWayToRoomsOneToEight) {
    // Nine rows set (only by editing the file): rooms 1 to 8, each in its own panel; "all rooms"
    // would share room 1's panel.
    QString text = u("[진료실설정]\r\n");
    for (int i = 0; i <= 8; ++i)
        text += u("진료실%1=1\r\n").arg(i);
    drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(text));
    SetupLoad();
    // Row 0 is dropped beside other rows, so nine rows give eight digits and RoomNo[0] = 7.
    EXPECT_EQ(SetupValue[2], "12345678");
    RoomCaptions rc = RoomCaptionLoad();
    EXPECT_EQ(RoomNo[0], 7);
    EXPECT_EQ(RoomNo[1], 1);
    EXPECT_EQ(RoomNo[8], 8);
    QList<int> panels;
    for (const auto& c : rc.captions)
        panels << c.panel;
    EXPECT_EQ(panels, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    file("[진료실설정]\r\n진료실0=1\r\n진료실1=1\r\n");
    SetupLoad();
    // With rows 0 and 1 set, only room 1 remains.
    EXPECT_EQ(SetupValue[2], "1");
    file("[진료실설정]\r\n진료실0=1\r\n");
    SetupLoad();
    EXPECT_EQ(SetupValue[2], "0"); // alone it still means all rooms
}

TEST_F(Settings, ATemplateNumberNoTemplateCanHaveReadsAsTheFirst) {
    const struct {
        const char* value;
        const char* slot;
    } cases[] = {{"1e99", "1"}, {"-5", "1"},  {"0", "1"},  {"100", "1"},
                 {"3", "3"},    {"99", "99"}, {" 2 ", "2"}};
    for (const auto& c : cases) {
        file((std::string("[템플릿설정]\r\n템플릿번호=") + c.value + "\r\n").c_str());
        SetupLoad();
        EXPECT_EQ(SetupValue[11], c.slot) << c.value;
    }
}

TEST_F(Settings, APositionFarOutsideItsListNamesNothing) {
    // "1e99" once read as position 0 (검사실); 2^32 + 4 as position 4 (주사실).
    for (const char* value : {"1e99", "4294967300", "-1e99"}) {
        file((std::string("[음성호출설정]\r\n음성호출실=") + value +
              "\r\n[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1=True\r\n"
              "진료실명칭호출실2=" +
              value + "\r\n[진료과설정]\r\n진료과2=" + value +
              "\r\n[보여질진료실명칭설정]\r\n진료실명0=True\r\n")
                 .c_str());
        SetupLoad();
        // Both the voice room and the room-2 caption must name nothing, not some entry of a list.
        EXPECT_EQ(SetupValue[8], "") << value;
        EXPECT_EQ(captions(RoomCaptionLoad()), QStringList{"2:"}) << value;
    }
}

// BoundedNumber reads the leading number, rounds it to whole and clamps it to [low, high]; text
// without a number reads as 0 before clamping, so "abc" in 1..99 gives 1, and "&H10&" gives 16.
TEST(BoundedNumber, ClampsWhatADamagedFileHolds) {
    const struct {
        const char* text;
        long long low, high, result;
    } cases[] = {{"1e99", 1, 99, 99}, {"-5", 1, 99, 1},  {"-1e99", 0, 2000, 0}, {"30", 0, 2000, 30},
                 {"2.5", 1, 99, 2},   {"abc", 1, 99, 1}, {"&H10&", 0, 100, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(BoundedNumber(u(c.text), c.low, c.high), c.result) << c.text;
}

TEST_F(Settings, DefaultWriteCompletesAFirstRunFile) {
    // Starting with no file, the defaults write creates it with every listed first-run section and
    // turns the waiting count on.
    IniDefaultWrite();
    const QString onDisk = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    for (const char* line :
         {"[환자리스트설정]\r\n글자크기=16\r\n", "[보여질진료실명칭설정]\r\n진료실명0=True\r\n",
          "[보여질대기자명칭설정]\r\n보여질대기자명칭1=True\r\n",
          "[음성호출설정]\r\n음성호출사용여부0=True\r\n음성호출시간=0\r\n",
          "[전환시간설정]\r\n화면대기=5\r\n", "[안내멘트설정]\r\n흐르는속도=30\r\n",
          "[호출화면보일부분설정]\r\n호출화면보일부분0=True\r\n", "[대기정보설정]\r\n표시=1\r\n"})
        EXPECT_TRUE(onDisk.contains(u(line))) << line;
    EXPECT_TRUE(WaitInfoShown());
    // SetupLoad then reads back the values the defaults wrote.
    SetupLoad();
    EXPECT_EQ(SetupValue[4], "1");
    EXPECT_EQ(SetupValue[5], "0");
    EXPECT_EQ(SetupValue[7], "0");
    EXPECT_EQ(SetupValue[10], "0");
}

// Existing keys keep their values; a group already holding a True option gets no default option,
// while a group holding only False still gets its default True.
TEST_F(Settings, DefaultWriteLeavesExistingValues) {
    file("[음성호출설정]\r\n음성호출시간=0.5\r\n음성호출사용여부1=True\r\n[보여질대기자명칭설정]"
         "\r\n보여질대기자명칭0=False\r\n");
    IniDefaultWrite();
    EXPECT_EQ(IniRead(u("음성호출설정"), u("음성호출시간"), ""), "0.5");
    EXPECT_EQ(IniRead(u("음성호출설정"), u("음성호출사용여부0"), "missing"), "missing");
    EXPECT_EQ(IniRead(u("보여질대기자명칭설정"), u("보여질대기자명칭1"), ""), "True");
    // A site's screen stays as it was: the number waiting is new to a new site's file only.
    EXPECT_FALSE(WaitInfoShown());
}
