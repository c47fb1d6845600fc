#pragma once

#include "net/message_log.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QTimer;
class QUdpSocket;

namespace net {

// The messages of the consultation rooms: the socket Winsock1, the queue SpQue, the daily log,
// the queue pump on Timer3 and its watchdog on Timer7. The timers are the main window's; Timer4
// runs while a call popup is on screen and holds the pump.
class MessageReception : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 Port = 9030;

    // port: 9030 for the display; tests pass a port of their own (0 lets the system choose).
    MessageReception(QTimer* timer3, QTimer* timer4, quint16 port = Port,
                     QObject* parent = nullptr);
    ~MessageReception() override;

    // Binds the UDP port on every local address. Returns the error text when that fails, empty
    // otherwise; either way the socket counts as bound and is not tried again.
    QString SocketBind();
    bool SocketBound = false;
    // The port actually bound (the given one, or the system's choice for 0); 0 when unbound.
    quint16 boundPort() const;

    // Stores one datagram: queued and logged when framed by "<" and ">", otherwise dropped.
    void Winsock1_DataArrival(const QByteArray& datagram);
    bool RecvBusy = false;

    // The queue's bound: a flood from the LAN must not eat the memory. Ten thousand messages are
    // far more than a clinic sends in a day's worst minute; 16 MB holds them even at the size
    // of a whole-list "All" message.
    static constexpr qsizetype MaxQueuedMessages = 10000;
    static constexpr qsizetype MaxQueuedBytes = 16 * 1024 * 1024;
    // Framed datagrams dropped because the queue was full, since the start.
    long long dropped() const { return dropped_; }

    // Work a pump tick may do on messages before it leaves the rest to the next tick, so the
    // screen and the ticker keep moving during a burst: processor time of the display's own
    // thread, so that a machine busy with other programs still clears a burst in as many ticks;
    // and a tick never goes on longer than the wall-clock limit, whatever the machine does.
    static constexpr int PumpBudgetMs = 40;
    static constexpr int PumpWallLimitMs = 250;
    // Ticks that took at least one message, since the start.
    long long pumpTicks() const { return pumpTicks_; }

    // Empties the queue, as the main window's load step does.
    void clearQueue();
    qsizetype queued() const { return qsizetype(SpQue.size()); }
    // Bytes held by the waiting messages.
    qsizetype queuedBytes() const { return queuedBytes_; }

    // The queue pump: hands the waiting messages, oldest first, to messageTaken until the tick's
    // time budget is spent, and stays stopped when a message opened a call popup (Timer4 runs).
    void Timer3_Timer();
    // The watchdog: restarts the pump when neither the pump nor a popup runs.
    void Timer7_Timer();

    MessageLog& log() { return log_; }

    // The address other programs send to: the first IPv4 address of an interface that is up and
    // not the loopback, else 127.0.0.1.
    static QString localAddress();

    // Text of received bytes: CP949, every byte that is not valid CP949 becomes U+FFFD.
    static QString textOf(const QByteArray& datagram);

    // When the message being handed to messageTaken was received (the display's clock); the
    // current time outside of that.
    QDateTime takenReceivedAt() const;

signals:
    // One message for MessageDispatch, frame included.
    void messageTaken(const QString& message);

private:
    void readPending();
    void reportDropped();

    QTimer* Timer3;
    QTimer* Timer4;
    quint16 port_;
    QUdpSocket* Winsock1;
    struct Queued {
        // Raw bytes: half the memory of decoded text for the ASCII part of a message.
        QByteArray bytes;
        qint64 receivedMs = 0; // since the epoch
    };
    std::deque<Queued> SpQue;
    qint64 takenReceivedMs_ = -1;
    qsizetype queuedBytes_ = 0;
    MessageLog log_;
    bool dispatching_ = false;
    long long pumpTicks_ = 0;
    long long dropped_ = 0;
    long long droppedUnreported_ = 0;
    QElapsedTimer lastDropReport_;
    bool dropReportDue_ = false;
};

} // namespace net
