// The cost of the message path against the 100 ms pump tick: storing one datagram (queue and
// log), and MessageDispatch of an "Ins1" into a full 300-row table including its redraw by the
// main window's RoomListDraw. "pct_of_tick" is the time of one operation as a percentage of the
// tick (wall-clock time, as the tick is), measured in the same run. The status file's cost is
// the ratio of BM_TakeIns1IntoAFullTable/status:1 to status:0; that of the number waiting and
// the estimate on screen the ratio of BM_DispatchIns1WithWaitInfo/shown:1 to shown:0.
#include "app/main_window.h"
#include "app/status.h"
#include "app/wait_figures.h"
#include "config/kovcall.h"
#include "net/message_pump.h"
#include "net/message_reception.h"
#include "platform/codepage.h"
#include "screen/room_panels.h"
#include "screen/wait_info.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double TickSeconds = 0.1;

// Seconds per iteration divided by the tick, in percent.
benchmark::Counter percentOfTick() {
    return benchmark::Counter(TickSeconds / 100, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

QString timeText(int i) {
    return QString("%1").arg(80000 + i * 10, 6, 10, QChar('0'));
}

struct Clinic {
    QTemporaryDir dir;
    Clinic() {
        qputenv("KOVCALL_DRIVES", QFile::encodeName(dir.path()));
        QDir().mkpath(dir.path() + "/c/dudaruvar/logfiles");
        QFile ini(dir.path() + "/c/dudaruvar/KovCall.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(
            platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n")));
    }
};

Clinic& clinic() {
    static Clinic c;
    return c;
}

void BM_StoreOneDatagram(benchmark::State& state) {
    clinic();
    const bool logged = state.range(0) != 0;
    const QString folder = clinic().dir.path() + "/c/dudaruvar/logfiles";
    if (!logged)
        QDir(folder).removeRecursively();
    net::MessageReception reception(0);
    const QByteArray datagram =
        platform::toCp949(QString::fromUtf8("<1^Ins1^123^홍길동^1^2^093015^1>"));
    for (auto _ : state) {
        reception.Winsock1_DataArrival(datagram);
        if (reception.queued() > 10000) {
            state.PauseTiming();
            reception.clearQueue();
            state.ResumeTiming();
        }
    }
    QDir().mkpath(folder);
    state.counters["pct_of_tick"] = percentOfTick();
}
BENCHMARK(BM_StoreOneDatagram)->Arg(0)->Arg(1)->ArgName("logged")->UseRealTime();

// The main window loaded on a clinic with rooms 1 and 2, room 1's table full, names masked on
// the screen or shown whole.
struct Display {
    std::unique_ptr<app::MainWindow> frm;
    explicit Display(bool masked) {
        QFile ini(clinic().dir.path() + "/c/dudaruvar/KovCall.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(platform::toCp949(QString::fromUtf8("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"
                                                      "[개인정보보호설정]\r\n이름가림=%1\r\n")
                                        .arg(masked ? 1 : 0)));
        ini.close();
        frm = std::make_unique<app::MainWindow>(nullptr, 0);
        frm->load();
        for (QTimer* t : frm->findChildren<QTimer*>())
            t->stop();
        for (int i = 1; i <= 300; ++i)
            frm->waitingTables()[0].writeRow(i, waiting::Patient{QString::fromUtf8("환자%1").arg(i),
                                                                 QString::number(i), "1", "1",
                                                                 timeText(i), "1"});
    }
};

// An existing patient moves to another place in the full table: find, delete in every table,
// insert in time order, two redraws.
// One display at a time (a second main window on the same clinic would not load: one display per
// folder); the settings are read when it starts, as at a clinic.
Display& display(bool masked) {
    static std::unique_ptr<Display> shown;
    static bool shownMasked = false;
    if (!shown || shownMasked != masked) {
        shown.reset();
        shown = std::make_unique<Display>(masked);
        shownMasked = masked;
    }
    return *shown;
}

void dispatchIns1s(benchmark::State& state, Display& d) {
    net::MessageInterpreter* interpreter = d.frm->messageInterpreter();
    int i = 0;
    for (auto _ : state) {
        const int code = 1 + (i * 37) % 300;
        const QString message = QString::fromUtf8("<1^Ins1^%1^환자%1^1^1^%2^1>")
                                    .arg(code)
                                    .arg(timeText((i * 53) % 300));
        interpreter->MessageDispatch(message);
        ++i;
    }
    if (d.frm->waitingTables()[0].count() != 300)
        state.SkipWithError("the table did not stay full");
    state.counters["pct_of_tick"] = percentOfTick();
}

void BM_DispatchIns1IntoAFullTable(benchmark::State& state) {
    // Names masked on the screen or shown whole: the redraws mask every row they write.
    dispatchIns1s(state, display(state.range(0) != 0));
}
BENCHMARK(BM_DispatchIns1IntoAFullTable)->Arg(0)->Arg(1)->ArgName("masked")->UseRealTime();

// The same with the number waiting and the estimated wait shown ([대기정보설정] 표시=1) or
// not: each redraw then counts the room's table and works out its estimate from ten calls of
// the last half hour. Compare the two runs' times.
void BM_DispatchIns1WithWaitInfo(benchmark::State& state) {
    Display& d = display(false);
    static const app::MainWindow* paced = nullptr;
    if (paced != d.frm.get()) {
        const QDateTime now = QDateTime::currentDateTime();
        for (int k = 10; k >= 1; --k)
            d.frm->waitFigures()->callPace().recordCall(0, now.addSecs(-180 * k));
        paced = d.frm.get();
    }
    screen::WaitInfo* info = d.frm->waitInfo();
    info->setShown(state.range(0) != 0);
    info->arrange(*d.frm->roomPanels(), {1, 2});
    dispatchIns1s(state, d);
    if (info->isShown() && info->lblWait(1)->text() != QString::fromUtf8("대기 300명\n90분 이상"))
        state.SkipWithError("the number waiting and the estimate are not shown");
    info->setShown(false);
}
BENCHMARK(BM_DispatchIns1WithWaitInfo)->Arg(0)->Arg(1)->ArgName("shown")->UseRealTime();

// One message as the pump hands it on in a tick of its own (the end of a tick draws what the
// message changed), with and without the status file kept: the display's own status (last
// message, panels) follows every tick and the file is replaced at most once a second. Events
// are processed after each message in both runs, so the writer's timer fires when due; compare
// the two runs' times.
void BM_TakeIns1IntoAFullTable(benchmark::State& state) {
    Display& d = display(false);
    QTemporaryDir stateDir;
    std::unique_ptr<app::StatusWriter> writer;
    if (state.range(0) != 0)
        writer = std::make_unique<app::StatusWriter>(d.frm->status(),
                                                     stateDir.filePath("kovcall/status.json"));
    net::MessagePump* pump = d.frm->messagePump();
    int i = 0;
    for (auto _ : state) {
        const int code = 1 + (i * 37) % 300;
        emit pump->messageTaken(QString::fromUtf8("<1^Ins1^%1^환자%1^1^1^%2^1>")
                                    .arg(code)
                                    .arg(timeText((i * 53) % 300)));
        emit pump->tickDone();
        QCoreApplication::processEvents();
        ++i;
    }
    if (writer)
        state.counters["file_writes"] = writer->writes();
    state.counters["pct_of_tick"] = percentOfTick();
}
BENCHMARK(BM_TakeIns1IntoAFullTable)->Arg(0)->Arg(1)->ArgName("status")->UseRealTime();

// A burst as one pump tick hands it on: a thousand messages of the full table's patients, then
// the tick's end, which draws the changed panel once. "messages_per_s" is messages applied per
// second of the screen thread's time; compare with the inverse of BM_TakeIns1IntoAFullTable,
// a message in a tick of its own.
void BM_TickOfAThousandIns1(benchmark::State& state) {
    net::MessagePump* pump = display(false).frm->messagePump();
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k, ++i) {
            const int code = 1 + (i * 37) % 300;
            emit pump->messageTaken(QString::fromUtf8("<1^Ins1^%1^환자%1^1^1^%2^1>")
                                        .arg(code)
                                        .arg(timeText((i * 53) % 300)));
        }
        emit pump->tickDone();
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TickOfAThousandIns1)->UseRealTime();

