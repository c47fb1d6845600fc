#pragma once

#include "waiting/wait_table.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <map>
#include <optional>

// How many patients a room still has waiting, and about how long the last of them may wait,
// from the pace at which the room has called today.
namespace waiting {

// Patients of a table who still wait: every listed row except the held ones (state 2).
int WaitingCount(const WaitTable& table);

// The room a table belongs to, as the index of the room's own table: with reservations shown
// apart, tables 4..7 are the reservations of the rooms of tables 0..3.
int RoomOfTable(int table, bool reservationsApart);

// Patients waiting for the room of table `room` (0..7): its own table and, with reservations
// shown apart, its reservation table as well, for the room calls both.
int RoomWaiting(const SpData& tables, int room, bool reservationsApart);

struct WaitEstimate {
    int waiting = 0;
    // Median interval between the room's recent calls; empty while there is no estimate.
    std::optional<double> paceMinutes;
    // The pace times the patients waiting, rounded to 5 minutes (at least 5 while anyone
    // waits); empty while there is no estimate.
    std::optional<int> estimateMinutes;
    bool operator==(const WaitEstimate&) const = default;
};

// The times at which each room called, and the estimate they give.
class CallPace {
public:
    // The pace looks at today's calls of the last WindowMinutes, the last RecentCalls of them.
    static constexpr int RecentCalls = 10;
    static constexpr int WindowMinutes = 90;
    // Fewer calls than this give no pace worth showing.
    static constexpr int MinimumCalls = 3;
    // A room silent for longer than this many paces has paused (a break, a long case).
    static constexpr int IdlePaces = 3;

    // A call of the room at the time its message was received.
    void recordCall(int room, const QDateTime& at);
    // The estimate for `waiting` patients of the room at `now`.
    WaitEstimate estimate(int room, int waiting, const QDateTime& now) const;
    // The same at `nowMs` since the epoch: no time-zone work while the local day lasts, so it
    // costs next to nothing at every drawing of a list.
    WaitEstimate estimate(int room, int waiting, qint64 nowMs) const;
    void clear() { calls_.clear(); }

private:
    struct Call {
        qint64 ms = 0;  // since the epoch
        qint64 day = 0; // the local date's Julian day
        bool operator<(const Call& o) const { return ms < o.ms; }
    };
    // The last RecentCalls of each room, in order. Estimates are worked out at every drawing of
    // a list: the times are kept as numbers rather than converted each time.
    std::map<int, std::deque<Call>> calls_;
    // The local day of the last estimate: its Julian day and where it starts and ends.
    mutable qint64 today_ = 0, todayStartMs_ = 0, todayEndMs_ = 0;
};

// The texts of the screen: "대기 4명"; "약 20분", or "90분 이상" above LongestShownMinutes.
constexpr int LongestShownMinutes = 90;
QString WaitingText(int waiting);
QString EstimateText(int minutes);

} // namespace waiting
