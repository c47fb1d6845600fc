#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace net {

// The daily log of received messages, c:\dudaruvar\logfiles\yyyymmdd.txt, one CP949 line ended by
// CR LF per accepted message. Logging is on while that folder exists; the display never makes it.
class MessageLog {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char* Folder = "c:\\dudaruvar\\logfiles";
    // Lines that could not be written wait for the next write, up to this many.
    static constexpr std::size_t MaxWaitingLines = 10000;

    explicit MessageLog(Clock clock = [] { return QDateTime::currentDateTime(); });
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // Windows path of the log file of one day.
    static QString fileName(const QDate& day);

    // Logs one accepted datagram at once: its bytes and their decoded text.
    void write(const QByteArray& datagram, const QString& text);
    // The same in two steps, for many datagrams: add stamps each with the time it is received,
    // flush writes what was added (nothing while logging is off), one write per day's file.
    void add(const QByteArray& datagram, const QString& text);
    void flush();

    // The message part of a log line. Characters below U+0020 and U+007F are written \r, \n, \t
    // or \xNN, a backslash as \\, and every byte that is not valid CP949 as \xNN, so the line
    // stays one line, stays valid CP949, and gives back the exact bytes received.
    static QByteArray lineText(const QByteArray& datagram, const QString& text);

    std::size_t waitingLines() const { return waiting_.size(); }

private:
    struct Line {
        QDate day;
        QByteArray bytes;
    };
    bool writeWaiting(const QDate& today, const QString& todaysPath);

    struct Received {
        QDateTime time;
        QByteArray datagram;
        QString text;
    };

    Clock clock_;
    std::vector<Received> added_;
    std::deque<Line> waiting_;
    bool failing_ = false;
};

} // namespace net
