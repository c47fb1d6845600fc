#include "report/day_report.h"

#include "config/kovcall.h"
#include "net/message_interpreter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace report {

namespace {

constexpr int Day = 24 * 3600;
constexpr int HalfDay = 12 * 3600;

// A patient record of a message, the fields a report needs.
struct Record {
    QString key; // the code as the display finds it: trimmed, lower case
    QString code;
    QString room;
    QString time;
    double state = 0;
};

QString roomText(const QString& field) {
    return KovCall::NumberText(std::fabs(KovCall::NumberValue(field)));
}

Record recordOf(const QString& text) {
    const QStringList f = net::SplitUpTo(text, '^', 8);
    Record r;
    r.code = f.value(0).trimmed();
    r.key = r.code.toLower();
    r.room = roomText(f.value(3));
    r.time = f.value(4).trimmed();
    r.state = KovCall::NumberValue(f.value(5));
    return r;
}

bool leaves(const Record& r) {
    return r.state == 2 || r.state == 3;
}

// One message: the records it lists (or takes off) and its call, as the display applies them.
struct Message {
    QString command;
    QList<Record> listed;
    std::optional<Record> called;
};

Message messageOf(const QString& text) {
    Message m;
    const qsizetype close = text.indexOf('>');
    const QString content = close < 0 ? text.mid(1) : text.mid(1, close - 1);
    const QStringList head = net::SplitUpTo(content, '^', 3);
    m.command = head.value(1);
    const QString body =
        head.size() > 2 ? content.mid(head.value(0).size() + m.command.size() + 2) : QString();
    if (m.command == "List")
        return m;
    QString rest = body;
    if (m.command == "Call") {
        const qsizetype bar = body.indexOf('|');
        Record r = recordOf(bar < 0 ? body : body.left(bar));
        const QString room = net::SplitUpTo(bar < 0 ? body : body.left(bar), '^', 8).value(3);
        const qsizetype dash = room.indexOf('-');
        r.room = roomText(dash < 0 ? room : room.mid(dash + 1));
        m.called = r;
        rest = bar < 0 ? QString() : body.mid(bar + 1);
    }
    if (m.command == "All" || m.command == "Call") {
        for (const QString& record : net::SplitUpTo(rest, '|', net::MessageInterpreter::MaxRecords))
            if (!record.isEmpty())
                m.listed << recordOf(record);
    } else {
        m.listed << recordOf(body);
    }
    return m;
}

// Who waits where, from the log's order of events.
class Waiting {
public:
    // The patient is listed in a room from `at` (unless already there).
    void place(const QString& key, const QString& room, int since, int at) {
        Patient& p = patients_[key];
        if (p.since && p.room == room)
            return;
        // Listed for the first time: it has waited since its registration (a display started
        // in the middle of the day lists its patients late).
        const bool first = !p.seen;
        end(key, at);
        p.room = room;
        p.since = first ? std::clamp(since, 0, at) : at;
    }
    // The patient leaves whatever list holds it (only `room`'s, when one is given).
    void end(const QString& key, int at, const QString& room = {}) {
        Patient& p = patients_[key];
        p.seen = true;
        if (!p.since || (!room.isEmpty() && p.room != room))
            return;
        if (at > *p.since)
            segments_[p.room].push_back({*p.since, at});
        p.since.reset();
    }
    // A call of a patient the log had not listed: it waited since its registration.
    void called(const QString& key, const QString& room, std::optional<int> registered, int at) {
        Patient& p = patients_[key];
        if (!p.seen && registered)
            place(key, room, *registered, at);
        end(key, at);
    }
    void endAll(int at) {
        for (auto& [key, p] : patients_)
            end(key, at);
    }

    // The number waiting in a room from each time it changed on.
    std::vector<std::pair<int, int>> steps(const QString& room) const {
        std::map<int, int> change;
        const auto it = segments_.find(room);
        if (it != segments_.end())
            for (const auto& [from, to] : it->second) {
                ++change[from];
                --change[to];
            }
        std::vector<std::pair<int, int>> out;
        int n = 0;
        for (const auto& [at, delta] : change) {
            if (delta == 0)
                continue;
            n += delta;
            out.push_back({at, n});
        }
        return out;
    }
    std::set<QString> rooms() const {
        std::set<QString> out;
        for (const auto& [room, s] : segments_)
            out.insert(room);
        return out;
    }

private:
    struct Patient {
        QString room;
        std::optional<int> since; // waiting in `room` since
        bool seen = false;        // listed, called or taken off before
    };
    std::map<QString, Patient> patients_;
    std::map<QString, std::vector<std::pair<int, int>>> segments_;
};

int secondOf(const QTime& t) {
    return t.msecsSinceStartOfDay() / 1000;
}

bool roomBefore(const QString& a, const QString& b) {
    const double x = KovCall::NumberValue(a), y = KovCall::NumberValue(b);
    return x != y ? x < y : a < b;
}

} // namespace

int WholeMinutes(double seconds) {
    return int(std::floor(seconds / 60 + 0.5));
}

std::optional<int> MedianMinutes(std::vector<int> seconds) {
    if (seconds.empty())
        return std::nullopt;
    std::sort(seconds.begin(), seconds.end());
    const size_t mid = seconds.size() / 2;
    return WholeMinutes(seconds.size() % 2 ? seconds[mid]
                                           : (double(seconds[mid - 1]) + seconds[mid]) / 2);
}

std::optional<int> PercentileMinutes(std::vector<int> seconds, int p) {
    if (seconds.empty())
        return std::nullopt;
    std::sort(seconds.begin(), seconds.end());
    const size_t rank = size_t(std::ceil(double(p) / 100 * double(seconds.size())));
    return WholeMinutes(seconds[std::clamp<size_t>(rank, 1, seconds.size()) - 1]);
}

