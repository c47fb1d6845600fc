// IniRead of one key in a settings file as large as the settings dialog writes, against a plain
// read of the same file's bytes.
#include "config/kovcall.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds the settings file once for the whole run, in a temporary directory that lives as long as
// the fixture.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture() {
        // KOVCALL_DRIVES is set to the temporary directory before the file is written or IniPath
        // is set; the file goes in that directory's c/dudaruvar folder, the same folder names
        // IniPath gives.
        qputenv("KOVCALL_DRIVES", QFile::encodeName(dir.path()));
        QDir().mkpath(dir.path() + "/c/dudaruvar");
        file = dir.path() + "/c/dudaruvar/KovCall.ini";
        // Every section the dialog writes, with its indexed keys, about 3 KB in all.
        QString text;
        const char* sections[] = {"FormSet",
                                  "종료시프로그램위치값설정",
                                  "실행할프로그램설정",
                                  "안내멘트설정",
                                  "전환시간설정",
                                  "진료실설정",
                                  "진료과설정",
                                  "담당의사명설정",
                                  "보여질진료실명칭설정",
                                  "보여질대기자명칭설정",
                                  "음성호출설정",
                                  "소리파일설정",
                                  "환자리스트설정",
                                  "호출화면보일부분설정",
                                  "템플릿설정",
                                  "예약환자보일설정",
                                  "호출패널만보일설정",
                                  "보류환자보일설정",
                                  "대기환자표시",
                                  "로고설정",
                                  "폰트설정",
                                  "화면고정여부설정",
                                  "병원명칭설정"};
        for (const char* s : sections) {
            text += QString("[%1]\r\n").arg(QString::fromUtf8(s));
            // Nine keys per section, numbered 0 to 8, each value carrying its own index.
            for (int i = 0; i <= 8; ++i)
                text += QString::fromUtf8("항목%1=값%1\r\n").arg(i);
        }
        text += QString::fromUtf8("[대기환자표시]\r\n접수시간=1\r\n");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        // The text is written as CP949 bytes, not UTF-8.
        f.write(platform::toCp949(text));
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    }
};

Fixture& fixture() {
    // A function-local static, so the file is made on the first call and both benchmarks share it;
    // BM_IniReadOneKey calls fixture only for this.
    static Fixture f;
    return f;
}

void BM_PlainReadOfTheFile(benchmark::State& state) {
    const QString path = fixture().file;
    // Each iteration opens and reads the whole file anew; this is the baseline IniRead is compared
    // against.
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
}
BENCHMARK(BM_PlainReadOfTheFile);

void BM_IniReadOneKey(benchmark::State& state) {
    fixture();
    const QString section = QString::fromUtf8("병원명칭설정");
    // The last key of the last listed section, which lies near the end of the file.
    const QString key = QString::fromUtf8("항목8");
    for (auto _ : state)
        benchmark::DoNotOptimize(KovCall::IniRead(section, key, ""));
}
BENCHMARK(BM_IniReadOneKey);

} // namespace

BENCHMARK_MAIN();
