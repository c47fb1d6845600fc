/*
 * Checks the daily report built from the display's message log. It covers reading the CP949 log,
 * undoing its escapes, per-room calls and waits, the figure helpers, the SVG charts, the HTML page
 * and the command-line tool. Before each test the Report fixture writes the Morning log below the
 * test drives folder, and log() reads it back. BuildDayReport takes that log and, optionally, a
 * callable that supplies registration times from the clinic's day list. The expectations rest on
 * the worked waits in the comment above Morning.
 */
#include "net/message_log_reader.h"
#include "platform/codepage.h"
#include "report/day_report.h"
#include "report/report_page.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A morning of two rooms as the display logs it (CP949, CR LF). The waits of the first calls:
//   room 1: 1001 09:00 -> 09:10 10 min; 1002 09:05 -> 09:25 20 min;
//           1003 09:10 -> 09:40:30 30.5 min; 1004 09:30 -> 10:05 35 min.
//           Median of 600, 1200, 1830, 2100 s = (1200 + 1830) / 2 = 1515 s = 25 min;
//           90th percentile: rank ceil(0.9 * 4) = 4, 2100 s = 35 min.
//           1001 is called twice (09:12): one patient, two calls.
//   room 2: 2001 registered 23:50 the evening before -> 00:10 20 min; 2002 09:02 (its Ins1; the
//           call has no time) -> 09:32 30 min; 2005 09:15 (only the day list knows) -> 09:45
//           30 min. Median of 1200, 1800, 1800 s = 30 min; 90th: rank 3, 30 min.
//           2004 is "called" held (state 2): taken off, no call; 2003 is deleted.
const char* const Morning[] = {
    "00:10:00  <2^Call^2001^황보민준^1^0-2^235000^1|>",
    "09:00:00  <0^Ins1^1001^김민준^1^1^090000^1>",
    "09:02:00  <0^Ins1^2002^이서연^1^2^090200^1>",
    "09:05:00  <0^Ins1^1002^박지호^1^1^090500^1>",
    "09:10:00  <1^Call^1001^김민준^1^0-1^090000^1|1003^최수아^1^1^091000^1>",
    "09:12:00  <1^Call^1001^김민준^1^1-1^090000^1|>",
    "09:20:00  <0^Ins1^2003^정예준^1^2^092000^1>",
    "09:20:30  <0^Ins1^2004^강하은^1^2^092030^1>",
    "09:25:00  <1^Call^1002^박지호^1^0-1^090500^1|>",
    "09:30:00  <0^List>",
    "09:30:01  <0^Ins1^1005^서\\x7F하준\\r\\n^1^1^093001^1>",
    "a line cut short by a crash",
    "09:32:00  <2^Call^2002^이서연^1^0-2^^1|>",
    "09:40:00  <2^Call^2004^강하은^1^0-2^092030^2|>",
    "09:40:30  <1^Call^1003^최수아^1^0-1^091000^1|>",
    "09:45:00  <2^Call^2005^조도윤^1^0-2^^1|>",
    "09:50:00  <2^Del^2003^정예준^1^2^092000^1>",
    "10:05:00  <1^Call^1004^윤서윤^1^0-1^093000^1|>",
};
// Every patient name that appears in Morning, for the checks that no page ever shows one.
const char* const Names[] = {"황보민준", "김민준", "이서연", "박지호", "최수아",
                             "정예준",   "강하은", "하준",   "조도윤", "윤서윤"};

// Each line is encoded to CP949 and ended with CR LF, so the reader is tested against real bytes
// rather than text.
QByteArray morningFile() {
    QByteArray out;
    for (const char* line : Morning)
        out += platform::toCp949(u(line)) + "\r\n";
    return out;
}

// Seconds since midnight. A registration from the evening before comes out negative, as at(23, 50)
// - 24 * 3600 = -600 does below.
int at(int h, int m, int s = 0) {
    return h * 3600 + m * 60 + s;
}

const QDate Day(2026, 12, 13);

