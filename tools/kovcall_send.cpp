// kovcall-send: sends messages to the display as a consultation-room program does, one UDP
// datagram per message, text in CP949.
#include "platform/codepage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QUdpSocket>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Exit codes of the process: Usage for a bad command line, Failed when the host cannot be resolved
// or any message was not sent, and Sent only when every message went out.
enum Exit { Sent = 0, Failed = 1, Usage = 2 };

void fail(const QString& text) {
    std::fprintf(stderr, "kovcall-send: %s\n", qPrintable(text));
}

// Numeric addresses stand as given; names go through the resolver, IPv4 first as the displays
// listen on it.
QHostAddress resolve(const QString& host, QString& error) {
    QHostAddress address;
    if (address.setAddress(host))
        return address;
    const QHostInfo info = QHostInfo::fromName(host);
    // A lookup that reports no error but yields no address also counts as a failure. The caller
    // sees any failure as the null address returned here.
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        error = info.errorString();
        return {};
    }
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    // When the results hold no IPv4 address, the first address, IPv6, is used.
    return info.addresses().first();
}

// Paces the messages and sends them over one UDP socket. count_ numbers the messages from 1 and
// anchors the schedule at the first one.
class Sender {
public:
    // intervalMs may be fractional: 2.5 becomes 2.5 ms in the clock's own ticks rather than being
    // rounded to whole milliseconds.
    Sender(QHostAddress address, quint16 port, double intervalMs)
        : address_(std::move(address)), port_(port),
          interval_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double, std::milli>(intervalMs))) {}

    // Sends one message; later messages keep to the schedule start + n * interval, so the pace
    // holds even where a single sleep overshoots.
    bool send(const QString& message) {
        // The first message goes out at once and fixes start_. With a 100 ms interval, message 3
        // (count_ 2) waits until start_ + 200 ms. A zero interval never sleeps.
        if (count_ == 0)
            start_ = Clock::now();
        else if (interval_.count() > 0)
            std::this_thread::sleep_until(start_ + count_ * interval_);
        // count_ is raised before sending, so the failure text below names the message by its
        // 1-based number.
        ++count_;
        const QByteArray bytes = platform::toCp949(message);
        for (int attempt = 0;; ++attempt) {
            // A partial write counts as a failure, just as -1 does.
            if (socket_.writeDatagram(bytes, address_, port_) == bytes.size())
                return true;
            // A full send buffer clears within moments; anything else will not.
            if (socket_.error() != QAbstractSocket::TemporaryError || attempt == 100) {
                fail(QString("message %1 not sent: %2").arg(count_).arg(socket_.errorString()));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    QHostAddress address_;
    quint16 port_;
    Clock::duration interval_;
    Clock::time_point start_;
    long long count_ = 0;
    QUdpSocket socket_;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kovcall-send");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends messages to the call display, one UDP datagram per message, in CP949.\n"
        "Without MESSAGE arguments it sends one message per line of standard input.");
    parser.addHelpOption();
    const QCommandLineOption hostOption("host", "Display to send to (default 127.0.0.1).", "H",
                                        "127.0.0.1");
    const QCommandLineOption portOption("port", "UDP port (default 9030).", "P", "9030");
    const QCommandLineOption intervalOption(
        "interval", "Milliseconds between two messages (default 0; fractions allowed).", "MS", "0");
    parser.addOption(hostOption);
    parser.addOption(portOption);
    parser.addOption(intervalOption);
    parser.addPositionalArgument("MESSAGE", "A message such as '<1^List>'.", "[MESSAGE...]");
    // parse, unlike process, returns on a bad option, so the error goes through fail and the exit
    // code is Usage (2).
    if (!parser.parse(app.arguments())) {
        fail(parser.errorText());
        return Usage;
    }
    // showHelp prints the help and ends the process with code Sent (0).
    if (parser.isSet("help"))
        parser.showHelp(Sent);

    bool ok = false;
    // toUInt rejects non-numbers and negatives. Port 0 and values above 65535 are refused here,
    // before the quint16 cast could truncate them.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        fail(QString("bad port \"%1\": give a number from 1 to 65535")
                 .arg(parser.value(portOption)));
        return Usage;
    }
    const double interval = parser.value(intervalOption).toDouble(&ok);
    if (!ok || interval < 0 || interval > 3600000) {
        fail(QString("bad interval \"%1\": give milliseconds from 0 to 3600000")
                 .arg(parser.value(intervalOption)));
        return Usage;
    }
    const QString host = parser.value(hostOption);
    QString error;
    const QHostAddress address = resolve(host, error);
    // On failure resolve returns a null address and leaves the resolver's text in error.
    if (address.isNull()) {
        fail(QString("cannot resolve host \"%1\": %2").arg(host, error));
        return Failed;
    }

    Sender sender(address, quint16(port), interval);
    bool allSent = true;
    const QStringList messages = parser.positionalArguments();
    if (!messages.isEmpty()) {
        for (const QString& m : messages)
            allSent = sender.send(m) && allSent;
    } else {
        // Line by line as it comes, so a program can feed messages over time.
        std::string line;
        while (std::getline(std::cin, line)) {
            // Strips the carriage return of CRLF line ends so it is not sent as part of the text.
            // Empty lines are still sent as empty datagrams.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            allSent = sender.send(QString::fromStdString(line)) && allSent;
        }
    }
    return allSent ? Sent : Failed;
}
