/*
 * Tests how the waiting lists are read. CallListRead merges each room's reservations into its
 * day-list rows by time, while CallListReserveRead keeps them in tables of their own. Each fixture
 * test first writes Setup.mdb, then List2024.mdb and Reserve.mdb, into c/Kov under the drives
 * folder, and then reads through a jet::Reader. It checks the ListReadResult: the tables per room,
 * the draw calls, the error message and the file it names, the setup hint and the count of failed
 * steps. A counting reader and files that block or loop check how often the read asks and when it
 * gives up.
 */
#include "config/kovcall.h"
#include "jet/reader.h"
#include "jet/writer.h"
#include "net/message_interpreter.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/jet/looping_file.h"
#include "tests/support/test_env.h"
#include "waiting/call_list_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

using namespace waiting;
using jet::ColumnType;
using jet::Value;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// kNow falls on the default ymd of L and in the year of List2024.mdb, so rows dated 20240315 are
// today's.
const QDateTime kNow(QDate(2024, 3, 15), QTime(9, 0, 0));

// One day-list row: code, room, gb4, time and sw1, dated today unless ymd says otherwise.
struct L {
    const char* code;
    int room;
    const char* gb4;
    const char* tme;
    int sw1;
    const char* ymd = "20240315";
};
// One reservation row; tn1 defaults to 1, the value the reservation query asks for.
struct R {
    const char* code;
    int room;
    const char* tme;
    int tn1 = 1;
};

class Reader : public ::testing::Test {
protected:
    // Writes the setup table, keyed by a unique code. The reads take code 28 as the day list's
    // path without year and extension ("C:\Kov\List" gives List2024.mdb) and code 27 as the
    // reservation database's path.
    void setup(std::vector<std::pair<int, const char*>> codes) {
        jet::MdbWriter w;
        w.createTable("setup", {{"code", ColumnType::Integer, 0}, {"nm", ColumnType::Text, 100}});
        w.createIndex("setup", {"code", {"code"}, true});
        for (const auto& [c, v] : codes)
            w.insert("setup", {Value::fromInteger(c), Value::fromText(u(v))});
        // setup() makes c/Kov, and list() and reserve() save into it, so setup() runs first in
        // each test.
        QDir().mkpath(drives.path("c/Kov"));
        w.save(drives.path("c/Kov/Setup.mdb"));
    }
    void list(const std::vector<L>& rows) {
        jet::MdbWriter w;
        w.createTable("list", testclinic::ListColumns());
        // Names and categories carry spaces on both sides; the reads are expected to trim them
        // ("환자 A2", "cat").
        for (const L& r : rows)
            w.insert("list", {Value::fromText(r.ymd), Value::fromText(r.code),
                              Value::fromText(u(" 환자 ") + r.code), Value::fromText("g1"),
                              Value::fromText(" cat "), Value::null(), Value::fromText(r.gb4),
                              Value::fromInteger(r.room), Value::fromText(r.tme),
                              Value::fromInteger(r.sw1)});
        w.save(drives.path("c/Kov/List2024.mdb"));
    }
    // Without the room column there is no gb2, the column a room's reservation query filters on.
    void reserve(const std::vector<R>& rows, bool withRoomColumn = true) {
        jet::MdbWriter w;
        std::vector<jet::ColumnDef> cols = {
            {"ymd", ColumnType::Text, 8},     {"tn1", ColumnType::Byte, 0},
            {"tme", ColumnType::DateTime, 0}, {"gb1", ColumnType::Text, 10},
            {"code", ColumnType::Text, 10},   {"nm", ColumnType::Text, 20}};
        if (withRoomColumn)
            cols.push_back({"gb2", ColumnType::Byte, 0});
        w.createTable("reserve", cols);
        for (const R& r : rows) {
            std::vector<Value> v = {Value::fromText("20240315"), Value::fromInteger(r.tn1),
                                    Value::fromText(r.tme),      Value::fromText("rc"),
                                    Value::fromText(r.code),     Value::fromText(u("예약"))};
            if (withRoomColumn)
                v.push_back(Value::fromInteger(r.room));
            w.insert("reserve", v);
        }
        w.save(drives.path("c/Kov/Reserve.mdb"));
    }
    // roomDigits lists rooms one digit each, with 0 reading every room as the queries show;
    // heldListed also reads rows with sw1 = 2.
    ReadSettings rooms(const char* digits, bool held = false) {
        ReadSettings s;
        s.roomDigits = digits;
        s.heldListed = held;
        s.currentBox = config::CurrentBox::InConsultation;
        return s;
    }
    // Rows of a WaitTable count from 1 to count().
    static QStringList column(const WaitTable& t, int c) {
        QStringList out;
        for (int r = 1; r <= t.count(); ++r)
            out << t.cell(r, c);
        return out;
    }
    testenv::Drives drives;
    jet::LocalReader local;
};

} // namespace

