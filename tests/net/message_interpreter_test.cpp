/*
 * Feeds messages straight to net::MessageInterpreter, without a socket, and checks the waiting
 * tables and signals it leaves. A Display owns the settings, tables and call fields the
 * interpreter works on, and records each signal as text in order. A test seeds rows directly,
 * dispatches its messages with MessageDispatch, and compares every non-empty row and the event
 * list. Parameterised cases cover the commands and where reservations go, and the other tests
 * cover the call's room field, the call fields, the 300-record limit, full tables, long names and
 * the received sound.
 */
#include "net/message_interpreter.h"

#include "config/kovcall.h"
#include "platform/codepage.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A row as "table|name|code|category|room|time|state".
QString rowText(int table, const waiting::WaitTable& t, int row) {
    // The table index comes first, then cells 1 through Columns, so the text matches the form
    // seed() reads.
    QStringList cells{QString::number(table)};
    for (int c = 1; c <= waiting::WaitTable::Columns; ++c)
        cells << t.cell(row, c);
    return cells.join('|');
}

// The display as the interpreter leaves it: the eight tables, and what it asked the main window
// to do, in order.
class Display {
public:
    config::Settings settings;
    waiting::SpData tables;
    net::CallFields call;
    // Declared after settings, tables and call, so those are built first. The constructor's
    // settings(s) is therefore already in place when the interpreter takes its references.
    net::MessageInterpreter interpreter{tables, call, settings};
    // One entry per signal in emission order, in the forms "draw table panel mode", "clear panel
    // name", "hide", "reread" and "sound path".
    QStringList events;

    explicit Display(const config::Settings& s) : settings(s) {
        QObject::connect(&interpreter, &net::MessageInterpreter::drawRoomList,
                         [this](int t, int p, const QString& mode) {
                             events << QString("draw %1 %2 %3").arg(t).arg(p).arg(mode);
                         });
        QObject::connect(&interpreter, &net::MessageInterpreter::clearCurrentPatient,
                         [this](int p, const QString& name) {
                             events << QString("clear %1 %2").arg(p).arg(name);
                         });
        QObject::connect(&interpreter, &net::MessageInterpreter::hideCallPanel,
                         [this] { events << "hide"; });
        QObject::connect(&interpreter, &net::MessageInterpreter::rereadWaitingLists,
                         [this] { events << "reread"; });
        QObject::connect(&interpreter, &net::MessageInterpreter::playReceivedSound,
                         [this](const QString& path) { events << "sound " + path; });
    }

    // Splits "table|name|code|category|room|time|state". The first field picks the table, and the
    // row goes in by time through the table itself, so seeding records no events.
    void seed(const QString& row) {
        const QStringList c = row.split('|');
        tables[size_t(c[0].toInt())].insertInTimeOrder(
            waiting::Patient{c[1], c[2], c[3], c[4], c[5], c[6]});
    }

    // Walks tables in index order and rows from 1, so expected lists are in table-then-row order.
    // A row is skipped only when both its code and its name are empty.
    QStringList rows() const {
        QStringList out;
        for (int t = 0; t < int(tables.size()); ++t)
            for (int r = 1; r <= waiting::WaitTable::Rows; ++r)
                if (!tables[size_t(t)].cell(r, waiting::Code).isEmpty() ||
                    !tables[size_t(t)].cell(r, waiting::Name).isEmpty())
                    out << rowText(t, tables[size_t(t)], r);
        return out;
    }
};

// The display's settings of a case: its rooms, whether reservations are apart ("1") and what
// the current-patient boxes show ("" nothing chosen).
config::Settings settings(const char* digits, const char* apart, const char* box) {
    // An empty box string gives CurrentBox::Unset, and any other is read as a number, so "0"
    // becomes CurrentBox(0) and "2" becomes CurrentBox(2).
    config::Settings s;
    s.roomDigits = QString::fromUtf8(digits);
    s.reservationsApart = config::keys::ReservationsApart.flagOf(apart);
    s.currentBox = *box ? config::CurrentBox(QString(box).toInt()) : config::CurrentBox::Unset;
    return s;
}

