// The display's settings as one read of the file gives them, by the rules of the key table.
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace KovCall;
using namespace config;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        IniPath = "c:\\dudaruvar\\KovCall.ini";
        QDir().mkpath(drives.path("c/dudaruvar"));
    }
    void file(const char* text) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
    }
    // Each test reads through Settings::load, the same file read the display uses.
    Settings load(const char* text) {
        file(text);
        return Settings::load();
    }
    QString onDisk() const { return platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini")); }
    QString path() const { return drives.path("c/dudaruvar/KovCall.ini"); }
    static QStringList captions(const RoomCaptions& rc) {
        QStringList out;
        for (const auto& c : rc.captions)
            out << QString("%1:%2").arg(c.panel).arg(c.caption);
        return out;
    }
    testenv::Drives drives;
};

} // namespace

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
    // LeadingNumber gives no value when there is no numeric prefix, so a caller can tell a missing
    // number from 0; NumberValue gives 0 for both.
    EXPECT_FALSE(LeadingNumber("abc").has_value());
    EXPECT_FALSE(LeadingNumber("").has_value());
    EXPECT_EQ(WholeNumber("2.5"), 2);
    EXPECT_EQ(WholeNumber("3.5"), 4);
    EXPECT_EQ(NumberText(NumberValue("2.50")), "2.5");
    EXPECT_EQ(NumberText(NumberValue("03")), "3");
    EXPECT_EQ(NumberText(NumberValue("")), "0");
}

TEST(NameLists, CallRoomsAndDepartments) {
    EXPECT_EQ(CallRoomName(4), u("주사실"));
    EXPECT_EQ(CallRoomName(5), u("진료실1"));
    EXPECT_EQ(CallRoomName(9), "");
    EXPECT_EQ(CallRoomName(-1), "");
    EXPECT_EQ(DeptName(0), "All");
    EXPECT_EQ(DeptName(26), u("치과"));
    EXPECT_EQ(DeptName(27), "");
}

TEST(KeyTable, EveryKeyHasOneSpellingAndItsRules) {
    QStringList names;
    for (const Key* k : AllKeys()) {
        // An indexed key gives one name for each index from 0 to count - 1; an unindexed key runs
        // once with -1 and breaks, and std::max keeps a negative count from adding iterations.
        for (int i = k->indexed() ? 0 : -1; i < std::max(k->count, 0); ++i) {
            // Names are lowercased because the file matches names without regard to case, so two
            // table entries differing only in case would read the same line.
            const QString name = k->sectionName().toLower() + '/' + k->name(i).toLower();
            EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice in the table";
            names << name;
            if (!k->indexed())
                break;
        }
        EXPECT_FALSE(QString(u(k->meaning)).isEmpty()) << k->word;
        EXPECT_FALSE(QString(u(k->readBy)).isEmpty()) << k->word;
        if (k->form == Form::Number || k->form == Form::Text || k->form == Form::Path) {
            EXPECT_FALSE(QString(u(k->label)).isEmpty()) << k->word << ": Save names it";
        }
        if (k->form == Form::Number) {
            // A Number key's clamp needs low no greater than high.
            EXPECT_LE(k->low, k->high) << k->word;
        }
    }
}

