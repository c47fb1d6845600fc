#include "net/message_reception.h"

#include "platform/codepage.h"
#include "platform/event_log.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <ctime>

namespace net {

namespace {

// Datagrams read per socket event. The socket fires again while more wait, so a flood is read in
// slices and the timers and the drawing get their turn in between.
constexpr int DatagramsPerEvent = 64;

// Room in the kernel for a burst while the display is busy drawing or reading the lists (the
// kernel keeps this to its own maximum).
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

// Processor time of the calling thread.
qint64 threadCpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Drops are told at most this often, so a flood cannot flood the journal as well.
constexpr qint64 DropReportIntervalMs = 60 * 1000;

} // namespace

MessageReception::MessageReception(QTimer* timer3, QTimer* timer4, quint16 port, QObject* parent)
    : QObject(parent), Timer3(timer3), Timer4(timer4), port_(port), Winsock1(new QUdpSocket(this)) {
    Winsock1->setObjectName("Winsock1");
    connect(Winsock1, &QUdpSocket::readyRead, this, &MessageReception::readPending);
}

MessageReception::~MessageReception() = default;

QString MessageReception::SocketBind() {
    QString error;
    // No address sharing: a second display on the same port must fail here rather than take
    // half of the datagrams.
    if (!Winsock1->bind(QHostAddress::Any, port_, QAbstractSocket::DontShareAddress))
        error = Winsock1->errorString();
    else
        Winsock1->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                  ReceiveBufferBytes);
    SocketBound = true;
    return error;
}

quint16 MessageReception::boundPort() const {
    return Winsock1->state() == QAbstractSocket::BoundState ? Winsock1->localPort() : 0;
}

QString MessageReception::textOf(const QByteArray& datagram) {
    return platform::fromCp949(datagram);
}

void MessageReception::readPending() {
    for (int i = 0; i < DatagramsPerEvent && Winsock1->hasPendingDatagrams(); ++i) {
        const QNetworkDatagram d = Winsock1->receiveDatagram();
        Winsock1_DataArrival(d.data());
    }
}

void MessageReception::Winsock1_DataArrival(const QByteArray& datagram) {
    const QString text = textOf(datagram);
    RecvBusy = true;
    if (text.startsWith('<') && text.endsWith('>')) {
        if (qsizetype(SpQue.size()) >= MaxQueuedMessages ||
            queuedBytes_ + datagram.size() > MaxQueuedBytes) {
            // Not queued, so not logged either: the log holds what the display went on to do.
            ++dropped_;
            ++droppedUnreported_;
            if (!dropReportDue_) {
                dropReportDue_ = true;
                const qint64 wait =
                    lastDropReport_.isValid()
                        ? std::max<qint64>(0, DropReportIntervalMs - lastDropReport_.elapsed())
                        : 0;
                QTimer::singleShot(wait, this, &MessageReception::reportDropped);
            }
        } else {
            SpQue.push_back(datagram);
            queuedBytes_ += datagram.size();
            log_.write(datagram, text);
        }
    }
    RecvBusy = false;
}

void MessageReception::reportDropped() {
    dropReportDue_ = false;
    lastDropReport_.start();
    platform::logEvent(QStringLiteral("the message queue was full (%1 messages or %2 MB): %3 "
                                      "messages dropped since the last report, %4 since the start")
                           .arg(MaxQueuedMessages)
                           .arg(MaxQueuedBytes / (1024 * 1024))
                           .arg(droppedUnreported_)
                           .arg(dropped_));
    droppedUnreported_ = 0;
}

void MessageReception::clearQueue() {
    SpQue.clear();
    queuedBytes_ = 0;
    RecvBusy = false;
}

void MessageReception::Timer3_Timer() {
    Timer3->stop();
    // A tick inside a running dispatch (a call popup lets pending events run) leaves the pump to
    // the outer tick, which restarts it; interpreting two messages at once would mix them.
    if (dispatching_)
        return;
    // Storing and taking share one thread, so a busy store cannot be waited for here; the next
    // tick takes the message instead.
    if (SpQue.empty() || RecvBusy) {
        Timer3->start();
        return;
    }
    ++pumpTicks_;
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuStart = threadCpuNs();
    // A burst clears in a few ticks; a call pauses the rest behind its popup.
    do {
        const QByteArray oldest = std::move(SpQue.front());
        SpQue.pop_front();
        queuedBytes_ -= oldest.size();

        dispatching_ = true;
        emit messageTaken(textOf(oldest));
        dispatching_ = false;
    } while (!SpQue.empty() && !Timer4->isActive() &&
             threadCpuNs() - cpuStart < qint64(PumpBudgetMs) * 1000000 &&
             wall.elapsed() < PumpWallLimitMs);

    if (!Timer4->isActive())
        Timer3->start();
}

void MessageReception::Timer7_Timer() {
    if (!Timer3->isActive() && !Timer4->isActive())
        Timer3->start();
}

QString MessageReception::localAddress() {
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) ||
            (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace net
