// Announcements through a real PulseAudio server with a null sink, recorded from its monitor by
// an ordinary recorder. Pauses and lengths are measured in samples of the recording.
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "platform/sound.h"
#include "tests/platform/mingw_dll.h"
#include "tests/support/test_env.h"
#include "tests/voice/sound_lab.h"
#include "voice/announcer.h"
#include "voice/builder/voice_builder.h"
#include "voice/syllable_table.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>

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
    int id; // 0: a sound file
    double hertz;
};
const Clip Clips[] = {
    {"chime", 0, 440}, {"홍", 2366, 600},  {"길", 265, 750},        {"동", 601, 900},
    {"님", 528, 1050}, {"이", 1648, 1200}, {"진료실1", 2614, 1350}, {"received", 0, 1550},
};
const Clip& Chime = Clips[0];
const Clip& Received = Clips[7];
constexpr int ClipRate = 22050;
constexpr int ClipMs = 120;
constexpr int ChimeMs = 300;

QList<double> clipHertz() {
    QList<double> out;
    for (const Clip& c : Clips)
        out << c.hertz;
    return out;
}

QByteArray clipWave(const Clip& c, int milliseconds, int rate = ClipRate) {
    return voices::waveImage(voices::tone(c.hertz, milliseconds, rate));
}

// The same tone on both channels of a 16-bit stereo wave file.
QByteArray stereoWave(const Clip& c, int milliseconds, int rate) {
    const voices::Samples mono = voices::tone(c.hertz, milliseconds, rate);
    platform::Pcm stereo{rate, 2, {}};
    for (qint16 s : mono.data)
        stereo.samples.insert(stereo.samples.end(), {s, s});
    return platform::waveImage(stereo);
}

// A screen timer of 20 ms that counts its ticks while `counting` holds: a screen's thread that
// waited on the sound would not tick at all then.
struct Ticker {
    explicit Ticker(std::function<bool()> when) : counting(std::move(when)) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { ticks += counting() ? 1 : 0; });
        timer.start();
    }
    std::function<bool()> counting;
    int ticks = 0;
    QTimer timer;
};

struct Heard {
    QList<Segment> segments;
    QStringList labels;
    int soundPos = 0;
    // From the start of the chime to the start of the first recording, then from the end of
    // each recording to the start of the next: the pauses as the list asks for them.
    QList<double> pauses() const {
        QList<double> out;
        if (segments.size() > 1)
            out << segments[1].startMs - segments[0].startMs;
        for (int i = 2; i < segments.size(); ++i)
            out << segments[i].startMs - segments[i - 1].endMs;
        return out;
    }
};

QStringList labels(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << u(t);
    return out;
}

const QStringList FullCall = labels({"chime", "홍", "길", "동", "님", "이", "진료실1"});

// The pauses that the call of 홍길동 to room 2 asks for at a speed.
QList<double> callPauses(float speed) {
    QList<double> out;
    for (int base : {1500, 10, 10, 10, 300, 300})
        out << voice::SoundPause(base, speed);
    return out;
}

void report(const char* what, const QList<double>& measured, const QList<double>& expected) {
    std::cout << what << ": measured pauses (ms), asked for in brackets:";
    for (int i = 0; i < measured.size(); ++i)
        std::cout << ' ' << measured[i] << " [" << (i < expected.size() ? expected[i] : 0) << ']';
    std::cout << std::endl;
}

// The limits of the waiting room: every pause within 20 ms of what the list asks for.
void expectPauses(const Heard& heard, const QList<double>& expected) {
    const QList<double> measured = heard.pauses();
    ASSERT_EQ(measured.size(), expected.size());
    for (int i = 0; i < measured.size(); ++i)
        EXPECT_NEAR(measured[i], expected[i], 20) << "pause " << i + 1;
}

// Every recording heard whole: its length within 20 ms of what was recorded.
void expectWhole(const Heard& heard, int milliseconds) {
    for (int i = 1; i < heard.segments.size(); ++i)
        EXPECT_NEAR(heard.segments[i].lengthMs(), milliseconds, 20)
            << heard.labels[i].toStdString();
}

