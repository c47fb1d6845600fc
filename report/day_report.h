#pragma once

#include "net/message_log_reader.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A day of the clinic from its message log: the calls of each room, how long the called
// patients had waited since their registration, and how many waited through the day. Times are
// seconds since the start of the report's day.
namespace report {

struct CallEntry {
    QString code; // as the message has it; shown only when asked for
    QString room;
    int calledAt = 0; // the time of the call's log line
    // The patient's registration ("HHMMSS" of the record, else of an earlier or later record of
    // the patient in the log, else the day list); negative for the evening before.
    std::optional<int> registeredAt;
    std::optional<int> waitSeconds;
    // The room's first call of this patient today; a call repeated for a patient who did not
    // come counts as a call, not as another patient.
    bool firstOfPatient = true;
};

struct RoomReport {
    QString room;
    int calls = 0;
    int patientsCalled = 0;
    // Of the first calls with a known registration, in whole minutes.
    std::optional<int> medianWaitMinutes;
    std::optional<int> p90WaitMinutes;
    int waitsUnknown = 0; // first calls without a registration time
    std::array<int, 24> callsPerHour{};
    std::array<std::optional<int>, 24> medianWaitPerHour{};
    // The number waiting from each time on: the times it changed, in order.
    std::vector<std::pair<int, int>> waiting;
};

struct DayReport {
    QDate day;
    int messages = 0;
    int skippedLines = 0;
    int firstSecond = 0; // of the first and last log lines
    int lastSecond = 0;
    bool dayListRead = false; // asked the day list for registration times the log lacked
    QString dayListError;
    std::vector<RoomReport> rooms; // in the order of their numbers
    std::vector<CallEntry> calls;  // in the log's order
};

// The day list's registration times ("HHMMSS") by patient code (trimmed, lower case). Asked
// only when the log lacks the registration of a called patient; it may throw std::exception
// (a day list that cannot be read), which leaves those waits unknown.
using ReceptionTimes = std::function<std::map<QString, QStringList>()>;

DayReport BuildDayReport(const QDate& day, const net::LogFile& log,
                         const ReceptionTimes& dayList = {});

// Whole minutes of a number of seconds, halves up.
int WholeMinutes(double seconds);
// The median in whole minutes (the mean of the middle two of an even count); empty for none.
std::optional<int> MedianMinutes(std::vector<int> seconds);
// The p-th percentile by nearest rank (the smallest value with at least p % at or below it), in
// whole minutes; empty for none.
std::optional<int> PercentileMinutes(std::vector<int> seconds, int p);

// "HHMMSS" (or "HMMSS") as seconds of the day of a line at `lineSecond`: a time after the line
// by more than twelve hours was the evening before (negative); one after it by less is a
// registration clock ahead of the display's and counts as the line's time.
std::optional<int> RegistrationSecond(const QString& hhmmss, int lineSecond);

} // namespace report
