// The costs of one recording and one lookup of an announcement:
// - WaveResImage from a resource library holding every id (opened for each recording, as the
//   display does) and from the folder store, against a plain read of the same bytes from a file;
// - SyllableFind, against a walk of the table comparing every normalised entry in turn;
// - composing the timeline of a call (reading the chime and the recordings, decoding,
//   converting 22,050 Hz mono to the timeline's format, laying out), against the length of the
//   announcement it gives: the counter cost_per_length is the share of the announcement's own
//   time that composing it takes.
#include "tests/platform/mingw_dll.h"
#include "voice/announcer.h"
#include "voice/builder/voice_builder.h"
#include "voice/syllable_table.h"
#include "voice/timeline.h"
#include "voice/wave_res.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int ClipBytes = 16 * 1024; // about a syllable at 8 kHz, 16-bit

QByteArray clip(int id) {
    return QByteArray(ClipBytes, char(id));
}

struct Stores {
    QTemporaryDir dir;
    bool ok = false;
    Stores() {
        qputenv("KOVCALL_DRIVES", QFile::encodeName(dir.path()));
        WaveRes::SyllableTableLoad();
        QList<testenv::PeResourceItem> resources;
        QDir().mkpath(dir.path() + "/d/voice");
        for (int id = WaveRes::SyllableFirstId; id <= WaveRes::SyllableLastId; ++id) {
            resources.append({"WAVE", id, clip(id)});
            QFile f(dir.path() + QString("/d/voice/%1.wav").arg(id));
            if (f.open(QIODevice::WriteOnly))
                f.write(clip(id));
        }
        QString error;
        ok = testenv::buildResourceDll(dir.path() + "/c/kovcall.dll", testenv::PeKind::Pe32,
                                       resources, &error);
        if (!ok)
            std::fprintf(stderr, "no resource library: %s\n", qPrintable(error));
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

// Ids spread over the library, as the syllables of names are.
int idOf(int i) {
    return WaveRes::SyllableFirstId + (i * 7919) % 2517;
}

void BM_ImageFromLibrary(benchmark::State& state) {
    if (!stores().ok) {
        state.SkipWithError("no resource library");
        return;
    }
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WaveRes::WaveResImage(idOf(i++), "C:\\kovcall.dll"));
}
BENCHMARK(BM_ImageFromLibrary);

void BM_ImageFromFolderStore(benchmark::State& state) {
    stores();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WaveRes::WaveResImage(idOf(i++), "D:\\kovcall.dll"));
}
BENCHMARK(BM_ImageFromFolderStore);

void BM_ReferencePlainFileRead(benchmark::State& state) {
    const QString folder = stores().dir.path() + "/d/voice/";
    int i = 0;
    for (auto _ : state) {
        QFile f(folder + QString::number(idOf(i++)) + ".wav");
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
}
BENCHMARK(BM_ReferencePlainFileRead);

const QString Texts[] = {QString::fromUtf8("홍"), QString::fromUtf8("님"), QString::fromUtf8("힝"),
                         QString::fromUtf8("진료실1"), "A"};

void BM_SyllableFind(benchmark::State& state) {
    WaveRes::SyllableTableLoad();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WaveRes::SyllableFind(Texts[i++ % 5]));
}
BENCHMARK(BM_SyllableFind);

void BM_ReferenceTableWalk(benchmark::State& state) {
    WaveRes::SyllableTableLoad();
    int i = 0;
    for (auto _ : state) {
        const QString key = Texts[i++ % 5].trimmed().toUpper();
        int found = 0;
        for (int id = WaveRes::SyllableFirstId; id <= WaveRes::SyllableLastId && !found; ++id)
            if (WaveRes::SyllableTable[size_t(id)].trimmed().toUpper() == key)
                found = id;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ReferenceTableWalk);

// Calls of names of one to five syllables to room 2 of two rooms, at normal speed, from a folder
// store of 22,050 Hz mono recordings of 300 ms and a chime of 1.2 s, as kovcall-voices writes.
void BM_ComposeAnnouncement(benchmark::State& state) {
    static QTemporaryDir dir;
    const QString folder = dir.path() + "/voice/";
    const QString chime = dir.path() + "/call.wav";
    if (!QFile::exists(chime)) {
        QDir().mkpath(folder);
        WaveRes::SyllableTableLoad();
        for (int id = WaveRes::SyllableFirstId; id <= WaveRes::SyllableLastId; ++id)
            voices::writeWhole(folder + QString("%1.wav").arg(id),
                               voices::waveImage(voices::tone(300 + id % 700, 300, 22050)));
        voices::writeChime(chime, true);
    }
    voice::CallVoiceSettings settings;
    settings.voiceOn = true;
    settings.severalRooms = true;
    settings.callRoomName = QString::fromUtf8("진료실1");
    const QString name = QString::fromUtf8("홍길동수민").left(int(state.range(0)));
    const voice::SoundList list = voice::CallVoiceCompose(name, "2", settings);
    std::vector<voice::TimelineStep> steps;
    for (int i = 1; i <= voice::SoundListLast && list.SoundIds[size_t(i)]; ++i)
        steps.push_back({list.SoundIds[size_t(i)], list.SoundGaps[size_t(i)], i == 1});

    const auto never = [] { return false; };
    double composing = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        const auto pieces = voice::TimelineLoad(steps, chime, dir.path() + "/kovcall.dll", never);
        const voice::Timeline t = voice::TimelineCompose(*pieces);
        composing += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        frames = t.pcm.frames();
        benchmark::DoNotOptimize(t.pcm.samples.data());
    }
    const double length = double(frames) / voice::TimelineRate;
    state.counters["announcement_s"] = length;
    state.counters["cost_per_length"] = composing / double(state.iterations()) / length;
}
BENCHMARK(BM_ComposeAnnouncement)->DenseRange(1, 5, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