namespace {

std::optional<int> timeOfDay(const QString& hhmmss) {
    const QString t = hhmmss.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || t.size() < 5 || t.size() > 6 || n < 0)
        return std::nullopt;
    const int h = n / 10000, m = n / 100 % 100, s = n % 100;
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

int registrationSecond(int time, int lineSecond) {
    if (time <= lineSecond)
        return time;
    return time - lineSecond > HalfDay ? time - Day : lineSecond;
}

} // namespace

std::optional<int> RegistrationSecond(const QString& hhmmss, int lineSecond) {
    const std::optional<int> time = timeOfDay(hhmmss);
    return time ? std::optional<int>(registrationSecond(*time, lineSecond)) : std::nullopt;
}

DayReport BuildDayReport(const QDate& day, const net::LogFile& log, const ReceptionTimes& dayList) {
    DayReport report;
    report.day = day;
    report.skippedLines = log.skipped;
    std::vector<std::pair<int, Message>> messages;
    for (const net::LogLine& line : log.lines)
        messages.push_back({secondOf(line.time), messageOf(line.message)});
    report.messages = int(messages.size());
    if (!messages.empty()) {
        report.firstSecond = messages.front().first;
        report.lastSecond = messages.back().first;
    }

    // Each patient's registration where a record of it gives one: the first in the log.
    std::map<QString, QString> registration;
    auto note = [&](const Record& r) {
        if (!r.key.isEmpty() && timeOfDay(r.time) && !registration.count(r.key))
            registration[r.key] = r.time;
    };
    for (const auto& [at, m] : messages) {
        for (const Record& r : m.listed)
            note(r);
        if (m.called)
            note(*m.called);
    }
    // The day list for called patients the log gives no registration of.
    std::map<QString, QStringList> listed;
    const bool lacking = std::any_of(messages.begin(), messages.end(), [&](const auto& e) {
        return e.second.called && !e.second.called->key.isEmpty() &&
               !registration.count(e.second.called->key);
    });
    if (lacking && dayList) {
        report.dayListRead = true;
        try {
            listed = dayList();
        } catch (const std::exception& e) {
            report.dayListError = QString::fromUtf8(e.what());
        }
    }
    // The registration of a record at a line: its own time, else the log's, else the day
    // list's latest not after the line.
    auto registeredAt = [&](const Record& r, int at) -> std::optional<int> {
        if (auto own = RegistrationSecond(r.time, at))
            return own;
        if (const auto it = registration.find(r.key); it != registration.end())
            return RegistrationSecond(it->second, at);
        // A patient registered twice in a day: the registration the call answers.
        std::optional<int> latest, earliest;
        if (const auto it = listed.find(r.key); it != listed.end())
            for (const QString& t : it->second)
                if (const std::optional<int> time = timeOfDay(t)) {
                    if (*time <= at)
                        latest = std::max(latest.value_or(*time), *time);
                    earliest = std::min(earliest.value_or(*time), *time);
                }
        if (latest)
            return latest;
        return earliest ? std::optional<int>(registrationSecond(*earliest, at)) : std::nullopt;
    };

    Waiting waiting;
    std::set<std::pair<QString, QString>> calledBefore; // (patient, room)
    for (const auto& [at, m] : messages) {
        for (const Record& r : m.listed) {
            if (r.key.isEmpty())
                continue;
            if (leaves(r))
                waiting.end(r.key, at);
            else if (m.command == "Del")
                waiting.end(r.key, at, r.room);
            else
                waiting.place(r.key, r.room, registeredAt(r, at).value_or(at), at);
        }
        if (!m.called || m.called->key.isEmpty())
            continue;
        const Record& r = *m.called;
        // Held or finished: the display takes the patient off and calls no one.
        if (leaves(r)) {
            waiting.end(r.key, at);
            continue;
        }
        CallEntry call;
        call.code = r.code;
        call.room = r.room;
        call.calledAt = at;
        call.registeredAt = registeredAt(r, at);
        if (call.registeredAt)
            call.waitSeconds = std::max(0, at - *call.registeredAt);
        call.firstOfPatient = calledBefore.insert({r.key, r.room}).second;
        report.calls.push_back(call);
        waiting.called(r.key, r.room, call.registeredAt, at);
    }
    waiting.endAll(report.lastSecond);

    std::set<QString> rooms = waiting.rooms();
    for (const CallEntry& c : report.calls)
        rooms.insert(c.room);
    std::vector<QString> ordered(rooms.begin(), rooms.end());
    std::sort(ordered.begin(), ordered.end(), roomBefore);
    for (const QString& room : ordered) {
        RoomReport rr;
        rr.room = room;
        std::vector<int> waits;
        std::array<std::vector<int>, 24> hourWaits;
        for (const CallEntry& c : report.calls) {
            if (c.room != room)
                continue;
            ++rr.calls;
            const int hour = std::clamp(c.calledAt / 3600, 0, 23);
            ++rr.callsPerHour[size_t(hour)];
            if (!c.firstOfPatient)
                continue;
            ++rr.patientsCalled;
            if (!c.waitSeconds) {
                ++rr.waitsUnknown;
                continue;
            }
            waits.push_back(*c.waitSeconds);
            hourWaits[size_t(hour)].push_back(*c.waitSeconds);
        }
        rr.medianWaitMinutes = MedianMinutes(waits);
        rr.p90WaitMinutes = PercentileMinutes(waits, 90);
        for (size_t h = 0; h < 24; ++h)
            rr.medianWaitPerHour[h] = MedianMinutes(hourWaits[h]);
        rr.waiting = waiting.steps(room);
        report.rooms.push_back(rr);
    }
    return report;
}

} // namespace report