// The texts are compared character for character, doubled spaces included. With held off, room 2
// and "NO", rows are ordered by gb4 and then time; with held on, room 0 and "YES", by time alone.
// In the reservation query " YES1 " adds a limit at the given time and "YES!" does not.
TEST(Queries, TextsAreBuiltExactly) {
    EXPECT_EQ(
        ListQuery(QDate(2024, 3, 15), false, '2', "NO"),
        "select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' "
        "and sw1 = 1 and gb5 = 2 order by gb4 desc,tme asc");
    EXPECT_EQ(
        ListQuery(QDate(2024, 3, 15), true, '0', "YES"),
        "select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' "
        "and (sw1 = 1 or sw1=2) order by tme asc");
    EXPECT_EQ(ReserveQuery(QDate(2024, 3, 15), QTime(10, 30), " YES1 ", '2'),
              "select * from reserve where ymd = '20240315' and tn1 = 1  and tme <= '10:30:00' and "
              "gb2 = 2 order by tme asc");
    EXPECT_EQ(ReserveQuery(QDate(2024, 3, 15), QTime(10, 30), "YES!", '0'),
              "select * from reserve where ymd = '20240315' and tn1 = 1  order by tme asc");
}

TEST_F(Reader, OrdinaryModeMergesReservationsInTimeOrder) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    list({{"A1", 2, "1", "09:10:00", 1},
          {"A2", 2, "2", "08:50:00", 1},
          {"A3", 4, "1", "08:00:00", 1},
          {"A4", 2, "1", "08:40:00", 2},
          {"A5", 2, "1", "08:45:00", 1, "20240314"}});
    reserve({{"R1", 2, "08:55:00"}, {"R2", 4, "10:00:00"}, {"R3", 4, "07:00:00", 0}});
    // A4 (sw1 2), A5 (yesterday) and R3 (tn1 0) stay out. Room 2's A2 and A1 come in gb4 order,
    // and R1 at 08:55 is placed between them by time. Reservations show state 8 and their gb1 as
    // category, and R2 at 10:00 is listed although it is later than kNow.
    const ListReadResult r = CallListRead({}, rooms("24"), kNow, local);
    ASSERT_FALSE(r.errorMessage) << r.errorMessage->toStdString();
    EXPECT_EQ(column(r.tables[0], Code), QStringList({"A2", "R1", "A1"}));
    EXPECT_EQ(column(r.tables[0], State), QStringList({"1", "8", "1"}));
    EXPECT_EQ(column(r.tables[0], Time), QStringList({"085000", "085500", "091000"}));
    EXPECT_EQ(r.tables[0].cell(1, Name), u("환자 A2"));
    EXPECT_EQ(r.tables[0].cell(1, Category), "cat");
    EXPECT_EQ(r.tables[0].cell(1, Room), "2");
    EXPECT_EQ(r.tables[0].cell(2, Category), "rc");
    EXPECT_EQ(column(r.tables[1], Code), QStringList({"A3", "R2"}));
    // Each room read gives one draw call naming its table and its room.
    EXPECT_EQ(r.draws, (std::vector<DrawCall>{{0, 2, "Ins1"}, {1, 4, "Ins1"}}));
    EXPECT_TRUE(r.clearEmptyCurrentBoxes);
    EXPECT_EQ(r.failedSteps, 0);
}