QStringList texts(const std::vector<const char*>& list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// One scenario: rows seeded before, messages dispatched in order, then the expected rows as rows()
// lists them and the expected events as Display records them.
struct Case {
    const char* what;
    const char* digits; // room digit string
    const char* apart;  // reservations shown apart
    std::vector<const char*> before;
    std::vector<const char*> messages;
    std::vector<const char*> after;
    std::vector<const char*> events;
    const char* box = "2"; // "2": the boxes show the doctor, so no box is emptied
};

// Failures name the case in words, not as the bytes of the structure.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// Replaces each run of characters other than ASCII letters and digits with one underscore to make
// a test name. For example, "List re-reads the lists" becomes "List_re_reads_the_lists".
std::string caseName(const testing::TestParamInfo<Case>& p) {
    return QString(p.param.what).replace(QRegularExpression("[^A-Za-z0-9]+"), "_").toStdString();
}

class Messages : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(Messages, LeaveTheTablesAndTheScreenAsExpected) {
    const Case& c = GetParam();
    // A fresh Display per case, so no table, event or call field carries over between cases.
    Display d(settings(c.digits, c.apart, c.box));
    for (const QString& row : texts(c.before))
        d.seed(row);
    for (const QString& m : texts(c.messages))
        d.interpreter.MessageDispatch(m);
    EXPECT_EQ(d.rows(), texts(c.after));
    EXPECT_EQ(d.events, texts(c.events));
}

// The room digit string maps a room to a table by its position in the string. With "24", room 2
// goes to table 0 and draws panel 2, and room 4 goes to table 1 and draws panel 4. With "0", every
// room goes to table 0 and draws panel 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, Messages,
    testing::Values(
        Case{"Ins1 goes to the table of the room's position and is drawn in its panel",
             "24",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|2|093015|1"},
             {"draw 0 2 Ins1"}},
        Case{"the same Ins1 twice lists the patient once",
             "24",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^2^093015^1>", "<1^Ins1^123^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|2|093015|1"},
             {"draw 0 2 Ins1", "draw 0 2 Ins1", "draw 0 2 Ins1"}},
        Case{"Ins1 moves a patient from another room's table",
             "24",
             "",
             {"1|홍길동|123|1|4|090000|1"},
             {"<1^Ins1^123^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|2|093015|1"},
             {"draw 1 4 Ins1", "draw 0 2 Ins1"}},
        Case{"a room that is not displayed changes nothing and draws nothing",
             "24",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^5^093015^1>", "<1^Del^123^홍길동^1^5^093015^1>"},
             {},
             {}},
        Case{"a room text of two digits is no room even where it occurs in the digit string",
             "124",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^12^093015^1>"},
             {},
             {}},
        Case{"with all rooms in one list every room goes to table 0, drawn in panel 1",
             "0",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^2^093015^1>", "<1^Ins1^124^김영희^1^^093016^1>"},
             {"0|홍길동|123|1|2|093015|1", "0|김영희|124|1|1|093016|1"},
             {"draw 0 1 Ins1", "draw 0 1 Ins1"}},
        Case{"names keep the text after the first dash and before the first bracket",
             "2",
             "",
             {},
             {"<1^Ins1^1^12-홍길동(45)^1^2^090001^1>", "<1^Ins1^2^ 34 - 김영희 (x)^1^2^090002^1>",
              "<1^Ins1^3^박-철-수^1^2^090003^1>", "<1^Ins1^4^(이)^1^2^090004^1>",
              "<1^Ins1^5^최(2)-민^1^2^090005^1>"},
             {"0|홍길동|1|1|2|090001|1", "0|김영희|2|1|2|090002|1", "0|철-수|3|1|2|090003|1",
              "0||4|1|2|090004|1", "0|민|5|1|2|090005|1"},
             {"draw 0 2 Ins1", "draw 0 2 Ins1", "draw 0 2 Ins1", "draw 0 2 Ins1", "draw 0 2 Ins1"}},
        Case{"numbers are read where another field follows; a last state is stored as it came",
             "2",
             "",
             {},
             {"<1^Ins1^1^가^ 03^ 02^090001^ 1^x>", "<1^Ins1^2^나^03^-2^090002^ 1>",
              "<1^Ins1^3^다^2.50^2.0^090003^1>"},
             {"0|가|1|3|2|090001|1", "0|나|2|3|2|090002| 1", "0|다|3|2.5|2|090003|1"},
             {"draw 0 2 Ins1", "draw 0 2 Ins1", "draw 0 2 Ins1"}},
        Case{"a room field that is no number is room 0",
             "2",
             "",
             {},
             {"<1^Ins1^1^가^1^x^090001^1>"},
             {},
             {}},
        Case{"fields after the seventh are ignored, however many there are",
             "2",
             "",
             {},
             {"<1^Ins1^123^홍길동^1^2^093015^1^7^8^9^10^11^12^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^^>"},
             {"0|홍길동|123|1|2|093015|1"},
             {"draw 0 2 Ins1"}},
        Case{"an insert without a code is not listed: it could never be found again",
             "2",
             "",
             {"0|김영희|7|1|2|090000|1"},
             {"<1^Ins1^^홍길동^1^2^080000^1>", "<1^Del^7^김영희^1^2^090000^1>"},
             {},
             {"draw 0 2 Ins1", "draw 0 2 Del"}},
        Case{"Del removes the patient from its room's table only",
             "24",
             "",
             {"0|홍길동|123|1|2|090000|1", "1|홍길동|123|1|4|090000|1"},
             {"<1^Del^123^홍길동^1^2^093015^1>"},
             {"1|홍길동|123|1|4|090000|1"},
             {"draw 0 2 Del"}},
        Case{"Del of a code not in the table draws nothing",
             "2",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"<1^Del^999^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|2|090000|1"},
             {}},
        Case{"state 2 only deletes, whatever the command",
             "2",
             "",
             {"0|가|1|1|2|090001|1", "0|나|2|1|2|090002|1", "0|다|3|1|2|090003|1",
              "0|라|4|1|2|090004|1"},
             {"<1^Ins1^1^가^1^2^100000^2>", "<1^Upd^2^나^1^2^100000^2>",
              "<1^Sort2^3^다^1^2^100000^2^x>", "<1^Ins1^5^마^1^2^100000^3>"},
             {"0|라|4|1|2|090004|1"},
             {"draw 0 2 Ins1", "draw 0 2 Upd", "draw 0 2 Sort2"}},
        Case{"a Call in state 2 deletes the patient and opens no popup",
             "24",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"<1^Call^123^홍길동^1^0-2^093015^2|>"},
             {},
             {"hide", "draw 0 2 Del"}},
        Case{"Sort2 deletes and inserts again in the same table, drawn where it is shown",
             "24",
             "",
             {"0|홍길동|123|1|2|090000|1", "0|김영희|7|1|2|091000|1"},
             {"<1^Sort2^123^홍길동^1^2^095000^1^x^y>"},
             {"0|김영희|7|1|2|091000|1", "0|홍길동|123|1|1|095000|1"},
             {"draw 0 2 Sort2", "draw 0 2 Sort2"}},
        Case{
            "any other command inserts, replacing the row with the same code",
            "24",
            "",
            {"0|홍길동|123|1|2|080000|1", "1|홍길동|123|1|4|080000|1"},
            {"<1^Upd^123^홍길동^1^2^093015^1>", "<1^^124^김영희^1^2^093016^1>"},
            {"0|홍길동|123|1|2|093015|1", "0|김영희|124|1|2|093016|1", "1|홍길동|123|1|4|080000|1"},
            {"draw 0 2 Upd", "draw 0 2 "}},
        Case{"All inserts every record in time order",
             "2",
             "",
             {},
             {"<1^All^1^가^1^2^090000^1|2^나^1^2^080000^1>"},
             {"0|나|2|1|2|080000|1", "0|가|1|1|2|090000|1"},
             {"hide", "draw 0 2 Ins1", "draw 0 2 Ins1"}},
        Case{"All stops at the first empty record",
             "2",
             "",
             {},
             {"<1^All^1^가^1^2^090000^1||2^나^1^2^080000^1>", "<1^All^||||||||||||||||||||||>"},
             {"0|가|1|1|2|090000|1"},
             {"hide", "draw 0 2 Ins1", "hide"}},
        Case{"Call from room 0 deletes everywhere, then draws the room in Call mode",
             "12",
             "",
             {"0|홍길동|123|1|1|090000|1", "1|홍길동|123|1|2|090000|1"},
             {"<1^Call^123^홍길동^1^0-2^093015^1|>"},
             {},
             {"hide", "draw 0 1 Del", "draw 1 2 Del", "draw 1 2 Call"}},
        Case{"Call from room 1 to room 2 deletes from room 1 only",
             "12",
             "",
             {"0|홍길동|123|1|1|090000|1"},
             {"<1^Call^123^홍길동^1^1-2^093015^1|>"},
             {},
             {"hide", "draw 0 1 Del", "draw 1 2 Call"}},
        Case{"Call within the same room deletes nothing before the call",
             "12",
             "",
             {"0|홍길동|123|1|1|090000|1", "1|홍길동|123|1|2|090000|1"},
             {"<1^Call^123^홍길동^1^2-2^093015^1|>"},
             {"0|홍길동|123|1|1|090000|1"},
             {"hide", "draw 1 2 Call"}},
        Case{"the records after a Call's first are inserted before the call",
             "2",
             "",
             {},
             {"<1^Call^123^홍길동^1^0-2^093015^1|7^김영희^1^2^090000^1>"},
             {"0|김영희|7|1|2|090000|1"},
             {"hide", "draw 0 2 Ins1", "draw 0 2 Call"}},
        Case{"a Call without a bar is the called patient's record alone",
             "2",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"<1^Call^123^홍길동^1^0-2^093015^1>"},
             {},
             {"hide", "draw 0 2 Del", "draw 0 2 Call"}},
        Case{"a Call to a room not displayed opens nothing",
             "2",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"<1^Call^123^홍길동^1^2-5^093015^1|>"},
             {},
             {"hide", "draw 0 2 Del"}},
        Case{"List re-reads the lists", "2", "", {}, {"<1^List>"}, {}, {"reread"}},
        Case{"the box of a panel is asked to empty when its patient leaves",
             "2",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"<1^Del^123^ 홍길동 ^1^2^093015^1>"},
             {},
             {"clear 2 홍길동", "draw 0 2 Del"},
             "0"},
        Case{"messages without a command or a body apply an empty record: no room, no change",
             "24",
             "",
             {"0|홍길동|123|1|2|090000|1"},
             {"", "<", "<>", "<1>", "<^>", "<1^Ins1>", "<1^Call>"},
             {"0|홍길동|123|1|2|090000|1"},
             {"hide"}}),
    caseName);

