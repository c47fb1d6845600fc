// A damaged database must not take the display down: libmdb runs in the helper process, and a
// helper that dies or hangs is an error the reader can retry.

#include "jet/reader.h"
#include "tests/jet/clinic_fixture.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// Writes body under a /bin/sh shebang and gives the owner read, write and execute rights only, so
// the reader can start the file as its helper program; the returned path is what HelperReader
// receives.
QString script(QTemporaryDir& dir, const char* name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Builds a list table of 2000 rows in which gb5 cycles through 1, 2, 3, 4, so each room holds
// exactly 500 rows; the tests below count on that 500.
QString clinicFile(QTemporaryDir& dir) {
    jet::MdbWriter w;
    std::vector<testclinic::ListRow> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({"20240315", "A", "김민준", "x", "1", 1 + i % 4, "09:00:00", 1});
    testclinic::addListTable(w, rows);
    const QString path = dir.filePath("clinic.mdb");
    w.save(path);
    return path;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncate matters: the cut trials write a copy shorter than the one before, and without it the
// old tail would stay in the file.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace

TEST(Isolation, AHelperThatDiesOrHangsBecomesAnError) {
    QTemporaryDir dir;
    const QString db = clinicFile(dir);
    struct Case {
        const char* name;
        QByteArray body;
        int error;
    };
    // Each case is one way the helper can fail: a process killed by a signal, one that writes a
    // fixed byte string and then sleeps past the limit yet must be reported as CannotOpen rather
    // than a timeout, one that never answers, and a path where no program exists.
    const Case cases[] = {
        {"crash", "kill -SEGV $$", jet::errc::CannotOpen},
        {"garbage", "head -c 4 >/dev/null; printf '\\000\\000\\000\\010garbage!'; sleep 5",
         jet::errc::CannotOpen},
        {"hang", "exec sleep 30", jet::errc::ReaderTimeout},
        {"missing-program", "", jet::errc::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty body means no script is written, so the reader is pointed at a file that does
        // not exist.
        const QString helper =
            c.body.isEmpty() ? dir.filePath("no-such-helper") : script(dir, c.name, c.body);
        // The first argument is the same time limit as the 3000 in the damaged-file test, here one
        // second, which the 30-second sleep of the hang case outlasts.
        jet::HelperReader reader(1000, helper);
        const auto out = reader.run(db, {"select code from list", "select nm from list"});
        ASSERT_EQ(out.size(), 2u);
        // Both statements of the batch must carry the case's error, not only one of them.
        for (const jet::Outcome& o : out) {
            ASSERT_FALSE(o.ok());
            EXPECT_EQ(o.error().number(), c.error);
        }
    }
}

TEST(Isolation, TheRealHelperAnswersAndIsStartedAgainAfterADeath) {
    QTemporaryDir dir;
    const QString db = clinicFile(dir);
    jet::HelperReader reader;
    // gb5 = 2 picks every fourth of the 2000 rows, 500 in all; the second statement names a column
    // the table lacks, and its error must not spoil the first answer.
    const auto ok = reader.run(db, {"select code from list where gb5 = 2", "select x from list"});
    ASSERT_TRUE(ok[0].ok());
    EXPECT_EQ(ok[0].result().rows.size(), 500u);
    EXPECT_EQ(ok[1].error().number(), jet::errc::ColumnNotFound);
    // A missing file is answered without a helper, however often it is asked for.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(reader.run(dir.filePath("none.mdb"), {"select * from list"})[0].error().number(),
                  jet::errc::FileNotFound);
    // One start covers the first run; none of the 100 missing-file runs started another.
    EXPECT_EQ(reader.starts(), 1);
}

// Damaged copies of real files: cut short, pages overwritten, bytes flipped. Each answer is rows
// or an error; the test process itself never sees libmdb fail.
TEST(Isolation, DamagedFilesGiveErrorsOrRowsNeverACrashOrAHang) {
    QTemporaryDir dir;
    struct Source {
        QString path;
        QStringList sql;
    };
    std::vector<Source> sources = {
        {clinicFile(dir),
         {"select code, nm, tme from list where gb5 = 2 order by tme", "select * from list"}}};
    const QString nwind = testenv::sharedTestData("access/nwind.mdb");
    if (nwind.isEmpty())
        std::cout << testenv::sharedTestDataMissing("access/nwind.mdb") << std::endl;
    else
        sources.push_back(
            {nwind,
             {"select * from Orders where Freight > 10 order by ShipCountry",
              "select * from [Order Details]", "seek Customers index PrimaryKey = 'ALFKI'"}});
    const QString dates = testenv::sharedTestData("access/DateTestDatabase.mdb");
    if (dates.isEmpty())
        std::cout << testenv::sharedTestDataMissing("access/DateTestDatabase.mdb") << std::endl;
    else
        sources.push_back({dates, {"select * from DateTest order by DateTimeCol"}});

    // libmdb spins on some of these files; three seconds is ample for the healthy ones.
    jet::HelperReader reader(3000);
    // A fixed seed makes every run damage the files in the same way, so a failure can be
    // reproduced.
    QRandomGenerator rng(20240315);
    const QString copy = dir.filePath("damaged.mdb");
    int errors = 0, answers = 0;
    for (const Source& s : sources) {
        const QByteArray good = readAll(s.path);
        for (int trial = 0; trial < 40; ++trial) {
            QByteArray bad = good;
            // Trials rotate through four kinds of damage, ten of each per source file.
            switch (trial % 4) {
            case 0: // cut
                // The new length is drawn from 0 to one less than the original, so the copy always
                // loses at least its last byte.
                bad.truncate(qsizetype(rng.bounded(quint32(good.size()))));
                break;
            case 1: // bytes flipped across the file
                // Two hundred writes at random offsets; the size never changes, and two writes may
                // hit the same byte.
                for (int k = 0; k < 200; ++k)
                    bad[rng.bounded(quint32(bad.size()))] = char(rng.generate());
                break;
            case 2: { // one page overwritten with noise
                // The page size is taken from the header byte at offset 0x14: zero means 2048,
                // anything else 4096.
                const int pageSize = good[0x14] == 0 ? 2048 : 4096;
                // Page 0 is never chosen: for a 40960-byte file with 4096-byte pages the bound is
                // 40960 / 4096 - 1 = 9, giving pages 1 to 9, and the last byte written, 9 * 4096 +
                // 4095 = 40959, still lies inside the file.
                const quint32 page = 1 + rng.bounded(quint32(good.size() / pageSize - 1));
                for (int k = 0; k < pageSize; ++k)
                    bad[qsizetype(page) * pageSize + k] = char(rng.generate());
                break;
            }
            case 3: // the row tables of every page stirred
                // Every 2048 bytes, one byte among the 56 at offsets 8 to 63 of that block is
                // replaced; stopping once at + 64 reaches the size keeps every write inside the
                // copy.
                for (qsizetype at = 0; at + 64 < bad.size(); at += 2048)
                    bad[at + 8 + rng.bounded(56u)] = char(rng.generate());
                break;
            }
            // Every trial reuses one file name, rewritten in full before the run.
            writeAll(copy, bad);
            const auto out = reader.run(copy, s.sql);
            // Even a dead or looping helper must answer once per statement, so the two counts add
            // up to the statements asked.
            ASSERT_EQ(out.size(), size_t(s.sql.size()));
            for (const jet::Outcome& o : out) {
                if (o.ok())
                    ++answers;
                else
                    ++errors;
            }
        }
    }
    // At least one damaged copy must be refused; rows from a damaged copy are allowed.
    EXPECT_GT(errors, 0);
    // The reader still serves the good files afterwards.
    const auto after = reader.run(sources[0].path, {sources[0].sql[0]});
    ASSERT_TRUE(after[0].ok());
    EXPECT_EQ(after[0].result().rows.size(), 500u);
    // The counts go into the test's recorded properties for the report; no assertion depends on
    // them.
    RecordProperty("answers", answers);
    RecordProperty("errors", errors);
    RecordProperty("helper_starts", reader.starts());
}