TEST_F(Reader, AllRoomsHeldPatientsAndOnlyFourRooms) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "NO"}, {325, "YES"}});
    list({{"A1", 2, "1", "09:10:00", 1},
          {"A2", 3, "2", "08:50:00", 2},
          {"A3", 1, "1", "08:00:00", 3}});
    reserve({{"R1", 2, "08:55:00"}});
    // Room 0 reads every room into table 0. A3 with sw1 3 stays out, A2 with sw1 2 is listed
    // because held patients are asked for, and R1 is not merged under these settings. Five room
    // digits still give only four draws.
    ListReadResult r = CallListRead({}, rooms("0", true), kNow, local);
    EXPECT_EQ(column(r.tables[0], Code), QStringList({"A2", "A1"}));
    EXPECT_EQ(r.draws, (std::vector<DrawCall>{{0, 1, "Ins1"}}));
    r = CallListRead({}, rooms("12345"), kNow, local);
    EXPECT_EQ(r.draws.size(), 4u);
}

TEST_F(Reader, SeparateModeKeepsQueryOrderAndReadsDueReservationsApart) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, " YES1 "}, {325, "yes"}});
    list({{"A1", 1, "1", "08:10:00", 1},
          {"A2", 1, "2", "08:50:00", 1},
          {"A3", 3, "1", "08:00:00", 1}});
    reserve({{"R1", 1, "09:00:00"},
             {"R2", 1, "09:00:01"},
             {"R3", 1, "08:00:00"},
             {"R4", 3, "08:30:00"}});
    // Room k's day-list rows go to table k and its due reservations to table k + 4. R1 at 09:00:00
    // is due at kNow, while R2 one second later is not. Draws for reservation tables name the room
    // plus 4, so room 1 becomes 5 and room 3 becomes 7.
    const ListReadResult r = CallListReserveRead({}, rooms("13"), kNow, local);
    ASSERT_FALSE(r.errorMessage);
    EXPECT_EQ(column(r.tables[0], Code),
              QStringList({"A2", "A1"})); // gb4 descending: "yes" is not "YES"
    EXPECT_EQ(column(r.tables[4], Code), QStringList({"R3", "R1"}));
    EXPECT_EQ(column(r.tables[5], Code), QStringList({"R4"}));
    EXPECT_EQ(r.draws, (std::vector<DrawCall>{
                           {0, 1, "Ins1"}, {4, 5, "Ins1"}, {1, 3, "Ins1"}, {5, 7, "Ins1"}}));
    EXPECT_FALSE(r.clearEmptyCurrentBoxes);
}

TEST_F(Reader, FailuresAreRetriedThenReportedAndKeepTheRightTables) {
    // Each of tables 0 to 7 holds one old row, so a kept table can be told from a cleared one.
    SpData old;
    for (int k = 0; k < 8; ++k)
        old[size_t(k)].writeRow(1, Patient{"old", QString::number(k), "", "", "080000", "1"});

    // No list database for this year: the tables stay as they were.
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    reserve({{"R1", 2, "08:55:00"}});
    jet::HelperReader helper;
    // With no List2024.mdb the read is tried MaxRetries + 1 times and then gives up. It returns
    // the error with the file's Windows path, the old tables and no draws.
    ListReadResult r = CallListRead(old, rooms("12"), kNow, helper);
    ASSERT_TRUE(r.errorMessage);
    EXPECT_TRUE(r.errorMessage->startsWith(u("오류번호 : 3024\r\n오류내용 : ")));
    EXPECT_TRUE(r.errorMessage->endsWith("\r\n(C:\\Kov\\List2024.mdb)"));
    EXPECT_EQ(r.failedSteps, MaxRetries + 1);
    EXPECT_TRUE(r.tables == old);
    EXPECT_TRUE(r.draws.empty());

    // A query error in the second room: the first room is new, the second empty, the third old.
    list({{"A1", 1, "1", "08:10:00", 1}});
    reserve({{"R1", 2, "08:55:00"}}, false); // no gb2: only a room's own query names it
    // Room 0's query has no room clause and succeeds without gb2, while room 2's names gb2 and
    // fails. Table 1 is therefore left empty, and table 2, for a room never reached, keeps its old
    // row.
    r = CallListRead(old, rooms("023"), kNow, local);
    ASSERT_TRUE(r.errorMessage);
    EXPECT_TRUE(r.errorMessage->startsWith(u("오류번호 : 3061\r\n")));
    EXPECT_TRUE(r.errorMessage->endsWith("(C:\\Kov\\Reserve.mdb)"));
    EXPECT_EQ(column(r.tables[0], Code), QStringList({"A1", "R1"}));
    EXPECT_EQ(r.tables[1].count(), 0);
    EXPECT_TRUE(r.tables[2] == old[2]);
    EXPECT_EQ(r.draws, (std::vector<DrawCall>{{0, 1, "Ins1"}}));
}