// With reservations apart and state 8, the rooms "1" and "2" put reserved patients in table 4 and
// draw panels 5 and 6. With "13", the second room uses table 5, panel 7. Three rooms, or a single
// room above 4, keep them in the room's own table.
INSTANTIATE_TEST_SUITE_P(
    Reservations, Messages,
    testing::Values(
        Case{"one room: a reserved patient of the room goes to table 4, panel 5",
             "1",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^1^093015^8>"},
             {"4|홍길동|123|1|5|093015|8"},
             {"draw 4 5 Ins1"}},
        Case{"one room: a reserved patient of another room is ignored",
             "1",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^3^093015^8>"},
             {},
             {}},
        Case{"one room: a call of another room's reserved patient still finds table 4",
             "1",
             "1",
             {"4|홍길동|123|1|5|090000|8"},
             {"<1^Call^123^홍길동^1^3-3^093015^8|>"},
             {},
             {"hide", "draw 4 5 Call"}},
        Case{"one room 2: reservations use table 4, where the list reader keeps them, panel 6",
             "2",
             "1",
             {"4|김영희|7|1|6|090000|8"},
             {"<1^Ins1^123^홍길동^1^2^093015^8>"},
             {"4|김영희|7|1|6|090000|8", "4|홍길동|123|1|6|093015|8"},
             {"draw 4 6 Ins1"}},
        Case{"one room above 4 has no reservation panel: its reserved patients stay in its table",
             "6",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^6^093015^8>"},
             {"0|홍길동|123|1|6|093015|8"},
             {"draw 0 6 Ins1"}},
        Case{"all rooms in one list: reservations in table 4, panel 5",
             "0",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^3^093015^8>"},
             {"4|홍길동|123|1|5|093015|8"},
             {"draw 4 5 Ins1"}},
        Case{"two rooms: the second room's reserved patient goes to table 5, panel 7",
             "13",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^3^093015^8>"},
             {"5|홍길동|123|1|7|093015|8"},
             {"draw 5 7 Ins1"}},
        Case{"three rooms: reserved patients stay in their room's table",
             "123",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^2^093015^8>"},
             {"1|홍길동|123|1|2|093015|8"},
             {"draw 1 2 Ins1"}},
        Case{"apart, Ins1 deletes from the record's own table only",
             "12",
             "1",
             {"0|홍길동|123|1|1|090000|1"},
             {"<1^Ins1^123^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|1|090000|1", "1|홍길동|123|1|2|093015|1"},
             {"draw 1 2 Ins1"}},
        Case{"apart, a fifth room would land in a reservation table and is ignored",
             "12345",
             "1",
             {},
             {"<1^Ins1^123^홍길동^1^5^093015^1>"},
             {},
             {}},
        Case{"apart, a reserved patient called from room 0 is removed from the reservations",
             "1",
             "1",
             {"4|홍길동|123|1|5|090000|8"},
             {"<1^Call^123^홍길동^1^0-1^093015^8|>"},
             {},
             {"hide", "draw 4 5 Del", "draw 4 5 Call"}},
        Case{"the ordinary mode draws stale rows of a table without a room nowhere",
             "2",
             "",
             {"5|홍길동|123|1|6|090000|8"},
             {"<1^Ins1^123^홍길동^1^2^093015^1>"},
             {"0|홍길동|123|1|2|093015|1"},
             {"draw 0 2 Ins1"}}),
    caseName);

