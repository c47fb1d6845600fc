// The display under bursts on its real UDP port, in a network namespace of its own (run as root),
// with its daily log on and a clinic of one room, 2:
//
// - BM_ApplyBurst: a burst of 9,000 "Ins1" (below the queue's bound) already queued, and the wall
//   time until the pump has applied the last one: messages applied per second of wall time.
// - BM_CallAfterBurst: 20,000 "Ins1" sent as fast as a socket takes them, then a "Call": the
//   time from the call's sending to its popup, as a ratio against the same call sent with no
//   burst in the same repetition; the kernel's and the queue's drops of the burst.
// - BM_MemoryAfterFlood: 12,000 datagrams of 32 KB while a call's popup holds the pump, then
//   the drain: the display's resident memory afterwards against its idle size just before.
//
// Figures are counters; compare them as ratios (after/before a change, burst/alone).
#include "app/call_presenter.h"
#include "app/list_read_controller.h"
#include "app/main_window.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/net/net_support.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

long long residentKb() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

template <class Pred> bool waitFor(Pred pred, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

// Sends datagrams to 127.0.0.1:port as fast as the socket takes them.
void sendAll(quint16 port, const std::vector<QByteArray>& datagrams) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const QByteArray& d : datagrams)
        ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    ::close(fd);
}

// Remembers when a widget was shown last.
class ShowClock : public QObject {
public:
    std::optional<Clock::time_point> shown;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            shown = Clock::now();
        return QObject::eventFilter(o, e);
    }
};

// The display of a clinic with room 2 and an empty day list, started and settled.
struct Display {
    QTemporaryDir drives;
    std::unique_ptr<app::MainWindow> frm;
    ShowClock popupShown;

    Display() {
        qputenv("KOVCALL_DRIVES", QFile::encodeName(drives.path()));
        QDir().mkpath(drives.path() + "/c/dudaruvar/logfiles");
        QFile ini(drives.path() + "/c/dudaruvar/KovCall.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(
            platform::toCp949(u("[진료실설정]\r\n진료실2=1\r\n[전환시간설정]\r\n화면대기=1\r\n")));
        ini.close();
        testclinic::writeSetupAndReservations(drives.path() + "/c/Kov");
        jet::MdbWriter w;
        testclinic::addListTable(w, {});
        w.save(drives.path() + "/c/Kov/List" + QDate::currentDate().toString("yyyy") + ".mdb");
        frm = std::make_unique<app::MainWindow>(nullptr, 0);
        frm->load();
        frm->callPopup()->popup()->installEventFilter(&popupShown);
        settle(20000);
    }
    quint16 port() const { return frm->messageReception()->boundPort(); }
    // Nothing queued, no popup, no read.
    bool settle(int timeoutMs) {
        return waitFor(
            [&] {
                return frm->messageReception()->queued() == 0 && !frm->callPresenter()->holding() &&
                       !frm->listReads()->reading() && frm->messagePump()->started();
            },
            timeoutMs);
    }
    // Sends a call and returns its delay to the popup in milliseconds; nullopt when it never
    // showed within the minute.
    std::optional<double> callAfter(const std::vector<QByteArray>& before, const QString& name) {
        popupShown.shown.reset();
        std::vector<QByteArray> call{
            platform::toCp949(u("<1^Call^C1^%1^1^0-2^090000^1|>").arg(name))};
        std::atomic<bool> sent{false};
        Clock::time_point sentAt;
        std::thread sender([&] {
            sendAll(port(), before);
            sentAt = Clock::now();
            sendAll(port(), call);
            sent = true;
        });
        const bool shown = waitFor(
            [&] { return sent && popupShown.shown && frm->lastCall().CallName == name; }, 60000);
        sender.join();
        if (!shown)
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(*popupShown.shown - sentAt).count();
    }
};

Display& display() {
    static Display* d = new Display;
    return *d;
}

std::vector<QByteArray> ins1Burst(int count) {
    std::vector<QByteArray> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        out.push_back(platform::toCp949(u("<1^Ins1^K%1^환자^1^2^%2^1>")
                                            .arg(i % 100)
                                            .arg(80000 + i % 40000, 6, 10, QChar('0'))));
    return out;
}

