#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The daily message log read back (the display writes it with MessageLog).
namespace net {

// The bytes the message part of a log line stands for: \r, \n, \t, \\ and \xNN undone. A
// backslash before anything else stands for itself.
QByteArray UnescapeLogText(const QByteArray& text);

struct LogLine {
    QTime time;      // of reception
    QString message; // as received, decoded from CP949
};

struct LogFile {
    QList<LogLine> lines;
    // Lines that are not "hh:mm:ss", two spaces and a message (a line cut short by a crash).
    int skipped = 0;
};

// Reads a log file (a local path). Empty, with the reason in `error`, when it cannot be read.
std::optional<LogFile> ReadMessageLog(const QString& path, QString* error = nullptr);

} // namespace net
