// Statements of kovcall-query and the display, one to four a line, run on a small clinic
// database written by the tests' fixture: every statement ends in rows or an error.
#include "jet/query.h"
#include "fuzz/fuzz_support.h"
#include "jet/writer.h"
#include "tests/jet/clinic_fixture.h"

namespace {

// Builds the clinic database once, on the first call, as a function-local static; later calls
// ignore drives and return the same opened database, so every input queries one file.
const jet::Database& clinic(const QString& drives) {
    static std::unique_ptr<jet::Database> db = [&] {
        jet::MdbWriter w;
        testclinic::addListTable(w,
                                 {
                                     {"20240315", "A1", "김민준", "x", "1", 2, "09:10:00", 1},
                                     {"20240315", "A2", "이서연", "x", "9", 3, "08:00:00", 2},
                                     {"20240314", "A3", "박지호", "x", nullptr, 1, "08:30:00", 1},
                                 });
        testclinic::addReserveTable(w, {{"20240315", 1, "09:00:00", "r", 2, "R1", "임지유"}});
        w.createTable("setup",
                      {{"code", jet::ColumnType::Integer, 0}, {"nm", jet::ColumnType::Text, 100}});
        // Gives setup a unique index named code over its code column.
        w.createIndex("setup", {"code", {"code"}, true});
        w.insert("setup", {jet::Value::fromInteger(28), jet::Value::fromText("C:\\Kov\\List")});
        const QString path = drives + "/clinic.mdb";
        w.save(path);
        return jet::Database::open(path);
    }();
    return *db;
}

QString drivesRoot;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    drivesRoot = fuzz::setUp(argc, argv);
    // Builds the database before any input arrives, so writing it is not counted against the first
    // input.
    clinic(drivesRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList statements =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    // Only the first four lines run; the rest of a longer input is dropped, which bounds the work
    // per input.
    const QStringList run = statements.mid(0, 4);
    const std::vector<jet::Outcome> out = jet::runQueries(clinic(drivesRoot), run);
    // There must be one outcome per statement, including empty lines.
    fuzz::check(out.size() == size_t(run.size()), "an answer per statement");
    for (const jet::Outcome& o : out)
        if (o.ok())
            for (const auto& row : o.result().rows)
                fuzz::check(row.size() == o.result().columns.size(), "row width");
    for (const QString& s : run) {
        // Each statement is syntax-checked on its own. A jet::Error is accepted and ignored, but
        // any other exception escapes and ends the run.
        try {
            jet::checkSyntax(s);
        } catch (const jet::Error&) {
        }
    }
    return 0;
}
