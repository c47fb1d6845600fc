#include "platform/sound.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds limit() {
    return std::chrono::milliseconds(Sound::ServerTimeLimitMs);
}

quint64 nextTicket() {
    static std::atomic<quint64> next{1};
    return next++;
}

struct Job {
    enum Kind { Announcement, Effect, Silence };
    quint64 ticket = 0; // every job has its own; a newer job cancels older ones
    Kind kind = Silence;
    Sound::Composer compose; // Announcement
    QString path;            // Effect
};

// One sound through the PulseAudio server: a connection and a stream of its own, driven by a
// main loop on the sound thread that never waits longer than the server's time limit, and
// that gives up at once when the sound is cut off.
class PulsePlayback {
public:
    PulsePlayback(pa_mainloop* loop, std::function<bool()> cancelled)
        : loop_(loop), cancelled_(std::move(cancelled)) {}
    ~PulsePlayback() {
        // Dropping the connection ends the stream on the server at once, buffered samples too.
        if (stream_) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
    }

    // Plays the samples; returns when they have been played, or earlier when the sound is cut
    // off, the server fails or it does not answer in time. True when all went to the server.
    bool play(const Pcm& pcm) {
        if (!connect() || !openStream(pcm))
            return false;
        const auto* data = reinterpret_cast<const char*>(pcm.samples.data());
        const size_t total = pcm.samples.size() * sizeof(qint16);
        size_t written = 0;
        auto lastTaken = Clock::now();
        while (written < total) {
            if (pa_stream_get_state(stream_) != PA_STREAM_READY)
                return false;
            const size_t room = pa_stream_writable_size(stream_);
            if (room == size_t(-1))
                return false;
            if (room > 0) {
                const size_t n = std::min(room, total - written);
                if (pa_stream_write(stream_, data + written, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                    return false;
                written += n;
                lastTaken = Clock::now();
                continue;
            }
            // The server takes more as it plays; one that takes nothing for this long is hung.
            if (!iterate(lastTaken + limit()))
                return false;
        }
        // A drain also starts a sound shorter than the prebuffer. (Asking for the start by
        // itself as well loses the sound's first quarter of a second on some sinks.)
        bool drained = false;
        pa_operation* drain = pa_stream_drain(
            stream_, [](pa_stream*, int, void* done) { *static_cast<bool*>(done) = true; },
            &drained);
        if (!drain)
            return false;
        // Everything buffered plays within the buffer's length.
        const auto deadline = Clock::now() + BufferLength + limit();
        const bool ok = waitUntil(
            [&] { return drained || pa_stream_get_state(stream_) != PA_STREAM_READY; }, deadline);
        pa_operation_cancel(drain);
        pa_operation_unref(drain);
        if (!ok || !drained)
            return false;
        playOut();
        return true;
    }

private:
    // A drained stream has handed its last samples to the sink, which plays them up to its
    // latency later: that long is waited for here.
    void playOut() {
        bool updated = false;
        pa_operation* o = pa_stream_update_timing_info(
            stream_, [](pa_stream*, int, void* done) { *static_cast<bool*>(done) = true; },
            &updated);
        if (!o)
            return;
        const bool ok =
            waitUntil([&] { return updated || pa_stream_get_state(stream_) != PA_STREAM_READY; },
                      Clock::now() + limit());
        pa_operation_cancel(o);
        pa_operation_unref(o);
        pa_usec_t latency = 0;
        int negative = 0;
        if (!ok || pa_stream_get_latency(stream_, &latency, &negative) < 0 || negative)
            return;
        const auto left =
            std::min<std::chrono::microseconds>(std::chrono::microseconds(latency), limit());
        waitUntil([] { return false; }, Clock::now() + left);
    }

    // The server asks for this much ahead: enough to ride out a busy machine. A cut-off sound
    // does not run on, because its stream is dropped with what it holds.
    static constexpr auto BufferLength = std::chrono::milliseconds(1000);

    bool connect() {
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "kovcall");
        // No server of our own is spawned: the session's server (or $PULSE_SERVER) plays.
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        waitUntil(
            [this] {
                const pa_context_state_t s = pa_context_get_state(context_);
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            Clock::now() + limit());
        connected_ = pa_context_get_state(context_) == PA_CONTEXT_READY;
        return connected_;
    }

public:
    // Whether the server took the connection, for the server's state.
    bool connected() const { return connected_; }
    bool check() { return connect(); }

private:
    bool openStream(const Pcm& pcm) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(pcm.rate), uint8_t(pcm.channels)};
        stream_ = pa_stream_new(context_, "call display", &format, nullptr);
        if (!stream_)
            return false;
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(
            std::chrono::duration_cast<std::chrono::microseconds>(BufferLength).count(), &format));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0)
            return false;
        waitUntil(
            [this] {
                const pa_stream_state_t s = pa_stream_get_state(stream_);
                return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
            },
            Clock::now() + limit());
        return pa_stream_get_state(stream_) == PA_STREAM_READY;
    }

    // One round of the main loop, waiting at most until deadline; false when the deadline has
    // passed, the sound is cut off or the loop fails.
    bool iterate(Clock::time_point deadline) {
        if (cancelled_())
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        return pa_mainloop_prepare(loop_, int(left.count())) >= 0 && pa_mainloop_poll(loop_) >= 0 &&
               pa_mainloop_dispatch(loop_) >= 0;
    }

    bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
        while (!done())
            if (!iterate(deadline))
                return false;
        return true;
    }

    pa_mainloop* loop_;
    std::function<bool()> cancelled_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool connected_ = false;
};

} // namespace

