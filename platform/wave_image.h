#pragma once

#include <QByteArray>

#include <memory>

// A wave image held in memory (a whole .wav file or a voice recording), decoded by libsndfile.
namespace platform {

class WaveImage {
public:
    // Opens the image; the bytes must outlive the object.
    explicit WaveImage(const QByteArray& data);
    ~WaveImage();
    WaveImage(const WaveImage&) = delete;
    WaveImage& operator=(const WaveImage&) = delete;

    // False when libsndfile cannot read the data or its format is outside what the sound
    // channel plays (1 to 8 channels, 1 kHz to 384 kHz).
    bool ok() const { return ok_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Reads up to frames frames of 16-bit samples, channels interleaved, into buf (room for
    // frames × channels values). The number read; 0 at the end or on an error.
    qint64 read(short* buf, qint64 frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    int channels_ = 0;
    int sampleRate_ = 0;
};

} // namespace platform
