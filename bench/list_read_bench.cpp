// A full CallListRead of four rooms with reservations over a day list of 100,000 and of
// 1,000,000 rows (a year of a small and of a very busy clinic), each against one mdb-export of
// the same table, in the same run; and a read whose list database is missing (5001 failed
// opens). The ratio of each read to its mdb-export is the figure to look at.

#include "config/kovcall.h"
#include "jet/reader.h"
#include "jet/writer.h"
#include "tests/jet/clinic_fixture.h"
#include "waiting/call_list_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* drives;

// Day-list sizes: a year of a small clinic, and of a very busy one.
constexpr int SmallYear = 100000;
constexpr int BusyYear = 1000000;

// The clinic of year 2024 + k: year 2024 holds SmallYear rows, 2025 BusyYear rows.
int yearOf(int rows) {
    return rows == SmallYear ? 2024 : 2025;
}

QString listFile(int rows) {
    return drives->path() + QStringLiteral("/c/Kov/List%1.mdb").arg(yearOf(rows));
}

void makeDayList(int rows) {
    using jet::Value;
    jet::MdbWriter list;
    list.createTable("list", testclinic::ListColumns());
    const QDate first(yearOf(rows), 1, 1);
    for (int i = 0; i < rows; ++i)
        list.insert(
            "list",
            {Value::fromText(first.addDays(int(qint64(i) * 365 / rows)).toString("yyyyMMdd")),
             Value::fromText(QString::number(100000 + i)),
             Value::fromText(QString::fromUtf8("김민준")), Value::fromText("0"),
             Value::fromText("1"), Value::null(), Value::fromText(QString::number(i % 2)),
             Value::fromInteger(1 + i % 4), Value::fromDate(0.35 + (i % 300) / 1000.0),
             Value::fromInteger(1 + (i % 5 == 0))});
    list.save(listFile(rows));
}

void makeClinic() {
    drives = new QTemporaryDir;
    qputenv("KOVCALL_DRIVES", QFile::encodeName(drives->path()));
    const QString kov = drives->path() + "/c/Kov";
    QDir().mkpath(kov);
    using jet::ColumnType;
    using jet::Value;
    jet::MdbWriter setup;
    setup.createTable("setup", {{"code", ColumnType::Integer, 0}, {"nm", ColumnType::Text, 100}});
    setup.createIndex("setup", {"code", {"code"}, true});
    for (auto [c, v] : std::vector<std::pair<int, const char*>>{
             {27, "C:\\Kov\\Reserve"}, {28, "C:\\Kov\\List"}, {100, "YES"}, {325, "NO"}})
        setup.insert("setup", {Value::fromInteger(c), Value::fromText(v)});
    setup.save(kov + "/Setup.mdb");
    // Generated once for the whole run: the busy year takes a while to write.
    makeDayList(SmallYear);
    makeDayList(BusyYear);
    jet::MdbWriter reserve;
    reserve.createTable("reserve", testclinic::ReserveColumns());
    for (int year : {2024, 2025})
        for (int i = 0; i < 40; ++i)
            reserve.insert("reserve", {Value::fromText(QString("%10315").arg(year)),
                                       Value::fromInteger(1), Value::fromDate(0.4 + i / 100.0),
                                       Value::fromText("1"), Value::fromInteger(1 + i % 4),
                                       Value::fromText("R"), Value::fromText("x")});
    reserve.save(kov + "/Reserve.mdb");
}

waiting::ReadSettings fourRooms() {
    waiting::ReadSettings s;
    s.roomDigits = "1234";
    s.currentBox = config::CurrentBox::InConsultation;
    s.heldListed = true;
    return s;
}

// Both day lists, by the wall clock: the display waits for the helper, not for its own CPU.
void bothYears(benchmark::internal::Benchmark* b) {
    b->Arg(SmallYear)
        ->Arg(BusyYear)
        ->ArgName("rows")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2)
        ->UseRealTime();
}

void BM_MdbExportList(benchmark::State& state) {
    const QString file = listFile(int(state.range(0)));
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start("mdb-export", {file, "list"});
        p.waitForFinished(-1);
    }
}
BENCHMARK(BM_MdbExportList)->Apply(bothYears);

void BM_CallListReadFourRooms(benchmark::State& state) {
    const QDateTime now(QDate(yearOf(int(state.range(0))), 3, 15), QTime(10, 0));
    for (auto _ : state) {
        jet::HelperReader reader; // a read starts its own helper, as the display's do
        const auto r = waiting::CallListRead({}, fourRooms(), now, reader);
        if (r.errorMessage || r.tables[0].count() == 0 || r.tables[3].count() == 0)
            state.SkipWithError("the read failed");
    }
}
BENCHMARK(BM_CallListReadFourRooms)->Apply(bothYears);

void BM_CallListReadListMissing(benchmark::State& state) {
    const QDateTime now(QDate(2031, 3, 15), QTime(10, 0)); // no List2031.mdb
    for (auto _ : state) {
        jet::HelperReader reader;
        const auto r = waiting::CallListRead({}, fourRooms(), now, reader);
        if (!r.errorMessage)
            state.SkipWithError("the read should have failed");
    }
}
BENCHMARK(BM_CallListReadListMissing)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    makeClinic();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete drives;
    return 0;
}