// One replacement of the status file of a display with two rooms, a message, a read and a
// call, against the second that passes at least between two of them.
void fillStatus(app::Status& status) {
    const QDateTime now = QDateTime::currentDateTime();
    status.setScreen("12", 1);
    status.setPanels({{1, QString::fromUtf8("1진료실"), 11, 4, 3.5, 15},
                      {2, QString::fromUtf8("2진료실"), 11, 4, {}, {}}});
    status.setLastRead(now, 420, {});
    status.setLastCall(now, QString::fromUtf8("홍길동"), "1");
    status.setLastMessage(now, QString::fromUtf8("<1^Ins1^17^환자17^1^1^093015^1>"));
}

void BM_ReplaceStatusFile(benchmark::State& state) {
    QTemporaryDir stateDir;
    app::Status status;
    fillStatus(status);
    const QDateTime now = QDateTime::currentDateTime();
    app::StatusWriter writer(status, stateDir.filePath("kovcall/status.json"));
    int i = 0;
    for (auto _ : state) {
        status.setLastMessage(now, QString::fromUtf8("<1^Ins1^%1^환자%1^1^1^093015^1>").arg(i++));
        writer.flush();
    }
    state.counters["pct_of_second"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceStatusFile)->UseRealTime();

// The reference for the writer's choice: the same bytes through QSaveFile, which syncs every
// replacement to the disk before renaming it.
void BM_ReplaceStatusFileSynced(benchmark::State& state) {
    QTemporaryDir stateDir;
    app::Status status;
    fillStatus(status);
    const QByteArray bytes = QJsonDocument(status.json()).toJson(QJsonDocument::Indented);
    for (auto _ : state) {
        QSaveFile file(stateDir.filePath("status.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("QSaveFile failed");
    }
    state.counters["pct_of_second"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReplaceStatusFileSynced)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
