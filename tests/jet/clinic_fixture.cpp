/*
 * Builds small Jet databases for the clinic tests with jet::MdbWriter. The tables are the day list
 * list and the reservations reserve, each with a fixed column layout. Each add function inserts
 * its row's fields in exactly the order its column function declares them. Row structs carry C
 * strings, which text turns into text values or into nulls. writeSetupAndReservations adds a
 * Setup.mdb naming the data paths and an empty Reserve.mdb.
 */
#include "tests/jet/clinic_fixture.h"

#include <QDir>

namespace testclinic {

using jet::ColumnType;
using jet::Value;

namespace {
// A null pointer becomes a database null rather than empty text, so rows can leave fields unset.
Value text(const char* s) {
    return s ? Value::fromText(QString::fromUtf8(s)) : Value::null();
}
} // namespace

std::vector<jet::ColumnDef> ListColumns() {
    return {{"ymd", ColumnType::Text, 8},     {"code", ColumnType::Text, 10},
            {"nm", ColumnType::Text, 20},     {"gb1", ColumnType::Text, 10},
            {"gb2", ColumnType::Text, 10},    {"gb3", ColumnType::Text, 10},
            {"gb4", ColumnType::Text, 10},    {"gb5", ColumnType::Byte, 0},
            {"tme", ColumnType::DateTime, 0}, {"sw1", ColumnType::Byte, 0}};
}

void addListTable(jet::MdbWriter& w, const std::vector<ListRow>& rows) {
    w.createTable("list", ListColumns());
    for (const ListRow& r : rows)
        w.insert("list",
                 {text(r.ymd), text(r.code), text(r.nm), text("1"), text(r.gb2), text("3"),
                  text(r.gb4), Value::fromInteger(r.gb5), text(r.tme), Value::fromInteger(r.sw1)});
}

std::vector<jet::ColumnDef> ReserveColumns() {
    return {{"ymd", ColumnType::Text, 8},     {"tn1", ColumnType::Byte, 0},
            {"tme", ColumnType::DateTime, 0}, {"gb1", ColumnType::Text, 10},
            {"gb2", ColumnType::Byte, 0},     {"code", ColumnType::Text, 10},
            {"nm", ColumnType::Text, 20}};
}

void addReserveTable(jet::MdbWriter& w, const std::vector<ReserveRow>& rows) {
    // An empty rows vector gives a table with its columns and no rows.
    w.createTable("reserve", ReserveColumns());
    for (const ReserveRow& r : rows)
        w.insert("reserve", {text(r.ymd), Value::fromInteger(r.tn1), text(r.tme), text(r.gb1),
                             Value::fromInteger(r.gb2), text(r.code), text(r.nm)});
}

void writeSetupAndReservations(const QString& kovFolder) {
    // The folder is made before either save writes into it.
    QDir().mkpath(kovFolder);
    jet::MdbWriter setup;
    setup.createTable("setup", {{"code", ColumnType::Integer, 0}, {"nm", ColumnType::Text, 100}});
    setup.createIndex("setup", {"code", {"code"}, true});
    // Codes 27 and 28 name the reservation and day-list paths; 100 and 325 hold NO and YES.
    for (const auto& [c, v] : std::vector<std::pair<int, const char*>>{
             {27, "C:\\Kov\\Reserve"}, {28, "C:\\Kov\\List"}, {100, "NO"}, {325, "YES"}})
        setup.insert("setup", {Value::fromInteger(c), text(v)});
    setup.save(kovFolder + "/Setup.mdb");
    jet::MdbWriter reserve;
    addReserveTable(reserve, {});
    reserve.save(kovFolder + "/Reserve.mdb");
}

} // namespace testclinic