namespace {

// A call's room field and the from and to rooms it should split into.
struct CallRoomCase {
    const char* field;
    const char* from;
    const char* to;
};

void PrintTo(const CallRoomCase& c, std::ostream* os) {
    *os << "room field \"" << c.field << "\"";
}

class CallRooms : public testing::TestWithParam<CallRoomCase> {};

} // namespace

// The case table shows the split: a missing from-room is "0", and a field without a dash gives
// both rooms its value. A part that is no number reads as "0", and "03" reads as "3".
TEST_P(CallRooms, SplitTheRoomFieldAtItsFirstDash) {
    Display d(settings("2", "", "2"));
    d.interpreter.MessageDispatch(
        QString("<1^Call^123^홍길동^1^%1^093015^1|>").arg(GetParam().field));
    EXPECT_EQ(d.call.CallFromRoom, GetParam().from);
    EXPECT_EQ(d.call.CallRoom, GetParam().to);
}

// The name lambda turns each dash into "_to_" and an empty field into "empty", so "0-2" gives
// "Field_0_to_2".
INSTANTIATE_TEST_SUITE_P(Fields, CallRooms,
                         testing::Values(CallRoomCase{"0-2", "0", "2"},
                                         CallRoomCase{"1-2", "1", "2"}, CallRoomCase{"2", "2", "2"},
                                         CallRoomCase{"-2", "0", "2"}, CallRoomCase{"", "0", "0"},
                                         CallRoomCase{"03-04", "3", "4"},
                                         CallRoomCase{"x-y", "0", "0"}),
                         [](const testing::TestParamInfo<CallRoomCase>& p) {
                             QString field = QString(p.param.field).replace('-', "_to_");
                             return "Field_" +
                                    (field.isEmpty() ? QString("empty") : field).toStdString();
                         });

