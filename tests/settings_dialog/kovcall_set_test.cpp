// The settings dialog's values as its load fills them from the settings file, without a window.
#include "config/ini_file.h"
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "settings_dialog/kovcall_set.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace KovCallSet;

namespace {

// Turns a UTF-8 literal into a QString. The section names, keys and values in these tests are
// Korean, so every file text and every expected value goes through this.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Fixture for the load. Each test gets its own testenv::Drives, which maps a drive-c Windows path
// to a host path such as "c/dudaruvar/...". That lets a test write the settings file as raw bytes
// and read it back.
class DialogLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the settings code at the drive-c path before any load or save. The folder is made
        // even when a test writes no file, so a load still has a place to create one.
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        QDir().mkpath(drives.path("c/dudaruvar"));
    }
    void file(const char* text) {
        // Encodes the text in code page 949 before writing, so the load meets the same bytes a
        // Windows file would hold.
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
    }
    QString fileText() const { return platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini")); }
    // A value as the file holds it, "<missing>" when it holds none.
    QString stored(const char* section, const char* key) const {
        // Takes a fresh snapshot from disk on every call, so it sees what a save has just written
        // rather than the dialog's values. Only an empty byte array is tested, so a key written
        // with an empty value also yields "<missing>".
        const QByteArray b = config::IniSnapshot::read(drives.path("c/dudaruvar/KovCall.ini"))
                                 .readBytes(u(section), u(key));
        return b.isEmpty() ? QStringLiteral("<missing>") : platform::fromCp949(b);
    }
    // Runs the dialog's load into a new value set and returns it. Each call rereads the file, and
    // a load may itself write the name-source key when the file lacks it.
    CallSetValues load() {
        CallSetValues v;
        CallSetLoad(v);
        return v;
    }
    testenv::Drives drives;
};

} // namespace

// A file holding only an unrelated section, so every value falls back to its default. The checks
// below pin those defaults and show that the load writes 진료실명칭설정0=True even here.
TEST_F(DialogLoad, AFileWithoutAnyKeyOpensWithTheDefaults) {
    file("[다른설정]\r\n아무키=1\r\n");
    const CallSetValues v = load();

    EXPECT_FALSE(v.rows[0].checked) << "the ALL row";
    // With no row checked in the file, the load checks room 1, so checkedRooms comes out as 1
    // rather than 0.
    EXPECT_TRUE(v.rows[1].checked) << "room 1 is checked when no row is";
    EXPECT_EQ(v.checkedRooms(), 1);
    // Every row, hidden ones included, starts at department index 0, the "00.All" entry of
    // DepartmentList.
    for (int r = 0; r < Rooms; ++r)
        EXPECT_EQ(v.rows[size_t(r)].department, 0) << "row " << r << " department 00.All";
    // The default of a room's own name is the caption the display gives the room.
    EXPECT_EQ(v.rows[0].name, u("진료실"));
    EXPECT_EQ(v.rows[3].name, u("3진료실"));
    // 5 is a position in CallRoomList, whose sixth entry is 진료실1.
    EXPECT_EQ(v.rows[3].callRoom, 5) << "진료실1";
    EXPECT_EQ(v.nameSource, 0) << "사용자정의";
    // This is the one value the load itself wrote: name source 0, stored as True.
    EXPECT_EQ(stored("진료실설정", "진료실명칭설정0"), "True");
    EXPECT_EQ(v.rowName(), RowName::Label) << "without 진료실명 변경 only the labels show";

    // -1 means no option of the group is selected. An option selects only on a stored True, and
    // this file holds none.
    EXPECT_EQ(v.roomCaption, -1);
    EXPECT_EQ(v.currentPatient, -1);
    EXPECT_EQ(v.voiceCall, -1);
    EXPECT_EQ(v.callPanel, -1);
    EXPECT_EQ(v.hosNameShow, -1);
    EXPECT_EQ(v.exitPosition, 0) << "종료시마다 위치값 저장";
    EXPECT_FALSE(v.positionEnabled());
    EXPECT_EQ(v.guidance, u("오늘도 좋은 하루 되세요!"));
    EXPECT_EQ(v.tickerSpeed, "30");
    EXPECT_EQ(v.callWait, "5");
    EXPECT_EQ(v.backgroundTime, "60");
    // An empty list size stands for the template's own size, and a later save keeps it empty.
    EXPECT_EQ(v.listSize, "");
    // 2768 is the slider position for speed factor 0: the midpoint 2767.5, rounded half to even.
    EXPECT_EQ(v.slider, 2768);
    EXPECT_EQ(v.templateNo, "1");
    EXPECT_EQ(v.idx, 1);
    EXPECT_EQ(v.voiceRoom, 5);
    EXPECT_EQ(v.hosName, "15");
    EXPECT_EQ(v.hosFontSize, "25");
    EXPECT_EQ(v.heldColour, QColor(0, 128, 0));
    EXPECT_EQ(v.position[0], "0");
    EXPECT_FALSE(v.fontEnabled());
    EXPECT_FALSE(v.logoEnabled());
}

// With no file at all, the load creates one holding just the default name-source key, in CP949
// with CR LF line ends.
TEST_F(DialogLoad, NoSettingsFileAtAllGivesTheDefaultsAndWritesOnlyTheNameSource) {
    const CallSetValues v = load();
    EXPECT_TRUE(v.rows[1].checked);
    EXPECT_EQ(fileText(), u("[진료실설정]\r\n진료실명칭설정0=True\r\n"));
}

// When both name-source options are True, the higher index, 1, wins. The file already names a
// source, so the load leaves its bytes as they were.
TEST_F(DialogLoad, BothNameSourcesTrueEndsOnCallRoomNamesWithoutWriting) {
    file("[진료실설정]\r\n진료실명칭변경=1\r\n진료실명칭설정0=True\r\n진료실명칭설정1=True\r\n");
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    const CallSetValues v = load();
    EXPECT_EQ(v.nameSource, 1) << "호출실명으로";
    EXPECT_EQ(v.rowName(), RowName::Combo);
    EXPECT_TRUE(v.nameSourceEnabled());
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before);
}

