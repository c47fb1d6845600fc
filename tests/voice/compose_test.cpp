/*
 * Checks three things: how CallVoiceCompose turns a name, a room text and CallVoiceSettings into a
 * SoundList of sound ids with a pause after each, how SoundPause scales a pause by a speed factor,
 * and how CallVoiceSettingsOf reads those settings from KovCall.ini. spoken() reads a list from
 * index 1 up to its ending 0, so each case can compare the whole sequence of ids and pauses. The
 * Compose fixture loads the syllable table once per suite, and the expected ids are looked up in
 * that table. The settings test rewrites the ini file in CP949 and reloads it before each group of
 * checks.
 */
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"
#include "voice/announcer.h"
#include "voice/syllable_table.h"

#include <QDir>
#include <gtest/gtest.h>

#include <vector>

using namespace voice;

namespace {

// The source literals are UTF-8, so fromUtf8 keeps the Korean text intact whatever the local
// codepage is.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Gives expected ids from the loaded syllable table instead of fixed numbers. It is only called
// inside Compose tests, after SetUpTestSuite has loaded the table.
int SyllableFindOf(const char* text) {
    return WaveRes::SyllableFind(u(text));
}

// The list up to and with its ending 0, and the pauses of the sounds before it.
struct Spoken {
    std::vector<int> ids;
    std::vector<int> gaps;
};

Spoken spoken(const SoundList& list) {
    Spoken s;
    // Index 0 is skipped. The ending 0 is pushed to ids but gets no gap, so gaps is always one
    // shorter than ids when a 0 is found.
    for (int i = 1; i <= SoundListLast; ++i) {
        s.ids.push_back(list.SoundIds[size_t(i)]);
        if (list.SoundIds[size_t(i)] == 0)
            break;
        s.gaps.push_back(list.SoundGaps[size_t(i)]);
    }
    return s;
}

// Voice on, normal speed, rooms "12", call room "진료실1", no room-name mode.
CallVoiceSettings twoRooms() {
    CallVoiceSettings s;
    s.voiceOn = true;
    s.severalRooms = true;
    s.callRoomName = u("진료실1");
    return s;
}

class Compose : public ::testing::Test {
protected:
    // Runs once before the first Compose test, so every SyllableFind in the case tables sees a
    // loaded table.
    static void SetUpTestSuite() { WaveRes::SyllableTableLoad(); }
};

} // namespace

TEST_F(Compose, CallsOfTheWaitingRoom) {
    CallVoiceSettings oneRoom = twoRooms();
    oneRoom.severalRooms = false;
    CallVoiceSettings named = twoRooms();
    named.roomNameMode = true;
    named.roomCallName = u("주사실");
    CallVoiceSettings room2Name = twoRooms();
    room2Name.callRoomName = u("진료실2");
    // The pauses in each case follow one pattern. The first sound gets 1500, name syllables 10,
    // the sound after the name 300, a number word 300, and the room sound 10.
    struct Case {
        const char* what;
        const char* name;
        const char* room;
        CallVoiceSettings settings;
        std::vector<int> ids;
        std::vector<int> gaps;
    } cases[] = {
        {"two rooms",
         "홍길동",
         "2",
         twoRooms(),
         {1, 2366, 265, 601, 528, 1648, 2614, 0},
         {1500, 10, 10, 10, 300, 300, 10}},
        {"one room: no number word",
         "홍길동",
         "2",
         oneRoom,
         {1, 2366, 265, 601, 528, 2614, 0},
         {1500, 10, 10, 10, 300, 10}},
        {"room-name mode",
         "홍길동",
         "2",
         named,
         {1, 2366, 265, 601, 528, 2612, 0},
         {1500, 10, 10, 10, 300, 10}},
        {"room 0 is read 영",
         "이",
         "0",
         room2Name,
         {1, 1648, 528, SyllableFindOf("영"), 2615, 0},
         {1500, 10, 300, 300, 10}},
        {"room 9 is read 구",
         "이",
         "9",
         twoRooms(),
         {1, 1648, 528, SyllableFindOf("구"), 2614, 0},
         {1500, 10, 300, 300, 10}},
        {"a room text of two digits has no number word",
         "이",
         "12",
         twoRooms(),
         {1, 1648, 528, 2614, 0},
         {1500, 10, 300, 10}},
        {"an empty room has no number word",
         "이",
         "",
         twoRooms(),
         {1, 1648, 528, 2614, 0},
         {1500, 10, 300, 10}},
        {"an empty name: only 님",
         "",
         "2",
         twoRooms(),
         {1, 528, 1648, 2614, 0},
         {1500, 300, 300, 10}},
        {"a letter without recording ends the announcement",
         "김A수",
         "2",
         twoRooms(),
         {1, SyllableFindOf("김"), 0},
         {1500, 10}},
        {"so does a space", "홍 길동", "2", twoRooms(), {1, 2366, 0}, {1500, 10}},
        {"a digit with a recording is spoken",
         "김1",
         "2",
         twoRooms(),
         {1, SyllableFindOf("김"), 2601, 528, 1648, 2614, 0},
         {1500, 10, 10, 300, 300, 10}},
        {"a call-room name without recording ends it after the number",
         "이",
         "2",
         [] {
             // With no call-room name there is no room sound, so the list stops after the number
             // word. The last gap is therefore that word's 300, not 10.
             CallVoiceSettings s = twoRooms();
             s.callRoomName.clear();
             return s;
         }(),
         {1, 1648, 528, 1648, 0},
         {1500, 10, 300, 300}},
    };
    // The case text is streamed into each failure so a mismatch names its case.
    for (const Case& c : cases) {
        const Spoken s = spoken(CallVoiceCompose(u(c.name), u(c.room), c.settings));
        EXPECT_EQ(s.ids, c.ids) << c.what;
        EXPECT_EQ(s.gaps, c.gaps) << c.what;
    }
}

TEST_F(Compose, VoiceOffLeavesEveryElementZero) {
    CallVoiceSettings off = twoRooms();
    off.voiceOn = false;
    // Index 0 is checked as well, which spoken() never reads.
    const SoundList list = CallVoiceCompose(u("홍길동"), "2", off);
    for (int i = 0; i <= SoundListLast; ++i)
        EXPECT_EQ(list.SoundIds[size_t(i)], 0) << i;
}

// Names longer than the list give up their last syllables; "님" and the room stay, and the
// element that ends the list is never overwritten.
TEST_F(Compose, LongNamesKeepHonorificAndRoom) {
    // The 16 syllables here are one more than fit beside a number word and exactly as many as fit
    // without one.
    const QString longest = u("가나다라마바사아자차카타파하거너"); // 16 syllables
    struct Case {
        const char* what;
        QString name;
        CallVoiceSettings settings;
        int syllables; // of the name, spoken
    } cases[] = {
        {"15 fit with a number word", longest.left(15), twoRooms(), 15},
        {"16 lose one with a number word", longest, twoRooms(), 15},
        {"16 fit without", longest,
         [] {
             CallVoiceSettings s = twoRooms();
             s.severalRooms = false;
             return s;
         }(),
         16},
        {"100 lose all but 15", longest.repeated(7).left(100), twoRooms(), 15},
    };
    for (const Case& c : cases) {
        const SoundList list = CallVoiceCompose(c.name, "2", c.settings);
        const Spoken s = spoken(list);
        EXPECT_EQ(list.SoundIds[SoundListLast], 0) << c.what;
        // The expected length is the lead sound, the kept syllables, the sound after the name, the
        // number word and room (or just the room), and the ending 0. For example, 1+15+1+2+1 = 20
        // with two rooms, and 1+16+1+1+1 = 20 with one room.
        ASSERT_EQ(int(s.ids.size()), 1 + c.syllables + 1 + (c.settings.severalRooms ? 2 : 1) + 1)
            << c.what;
        for (int k = 0; k < c.syllables; ++k)
            EXPECT_EQ(s.ids[size_t(1 + k)], WaveRes::SyllableFind(c.name.mid(k, 1))) << c.what;
        EXPECT_EQ(s.ids[size_t(1 + c.syllables)], 528) << c.what;
        EXPECT_EQ(s.ids[s.ids.size() - 2], 2614) << c.what;
    }
}