// The first record gives the call. The code, time and state are trimmed, and the category " 03" is
// read as 3. The name keeps only the text after its first dash and before its first bracket.
// Fields after the seventh are dropped.
TEST(CallFields, AreTakenTrimmedAndCleanedFromTheFirstRecord) {
    Display d(settings("2", "", "2"));
    d.interpreter.MessageDispatch(
        "<1^Call^ A12 ^ 12-홍길동(45) ^ 03^0-2^ 093015 ^ 1 ^7^8^9^10^11|5^김영희^1^2^090000^1>");
    EXPECT_EQ(d.call.CallCode, "A12");
    EXPECT_EQ(d.call.CallName, "홍길동");
    EXPECT_EQ(d.call.CallCategory, "3");
    EXPECT_EQ(d.call.CallTime, "093015");
    EXPECT_EQ(d.call.CallState, "1");
    // The further records do not change the call.
    EXPECT_EQ(d.rows(), QStringList{"0|김영희|5|1|2|090000|1"});
}

// Each record i has code i and time 100000+i, so the first 300 are already in time order. A 301st
// with time 000001 would land in row 1 if it were applied.
TEST(RecordLists, ApplyThe300FirstRecordsAndIgnoreTheRest) {
    Display d(settings("2", "", "2"));
    QStringList records;
    for (int i = 1; i <= 300; ++i)
        records << QString("%1^p%1^1^2^%2^1").arg(i).arg(100000 + i);
    // Were it applied, the 301st would come first in time order.
    records << "301^late^1^2^000001^1";
    d.interpreter.MessageDispatch("<1^All^" + records.join('|') + ">");
    const waiting::WaitTable& t = d.tables[0];
    EXPECT_EQ(t.count(), 300);
    EXPECT_EQ(t.cell(1, waiting::Code), "1");
    EXPECT_EQ(t.cell(300, waiting::Code), "300");
    EXPECT_EQ(t.findByCode("301"), 0);
}

