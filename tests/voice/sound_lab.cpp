/*
 * Test helpers for playing and hearing sound. PulseServer runs a private pulseaudio with a null
 * sink in a temporary directory, points PULSE_SERVER at it while it lives, and can freeze it with
 * signals. Recorder captures that sink's monitor through parec as raw 16-bit mono at RecordRate.
 * segments() cuts a recording into loud runs by the millisecond and names each part's tone by zero
 * crossings, using toneIndex against a list of frequencies. SilentServer accepts Unix-socket
 * connections and never answers, and counts how many of them the client still holds open.
 */
#include "tests/voice/sound_lab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <cstring>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace soundlab {

// Saves whether PULSE_SERVER was set, as well as its value, because start() overwrites it and the
// destructor must restore an unset variable as unset. The result of start() is kept in ok_ and
// error_.
PulseServer::PulseServer()
    : previous_(qgetenv("PULSE_SERVER")), hadPrevious_(qEnvironmentVariableIsSet("PULSE_SERVER")) {
    start();
}

bool PulseServer::start() {
    // Reset first, so a failed restart does not keep reporting an earlier success.
    ok_ = false;
    const QString dir = dir_.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the daemon's runtime and config files inside the temporary directory rather than the
    // user's.
    env.insert("HOME", dir);
    env.insert("XDG_RUNTIME_DIR", dir);
    env.insert("XDG_CONFIG_HOME", dir);
    server_.setProcessEnvironment(env);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setStandardOutputFile(dir + "/log");
    // Opens a native socket with anonymous auth at dir/native and a null sink named kovcall_null.
    // Recorder reads that sink's monitor.
    server_.start(
        "pulseaudio",
        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
         "--load=module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1",
         "--load=module-null-sink sink_name=kovcall_null rate=44100", "--load=module-always-sink"});
    if (!server_.waitForStarted(10000)) {
        error_ = "pulseaudio did not start: " + server_.errorString();
        return false;
    }
    // Set only after the process has started, so that pactl and later clients in this process and
    // its children reach this server.
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(dir) + "/native");
    // Ready once a client gets an answer.
    const QDeadlineTimer deadline(10000);
    // Retries pactl info every 50 ms until one succeeds, ten seconds pass, or the daemon exits.
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        QProcess probe;
        probe.start("pactl", {"info"});
        if (probe.waitForFinished(5000) && probe.exitCode() == 0) {
            ok_ = true;
            return true;
        }
        QThread::msleep(50);
    }
    // On failure, error_ gets the last 2000 bytes of the merged log.
    QFile log(dir + "/log");
    log.open(QIODevice::ReadOnly);
    error_ = "pulseaudio did not answer: " + QString::fromLocal8Bit(log.readAll().right(2000));
    return false;
}

void PulseServer::stop() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

// A stopped server keeps its socket open but answers nothing, so clients hang until thaw().
void PulseServer::freeze() {
    ::kill(pid_t(server_.processId()), SIGSTOP);
}

void PulseServer::thaw() {
    ::kill(pid_t(server_.processId()), SIGCONT);
}

PulseServer::~PulseServer() {
    // Thaws first: a stopped process only acts on SIGTERM after SIGCONT, so without this stop()
    // would wait five seconds and then fall back to kill.
    thaw();
    stop();
    if (hadPrevious_)
        qputenv("PULSE_SERVER", previous_);
    else
        qunsetenv("PULSE_SERVER");
}

Recorder::~Recorder() {
    if (parec_.state() != QProcess::NotRunning)
        stop();
}

