// Loading the settings: the display's settings from one read of a settings file as the settings
// dialog writes it (every key), and the dialog's values from the same file.
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "settings_dialog/kovcall_set.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every key of the table, about 3 KB in the Korean code page.
const char* const FullFile = "[진료실설정]\r\n"
                             "진료실명칭변경=1\r\n"
                             "진료실명칭설정0=True\r\n"
                             "진료실명칭설정1=False\r\n"
                             "진료실0=0\r\n"
                             "진료실1=1\r\n"
                             "진료실2=1\r\n"
                             "진료실3=0\r\n"
                             "진료실4=0\r\n"
                             "진료실5=0\r\n"
                             "진료실6=0\r\n"
                             "진료실7=0\r\n"
                             "진료실8=0\r\n"
                             "진료실명칭0=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭1=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭2=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭3=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭4=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭5=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭6=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭7=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭8=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "진료실명칭호출실0=5\r\n"
                             "진료실명칭호출실1=5\r\n"
                             "진료실명칭호출실2=5\r\n"
                             "진료실명칭호출실3=5\r\n"
                             "진료실명칭호출실4=5\r\n"
                             "진료실명칭호출실5=5\r\n"
                             "진료실명칭호출실6=5\r\n"
                             "진료실명칭호출실7=5\r\n"
                             "진료실명칭호출실8=5\r\n"
                             "[진료과설정]\r\n"
                             "진료과0=5\r\n"
                             "진료과1=5\r\n"
                             "진료과2=5\r\n"
                             "진료과3=5\r\n"
                             "진료과4=5\r\n"
                             "진료과5=5\r\n"
                             "진료과6=5\r\n"
                             "진료과7=5\r\n"
                             "진료과8=5\r\n"
                             "[담당의사명설정]\r\n"
                             "담당의사0=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사1=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사2=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사3=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사4=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사5=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사6=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사7=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "담당의사8=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "[화면고정여부설정]\r\n"
                             "화면고정여부=1\r\n"
                             "[폰트설정]\r\n"
                             "수동설정=1\r\n"
                             "폰트=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "[환자리스트설정]\r\n"
                             "글자크기=30\r\n"
                             "[병원명칭설정]\r\n"
                             "병원명칭=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "보이기=True\r\n"
                             "글자크기=30\r\n"
                             "글자색=&H8000&\r\n"
                             "[보여질진료실명칭설정]\r\n"
                             "진료실명0=True\r\n"
                             "진료실명1=False\r\n"
                             "진료실명2=False\r\n"
                             "[보여질대기자명칭설정]\r\n"
                             "보여질대기자명칭0=True\r\n"
                             "보여질대기자명칭1=False\r\n"
                             "보여질대기자명칭2=False\r\n"
                             "[안내멘트설정]\r\n"
                             "안내멘트=어서 오세요. 대기 순서대로 모십니다\r\n"
                             "흐르는속도=30\r\n"
                             "[음성호출설정]\r\n"
                             "음성호출사용여부0=True\r\n"
                             "음성호출사용여부1=False\r\n"
                             "음성호출실=5\r\n"
                             "음성파일경로=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "음성호출시간=30\r\n"
                             "[소리파일설정]\r\n"
                             "시작=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "호출=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "수신=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "[전환시간설정]\r\n"
                             "화면대기=30\r\n"
                             "배경전환=30\r\n"
                             "[예약환자보일설정]\r\n"
                             "따로보이기=1\r\n"
                             "[실행할프로그램설정]\r\n"
                             "프로그램=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "[호출화면보일부분설정]\r\n"
                             "호출화면보일부분0=True\r\n"
                             "호출화면보일부분1=False\r\n"
                             "호출화면보일부분2=False\r\n"
                             "[템플릿설정]\r\n"
                             "템플릿번호=30\r\n"
                             "[호출패널만보일설정]\r\n"
                             "사용여부=1\r\n"
                             "[로고설정]\r\n"
                             "로고사용=1\r\n"
                             "로고위치=C:\\DudAruvAR\\wave\\call.wav\r\n"
                             "[보류환자보일설정]\r\n"
                             "사용여부=1\r\n"
                             "글자색=&H8000&\r\n"
                             "[종료시프로그램위치값설정]\r\n"
                             "종료시마다저장여부0=True\r\n"
                             "종료시마다저장여부1=False\r\n"
                             "[FormSet]\r\n"
                             "Left=30\r\n"
                             "Top=30\r\n"
                             "sw=0\r\n"
                             "[대기환자표시]\r\n"
                             "접수시간=1\r\n"
                             "[화면크기설정]\r\n"
                             "화면맞춤=1\r\n"
                             "[개인정보보호설정]\r\n"
                             "이름가림=1\r\n"
                             "[대기정보설정]\r\n"
                             "표시=1\r\n";

// Builds a temporary drive tree holding one KovCall.ini with every key of FullFile, and points the
// settings code at it; both benchmarks read this same file.
struct Fixture {
    // Root of the drive tree; the folder lives as long as the fixture, which stays alive until the
    // process ends because only a static instance is made.
    QTemporaryDir dir;
    Fixture() {
        // Every drive path is resolved under this folder, so the file written at c/dudaruvar below
        // matches the Windows-style path later given to IniPath.
        qputenv("KOVCALL_DRIVES", QFile::encodeName(dir.path()));
        // The folder must exist first, since opening a file for writing in a missing folder fails.
        QDir().mkpath(dir.path() + "/c/dudaruvar");
        // The file is closed and its bytes flushed when f goes out of scope at the end of the
        // constructor, before any benchmark reads it.
        QFile f(dir.path() + "/c/dudaruvar/KovCall.ini");
        // The result of open is not checked; if it fails, the write writes nothing and the
        // benchmarks load from a missing file.
        f.open(QIODevice::WriteOnly);
        // The UTF-8 literal is converted to the Korean code page, so the loaders decode the same
        // bytes the display would meet on disk.
        f.write(platform::toCp949(QString::fromUtf8(FullFile)));
        // Set after the file is written and before any load runs, so every read in both benchmarks
        // goes to this one file.
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    }
};

// Both benchmarks call this before their timed loops, so setting up the files is never part of a
// measured time.
void fixture() {
    // A function-local static is built on the first call only, so the environment variable, the
    // file and IniPath are set once for the whole run.
    static Fixture f;
}

// Times one complete load of the display's settings, including the file read and decoding, per
// iteration.
void BM_LoadSettings(benchmark::State& state) {
    fixture();
    // Each iteration calls load again, so nothing read earlier is reused between iterations.
    for (auto _ : state)
        benchmark::DoNotOptimize(config::Settings::load());
}
// No arguments or iteration counts are given, so the library picks how many iterations to run.
BENCHMARK(BM_LoadSettings);

// Times filling the dialog's values from the same file, so its cost can be set beside
// BM_LoadSettings as a ratio.
void BM_LoadDialogValues(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        // A fresh value set in each iteration makes every load start from default values; building
        // it is counted in the time.
        KovCallSet::CallSetValues v;
        // Fills v in place; v is then passed to DoNotOptimize so the compiler cannot drop the load
        // as unused.
        KovCallSet::CallSetLoad(v);
        benchmark::DoNotOptimize(v);
    }
}
// Registered like BM_LoadSettings, with library-chosen iteration counts, so the two timings are
// taken the same way.
BENCHMARK(BM_LoadDialogValues);

} // namespace

// Supplies main, which parses the benchmark library's command-line flags and runs both benchmarks
// in the order they were registered.
BENCHMARK_MAIN();