TEST_F(SettingsTest, AnEmptyFileReadsEveryKeyAsItsDefault) {
    // Every key of the table, also through the display's typed settings.
    file("[다른설정]\r\n아무키=1\r\n");
    // read() takes one snapshot of the file; has() tells whether a key is present, and text()
    // falls back to defaultFor(i).
    const SettingsFile f = SettingsFile::read();
    for (const Key* k : AllKeys()) {
        for (int i = k->indexed() ? 0 : -1; i < (k->indexed() ? k->count : 0); ++i) {
            EXPECT_FALSE(f.has(*k, i)) << k->word;
            EXPECT_EQ(f.text(*k, i), k->defaultFor(i)) << k->word << i;
        }
    }
    // Settings::from turns the snapshot into typed fields; a default-constructed Settings serves
    // as a display that never read a file.
    const Settings s = Settings::from(f);
    const Settings fresh;
    EXPECT_EQ(s.roomDigits, "0");
    EXPECT_EQ(s.roomCount(), 1);
    // Row 0's own name has no digit; rows from 1 on put their number in front, and callRoom 5 is
    // each row's default position.
    EXPECT_EQ(s.rows[3].ownName, u("3진료실"));
    EXPECT_EQ(s.rows[0].ownName, u("진료실"));
    EXPECT_EQ(s.rows[3].callRoom, 5);
    EXPECT_EQ(s.rows[3].department, 0);
    EXPECT_EQ(s.roomNaming, RoomNaming::Plain);
    EXPECT_EQ(s.captionMode, CaptionMode::RoomNames);
    EXPECT_EQ(s.currentBox, CurrentBox::Unset);
    EXPECT_EQ(s.callPlace, CallPlace::Unset);
    EXPECT_EQ(s.templateNo, 1);
    EXPECT_EQ(s.heldColour, QColor(0, 128, 0));
    EXPECT_EQ(s.callWaitSeconds, 5);
    EXPECT_EQ(s.tickerSpeed, 30);
    EXPECT_EQ(s.backgroundMinutes, 60);
    EXPECT_EQ(s.guidance, u("오늘도 좋은 하루 되세요!"));
    EXPECT_EQ(s.voiceRoomName, u("진료실1"));
    EXPECT_EQ(s.voiceSpeed, 0);
    EXPECT_EQ(s.listSize, 0) << "the template's own size";
    EXPECT_EQ(s.listFont, "");
    EXPECT_EQ(s.exitPosition, -1);
    EXPECT_FALSE(s.windowLocked);
    EXPECT_FALSE(s.screenFitted);
    EXPECT_FALSE(s.namesMasked);
    EXPECT_FALSE(s.waitInfoShown);
    // A file without a single key reads as a display that never read one.
    EXPECT_EQ(s.roomDigits, fresh.roomDigits);
    EXPECT_EQ(s.callWaitSeconds, fresh.callWaitSeconds);
    EXPECT_EQ(s.tickerSpeed, fresh.tickerSpeed);
}

// Each key has its own rule for values it cannot use. CallWait clamps to 1..99 and gives its
// default 5 only for an empty value. TickerSpeed replaces 0 or less with its default 30 but clamps
// at 2000. TemplateNumber replaces anything outside 1..99 with 1. ListSize turns a size below its
// range into 0. BackgroundChange stops at 366 × 24 × 60 = 527040 minutes.
TEST_F(SettingsTest, NumbersAreHeldToWhatTheDisplayCanUse) {
    struct Case {
        const Key& key;
        const char* stored;
        double used;
    } cases[] = {
        {keys::CallWait, "150", 99},
        {keys::CallWait, "0", 1},
        {keys::CallWait, "abc", 1},
        {keys::CallWait, "5.5", 6},
        {keys::CallWait, "", 5},
        {keys::BackgroundChange, "120", 120},
        {keys::BackgroundChange, "-3", 0},
        {keys::BackgroundChange, "1e99", 366 * 24 * 60},
        {keys::TickerSpeed, "1500", 1500},
        {keys::TickerSpeed, "2500", 2000},
        {keys::TickerSpeed, "0", 30},
        {keys::TickerSpeed, "-3", 30},
        {keys::TemplateNumber, "1e99", 1},
        {keys::TemplateNumber, "-5", 1},
        {keys::TemplateNumber, "100", 1},
        {keys::TemplateNumber, " 2 ", 2},
        {keys::TemplateNumber, "99", 99},
        {keys::ListSize, "18", 18},
        {keys::ListSize, "3", 0},
        {keys::ListSize, "300", 72},
        {keys::VoiceSpeed, "-0.81", -0.81},
        {keys::VoiceSpeed, "1e99", 1},
        {keys::VoiceSpeed, "-7", -1},
        {keys::WindowLeft, "-15360", -15360},
        {keys::WindowLeft, "1e99", 153600},
        {keys::WindowTop, "12.5", 12},
    };
    for (const Case& c : cases) {
        // The file holds only this key, under the section and name the table gives it.
        file((QString("[%1]\r\n%2=%3\r\n").arg(c.key.sectionName(), c.key.name(), u(c.stored)))
                 .toUtf8()
                 .constData());
        EXPECT_DOUBLE_EQ(SettingsFile::read().number(c.key), c.used)
            << c.key.word << " = \"" << c.stored << '"';
    }
    // The clamped values also reach the typed Settings fields.
    const Settings s = load("[전환시간설정]\r\n화면대기=150\r\n배경전환=120\r\n"
                            "[안내멘트설정]\r\n흐르는속도=1500\r\n");
    EXPECT_EQ(s.callWaitSeconds, 99);
    EXPECT_EQ(s.backgroundMinutes, 120);
    EXPECT_EQ(s.tickerSpeed, 1500);
}