// Each case writes one room section and lists the row indexes that come out checked. Only rows
// below ShownRooms read their key, so room 5 alone leaves nothing checked and room 1 is checked in
// its place. A stored 0 counts as unchecked.
TEST_F(DialogLoad, RoomRowsAsTheFileHasThem) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<int> checked;
    } cases[] = {
        {"only ALL", "진료실0=1", {0}},
        {"rooms 1 and 3", "진료실1=1\r\n진료실3=1", {1, 3}},
        {"room 5 is never read", "진료실5=1", {1}},
        {"room 5 beside room 2", "진료실2=1\r\n진료실5=1", {2}},
        {"all five shown rows",
         "진료실0=1\r\n진료실1=1\r\n진료실2=1\r\n진료실3=1\r\n진료실4=1",
         {0, 1, 2, 3, 4}},
        {"zero everywhere", "진료실0=0\r\n진료실1=0", {1}},
    };
    for (const Case& c : cases) {
        file((std::string("[진료실설정]\r\n") + c.keys + "\r\n").c_str());
        const CallSetValues v = load();
        std::vector<int> checked;
        for (int r = 0; r < Rooms; ++r)
            if (v.rows[size_t(r)].checked)
                checked.push_back(r);
        EXPECT_EQ(checked, c.checked) << c.name;
        // Rows from ShownRooms up keep the placeholder name "txtChkC2" and no call room, whatever
        // the file holds.
        for (int r = ShownRooms; r < Rooms; ++r) {
            EXPECT_EQ(v.rows[size_t(r)].name, "txtChkC2") << c.name << ", hidden row " << r;
            EXPECT_EQ(v.rows[size_t(r)].callRoom, -1) << c.name << ", hidden row " << r;
        }
    }
}

// Department and doctor are editable only on checked rows. Every row still takes its department
// from the file, and rows 5 to 8 read their doctor as well.
TEST_F(DialogLoad, OnlyCheckedRowsMayEditTheirDepartmentAndDoctor) {
    file("[진료실설정]\r\n진료실2=1\r\n[진료과설정]\r\n진료과2=12\r\n진료과3=26\r\n"
         "[담당의사명설정]\r\n담당의사2=김의사\r\n담당의사8=박의사\r\n");
    const CallSetValues v = load();
    EXPECT_TRUE(v.rowDetailsEnabled(2));
    EXPECT_FALSE(v.rowDetailsEnabled(3));
    EXPECT_EQ(v.rows[2].department, 12);
    EXPECT_EQ(v.rows[3].department, 26) << "an unchecked row keeps the file's department";
    EXPECT_EQ(v.rows[2].doctor, u("김의사"));
    EXPECT_EQ(v.rows[8].doctor, u("박의사")) << "rows 5 to 8 read their doctor";
}

// The template number loses its blanks, and the quotes around the stored value do not reach the
// shown text; idx is its number. Traced: " 2 " shows "2" with idx 2, empty falls back to "1",
// "2.5" stays as text with idx 2, and "x" stays with idx 0.
TEST_F(DialogLoad, TemplateNumberIsTrimmed) {
    struct Case {
        const char* stored;
        const char* shown;
        int idx;
    } cases[] = {{" 2 ", "2", 2}, {"", "1", 1}, {"3", "3", 3}, {"2.5", "2.5", 2}, {"x", "x", 0}};
    for (const Case& c : cases) {
        file((std::string("[템플릿설정]\r\n템플릿번호=\"") + c.stored + "\"\r\n").c_str());
        const CallSetValues v = load();
        EXPECT_EQ(v.templateNo, c.shown) << '"' << c.stored << '"';
        EXPECT_EQ(v.idx, c.idx) << '"' << c.stored << '"';
    }
}

// Colours are read in hexadecimal &H…& form and in decimal, with red in the lowest byte. &H8000&
// and 32768 are both 0x008000, green 128. &HFF& is red 255, and 16711680 is 0xFF0000, blue 255.
// Text without a number reads as 0, black. The held-patient colour and the hospital-name colour
// are read the same way.
TEST_F(DialogLoad, HexadecimalAndDecimalColoursAreOneColour) {
    struct Case {
        const char* stored;
        QColor colour;
    } cases[] = {{"&H8000&", QColor(0, 128, 0)},
                 {"32768", QColor(0, 128, 0)},
                 {"&HFF&", QColor(255, 0, 0)},
                 {"16711680", QColor(0, 0, 255)},
                 {"green", QColor(0, 0, 0)}};
    for (const Case& c : cases) {
        file((std::string("[보류환자보일설정]\r\n글자색=") + c.stored +
              "\r\n[병원명칭설정]\r\n글자색=" + c.stored + "\r\n")
                 .c_str());
        const CallSetValues v = load();
        EXPECT_EQ(v.heldColour, c.colour) << c.stored;
        EXPECT_EQ(v.hosColour, c.colour) << c.stored;
    }
}

// The slider runs from 0 to 5535 with factor 0 at 2767.5. A factor f lands at 2767.5 × (1 + f),
// rounded half to even and held at both ends, so -7 gives 0 and 3 gives 5535. speedFactor keeps
// the stored text so that an untouched save can write it back as it was.
TEST_F(DialogLoad, SliderShowsTheSpeedFactorWithHalvesToEven) {
    struct Case {
        const char* stored;
        int position;
    } cases[] = {
        {"0", 2768},                                   // 2767.5 goes to the even neighbour
        {"-1", 0},      {"1", 5535},   {"0.49", 4124}, // 2767.5 x 1.49 = 4123.575
        {"-0.5", 1384},                                // 1383.75
        {"3", 5535},                                   // beyond the slow end: shown at that end
        {"-7", 0},      {"abc", 2768},                 // no number reads as 0, the middle
    };
    for (const Case& c : cases) {
        file((std::string("[음성호출설정]\r\n음성호출시간=") + c.stored + "\r\n").c_str());
        const CallSetValues v = load();
        EXPECT_EQ(v.slider, c.position) << c.stored;
        EXPECT_EQ(v.speedFactor, c.stored) << "the stored text is kept as it was";
    }
}

// Index i of an option group is selected only when its key holds exactly True. With several True,
// the highest index wins; true, yes and 1 select nothing.
TEST_F(DialogLoad, OptionsSelectOnlyOnTrue) {
    struct Case {
        const char* name;
        const char* keys;
        int selected;
    } cases[] = {
        {"one True", "진료실명0=False\r\n진료실명1=True", 1},
        {"the last True wins", "진료실명0=True\r\n진료실명2=True", 2},
        {"lower-case true", "진료실명1=true", -1},
        {"yes is not True", "진료실명0=yes", -1},
        {"1 is not True", "진료실명2=1", -1},
    };
    for (const Case& c : cases) {
        file((std::string("[보여질진료실명칭설정]\r\n") + c.keys + "\r\n").c_str());
        EXPECT_EQ(load().roomCaption, c.selected) << c.name;
    }
}

TEST_F(DialogLoad, NumbersThatAreNoNumbers) {
    file("[진료과설정]\r\n진료과1=abc\r\n진료과2=27\r\n진료과3=-1\r\n진료과4=3.5\r\n"
         "[음성호출설정]\r\n음성호출실=9\r\n"
         "[폰트설정]\r\n수동설정=yes\r\n"
         "[로고설정]\r\n로고사용=2\r\n"
         "[FormSet]\r\nLeft=-15360\r\nTop=12.50\r\n");
    const CallSetValues v = load();
    EXPECT_EQ(v.rows[1].department, 0) << "text without a number reads as 0";
    EXPECT_EQ(v.rows[2].department, -1) << "a position past the list selects nothing";
    EXPECT_EQ(v.rows[3].department, -1);
    EXPECT_EQ(v.rows[4].department, 4) << "3.5 rounds to the even 4";
    EXPECT_EQ(v.voiceRoom, -1);
    EXPECT_FALSE(v.manualFont) << "text without a number leaves the box clear";
    EXPECT_TRUE(v.logo) << "any number other than 0 checks the box";
    EXPECT_EQ(v.position[0], "-15360");
    EXPECT_EQ(v.position[1], "12.5");
}