// A damaged day list that still opens: its fault shows only in the answers of its queries,
// which the message must blame on it and not on the file opened after it.
TEST_F(Reader, ADamagedDayListIsNamedWhenItsAnswersFail) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    list({{"A1", 1, "1", "08:10:00", 1}, {"A2", 1, "1", "08:20:00", 1}});
    reserve({{"R1", 1, "08:55:00"}});
    // A copy cut short by its last page: the file opens, its table of patients is gone.
    QFile day(drives.path("c/Kov/List2024.mdb"));
    ASSERT_TRUE(day.resize(day.size() - 4096));
    for (bool apart : {false, true}) {
        const ListReadResult r = apart ? CallListReserveRead({}, rooms("1"), kNow, local)
                                       : CallListRead({}, rooms("1"), kNow, local);
        ASSERT_TRUE(r.errorMessage);
        EXPECT_TRUE(r.errorMessage->startsWith(u("오류번호 : 3078\r\n")))
            << r.errorMessage->toStdString();
        EXPECT_TRUE(r.errorMessage->endsWith("\r\n(C:\\Kov\\List2024.mdb)"))
            << r.errorMessage->toStdString();
        EXPECT_TRUE(r.setupHint.isEmpty()) << "the setup database is there";
    }
}

// A new site: no setup database. The day list's name is the year and ".mdb", taken from the
// program folder as the Windows program took it, never from the folder the display was
// started in; the installer learns where the setup database was looked for.
TEST_F(Reader, WithoutASetupDatabaseTheNamesAreTakenFromTheProgramFolder) {
    // The current folder becomes a temporary one holding a stray 2024.mdb, and the scope guard
    // puts it back when the test ends. A read that looked there would find a file and not fail.
    QTemporaryDir startedIn;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    QFile stray(startedIn.filePath("2024.mdb"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    const ListReadResult r = CallListRead({}, rooms("1"), kNow, local);
    ASSERT_TRUE(r.errorMessage);
    // The message gives the local path where the file was looked for and ends with its Windows
    // path.
    const QString dayList = drives.path("c/DudAruvAR/2024.mdb");
    EXPECT_EQ(r.errorMessage->toStdString(),
              u("오류번호 : 3024\r\n오류내용 : '%1' 파일을 찾을 수 없습니다.\r\n"
                "(C:\\DudAruvAR\\2024.mdb)")
                  .arg(dayList)
                  .toStdString());
    EXPECT_EQ(r.setupHint.toStdString(),
              QString("C:\\Kov\\Setup.mdb was not found at %1: link the clinic's Kov folder to %2 "
                      "(for a share mounted at /mnt/clinic: ln -s /mnt/clinic/Kov %2)")
                  .arg(drives.path("c/Kov/Setup.mdb"), drives.path("c/Kov"))
                  .toStdString());

    // A setup database naming the day list without a drive: found in the program folder.
    setup({{28, "List"}, {27, "C:\\Kov\\Reserve"}, {100, "NO"}, {325, "NO"}});
    list({{"A1", 1, "1", "08:10:00", 1}});
    reserve({});
    // The lowercase c/dudaruvar serves as the program folder C:\DudAruvAR, since drive paths match
    // without regard to case.
    QDir().mkpath(drives.path("c/dudaruvar"));
    ASSERT_TRUE(
        QFile::rename(drives.path("c/Kov/List2024.mdb"), drives.path("c/dudaruvar/List2024.mdb")));
    const ListReadResult found = CallListRead({}, rooms("1"), kNow, local);
    ASSERT_FALSE(found.errorMessage) << found.errorMessage->toStdString();
    EXPECT_EQ(column(found.tables[0], Code), QStringList({"A1"}));
}

TEST_F(Reader, FiveRoomsApartNeedATableThatDoesNotExist) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    list({});
    reserve({});
    // Kept apart, the fifth room's reservations would need table 8, four after its own table 4, so
    // the read reports an error instead.
    const ListReadResult r = CallListReserveRead({}, rooms("12345"), kNow, local);
    ASSERT_TRUE(r.errorMessage);
    EXPECT_TRUE(r.errorMessage->startsWith(u("오류번호 : 9\r\n")));
}

TEST_F(Reader, AListLongerThanATableKeepsItsFirst300Rows) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "NO"}, {325, "YES"}});
    std::vector<L> rows;
    std::vector<QByteArray> codes, times;
    // Codes and times live in vectors that outlive rows, because L holds only pointers into them.
    // Times step by 30 s from 08:00, so the rows are already in time order.
    for (int i = 0; i < 320; ++i) {
        codes.push_back(QByteArray::number(1000 + i));
        times.push_back(QTime(8, 0).addSecs(i * 30).toString("HH:mm:ss").toLatin1());
    }
    for (int i = 0; i < 320; ++i)
        rows.push_back({codes[size_t(i)].constData(), 1, "1", times[size_t(i)].constData(), 1});
    list(rows);
    reserve({});
    const ListReadResult r = CallListRead({}, rooms("1"), kNow, local);
    EXPECT_EQ(r.tables[0].count(), 300);
    // Rows 1 to 300 are codes 1000 to 1299, and the last 20 rows are dropped.
    EXPECT_EQ(r.tables[0].cell(300, Code), "1299");
}

