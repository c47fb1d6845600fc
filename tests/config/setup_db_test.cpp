/*
 * Tests for SetupCodeRead, which looks up a code's text in C:\Kov\Setup.mdb under a fake drive
 * tree. Each test writes the database through the fixture, then reads it either with the fixture's
 * helper reader or with the thread's own reader. The tests cover several behaviours: values lose
 * spaces but keep tabs, while null, absent and negative codes read as empty. A missing file also
 * reads as empty without starting the reader, and the path matches without regard to case. Any
 * other failure reaches the caller as a jet::Error number.
 */
#include "config/setup_db.h"
#include "jet/reader.h"
#include "jet/writer.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using KovCall::SetupCodeRead;

namespace {

class SetupDb : public ::testing::Test {
protected:
    // Writes C:\Kov\Setup.mdb with the given table (setup unless renamed) and index.
    void write(const std::vector<std::pair<int, const char*>>& rows, const char* table = "setup",
               const char* index = "code") {
        // A fresh writer is used per call, and the save replaces any earlier file, so a test can
        // rewrite the database between checks.
        jet::MdbWriter w;
        w.createTable(table,
                      {{"code", jet::ColumnType::Integer, 0}, {"nm", jet::ColumnType::Text, 100}});
        // A null index name creates no index at all.
        if (index)
            w.createIndex(table, {index, {"code"}, true});
        for (const auto& [code, nm] : rows)
            w.insert(table,
                     {jet::Value::fromInteger(code),
                      nm ? jet::Value::fromText(QString::fromUtf8(nm)) : jet::Value::null()});
        QDir().mkpath(drives.path("c/Kov"));
        w.save(drives.path("c/Kov/Setup.mdb"));
    }
    // Returns the jet::Error number, or 0 when the read succeeds.
    int errorOf(qint16 code) {
        try {
            SetupCodeRead(code, reader);
        } catch (const jet::Error& e) {
            return e.number();
        }
        return 0;
    }
    testenv::Drives drives;
    jet::HelperReader reader;
};

} // namespace

TEST_F(SetupDb, ValuesAreTrimmedOfSpacesAndOtherwiseExact) {
    write({{27, "C:\\Kov\\Reserve"},
           {28, "  C:\\Kov\\List "},
           {100, " YES1 "},
           {325, "yes"},
           {5, "\tTab\t"},
           {6, nullptr}});
    struct Case {
        qint16 code;
        const char* value;
    };
    // Only spaces are trimmed: row 5 keeps its tabs. Row 6's null, the absent code 99 and code -1
    // all read as "".
    const Case cases[] = {{27, "C:\\Kov\\Reserve"},
                          {28, "C:\\Kov\\List"},
                          {100, "YES1"},
                          {325, "yes"},
                          {5, "\tTab\t"},
                          {6, ""},
                          {99, ""},
                          {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SetupCodeRead(c.code, reader), QString::fromUtf8(c.value));
    }
    // The thread's own helper reads the same.
    EXPECT_EQ(SetupCodeRead(100), "YES1");
}

TEST_F(SetupDb, AMissingFileReadsAsEmpty) {
    EXPECT_EQ(SetupCodeRead(28, reader), "");
    QDir().mkpath(drives.path("c/Kov/Setup.mdb")); // a folder of that name is no file either
    EXPECT_EQ(SetupCodeRead(28, reader), "");
    // A count of 0 shows that neither the missing file nor the folder started the helper reader.
    EXPECT_EQ(reader.starts(), 0);
}

TEST_F(SetupDb, TheFileIsFoundWithoutRegardToCase) {
    write({{28, "list"}});
    // The folder is now KOV, so the read passes only if the lookup ignores case.
    QDir(drives.path("c")).rename("Kov", "KOV");
    EXPECT_EQ(SetupCodeRead(28, reader), "list");
}

TEST_F(SetupDb, OtherFailuresGoToTheCaller) {
    write({{28, "x"}}, "settings");
    EXPECT_EQ(errorOf(28), jet::errc::TableNotFound);
    write({{28, "x"}}, "setup", "bycode");
    EXPECT_EQ(errorOf(28), jet::errc::IndexNotFound);
    // Having no index fails the same way as an index named bycode instead of code.
    write({{28, "x"}}, "setup", nullptr);
    EXPECT_EQ(errorOf(28), jet::errc::IndexNotFound);
    // 9000 bytes of 'z' are a file of that name that is not a database.
    drives.write("c/Kov/Setup.mdb", QByteArray(9000, 'z'));
    EXPECT_EQ(errorOf(28), jet::errc::NotDatabase);
}
