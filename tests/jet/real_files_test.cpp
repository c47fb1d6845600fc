// The evaluator on files that Access itself wrote, against what mdb-export shows of them.

#include "jet/query.h"
#include "tests/jet/mdb_tools.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Row = QStringList;

// One checked query: the file and table to export, the statement under test, the columns to
// compare in output order, and keep, the filter the expected rows must pass, written in C++ over a
// lookup from column name to the exported text.
struct Case {
    const char* name;
    const char* file;
    const char* table;
    const char* sql;
    QStringList columns;
    std::function<bool(const std::function<QString(const char*)>&)> keep;
    // Order keys of the expected rows: column and whether descending, compared as the column's
    // kind (numbers numerically, text without regard to case); ties keep the file's order.
    std::vector<std::pair<QString, bool>> order;
    // Columns listed here sort by value, so 9.5 comes before 10; others sort as text, where "10"
    // would come before "9.5".
    QStringList numericColumns = {};
};

// One line per row, cells joined by '|', the same format expectedLines builds, so a mismatch shows
// as whole rows.
QStringList toLines(const jet::Result& r) {
    QStringList lines;
    for (const auto& row : r.rows) {
        QStringList cells;
        for (const jet::Value& v : row)
            cells << v.toText();
        lines << cells.join('|');
    }
    return lines;
}

// Builds the expected answer from the export alone: keeps the rows the case's filter accepts,
// sorts them stably by the case's order keys and prints the chosen columns.
QStringList expectedLines(const Case& c, const QString& file) {
    const std::vector<Row> exported = testmdb::exportTable(file, c.table);
    EXPECT_FALSE(exported.empty());
    if (exported.empty())
        return {};
    const Row header = exported.front();
    std::vector<Row> rows(exported.begin() + 1, exported.end());
    // A name missing from the header gives index -1, and value(-1) yields an empty string.
    auto col = [&](const Row& r, const QString& name) { return r.value(header.indexOf(name)); };
    std::vector<Row> kept;
    for (const Row& r : rows)
        if (c.keep([&](const char* n) { return col(r, n); }))
            kept.push_back(r);
    std::stable_sort(kept.begin(), kept.end(), [&](const Row& a, const Row& b) {
        for (const auto& [name, desc] : c.order) {
            const QString x = col(a, name), y = col(b, name);
            int cmp;
            // An empty field, which is how the export shows null, counts as smaller than any
            // value; the sign flip below moves it last in a descending key, so nulls lead
            // ascending and trail descending.
            if (x.isEmpty() || y.isEmpty())
                cmp = x.isEmpty() == y.isEmpty() ? 0 : (x.isEmpty() ? -1 : 1);
            else if (c.numericColumns.contains(name))
                cmp = x.toDouble() < y.toDouble() ? -1 : (x.toDouble() > y.toDouble() ? 1 : 0);
            else
                cmp = x.compare(y, Qt::CaseInsensitive);
            if (desc)
                cmp = -cmp;
            if (cmp != 0)
                return cmp < 0;
        }
        // Equal on every key: stable_sort keeps the export's order, which is how the evaluator
        // breaks ties.
        return false;
    });
    QStringList lines;
    for (const Row& r : kept) {
        QStringList cells;
        for (const QString& name : c.columns)
            cells << col(r, name);
        lines << cells.join('|');
    }
    return lines;
}

} // namespace

