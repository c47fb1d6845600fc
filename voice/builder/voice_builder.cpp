/*
 * Synthesizes the voice library's recordings into a folder of <id>.wav files and draws a two-note
 * call chime. buildVoiceFolder writes the chime under DingdongId first. It then walks
 * spokenEntries in order, skipping ids outside the filter and files already present. Speaker
 * speaks each remaining entry, trimmed cuts its silence, and the result is written whole through
 * waveImage and writeWhole. Speaker receives espeak-ng's samples through the file-level collecting
 * pointer, which points at an output vector only during speak, so only one synthesis can run at a
 * time.
 */
#include "voice/builder/voice_builder.h"

#include "platform/pcm.h"
#include "voice/syllable_table.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voices {

namespace {

constexpr int DingdongId = 2598;

qint16 sample(double v) {
    // Rounds and clamps to ±32767, so 1.0 and -1.0 map symmetrically and an overshoot such as 1.2
    // saturates instead of wrapping.
    return qint16(std::clamp(std::lround(v * 32767.0), -32767L, 32767L));
}

// espeak-ng hands its samples to a plain callback; this is where they go while one text speaks.
std::vector<qint16>* collecting = nullptr;

// espeak-ng's synthesis callback, where returning 0 lets synthesis continue. Samples arriving
// while collecting is null are dropped.
int collect(short* wav, int count, espeak_EVENT*) {
    if (collecting && wav && count > 0)
        collecting->insert(collecting->end(), wav, wav + count);
    return 0;
}

} // namespace

QByteArray waveImage(const Samples& samples) {
    return platform::waveImage(platform::Pcm{samples.rate, 1, samples.data});
}

Samples tone(double hertz, int milliseconds, int rate, double amplitude) {
    Samples s;
    s.rate = rate;
    // qint64 keeps milliseconds × rate from overflowing: 500 ms at 22050 Hz gives 11025 samples.
    const int n = int(qint64(milliseconds) * rate / 1000);
    // Each fade lasts 3 ms and at least one sample: 66 samples at 22050 Hz.
    const int fade = std::max(1, rate * 3 / 1000);
    s.data.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // edge rises from 0 over the first fade samples and falls to 0 at the last sample; it is 1
        // in between.
        const double edge = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
        s.data[size_t(i)] =
            sample(amplitude * edge * std::sin(2 * std::numbers::pi * hertz * i / rate));
    }
    return s;
}

Samples chime(int rate) {
    // Two struck notes, E5 then C5, each fading away like a bell.
    struct Note {
        double hertz, startSeconds;
    };
    const Note notes[] = {{659.25, 0.0}, {523.25, 0.45}};
    const double length = 1.2;
    Samples s;
    s.rate = rate;
    // The chime lasts 1.2 s, which is 26460 samples at 22050 Hz.
    s.data.resize(size_t(length * rate));
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const Note& note : notes) {
            const double u = t - note.startSeconds;
            if (u < 0)
                continue;
            const double attack = std::min(1.0, u / 0.005);
            // At e^(-4u), a note falls to about 2% of its strike after one second.
            const double decay = std::exp(-u * 4.0);
            const double w = 2 * std::numbers::pi * note.hertz * u;
            v += attack * decay * (std::sin(w) + 0.25 * std::sin(2 * w));
        }
        const double tail = std::min(1.0, (length - t) / 0.05); // no click at the end
        s.data[i] = sample(0.3 * v * tail);
    }
    return s;
}

Samples trimmed(const Samples& samples) {
    const auto& d = samples.data;
    int peak = 0;
    for (qint16 v : d)
        peak = std::max(peak, std::abs(int(v)));
    if (peak == 0)
        return {{}, samples.rate};
    // The threshold is a thirtieth of the peak but never below 64: a peak of 30000 gives 1000, and
    // a peak of 900 gives 64.
    const int threshold = std::max(64, peak / 30);
    auto loud = [threshold](qint16 v) { return std::abs(int(v)) >= threshold; };
    const auto first = std::find_if(d.begin(), d.end(), loud) - d.begin();
    // last is the index one past the last loud sample.
    const auto last = d.rend() - std::find_if(d.rbegin(), d.rend(), loud);
    // 10 ms is kept before the sound and 20 ms after it: 220 and 441 samples at 22050 Hz.
    const auto keepBefore = qint64(samples.rate) * 10 / 1000;
    const auto keepAfter = qint64(samples.rate) * 20 / 1000;
    const auto from = std::max<qint64>(0, first - keepBefore);
    const auto to = std::min<qint64>(qint64(d.size()), last + keepAfter);
    return {std::vector<qint16>(d.begin() + from, d.begin() + to), samples.rate};
}