// The seeded times run from 100010 to 103000. "late", at 235959, would come after every row of the
// full table, so it is refused. "early", at 000000, takes row 1 and pushes code 300 out, so row
// 300 now holds 299.
TEST(RecordLists, AFullTableLosesItsLastRowToAnEarlierPatientAndRefusesALaterOne) {
    Display d(settings("2", "", "2"));
    for (int i = 1; i <= 300; ++i)
        d.seed(QString("0|p%1|%1|1|2|%2|1").arg(i).arg(100000 + i * 10));
    d.interpreter.MessageDispatch("<1^Ins1^late^늦음^1^2^235959^1>");
    EXPECT_EQ(d.tables[0].findByCode("late"), 0);
    d.interpreter.MessageDispatch("<1^Ins1^early^이름^1^2^000000^1>");
    EXPECT_EQ(d.tables[0].findByCode("early"), 1);
    EXPECT_EQ(d.tables[0].cell(300, waiting::Code), "299");
    EXPECT_EQ(d.tables[0].count(), 300);
}

TEST(LongNames, AreStoredWholeAndOnlyTheFieldIsAffected) {
    Display d(settings("2", "", "2"));
    // 200 syllables and 65,000 CP949 bytes are both stored whole. The third name is 65,000 'x'
    // followed by a dash: the text after its first dash is empty, so its name cell is empty while
    // its time is still stored.
    const QString name200(200, QChar(u'가'));
    // 32,500 Korean characters are 65,000 bytes in CP949.
    const QString name65000(32500, QChar(u'홍'));
    ASSERT_EQ(platform::toCp949(name65000).size(), 65000);
    d.interpreter.MessageDispatch("<1^Ins1^1^" + name200 + "^1^2^090000^1>");
    d.interpreter.MessageDispatch("<1^Ins1^2^" + name65000 + "^1^2^090001^1>");
    d.interpreter.MessageDispatch("<1^Ins1^3^" + QString(65000, 'x') + "-" + "^1^2^090002^1>");
    EXPECT_EQ(d.tables[0].cell(1, waiting::Name), name200);
    EXPECT_EQ(d.tables[0].cell(2, waiting::Name), name65000);
    EXPECT_EQ(d.tables[0].cell(3, waiting::Name), "");
    EXPECT_EQ(d.tables[0].cell(3, waiting::Time), "090002");
}