TEST(RealAccessFiles, QueriesMatchWhatMdbExportShows) {
    // Dates are exported as YYYY-MM-DD HH:MM:SS, so comparing text works: "1995-01-01 00:00:00" >=
    // "1995-01-01" holds, and a descending text sort of ShippedDate is a descending date sort.
    const std::vector<Case> cases = {
        {"jet3 currency and date against text literals",
         "access/nwind.mdb",
         "Orders",
         "select OrderID, CustomerID, OrderDate, Freight from Orders where Freight > 500 and "
         "OrderDate >= '1995-01-01' order by ShipCountry desc, Freight",
         {"OrderID", "CustomerID", "OrderDate", "Freight"},
         [](auto f) { return f("Freight").toDouble() > 500 && f("OrderDate") >= "1995-01-01"; },
         {{"ShipCountry", true}, {"Freight", false}},
         {"Freight"}},
        {"jet3 text with or, parentheses and a descending date",
         "access/nwind.mdb",
         "Orders",
         "select OrderID, ShipCity, ShippedDate from Orders where (ShipCountry = 'france' or "
         "ShipCountry='Germany') and EmployeeID <> 4 order by ShippedDate desc, OrderID",
         {"OrderID", "ShipCity", "ShippedDate"},
         [](auto f) {
             // The statement spells france in lower case, so the checker matches it without regard
             // to case.
             return (f("ShipCountry").compare("France", Qt::CaseInsensitive) == 0 ||
                     f("ShipCountry") == "Germany") &&
                    f("EmployeeID") != "4";
         },
         {{"ShippedDate", true}, {"OrderID", false}},
         {"OrderID"}},
        {"jet3 null regions sort first and are never equal",
         "access/nwind.mdb",
         "Customers",
         "select CustomerID, Region, Country from Customers where Country <= 'Germany' order by "
         "Region, CustomerID desc",
         {"CustomerID", "Region", "Country"},
         [](auto f) { return f("Country").compare("Germany", Qt::CaseInsensitive) <= 0; },
         {{"Region", false}, {"CustomerID", true}}},
        {"jet3 western text in the header's code page",
         "access/nwind.mdb",
         "Suppliers",
         "select SupplierID, CompanyName, City from Suppliers where Country = 'Germany' or "
         "Country = 'Sweden'",
         {"SupplierID", "CompanyName", "City"},
         [](auto f) { return f("Country") == "Germany" || f("Country") == "Sweden"; },
         {}},
        {"jet4 memo and text, integers descending",
         "access/DateTestDatabase.mdb",
         "DateTest",
         "select IDCol, LongTextCol, ShortTextCol from DateTest where IDCol >= 2 and IDCol < 6 "
         "order by IDCol desc",
         {"IDCol", "LongTextCol", "ShortTextCol"},
         [](auto f) { return f("IDCol").toInt() >= 2 && f("IDCol").toInt() < 6; },
         {{"IDCol", true}},
         {"IDCol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = testenv::sharedTestData(c.file);
        // GTEST_SKIP returns from the whole test, so a missing file also skips the cases after it.
        if (file.isEmpty())
            GTEST_SKIP() << testenv::sharedTestDataMissing(c.file);
        const QStringList expected = expectedLines(c, file);
        // Without this, an export that kept no rows would let an empty answer pass.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(toLines(jet::runQuery(file, c.sql)), expected);
    }
}

TEST(RealAccessFiles, SeveralStatementsInOnePassAnswerLikeSeparateRuns) {
    const QString file = testenv::sharedTestData("access/nwind.mdb");
    if (file.isEmpty())
        GTEST_SKIP() << testenv::sharedTestDataMissing("access/nwind.mdb");
    const QStringList sql = {
        "select OrderID from Orders where ShipVia = 1 order by Freight desc",
        "select ProductName from Products where UnitPrice >= 40 order by ProductName",
        "select OrderID from Orders where ShipVia = 2 order by OrderDate, OrderID desc",
        "select nothing from Orders", "select * from Shippers"};
    // The same statements run once as a batch here and once each below; the batch must match every
    // single run, answer for answer.
    const std::vector<jet::Outcome> together = jet::runQueries(file, sql);
    ASSERT_EQ(together.size(), size_t(sql.size()));
    for (qsizetype i = 0; i < sql.size(); ++i) {
        SCOPED_TRACE(sql[i].toStdString());
        const std::vector<jet::Outcome> alone = jet::runQueries(file, {sql[i]});
        ASSERT_EQ(together[size_t(i)].ok(), alone[0].ok());
        if (alone[0].ok()) {
            // A nonempty answer rules out two empty results agreeing by accident.
            EXPECT_FALSE(alone[0].result().rows.empty());
            EXPECT_EQ(together[size_t(i)].result(), alone[0].result());
        } else {
            // Only "select nothing" is expected to fail.
            EXPECT_EQ(together[size_t(i)].error().number(), jet::errc::ColumnNotFound);
        }
    }
}

TEST(RealAccessFiles, TablesColumnsAndIndexesAreListed) {
    const QString file = testenv::sharedTestData("access/nwind.mdb");
    if (file.isEmpty())
        GTEST_SKIP() << testenv::sharedTestDataMissing("access/nwind.mdb");
    // Table and column lookups ignore case: "orders" finds the table stored as Orders, and
    // "freight" the Freight column.
    const auto db = jet::Database::open(file);
    EXPECT_EQ(db->jetVersion(), 3);
    // The catalogue must yield a table name with a non-ASCII letter intact.
    EXPECT_TRUE(db->tableNames().contains(QString::fromUtf8("Umsätze")));
    const jet::TableInfo orders = db->table("orders");
    EXPECT_EQ(orders.name, "Orders");
    ASSERT_GE(orders.columnIndex("freight"), 0);
    EXPECT_EQ(orders.columns[size_t(orders.columnIndex("Freight"))].type,
              jet::ColumnType::Currency);
    bool customerIndex = false;
    // Passes only if some index is named CustomerID and covers that one column alone.
    for (const jet::Index& i : orders.indexes)
        customerIndex |= i.name == "CustomerID" && i.columns == QStringList{"CustomerID"};
    EXPECT_TRUE(customerIndex);
}