QList<Entry> spokenEntries() {
    WaveRes::SyllableTableLoad();
    QList<Entry> out;
    // Ids from SyllableFirstId to 2449 and from 2608 to SyllableLastId take the syllable table's
    // text. Ids 2450 to 2599 are left out, and 2600 to 2607 get the digit words.
    for (int id = WaveRes::SyllableFirstId; id <= 2449; ++id)
        out.append({id, WaveRes::SyllableTable[size_t(id)]});
    const char* const digits[] = {"영", "일", "이", "삼", "사", "오", "육", "칠"};
    for (int d = 0; d <= 7; ++d)
        out.append({2600 + d, QString::fromUtf8(digits[d])});
    for (int id = 2608; id <= WaveRes::SyllableLastId; ++id)
        out.append({id, WaveRes::SyllableTable[size_t(id)]});
    return out;
}

Speaker::Speaker() {
    // Synchronous output delivers the samples to the callback inside espeak_Synth. DONT_EXIT makes
    // a failed start return an error instead of ending the process. The return value is the sample
    // rate.
    rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate_ <= 0) {
        error_ = QStringLiteral("espeak-ng could not start (is espeak-ng-data installed?)");
        return;
    }
    if (espeak_SetVoiceByName("ko") != EE_OK) {
        error_ = QStringLiteral("espeak-ng has no Korean voice \"ko\"");
        return;
    }
    espeak_SetSynthCallback(collect);
    ok_ = true;
}

Speaker::~Speaker() {
    // espeak_Terminate runs whenever initialization succeeded, even if the Korean voice was then
    // missing.
    if (rate_ > 0)
        espeak_Terminate();
}

Samples Speaker::speak(const QString& text) {
    Samples s;
    s.rate = rate_;
    // A Speaker that failed to start returns empty samples, which buildVoiceFolder counts as a
    // failure.
    if (!ok_)
        return s;
    const QByteArray utf8 = text.toUtf8();
    collecting = &s.data;
    // The size passed includes the terminating zero.
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                 nullptr, nullptr);
    espeak_Synchronize();
    // Cleared so that the callback never writes into s after it is returned.
    collecting = nullptr;
    return s;
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // commit replaces the target only when every write went through; otherwise an existing file
    // stays as it was.
    return file.commit();
}

bool writeChime(const QString& path, bool overwrite) {
    // Without overwrite, an existing file counts as success.
    if (!overwrite && QFileInfo(path).isFile())
        return true;
    QDir().mkpath(QFileInfo(path).path());
    return writeWhole(path, waveImage(chime()));
}

BuildResult buildVoiceFolder(const QString& folder, const QList<int>& ids, bool overwrite,
                             Speaker& speaker, const std::atomic<bool>* stop) {
    BuildResult result;
    QDir().mkpath(folder);
    // An empty ids list selects every entry.
    auto wanted = [&ids](int id) { return ids.isEmpty() || ids.contains(id); };
    auto fileOf = [&folder](int id) { return folder + '/' + QString::number(id) + ".wav"; };

    // The existence test is made here so the file can be counted as kept, which is why writeChime
    // is then called with overwrite true.
    if (wanted(DingdongId)) {
        const bool there = QFileInfo(fileOf(DingdongId)).isFile();
        if (there && !overwrite)
            ++result.kept;
        else if (writeChime(fileOf(DingdongId), true))
            ++result.written;
        else
            result.failed << fileOf(DingdongId);
    }
    for (const Entry& e : spokenEntries()) {
        // stop is checked before each entry, so the entry under way always finishes, and
        // result.stopped tells the caller that the walk was cut short.
        if (stop && stop->load()) {
            result.stopped = true;
            break;
        }
        if (!wanted(e.id))
            continue;
        const QString path = fileOf(e.id);
        if (!overwrite && QFileInfo(path).isFile()) {
            ++result.kept;
            continue;
        }
        const Samples spoken = trimmed(speaker.speak(e.speech));
        // An entry that speaks to no samples counts as failed and is named by its path and its
        // text.
        if (spoken.data.empty() || !writeWhole(path, waveImage(spoken)))
            result.failed << QString("%1 (%2)").arg(path, e.speech);
        else
            ++result.written;
    }
    return result;
}

} // namespace voices
