#pragma once

#include "config/settings.h"

#include <QObject>
#include <QString>

#include <array>

class QTimer;

namespace voice {

// Elements 1..20 of the sound list are used; element 0 is not.
constexpr int SoundListLast = 20;

// What an announcement takes of the settings, gathered once per call.
struct CallVoiceSettings {
    bool voiceOn = false;
    float speed = 0;           // -1 fastest, 0 normal, +1 slowest
    bool severalRooms = false; // more than one room shown: the room number is spoken
    QString callRoomName;      // announced after the room number
    bool roomNameMode = false; // rooms take call-room names
    QString roomCallName;      // in room-name mode, the call-room name of the called room
};

// What a call to callRoom takes of the display's settings.
CallVoiceSettings CallVoiceSettingsOf(const config::Settings& settings, const QString& callRoom);

struct SoundList {
    std::array<qint32, SoundListLast + 1> SoundIds{};
    std::array<qint16, SoundListLast + 1> SoundGaps{};
};

// The pause after a sound: base + base x speed in single precision, truncated toward zero, kept
// within 1..32767 ms.
qint16 SoundPause(int base, float speed);

// The sound list of a call: the chime (element 1), the name syllable by syllable with "님", the
// room number word and the room name; it ends at the first 0. A name too long for the list loses
// its last syllables so that "님" and the room are still spoken; element 20 is always 0.
SoundList CallVoiceCompose(const QString& callName, const QString& callRoom,
                           const CallVoiceSettings& settings);

// The announcement of the main window: the sound list, its position and the player that walks
// it on Timer_Sound. At its tick the player hands the rest of the list to the sound thread,
// which reads the chime and the recordings and composes them into one timeline of samples:
// every piece starts where the list says, whatever the sound server's latency, and the
// user-interface thread never waits for a file or for the server.
class Announcer : public QObject {
    Q_OBJECT
public:
    // Drives timerSound, or a timer of its own (Timer_Sound) when none is given, and plays on the
    // display's sound channel. settings: the display's, read at each call.
    explicit Announcer(const config::Settings& settings, QTimer* timerSound = nullptr,
                       QObject* parent = nullptr);

    // Announces a call, cutting off an announcement still running.
    void CallVoiceCompose(const QString& callName, const QString& callRoom);
    void CallVoiceCompose(const QString& callName, const QString& callRoom,
                          const CallVoiceSettings& settings);

    QTimer* timer() const { return Timer_Sound; }

    std::array<qint32, SoundListLast + 1> SoundIds{};
    std::array<qint16, SoundListLast + 1> SoundGaps{};
    qint16 SoundPos = 0;

public slots:
    // The tick of Timer_Sound: plays the list from SoundPos to its end, which SoundPos then
    // points at.
    void Timer_Sound_Timer();

signals:
    // The announcement has been played, or could not be played; a call that cut it off ends
    // it without this signal.
    void ended();

private:
    void soundFinished(quint64 ticket);

    const config::Settings& settings_;
    QTimer* Timer_Sound;
    quint64 playing_ = 0; // the announcement on the sound channel
};

} // namespace voice