// Flags follow one of three rules, and each key shown here uses one: any nonzero number
// (ReservationsApart), any text except "0" (RoomShown), or exactly "1" (WindowLocked). "0.0"
// therefore is off, on and off in turn.
TEST_F(SettingsTest, FlagsFollowTheirKeysRule) {
    struct Case {
        const char* text;
        bool nonZero, notTextZero, textOne;
    } cases[] = {{"1", true, true, true},     {"0", false, false, false},  {"2", true, true, false},
                 {" 1 ", true, true, true},   {"yes", false, true, false}, {"", false, true, false},
                 {"0.0", false, true, false}, {"&H1&", true, true, false}};
    for (const Case& c : cases) {
        // Values are trimmed before flagOf, as the reader trims them, so " 1 " counts as "1".
        EXPECT_EQ(keys::ReservationsApart.flagOf(u(c.text).trimmed()), c.nonZero) << c.text;
        EXPECT_EQ(keys::RoomShown.flagOf(u(c.text).trimmed()), c.notTextZero) << c.text;
        EXPECT_EQ(keys::WindowLocked.flagOf(u(c.text).trimmed()), c.textOne) << c.text;
    }
    // Any number other than 0 is on, wherever the flag is read: 따로보이기=2 shows the
    // reservation panels, as the settings dialog shows its box checked.
    EXPECT_TRUE(load("[예약환자보일설정]\r\n따로보이기=2\r\n").reservationsApart);
    // A value of 2 for 수동설정 still selects the named font for the list.
    EXPECT_TRUE(load("[폰트설정]\r\n수동설정=2\r\n폰트=돋움체\r\n").listFont == u("돋움체"));
    EXPECT_TRUE(load("[대기정보설정]\r\n표시=1\r\n").waitInfoShown);
    EXPECT_FALSE(load("[대기정보설정]\r\n표시=아니오\r\n").waitInfoShown);
}

TEST_F(SettingsTest, RoomsOneAndThree) {
    const Settings s = load("[진료실설정]\r\n진료실1=1\r\n진료실3=1\r\n");
    EXPECT_EQ(s.roomDigits, "13");
    // roomCount is 2 here, one for each digit of "13".
    EXPECT_EQ(s.roomCount(), 2);
    EXPECT_EQ(captions(RoomCaptionsOf(s)), (QStringList{u("1:1진료실"), u("3:3진료실")}));
}

TEST_F(SettingsTest, LastTrueOptionWins) {
    const Settings s = load("[보여질진료실명칭설정]\r\n진료실명0=True\r\n진료실명2=True\r\n"
                            "[보여질대기자명칭설정]\r\n보여질대기자명칭1=true\r\n");
    EXPECT_EQ(s.captionMode, CaptionMode::Doctors);
    EXPECT_EQ(s.currentBox, CurrentBox::Unset) << "\"true\" is not \"True\"";
}

TEST_F(SettingsTest, CaptionModes) {
    struct Case {
        const char* file;
        QStringList expected;
    } cases[] = {
        // Doctor's name only for row 8, "Dr." joined without a space.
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
        // Any number other than 0 renames, as the dialog shows 진료실명 변경 checked.
        {"[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=2\r\n진료실명칭설정1="
         "True\r\n진료실명칭호출실2=4\r\n",
         {u("2:주사실")}},
    };
    // load() rewrites the whole file, so each case starts with only its own keys.
    for (const auto& c : cases)
        EXPECT_EQ(captions(RoomCaptionsOf(load(c.file))), c.expected) << c.file;
}

TEST_F(SettingsTest, ACallRoomNameHasOneRuleForCaptionPopupAndVoice) {
    const Settings s = load("[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n"
                            "진료실명칭설정1=True\r\n진료실명칭호출실2=4\r\n"
                            "진료실명칭호출실3=12\r\n진료실명칭호출실4=-1\r\n");
    EXPECT_EQ(s.roomNaming, RoomNaming::CallRoomNames);
    // callRoomNameOf takes a room number as text and looks up that row's call-room position; a row
    // without the key, or a number with no row, uses position 5.
    EXPECT_EQ(s.callRoomNameOf("2"), u("주사실"));
    EXPECT_EQ(s.callRoomNameOf("5"), u("진료실1")) << "a row without the key: position 5";
    EXPECT_EQ(s.callRoomNameOf("12"), u("진료실1")) << "a room without a row: position 5";
    // Positions 12 and -1 lie outside the call-room list and name nothing.
    EXPECT_EQ(s.callRoomNameOf("3"), "") << "a position past the list names nothing";
    EXPECT_EQ(s.callRoomNameOf("4"), "");
    // Option 0 with renaming on gives OwnNames; renaming set to 0 gives Plain whichever option is
    // True.
    EXPECT_EQ(load("[진료실설정]\r\n진료실명칭변경=1\r\n진료실명칭설정0=True\r\n").roomNaming,
              RoomNaming::OwnNames);
    EXPECT_EQ(load("[진료실설정]\r\n진료실명칭변경=0\r\n진료실명칭설정1=True\r\n").roomNaming,
              RoomNaming::Plain);
}

TEST_F(SettingsTest, DoctorModeMovesTheCaption) {
    const RoomCaptions rc =
        RoomCaptionsOf(load("[진료실설정]\r\n진료실8=1\r\n[담당의사명설정]\r\n담당의사8=김의사\r\n"
                            "[보여질진료실명칭설정]\r\n진료실명2=True\r\n[보여질대기자명칭설정]"
                            "\r\n보여질대기자명칭2=True\r\n"));
    ASSERT_EQ(rc.captions.size(), 1);
    EXPECT_EQ(rc.captions[0].moveLeft, 200);
    EXPECT_EQ(rc.captions[0].fontSizeDelta, -2);
    ASSERT_EQ(rc.doctorBoxes.size(), 1);
    EXPECT_EQ(rc.doctorBoxes[0].panel, 8);
    EXPECT_EQ(rc.doctorBoxes[0].caption, u("Dr.김의사"));
}

TEST_F(SettingsTest, RowZeroBesideOtherRowsGivesWayToRoomsOneToEight) {
    // Nine rows set (only by editing the file): rooms 1 to 8, each in its own panel; "all rooms"
    // would share room 1's panel.
    QString text = u("[진료실설정]\r\n");
    for (int i = 0; i <= 8; ++i)
        text += u("진료실%1=1\r\n").arg(i);
    drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(text));
    const Settings s = Settings::load();
    EXPECT_EQ(s.roomDigits, "12345678");
    QList<int> panels;
    for (const auto& c : RoomCaptionsOf(s).captions)
        panels << c.panel;
    EXPECT_EQ(panels, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // With rows 0 and 1 set, row 0 gives way and only room 1 remains.
    EXPECT_EQ(load("[진료실설정]\r\n진료실0=1\r\n진료실1=1\r\n").roomDigits, "1");
    EXPECT_EQ(load("[진료실설정]\r\n진료실0=1\r\n").roomDigits, "0") << "alone: all rooms";
}

TEST_F(SettingsTest, APositionFarOutsideItsListNamesNothing) {
    // "1e99" once read as position 0 (검사실); 2^32 + 4 as position 4 (주사실).
    for (const char* value : {"1e99", "4294967300", "-1e99"}) {
        const std::string text =
            std::string("[음성호출설정]\r\n음성호출실=") + value +
            "\r\n[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1=True\r\n"
            "진료실명칭호출실2=" +
            value + "\r\n[진료과설정]\r\n진료과2=" + value +
            "\r\n[보여질진료실명칭설정]\r\n진료실명0=True\r\n";
        const Settings s = load(text.c_str());
        EXPECT_EQ(s.voiceRoomName, "") << value;
        EXPECT_EQ(captions(RoomCaptionsOf(s)), QStringList{"2:"}) << value;
    }
}

TEST_F(SettingsTest, AHandEditShowsOnlyAtTheNextRead) {
    file("[전환시간설정]\r\n화면대기=7\r\n");
    const Settings before = Settings::load();
    file("[전환시간설정]\r\n화면대기=9\r\n");
    EXPECT_EQ(before.callWaitSeconds, 7) << "the settings are a copy, not a view of the file";
    // Only a new load reads the edited file.
    EXPECT_EQ(Settings::load().callWaitSeconds, 9);
}

