// The costs of one recording and one lookup of an announcement:
// - WaveResImage from a resource library holding every id (opened for each recording, as the
//   display does) and from the folder store, against a plain read of the same bytes from a file;
// - SyllableFind, against a walk of the table comparing every normalised entry in turn.
#include "tests/platform/mingw_dll.h"
#include "voice/syllable_table.h"
#include "voice/wave_res.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