// Waits for the first bytes before starting the clock, so that the time counted in stop() covers
// only audio the server is already delivering.
bool Recorder::start() {
    QObject::connect(&parec_, &QProcess::readyReadStandardOutput,
                     [this] { data_ += parec_.readAllStandardOutput(); });
    parec_.start("parec", {"--device=kovcall_null.monitor", "--raw", "--format=s16le",
                           "--rate=" + QString::number(RecordRate), "--channels=1"});
    if (!parec_.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (data_.isEmpty() && !deadline.hasExpired() && parec_.state() == QProcess::Running) {
        parec_.waitForReadyRead(100);
        data_ += parec_.readAllStandardOutput();
    }
    sinceFirst_.start();
    firstBytes_ = data_.size();
    return !data_.isEmpty();
}

std::vector<qint16> Recorder::stop() {
    // The server hands over what the sink played up to now within its buffer's time.
    const qint64 wanted = firstBytes_ + sinceFirst_.elapsed() * RecordRate / 1000 * 2;
    const QDeadlineTimer deadline(10000);
    while (data_.size() < wanted && !deadline.hasExpired() && parec_.state() == QProcess::Running) {
        parec_.waitForReadyRead(100);
        data_ += parec_.readAllStandardOutput();
    }
    parec_.terminate();
    if (!parec_.waitForFinished(5000)) {
        parec_.kill();
        parec_.waitForFinished(5000);
    }
    // Picks up output written between the last read and the process ending.
    data_ += parec_.readAllStandardOutput();
    // An odd trailing byte is dropped by the division by 2.
    std::vector<qint16> samples(size_t(data_.size() / 2));
    memcpy(samples.data(), data_.constData(), samples.size() * 2);
    return samples;
}

namespace {

double zeroCrossingHertz(const std::vector<qint16>& samples, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    const double seconds = double(to - from) / RecordRate;
    return seconds > 0 ? crossings / (2 * seconds) : 0;
}

} // namespace

QList<Segment> segments(const std::vector<qint16>& samples, const QList<double>& hertzList) {
    // Loud or quiet by the millisecond: a millisecond holds enough of any tone used here.
    const size_t perMs = RecordRate / 1000;
    const int threshold = 1500;
    const size_t minGapMs = 3;
    const size_t blockMs = 20; // long enough to tell the tones apart by zero crossings
    // A millisecond counts as loud if any of its samples reaches the threshold. A trailing partial
    // millisecond is ignored.
    std::vector<bool> loud(samples.size() / perMs);
    for (size_t ms = 0; ms < loud.size(); ++ms)
        for (size_t i = 0; i < perMs && !loud[ms]; ++i)
            loud[ms] = std::abs(int(samples[ms * perMs + i])) >= threshold;

    QList<Segment> out;
    size_t ms = 0;
    while (ms < loud.size()) {
        if (!loud[ms]) {
            ++ms;
            continue;
        }
        size_t end = ms;
        size_t quiet = 0;
        // The run goes on through quiet spells shorter than minGapMs. end is one past the last
        // loud millisecond.
        for (size_t k = ms; k < loud.size() && quiet < minGapMs; ++k) {
            if (loud[k]) {
                end = k + 1;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        // Within the run, a new tone that holds for a whole block starts a new segment.
        QList<std::pair<size_t, int>> starts{{ms, -1}}; // start ms, tone index
        // Only whole 20 ms blocks inside the run are tested, so a run shorter than a block stays
        // one piece with an unmeasured start tone.
        for (size_t b = ms; b + blockMs <= end; b += blockMs) {
            const int tone =
                toneIndex(zeroCrossingHertz(samples, b * perMs, (b + blockMs) * perMs), hertzList);
            if (tone < 0)
                continue;
            if (starts.last().second < 0)
                starts.last().second = tone;
            else if (tone != starts.last().second)
                starts.append({b, tone});
        }
        QList<Segment> pieces;
        for (int i = 0; i < starts.size(); ++i) {
            const size_t from = starts[i].first;
            const size_t to = i + 1 < starts.size() ? starts[i + 1].first : end;
            // Measures only the middle half of the piece. For example, a piece from 100 to 180 ms
            // is measured from 120 to 160 ms.
            const size_t margin = (to - from) / 4;
            const Segment piece{
                double(from), double(to),
                zeroCrossingHertz(samples, (from + margin) * perMs, (to - margin) * perMs)};
            // A block at an edge can be mistaken for another tone; pieces that turn out to be
            // the same tone are one sound.
            if (!pieces.isEmpty() &&
                toneIndex(pieces.last().hertz, hertzList) == toneIndex(piece.hertz, hertzList)) {
                Segment& last = pieces.last();
                const size_t whole = size_t(last.startMs);
                const size_t wholeMargin = (to - whole) / 4;
                // The merged piece is measured again over its whole span, with that span's own
                // margins.
                last = {last.startMs, piece.endMs,
                        zeroCrossingHertz(samples, (whole + wholeMargin) * perMs,
                                          (to - wholeMargin) * perMs)};
            } else {
                pieces.append(piece);
            }
        }
        out += pieces;
        // Searching resumes after the run. The quiet milliseconds at its end are skipped by the
        // loop.
        ms = end;
    }
    // On a busy machine the sound server can drop a few milliseconds inside one recording; two
    // pieces of the same tone that close together are one sound. The tests never play one
    // tone twice in a row, so no two recordings are joined by this.
    QList<Segment> joined;
    for (const Segment& s : out) {
        // Pieces are joined when they are less than 10 ms apart and have the same tone index,
        // which includes two pieces that both match no tone (−1).
        if (!joined.isEmpty() && s.startMs - joined.last().endMs < 10 &&
            toneIndex(s.hertz, hertzList) == toneIndex(joined.last().hertz, hertzList))
            joined.last().endMs = s.endMs;
        else
            joined.append(s);
    }
    return joined;
}

SilentServer::SilentServer() : path_(dir_.path() + "/native") {
    // Non-blocking, so the accept4 loop in openConnections returns at once when nothing is
    // pending.
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path_);
    if (listener_ < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // If bind or listen fails, the socket is closed and listener_ becomes −1, which
    // openConnections treats as having nothing to accept.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0 ||
        listen(listener_, 16) < 0) {
        close(listener_);
        listener_ = -1;
    }
}

SilentServer::~SilentServer() {
    // Closing the accepted sockets is the only way a client ever sees this server end.
    for (int fd : connections_)
        close(fd);
    if (listener_ >= 0)
        close(listener_);
}

int SilentServer::openConnections() {
    // Accepts every pending connection and keeps it without reading or writing. The loop ends when
    // accept4 fails, as it does with none pending.
    for (int fd; listener_ >= 0 && (fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        connections_.append(fd);
    int open = 0;
    for (int fd : connections_) {
        // With a zero timeout, poll returns 0 only while the peer has neither closed nor hung up,
        // so only those connections count as open.
        pollfd p{fd, POLLRDHUP, 0};
        if (poll(&p, 1, 0) == 0)
            ++open;
    }
    return open;
}

// Returns the nearest listed frequency within 40 Hz, or −1 if there is none; on a tie the earlier
// index stays. For example, with {440, 880}, 455 gives 0 and 500 gives −1.
int toneIndex(double hertz, const QList<double>& hertzList) {
    int best = -1;
    for (int i = 0; i < hertzList.size(); ++i)
        if (std::abs(hertzList[i] - hertz) < 40 &&
            (best < 0 || std::abs(hertzList[i] - hertz) < std::abs(hertzList[best] - hertz)))
            best = i;
    return best;
}

} // namespace soundlab
