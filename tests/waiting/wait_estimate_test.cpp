/*
 * Tests how CallPace turns the call times recorded per room into a pace and a wait estimate, and
 * also tests the waiting counts and the screen texts. The pace is the median interval between
 * today's recent calls, and the estimate is the minutes for the patients still waiting. Each table
 * case records its calls into a fresh CallPace for room 1, asks for an estimate at a given moment,
 * and checks the count, the pace and the estimate. It also checks that room 2, which got no calls,
 * has neither a pace nor an estimate.
 */
#include "waiting/wait_estimate.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using waiting::CallPace;
using waiting::WaitEstimate;

namespace {

// "2026-12-13 09:45" or "2026-12-13 09:45:30", local time.
QDateTime at(const char* text) {
    // "yyyy-MM-dd HH:mm" is exactly 16 characters, so any longer text is read with seconds.
    const QString t = QString::fromLatin1(text);
    return QDateTime::fromString(t, t.size() > 16 ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd HH:mm");
}

// Calls of one day at the given times ("09:45").
std::vector<QDateTime> day(const QStringList& times, const char* date = "2026-12-13") {
    // Each time is prefixed with the date, so all calls of one call to day() fall on the same day;
    // 2026-12-13 is the "today" of most cases.
    std::vector<QDateTime> out;
    for (const QString& t : times)
        out.push_back(at((QString(date) + " " + t).toLatin1().constData()));
    return out;
}

// An empty pace or estimate means the case expects no estimate at all.
struct Case {
    const char* what;
    std::vector<QDateTime> calls;
    const char* now;
    int waiting;
    std::optional<double> pace;
    std::optional<int> estimate;
};

} // namespace

TEST(CallPace, EstimatesFromTheMedianIntervalOfTodaysRecentCalls) {
    // Worked numbers: five-minute gaps with 4 waiting give pace 5 and 5×4 = 20. In the ten calls,
    // the gaps 4,4,4,30,4,4,4,4,4 have median 4, and 4×5 = 20. Gaps of 3, 4, 5 and 6 give (4+5)/2
    // = 4.5, and 4.5×2 = 9 rounds to 10. A pace of 3 gives 12, which rounds to 10 for 4 waiting,
    // and 18, which rounds to 20 for 6. A pace of 0.5 gives 1, which is raised to 5. A last call
    // at 09:55 with pace 5 still counts at 10:10 but not one second later.
    const Case cases[] = {
        {"no calls", {}, "2026-12-13 10:00", 4, {}, {}},
        {"two calls", day({"09:50", "09:55"}), "2026-12-13 09:57", 4, {}, {}},
        {"three calls five minutes apart", day({"09:45", "09:50", "09:55"}), "2026-12-13 09:57", 4,
         5, 20},
        // The mean of these intervals would say 6.9 minutes and 35 for five; one long case
        // does not slow the whole queue down.
        {"ten calls with one long gap",
         day({"09:00", "09:04", "09:08", "09:12", "09:42", "09:46", "09:50", "09:54", "09:58",
              "10:02"}),
         "2026-12-13 10:03", 5, 4, 20},
        // All thirteen would give a median of 6.5 minutes.
        {"only the last ten calls",
         day({"08:40", "08:50", "09:00", "09:10", "09:20", "09:30", "09:40", "09:43", "09:46",
              "09:49", "09:52", "09:55", "09:58"}),
         "2026-12-13 10:00", 5, 3, 15},
        {"calls before the last 90 minutes do not count",
         day({"08:00", "08:05", "08:10", "09:35", "09:38"}),
         "2026-12-13 09:41",
         2,
         {},
         {}},
        {"idle for exactly three paces still counts", day({"09:45", "09:50", "09:55"}),
         "2026-12-13 10:10", 4, 5, 20},
        {"idle for longer than three paces",
         day({"09:45", "09:50", "09:55"}),
         "2026-12-13 10:10:01",
         4,
         {},
         {}},
        {"nobody waits", day({"09:45", "09:50", "09:55"}), "2026-12-13 09:57", 0, 5, 0},
        {"rounded down to 5 minutes", day({"09:48", "09:51", "09:54"}), "2026-12-13 09:55", 4, 3,
         10},
        {"rounded up to 5 minutes", day({"09:48", "09:51", "09:54"}), "2026-12-13 09:55", 6, 3, 20},
        {"never less than 5 minutes while anyone waits", day({"09:54:00", "09:54:30", "09:55:00"}),
         "2026-12-13 09:55:10", 2, 0.5, 5},
        {"beyond 90 minutes", day({"09:30", "09:40", "09:50"}), "2026-12-13 09:55", 10, 10, 100},
        {"an even number of intervals takes the middle two",
         day({"09:40", "09:43", "09:47", "09:52", "09:58"}), "2026-12-13 10:00", 2, 4.5, 10},
        {"the evening before midnight", day({"23:45", "23:50", "23:55"}), "2026-12-13 23:57", 4, 5,
         20},
        {"yesterday's calls after midnight",
         day({"23:45", "23:50", "23:55"}),
         "2026-12-14 00:01",
         4,
         {},
         {}},
        {"a night that crosses midnight counts today's calls",
         [] {
             std::vector<QDateTime> c = day({"23:45", "23:50", "23:55"});
             for (const QDateTime& t : day({"00:01", "00:03", "00:05"}, "2026-12-14"))
                 c.push_back(t);
             return c;
         }(),
         "2026-12-14 00:06", 3, 2, 5},
    };
    // A new CallPace per case keeps the calls of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallPace pace;
        for (const QDateTime& t : c.calls)
            pace.recordCall(1, t);
        const WaitEstimate e = pace.estimate(1, c.waiting, at(c.now));
        EXPECT_EQ(e.waiting, c.waiting);
        ASSERT_EQ(e.paceMinutes.has_value(), c.pace.has_value());
        if (c.pace) {
            // The pace is a double, 4.5 in one case, so it is compared within a tolerance.
            EXPECT_NEAR(*e.paceMinutes, *c.pace, 1e-9);
        }
        EXPECT_EQ(e.estimateMinutes, c.estimate);
        // Another room's estimate is its own.
        const WaitEstimate other = pace.estimate(2, c.waiting, at(c.now));
        EXPECT_FALSE(other.paceMinutes || other.estimateMinutes);
    }
}

