/*
 * Counts the patients still waiting in each room's tables and turns the times at which a room has
 * called into an estimate of how long its last waiting patient may wait. CallPace keeps each
 * room's calls sorted through recordCall. estimate keeps the calls of today's window, takes the
 * median gap between them as the pace and multiplies it by a waiting count such as RoomWaiting
 * gives. The cached day bounds are mutable state that estimate refreshes. WaitingText and
 * EstimateText format the results for the screen.
 */
#include "waiting/wait_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace waiting {

int WaitingCount(const WaitTable& table) {
    // Run on every drawing of a list: the rows are looked at in place.
    int waiting = 0;
    for (int r = 1; r <= WaitTable::Rows; ++r) {
        const Patient& p = table.row(r);
        if (p.name.isEmpty() && p.code.isEmpty())
            break;
        const QString& state = p.state;
        // A one-character state is compared directly, which avoids trimming; longer states are
        // trimmed first, so " 2 " also counts as held.
        const bool held =
            state.size() == 1 ? state == QLatin1Char('2') : state.trimmed() == QLatin1String("2");
        waiting += !held;
    }
    return waiting;
}

int RoomOfTable(int table, bool reservationsApart) {
    return reservationsApart && table >= 4 ? table - 4 : table;
}

int RoomWaiting(const SpData& tables, int room, bool reservationsApart) {
    if (room < 0 || room >= int(tables.size()))
        return 0;
    int n = WaitingCount(tables[size_t(room)]);
    // Rooms 4..7 have no reservation table past the array, so room 5 counts table 5 only.
    if (reservationsApart && room + 4 < int(tables.size()))
        n += WaitingCount(tables[size_t(room + 4)]);
    return n;
}

void CallPace::recordCall(int room, const QDateTime& at) {
    std::deque<Call>& calls = calls_[room];
    const Call call{at.toMSecsSinceEpoch(), at.date().toJulianDay()};
    // A clock set back puts a call among the earlier ones rather than after them.
    calls.insert(std::upper_bound(calls.begin(), calls.end(), call), call);
    while (calls.size() > size_t(RecentCalls))
        calls.pop_front();
}

WaitEstimate CallPace::estimate(int room, int waiting, const QDateTime& now) const {
    return estimate(room, waiting, now.toMSecsSinceEpoch());
}

WaitEstimate CallPace::estimate(int room, int waiting, qint64 nowMs) const {
    WaitEstimate e;
    e.waiting = waiting;
    const auto it = calls_.find(room);
    if (it == calls_.end())
        return e;
    // The zero bounds a new CallPace starts with make the first estimate fill them in.
    if (nowMs < todayStartMs_ || nowMs >= todayEndMs_) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(nowMs).date();
        today_ = day.toJulianDay();
        todayStartMs_ = day.startOfDay().toMSecsSinceEpoch();
        todayEndMs_ = day.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    const qint64 today = today_;
    const qint64 from = nowMs - qint64(WindowMinutes) * 60 * 1000;
    std::vector<qint64> times;
    // The deque is sorted, so times come out ascending and every gap is non-negative.
    for (const Call& c : it->second)
        if (c.day == today && c.ms >= from && c.ms <= nowMs)
            times.push_back(c.ms);
    if (times.size() < size_t(MinimumCalls))
        return e;

    std::vector<qint64> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const size_t mid = gaps.size() / 2;
    // Median example: calls at 0, 4, 10 and 12 minutes give the sorted gaps 2, 4, 6 and a pace of
    // 4 minutes. Four gaps 2, 4, 6, 8 give (4 + 6) / 2 = 5.
    const double pace =
        gaps.size() % 2 ? double(gaps[mid]) : (double(gaps[mid - 1]) + double(gaps[mid])) / 2;
    // With a 4-minute pace, 13 minutes since the last call is more than 12, so no estimate is
    // given.
    if (double(nowMs - times.back()) > IdlePaces * pace)
        return e;

    e.paceMinutes = pace / 60000;
    if (waiting <= 0) {
        e.estimateMinutes = 0;
        return e;
    }
    const double minutes = pace * waiting / 60000;
    // Example: a 4-minute pace with 7 waiting gives 28 minutes, 28 / 5 = 5.6, rounded to 6, so 30.
    // A 1.2-minute pace with 1 waiting rounds to 0 and is raised to 5.
    e.estimateMinutes = std::max(5, int(std::lround(minutes / 5)) * 5);
    return e;
}

QString WaitingText(int waiting) {
    return QStringLiteral("대기 %1명").arg(waiting);
}

QString EstimateText(int minutes) {
    if (minutes > LongestShownMinutes)
        return QStringLiteral("%1분 이상").arg(LongestShownMinutes);
    return QStringLiteral("약 %1분").arg(minutes);
}

} // namespace waiting