class Report : public ::testing::Test {
protected:
    void SetUp() override { drives.write("c/dudaruvar/logfiles/20261213.txt", morningFile()); }
    // Dereferences the reader's result, so the file written in SetUp must read successfully.
    net::LogFile log() const {
        return *net::ReadMessageLog(drives.path("c/dudaruvar/logfiles/20261213.txt"));
    }
    // The day list of the clinic: 2005 registered at 09:15 (and once more in the afternoon).
    void dayList() const {
        // Puts the setup and reservation files and the day list into c/Kov. The list holds 2005
        // twice on the test day and 2001 on the day before.
        testclinic::writeSetupAndReservations(drives.path("c/Kov"));
        jet::MdbWriter w;
        testclinic::addListTable(w, {{"20261213", "2005", "조도윤", "1", "1", 2, "09:15:00", 1},
                                     {"20261213", "2005", "조도윤", "1", "1", 2, "14:00:00", 1},
                                     {"20261212", "2001", "황보민준", "1", "1", 2, "23:50:00", 1}});
        w.save(drives.path("c/Kov/List2026.mdb"));
    }
    testenv::Drives drives;
};

} // namespace

TEST(MessageLogReader, UndoesTheEscapesOfTheLog) {
    const struct {
        const char* line;
        QByteArray bytes;
    } cases[] = {
        {R"(a\r\nb\tc)", "a\r\nb\tc"}, {R"(\\x41)", "\\x41"}, {R"(\x7F\xb1\xe8)", "\x7F\xb1\xe8"},
        {R"(\q stays)", "\\q stays"},  {R"(\x4)", "\\x4"},    {R"(end\)", "end\\"}};
    for (const auto& c : cases)
        EXPECT_EQ(net::UnescapeLogText(c.line), c.bytes) << c.line;
}

TEST_F(Report, ReadsTheLogsLinesAndSkipsBrokenOnes) {
    const net::LogFile l = log();
    // 18 Morning lines, less the one with no time or message, give 17 lines and one skipped.
    EXPECT_EQ(l.lines.size(), qsizetype(std::size(Morning)) - 1);
    EXPECT_EQ(l.skipped, 1);
    // Index 10 is the 09:30:01 line, and its \x7F and \r\n escapes come back as real characters.
    EXPECT_EQ(l.lines[10].time, QTime(9, 30, 1));
    EXPECT_EQ(l.lines[10].message, u("<0^Ins1^1005^서\x7F하준\r\n^1^1^093001^1>"));
}

