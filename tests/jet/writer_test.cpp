// kovcall-mkdb's files as mdbtools reads them back.

#include "jet/query.h"
#include "tests/jet/mdb_tools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

class Mkdb : public ::testing::Test {
protected:
    // Each name resolves inside the fixture's own temporary directory, removed after the test.
    QString file(const char* name) { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Mkdb, EveryTypeReadsBackThroughMdbtools) {
    const QString longMemo = u("가나다라마바사아자차카타파하").repeated(500); // 7000 characters
    // Three rows in one insert: every column set, every column null but the boolean, and edge
    // values such as doubled quotes, an embedded newline, the ends of the INTEGER and LONG ranges
    // and a time with no date; a second insert names only t and m.
    const QString script =
        u("CREATE TABLE alltypes (t TEXT(20), m MEMO, b BYTE, i INTEGER, l LONG, s SINGLE, "
          "d DOUBLE, c CURRENCY, dt DATETIME, yn BOOLEAN);\n"
          "INSERT INTO alltypes VALUES ('홍길동', '짧은 메모', 255, -32768, 2147483647, 1.5, "
          "-3.25, 12.75, '2024-03-15 10:30:00', TRUE),\n"
          " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, FALSE),\n"
          " ('O''Brien, \"x\"', 'line1\nline2', 0, 32767, -2147483648, -0.5, 1e10, "
          "-92233720368.5477, '10:30:00', 1);\n"
          "INSERT INTO alltypes (t, m) VALUES ('long', '") +
        longMemo + "');";
    ASSERT_EQ(testmdb::mkdb(file("a.mdb"), script), 0);
    const auto rows = testmdb::exportTable(file("a.mdb"), "alltypes");
    // Five rows: the export's header and the four inserted.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], QStringList({"t", "m", "b", "i", "l", "s", "d", "c", "dt", "yn"}));
    // Currency comes back with four decimals, 12.75 as 12.7500.
    EXPECT_EQ(rows[1], QStringList({u("홍길동"), u("짧은 메모"), "255", "-32768", "2147483647",
                                    "1.5", "-3.25", "12.7500", "2024-03-15 10:30:00", "1"}));
    EXPECT_EQ(rows[2], QStringList({"", "", "", "", "", "", "", "", "", "0"}));
    // 1e10 is printed in full, and the time without a date lands on 1899-12-30.
    EXPECT_EQ(rows[3],
              QStringList({"O'Brien, \"x\"", "line1\nline2", "0", "32767", "-2147483648", "-0.5",
                           "10000000000", "-92233720368.5477", "1899-12-30 10:30:00", "1"}));
    EXPECT_EQ(rows[4][0], "long");
    EXPECT_EQ(rows[4][1], longMemo);

    // mdb-json reads the same file on its own path through libmdb.
    const QStringList json = testmdb::run("mdb-json", {file("a.mdb"), "alltypes"}).split('\n');
    // mdb-json prints one object per line, so the first inserted row is at index 0.
    ASSERT_GE(json.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(json[0].toUtf8()).object();
    EXPECT_EQ(first["t"].toString(), u("홍길동"));
    EXPECT_EQ(first["l"].toInteger(), 2147483647);
    EXPECT_EQ(first["yn"].toInt(), 1);
    const QJsonObject second = QJsonDocument::fromJson(json[1].toUtf8()).object();
    EXPECT_FALSE(second.contains("t")); // null fields are left out
    EXPECT_EQ(second["yn"].toInt(), 0);

    // And the display's reader agrees.
    const jet::Result r = jet::runQuery(file("a.mdb"), "select t, m, c, dt from alltypes");
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[0][0].text, u("홍길동"));
    // The reader keeps currency as an integer count of ten-thousandths: -92233720368.5477 × 10000
    // = -922337203685477.
    EXPECT_EQ(r.rows[2][2].integer, -922337203685477LL);
    EXPECT_EQ(r.rows[3][1].text, longMemo);
}

TEST_F(Mkdb, SchemaShowsTablesColumnsAndIndexes) {
    // Two tables, a unique one-column index and a two-column index, plus one row that the seek
    // below must find.
    ASSERT_EQ(testmdb::mkdb(file("s.mdb"),
                            "CREATE TABLE setup (code INTEGER, nm TEXT(100));"
                            "CREATE UNIQUE INDEX code ON setup (code);"
                            "CREATE TABLE list (ymd TEXT(8), gb5 BYTE, tme DATETIME);"
                            "CREATE INDEX ymd ON list (ymd, gb5);"
                            "INSERT INTO setup VALUES (28, 'C:\\Kov\\List');"),
              0);
    const QString schema = testmdb::run("mdb-schema", {file("s.mdb"), "postgres"});
    // The tab run and quoting are exact mdb-schema output for postgres, which names each index
    // from its table and index name with _idx, so index code on setup becomes setup_code_idx.
    EXPECT_TRUE(schema.contains("\"nm\"\t\t\tVARCHAR (100)")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("CREATE UNIQUE INDEX \"setup_code_idx\" ON \"setup\" (\"code\");"))
        << schema.toStdString();
    EXPECT_TRUE(schema.contains("CREATE INDEX \"list_ymd_idx\" ON \"list\" (\"ymd\", \"gb5\");"))
        << schema.toStdString();
    // One table per line, in creation order.
    EXPECT_EQ(testmdb::run("mdb-tables", {"-1", file("s.mdb")}), "setup\nlist\n");
    // The setup lookup's seek finds its row through the index "code".
    const jet::Result r = jet::runQuery(file("s.mdb"), "seek setup index code = 28");
    ASSERT_EQ(r.rows.size(), 1u);
    // The C++ escapes leave single backslashes in the stored text.
    EXPECT_EQ(r.rows[0][1].text, "C:\\Kov\\List");
}

TEST_F(Mkdb, AHundredThousandRowsReadBackExactly) {
    QString script = "CREATE TABLE list (ymd TEXT(8), code TEXT(10), nm TEXT(20), gb5 BYTE, "
                     "tme DATETIME, sw1 BYTE);\n";
    const QStringList names = {u("김민준"), u("이서연"), "Park", u("최수아"), u("정예준")};
    std::vector<QStringList> expected;
    // Rows go out as INSERTs of 1000 tuples each: a new statement starts at every multiple of
    // 1000, closing the one before with ";" except at row 0, and the last is closed after the
    // loop.
    for (int i = 0; i < 100000; ++i) {
        if (i % 1000 == 0)
            script += (i ? ";\n" : "") + QString("INSERT INTO list VALUES ");
        else
            script += ',';
        // Month 1 + i / 9000 reaches 12 at i = 99999 and day 1 + i % 28 stays within 28, so every
        // date is valid: i = 9001 gives 20240213.
        const QString ymd = QString("2024%1%2")
                                .arg(1 + i / 9000, 2, 10, QChar('0'))
                                .arg(1 + i % 28, 2, 10, QChar('0'));
        // Hours run 08 to 17; for i = 9001 the time is 09:01:07, exported as 1899-12-30 09:01:07.
        const QString tme = QString("%1:%2:%3")
                                .arg(8 + i % 10, 2, 10, QChar('0'))
                                .arg(i % 60, 2, 10, QChar('0'))
                                .arg((i * 7) % 60, 2, 10, QChar('0'));
        const QString nm = names[i % names.size()] + QString::number(i % 97);
        script += QString("('%1','%2','%3',%4,'%5',%6)")
                      .arg(ymd)
                      .arg(i)
                      .arg(nm)
                      .arg(1 + i % 4)
                      .arg(tme)
                      .arg(1 + i % 2);
        expected.push_back({ymd, QString::number(i), nm, QString::number(1 + i % 4),
                            "1899-12-30 " + tme, QString::number(1 + i % 2)});
    }
    script += ";";
    ASSERT_EQ(testmdb::mkdb(file("big.mdb"), script), 0);
    const auto rows = testmdb::exportTable(file("big.mdb"), "list");
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(rows[i + 1], expected[i]) << "row " << i;
    // gb5 = 1 + i % 4 is 3 for one row in four, 25000 of 100000.
    const jet::Result r = jet::runQuery(file("big.mdb"), "select code from list where gb5 = 3");
    EXPECT_EQ(r.rows.size(), 25000u);
}

TEST_F(Mkdb, BadStatementsWriteNothingAndSayWhy) {
    struct Case {
        const char* script;
        const char* says;
    };
    // Each case breaks one rule: a value too long or out of range for its column, text for a
    // number, an unreadable date, an unknown column, a value count that does not fit, an unknown
    // type, a second table whose name differs only in case, names with a character outside the
    // Basic Multilingual Plane, a missing table and trailing words.
    const Case cases[] = {
        {"CREATE TABLE t (a TEXT(5)); INSERT INTO t VALUES ('too long');", "TEXT(5)"},
        {"CREATE TABLE t (a BYTE); INSERT INTO t VALUES (256);", "BYTE"},
        {"CREATE TABLE t (a INTEGER); INSERT INTO t VALUES ('1');", "INTEGER"},
        {"CREATE TABLE t (a DATETIME); INSERT INTO t VALUES ('yesterday');", "DATETIME"},
        {"CREATE TABLE t (a LONG); INSERT INTO t (b) VALUES (1);", "'b'"},
        {"CREATE TABLE t (a LONG); INSERT INTO t VALUES (1, 2);", "1"},
        {"CREATE TABLE t (a LONG); CREATE INDEX i ON t (b);", "'b'"},
        {"CREATE TABLE t (a BLOB);", "BLOB"},
        {"CREATE TABLE t (a LONG); CREATE TABLE T (b LONG);", "T"},
        // A name mdbtools would read back as another name (a pair of "?").
        {"CREATE TABLE t\U0001F600 (a LONG);", "t\U0001F600"},
        {"CREATE TABLE t (a\U0001F600 LONG);", "a\U0001F600"},
        {"CREATE TABLE t (a LONG); CREATE INDEX i\U0001F600 ON t (a);", "i\U0001F600"},
        {"INSERT INTO missing VALUES (1);", "missing"},
        {"CREATE TABLE t (a LONG) garbage", "garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QString errors;
        // Exit status 1 is the refusal; the message must name the offending part.
        EXPECT_EQ(testmdb::mkdb(file("bad.mdb"), c.script, &errors), 1);
        EXPECT_TRUE(errors.contains(c.says)) << errors.toStdString();
        // One file name serves every case, so its absence after each run shows that a failed
        // script leaves no file behind.
        EXPECT_FALSE(QFile::exists(file("bad.mdb")));
    }
}
