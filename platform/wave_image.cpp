/*
 * Decodes a wave image straight from a byte array: libsndfile gets a virtual I/O table whose
 * callbacks read, seek and report the length over a MemoryFile cursor into those bytes. The
 * constructor opens the stream and keeps the format only when it is in range, and read() then
 * pulls interleaved 16-bit frames only for an accepted image.
 */
#include "wave_image.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// libsndfile reads the image from memory through these callbacks.
struct MemoryFile {
    const QByteArray* data;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) {
    return static_cast<MemoryFile*>(user)->data->size();
}
sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data->size();
    // The end test is written as base > size - offset so that base + offset cannot overflow.
    // Landing exactly on the end is allowed: with size 10 and pos 4, SEEK_CUR +6 gives 10.
    if ((offset > 0 && base > m->data->size() - offset) || base + offset < 0)
        return -1;
    m->pos = base + offset;
    return m->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // Clamps to what remains, so at the end n is 0 and nothing is copied.
    sf_count_t n = std::min<sf_count_t>(count, m->data->size() - m->pos);
    if (n <= 0)
        return 0;
    memcpy(ptr, m->data->constData() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t memTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

} // namespace

struct WaveImage::Impl {
    MemoryFile mem;
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SNDFILE* sf = nullptr;
};

WaveImage::WaveImage(const QByteArray& data) : impl_(new Impl{MemoryFile{&data}}) {
    SF_INFO info{};
    impl_->sf = sf_open_virtual(&impl_->io, SFM_READ, &info, &impl_->mem);
    if (!impl_->sf)
        return;
    ok_ = info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 &&
          info.samplerate <= 384000;
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
}

WaveImage::~WaveImage() {
    if (impl_->sf)
        sf_close(impl_->sf);
}

qint64 WaveImage::read(short* buf, qint64 frames) {
    if (!ok_ || frames <= 0)
        return 0;
    const sf_count_t n = sf_readf_short(impl_->sf, buf, frames);
    return n > 0 ? n : 0;
}

} // namespace platform
