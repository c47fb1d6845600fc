#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace nettest {

// Moves the calling thread, and every process it starts later, into a network namespace of its
// own with the loopback up: port 9030 and the UDP counters then belong to this test alone. False
// where the system does not allow it (not root).
bool enterPrivateNetwork();

// A UDP counter of this thread's network namespace ("InErrors": datagrams the kernel dropped,
// mostly for a full receive buffer); -1 when unreadable.
long long udpCounter(const char* name);

// Sends each datagram as it stands to 127.0.0.1:port from a socket of its own.
void sendDatagrams(quint16 port, const QList<QByteArray>& datagrams);

// The bytes of a log line's message part, with the escapes undone.
QByteArray unescapeLogText(const QByteArray& text);

// Lines of a log file without their CR LF ends; a last line without CR LF is kept as it is, so
// a broken ending shows.
QList<QByteArray> logLines(const QByteArray& file);

} // namespace nettest

namespace nettest {

// The messages of a flood, each naming its number: mostly inserts with Korean names, a call
// every tenth, and every fiftieth unframed (so the display must drop it).
QStringList floodMessages(int count);
bool framed(const QString& message);

// Processes events until pred holds or about timeoutMs passed; true once pred has held. A state
// seen is not asked again: a window that shows and then hides for a moment counts as shown.
template <class Pred> bool waitUntil(Pred pred, int timeoutMs = 10000);

} // namespace nettest

#include <QCoreApplication>
#include <QElapsedTimer>

template <class Pred> bool nettest::waitUntil(Pred pred, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (pred())
            return true;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
