#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// Real sound for the tests: a PulseAudio server of the test's own with a null sink, whose
// monitor is recorded with parec and cut into the tones that were heard.
namespace soundlab {

// Starts "pulseaudio" with a null sink and points this process at it (PULSE_SERVER) for its
// lifetime; each test has its own, so tests running side by side never hear each other.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    // Ends the server, as a crash or a restart of the sound service does.
    void stop();
    // Starts it again on the same socket; false (with error()) when it does not answer.
    bool start();
    // Holds the server where it is (it keeps its connections but answers nothing), and lets it
    // go on again.
    void freeze();
    void thaw();

private:
    QTemporaryDir dir_;
    QProcess server_;
    QByteArray previous_;
    bool hadPrevious_ = false;
    bool ok_ = false;
    QString error_;
};

constexpr int RecordRate = 8000;

// Records the null sink's monitor, mono 16-bit at RecordRate, from start() to stop(). parec
// asks for no particular latency, as an ordinary recorder does: the server then keeps the
// default buffers of a real sound card, and hands the samples over in pieces of up to two
// seconds. Times are measured in samples of the recording, never by the clock.
class Recorder {
public:
    ~Recorder();
    // Returns once samples flow, so nothing played afterwards is missed.
    bool start();
    // Waits until the samples of everything played before the call have come, then ends.
    std::vector<qint16> stop();

private:
    QProcess parec_;
    QByteArray data_;
    QElapsedTimer sinceFirst_; // from the first samples that came
    qint64 firstBytes_ = 0;
};

// A sound server that accepts connections and never answers: a listening Unix socket whose
// connections are taken and left alone.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    QString path() const { return path_; }
    // Takes the connections that came; how many are open (the client has not given up).
    int openConnections();

private:
    QTemporaryDir dir_;
    QString path_;
    int listener_ = -1;
    QList<int> connections_;
};

// One stretch of sound in a recording.
struct Segment {
    double startMs = 0;
    double endMs = 0;
    double hertz = 0; // of the tone, from its zero crossings
    double lengthMs() const { return endMs - startMs; }
};

// The stretches of sound, split at silences of at least 3 ms and where one of the tones of
// hertzList gives way to another without a silence (a sound cut off by the next).
QList<Segment> segments(const std::vector<qint16>& samples, const QList<double>& hertzList);

// The index of the tone in hertzList nearest to hertz, or -1 when none is within 40 Hz.
int toneIndex(double hertz, const QList<double>& hertzList);

} // namespace soundlab
