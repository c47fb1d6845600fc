#include "net/message_pump.h"

#include "net/message_reception.h"

#include <algorithm>
#include <ctime>

namespace net {

namespace {

// Processor time of the calling thread.
qint64 threadCpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

MessagePump::MessagePump(MessageReception& reception, QObject* parent)
    : QObject(parent), reception_(reception) {
    // The names the window was designed with.
    tick_.setObjectName("Timer3");
    tick_.setInterval(TickMs);
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, &MessagePump::tick);
    watchdog_.setObjectName("Timer7");
    watchdog_.setInterval(WatchdogMs);
    connect(&watchdog_, &QTimer::timeout, this, &MessagePump::watch);
    // Running from the start, as the window was designed; it guards only a started pump.
    watchdog_.start();
    burstOver_.setSingleShot(true);
    burstOver_.setInterval(BurstOverMs);
    connect(&burstOver_, &QTimer::timeout, this, &MessagePump::checkBurstOver);

    connect(&reception_, &MessageReception::messagesQueued, this, &MessagePump::wake);
    connect(&reception_, &MessageReception::messagesDropped, this, [this] { burstOver_.start(); });
}

void MessagePump::start() {
    started_ = true;
    if (!watchdog_.isActive())
        watchdog_.start();
    wake();
}

void MessagePump::stop() {
    started_ = false;
    tick_.stop();
    watchdog_.stop();
    burstOver_.stop();
}

void MessagePump::pause(std::function<bool()> held) {
    paused_ = true;
    held_ = std::move(held);
    tick_.stop();
}

void MessagePump::resume() {
    paused_ = false;
    held_ = {};
    if (started_ && !dispatching_ && reception_.queued() > 0)
        tick_.start(TickMs);
}

void MessagePump::wake() {
    if (!started_ || paused_ || dispatching_ || tick_.isActive())
        return;
    // Ticks stay a tick apart; a message after a quiet spell is taken at once.
    const qint64 since = sinceTick_.isValid() ? sinceTick_.elapsed() : TickMs;
    tick_.start(int(std::clamp<qint64>(TickMs - since, 0, TickMs)));
}

void MessagePump::tick() {
    tick_.stop();
    // A tick inside a running dispatch (a call popup lets pending events run) leaves the pump to
    // the outer tick; interpreting two messages at once would mix them.
    if (dispatching_ || !started_ || paused_)
        return;
    sinceTick_.start();
    const qint64 cpuStart = threadCpuNs();
    bool took = false;
    QByteArray message;
    qint64 receivedMs = 0;
    // A call pauses the rest behind its popup.
    while (!paused_ && reception_.takeOldest(&message, &receivedMs)) {
        took = true;
        dispatching_ = true;
        takenReceivedMs_ = receivedMs;
        emit messageTaken(MessageReception::textOf(message));
        takenReceivedMs_ = -1;
        dispatching_ = false;
        if (threadCpuNs() - cpuStart >= qint64(BudgetMs) * 1000000 ||
            sinceTick_.elapsed() >= WallLimitMs)
            break;
    }
    if (took)
        emit tickDone();
    if (reception_.queued() == 0)
        reception_.releaseMemory();
    else if (!paused_ && started_)
        tick_.start(TickMs);
}

void MessagePump::watch() {
    if (!started_)
        return;
    if (paused_ && !(held_ && held_()))
        resume();
    if (!paused_ && reception_.queued() > 0)
        wake();
}

void MessagePump::checkBurstOver() {
    // Messages still waiting are part of the burst.
    if (reception_.queued() > 0) {
        burstOver_.start();
        return;
    }
    const long long kernel = reception_.kernelDropped() - kernelRepaired_;
    const long long queue = reception_.dropped() - queueRepaired_;
    if (kernel + queue == 0)
        return;
    kernelRepaired_ += kernel;
    queueRepaired_ += queue;
    emit repairDue(kernel, queue);
}

QDateTime MessagePump::takenReceivedAt() const {
    return takenReceivedMs_ < 0 ? QDateTime::currentDateTime()
                                : QDateTime::fromMSecsSinceEpoch(takenReceivedMs_);
}

} // namespace net
