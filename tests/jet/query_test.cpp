// The display's own query texts and Jet's comparison rules, on databases written for the test.

#include "jet/query.h"
#include "tests/jet/clinic_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testclinic::ListRow;
using testclinic::ReserveRow;

namespace {

// Each test gets a fresh database in its own temporary directory with nine list rows and five
// reservations, chosen so that rooms, days, held rows, ties and a null gb4 tell the queries'
// answers apart.
class ClinicQueries : public ::testing::Test {
protected:
    void SetUp() override {
        jet::MdbWriter w;
        testclinic::addListTable(
            w, {
                   // ymd, code, nm, gb2, gb4, gb5 (room), tme, sw1
                   {"20240315", "A1", "김민준", "x", "1", 2, "09:10:00", 1},
                   {"20240315", "A2", "이서연", "x", "2", 2, "09:20:00", 1},
                   {"20240315", "A3", "박지호", "x", "1", 2, "09:05:00", 1},
                   {"20240315", "A4", "최수아", "x", "2", 2, "09:20:00", 1}, // ties A2
                   {"20240315", "A5", "정예준", "x", "9", 2, "08:00:00", 2}, // held
                   {"20240315", "A6", "강하은", "x", "9", 2, "08:00:00", 3}, // neither
                   {"20240315", "A7", "조도윤", "x", "9", 3, "08:30:00", 1}, // room 3
                   {"20240314", "A8", "윤서윤", "x", "9", 2, "08:30:00", 1}, // yesterday
                   {"20240315", "A9", "장시우", "x", nullptr, 2, "09:15:00", 1},
               });
        testclinic::addReserveTable(w, {
                                           {"20240315", 1, "09:00:00", "r", 2, "R1", "임지유"},
                                           {"20240315", 1, "09:00:01", "r", 2, "R2", "한지민"},
                                           {"20240315", 0, "08:00:00", "r", 2, "R3", "오세훈"},
                                           {"20240315", 1, "08:30:00", "r", 1, "R4", "서하준"},
                                           {"20240316", 1, "08:00:00", "r", 2, "R5", "신유나"},
                                       });
        path = dir.filePath("clinic.mdb");
        w.save(path);
    }
    // Runs one statement and returns the named column as text, row by row; the last column of that
    // name wins, and the expectation flags a result that lacks it.
    QStringList codes(const QString& sql, const char* column = "code") {
        const jet::Result r = jet::runQuery(path, sql);
        int c = -1;
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name == column)
                c = int(i);
        EXPECT_GE(c, 0);
        QStringList out;
        for (const auto& row : r.rows)
            out << row[size_t(c)].toText();
        return out;
    }
    // Zero means the statement was answered; any other value is the error number of its outcome.
    int errorOf(const QString& sql) {
        const std::vector<jet::Outcome> o = jet::runQueries(path, {sql});
        return o[0].ok() ? 0 : o[0].error().number();
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(ClinicQueries, TheReadersTextsReturnTheirRowsInOrder) {
    struct Case {
        const char* sql;
        QStringList codes;
    };
    // Trace of the first case: only A1, A2, A3, A4 and A9 are room 2, today and sw1 = 1; gb4 '2'
    // puts A2 and A4 first, equal in time too; '1' gives A3 at 09:05 then A1 at 09:10; A9's null
    // gb4 closes the list. The reservation cases drop R3 for tn1 = 0, R4 for room 1 unless every
    // room is asked, and R5 for its day.
    const Case cases[] = {
        // The list of room 2; gb4 descending, then time; A2 and A4 tie and keep the file's
        // order; a null gb4 comes last when descending.
        {"select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' "
         "and sw1 = 1 and gb5 = 2 order by gb4 desc,tme asc",
         {"A2", "A4", "A3", "A1", "A9"}},
        // Held patients listed too.
        {"select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' "
         "and (sw1 = 1 or sw1=2) and gb5 = 2 order by tme asc",
         {"A5", "A3", "A1", "A9", "A2", "A4"}},
        // Room digit "0": every room.
        {"select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list  where ymd = '20240315' "
         "and sw1 = 1 order by tme asc",
         {"A7", "A3", "A1", "A9", "A2", "A4"}},
        // Reservations whose time has come at 09:00:00: 09:00:00 is read, 09:00:01 is not.
        {"select * from reserve where ymd = '20240315' and tn1 = 1  and tme <= '09:00:00' and "
         "gb2 = 2 order by tme asc",
         {"R1"}},
        {"select * from reserve where ymd = '20240315' and tn1 = 1  and tme <= '10:30:00' and "
         "gb2 = 2 order by tme asc",
         {"R1", "R2"}},
        // All of the day's reservations of every room.
        {"select * from reserve where ymd = '20240315' and tn1 = 1  order by tme asc",
         {"R4", "R1", "R2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(codes(c.sql), c.codes);
    }
}

TEST_F(ClinicQueries, ValuesComeBackTyped) {
    const jet::Result r =
        jet::runQuery(path, "select nm, gb5, tme, gb4 from list where code = 'A9'");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].text, QString::fromUtf8("장시우"));
    EXPECT_EQ(r.rows[0][1].kind, jet::Value::Kind::Integer);
    EXPECT_EQ(r.rows[0][1].integer, 2);
    // A value holding only a time reads back on Jet's day zero, 1899-12-30, with that time.
    EXPECT_EQ(r.rows[0][2].toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 15)));
    EXPECT_TRUE(r.rows[0][3].isNull());
}

