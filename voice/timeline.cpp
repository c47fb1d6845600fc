/*
 * Reads an announcement's sounds and lays them out as one stream of samples. TimelineLoad fetches
 * each step's bytes (the chime file or a library recording) and decodes them into pieces, giving
 * up between steps once cancelled() is true. TimelineCompose then converts the pieces to the
 * timeline format, works out each piece's start frame and heard length, and copies them into a
 * zero-filled buffer.
 */
#include "voice/timeline.h"

#include "voice/wave_res.h"

#include <algorithm>

namespace voice {

namespace {

qint64 framesOf(int milliseconds) {
    // The product is taken in 64 bits; 250 ms gives 250 * 44100 / 1000 = 11025 frames, truncated
    // toward zero.
    return qint64(milliseconds) * TimelineRate / 1000;
}

} // namespace

Timeline TimelineCompose(const std::vector<TimelinePiece>& pieces) {
    // The pieces in the timeline's format first, so their lengths are known.
    std::vector<platform::Pcm> sounds;
    sounds.reserve(pieces.size());
    for (const TimelinePiece& p : pieces) {
        // An empty Pcm has zero frames, so a piece with nothing to hear still keeps its pause.
        if (!p.sound)
            sounds.emplace_back();
        else if (p.sound->rate == TimelineRate && p.sound->channels == TimelineChannels)
            sounds.push_back(*p.sound);
        else
            sounds.push_back(platform::convertSound(*p.sound, TimelineRate, TimelineChannels));
    }

    Timeline t;
    std::vector<qint64> heard(pieces.size()); // frames of each piece that are heard
    qint64 at = 0;
    qint64 end = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const qint64 length = sounds[i].frames();
        const qint64 pause = framesOf(std::max(0, pieces[i].pauseMs));
        const bool last = i + 1 == pieces.size();
        t.starts.push_back(at);
        // A chime of 88200 frames with a 1000 ms pause is cut to 44100 frames, where the next
        // piece starts.
        heard[i] = pieces[i].pauseFromStart && !last ? std::min(length, pause) : length;
        // Silence after the last sound heard is no part of the announcement.
        if (heard[i] > 0)
            end = at + heard[i];
        // A recording of 22050 frames with a 500 ms pause puts the next start at 44100.
        at += pieces[i].pauseFromStart ? pause : length + pause;
    }

    t.pcm.rate = TimelineRate;
    t.pcm.channels = TimelineChannels;
    // The zeros are the pauses; each heard piece ends before the next start, so the copies never
    // overlap.
    t.pcm.samples.assign(size_t(end) * TimelineChannels, 0);
    for (size_t i = 0; i < pieces.size(); ++i)
        std::copy_n(sounds[i].samples.begin(), size_t(heard[i]) * TimelineChannels,
                    t.pcm.samples.begin() + qsizetype(t.starts[i]) * TimelineChannels);
    return t;
}

std::optional<std::vector<TimelinePiece>> TimelineLoad(const std::vector<TimelineStep>& steps,
                                                       const QString& chimeFile,
                                                       const QString& libraryPath,
                                                       const std::function<bool()>& cancelled) {
    std::vector<TimelinePiece> pieces;
    for (const TimelineStep& step : steps) {
        // Checked before each read, so a slow library stops between recordings.
        if (cancelled())
            return std::nullopt;
        QByteArray bytes;
        if (step.chime)
            bytes = chimeFile.isEmpty() ? QByteArray()
                                        : platform::readSoundFile(chimeFile).value_or(QByteArray());
        else
            bytes = WaveRes::WaveResImage(step.id, libraryPath);
        pieces.push_back({platform::decodeSound(bytes), step.pauseMs, step.chime});
    }
    return pieces;
}

} // namespace voice