TEST(SoundPause, SpeedFactorInSinglePrecision) {
    struct Case {
        int base;
        float speed;
        int pause;
    } cases[] = {
        {1500, -1, 1},
        {1500, -0.5f, 750},
        {1500, 0, 1500},
        {1500, 0.5f, 2250},
        {1500, 1, 3000},
        {300, -1, 1},
        {300, -0.5f, 150},
        {300, 0, 300},
        {300, 0.5f, 450},
        {300, 1, 600},
        {10, -1, 1},
        {10, -0.5f, 5},
        {10, 0, 10},
        {10, 0.5f, 15},
        {10, 1, 20},
        // truncated toward zero, in single precision: double arithmetic gives 56, 510, 84, 1
        {300, -0.81f, 57},
        {1500, -0.66f, 509},
        {300, -0.72f, 83},
        {10, -0.8f, 2},
        {10, 0.01f, 10},
        {10, -0.99f, 1}, // 0.1 becomes 0, and 0 becomes 1 ms
        // outside the dialog's range the pause stays within 1..32767 ms
        {1500, -3, 1},
        {1500, 30, 32767},
        {300, 1e30f, 32767},
    };
    // Each expected pause is base × (1 + speed) truncated, then held to 1..32767. For example,
    // 1500 with 0.5 gives 2250, and 1500 with −1 gives 0, which becomes 1.
    for (const Case& c : cases)
        EXPECT_EQ(SoundPause(c.base, c.speed), c.pause) << c.base << " x " << c.speed;
}

// What a call takes of the display's settings, read from the file.
TEST(CallVoiceSettings, TakenFromTheDisplaysSettings) {
    testenv::Drives drives;
    // A global path, set before load() so that Settings reads the file written under the test
    // drives.
    KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    config::Settings settings;
    // Each call replaces the whole file, so every group of checks sees only the keys written for
    // it.
    auto file = [&](const char* text) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
        settings = config::Settings::load();
    };
    file("[음성호출설정]\n음성호출사용여부1=True\n음성호출시간=-0.81\n음성호출실=6\n"
         "[진료실설정]\n진료실1=1\n진료실2=1\n");
    // Two rooms are switched on in the file, so severalRooms holds, and room "2" takes "진료실2" as
    // its call-room name.
    CallVoiceSettings s = CallVoiceSettingsOf(settings, "2");
    EXPECT_TRUE(s.voiceOn);
    EXPECT_EQ(s.speed, -0.81f);
    EXPECT_TRUE(s.severalRooms);
    EXPECT_EQ(s.callRoomName, u("진료실2"));
    EXPECT_FALSE(s.roomNameMode);

    file("[음성호출설정]\n음성호출사용여부0=True\n[진료실설정]\n진료실2=1\n진료실명칭변경=1\n"
         "진료실명칭설정1=True\n진료실명칭호출실2=4\n");
    // Only 음성호출사용여부0 is set and no speed is given, so voice is off and speed falls back to 0.
    s = CallVoiceSettingsOf(settings, "2");
    EXPECT_FALSE(s.voiceOn);
    EXPECT_EQ(s.speed, 0.0f);
    EXPECT_FALSE(s.severalRooms);
    EXPECT_TRUE(s.roomNameMode);
    EXPECT_EQ(s.roomCallName, u("주사실"));
    EXPECT_EQ(CallVoiceSettingsOf(settings, "3").roomCallName, u("진료실1")); // position 5

    file("[진료실설정]\n진료실명칭변경=1\n진료실명칭설정0=True\n");
    EXPECT_FALSE(CallVoiceSettingsOf(settings, "2").roomNameMode); // own names are not called
    file("[진료실설정]\n진료실명칭변경=0\n진료실명칭설정1=True\n");
    EXPECT_FALSE(CallVoiceSettingsOf(settings, "2").roomNameMode);
    file("[진료실설정]\n진료실명칭변경=1\n진료실명칭설정1=True\n진료실명칭호출실2=12\n");
    EXPECT_EQ(CallVoiceSettingsOf(settings, "2").roomCallName, ""); // no such position

    // A damaged file: the factor is held to the slider's ends, and so is the pause.
    file("[음성호출설정]\n음성호출시간=1e99\n");
    // The value 1e99 does not fit a float; it comes back as the slider's upper end, 1.0.
    s = CallVoiceSettingsOf(settings, "2");
    EXPECT_EQ(s.speed, 1.0f);
    // 100 × (1 + 1.0) = 200.
    EXPECT_EQ(SoundPause(100, s.speed), 200);
}
