#pragma once

#include "report/day_report.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The report as one HTML page that needs nothing else to be read: no script, no file or address
// beside it; its charts are SVG drawn by Qt Charts, inline.
namespace report {

struct PageOptions {
    bool codes = false; // list each call with the patient's code (never a name)
    QString logPath;    // shown as the source
    QDateTime made;
};

QString ReportPage(const DayReport& r, const PageOptions& options);

// The charts alone, as SVG documents: calls of each room per hour, and the number waiting
// through the day. Need a QApplication.
QByteArray CallsPerHourChart(const DayReport& r);
QByteArray WaitingChart(const DayReport& r);

// The hours the page shows: from the first log line's to the last's.
std::pair<int, int> ReportHours(const DayReport& r);

} // namespace report
