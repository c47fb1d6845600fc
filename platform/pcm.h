#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Sound as samples: decoding wave data, converting it to another format, and reading sound files
// with a size limit, so that a huge file named as a sound is refused instead of read.
namespace platform {

// No sound the display plays is anywhere near this; a larger file is not a sound for it.
constexpr qint64 SoundFileLimit = 16 * 1024 * 1024;
// A decoded sound longer than this is cut: more would only hold up an announcement.
constexpr int SoundSecondsLimit = 60;

// Interleaved 16-bit samples.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<qint16> samples;
    qint64 frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
};

// Decodes a wave image (PCM, ADPCM, u-law, a-law, or any format libsndfile reads). Nothing when
// the bytes are no sound or their format is out of reason.
std::optional<Pcm> decodeSound(const QByteArray& bytes);

// A complete wave file image of the sound (RIFF WAVE, 16-bit PCM).
QByteArray waveImage(const Pcm& sound);

// The same sound in another sample rate (libsoxr) and channel count: a mono sound is heard on
// every channel, of a sound with more channels the first ones are kept.
Pcm convertSound(const Pcm& sound, int rate, int channels);

// The contents of a sound file, or nothing when it is missing, unreadable or larger than limit.
std::optional<QByteArray> readSoundFile(const QString& localPath, qint64 limit = SoundFileLimit);

} // namespace platform
