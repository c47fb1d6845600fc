#include "sound.h"

#include "platform/wave_image.h"

#include <QFile>
#include <QMetaObject>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

namespace {

struct Job {
    quint64 ticket = 0; // every job has its own; a newer job cancels older ones
    bool notify = false;
    QByteArray data; // whole wave image or file contents
};

quint64 nextTicket() {
    static std::atomic<quint64> next{1};
    return next++;
}

} // namespace

struct Sound::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> pending;
    std::atomic<quint64> current{0}; // ticket that may play
    bool quit = false;
    std::thread thread;
    Sound* owner;

    explicit Worker(Sound* s) : owner(s) {
        thread = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            quit = true;
            current = 0;
        }
        wake.notify_all();
        thread.join();
    }

    void submit(Job job) {
        {
            std::lock_guard lock(mutex);
            current = job.ticket;
            // A replaced image still reports its end, so nobody waits for it forever.
            if (pending && pending->notify)
                announce(pending->ticket);
            pending = std::move(job);
        }
        wake.notify_all();
    }

    void announce(quint64 t) {
        QMetaObject::invokeMethod(
            owner, [o = owner, t] { emit o->finished(t); }, Qt::QueuedConnection);
    }

    // The stream of the last sound stays open for a while: the syllables of an announcement
    // follow each other within milliseconds, and opening a stream costs more than that.
    struct Stream {
        pa_simple* pa = nullptr;
        pa_sample_spec format{};
        QByteArray server; // $PULSE_SERVER when it was opened
    };
    Stream stream;
    static constexpr auto IdleClose = std::chrono::seconds(5);

    void closeStream() {
        if (stream.pa)
            pa_simple_free(stream.pa);
        stream.pa = nullptr;
    }

    // The open stream when it fits, otherwise a new one; reused says which.
    pa_simple* streamFor(const pa_sample_spec& format, bool& reused) {
        const QByteArray server = qgetenv("PULSE_SERVER");
        reused =
            stream.pa && pa_sample_spec_equal(&format, &stream.format) && server == stream.server;
        if (reused)
            return stream.pa;
        closeStream();
        // The server asks for a quarter of a second ahead: enough to ride out a busy machine.
        // A stopped sound does not run on, because a stop flushes what is buffered.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(250 * 1000, &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int error = 0;
        stream.pa = pa_simple_new(nullptr, "kovcall", PA_STREAM_PLAYBACK, nullptr, "call display",
                                  &format, nullptr, &attr, &error);
        stream.format = format;
        stream.server = server;
        return stream.pa;
    }

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                if (!wake.wait_for(lock, IdleClose,
                                   [this] { return quit || pending.has_value(); })) {
                    closeStream();
                    wake.wait(lock, [this] { return quit || pending.has_value(); });
                }
                if (quit) {
                    closeStream();
                    return;
                }
                job = std::move(*pending);
                pending.reset();
            }
            play(job);
            if (job.notify)
                announce(job.ticket);
        }
    }

    bool cancelled(const Job& job) const { return current.load() != job.ticket || quit; }

    void play(const Job& job) {
        if (job.data.isEmpty()) {
            if (stream.pa) {
                int error = 0;
                pa_simple_flush(stream.pa, &error);
            }
            return;
        }
        WaveImage wave(job.data);
        if (!wave.ok())
            return;
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(wave.sampleRate()),
                                    uint8_t(wave.channels())};
        // The first piece fills the server's buffer in one message, so a short recording is
        // there whole before it starts and a busy machine cannot break it up; then small pieces,
        // so that a stop is noticed within a few hundredths of a second.
        const qint64 first = std::max(64, wave.sampleRate() / 4);
        const qint64 chunk = std::max(64, wave.sampleRate() / 50);
        std::vector<short> buf(size_t(wave.channels()) * size_t(first));
        bool reused = false;
        pa_simple* pa = streamFor(format, reused);
        bool written = false;
        bool ok = pa != nullptr;
        int error = 0;
        while (ok && !cancelled(job)) {
            const qint64 frames = wave.read(buf.data(), written ? chunk : first);
            if (frames <= 0)
                break;
            const size_t bytes = size_t(frames) * size_t(wave.channels()) * sizeof(short);
            if (pa_simple_write(pa, buf.data(), bytes, &error) >= 0) {
                written = true;
                continue;
            }
            // A kept stream may have lost its server (restarted meanwhile): one new try.
            closeStream();
            ok = reused && !written && (pa = streamFor(format, reused)) != nullptr &&
                 pa_simple_write(pa, buf.data(), bytes, &error) >= 0;
            written = ok;
            reused = false;
        }
        if (ok && !cancelled(job)) {
            if (pa_simple_drain(pa, &error) < 0)
                closeStream();
        } else if (ok) {
            pa_simple_flush(pa, &error);
        } else {
            closeStream();
        }
    }
};

Sound& Sound::instance() {
    static Sound s;
    return s;
}

Sound::Sound() : worker_(new Worker(this)) {}
Sound::~Sound() = default;

void Sound::playFileAsync(const QString& localPath) {
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly)) {
        stop();
        return;
    }
    worker_->submit(Job{nextTicket(), false, f.readAll()});
}

quint64 Sound::playImage(const QByteArray& waveImage) {
    const quint64 ticket = nextTicket();
    worker_->submit(Job{ticket, true, waveImage});
    return ticket;
}

void Sound::stop() {
    worker_->submit(Job{nextTicket(), false, {}});
}

} // namespace platform