// Loads a file as Windows leaves it. Section and key names match in any letter case (FORMSET,
// left, TOP, Sw), the guidance loses its outer blanks, and a path keeps its letter case.
TEST_F(DialogLoad, ASettingsFileWrittenOnWindows) {
    // Code page 949, CR LF line ends, section and key names spelled in other letter cases.
    const QString text =
        u("[진료실설정]\r\n진료실0=0\r\n진료실1=1\r\n진료실2=1\r\n진료실명칭변경=1\r\n"
          "진료실명칭설정0=False\r\n진료실명칭설정1=True\r\n진료실명칭호출실2=4\r\n"
          "[FORMSET]\r\nleft=1500\r\nTOP=300\r\nSw=1\r\n"
          "[안내멘트설정]\r\n안내멘트=  어서 오세요. 똑똑한 뷁 병원입니다  \r\n흐르는속도=25\r\n"
          "[템플릿설정]\r\n템플릿번호=4\r\n[예약환자보일설정]\r\n따로보이기=1\r\n"
          "[종료시프로그램위치값설정]\r\n종료시마다저장여부0=False\r\n종료시마다저장여부1=True\r\n"
          "[소리파일설정]\r\n호출=C:\\DudAruvAR\\wave\\딩동.wav\r\n");
    const QByteArray bytes = platform::toCp949(text);
    // Guards the fixture itself: a character without a CP949 code would break the round trip, and
    // the checks below would then test other text.
    ASSERT_EQ(platform::fromCp949(bytes), text) << "every character has a CP949 code";
    drives.write("c/dudaruvar/KovCall.ini", bytes);
    const CallSetValues v = load();
    EXPECT_EQ(v.checkedRooms(), 2);
    EXPECT_TRUE(v.rows[1].checked && v.rows[2].checked);
    EXPECT_EQ(v.rowName(), RowName::Combo);
    // 4 is the fifth entry of CallRoomList, read from row 2's call-room key.
    EXPECT_EQ(v.rows[2].callRoom, 4) << "주사실";
    EXPECT_EQ(v.position[0], "1500");
    EXPECT_EQ(v.position[1], "300");
    EXPECT_EQ(v.exitPosition, 1);
    EXPECT_TRUE(v.positionEnabled());
    EXPECT_EQ(v.guidance, u("어서 오세요. 똑똑한 뷁 병원입니다"));
    EXPECT_EQ(v.tickerSpeed, "25");
    EXPECT_EQ(v.templateNo, "4");
    EXPECT_TRUE(v.reserveApart);
    EXPECT_EQ(v.sounds[1], u("C:\\DudAruvAR\\wave\\딩동.wav"));
    // The file already names a source, so the load must leave every byte as it was.
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), bytes) << "the load wrote nothing";
}

// PickerPreview maps a room count and a template number to two preview pictures, their captions
// and a frame. The frame is 1 or 2 for the picture that holds the template, 0 for neither. One
// room lists templates 1 to 3 and two rooms 5 and 6. Three or four rooms show a single picture
// with right picture 0. Five rooms or zero rooms have no list.
TEST(TemplatePicker, SlotsForEveryRoomCountAndTemplate) {
    struct Case {
        int rooms, k;
        int left, right;
        const char *leftNo, *rightNo;
        int frame;
    } cases[] = {
        {1, 1, 1, 2, "1", "2", 1},
        {1, 3, 2, 3, "2", "3", 2},
        {2, 5, 5, 6, "5", "6", 1},
        {2, 6, 5, 6, "5", "6", 2},
        {3, 1, 1, 0, "1", "2", 1},
        {4, 7, 1, 0, "1", "2", 1},
        // Outside the lists: the nearest pair without a frame, or nothing at all.
        {2, 9, 5, 6, "5", "6", 0},
        {1, 0, 1, 2, "1", "2", 0},
        {5, 1, 0, 0, "", "", 0},
        {0, 1, 0, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        const PickerView v = PickerPreview(c.rooms, c.k);
        const std::string at = std::to_string(c.rooms) + " rooms, template " + std::to_string(c.k);
        EXPECT_EQ(v.leftPicture, c.left) << at;
        EXPECT_EQ(v.rightPicture, c.right) << at;
        EXPECT_EQ(v.leftNumber, c.leftNo) << at;
        EXPECT_EQ(v.rightNumber, c.rightNo) << at;
        EXPECT_EQ(v.frame, c.frame) << at;
    }
}

// The heading is fixed, and lines for the room count and template are appended after it. The
// number is trimmed, so " 4" matches 4. A pair without a description, such as two rooms with
// template 7 or five rooms, yields the heading alone.
TEST(TemplatePicker, Descriptions) {
    const QString head = u("선택된 템플릿 설명\r\n\r\n\r\n");
    EXPECT_EQ(TemplateDescription(1, "1"), head + u(" - 좌측 1개의 진료실 패널"));
    EXPECT_EQ(TemplateDescription(2, " 4"),
              head + u(" - 좌측으로만 2개의 진료실 패널\r\n\r\n - 하단 예약환자 따로 보기"));
    EXPECT_EQ(TemplateDescription(3, "9"), head + u(" - 좌측, 우측 3개의 진료실 패널"));
    EXPECT_EQ(TemplateDescription(2, "7"), head);
    EXPECT_EQ(TemplateDescription(5, "1"), head);
}

// Departments are chosen by position, not by the code in their text: index 26 is "55.치과". The 9
// call rooms come in a fixed order, and stored call-room numbers are positions in that list.
TEST(Lists, DepartmentsAndCallRooms) {
    ASSERT_EQ(DepartmentList().size(), 27);
    EXPECT_EQ(DepartmentList()[0], "00.All");
    EXPECT_EQ(DepartmentList()[9], u("09.마취통증의학과"));
    EXPECT_EQ(DepartmentList()[25], u("25.산업의학과"));
    EXPECT_EQ(DepartmentList()[26], u("55.치과"));
    EXPECT_EQ(CallRoomList(),
              QStringList({u("검사실"), u("내시경"), u("약국"), u("접수실"), u("주사실"),
                           u("진료실1"), u("진료실2"), u("초음파"), u("촬영실")}));
}

namespace {

// Fixture for saves. A save takes the edited values together with the values as loaded, and the
// pair tells it which values the operator touched.
class DialogSave : public DialogLoad {
protected:
    // Loads, lets the test change the values, saves.
    template <class Change> SaveResult save(Change change) {
        // Keeps the loaded set in the fixture, so a test can save again against the same baseline.
        loaded = load();
        CallSetValues v = loaded;
        change(v);
        return CallSetSave(v, loaded);
    }
    QString read(const char* section, const char* key) { return stored(section, key); }
    CallSetValues loaded;
};

} // namespace

// Ties the checked-room count and the template to the reservations-apart box. With one room,
// templates 2 and 3 need the box and template 1 forbids it. With two rooms, 4 needs it and 5
// forbids it. In the three- and four-room cases a checked box is refused. Each refusal names
// ReservationsApart and writes nothing.
TEST_F(DialogSave, ReservationRuleOfRoomsTemplateAndCheckBox) {
    struct Case {
        const char* rooms;
        const char* templ;
        bool apart;
        const char* message; // empty: saved
    } cases[] = {
        {"진료실1=1", "2", false, "예약환자를 보일 템플릿을 선택했습니다."},
        {"진료실1=1", "3", false, "예약환자를 보일 템플릿을 선택했습니다."},
        {"진료실1=1", "1", true, "예약환자를 보이지 않을 템플릿을 선택했습니다."},
        {"진료실1=1", "1", false, ""},
        {"진료실1=1", "2", true, ""},
        {"진료실1=1\r\n진료실2=1", "4", true, ""},
        {"진료실1=1\r\n진료실2=1", "4", false, "예약환자를 보일 템플릿을 선택했습니다."},
        {"진료실1=1\r\n진료실2=1", "5", true, "예약환자를 보이지 않을 템플릿을 선택했습니다."},
        {"진료실1=1\r\n진료실2=1\r\n진료실3=1", "1", true,
         "예약환자를 보이지 않을 템플릿을 선택했습니다."},
        {"진료실1=1\r\n진료실2=1\r\n진료실3=1\r\n진료실4=1", "2", true,
         "예약환자를 보이지 않을 템플릿을 선택했습니다."},
        {"진료실1=1\r\n진료실2=1\r\n진료실3=1", "2", false, ""},
    };
    for (const Case& c : cases) {
        // The file holds the other state of the box; the operator sets it.
        file((std::string("[진료실설정]\r\n") + c.rooms + "\r\n[템플릿설정]\r\n템플릿번호=" +
              c.templ + "\r\n[예약환자보일설정]\r\n따로보이기=" + (c.apart ? "0" : "1") + "\r\n")
                 .c_str());
        load(); // the one write of the load happens here, not in the save
        const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
        const SaveResult r = save([&c](CallSetValues& v) { v.reserveApart = c.apart; });
        const std::string at = std::string(c.rooms) + ", template " + c.templ;
        // An empty message marks a case that must save.
        if (*c.message == 0) {
            EXPECT_EQ(r.kind, SaveResult::Saved) << at << ": " << r.message.toStdString();
            continue;
        }
        EXPECT_EQ(r.kind, SaveResult::Reservation) << at;
        EXPECT_EQ(r.message,
                  u(c.message) + u("\r\n\r\n[예약환자 따로보기] 설정을 다시 확인하기 바랍니다."))
            << at;
        EXPECT_EQ(r.field, Field{&config::keys::ReservationsApart}) << at;
        EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before) << at << ": nothing written";
    }
}