class Announcement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pulse.ok()) << pulse.error().toStdString();
        WaveRes::SyllableTableLoad();
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        settings(true);
        drives.write("c/dudaruvar/sound/call.wav", clipWave(Chime, ChimeMs));
    }

    // Rooms "12", the chime file.
    void settings(bool voiceOn, float speed = 0) {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(QString(u("[음성호출설정]\n음성호출사용여부%1=True\n"
                                                 "음성호출시간=%2\n"
                                                 "[진료실설정]\n진료실1=1\n진료실2=1\n"
                                                 "[소리파일설정]\n"
                                                 "호출=C:\\DudAruvAR\\sound\\call.wav\n"))
                                           .arg(voiceOn ? 1 : 0)
                                           .arg(double(speed))));
        displayed = config::Settings::load();
    }

    // The recordings as files of the folder store, ClipMs each unless the test says otherwise.
    void folderStore(const QMap<int, int>& lengths = {}) {
        for (const Clip& c : Clips)
            if (c.id)
                drives.write(QString("c/dudaruvar/voice/%1.wav").arg(c.id),
                             clipWave(c, lengths.value(c.id, ClipMs)));
    }

    Heard announce(const std::function<void(voice::Announcer&)>& start) {
        Heard heard;
        QTimer timerSound;
        voice::Announcer announcer(displayed, &timerSound);
        bool ended = false;
        QObject::connect(&announcer, &voice::Announcer::ended, [&ended] { ended = true; });
        soundlab::Recorder recorder;
        EXPECT_TRUE(recorder.start());
        start(announcer);
        EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 30000));
        heard.segments = soundlab::segments(recorder.stop(), clipHertz());
        for (const Segment& s : heard.segments) {
            const int i = soundlab::toneIndex(s.hertz, clipHertz());
            heard.labels << (i < 0 ? QString("%1 Hz").arg(s.hertz) : u(Clips[i].label));
        }
        heard.soundPos = announcer.SoundPos;
        return heard;
    }

    Heard callHongGilDong() {
        return announce([](voice::Announcer& a) { a.CallVoiceCompose(u("홍길동"), "2"); });
    }

    testenv::Drives drives;
    soundlab::PulseServer pulse;
    // The display's settings the announcer reads.
    config::Settings displayed;
};

struct SpeedCase {
    const char* name;
    float speed;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name << " (" << c.speed << ')';
}

class AnnouncementSpeed : public Announcement, public ::testing::WithParamInterface<SpeedCase> {};

} // namespace

// The call of 홍길동 to room 2 of rooms "12", from a resource library: each piece starts where
// the list says.
TEST_P(AnnouncementSpeed, PausesAreThoseTheListAsksFor) {
    QList<testenv::PeResourceItem> resources;
    for (const Clip& c : Clips)
        if (c.id)
            resources.append({"WAVE", c.id, clipWave(c, ClipMs)});
    QString error;
    ASSERT_TRUE(testenv::buildResourceDll(drives.path("c/dudaruvar/kovcall.dll"),
                                          testenv::PeKind::Pe32Plus, resources, &error))
        << error.toStdString();
    settings(true, GetParam().speed);

    const Heard heard = callHongGilDong();
    ASSERT_EQ(heard.labels, FullCall);
    EXPECT_EQ(heard.soundPos, 8);
    report(GetParam().name, heard.pauses(), callPauses(GetParam().speed));
    expectPauses(heard, callPauses(GetParam().speed));
    EXPECT_NEAR(heard.segments[0].lengthMs(), ChimeMs, 20);
    expectWhole(heard, ClipMs);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AnnouncementSpeed,
                         ::testing::Values(SpeedCase{"Normal", 0}, SpeedCase{"Slower", 0.5f},
                                           SpeedCase{"Faster", -0.5f}),
                         [](const auto& c) { return std::string(c.param.name); });

// A voice folder put together from recordings of different sound cards.
TEST_F(Announcement, PiecesOfMixedRatesAndChannelsKeepOrderAndPauses) {
    bool stereo = false;
    for (const Clip& c : Clips) {
        if (!c.id)
            continue;
        drives.write(QString("c/dudaruvar/voice/%1.wav").arg(c.id),
                     stereo ? stereoWave(c, ClipMs, 44100) : clipWave(c, ClipMs, 22050));
        stereo = !stereo;
    }
    drives.write("c/dudaruvar/sound/call.wav", stereoWave(Chime, ChimeMs, 44100));

    const Heard heard = callHongGilDong();
    ASSERT_EQ(heard.labels, FullCall);
    report("mixed formats", heard.pauses(), callPauses(0));
    expectPauses(heard, callPauses(0));
    expectWhole(heard, ClipMs);
}

TEST_F(Announcement, VoiceOffPlaysOnlyTheChime) {
    folderStore();
    settings(false);
    const Heard heard = callHongGilDong();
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
    expectPauses(heard, {1500});
    EXPECT_EQ(heard.soundPos, 3);
}

TEST_F(Announcement, MissingLibraryStillRingsTheChimeAndRunsThrough) {
    const Heard heard = callHongGilDong();
    EXPECT_EQ(heard.labels, labels({"chime"}));
    EXPECT_EQ(heard.soundPos, 8);
}

// Without its file the chime is silence, and its pause still comes before the name.
TEST_F(Announcement, MissingChimeFilePlaysNothingInItsPlace) {
    folderStore();
    drives.write("c/dudaruvar/sound/call.wav", {});
    const Heard heard = announce([](voice::Announcer& a) { a.CallVoiceCompose(u("님"), "2"); });
    EXPECT_EQ(heard.labels, labels({"님", "님", "이", "진료실1"}));
}

// A chime file of 2 GB is refused unread: the announcement goes on without it at once.
TEST_F(Announcement, HugeChimeFileIsRefused) {
    folderStore();
    {
        QFile huge(drives.path("c/dudaruvar/sound/call.wav"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.write(clipWave(Chime, ChimeMs)) > 0);
        ASSERT_TRUE(huge.resize(qint64(2) << 30)); // sparse: takes no room on the disk
    }
    const Heard heard = callHongGilDong();
    EXPECT_EQ(heard.labels, labels({"홍", "길", "동", "님", "이", "진료실1"}));
}

// A second call while the first is being announced cuts the first off where it is.
TEST_F(Announcement, NewCallCutsOffTheOldOne) {
    folderStore({{2366, 4000}});
    const Heard heard = announce([](voice::Announcer& a) {
        a.CallVoiceCompose(u("홍길동"), "2");
        // 홍 starts 1.5 s after the chime, which the sink plays within two seconds; 홍 would
        // last four.
        QTimer::singleShot(3700, &a, [&a] { a.CallVoiceCompose(u("이"), "2"); });
    });
    ASSERT_EQ(heard.labels, labels({"chime", "홍", "chime", "이", "님", "이", "진료실1"}));
    EXPECT_LT(heard.segments[1].lengthMs(), 3500);
    // The new call is whole, with its pauses.
    const QList<Segment>& s = heard.segments;
    QList<double> pauses{s[3].startMs - s[2].startMs};
    for (int i = 4; i < s.size(); ++i)
        pauses << s[i].startMs - s[i - 1].endMs;
    const QList<double> expected{1500, 10, 300, 300};
    report("after a cut", pauses, expected);
    for (int i = 0; i < pauses.size(); ++i)
        EXPECT_NEAR(pauses[i], expected[i], 20) << i;
}

// The screen's timers keep running while an announcement is read, composed and played.
TEST_F(Announcement, ScreenKeepsRunningWhileARecordingPlays) {
    folderStore({{2366, 1500}});
    // Ticks while the sound thread plays the announcement.
    std::optional<Ticker> ticker;
    const Heard heard = announce([&](voice::Announcer& a) {
        ticker.emplace([] { return platform::Sound::instance().announcing(); });
        a.CallVoiceCompose(u("홍"), "2");
    });
    ASSERT_EQ(heard.labels, labels({"chime", "홍", "님", "이", "진료실1"}));
    EXPECT_NEAR(heard.segments[1].lengthMs(), 1500, 20);
    // A player that waited for the sound would hold the screen until it had been played.
    EXPECT_GT(ticker->ticks, 0) << "the screen stood still while the announcement played";
}

// The message-received sound while a name is spoken is dropped: the name is heard whole.
TEST_F(Announcement, ReceivedSoundNeverCutsIntoAName) {
    folderStore({{2366, 400}});
    drives.write("c/dudaruvar/sound/received.wav", clipWave(Received, 500));
    const QString received = drives.path("c/dudaruvar/sound/received.wav");
    const Heard heard = announce([&](voice::Announcer& a) {
        a.CallVoiceCompose(u("홍길동"), "2");
        // During the chime's pause, and again while 홍 is spoken.
        for (int at : {800, 1750})
            QTimer::singleShot(at, &a,
                               [received] { platform::Sound::instance().playFileAsync(received); });
    });
    ASSERT_EQ(heard.labels, FullCall);
    expectPauses(heard, callPauses(0));
    EXPECT_NEAR(heard.segments[1].lengthMs(), 400, 20);
}

// Outside an announcement the message-received sound is heard.
TEST_F(Announcement, ReceivedSoundPlaysBetweenAnnouncements) {
    drives.write("c/dudaruvar/sound/received.wav", clipWave(Received, 500));
    soundlab::Recorder recorder;
    ASSERT_TRUE(recorder.start());
    platform::Sound::instance().playFileAsync(drives.path("c/dudaruvar/sound/received.wav"));
    QTest::qWait(4000); // the sink may hold up to two seconds before it plays

    const QList<Segment> heard = soundlab::segments(recorder.stop(), clipHertz());
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(soundlab::toneIndex(heard[0].hertz, clipHertz()), 7);
    EXPECT_NEAR(heard[0].lengthMs(), 500, 20);
}

// The sound server ends in the middle of an announcement and comes back: the display does not
// hang, and the next call is heard whole.
TEST_F(Announcement, ServerStoppedMidAnnouncementAndStartedAgain) {
    folderStore({{2366, 1000}});
    {
        QTimer timerSound;
        voice::Announcer announcer(displayed, &timerSound);
        bool ended = false;
        QObject::connect(&announcer, &voice::Announcer::ended, [&ended] { ended = true; });
        announcer.CallVoiceCompose(u("홍길동"), "2");
        QTest::qWait(2000); // 홍 is playing
        pulse.stop();
        EXPECT_TRUE(
            QTest::qWaitFor([&ended] { return ended; }, platform::Sound::ServerTimeLimitMs + 5000));
    }
    ASSERT_TRUE(pulse.start()) << pulse.error().toStdString();
    folderStore();
    const Heard heard = callHongGilDong();
    ASSERT_EQ(heard.labels, FullCall);
    expectPauses(heard, callPauses(0));
}

// A server that stops answering in the middle of an announcement costs that announcement only.
TEST_F(Announcement, ServerThatHangsMidAnnouncementCostsOneAnnouncement) {
    folderStore({{2366, 3000}});
    {
        QTimer timerSound;
        voice::Announcer announcer(displayed, &timerSound);
        bool ended = false;
        QObject::connect(&announcer, &voice::Announcer::ended, [&ended] { ended = true; });
        bool frozen = false;
        Ticker ticker([&] { return frozen && platform::Sound::instance().announcing(); });
        announcer.CallVoiceCompose(u("홍길동"), "2");
        QTest::qWait(2000); // the stream runs
        pulse.freeze();
        frozen = true;
        EXPECT_TRUE(
            QTest::qWaitFor([&ended] { return ended; }, platform::Sound::ServerTimeLimitMs + 5000));
        // A screen that waited on the server would stand still until the announcement gave up.
        EXPECT_GT(ticker.ticks, 0) << "the screen stood still while the server did not answer";
        pulse.thaw();
    }
    const Heard heard = callHongGilDong();
    ASSERT_EQ(heard.labels, FullCall);
    expectPauses(heard, callPauses(0));
}

// A server that takes the connection and never answers costs that announcement only: the
// screen runs on, the announcement gives up after the time limit, and once the real server is
// back the next call is heard.
TEST_F(Announcement, ServerThatNeverAnswersCostsOneAnnouncement) {
    folderStore();
    soundlab::SilentServer silent;
    const QByteArray real = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(silent.path()));
    {
        QTimer timerSound;
        voice::Announcer announcer(displayed, &timerSound);
        bool ended = false;
        QObject::connect(&announcer, &voice::Announcer::ended, [&ended] { ended = true; });
        Ticker ticker([] { return platform::Sound::instance().announcing(); });
        announcer.CallVoiceCompose(u("홍길동"), "2");
        EXPECT_TRUE(QTest::qWaitFor([&] { return silent.openConnections() > 0; }, 10000));
        EXPECT_TRUE(
            QTest::qWaitFor([&ended] { return ended; }, platform::Sound::ServerTimeLimitMs + 5000));
        EXPECT_EQ(silent.openConnections(), 0); // the display gave up on it
        // A screen that waited on the server would stand still until the announcement gave up.
        EXPECT_GT(ticker.ticks, 0) << "the screen stood still while the server did not answer";
    }
    qputenv("PULSE_SERVER", real);
    const Heard heard = callHongGilDong();
    EXPECT_EQ(heard.labels, FullCall);
}
