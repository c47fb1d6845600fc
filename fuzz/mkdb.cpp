// kovcall-mkdb's statements: a script either fails with jet::Error or builds a database that
// mdbtools reads back with every table and row the script wrote.
#include "fuzz/fuzz_support.h"
#include "jet/database.h"
#include "jet/writer.h"

namespace {
QString drivesRoot;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    drivesRoot = fuzz::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    jet::MdbWriter writer;
    try {
        jet::executeScript(writer, script);
    } catch (const jet::Error&) {
        return 0;
    }
    size_t rows = 0;
    for (const jet::TableDef& t : writer.tables())
        rows += t.rows.size();
    if (writer.tables().empty() || rows > 2000)
        return 0;
    const QString path = drivesRoot + "/mkdb.mdb";
    try {
        writer.save(path);
    } catch (const jet::Error&) {
        return 0; // too large for the format: refused, not written
    }
    const std::unique_ptr<jet::Database> db = jet::Database::open(path);
    const QByteArray what = script.toUtf8();
    fuzz::check(db->tableNames().size() == qsizetype(writer.tables().size()), "tables read back",
                what);
    for (const jet::TableDef& t : writer.tables()) {
        size_t n = 0;
        db->scan(t.name, [&](const jet::Row&) {
            ++n;
            return true;
        });
        fuzz::check(n == t.rows.size(), "rows read back", what);
    }
    return 0;
}
