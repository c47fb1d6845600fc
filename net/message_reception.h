#pragma once

#include "net/message_log.h"

#include <QByteArray>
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

    // Empties the queue, as the main window's load step does.
    void clearQueue();
    qsizetype queued() const { return qsizetype(SpQue.size()); }
    // Bytes held by the waiting messages.
    qsizetype queuedBytes() const { return queuedBytes_; }

    // The queue pump: hands the oldest message to messageTaken, at most one per tick, and stays
    // stopped when the message opened a call popup (Timer4 runs).
    void Timer3_Timer();
    // The watchdog: restarts the pump when neither the pump nor a popup runs.
    void Timer7_Timer();

    MessageLog& log() { return log_; }

    // The address other programs send to: the first IPv4 address of an interface that is up and
    // not the loopback, else 127.0.0.1.
    static QString localAddress();

    // Text of received bytes: CP949, every byte that is not valid CP949 becomes U+FFFD.
    static QString textOf(const QByteArray& datagram);

signals:
    // One message for MessageDispatch, frame included.
    void messageTaken(const QString& message);

private:
    void readPending();

    QTimer* Timer3;
    QTimer* Timer4;
    quint16 port_;
    QUdpSocket* Winsock1;
    // Raw bytes: half the memory of decoded text for the ASCII part of a message.
    std::deque<QByteArray> SpQue;
    qsizetype queuedBytes_ = 0;
    MessageLog log_;
    bool dispatching_ = false;
};

} // namespace net
