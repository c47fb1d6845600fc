#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Tells the installer what happened and when: one line on standard error,
// "YYYY-MM-DD HH:MM:SS kovcall: text" in local time, which the journal or a log file keeps.
// Line breaks in the text become " / ", so one event stays one line. Every line the display
// writes to standard error goes through here.
void logEvent(const QString& text);

// The line logEvent writes for `text` at `when`, without the line end.
QString eventLine(const QString& text, const QDateTime& when);

// Sends Qt's own messages (qWarning, and the warnings of Qt itself) through logEvent, so they
// carry the same time stamp.
void logQtMessages();

} // namespace platform