// The file holds keys the dialog does not show (room 5's name and call room), a department past
// the list (40), a factor with three decimals and colours in both forms. An untouched save must
// keep each of its lines as written.
TEST_F(DialogSave, UnchangedSaveKeepsEveryValueTheFileHad) {
    const char* rich =
        "[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n진료실5=1\r\n진료실명칭5=별관\r\n"
        "진료실명칭호출실5=7\r\n진료실명칭변경=1\r\n진료실명칭설정0=False\r\n진료실명칭설정1="
        "True\r\n"
        "진료실명칭호출실1=12\r\n"
        "[진료과설정]\r\n진료과1=3\r\n진료과2=40\r\n[담당의사명설정]\r\n담당의사1=김의사\r\n"
        "[음성호출설정]\r\n음성호출시간=0.495\r\n음성호출사용여부1=True\r\n음성호출실=6\r\n"
        "[안내멘트설정]\r\n안내멘트=어서 오세요\r\n흐르는속도=25\r\n"
        "[전환시간설정]\r\n화면대기=7\r\n배경전환=30\r\n"
        "[템플릿설정]\r\n템플릿번호=3\r\n"
        "[보류환자보일설정]\r\n사용여부=1\r\n글자색=&H8000&\r\n"
        "[병원명칭설정]\r\n병원명칭=우리의원\r\n글자크기=30\r\n글자색=255\r\n"
        "[FormSet]\r\nLeft=1500\r\nTop=300\r\nsw=1\r\n"
        "[종료시프로그램위치값설정]\r\n종료시마다저장여부0=False\r\n종료시마다저장여부1=True\r\n"
        "[대기환자표시]\r\n접수시간=1\r\n";
    file(rich);
    load();
    const QString before = fileText();
    const SaveResult r = save([](CallSetValues&) {});
    ASSERT_EQ(r.kind, SaveResult::Saved) << r.message.toStdString();
    // Every line of the file is still there, as it was.
    for (const QString& line : before.split("\r\n", Qt::SkipEmptyParts))
        EXPECT_TRUE(fileText().contains(line + "\r\n")) << line.toStdString();
    // Keys the file lacked are written with what the dialog showed.
    EXPECT_EQ(read("진료실설정", "진료실명칭호출실3"), "5");
    // Row 6 was never checked, so its missing flag is written as 0.
    EXPECT_EQ(read("진료실설정", "진료실6"), "0");
    EXPECT_EQ(read("호출화면보일부분설정", "호출화면보일부분0"), "False");
}

