#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// The one sound channel of the display. Like the Windows sound calls it stands in for, starting a
// sound stops the one still playing. Wave data is decoded with libsndfile and played through the
// PulseAudio server; where the file, the data or the server is missing nothing plays and nothing
// is reported.
class Sound : public QObject {
    Q_OBJECT
public:
    static Sound& instance();
    ~Sound() override;

    // Starts playing a wave file and returns at once.
    void playFileAsync(const QString& localPath);
    // Starts playing a wave image held in memory and returns at once; finished(ticket) is
    // emitted on the caller's thread when it has been played, stopped or could not be played.
    quint64 playImage(const QByteArray& waveImage);
    // Stops what plays.
    void stop();

signals:
    void finished(quint64 ticket);

private:
    Sound();
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform
