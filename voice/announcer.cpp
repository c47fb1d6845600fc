#include "voice/announcer.h"

#include "platform/sound.h"
#include "platform/winpath.h"
#include "voice/syllable_table.h"
#include "voice/timeline.h"
#include "voice/wave_res.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace voice {

namespace {

// Room digits are read as Sino-Korean numbers.
const char* const NumberWords[] = {"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"};

constexpr int ChimePause = 1500;
constexpr int WordPause = 300; // after "님" and the room number word
constexpr int SyllablePause = 10;

} // namespace

qint16 SoundPause(int base, float speed) {
    const float b = float(base);
    const float product = b * speed;
    const float pause = std::trunc(b + product);
    // A factor the settings dialog never writes (outside -1..+1) could leave the range of the
    // 16-bit pause; it is kept at its nearest end rather than wrapping around.
    if (!(pause >= 1)) // also NaN
        return 1;
    if (pause > 32767)
        return 32767;
    return qint16(pause);
}

CallVoiceSettings CallVoiceSettingsOf(const config::Settings& settings, const QString& callRoom) {
    CallVoiceSettings s;
    s.voiceOn = settings.voiceOn;
    s.speed = float(settings.voiceSpeed);
    s.severalRooms = settings.roomCount() > 1;
    s.callRoomName = settings.voiceRoomName;
    s.roomNameMode = settings.roomNaming == config::RoomNaming::CallRoomNames;
    if (s.roomNameMode)
        s.roomCallName = settings.callRoomNameOf(callRoom);
    return s;
}

SoundList CallVoiceCompose(const QString& callName, const QString& callRoom,
                           const CallVoiceSettings& settings) {
    SoundList list;
    if (!settings.voiceOn)
        return list;
    int n = 1;
    auto put = [&](int id, int base) {
        list.SoundIds[size_t(n)] = id;
        list.SoundGaps[size_t(n)] = SoundPause(base, settings.speed);
        ++n;
    };
    put(1, ChimePause);

    const bool numberWord = !settings.roomNameMode && settings.severalRooms &&
                            callRoom.size() == 1 && callRoom[0] >= u'0' && callRoom[0] <= u'9';
    const int roomSounds = numberWord ? 2 : 1;
    // Element 20 must stay 0 to end the list, and the chime, "님" and the room are what the
    // waiting room needs to hear: a longer name gives up its last syllables.
    const int nameRoom = SoundListLast - 1 - 1 - 1 - roomSounds;
    for (QChar c : callName.left(nameRoom))
        put(WaveRes::SyllableFind(QString(c)), SyllablePause);
    put(WaveRes::SyllableFind(QString::fromUtf8("님")), WordPause);

    if (settings.roomNameMode) {
        put(WaveRes::SyllableFind(settings.roomCallName), SyllablePause);
    } else {
        if (numberWord)
            put(WaveRes::SyllableFind(QString::fromUtf8(NumberWords[callRoom[0].unicode() - u'0'])),
                WordPause);
        put(WaveRes::SyllableFind(settings.callRoomName), SyllablePause);
    }
    return list;
}

Announcer::Announcer(const config::Settings& settings, QTimer* timerSound, QObject* parent)
    : QObject(parent), settings_(settings),
      Timer_Sound(timerSound ? timerSound : new QTimer(this)) {
    if (!timerSound) {
        // The name and the interval the window was designed with.
        Timer_Sound->setObjectName("Timer_Sound");
        Timer_Sound->setInterval(2000);
    }
    // An empty table would silence every call after its chime; loading twice costs nothing.
    WaveRes::SyllableTableLoad();
    connect(Timer_Sound, &QTimer::timeout, this, &Announcer::Timer_Sound_Timer);
    connect(&platform::Sound::instance(), &platform::Sound::finished, this,
            &Announcer::soundFinished);
}

void Announcer::CallVoiceCompose(const QString& callName, const QString& callRoom) {
    CallVoiceCompose(callName, callRoom, CallVoiceSettingsOf(settings_, callRoom));
}

void Announcer::CallVoiceCompose(const QString& callName, const QString& callRoom,
                                 const CallVoiceSettings& settings) {
    const SoundList list = voice::CallVoiceCompose(callName, callRoom, settings);
    SoundIds = list.SoundIds;
    SoundGaps = list.SoundGaps;
    // The old announcement stops now, not when the new one starts.
    if (playing_) {
        playing_ = 0;
        platform::Sound::instance().stop();
    }
    Timer_Sound->setInterval(100);
    SoundPos = 1;
    Timer_Sound->start();
}

void Announcer::Timer_Sound_Timer() {
    Timer_Sound->stop();
    if (SoundPos < 1 || SoundPos > SoundListLast)
        return;
    // The sound at SoundPos plays in every case (the chime also with the voice switched off);
    // the list then runs to the first 0.
    std::vector<TimelineStep> steps;
    do {
        steps.push_back({SoundIds[size_t(SoundPos)], SoundGaps[size_t(SoundPos)], SoundPos == 1});
        ++SoundPos;
    } while (SoundPos <= SoundListLast && SoundIds[size_t(SoundPos)] != 0);
    const QString chime = steps.front().chime ? settings_.callSound : QString();
    playing_ = platform::Sound::instance().playAnnouncement(
        [steps, chime](const std::function<bool()>& cancelled) -> std::optional<platform::Pcm> {
            // Finding the files looks into folders: that too is done here, off the screen's
            // thread.
            const QString chimeFile = chime.isEmpty() ? QString() : platform::localPath(chime);
            auto pieces = TimelineLoad(steps, chimeFile, WaveRes::VoiceLibraryPath, cancelled);
            if (!pieces)
                return std::nullopt;
            return TimelineCompose(*pieces).pcm;
        });
}

void Announcer::soundFinished(quint64 ticket) {
    if (ticket == 0 || ticket != playing_)
        return;
    playing_ = 0;
    emit ended();
}

} // namespace voice