namespace {

// Builds Settings from a written settings file to check when the received sound plays. IniPath
// names the c: file that setting() writes through drives, and TearDown clears it so later tests
// read no file.
class ReceivedSound : public testing::Test {
protected:
    testenv::Drives drives;
    // Initialised after drives, since it is declared after it.
    QString wave = drives.path("c/sounds/recv.wav");

    void SetUp() override {
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        // Only the file's existence matters here, so four bytes are enough.
        drives.write("c/sounds/recv.wav", "RIFF");
    }
    void TearDown() override { KovCall::IniPath.clear(); }
    void setting(const char* value) {
        drives.write("c/dudaruvar/KovCall.ini",
                     platform::toCp949(QString::fromUtf8("[소리파일설정]\r\n수신=") +
                                       QString::fromUtf8(value) + "\r\n"));
    }
    // Reads the settings file on each call, then sets room "2" and the doctor box so that no clear
    // events appear. Only the "sound" events are returned.
    QStringList sounds(const QString& message) {
        config::Settings s = config::Settings::load();
        s.roomDigits = "2";
        s.currentBox = config::CurrentBox::Doctor;
        Display d(s);
        d.interpreter.MessageDispatch(message);
        return d.events.filter(QRegularExpression("^sound "));
    }
};

} // namespace

// The setting's letter case differs from the written file, yet the sound plays with the file's
// path. It plays for a room not displayed and for the empty message "<>", but not for a Call.
TEST_F(ReceivedSound, FollowsEveryCommandButCall) {
    setting("C:\\Sounds\\RECV.wav");
    const QStringList played{"sound " + wave};
    for (const char* m : {"<1^List>", "<1^Ins1^1^가^1^2^090000^1>", "<1^Del^1^가^1^2^090000^1>",
                          "<1^Sort2^1^가^1^2^090000^1^1>", "<1^All^1^가^1^2^090000^1>",
                          "<1^Other^1^가^1^2^090000^1>", "<1^Ins1^1^가^1^9^090000^1>", "<>"})
        EXPECT_EQ(sounds(QString::fromUtf8(m)), played) << m;
    EXPECT_EQ(sounds(QString::fromUtf8("<1^Call^1^가^1^0-2^090000^1|>")), QStringList());
}

// An empty setting, a path to no file and a path to a directory each give no sound.
TEST_F(ReceivedSound, NeedsTheSettingAndAnExistingFile) {
    setting("");
    EXPECT_EQ(sounds("<1^List>"), QStringList());
    setting("c:\\sounds\\missing.wav");
    EXPECT_EQ(sounds("<1^List>"), QStringList());
    setting("c:\\sounds");
    EXPECT_EQ(sounds("<1^List>"), QStringList());
}
