/*
 * Tests WaitTable, a table of 300 rows numbered from 1. The tests cover insertion in time order, a
 * full table, lookup by code, deletion, sorting part of the rows, out-of-range cells, and the
 * mapping of tables to display panels. The helpers build patients that differ only in code and
 * time, and read one column down the first rows.
 */
#include "waiting/wait_table.h"

#include <QStringList>
#include <gtest/gtest.h>

using waiting::Patient;
using waiting::WaitTable;

namespace {

Patient patient(const QString& code, const QString& time, const QString& name = "p") {
    return Patient{name, code, "1", "2", time, "1"};
}

// Rows past the last patient read as empty strings, as the trailing "" in the expectations shows.
QStringList column(const WaitTable& t, int c, int rows) {
    QStringList out;
    for (int r = 1; r <= rows; ++r)
        out << t.cell(r, c);
    return out;
}

} // namespace

TEST(WaitTable, InsertKeepsTimeOrderAndPutsEqualTimesAfter) {
    WaitTable t;
    t.insertInTimeOrder(patient("a", "093000"));
    t.insertInTimeOrder(patient("b", "091500"));
    // "c" has the same time as "a" and so goes after it.
    t.insertInTimeOrder(patient("c", "093000"));
    EXPECT_EQ(column(t, waiting::Code, 4), (QStringList{"b", "a", "c", ""}));
    EXPECT_EQ(t.count(), 3);
}

TEST(WaitTable, FullTableDropsLateArrivalsAndLosesRow300ForEarlierOnes) {
    WaitTable t;
    for (int i = 1; i <= 300; ++i)
        t.writeRow(
            i, patient(QString::number(i), QString("%1").arg(90000 + i * 100, 6, 10, QChar('0'))));
    ASSERT_EQ(t.cell(300, waiting::Time), "120000");
    const WaitTable before = t;
    // A time later than row 300 has no place in a full table, so the insert is refused and the
    // table is left unchanged.
    EXPECT_FALSE(t.insertInTimeOrder(patient("late", "130000")));
    EXPECT_EQ(t, before);
    EXPECT_TRUE(t.insertInTimeOrder(patient("new", "110000")));
    EXPECT_EQ(t.cell(201, waiting::Code), "new"); // 110000 is row 200's time; equal goes after
    // The insert at row 201 shifts the rows below it down; the old row 299 lands at row 300, and
    // code "300" drops out of the table.
    EXPECT_EQ(t.cell(300, waiting::Code), "299");
    EXPECT_EQ(t.findByCode("300"), 0);
}

TEST(WaitTable, FindByCodeIgnoresCaseAndSpacesAndStopsAtAnEmptyCode) {
    WaitTable t;
    t.writeRow(1, patient("a12", "090000"));
    t.writeRow(3, patient("below", "090000"));
    EXPECT_EQ(t.findByCode("A12 "), 1);
    EXPECT_EQ(t.findByCode(" a12"), 1);
    // Row 2 has an empty code, so the search ends there before it reaches row 3.
    EXPECT_EQ(t.findByCode("below"), 0);
    EXPECT_EQ(WaitTable().findByCode("x"), 0);
    // The stored code is matched the same way, Korean and other letters too.
    struct Case {
        const char* stored;
        const char* sought;
        bool found;
    };
    for (const Case& c :
         {Case{" K7 ", "k7", true}, Case{"K7", "K70", false}, Case{"홍A", "홍a", true},
          Case{"ÄB", "äb", true}, Case{"ÄB", "ab", false}}) {
        WaitTable one;
        one.writeRow(1, patient(QString::fromUtf8(c.stored), "090000"));
        EXPECT_EQ(one.findByCode(QString::fromUtf8(c.sought)), c.found ? 1 : 0) << c.stored;
    }
}

TEST(WaitTable, DeleteMovesRowsUp) {
    WaitTable t;
    for (int i = 1; i <= 3; ++i)
        t.writeRow(i, patient(QString::number(i), "090000"));
    t.deleteRow(1);
    EXPECT_EQ(column(t, waiting::Code, 3), (QStringList{"2", "3", ""}));
    // Rows 0 and 301 are outside the table, so these deletions change nothing.
    t.deleteRow(0);
    t.deleteRow(301);
    EXPECT_EQ(t.count(), 2);
}

TEST(WaitTable, SortIsStableAndTouchesOnlyTheGivenRows) {
    WaitTable t;
    t.writeRow(1, patient("x", "100000"));
    t.writeRow(2, patient("y", "090000"));
    t.writeRow(3, patient("z", "100000"));
    t.writeRow(4, patient("w", "080000"));
    // Only rows 1 to 3 are sorted by time. "x" and "z" share a time and keep their order, and "w"
    // in row 4 stays where it is.
    t.sort(3);
    EXPECT_EQ(column(t, waiting::Code, 4), (QStringList{"y", "x", "z", "w"}));
    t.sort(0);
    t.sort(4);
    EXPECT_EQ(column(t, waiting::Code, 4), (QStringList{"w", "y", "x", "z"}));
}

TEST(WaitTable, EmptyAndOutOfRangeCells) {
    WaitTable t;
    t.writeRow(1, patient("a", "1"));
    t.writeRow(301, patient("b", "1"));
    EXPECT_EQ(t.cell(0, 1), "");
    EXPECT_EQ(t.cell(1, 7), "");
    t.empty();
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.cell(300, waiting::Name), "");
}

TEST(WaitTable, TablesMapToPanels) {
    struct Case {
        const char* digits;
        bool apart;
        int table, panel;
    } cases[] = {
        {"0", false, 0, 1},       {"0", true, 4, 5},    {"0", false, 4, 0}, // all rooms in panel 1
        {"24", false, 0, 2},      {"24", false, 1, 4},  {"24", true, 5, 8},
        {"24", false, 5, 0},      {"24", false, 2, 0},  {"13", false, 1, 3},
        {"1234", true, 3, 4},     {"1234", true, 7, 8}, {"12345678", false, 7, 8}, // room 8
        {"12345678", true, 7, 8}, {"5", true, 4, 0}, // room 5 has no reservation panel
        {"1", false, 8, 0},       {"1", false, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(waiting::PanelOfTable(c.digits, c.apart, c.table), c.panel)
            << c.digits << (c.apart ? " apart " : " ") << c.table;
}
