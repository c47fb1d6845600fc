#include "config/kovcall.h"
#include "platform/codepage.h"
#include "tests/platform/mingw_dll.h"
#include "tests/support/test_env.h"
#include "tests/voice/sound_lab.h"
#include "tools/voices/voice_builder.h"
#include "voice/announcer.h"
#include "voice/syllable_table.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using soundlab::Segment;

// Lists of heard tones print as text when a test fails.
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(", ").toStdString() << ']';
}

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Every sound of these tests is a tone of its own, so the recording tells which one played.
struct Clip {
    const char* label;
    int id; // 0: the chime file
    double hertz;
};
const Clip Clips[] = {
    {"chime", 0, 440}, {"홍", 2366, 600},  {"길", 265, 750},        {"동", 601, 900},
    {"님", 528, 1050}, {"이", 1648, 1200}, {"진료실1", 2614, 1350},
};
constexpr int ClipRate = 22050;

QList<double> clipHertz() {
    QList<double> out;
    for (const Clip& c : Clips)
        out << c.hertz;
    return out;
}

QByteArray clipWave(const Clip& c, int milliseconds) {
    return voices::waveImage(voices::tone(c.hertz, milliseconds, ClipRate));
}

struct Heard {
    QList<Segment> segments;
    QStringList labels;
    int soundPos = 0;
};

class Announcement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pulse.ok()) << pulse.error().toStdString();
        WaveRes::SyllableTableLoad();
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        settings(true);
        drives.write("c/dudaruvar/sound/call.wav", clipWave(Clips[0], 300));
    }

    // Rooms "12", the chime file, normal speed.
    void settings(bool voiceOn) {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(QString(u("[음성호출설정]\n음성호출사용여부%1=True\n"
                                                 "음성호출시간=0\n"
                                                 "[진료실설정]\n진료실1=1\n진료실2=1\n"
                                                 "[소리파일설정]\n"
                                                 "호출=C:\\DudAruvAR\\sound\\call.wav\n"))
                                           .arg(voiceOn ? 1 : 0)));
        KovCall::SetupLoad();
        KovCall::RoomCaptionLoad();
    }

    // The recordings as files of the folder store, 120 ms each unless the test says otherwise.
    void folderStore(const QMap<int, int>& lengths = {}) {
        for (const Clip& c : Clips)
            if (c.id)
                drives.write(QString("c/dudaruvar/voice/%1.wav").arg(c.id),
                             clipWave(c, lengths.value(c.id, 120)));
    }

    Heard announce(const std::function<void(voice::Announcer&)>& start) {
        Heard heard;
        QTimer timerSound;
        voice::Announcer announcer(&timerSound);
        bool ended = false;
        QObject::connect(&announcer, &voice::Announcer::ended, [&ended] { ended = true; });
        soundlab::Recorder recorder;
        EXPECT_TRUE(recorder.start());
        start(announcer);
        EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 20000));
        QTest::qWait(1500); // the last sound plays on after the list has ended
        heard.segments = soundlab::segments(recorder.stop(), clipHertz());
        for (const Segment& s : heard.segments) {
            const int i = soundlab::toneIndex(s.hertz, clipHertz());
            heard.labels << (i < 0 ? QString("%1 Hz").arg(s.hertz) : u(Clips[i].label));
        }
        heard.soundPos = announcer.SoundPos;
        return heard;
    }

    testenv::Drives drives;
    soundlab::PulseServer pulse;
};

QStringList labels(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << u(t);
    return out;
}

} // namespace