TEST_F(ClinicQueries, JetComparisonRules) {
    struct Case {
        const char* where;
        QStringList codes;
    };
    // Case-insensitive text puts a8 between A7 and A9, so ">= 'a8'" keeps A8 and A9. 0.375 of a
    // day is 09:00, so "> 0.375" keeps the rows after nine. Under "not (gb4 = '9')" A9 stays out
    // because negating an unknown comparison leaves it unknown.
    const Case cases[] = {
        {"nm = '김민준'", {"A1"}},
        {"code = 'a1'", {"A1"}}, // text compares without regard to case
        {"code >= 'a8'", {"A8", "A9"}},
        {"tme < '08:30'", {"A5", "A6"}}, // a time literal is a time on 1899-12-30
        {"tme = #08:30:00#", {"A7", "A8"}},
        {"tme > 0.375",
         {"A1", "A2", "A3", "A4", "A9"}}, // a date/time against a number: its day count
        {"gb4 <> '1' and ymd = '20240315' and gb5 = 2",
         {"A2", "A4", "A5", "A6"}}, // null is never unequal
        {"not (gb4 = '9')", {"A1", "A2", "A3", "A4"}},
        {"gb4 is null", {"A9"}},
        {"(gb5 = 3 or sw1 = 3) and not ymd = '20240314'", {"A6", "A7"}},
        {"gb5 = 2 and sw1 > 1 or code = 'A7'", {"A5", "A6", "A7"}}, // and binds tighter than or
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(codes(QString("select code from list where ") + c.where), c.codes);
    }
}

TEST_F(ClinicQueries, WhatJetRefusesIsAnErrorNeverARow) {
    struct Case {
        const char* sql;
        int error;
    };
    // A number never compares with text, and 'noon' and '25:00:00' are no time, so those are type
    // errors; a name absent from the table is a column error wherever it appears; the list table
    // carries no index named code for the seek to use.
    const Case cases[] = {
        {"select code from list where sw1 = '1'", jet::errc::TypeMismatch},
        {"select code from list where nm = 1", jet::errc::TypeMismatch},
        {"select code from list where tme <= 'noon'", jet::errc::TypeMismatch},
        {"select code from list where tme <= '25:00:00'", jet::errc::TypeMismatch},
        {"select code from list where 1 = 'a'", jet::errc::TypeMismatch},
        {"select code, room from list", jet::errc::ColumnNotFound},
        {"select code from list where room = 2", jet::errc::ColumnNotFound},
        {"select code from list order by room", jet::errc::ColumnNotFound},
        {"select code from lists", jet::errc::TableNotFound},
        {"select code from list where", jet::errc::SyntaxError},
        {"select from list", jet::errc::SyntaxError},
        {"select code list", jet::errc::SyntaxError},
        {"select code from list order tme", jet::errc::SyntaxError},
        {"select code from list where nm = 'open", jet::errc::SyntaxError},
        {"select code from list where (sw1 = 1", jet::errc::SyntaxError},
        {"select code from list where sw1 = 1 sw1 = 2", jet::errc::SyntaxError},
        {"select code from list; drop table list", jet::errc::SyntaxError},
        {"seek list index code = 'A1'", jet::errc::IndexNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorOf(c.sql), c.error);
    }
}

