/*
 * Provides helpers for network tests. enterPrivateNetwork moves the calling thread into a network
 * namespace of its own and brings its loopback up. udpCounter reads one UDP statistic of that
 * namespace from procfs, and sendDatagrams writes datagrams to a loopback port. logLines and
 * unescapeLogText split a log file into lines and decode their message parts, while floodMessages
 * builds numbered test messages, some of them unframed, which framed tells apart. Counters and
 * sends reflect only the test once enterPrivateNetwork has succeeded on that thread.
 */
#include "tests/net/net_support.h"

#include "net/message_log_reader.h"

#include <QFile>
#include <QHostAddress>
#include <QUdpSocket>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace nettest {

bool enterPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first and then OR-ed, so that raising IFF_UP keeps the
    // interface's other flags; if the read fails, the result is false even if the write would have
    // worked.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    return up;
}

long long udpCounter(const char* name) {
    // /proc/thread-self follows the namespace of this thread, which is the one unshare moved.
    QFile f("/proc/thread-self/net/snmp");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // snmp holds each protocol as a line of names followed by a line of values, both starting with
    // "Udp:"; the k-th name pairs with the k-th value, so "Udp: InDatagrams InErrors" over "Udp:
    // 12 3" gives 3 for "InErrors".
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Udp:") || !lines[i + 1].startsWith("Udp:"))
            continue;
        // simplified() collapses runs of spaces, so split(' ') yields no empty fields that would
        // shift names against values.
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        for (int k = 0; k < names.size() && k < values.size(); ++k)
            if (names[k] == name)
                return values[k].toLongLong();
    }
    return -1;
}

void sendDatagrams(quint16 port, const QList<QByteArray>& datagrams) {
    QUdpSocket socket;
    for (const QByteArray& d : datagrams)
        socket.writeDatagram(d, QHostAddress::LocalHost, port);
}

QByteArray unescapeLogText(const QByteArray& text) {
    return net::UnescapeLogText(text);
}

QList<QByteArray> logLines(const QByteArray& file) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < file.size()) {
        const qsizetype end = file.indexOf("\r\n", from);
        if (end < 0) {
            lines << file.mid(from);
            break;
        }
        lines << file.mid(from, end - from);
        // Skips the two bytes of CR LF; a file ending in CR LF adds no empty last line.
        from = end + 2;
    }
    return lines;
}

} // namespace nettest

namespace nettest {

QStringList floodMessages(int count) {
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Six zero-padded digits cycling from 080000 to 119999: i = 5 gives "080005", and i =
        // 40000 wraps back to "080000".
        const QString time = QString("%1").arg(80000 + i % 40000, 6, 10, QChar('0'));
        const QString name = QString::fromUtf8("환자%1").arg(i);
        // Tested before i % 10 == 9 because every i with i % 50 == 49 also meets that test; these
        // messages lack the leading '<'.
        if (i % 50 == 49)
            out << QString("1^Ins1^F%1^%2^1^1^%3^1>").arg(i).arg(name, time);
        else if (i % 10 == 9)
            out << QString("<1^Call^F%1^%2^1^0-1^%3^1|>").arg(i).arg(name, time);
        else
            out << QString("<1^Ins1^F%1^%2^1^1^%3^1>").arg(i).arg(name, time);
    }
    return out;
}

bool framed(const QString& message) {
    return message.startsWith('<') && message.endsWith('>');
}

} // namespace nettest
