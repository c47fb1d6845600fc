/*
 * Keeps the waiting tables in step with the databases. reread copies the tables and settings and
 * reads them on a worker thread through a helper process, then queues the result back to this
 * object's thread, where apply replays the messages noted meanwhile and replaces the tables.
 * reading_, pending_ and the one-tick gap timer let only one read run at a time, and any number of
 * requests in between still make a single later read. Drop counts from repair travel with the read
 * that starts after them and are logged when it ends.
 */
#include "app/list_read_controller.h"

#include "app/status.h"
#include "jet/reader.h"
#include "net/message_pump.h"
#include "platform/event_log.h"

namespace app {

ListReadController::ListReadController(waiting::SpData& tables, const net::CallFields& lastCall,
                                       const config::Settings& settings, Status& status,
                                       QObject* parent)
    : QObject(parent), tables_(tables), lastCall_(lastCall), settings_(settings), status_(status),
      timeoutMs_(jet::DefaultTimeoutMs) {
    periodic_.setObjectName("Timer8");
    periodic_.setInterval(60000);
    connect(&periodic_, &QTimer::timeout, this, &ListReadController::reread);
    periodic_.start();
    gap_.setSingleShot(true);
    gap_.setInterval(net::MessagePump::TickMs);
    // Reads held back during a read or its gap resume here, unless a read has already started
    // again in the meantime.
    connect(&gap_, &QTimer::timeout, this, [this] {
        if (pending_ && !reading_) {
            pending_ = false;
            reread();
        }
    });
}

ListReadController::~ListReadController() {
    if (thread_.joinable())
        thread_.join();
}

void ListReadController::reread() {
    // Requests made during a read, or within a tick after one, are only remembered; ten such
    // requests still make one read.
    if (reading_ || gap_.isActive()) {
        pending_ = true;
        return;
    }
    reading_ = true;
    appliedDuringRead_.clear();
    // Drops noted so far belong to this read; drops reported while it runs wait in repairPending_
    // for the next one.
    repairInRead_ = std::exchange(repairPending_, {});
    // The previous thread has already posted its result but may still be returning; assigning to a
    // joinable std::thread would terminate the program.
    if (thread_.joinable())
        thread_.join();
    const bool apart = settings_.reservationsApart;
    const waiting::ReadSettings settings = waiting::ReadSettings::from(settings_);
    // The worker gets copies of the settings and tables, so messages applied on this thread
    // meanwhile do not touch what it reads.
    const waiting::SpData tables = tables_;
    const QDateTime now = QDateTime::currentDateTime();
    started_ = now;
    clock_.start();
    thread_ =
        std::thread([this, apart, settings, tables, now, helper = helper_, timeoutMs = timeoutMs_] {
            // Each read has its own helper process; libmdb never runs inside the display.
            jet::HelperReader reader(timeoutMs, helper);
            const waiting::ListReadResult r =
                apart ? waiting::CallListReserveRead(tables, settings, now, reader)
                      : waiting::CallListRead(tables, settings, now, reader);
            // apply runs on this object's thread, in its event loop, never on the worker.
            QMetaObject::invokeMethod(
                this, [this, r] { apply(r); }, Qt::QueuedConnection);
        });
}

void ListReadController::setReader(const QString& helper, int timeoutMs) {
    helper_ = helper;
    timeoutMs_ = timeoutMs;
}

void ListReadController::noteApplied(const QString& message) {
    if (reading_)
        appliedDuringRead_ << message;
}

void ListReadController::repair(long long kernelDropped, long long queueDropped) {
    repairPending_.kernel += kernelDropped;
    repairPending_.queue += queueDropped;
    reread();
}

void ListReadController::apply(const waiting::ListReadResult& r) {
    // The read saw the database as it was when it began; the messages since then are applied
    // again to its tables, for their table changes only: their drawing, popups and sounds have
    // already happened.
    waiting::SpData tables = r.tables;
    // The replay works on a copy of the last call, so only the replayed tables are kept and the
    // shown call stays as it is.
    net::CallFields call = lastCall_;
    net::MessageInterpreter replay(tables, call, settings_);
    for (const QString& m : std::as_const(appliedDuringRead_))
        replay.MessageDispatch(m);
    appliedDuringRead_.clear();
    tables_ = tables;
    emit tablesReplaced(r);
    reading_ = false;
    // The gap starts only now, so a request that arrives during the next tick waits for it.
    gap_.start();
    status_.setLastRead(started_, clock_.elapsed(), r.errorMessage.value_or(QString()),
                        r.setupHint);
    if (r.errorMessage)
        emit readFailed(*r.errorMessage, r.setupHint);
    reportRepair(r.errorMessage.has_value());
    // A read still to come brings the lists of the new settings; the screen waits for it.
    if (!pending_)
        emit readsSettled();
}

void ListReadController::reportRepair(bool readFailed) {
    // A read that started with no drops pending reports nothing.
    const long long dropped = repairInRead_.kernel + repairInRead_.queue;
    if (dropped == 0)
        return;
    const QString drops = QStringLiteral("%1 messages dropped in a burst (%2 by the kernel, "
                                         "%3 by the full queue)")
                              .arg(dropped)
                              .arg(repairInRead_.kernel)
                              .arg(repairInRead_.queue);
    if (readFailed) {
        platform::logEvent(drops + ": the waiting lists could not be read again to repair "
                                   "them; the next read will");
    } else {
        platform::logEvent(drops + ": the waiting lists were read again and show what the "
                                   "databases hold");
        status_.setRepaired(QDateTime::currentDateTime());
    }
    repairInRead_ = {};
}

} // namespace app