// Nesting costs stack; a statement nested past the bound is refused with a syntax error
// instead of overflowing the stack. Long chains of and/or do not nest and stay allowed.
TEST_F(ClinicQueries, NestingIsBoundedAndChainsAreNot) {
    // Builds a where clause with the opener repeated depth times before the comparison and the
    // closer as often after it.
    auto nested = [](int depth, const char* open, const char* close) {
        return "select code from list where " + QString(open).repeated(depth) + "code = 'A1'" +
               QString(close).repeated(depth);
    };
    // Two hundred levels are accepted and 201 refused; the plain not form is accepted at 200 as
    // well.
    EXPECT_EQ(codes(nested(200, "(", ")")), QStringList{"A1"});
    EXPECT_EQ(codes(nested(200, "not ", "")), QStringList{"A1"});
    EXPECT_EQ(errorOf(nested(201, "(", ")")), jet::errc::SyntaxError);
    EXPECT_EQ(errorOf(nested(10000, "(", ")")), jet::errc::SyntaxError);
    EXPECT_EQ(errorOf(nested(10000, "not (", ")")), jet::errc::SyntaxError);

    // Ten thousand terms joined flat: under or only the last term, A9, matches; under and no row
    // meets every term, so the answer is empty rather than an error.
    QStringList terms(10000, "code = 'A0'");
    terms.back() = "code = 'A9'";
    EXPECT_EQ(codes("select code from list where " + terms.join(" or ")), QStringList{"A9"});
    EXPECT_EQ(codes("select code from list where " + terms.join(" and ")), QStringList{});
}

TEST_F(ClinicQueries, ErrorsOfOneStatementLeaveTheOthersAnswered) {
    // The four outcomes come back in statement order; the second and third fail on their own while
    // the first finds A7, the only room-3 row, and the last finds R4, the only room-1 reservation.
    const std::vector<jet::Outcome> out = jet::runQueries(
        path, {"select code from list where gb5 = 3", "select x from list",
               "select code from nowhere", "select code from reserve where gb2 = 1"});
    ASSERT_EQ(out.size(), 4u);
    ASSERT_TRUE(out[0].ok());
    EXPECT_EQ(out[0].result().rows.size(), 1u);
    EXPECT_EQ(out[1].error().number(), jet::errc::ColumnNotFound);
    EXPECT_EQ(out[2].error().number(), jet::errc::TableNotFound);
    ASSERT_TRUE(out[3].ok());
    EXPECT_EQ(out[3].result().rows[0][0].text, "R4");
}

TEST(QueryText, TextLiteralsCarryAnyTextSafely) {
    QTemporaryDir dir;
    jet::MdbWriter w;
    w.createTable("t", {{"nm", jet::ColumnType::Text, 40}});
    // The second name, pasted in unquoted, would turn the condition into one every row meets; one
    // row per name shows textLiteral keeps each name a single literal, including the one made of
    // two quotes.
    const QStringList names = {"O'Brien", "a' or 'a'='a", "''", "x"};
    for (const QString& n : names)
        w.insert("t", {jet::Value::fromText(n)});
    w.save(dir.filePath("t.mdb"));
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const jet::Result r = jet::runQuery(dir.filePath("t.mdb"),
                                            "select nm from t where nm = " + jet::textLiteral(n));
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].text, n);
    }
}

TEST(QueryText, MissingAndForeignFilesAreErrors) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.mdb");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    // Three paths fail at three stages: nothing at the path, a file of 8192 'x' bytes that is not
    // a database, and a directory that exists but cannot be opened as a file.
    EXPECT_EQ(jet::runQueries(dir.filePath("none.mdb"), {"select * from t"})[0].error().number(),
              jet::errc::FileNotFound);
    EXPECT_EQ(jet::runQueries(text, {"select * from t"})[0].error().number(),
              jet::errc::NotDatabase);
    EXPECT_EQ(jet::runQueries(dir.path(), {"select * from t"})[0].error().number(),
              jet::errc::CannotOpen);
}