// The cases run in turn on one file, and each save loads what the previous one wrote, so every
// case checks only its own key. Ticker speeds of 0 or below and a hospital font size of 1 are
// written as the defaults 30 and 25; 12.50 is written as 12.5.
TEST_F(DialogSave, ChangedControlsWriteTheirValueForms) {
    file("[음성호출설정]\r\n음성호출시간=0.495\r\n[병원명칭설정]\r\n글자크기=30\r\n"
         "[환자리스트설정]\r\n글자크기=16\r\n");
    // Slider 4151 lies at 4151 / 2767.5 − 1 ≈ 0.4999 on the factor scale and is expected as 0.49.
    // Slider 0, the left end, is expected as -1.
    struct Case {
        const char* name;
        std::function<void(CallSetValues&)> change;
        const char* section;
        const char* key;
        const char* written;
    } cases[] = {
        {"ticker speed 0", [](CallSetValues& v) { v.tickerSpeed = "0"; }, "안내멘트설정",
         "흐르는속도", "30"},
        {"ticker speed -3", [](CallSetValues& v) { v.tickerSpeed = "-3"; }, "안내멘트설정",
         "흐르는속도", "30"},
        {"ticker speed 12.50", [](CallSetValues& v) { v.tickerSpeed = "12.50"; }, "안내멘트설정",
         "흐르는속도", "12.5"},
        {"hospital font size 1", [](CallSetValues& v) { v.hosFontSize = "1"; }, "병원명칭설정",
         "글자크기", "25"},
        {"slider at 4151", [](CallSetValues& v) { v.slider = 4151; }, "음성호출설정",
         "음성호출시간", "0.49"},
        {"slider at the left end", [](CallSetValues& v) { v.slider = 0; }, "음성호출설정",
         "음성호출시간", "-1"},
        {"held colour", [](CallSetValues& v) { v.heldColour = QColor(255, 0, 0); },
         "보류환자보일설정", "글자색", "255"},
        {"doctor trimmed", [](CallSetValues& v) { v.rows[2].doctor = "  이의사 "; },
         "담당의사명설정", "담당의사2", "이의사"},
        {"department", [](CallSetValues& v) { v.rows[1].department = 26; }, "진료과설정", "진료과1",
         "26"},
        {"option group", [](CallSetValues& v) { v.callPanel = 1; }, "호출화면보일부분설정",
         "호출화면보일부분1", "True"},
        {"receipt times", [](CallSetValues& v) { v.receiptTime = true; }, "대기환자표시",
         "접수시간", "1"},
        // Every value the display uses is taken, beyond what the spinners offer too.
        {"background time 120", [](CallSetValues& v) { v.backgroundTime = "120"; }, "전환시간설정",
         "배경전환", "120"},
        {"background time 0", [](CallSetValues& v) { v.backgroundTime = "0"; }, "전환시간설정",
         "배경전환", "0"},
        {"ticker speed 1500", [](CallSetValues& v) { v.tickerSpeed = "1500"; }, "안내멘트설정",
         "흐르는속도", "1500"},
        {"call wait empty: the default is read", [](CallSetValues& v) { v.callWait = ""; },
         "전환시간설정", "화면대기", ""},
        {"call wait with its unit", [](CallSetValues& v) { v.callWait = u("7초"); }, "전환시간설정",
         "화면대기", "7초"},
        {"list size empty: the template's own", [](CallSetValues& v) { v.listSize = ""; },
         "환자리스트설정", "글자크기", ""},
    };
    for (const Case& c : cases) {
        const SaveResult r = save(c.change);
        ASSERT_EQ(r.kind, SaveResult::Saved) << c.name << ": " << r.message.toStdString();
        // An empty written value also reads as "<missing>", so it is mapped to empty here to
        // compare with "".
        const QString written = read(c.section, c.key); // an empty value reads as missing
        EXPECT_EQ(written == "<missing>" ? QString() : written, u(c.written)) << c.name;
    }
    // Untouched, the stored factor stays; the slider alone would have made it 0.49.
    file("[음성호출설정]\r\n음성호출시간=0.495\r\n");
    ASSERT_EQ(save([](CallSetValues&) {}).kind, SaveResult::Saved);
    // Loaded at 0.495, the slider sits at 4137 (2767.5 × 1.495 = 4137.41), which could not give
    // back three decimals.
    EXPECT_EQ(read("음성호출설정", "음성호출시간"), "0.495");
}

// Each case sets one value the display cannot use. The save must return Problem with that field
// and a message, and leave the file byte for byte. The cases cover call wait 0 and 150, a
// background time as text and as 600000, ticker speed 2500, list size 2, a non-numeric top
// position, line breaks in the guidance or a sound path, and a doctor name outside CP949, whose
// field carries row 1.
TEST_F(DialogSave, ValuesTheDisplayCannotUseAreToldAndNothingIsWritten) {
    using namespace config::keys;
    struct Case {
        const char* name;
        std::function<void(CallSetValues&)> change;
        Field field;
    } cases[] = {
        {"call wait 0", [](CallSetValues& v) { v.callWait = "0"; }, {&CallWait}},
        {"call wait 150", [](CallSetValues& v) { v.callWait = "150"; }, {&CallWait}},
        {"background time x",
         [](CallSetValues& v) { v.backgroundTime = "x"; },
         {&BackgroundChange}},
        {"background time of more than a year",
         [](CallSetValues& v) { v.backgroundTime = "600000"; },
         {&BackgroundChange}},
        {"ticker speed 2500", [](CallSetValues& v) { v.tickerSpeed = "2500"; }, {&TickerSpeed}},
        {"list size 2", [](CallSetValues& v) { v.listSize = "2"; }, {&ListSize}},
        {"position not a number",
         [](CallSetValues& v) {
             // Saving the position on each exit makes the position fields count, so the bad top
             // value is checked.
             v.exitPosition = 1;
             v.position[1] = "abc";
         },
         {&WindowTop}},
        {"guidance on two lines",
         [](CallSetValues& v) { v.guidance = u("첫줄\n둘째줄"); },
         {&Guidance}},
        {"a doctor's name outside the code page",
         [](CallSetValues& v) { v.rows[1].doctor = u("Zoë 😀"); },
         {&Doctor, 1}},
        {"a sound file on two lines", [](CallSetValues& v) { v.sounds[1] = "a\rb"; }, {&CallSound}},
    };
    for (const Case& c : cases) {
        // The file is rewritten each round, so a case never starts from what an earlier one left.
        file("[진료실설정]\r\n진료실명칭설정0=True\r\n");
        const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
        const SaveResult r = save(c.change);
        EXPECT_EQ(r.kind, SaveResult::Problem) << c.name;
        EXPECT_EQ(r.field, c.field) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
        EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before) << c.name;
    }
}

// The file holds call wait 150, ticker speed 1500 and list size 2, and also one room with template
// 2 and the box clear, a state refused above when the operator sets it. Untouched, all of these
// save, both unchanged and beside a new guidance.
TEST_F(DialogSave, ValuesTheOperatorDidNotTouchAreNeverRefused) {
    // Values beyond what the dialog offers, and past the display's range: kept as they are,
    // also when another setting changes.
    file("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n"
         "[전환시간설정]\r\n화면대기=150\r\n배경전환=120\r\n"
         "[안내멘트설정]\r\n안내멘트=어서 오세요\r\n흐르는속도=1500\r\n"
         "[환자리스트설정]\r\n글자크기=2\r\n"
         "[템플릿설정]\r\n템플릿번호=2\r\n[예약환자보일설정]\r\n따로보이기=0\r\n");
    const SaveResult unchanged = save([](CallSetValues&) {});
    ASSERT_EQ(unchanged.kind, SaveResult::Saved) << unchanged.message.toStdString();
    const SaveResult r = save([](CallSetValues& v) { v.guidance = u("새 안내입니다"); });
    ASSERT_EQ(r.kind, SaveResult::Saved) << r.message.toStdString();
    for (const char* line : {"화면대기=150\r\n", "배경전환=120\r\n", "흐르는속도=1500\r\n",
                             "글자크기=2\r\n", "템플릿번호=2\r\n", "안내멘트=새 안내입니다\r\n"})
        EXPECT_TRUE(fileText().contains(u(line))) << line;
}