// The call of 홍길동 to room 2 of rooms "12" at normal speed, from a resource library.
TEST_F(Announcement, ChimeThenRecordingsInOrderWithTheirPauses) {
    QList<testenv::PeResourceItem> resources;
    for (const Clip& c : Clips)
        if (c.id)
            resources.append({"WAVE", c.id, clipWave(c, 120)});
    QString error;
    ASSERT_TRUE(testenv::buildResourceDll(drives.path("c/dudaruvar/kovcall.dll"),
                                          testenv::PeKind::Pe32Plus, resources, &error))
        << error.toStdString();

    const Heard heard = announce([](voice::Announcer& a) { a.CallVoiceCompose(u("홍길동"), "2"); });
    ASSERT_EQ(heard.labels, labels({"chime", "홍", "길", "동", "님", "이", "진료실1"}));
    EXPECT_EQ(heard.soundPos, 8);

    const QList<Segment>& s = heard.segments;
    // The chime is not waited for: its pause runs from its start. A recording's pause runs
    // from its end.
    QList<double> gaps{s[1].startMs - s[0].startMs};
    for (int i = 2; i < s.size(); ++i)
        gaps << s[i].startMs - s[i - 1].endMs;
    const int expected[] = {1500, 10, 10, 10, 300, 300};
    std::cout << "measured gaps (ms), expected in brackets:";
    for (int i = 0; i < gaps.size(); ++i)
        std::cout << ' ' << gaps[i] << " [" << expected[i] << ']';
    std::cout << "\nrecording lengths (ms, 120 written):";
    for (int i = 1; i < s.size(); ++i)
        std::cout << ' ' << s[i].lengthMs();
    std::cout << std::endl;

    // Loose bounds: the pauses are never shorter than asked, and the start of a sound adds
    // little to them.
    EXPECT_GE(gaps[0], 1450);
    EXPECT_LE(gaps[0], 2500);
    for (int i = 1; i <= 3; ++i)
        EXPECT_LE(gaps[i], 250) << i;
    for (int i = 4; i <= 5; ++i) {
        EXPECT_GE(gaps[i], 280) << i;
        EXPECT_LE(gaps[i], 800) << i;
    }
    for (int i = 1; i < s.size(); ++i)
        EXPECT_GE(s[i].lengthMs(), 100) << i; // each recording is heard whole
}

TEST_F(Announcement, VoiceOffPlaysOnlyTheChime) {
    folderStore();
    settings(false);
    const Heard heard = announce([](voice::Announcer& a) { a.CallVoiceCompose(u("홍길동"), "2"); });
    EXPECT_EQ(heard.labels, labels({"chime"}));
    EXPECT_EQ(heard.soundPos, 2);
}

TEST_F(Announcement, PlayerWalksAListSetByHand) {
    folderStore();
    const Heard heard = announce([](voice::Announcer& a) {
        a.SoundIds = {0, 1, 528, 0};
        a.SoundGaps = {0, 1500, 300};
        a.SoundPos = 1;
        a.timer()->setInterval(100);
        a.timer()->start();
    });
    ASSERT_EQ(heard.labels, labels({"chime", "님"}));
    EXPECT_GE(heard.segments[1].startMs - heard.segments[0].startMs, 1450);
    EXPECT_EQ(heard.soundPos, 3);
}

TEST_F(Announcement, MissingLibraryStillRingsTheChimeAndRunsThrough) {
    const Heard heard = announce([](voice::Announcer& a) { a.CallVoiceCompose(u("홍길동"), "2"); });
    EXPECT_EQ(heard.labels, labels({"chime"}));
    EXPECT_EQ(heard.soundPos, 8);
}

TEST_F(Announcement, MissingChimeFilePlaysNothingInItsPlace) {
    folderStore();
    drives.write("c/dudaruvar/sound/call.wav", {});
    const Heard heard = announce([](voice::Announcer& a) { a.CallVoiceCompose(u("님"), "2"); });
    EXPECT_EQ(heard.labels, labels({"님", "님", "이", "진료실1"}));
}

// A second call while the first is being announced cuts the first off where it is.
TEST_F(Announcement, NewCallCutsOffTheOldOne) {
    folderStore({{2366, 1000}});
    const Heard heard = announce([](voice::Announcer& a) {
        a.CallVoiceCompose(u("홍길동"), "2");
        // 홍 starts about 1.6 s in and would last a second.
        QTimer::singleShot(2000, &a, [&a] { a.CallVoiceCompose(u("이"), "2"); });
    });
    ASSERT_EQ(heard.labels, labels({"chime", "홍", "chime", "이", "님", "이", "진료실1"}));
    EXPECT_LT(heard.segments[1].lengthMs(), 800);
}

// Recordings play while the user-interface thread goes on: the ticker and the drawing keep
// their timers during a long recording.
TEST_F(Announcement, ScreenKeepsRunningWhileARecordingPlays) {
    folderStore({{2366, 1500}});
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    const Heard heard = announce([&](voice::Announcer& a) {
        clock.start();
        ticker.start();
        a.CallVoiceCompose(u("홍"), "2");
    });
    ASSERT_EQ(heard.labels, labels({"chime", "홍", "님", "이", "진료실1"}));
    EXPECT_GE(heard.segments[1].lengthMs(), 1400);
    EXPECT_LT(longest, 500); // a blocking player would hold the ticker for the 1.5 s of 홍
}
