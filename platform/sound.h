#pragma once

#include "platform/pcm.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The one sound channel of the display: a sound thread that reads, decodes and plays through the
// PulseAudio server, so that the user-interface thread never waits for a file or the server.
// Like the Windows sound calls it stands in for, a new sound cuts off the one still playing,
// except that an announcement is never cut by a sound effect. Where the file, the data or the
// server is missing nothing plays and nothing is reported.
class Sound : public QObject {
    Q_OBJECT
public:
    // Every wait for the sound server (connecting, opening a stream, taking samples, playing
    // out) ends after this long without an answer: a hung server costs one sound at most.
    static constexpr int ServerTimeLimitMs = 5000;

    // Gives the samples of an announcement, on the sound thread; nothing once cancelled().
    using Composer = std::function<std::optional<Pcm>(const std::function<bool()>& cancelled)>;

    static Sound& instance();
    ~Sound() override;

    // Plays an announcement through one stream, cutting off whatever plays, and returns at once.
    // finished(ticket) is emitted on the caller's thread when it has been played, cut off or
    // could not be played.
    quint64 playAnnouncement(Composer compose);
    // Starts a sound effect (the start sound, the message-received sound) and returns at once.
    // While an announcement plays it is dropped: it would cut into a name.
    void playFileAsync(const QString& localPath);
    // Stops what plays.
    void stop();
    // An announcement waits or plays on the sound thread; false from the moment it has been
    // played, cut off or given up, before finished() reaches the caller's thread.
    bool announcing() const;

    // What the last sound, or the last check, found of the sound server.
    enum class Server { Unknown, Reachable, Unreachable, Failing };
    Server server() const;
    // Connects to the server once, on the sound thread, without cutting off a sound; the
    // answer comes through serverChanged when it differs from what was known.
    void checkServer();

signals:
    void finished(quint64 ticket);
    // Emitted on the caller's thread whenever server() changes.
    void serverChanged(platform::Sound::Server state);

private:
    Sound();
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform
