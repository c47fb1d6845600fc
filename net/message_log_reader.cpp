/*
 * Reads a daily message log back into timed messages. The file is split on LF, a trailing CR is
 * dropped and empty lines are ignored. Each other line must be a valid hh:mm:ss time, two spaces
 * and at least one message byte, or it is counted in skipped. The message part is unescaped to the
 * bytes received, then decoded from CP949.
 */
#include "net/message_log_reader.h"

#include "platform/codepage.h"

#include <QFile>

namespace net {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray UnescapeLogText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    // A CP949 trail byte is never a backslash, so every backslash starts an escape.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash as the last byte has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[i + 1];
        if (e == 'r' || e == 'n' || e == 't' || e == '\\') {
            out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
            ++i;
        } else if (e == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 &&
                   hexDigit(text[i + 3]) >= 0) {
            // For example \x1F gives 1*16+15 = 31; the index then skips the x and both digits.
            out += char(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        } else {
            // Unknown escape: the backslash stays, and the next byte is copied on the following
            // pass.
            out += text[i];
        }
    }
    return out;
}

std::optional<LogFile> ReadMessageLog(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    LogFile log;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QTime time = QTime::fromString(QString::fromLatin1(line.left(8)), "HH:mm:ss");
        if (line.size() < 11 || !time.isValid() || line.mid(8, 2) != "  ") {
            ++log.skipped;
            continue;
        }
        log.lines.append({time, platform::fromCp949(UnescapeLogText(line.mid(10)))});
    }
    return log;
}

} // namespace net
