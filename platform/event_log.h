#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Tells the installer what happened and when: one line on standard error,
// "YYYY-MM-DD HH:MM:SS kovcall: text", which the journal or a log file keeps. Line breaks in the
// text become " / ", so one event stays one line.
void logEvent(const QString& text);

// The line logEvent writes for `text` at `when`, without the line end.
QString eventLine(const QString& text, const QDateTime& when);

} // namespace platform