TEST_F(Report, WorksOutEachRoomsCallsAndWaits) {
    int asked = 0;
    // The callable is called once here. Its map keys a patient code to registration times written
    // hhmmss. For 2005 the 09:15 entry is used, since the 14:00 entry comes after its 09:45 call.
    const report::DayReport r = report::BuildDayReport(Day, log(), [&asked] {
        ++asked;
        return std::map<QString, QStringList>{{"2005", {"091500", "140000"}}};
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.messages, 17);
    EXPECT_EQ(r.skippedLines, 1);
    ASSERT_EQ(r.rooms.size(), 2u);

    // callsPerHour counts every call. medianWaitPerHour is the median wait, in minutes, of first
    // calls made in that hour. waiting lists (second of day, patients waiting) each time the count
    // changes.
    const struct {
        const char* room;
        int calls, patients, median, p90;
        std::map<int, int> callsPerHour;
        std::map<int, int> medianWaitPerHour;
        std::vector<std::pair<int, int>> waiting;
    } expected[] = {
        // 1001 from 09:00, 1002 from 09:05; at 09:10 1003 comes as 1001 goes; 1002 called at
        // 09:25; 1004 (known only from its call) waited from 09:30, 1005 from 09:30:01; 1003
        // called at 09:40:30; 1004 called and 1005 still listed at the log's end, 10:05.
        {"1",
         5,
         4,
         25,
         35,
         {{9, 4}, {10, 1}},
         {{9, 20}, {10, 35}}, // 10, 20 and 30.5 min; 35 min
         {{at(9, 0), 1},
          {at(9, 5), 2},
          {at(9, 25), 1},
          {at(9, 30), 2},
          {at(9, 30, 1), 3},
          {at(9, 40, 30), 2},
          {at(10, 5), 0}}},
        // 2001 waited from the day's start to 00:10; 2002 09:02-09:32; 2005 09:15-09:45; 2003
        // 09:20-09:50 (deleted); 2004 09:20:30-09:40 (held).
        {"2",
         3,
         3,
         30,
         30,
         {{0, 1}, {9, 2}},
         {{0, 20}, {9, 30}},
         {{0, 1},
          {at(0, 10), 0},
          {at(9, 2), 1},
          {at(9, 15), 2},
          {at(9, 20), 3},
          {at(9, 20, 30), 4},
          {at(9, 32), 3},
          {at(9, 40), 2},
          {at(9, 45), 1},
          {at(9, 50), 0}}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const report::RoomReport& room = r.rooms[i];
        SCOPED_TRACE(e.room);
        EXPECT_EQ(room.room, e.room);
        EXPECT_EQ(room.calls, e.calls);
        EXPECT_EQ(room.patientsCalled, e.patients);
        EXPECT_EQ(room.medianWaitMinutes, e.median);
        EXPECT_EQ(room.p90WaitMinutes, e.p90);
        // All 24 hours are checked, so an hour with no call must hold 0 calls and an empty median,
        // not zero minutes.
        for (int h = 0; h < 24; ++h) {
            EXPECT_EQ(room.callsPerHour[size_t(h)],
                      e.callsPerHour.count(h) ? e.callsPerHour.at(h) : 0)
                << h;
            EXPECT_EQ(room.medianWaitPerHour[size_t(h)],
                      e.medianWaitPerHour.count(h) ? std::optional(e.medianWaitPerHour.at(h))
                                                   : std::nullopt)
                << h;
        }
        EXPECT_EQ(room.waiting, e.waiting);
    }

    // Room 1 has five calls and room 2 has three, since 2004's held call is not counted. In time
    // order, calls[0] is 2001 at 00:10 (registered 600 s before midnight, waiting 1200 s) and
    // calls[2] is 1001's 09:12 call.
    ASSERT_EQ(r.calls.size(), 8u);
    EXPECT_EQ(r.calls[0].registeredAt, at(23, 50) - 24 * 3600);
    EXPECT_EQ(r.calls[0].waitSeconds, 1200);
    EXPECT_FALSE(r.calls[2].firstOfPatient); // 1001 again
}

TEST_F(Report, LeavesWaitsUnknownWhenTheDayListCannotBeRead) {
    // The thrown message is kept in dayListError. 2005's call carries no registration time, so it
    // counts as one unknown wait in room 2. The median then rests on 1200 and 1800 s, giving 1500
    // s = 25 min.
    const report::DayReport r =
        report::BuildDayReport(Day, log(), []() -> std::map<QString, QStringList> {
            throw std::runtime_error("no day list");
        });
    EXPECT_TRUE(r.dayListRead);
    EXPECT_EQ(r.dayListError, "no day list");
    EXPECT_EQ(r.rooms[1].waitsUnknown, 1);
    EXPECT_EQ(r.rooms[1].medianWaitMinutes, 25); // 20 and 30 min
}

// MedianMinutes takes the middle value, or the mean of the middle pair, in seconds, then rounds to
// minutes with halves up: {60, 240} gives 150 s = 2.5 min, so 3. PercentileMinutes takes rank
// ceil(p/100 * n) of the sorted values. For ten values that is rank 9, 540 s = 9 min. {600, 60}
// gives rank 2, 600 s, so input order does not matter.
TEST(ReportFigures, MinutesAndPercentiles) {
    EXPECT_EQ(report::MedianMinutes({}), std::nullopt);
    EXPECT_EQ(report::MedianMinutes({90}), 2);      // 1.5 min, halves up
    EXPECT_EQ(report::MedianMinutes({60, 240}), 3); // 2.5 min
    EXPECT_EQ(report::PercentileMinutes({60, 120, 180, 240, 300, 360, 420, 480, 540, 600}, 90), 9);
    EXPECT_EQ(report::PercentileMinutes({600, 60}, 90), 10);
    // hhmmss is read with or without the leading zero. A time later than the call is taken as the
    // evening before, so 23:50 against 00:10 gives -600. The exception is 10:01 against a 10:00
    // call, which comes back as the call second. Empty, out-of-range or colon-separated text gives
    // no value.
    EXPECT_EQ(report::RegistrationSecond("093015", at(10, 0)), at(9, 30, 15));
    EXPECT_EQ(report::RegistrationSecond("93015", at(10, 0)), at(9, 30, 15));
    EXPECT_EQ(report::RegistrationSecond("235000", at(0, 10)), at(23, 50) - 24 * 3600);
    // A registration clock a minute ahead of the display's: no negative wait.
    EXPECT_EQ(report::RegistrationSecond("100100", at(10, 0)), at(10, 0));
    EXPECT_EQ(report::RegistrationSecond("", at(10, 0)), std::nullopt);
    EXPECT_EQ(report::RegistrationSecond("246000", at(10, 0)), std::nullopt);
    EXPECT_EQ(report::RegistrationSecond("09:30", at(10, 0)), std::nullopt);
}

// The charts are Qt Charts' own drawing: rooms in the legend, hours on the axis.
TEST_F(Report, ChartsAreSvgWithTheRoomsAndHours) {
    // Built without a day-list callable. Only room names in the legend and hour labels on the axis
    // are looked for in each chart's text.
    const report::DayReport r = report::BuildDayReport(Day, log());
    for (const QByteArray& svg : {report::CallsPerHourChart(r), report::WaitingChart(r)}) {
        const QString text = QString::fromUtf8(svg);
        EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(u("1진료실")));
        EXPECT_TRUE(text.contains(u("2진료실")));
        EXPECT_TRUE(text.contains(u("9시")));
        EXPECT_TRUE(text.contains(u("10시")));
    }
}

TEST_F(Report, ThePageShowsNoNameAndCodesOnlyWhenAsked) {
    const report::DayReport r = report::BuildDayReport(Day, log());
    report::PageOptions o;
    o.logPath = "c:\\dudaruvar\\logfiles\\20261213.txt";
    // Both settings are checked. Names never appear, and a patient code appears only when codes is
    // on. The page holds its two charts inline, with no script and no src or href attribute.
    for (const bool codes : {false, true}) {
        o.codes = codes;
        const QString page = report::ReportPage(r, o);
        for (const char* name : Names)
            EXPECT_FALSE(page.contains(u(name))) << name;
        EXPECT_EQ(page.contains("<td>1003</td>"), codes);
        // Nothing to fetch and nothing to run.
        EXPECT_FALSE(page.contains("<script"));
        EXPECT_FALSE(page.contains(QRegularExpression(R"((src|href)=)")));
        EXPECT_EQ(page.count("<svg"), 2);
    }
}

// As a clinic's manager runs it: the log and the day list found below the drives folder.
TEST_F(Report, ToolWritesThePageWithTheDayListsRegistrations) {
    dayList();
    const QString out = drives.path("report.html");
    // Only the date, the output file and --codes are passed. On a non-zero exit the tool's output
    // is printed.
    const testenv::ToolRun run =
        testenv::runTool("kovcall-report", {"--date", "20261213", "--out", out, "--codes"});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    // Room 2: 20, 30 and 30 minutes, 2005's registration from the day list.
    EXPECT_TRUE(page.contains(
        u("<tr><td>2진료실</td><td>3명</td><td>30분</td><td>30분</td><td>3회</td></tr>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(
        u("<tr><td>1진료실</td><td>4명</td><td>25분</td><td>35분</td><td>5회</td></tr>")));
    EXPECT_TRUE(page.contains(
        u("<tr><td>2005</td><td>2진료실</td><td>09:15</td><td>09:45</td><td>30분</td></tr>")));
    for (const char* name : Names)
        EXPECT_FALSE(page.contains(u(name))) << name;
}

TEST_F(Report, ToolTellsOfADayWithoutALog) {
    // A well-formed date with no log exits 1 and names the file it looked for. A date written with
    // dashes exits 2.
    const testenv::ToolRun missing = testenv::runTool("kovcall-report", {"--date", "20261214"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.output.contains("no message log for 2026-12-14"))
        << missing.output.toStdString();
    EXPECT_TRUE(missing.output.contains("20261214.txt"));
    const testenv::ToolRun bad = testenv::runTool("kovcall-report", {"--date", "2026-12-13"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.output.contains("bad date")) << bad.output.toStdString();
}