namespace {

// Counts the requests each file gets, answering them in this process.
class CountingReader : public jet::Reader {
public:
    // Keys on the file name alone and passes each call on unchanged, so results match a plain
    // LocalReader.
    std::vector<jet::Outcome> run(const QString& path, const QStringList& statements) override {
        requests[QFileInfo(path).fileName()] += 1;
        return local.run(path, statements);
    }
    std::map<QString, int> requests;
    jet::LocalReader local;
};

} // namespace

TEST_F(Reader, AsksEachDatabaseOnceARead) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    list({{"A1", 1, "1", "09:10:00", 1}, {"A2", 2, "1", "08:50:00", 1}});
    reserve({{"R1", 3, "08:55:00"}});
    // With four rooms read, each of the three databases is still asked once, all its statements in
    // one request. R1 in room 3 lands in table 2, or in table 6 when reservations are kept apart.
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "reservations apart" : "ordinary");
        CountingReader counting;
        const ListReadResult r = apart ? CallListReserveRead({}, rooms("1234"), kNow, counting)
                                       : CallListRead({}, rooms("1234"), kNow, counting);
        ASSERT_FALSE(r.errorMessage);
        EXPECT_EQ(r.tables[0].cell(1, Code), "A1");
        EXPECT_EQ(r.tables[1].cell(1, Code), "A2");
        EXPECT_EQ(r.tables[apart ? 6 : 2].cell(1, Code), "R1");
        EXPECT_EQ(
            counting.requests,
            (std::map<QString, int>{{"Setup.mdb", 1}, {"List2024.mdb", 1}, {"Reserve.mdb", 1}}));
    }
}

