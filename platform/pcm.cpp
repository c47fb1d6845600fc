/*
 * Moves sound between wave bytes and interleaved 16-bit samples. decodeSound and waveImage run
 * libsndfile over a QByteArray through the MemoryFile callbacks instead of a disk file.
 * convertSound narrows the channels, resamples with libsoxr, then widens the channels again.
 * readSoundFile supplies the bytes with a size cap. A MemoryFile's pos is shared by all five
 * callbacks and is the only cursor libsndfile sees.
 */
#include "platform/pcm.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// libsndfile reads and writes wave images in memory through these callbacks.
struct MemoryFile {
    QByteArray* data;
    sf_count_t pos = 0;
    bool writable = false;
};

sf_count_t memLength(void* user) {
    return static_cast<MemoryFile*>(user)->data->size();
}
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // SEEK_END counts from the current size, so while an image is written its end moves as
    // memWrite extends it.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data->size();
    sf_count_t to = 0;
    // A damaged header can ask for any offset: one past the range of the type is refused too.
    if (__builtin_add_overflow(base, offset, &to) || to < 0 ||
        (to > m->data->size() && !m->writable))
        return -1;
    // Only a writable image may seek past its end; the next memWrite resizes the array to reach
    // that position.
    m->pos = to;
    return m->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // What is left from pos; on a writable image pos can lie past the end, which makes n negative
    // and reads nothing.
    const sf_count_t n = std::min<sf_count_t>(count, m->data->size() - m->pos);
    if (n <= 0)
        return 0;
    memcpy(ptr, m->data->constData() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    if (!m->writable)
        return 0;
    // Writing past the end grows the array to exactly pos + count, so the image ends at the
    // furthest byte written.
    if (m->pos + count > m->data->size())
        m->data->resize(qsizetype(m->pos + count));
    memcpy(m->data->data() + m->pos, ptr, size_t(count));
    m->pos += count;
    return count;
}
sf_count_t memTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

// Keeps the first `to` channels of every frame (to <= channels).
std::vector<qint16> firstChannels(const Pcm& sound, int to) {
    // Channel c of frame f sits at f * channels + c: stereo to mono takes samples 0, 2, 4 and so
    // on.
    std::vector<qint16> out(size_t(sound.frames()) * size_t(to));
    for (qint64 f = 0; f < sound.frames(); ++f)
        for (int c = 0; c < to; ++c)
            out[size_t(f * to + c)] = sound.samples[size_t(f * sound.channels + c)];
    return out;
}

std::vector<qint16> resampled(const std::vector<qint16>& samples, int channels, int from, int to) {
    if (from == to || samples.empty())
        return samples;
    const size_t inFrames = samples.size() / size_t(channels);
    // One frame of headroom over the exact ratio: 22050 frames taken from 22050 Hz to 48000 Hz get
    // room for 48001, and out is then cut to what soxr wrote.
    const size_t outFrames = size_t(std::ceil(double(inFrames) * to / from)) + 1;
    std::vector<qint16> out(outFrames * size_t(channels));
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags = SOXR_NO_DITHER; // the same sound gives the same samples
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    const soxr_error_t error =
        soxr_oneshot(from, to, unsigned(channels), samples.data(), inFrames, nullptr, out.data(),
                     outFrames, &done, &io, &quality, nullptr);
    // A libsoxr error gives an empty vector, so the converted sound has no frames.
    if (error)
        return {};
    out.resize(done * size_t(channels));
    return out;
}

} // namespace

std::optional<Pcm> decodeSound(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    QByteArray data = bytes; // shared, never written
    MemoryFile mem{&data};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    // On success libsndfile fills info with the channels, rate and frame count it found.
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &mem);
    if (!sf)
        return std::nullopt;
    // Channel counts and rates outside these bounds are refused before any buffer is sized from
    // them.
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
        info.samplerate > 384000) {
        sf_close(sf);
        return std::nullopt;
    }
    Pcm pcm;
    pcm.rate = info.samplerate;
    pcm.channels = info.channels;
    const sf_count_t limit = sf_count_t(info.samplerate) * SoundSecondsLimit;
    // A length reported as zero or less reads up to the cap; at 44100 Hz that is 2,646,000 frames.
    const sf_count_t frames = info.frames > 0 ? std::min(info.frames, limit) : limit;
    pcm.samples.resize(size_t(frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_short(sf, pcm.samples.data(), frames);
    sf_close(sf);
    // A short read keeps only the frames read, and a negative result leaves an empty sound.
    pcm.samples.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(info.channels));
    return pcm;
}

QByteArray waveImage(const Pcm& sound) {
    QByteArray out;
    // Writable, so libsndfile can write the header and seek back to fill in its sizes.
    MemoryFile mem{&out, 0, true};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    info.samplerate = sound.rate;
    info.channels = sound.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!sf)
        return {};
    // The frame count is samples.size() / channels, so a trailing partial frame is not written.
    sf_writef_short(sf, sound.samples.data(), sound.frames());
    sf_close(sf);
    return out;
}

Pcm convertSound(const Pcm& sound, int rate, int channels) {
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    // Any invalid count or rate gives an empty sound that still carries the target format.
    if (sound.channels < 1 || sound.rate < 1 || channels < 1 || rate < 1)
        return out;
    // Fewer channels are resampled than written: a mono voice is resampled once.
    const int kept = std::min(sound.channels, channels);
    const std::vector<qint16> narrowed =
        kept == sound.channels ? sound.samples : firstChannels(sound, kept);
    const std::vector<qint16> converted = resampled(narrowed, kept, sound.rate, rate);
    if (kept == channels) {
        out.samples = converted;
        return out;
    }
    // Fewer channels than asked for: the last one is heard on the rest as well.
    const size_t frames = converted.size() / size_t(kept);
    out.samples.resize(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.samples[f * size_t(channels) + size_t(c)] =
                converted[f * size_t(kept) + size_t(std::min(c, kept - 1))];
    return out;
}

std::optional<QByteArray> readSoundFile(const QString& localPath, qint64 limit) {
    QFile file(localPath);
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > limit || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may grow between the look and the read; never more than the limit is read.
    QByteArray bytes = file.read(limit + 1);
    // Reading limit + 1 bytes tells a file that grew past the limit apart from one that is exactly
    // at it.
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace platform