// Calls recorded as 09:55, 09:45, 09:50 must still give five-minute gaps, so the pace is 5 and the
// estimate is 5×4 = 20.
TEST(CallPace, KeepsCallsInTimeOrderWhenTheClockIsSetBack) {
    CallPace pace;
    for (const QDateTime& t : day({"09:55", "09:45", "09:50"}))
        pace.recordCall(1, t);
    const WaitEstimate e = pace.estimate(1, 4, at("2026-12-13 09:57"));
    EXPECT_EQ(e.paceMinutes, 5);
    EXPECT_EQ(e.estimateMinutes, 20);
}

TEST(WaitingCount, CountsEveryListedPatientButTheHeld) {
    waiting::WaitTable table;
    const char* states[] = {"1", "2", "8", "1", " 2", ""};
    int row = 0;
    for (const char* s : states)
        table.writeRow(++row, waiting::Patient{"p", QString::number(row), "1", "1", "090000", s});
    EXPECT_EQ(waiting::WaitingCount(table), 4);
    EXPECT_EQ(waiting::WaitingCount(waiting::WaitTable()), 0);

    // With reservations apart a room calls its reserved patients too: table 5 is the
    // reservation table of the room of table 1.
    waiting::SpData tables;
    tables[1] = table;
    tables[5].writeRow(1, waiting::Patient{"r", "R1", "1", "6", "100000", "8"});
    // With reservations apart, room 1 also counts the one row of its reservation table 5, so 4 + 1
    // = 5.
    EXPECT_EQ(waiting::RoomWaiting(tables, 1, true), 5);
    EXPECT_EQ(waiting::RoomWaiting(tables, 1, false), 4);
    // Table 5 belongs to room 1 only when reservations are apart; otherwise it is a room of its
    // own.
    EXPECT_EQ(waiting::RoomOfTable(5, true), 1);
    EXPECT_EQ(waiting::RoomOfTable(5, false), 5);
}

TEST(WaitTexts, AreTheScreensOwn) {
    EXPECT_EQ(waiting::WaitingText(4), QString::fromUtf8("대기 4명"));
    EXPECT_EQ(waiting::EstimateText(20), QString::fromUtf8("약 20분"));
    EXPECT_EQ(waiting::EstimateText(90), QString::fromUtf8("약 90분"));
    // 90 minutes is still shown as a number, and anything above it is shown as "90분 이상".
    EXPECT_EQ(waiting::EstimateText(95), QString::fromUtf8("90분 이상"));
}