void BM_ApplyBurst(benchmark::State& state) {
    Display& d = display();
    const int count = int(state.range(0));
    const std::vector<QByteArray> burst = ins1Burst(count);
    // The last message names a patient of its own: applied, it is listed.
    const QByteArray last = platform::toCp949(u("<1^Ins1^LAST^환자^1^2^235959^1>"));
    double perSecond = 0;
    for (auto _ : state) {
        if (!d.settle(60000))
            state.SkipWithError("the display did not settle");
        d.frm->waitingTables()[0].empty();
        net::MessageReception* reception = d.frm->messageReception();
        for (const QByteArray& m : burst)
            reception->Winsock1_DataArrival(m);
        reception->Winsock1_DataArrival(last);
        const auto start = Clock::now();
        if (!waitFor([&] { return d.frm->waitingTables()[0].findByCode("LAST") != 0; }, 120000))
            state.SkipWithError("the burst was not applied");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        perSecond = (count + 1) / seconds;
    }
    state.counters["applied_per_s"] = perSecond;
}
BENCHMARK(BM_ApplyBurst)->Arg(9000)->Iterations(1)->Repetitions(3)->UseManualTime();

void BM_CallAfterBurst(benchmark::State& state) {
    Display& d = display();
    const std::vector<QByteArray> burst = ins1Burst(int(state.range(0)));
    static int round = 0;
    for (auto _ : state) {
        ++round;
        if (!d.settle(120000))
            state.SkipWithError("the display did not settle");
        const std::optional<double> alone = d.callAfter({}, u("단독%1").arg(round));
        if (!d.settle(120000))
            state.SkipWithError("the display did not settle");
        net::MessageReception* reception = d.frm->messageReception();
        const long long kernelBefore = nettest::udpCounter("RcvbufErrors");
        const long long queueBefore = reception->dropped();
        const std::optional<double> afterBurst = d.callAfter(burst, u("버스트%1").arg(round));
        state.SetIterationTime(afterBurst.value_or(60000) / 1000);
        state.counters["alone_ms"] = alone.value_or(-1);
        state.counters["after_burst_ms"] = afterBurst.value_or(-1);
        state.counters["ratio"] = alone && afterBurst ? *afterBurst / *alone : -1;
        state.counters["call_lost"] = afterBurst ? 0 : 1;
        state.counters["kernel_drops"] = double(nettest::udpCounter("RcvbufErrors") - kernelBefore);
        state.counters["queue_drops"] = double(reception->dropped() - queueBefore);
    }
}
BENCHMARK(BM_CallAfterBurst)->Arg(20000)->Iterations(1)->Repetitions(3)->UseManualTime();

void BM_MemoryAfterFlood(benchmark::State& state) {
    Display& d = display();
    const int count = int(state.range(0));
    const QByteArray big = "<1^Pad^" + QByteArray(32 * 1024 - 8, 'x') + ">";
    for (auto _ : state) {
        if (!d.settle(120000))
            state.SkipWithError("the display did not settle");
        waitFor([] { return false; }, 2000);
        const long long idle = residentKb();
        // A call whose popup stays holds the pump while the flood arrives.
        const int popupMs = d.frm->callPresenter()->holdMs();
        d.frm->callPresenter()->setHoldSeconds(600);
        if (!d.callAfter({}, u("홍길동")))
            state.SkipWithError("the holding call did not show");
        net::MessageReception* reception = d.frm->messageReception();
        const auto start = Clock::now();
        for (int i = 0; i < count; i += 2) {
            const long long seen = reception->queued() + reception->dropped();
            sendAll(d.port(), {big, big});
            waitFor([&] { return reception->queued() + reception->dropped() >= seen + 2; }, 1000);
        }
        const long long full = residentKb();
        d.frm->callPresenter()->endHold();
        d.frm->callPresenter()->setHoldSeconds(popupMs / 1000);
        if (!d.settle(120000))
            state.SkipWithError("the flood was not drained");
        waitFor([] { return false; }, 2000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const long long after = residentKb();
        state.counters["idle_kb"] = double(idle);
        state.counters["full_kb"] = double(full);
        state.counters["after_kb"] = double(after);
        state.counters["after_over_idle"] = double(after) / double(idle);
    }
}
BENCHMARK(BM_MemoryAfterFlood)->Arg(12000)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    // Port numbers and the kernel's UDP counters of this run alone.
    if (!nettest::enterPrivateNetwork()) {
        std::fprintf(stderr, "needs a network namespace of its own: run as root\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The display's threads and helpers end with the process.
    std::_Exit(0);
}