struct Sound::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> pending;
    std::atomic<quint64> current{0}; // the ticket that may play
    std::atomic<bool> quit{false};
    std::atomic<Sound::Server> server{Sound::Server::Unknown};
    bool checkRequested = false;
    bool announcing = false; // an announcement waits or plays
    pa_mainloop* loop = pa_mainloop_new();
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
        pa_mainloop_wakeup(loop);
        thread.join();
        pa_mainloop_free(loop);
    }

    quint64 submit(Job job) {
        const quint64 ticket = job.ticket;
        {
            std::lock_guard lock(mutex);
            if (job.kind == Job::Effect && announcing)
                return ticket;
            announcing = job.kind == Job::Announcement;
            current = ticket;
            // A replaced announcement still reports its end, so nobody waits for it forever.
            if (pending && pending->kind == Job::Announcement)
                announce(pending->ticket);
            pending = std::move(job);
        }
        wake.notify_all();
        // A sound waiting for the server gives up at once.
        pa_mainloop_wakeup(loop);
        return ticket;
    }

    void announce(quint64 t) {
        if (quit)
            return;
        QMetaObject::invokeMethod(
            owner, [o = owner, t] { emit o->finished(t); }, Qt::QueuedConnection);
    }

    void requestCheck() {
        {
            std::lock_guard lock(mutex);
            checkRequested = true;
        }
        wake.notify_all();
    }

    // What an attempt that was not cut off found of the server.
    void found(Sound::Server s) {
        if (quit || server.exchange(s) == s)
            return;
        QMetaObject::invokeMethod(
            owner, [o = owner, s] { emit o->serverChanged(s); }, Qt::QueuedConnection);
    }

    void check() {
        const auto cancelled = [this, t = current.load()] { return quit || current != t; };
        PulsePlayback probe(loop, cancelled);
        const bool reached = probe.check();
        if (!cancelled())
            found(reached ? Sound::Server::Reachable : Sound::Server::Unreachable);
    }

    void run() {
        // The stream of the last sound stays a while after it has played: the sink may still
        // hold its end, which dropping the stream would take back. The next sound drops it.
        std::unique_ptr<PulsePlayback> lingering;
        Clock::time_point lingerEnd;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                const auto ready = [this] { return quit || pending.has_value() || checkRequested; };
                if (!lingering)
                    wake.wait(lock, ready);
                else if (!wake.wait_until(lock, lingerEnd, ready)) {
                    lock.unlock();
                    lingering.reset();
                    continue;
                }
                if (quit)
                    return;
                // A check waits for the sounds asked for, and leaves the last one's end be.
                if (!pending) {
                    checkRequested = false;
                    lock.unlock();
                    check();
                    continue;
                }
                job = std::move(*pending);
                pending.reset();
            }
            lingering.reset();
            const auto cancelled = [this, t = job.ticket] { return quit || current != t; };
            std::optional<Pcm> pcm;
            if (job.kind == Job::Announcement)
                pcm = job.compose(cancelled);
            else if (job.kind == Job::Effect)
                pcm = decodeSound(readSoundFile(job.path).value_or(QByteArray()));
            if (pcm && pcm->frames() > 0 && !cancelled()) {
                auto playback = std::make_unique<PulsePlayback>(loop, cancelled);
                const bool played = playback->play(*pcm);
                if (played || !cancelled())
                    found(played                  ? Sound::Server::Reachable
                          : playback->connected() ? Sound::Server::Failing
                                                  : Sound::Server::Unreachable);
                if (played) {
                    lingering = std::move(playback);
                    lingerEnd = Clock::now() + limit();
                }
            }
            if (job.kind == Job::Announcement) {
                {
                    std::lock_guard lock(mutex);
                    if (current == job.ticket)
                        announcing = false;
                }
                announce(job.ticket);
            }
        }
    }
};

Sound& Sound::instance() {
    static Sound s;
    return s;
}

Sound::Sound() : worker_(new Worker(this)) {
    // The sound thread ends with the application, while what it uses is still there; a sound
    // that waits for a server gives up at once.
    qAddPostRoutine([] { instance().worker_.reset(); });
}

Sound::~Sound() = default;

quint64 Sound::playAnnouncement(Composer compose) {
    const Job job{nextTicket(), Job::Announcement, std::move(compose), {}};
    return worker_ ? worker_->submit(job) : job.ticket;
}

void Sound::playFileAsync(const QString& localPath) {
    if (worker_)
        worker_->submit(Job{nextTicket(), Job::Effect, {}, localPath});
}

void Sound::stop() {
    if (worker_)
        worker_->submit(Job{nextTicket(), Job::Silence, {}, {}});
}

bool Sound::announcing() const {
    if (!worker_)
        return false;
    std::lock_guard lock(worker_->mutex);
    return worker_->announcing;
}

Sound::Server Sound::server() const {
    return worker_ ? worker_->server.load() : Server::Unknown;
}

void Sound::checkServer() {
    if (worker_)
        worker_->requestCheck();
}

} // namespace platform