// With no file, the first load creates one, and the second load becomes the baseline. A folder
// then takes the file's place, so the save cannot replace the file; it reports WriteFailed with
// the path in its message.
TEST_F(DialogSave, ARefusedWriteIsReportedWithThePath) {
    load();
    loaded = load();
    // A folder where the file should be: the file cannot be replaced.
    QFile::remove(drives.path("c/dudaruvar/KovCall.ini"));
    QDir().mkpath(drives.path("c/dudaruvar/KovCall.ini"));
    const SaveResult r = CallSetSave(loaded, loaded);
    EXPECT_EQ(r.kind, SaveResult::WriteFailed);
    EXPECT_TRUE(r.message.contains(drives.path("c/dudaruvar/KovCall.ini")))
        << r.message.toStdString();
}

// CallSetCancel, the exit path, sets only FormSet's sw to 0. Every other byte stays, including the
// lower-case key and the order of sections.
TEST_F(DialogSave, ExitWritesOnlySw) {
    file("[FormSet]\r\nLeft=0\r\nsw=1\r\n[템플릿설정]\r\n템플릿번호=2\r\n");
    EXPECT_TRUE(CallSetCancel());
    EXPECT_EQ(fileText(), u("[FormSet]\r\nLeft=0\r\nsw=0\r\n[템플릿설정]\r\n템플릿번호=2\r\n"));
}