TEST_F(SettingsTest, TheFirstStartCompletesAFileAndHoldsItsValues) {
    // With no file, StartSettings creates it with the first-run defaults and returns the settings
    // read from it; problem stays empty when the write succeeds.
    const StartedSettings started = StartSettings(false);
    EXPECT_TRUE(started.problem.isEmpty()) << started.problem.toStdString();
    EXPECT_TRUE(started.created);
    for (const char* line :
         {"[환자리스트설정]\r\n글자크기=16\r\n", "[보여질진료실명칭설정]\r\n진료실명0=True\r\n",
          "[보여질대기자명칭설정]\r\n보여질대기자명칭1=True\r\n",
          "[음성호출설정]\r\n음성호출사용여부0=True\r\n음성호출시간=0\r\n",
          "[전환시간설정]\r\n화면대기=5\r\n", "[안내멘트설정]\r\n흐르는속도=30\r\n",
          "[호출화면보일부분설정]\r\n호출화면보일부분0=True\r\n", "[대기정보설정]\r\n표시=1\r\n"})
        EXPECT_TRUE(onDisk().contains(u(line))) << line;
    EXPECT_FALSE(onDisk().contains(u("화면맞춤"))) << "a 1024 x 768 screen is not fitted";
    const Settings& s = started.settings;
    // The first-run defaults give a first-waiting current box, calls in the popup, no voice and
    // list size 16.
    EXPECT_EQ(s.currentBox, CurrentBox::FirstWaiting);
    EXPECT_EQ(s.captionMode, CaptionMode::RoomNames);
    EXPECT_FALSE(s.voiceOn);
    EXPECT_EQ(s.callPlace, CallPlace::Popup);
    EXPECT_EQ(s.listSize, 16);
    EXPECT_TRUE(s.waitInfoShown);
    // What the start wrote is what a later read finds.
    EXPECT_EQ(Settings::load().callPlace, CallPlace::Popup);
    EXPECT_TRUE(Settings::load().waitInfoShown);
}

TEST_F(SettingsTest, ANewSiteOnALargerScreenIsFittedAndAnExistingFileKeepsWhatItSays) {
    // With true and no file, the fitting section is written and reads back as on.
    StartSettings(true);
    EXPECT_TRUE(onDisk().contains(u("[화면크기설정]\r\n화면맞춤=1\r\n")));
    EXPECT_TRUE(Settings::load().screenFitted);

    // A site whose file exists, without these sections: they stay away.
    file("[진료실설정]\r\n진료실1=1\r\n");
    // created is false because the file existed, so neither the fitting nor the waiting-count
    // section is added.
    const StartedSettings started = StartSettings(true);
    EXPECT_FALSE(started.created);
    EXPECT_FALSE(onDisk().contains(u("화면맞춤")));
    EXPECT_FALSE(onDisk().contains(u("대기정보설정")));
    EXPECT_FALSE(started.settings.screenFitted);
    EXPECT_FALSE(started.settings.waitInfoShown);
}

TEST_F(SettingsTest, TheFirstStartLeavesExistingValues) {
    file("[음성호출설정]\r\n음성호출시간=0.5\r\n음성호출사용여부1=True\r\n[보여질대기자명칭설정]"
         "\r\n보여질대기자명칭0=False\r\n[호출화면보일부분설정]\r\n호출화면보일부분2=yes\r\n");
    const StartedSettings started = StartSettings(false);
    const SettingsFile f = SettingsFile::read();
    // Voice speed 0.5 stays; the voice group, which already has a True option, gets no option 0;
    // the current-box group, holding only False, gets its option 1; and the call-place option
    // holding "yes" keeps its default out.
    EXPECT_EQ(f.text(keys::VoiceSpeed), "0.5");
    EXPECT_FALSE(f.has(keys::VoiceCall, 0));
    EXPECT_EQ(f.text(keys::CurrentBoxShows, 1), "True");
    EXPECT_FALSE(f.has(keys::CallPlace, 0)) << "a key holding other text than False counts";
    EXPECT_TRUE(started.settings.voiceOn);
}

namespace {

// Names one kind of path that cannot be written and a function that makes it at a given path; what
// also names the test instance.
struct Unwritable {
    const char* what;
    std::function<void(const QString& path)> make;
};

// gtest prints a parameter through PrintTo; without it the std::function member would be shown as
// raw bytes.
void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.what;
}

class AFileThatCannotBeWritten : public SettingsTest,
                                 public ::testing::WithParamInterface<Unwritable> {};

