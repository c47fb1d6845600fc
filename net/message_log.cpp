#include "net/message_log.h"

#include "platform/event_log.h"
#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace net {

namespace {

void appendHex(QByteArray& out, unsigned char b) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

void appendEscapedAscii(QByteArray& out, unsigned char b) {
    switch (b) {
    case '\r':
        out += "\\r";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\t':
        out += "\\t";
        break;
    case '\\':
        out += "\\\\";
        break;
    default:
        if (b < 0x20 || b == 0x7F)
            appendHex(out, b);
        else
            out += char(b);
    }
}

} // namespace

MessageLog::MessageLog(Clock clock) : clock_(std::move(clock)) {}

QString MessageLog::fileName(const QDate& day) {
    return QString(Folder) + '\\' + day.toString("yyyyMMdd") + ".txt";
}

QByteArray MessageLog::lineText(const QByteArray& datagram, const QString& text) {
    // The text was decoded from these bytes: every undecodable byte became one U+FFFD, every
    // other character below U+0080 is one byte and every character above it two bytes. Walking
    // both together keeps the valid double-byte characters exactly as they came.
    QByteArray out;
    out.reserve(datagram.size() + 16);
    const auto* bytes = reinterpret_cast<const unsigned char*>(datagram.constData());
    const qsizetype n = datagram.size();
    qsizetype i = 0;
    for (QChar c : text) {
        if (i >= n)
            break;
        if (c.unicode() == 0xFFFD) {
            appendHex(out, bytes[i++]);
        } else if (c.unicode() < 0x80) {
            appendEscapedAscii(out, bytes[i++]);
        } else if (i + 1 < n) {
            out += char(bytes[i]);
            out += char(bytes[i + 1]);
            i += 2;
        } else {
            appendHex(out, bytes[i++]);
        }
    }
    // Bytes the text did not account for (never with the code page's decoder) still get logged.
    while (i < n)
        appendHex(out, bytes[i++]);
    return out;
}

void MessageLog::write(const QByteArray& datagram, const QString& text) {
    add(datagram, text);
    flush();
}

void MessageLog::add(const QByteArray& datagram, const QString& text) {
    added_.push_back(Received{clock_(), datagram, text});
}

void MessageLog::flush() {
    if (added_.empty() && waiting_.empty())
        return;
    const QDate today = added_.empty() ? waiting_.back().day : added_.back().time.date();
    // One path resolution per write: the folder is the file's parent, matched as it exists.
    const QString path = platform::localPath(fileName(today));
    if (!QFileInfo(QFileInfo(path).path()).isDir()) {
        // Logging is switched off by removing the folder; what waited goes with it.
        added_.clear();
        waiting_.clear();
        failing_ = false;
        return;
    }
    for (const Received& r : added_) {
        QByteArray line = r.time.time().toString("HH:mm:ss").toLatin1();
        line += "  ";
        line += lineText(r.datagram, r.text);
        line += "\r\n";
        waiting_.push_back(Line{r.time.date(), std::move(line)});
    }
    added_.clear();
    while (waiting_.size() > MaxWaitingLines)
        waiting_.pop_front();
    writeWaiting(today, path);
}

bool MessageLog::writeWaiting(const QDate& today, const QString& todaysPath) {
    while (!waiting_.empty()) {
        const QDate day = waiting_.front().day;
        const QString path = day == today ? todaysPath : platform::localPath(fileName(day));
        QFile file(path);
        bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
        // In order of arrival; a line that fails stays first in line for the next message.
        while (ok && !waiting_.empty() && waiting_.front().day == day) {
            const QByteArray& bytes = waiting_.front().bytes;
            ok = file.write(bytes) == bytes.size();
            if (ok)
                waiting_.pop_front();
        }
        if (ok)
            ok = file.flush();
        file.close();
        if (!ok) {
            if (!failing_)
                platform::logEvent(QStringLiteral("cannot write the message log %1 (%2); its lines "
                                                  "are kept until it can be written")
                                       .arg(path, file.errorString()));
            failing_ = true;
            return false;
        }
    }
    if (failing_)
        platform::logEvent(QStringLiteral("the message log is written again"));
    failing_ = false;
    return true;
}

} // namespace net
