#include "wait_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace waiting {

int WaitingCount(const WaitTable& table) {
    const int n = table.count();
    int waiting = 0;
    for (int row = 1; row <= n; ++row)
        waiting += table.cell(row, State).trimmed() != QLatin1String("2");
    return waiting;
}

int RoomOfTable(int table, bool reservationsApart) {
    return reservationsApart && table >= 4 ? table - 4 : table;
}

int RoomWaiting(const SpData& tables, int room, bool reservationsApart) {
    if (room < 0 || room >= int(tables.size()))
        return 0;
    int n = WaitingCount(tables[size_t(room)]);
    if (reservationsApart && room + 4 < int(tables.size()))
        n += WaitingCount(tables[size_t(room + 4)]);
    return n;
}

void CallPace::recordCall(int room, const QDateTime& at) {
    std::deque<QDateTime>& calls = calls_[room];
    // A clock set back puts a call among the earlier ones rather than after them.
    calls.insert(std::upper_bound(calls.begin(), calls.end(), at), at);
    while (calls.size() > size_t(RecentCalls))
        calls.pop_front();
}

WaitEstimate CallPace::estimate(int room, int waiting, const QDateTime& now) const {
    WaitEstimate e;
    e.waiting = waiting;
    const auto it = calls_.find(room);
    if (it == calls_.end())
        return e;
    const QDateTime from = now.addSecs(-qint64(WindowMinutes) * 60);
    std::vector<qint64> times;
    for (const QDateTime& t : it->second)
        if (t.date() == now.date() && t >= from && t <= now)
            times.push_back(t.toMSecsSinceEpoch());
    if (times.size() < size_t(MinimumCalls))
        return e;

    std::vector<qint64> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const size_t mid = gaps.size() / 2;
    const double pace =
        gaps.size() % 2 ? double(gaps[mid]) : (double(gaps[mid - 1]) + double(gaps[mid])) / 2;
    if (double(now.toMSecsSinceEpoch() - times.back()) > IdlePaces * pace)
        return e;

    e.paceMinutes = pace / 60000;
    if (waiting <= 0) {
        e.estimateMinutes = 0;
        return e;
    }
    const double minutes = pace * waiting / 60000;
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