// Four ways the settings path can exist yet not be written: a folder, a link to nothing, two links
// pointing at each other, and a file with only read permission.
const Unwritable Unwritables[] = {
    {"a_folder", [](const QString& p) { QDir().mkpath(p); }},
    {"a_dangling_link", [](const QString& p) { QFile::link(p + ".gone", p); }},
    {"a_looping_link",
     [](const QString& p) {
         // This link points at p.b, which does not exist yet; the next line makes p.b point back
         // at p, closing the loop.
         QFile::link(p + ".b", p);
         QFile::link(p, p + ".b");
     }},
    {"read_only",
     [](const QString& p) {
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         f.write("[진료실설정]\r\n진료실1=1\r\n");
         f.close();
         // Only the owner and group read bits remain, so an ordinary user cannot write the file.
         f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
     }},
};

} // namespace

TEST_P(AFileThatCannotBeWritten, IsToldAndTheFirstRunValuesHoldInMemory) {
    const Unwritable& c = GetParam();
    if (QString(c.what) == "read_only" && geteuid() == 0)
        GTEST_SKIP() << "root writes a read-only file; the display's own test runs this case as "
                        "an ordinary user";
    // Whatever the kind, StartSettings must name the path in both its short problem and the
    // message and still hand back first-run values in memory.
    c.make(path());
    const StartedSettings started = StartSettings(true);
    EXPECT_TRUE(started.problem.contains(path())) << started.problem.toStdString();
    EXPECT_TRUE(started.problemMessage.contains(path())) << started.problemMessage.toStdString();
    EXPECT_EQ(started.settings.callPlace, CallPlace::Popup) << "a call shows in the popup";
    EXPECT_EQ(started.settings.currentBox, CurrentBox::FirstWaiting);
    EXPECT_EQ(started.settings.callWaitSeconds, 5);
    // FileProblem alone gives the same text StartSettings reported.
    EXPECT_EQ(FileProblem(path()), started.problem);
}

// Each instance is named after its case's what field, which is why those fields use underscores:
// gtest names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AFileThatCannotBeWritten, ::testing::ValuesIn(Unwritables),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(SettingsTest, AWritableFileIsNoProblem) {
    // A missing file in a writable folder and an ordinary file both give empty text.
    EXPECT_EQ(FileProblem(path()), "") << "missing in a writable folder";
    file("[진료실설정]\r\n진료실1=1\r\n");
    EXPECT_EQ(FileProblem(path()), "");
}

TEST_F(SettingsTest, TheExitWritesThePositionWhenItIsSavedAtEveryExit) {
    file("[진료실설정]\r\n진료실1=1\r\n");
    Settings s = Settings::load();
    ASSERT_EQ(s.exitPosition, -1);
    // With exitPosition -1, no saving choice is in the file, so WriteExitPosition records option 0
    // True and option 1 False and writes the window position under FormSet.
    EXPECT_TRUE(WriteExitPosition(s, 1500, -300));
    EXPECT_TRUE(onDisk().contains(u("[종료시프로그램위치값설정]\r\n종료시마다저장여부0="
                                    "True\r\n종료시마다저장여부1=False\r\n")));
    EXPECT_TRUE(onDisk().contains(u("[FormSet]\r\nLeft=1500\r\nTop=-300\r\n")));

    // With option 1 True the file's kept position must stay, so the write returns true yet leaves
    // the bytes unchanged.
    file("[종료시프로그램위치값설정]\r\n종료시마다저장여부1=True\r\n[FormSet]\r\nLeft=30\r\n");
    s = Settings::load();
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    EXPECT_TRUE(WriteExitPosition(s, 1500, -300));
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before) << "a kept position is not written";
}

TEST(SettingsReference, TheFileOnDiskIsWhatTheTableGives) {
    QFile doc(QString(KOVCALL_SOURCE_DIR) + "/docs/settings.md");
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly)) << "docs/settings.md is missing";
    const QString onDisk = QString::fromUtf8(doc.readAll());
    const QString fromTable = SettingsReference();
    // docs/settings.md must equal SettingsReference() exactly, so any change to the key table
    // needs the document written again.
    EXPECT_TRUE(onDisk == fromTable) << "docs/settings.md differs from the key table: run "
                                        "build/bin/kovcall-settings-doc > docs/settings.md";
    // Complete: every section and key of the table is in it.
    for (const Key* k : AllKeys()) {
        // Section headers are matched without regard to case, as the reader matches them; key
        // names appear in backticks, with index 0 for indexed keys.
        EXPECT_TRUE(onDisk.contains("[" + k->sectionName() + "]", Qt::CaseInsensitive))
            << k->section;
        EXPECT_TRUE(onDisk.contains('`' + k->name(k->indexed() ? 0 : -1) + '`')) << k->word;
    }
}