// PickerNext and PickerPrevious move within the template list of the room count and stop at its
// ends. From 9, outside the two-room list, the preview has no frame, and the first step back lands
// on 6, the list's last entry. With three or five rooms, stepping changes nothing.
TEST_F(DialogLoad, PickerStepsThroughTheTemplatesOfTheRoomCount) {
    struct Step {
        void (*action)(CallSetValues&);
        const char* number;
        int left, right, frame;
    };
    struct Case {
        const char* name;
        const char* rooms;
        const char* templ;
        std::vector<Step> steps; // the first: as loaded
    } cases[] = {
        {"two rooms from 5",
         "진료실1=1\r\n진료실2=1",
         "5",
         {{nullptr, "5", 5, 6, 1},
          {PickerNext, "6", 5, 6, 2},
          {PickerNext, "6", 5, 6, 2},
          {PickerPrevious, "5", 5, 6, 1}}},
        {"one room from 3",
         "진료실1=1",
         "3",
         {{nullptr, "3", 2, 3, 2},
          {PickerPrevious, "2", 2, 3, 1},
          {PickerPrevious, "1", 1, 2, 1},
          {PickerPrevious, "1", 1, 2, 1}}},
        {"three rooms",
         "진료실1=1\r\n진료실2=1\r\n진료실3=1",
         "1",
         {{nullptr, "1", 1, 0, 1}, {PickerNext, "1", 1, 0, 1}, {PickerPrevious, "1", 1, 0, 1}}},
        {"two rooms from 9, past the list",
         "진료실1=1\r\n진료실2=1",
         "9",
         {{nullptr, "9", 5, 6, 0}, {PickerPrevious, "6", 5, 6, 2}}},
        {"five rooms: no list to step through",
         "진료실0=1\r\n진료실1=1\r\n진료실2=1\r\n진료실3=1\r\n진료실4=1",
         "2",
         {{nullptr, "2", 0, 0, 0}, {PickerNext, "2", 0, 0, 0}, {PickerPrevious, "2", 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        file((std::string("[진료실설정]\r\n") + c.rooms +
              "\r\n[템플릿설정]\r\n템플릿번호=" + c.templ + "\r\n")
                 .c_str());
        CallSetValues v = load();
        int i = 0;
        for (const Step& s : c.steps) {
            // A null action stands for the state straight after the load.
            if (s.action)
                s.action(v);
            // The preview is recomputed from the room count and idx after each step.
            const PickerView view = PickerPreview(v.checkedRooms(), v.idx);
            const std::string at = std::string(c.name) + ", step " + std::to_string(i++);
            EXPECT_EQ(v.templateNo, s.number) << at;
            EXPECT_EQ(view.leftPicture, s.left) << at;
            EXPECT_EQ(view.rightPicture, s.right) << at;
            EXPECT_EQ(view.frame, s.frame) << at;
        }
    }
}

// RoomToggle keeps ALL and the numbered rooms apart. Checking a room clears ALL and sets ALL's
// department back to 0, and here the template also drops from 3 to 1. Pressing ALL while it is the
// only checked row keeps it checked. Checking ALL clears every numbered room and resets its
// department.
TEST_F(DialogLoad, RoomRowsExcludeEachOtherAndOneStaysChecked) {
    // Checking room 2 while ALL is checked.
    file("[진료실설정]\r\n진료실0=1\r\n[진료과설정]\r\n진료과0=5\r\n진료과2=12\r\n"
         "[템플릿설정]\r\n템플릿번호=3\r\n");
    CallSetValues v = load();
    RoomToggle(v, 2);
    EXPECT_FALSE(v.rows[0].checked);
    EXPECT_EQ(v.rows[0].department, 0) << "ALL falls back to 00.All";
    EXPECT_FALSE(v.rowDetailsEnabled(0));
    EXPECT_TRUE(v.rows[2].checked);
    EXPECT_TRUE(v.rowDetailsEnabled(2));
    EXPECT_EQ(v.templateNo, "1");
    EXPECT_EQ(TemplateDescription(v.checkedRooms(), v.templateNo),
              u("선택된 템플릿 설명\r\n\r\n\r\n - 좌측 1개의 진료실 패널"));

    // ALL pressed while it is the only checked row: checked again, its department reset.
    file("[진료실설정]\r\n진료실0=1\r\n[진료과설정]\r\n진료과0=5\r\n");
    v = load();
    RoomToggle(v, 0);
    EXPECT_TRUE(v.rows[0].checked);
    EXPECT_EQ(v.checkedRooms(), 1);
    EXPECT_EQ(v.rows[0].department, 0);

    // A second room beside room 1: both keep their departments.
    file("[진료실설정]\r\n진료실1=1\r\n[진료과설정]\r\n진료과1=3\r\n진료과2=12\r\n");
    v = load();
    RoomToggle(v, 2);
    EXPECT_EQ(v.checkedRooms(), 2);
    EXPECT_EQ(v.rows[1].department, 3);
    EXPECT_EQ(v.rows[2].department, 12);

    // ALL checked: every numbered room clears.
    RoomToggle(v, 0);
    EXPECT_EQ(v.checkedRooms(), 1);
    EXPECT_TRUE(v.rows[0].checked);
    EXPECT_EQ(v.rows[1].department, 0);
}

// NoTemplateSwitch(true) clears and disables the reservations box and the picker and sets template
// 1. Switching it off enables both again without bringing back template 2, so PickerNext moves
// from 1 to 2.
TEST_F(DialogLoad, NoTemplateSwitch) {
    file("[진료실설정]\r\n진료실1=1\r\n[템플릿설정]\r\n템플릿번호=2\r\n"
         "[예약환자보일설정]\r\n따로보이기=1\r\n");
    CallSetValues v = load();
    NoTemplateSwitch(v, true);
    EXPECT_FALSE(v.reserveApart);
    EXPECT_FALSE(v.reserveEnabled);
    EXPECT_FALSE(v.pickerEnabled);
    EXPECT_EQ(v.templateNo, "1");
    NoTemplateSwitch(v, false);
    EXPECT_TRUE(v.reserveEnabled);
    EXPECT_TRUE(v.pickerEnabled);
    PickerNext(v);
    EXPECT_EQ(v.templateNo, "2");
}

// SpinUp and SpinDown step text by 1. The cap stops a step from below (98 goes to 99, 99 stays),
// but a value already past it still climbs (150 to 151). Down stops at 0, yet -3 goes to -4. Empty
// or non-numeric text steps up to 1, empty text stepped down stays empty, and 2.5 down is 1.5.
TEST(Spinners, StepWithinTheirLimits) {
    struct Case {
        const char* text;
        bool up;
        std::optional<int> max;
        const char* result;
    } cases[] = {
        {"99", true, 99, "99"},    {"98", true, 99, "99"}, {"150", true, 99, "151"},
        {"30", true, {}, "31"},    {"0", false, {}, "0"},  {"-3", false, {}, "-4"},
        {"", true, 99, "1"},       {"", false, {}, ""},    {"abc", true, {}, "1"},
        {"2.5", false, {}, "1.5"},
    };
    for (const Case& c : cases) {
        const QString r = c.up ? SpinUp(c.text, c.max) : SpinDown(c.text);
        EXPECT_EQ(r, c.result) << '"' << c.text << '"' << (c.up ? " up" : " down");
    }
}

// A forked child saves back and forth between two whole states and is killed at random moments.
// After each kill the file must equal one of the two byte images exactly.
TEST_F(DialogSave, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewWholeFile) {
    // Two complete states of the file that differ in many keys, the long guidance text among
    // them; a save turns the one into the other.
    file("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n진료실2=1\r\n"
         "[템플릿설정]\r\n템플릿번호=1\r\n");
    const CallSetValues first = load();
    CallSetValues second = first;
    second.guidance = QString(u("새 안내멘트입니다. ")).repeated(200);
    second.tickerSpeed = "45";
    second.callWait = "9";
    second.templateNo = "3";
    second.rows[3].checked = true;
    for (RoomRow& row : second.rows)
        row.doctor = u("홍길동");
    // First fixes both byte images: first saved against itself gives the old file, and second
    // against first gives the new. Second back to first must restore the old file exactly, or the
    // comparisons below would mean nothing.
    ASSERT_EQ(CallSetSave(first, first).kind, SaveResult::Saved);
    const QByteArray oldFile = drives.read("c/dudaruvar/KovCall.ini");
    ASSERT_EQ(CallSetSave(second, first).kind, SaveResult::Saved);
    const QByteArray newFile = drives.read("c/dudaruvar/KovCall.ini");
    ASSERT_EQ(CallSetSave(first, second).kind, SaveResult::Saved);
    ASSERT_EQ(drives.read("c/dudaruvar/KovCall.ini"), oldFile);

    // A fixed seed makes the kill delays, 0 to 20 ms, repeat from run to run.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int oldSeen = 0, newSeen = 0, cutShort = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop. It starts toward whichever state the file does not
        // hold, so each save is a real change.
        if (child == 0) {
            // Saves back and forth until it is killed.
            for (bool toNew = drives.read("c/dudaruvar/KovCall.ini") == oldFile;; toNew = !toNew)
                CallSetSave(toNew ? second : first, toNew ? first : second);
        }
        usleep(useconds_t(delayUs(random)));
        // SIGKILL cannot be caught, so the save stops wherever it is. waitpid reaps the child
        // before the file is read.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray now = drives.read("c/dudaruvar/KovCall.ini");
        ASSERT_TRUE(now == oldFile || now == newFile)
            << "round " << round << ": a file of " << now.size() << " bytes, neither whole state";
        (now == oldFile ? oldSeen : newSeen)++;
        // What a killed save left beside the file goes at the next start of the display.
        cutShort +=
            config::IniFile(drives.path("c/dudaruvar/KovCall.ini")).removeLeftoverTempFiles();
    }
    std::cout << "kills: " << oldSeen << " old, " << newSeen << " new, " << cutShort
              << " in the middle of writing the new file\n";
    // Both states came up, so the kills did land in the middle of the saving.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

namespace {

// One parameter set: the extended sections to append and the values the load should give for them.
struct Extended {
    const char* what;
    const char* file; // the extended sections of the file, after a room section
    int screenFit;
    bool maskNames;
    bool waitInfo;
};

// Gives gtest the case name instead of raw bytes in failure output.
void PrintTo(const Extended& e, std::ostream* os) {
    *os << e.what;
}

class ExtendedSettings : public DialogSave, public ::testing::WithParamInterface<Extended> {};

// Any number other than 0, blanks allowed (2, " 2 ", 3), turns a value on, and screenFit then
// reads as 1. Text without a number, or an empty value, reads as off.
const Extended Extendeds[] = {
    {"absent", "", 0, false, false},
    {"zero",
     "[화면크기설정]\r\n화면맞춤=0\r\n[개인정보보호설정]\r\n이름가림=0\r\n[대기정보설정]\r\n"
     "표시=0\r\n",
     0, false, false},
    {"one",
     "[화면크기설정]\r\n화면맞춤=1\r\n[개인정보보호설정]\r\n이름가림=1\r\n[대기정보설정]\r\n"
     "표시=1\r\n",
     1, true, true},
    {"other_number",
     "[화면크기설정]\r\n화면맞춤=2\r\n[개인정보보호설정]\r\n이름가림= 2 \r\n[대기정보설정]\r\n"
     "표시=3\r\n",
     1, true, true},
    {"no_number",
     "[화면크기설정]\r\n화면맞춤=예\r\n[개인정보보호설정]\r\n이름가림=\r\n[대기정보설정]\r\n"
     "표시=예\r\n",
     0, false, false},
};

} // namespace

// Whatever the sections hold, the load gives the expected values, and an unchanged save keeps
// their text.
TEST_P(ExtendedSettings, LoadAndAnUnchangedSaveKeepTheFilesText) {
    const Extended& e = GetParam();
    file((std::string("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n") + e.file).c_str());
    const CallSetValues v = load();
    EXPECT_EQ(v.screenFit, e.screenFit);
    EXPECT_EQ(v.maskNames, e.maskNames);
    EXPECT_EQ(v.waitInfoShown, e.waitInfo);

    ASSERT_EQ(save([](CallSetValues&) {}).kind, SaveResult::Saved);
    const QString after = fileText();
    // A file without the sections does not gain them; one with them keeps their text.
    EXPECT_EQ(after.contains(u("[화면크기설정]")), QString(e.file).size() > 0);
    EXPECT_EQ(after.contains(u("[개인정보보호설정]")), QString(e.file).size() > 0);
    EXPECT_EQ(after.contains(u("[대기정보설정]")), QString(e.file).size() > 0);
    for (const QString& line : u(e.file).split("\r\n", Qt::SkipEmptyParts))
        EXPECT_TRUE(after.contains(line + "\r\n")) << line.toStdString();
}

// Flips all three values and changes the ticker speed as well, then checks both the file and
// config::Settings::load, which reads it back on the display's side.
TEST_P(ExtendedSettings, AChangeIsWrittenWithTheRest) {
    const Extended& e = GetParam();
    file((std::string("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n") + e.file).c_str());
    ASSERT_EQ(save([](CallSetValues& v) {
                  v.screenFit = 1 - v.screenFit;
                  v.maskNames = !v.maskNames;
                  v.waitInfoShown = !v.waitInfoShown;
                  v.tickerSpeed = "45";
              }).kind,
              SaveResult::Saved);
    // 1 - x toggles between 0 and 1; the other_number case loads 1, so 0 is written.
    EXPECT_EQ(read("화면크기설정", "화면맞춤"), e.screenFit == 1 ? "0" : "1");
    EXPECT_EQ(read("개인정보보호설정", "이름가림"), e.maskNames ? "0" : "1");
    EXPECT_EQ(read("대기정보설정", "표시"), e.waitInfo ? "0" : "1");
    EXPECT_EQ(config::Settings::load().waitInfoShown, !e.waitInfo);
    EXPECT_EQ(read("안내멘트설정", "흐르는속도"), "45");
    EXPECT_EQ(config::Settings::load().namesMasked, !e.maskNames)
        << "the display reads what the dialog wrote";
}

// Each instance is named after its what field.
INSTANTIATE_TEST_SUITE_P(Values, ExtendedSettings, ::testing::ValuesIn(Extendeds),
                         [](const auto& test) { return std::string(test.param.what); });

namespace {

// A value of every form as a clinic's Windows program or a hand edit leaves it: with trailing
// text, blanks, a remark, a colour in hexadecimal.
QString windowsValue(const config::Key& k, int i) {
    using namespace config::keys;
    // Room-shown keys hold 1 only for rooms 1 and 2, so the load checks exactly two rooms.
    if (&k == &RoomShown)
        return i == 1 || i == 2 ? u("1") : u("0");
    // Each room name has a remark after ";", with the index filled in.
    if (&k == &RoomName)
        return u("%1번 방 ; 메모").arg(i);
    if (&k == &Doctor)
        return i % 2 ? u("김의사 ") : QString(u("이 의사"));
    switch (k.form) {
    case config::Form::Flag:
        return u("1 ; 켜짐");
    case config::Form::Option:
        // An indexed option is True only at its last index, so the highest index is selected; an
        // option without index is True.
        return k.indexed() ? (i == k.count - 1 ? u("True") : u("False")) : u("True");
    case config::Form::Number:
        if (&k == &VoiceSpeed)
            return u("0.495");
        if (&k == &TemplateNumber)
            return u(" 2 ");
        if (&k == &WindowLeft)
            return u("1500");
        // A plain number is 7 held inside the key's low..high range, followed by a unit word: a
        // range starting at 10 gets 10, one ending at 5 gets 5.
        return u("%1 단위").arg(int(std::min(k.high, std::max(k.low, 7.0))));
    case config::Form::Position:
        // A position points at entry 4 of the call rooms, or at entry 12 of another list.
        return u("%1 (목록)").arg(k.list == config::List::CallRooms ? 4 : 12);
    case config::Form::Colour:
        return u("&H8000& 녹색");
    case config::Form::Path:
        return u("C:\\DudAruvAR\\wave\\딩동.wav");
    case config::Form::Text:
        return u("어서 오세요.   똑똑한 뷁 병원입니다");
    }
    return {};
}

// Every key of the table in a file as Windows writes it: CP949, CR LF, names in other letter
// cases, remarks, a duplicate section and key (the first counts), sections in the table's order.
QString windowsFile() {
    QString text;
    QString section;
    // Walks AllKeys in the table's order and opens a new section whenever the name changes,
    // compared in any letter case. Each header is followed by a remark line.
    for (const config::Key* k : config::AllKeys()) {
        if (k->sectionName().compare(section, Qt::CaseInsensitive) != 0) {
            section = k->sectionName();
            // FormSet spelled FORMSET, and Left as LEFT below, test case-insensitive matching.
            text += "[" + (section == "FormSet" ? QString("FORMSET") : section) + "]\r\n";
            text += u("; 메모: 손으로 적은 줄\r\n");
        }
        // Indexed keys write indexes 0 to count − 1; a key without index runs once with -1.
        for (int i = k->indexed() ? 0 : -1; i < (k->indexed() ? k->count : 0); ++i) {
            QString name = k->name(i);
            if (name == "Left")
                name = "LEFT";
            text += name + "=" + windowsValue(*k, i) + "\r\n";
        }
    }
    // A second room section and a second reservations key at the end. The first occurrence counts,
    // so room 3 and this apart value are ignored.
    text += u("[진료실설정]\r\n진료실3=1\r\n[예약환자보일설정]\r\n따로보이기=1\r\n");
    return text;
}

} // namespace

// A file holding every key of the table must be left alone by the load and come back byte for byte
// from an untouched save. A single change may alter only its own line.
TEST_F(DialogSave, EveryKeyOfAWindowsFileIsKeptByAnUntouchedSave) {
    const QString text = windowsFile();
    const QByteArray bytes = platform::toCp949(text);
    ASSERT_EQ(platform::fromCp949(bytes), text) << "every character has a CP949 code";
    drives.write("c/dudaruvar/KovCall.ini", bytes);

    const CallSetValues v = load();
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), bytes) << "the load wrote nothing";
    // Rooms 1 and 2 come from the first section; 진료실3=1 in the duplicate is ignored.
    EXPECT_EQ(v.checkedRooms(), 2) << "the duplicate section does not count";
    EXPECT_EQ(v.position[0], "1500") << "FormSet / Left, as LEFT in FORMSET";
    // The number's text is kept together with its unit word.
    EXPECT_EQ(v.backgroundTime, u("7 단위"));
    EXPECT_EQ(v.rows[2].callRoom, 4);
    EXPECT_EQ(v.heldColour, QColor(0, 128, 0));

    // Saving v against itself: nothing is touched.
    ASSERT_EQ(CallSetSave(v, v).kind, SaveResult::Saved);
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), bytes)
        << "an untouched save changed the file:\n"
        << fileText().toStdString();

    // One change: that line alone is new.
    CallSetValues changed = v;
    changed.guidance = u("새 안내멘트");
    ASSERT_EQ(CallSetSave(changed, v).kind, SaveResult::Saved);
    // The expected file is the original text with only the guidance line replaced.
    QString expected = text;
    expected.replace(u("안내멘트=어서 오세요.   똑똑한 뷁 병원입니다\r\n"),
                     u("안내멘트=새 안내멘트\r\n"));
    EXPECT_EQ(fileText(), expected);
}