TEST_F(Reader, RowsWithoutACodeAreLeftOutSoThePatientsBelowThemCanBeFound) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "YES"}});
    // One row's code is only spaces and the reservation's code is empty; both rows are dropped.
    list({{"A1", 2, "1", "08:00:00", 1},
          {"  ", 2, "1", "08:30:00", 1},
          {"A2", 2, "1", "09:00:00", 1}});
    reserve({{"", 2, "08:40:00"}, {"R1", 2, "08:45:00"}});
    const ListReadResult r = CallListRead({}, rooms("2"), kNow, local);
    ASSERT_FALSE(r.errorMessage);
    EXPECT_EQ(column(r.tables[0], Code), QStringList({"A1", "R1", "A2"}));

    // A "Del" of the patient listed below the empty code reaches it.
    config::Settings settings;
    settings.roomDigits = "2";
    SpData tables = r.tables;
    net::CallFields call;
    net::MessageInterpreter interpreter(tables, call, settings);
    interpreter.MessageDispatch(u("<1^Del^A2^환자 A2^1^2^090000^1>"));
    EXPECT_EQ(column(tables[0], Code), QStringList({"A1", "R1"}));
}

// A day list that does not answer: the read gives up at the first attempt, names the file and
// leaves the tables as they were.
struct Unanswering {
    const char* name;
    bool (*make)(const QString& path); // false: cannot be made here
    const char* file;                  // below the drives folder
    const char* named;                 // in the message
};

bool makeFifo(const QString& path) {
    // Any file left by list() is removed first, since mkfifo fails on an existing path. A reader
    // opening the fifo waits for a writer that never comes.
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

class ReaderOnAFileThatDoesNotAnswer : public Reader,
                                       public ::testing::WithParamInterface<Unanswering> {};

TEST_P(ReaderOnAFileThatDoesNotAnswer, GivesUpAtOnceNamingTheFile) {
    setup({{28, "C:\\Kov\\List"}, {27, "C:\\Kov\\Reserve"}, {100, "YES"}, {325, "NO"}});
    list({});
    reserve({{"R1", 1, "08:55:00"}});
    // When the file cannot be made here the test is skipped, naming the shared test data it needs.
    if (!GetParam().make(drives.path(GetParam().file)))
        GTEST_SKIP() << testenv::sharedTestDataMissing(testclinic::LoopingSample);
    SpData old;
    old[0].writeRow(1, Patient{"old", "1", "", "", "080000", "1"});
    jet::HelperReader helper(1000);
    const ListReadResult r = CallListRead(old, rooms("12"), kNow, helper);
    ASSERT_TRUE(r.errorMessage);
    EXPECT_TRUE(r.errorMessage->startsWith(u("오류번호 : 3046\r\n오류내용 : ")))
        << r.errorMessage->toStdString();
    EXPECT_TRUE(r.errorMessage->endsWith(QString("\r\n(%1)").arg(GetParam().named)))
        << r.errorMessage->toStdString();
    // Unlike a missing file, a file that does not answer is tried only once: failedSteps is 1, and
    // the old tables and empty draws come back.
    EXPECT_EQ(r.failedSteps, 1);
    EXPECT_TRUE(r.tables == old);
    EXPECT_TRUE(r.draws.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderOnAFileThatDoesNotAnswer,
                         ::testing::Values(
                             // Opening blocks, as on a share that stopped answering.
                             Unanswering{"Fifo", makeFifo, "c/Kov/List2024.mdb",
                                         "C:\\Kov\\List2024.mdb"},
                             // The database library loops on it: the day list, or the setup
                             // database before any file name is computed.
                             Unanswering{"DamagedFile", testclinic::writeLoopingDatabase,
                                         "c/Kov/List2024.mdb", "C:\\Kov\\List2024.mdb"},
                             Unanswering{"DamagedSetup", testclinic::writeLoopingDatabase,
                                         "c/Kov/Setup.mdb", "C:\\Kov\\Setup.mdb"}),
                         [](const auto& param) { return std::string(param.param.name); });
