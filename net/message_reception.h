#pragma once

#include "net/message_log.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

// The messages of the consultation rooms as they arrive: the socket Winsock1, the queue SpQue
// and the daily log. A thread of its own reads the socket, so the kernel's buffer is drained
// while the screen's thread draws and applies; the queue pump (MessagePump) takes the messages
// on the screen's thread.
class MessageReception : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 Port = 9030;

    // port: 9030 for the display; tests pass a port of their own (0 lets the system choose).
    explicit MessageReception(quint16 port = Port, QObject* parent = nullptr);
    // Ends the reading thread.
    ~MessageReception() override;

    // Binds the UDP port on every local address and starts reading it. Returns the error text
    // when that fails, empty otherwise; either way the socket counts as bound and is not tried
    // again.
    QString SocketBind();
    bool SocketBound = false;
    // The port actually bound (the given one, or the system's choice for 0); 0 when unbound.
    quint16 boundPort() const { return boundPort_; }

    // Room the socket asks the kernel for, for a burst that arrives faster than it is read on a
    // busy machine: the kernel counts about 830 bytes for a short message, so 20,000 sent at
    // once take about 17 MB. The kernel grants at most its net.core.rmem_max unless the
    // display may exceed it (CAP_NET_ADMIN); the package raises that maximum to this size.
    static constexpr int ReceiveBufferBytes = 16 * 1024 * 1024;
    // What the kernel granted, in its own accounting (twice the data it holds), 0 when unbound.
    int receiveBufferBytes() const { return receiveBuffer_; }

    // Stores one datagram: queued and logged when framed by "<" and ">", otherwise dropped.
    // Safe from any thread.
    void Winsock1_DataArrival(const QByteArray& datagram);

    // The queue's bound: a flood from the LAN must not eat the memory. Ten thousand messages are
    // far more than a clinic sends in a day's worst minute; 16 MB holds them even at the size
    // of a whole-list "All" message.
    static constexpr qsizetype MaxQueuedMessages = 10000;
    static constexpr qsizetype MaxQueuedBytes = 16 * 1024 * 1024;
    // A call is never dropped for the others: beyond the bound it still enters, up to a bound of
    // its own that no real day reaches (a busy clinic calls a few hundred patients a day).
    static constexpr qsizetype MaxQueuedCalls = 10000;
    static constexpr qsizetype MaxCallBytes = 16 * 1024 * 1024;

    // Framed datagrams dropped because the queue was full, since the start.
    long long dropped() const { return dropped_; }
    // Datagrams the kernel dropped on this socket (its receive buffer was full), since the start.
    long long kernelDropped() const { return kernelDropped_; }

    // Takes the oldest waiting message and when it was received (ms since the epoch, the
    // display's clock); false when none waits.
    bool takeOldest(QByteArray* message, qint64* receivedMs = nullptr);
    // Empties the queue, as the main window's load step does.
    void clearQueue();
    qsizetype queued() const;
    // Bytes held by the waiting messages.
    qsizetype queuedBytes() const;
    // Gives the memory a drained flood held back to the system.
    void releaseMemory();

    // The log is written by the reading thread; set its clock before SocketBind.
    MessageLog& log() { return log_; }

    // The address other programs send to: the first IPv4 address of an interface that is up and
    // not the loopback, else 127.0.0.1.
    static QString localAddress();

    // Text of received bytes: CP949, every byte that is not valid CP949 becomes U+FFFD.
    static QString textOf(const QByteArray& datagram);

signals:
    // Messages were queued since the last time this was told (on this object's thread).
    void messagesQueued();
    // Datagrams were dropped, by the kernel or by the full queue, since the last time this was
    // told (on this object's thread).
    void messagesDropped();

private:
    struct Entry {
        QByteArray bytes;
        bool call = false;
        qint64 receivedMs = 0; // since the epoch
    };
    void readLoop();
    // Stores datagrams in order: what the bound admits is logged in one write, then queued.
    void store(std::vector<QByteArray>& datagrams);
    void noteKernelDrops(long long total);
    // Tells this object's thread that something happened, once until it has looked.
    void notify();
    void announce();
    void reportDropped();

    quint16 port_;
    int socket_ = -1;
    int wakeFd_ = -1;
    quint16 boundPort_ = 0;
    int receiveBuffer_ = 0;
    std::thread reader_;

    // One store at a time, so the log's lines and the queue keep the order of arrival.
    std::mutex storeMutex_;
    MessageLog log_;
    mutable std::mutex queueMutex_;
    // Raw bytes: half the memory of decoded text for the ASCII part of a message.
    std::deque<Entry> SpQue;
    qsizetype queuedBytes_ = 0;
    qsizetype queuedCalls_ = 0;
    // Most bytes held since the memory was last given back.
    qsizetype peakBytes_ = 0;

    std::atomic<long long> dropped_{0};
    std::atomic<long long> kernelDropped_{0};
    std::atomic<bool> notifyPending_{false};
    long long queueDropsTold_ = 0;
    long long kernelDropsTold_ = 0;
    long long queueDropsReported_ = 0;
    long long kernelDropsReported_ = 0;
    QElapsedTimer lastDropReport_;
    bool dropReportDue_ = false;
};

} // namespace net
