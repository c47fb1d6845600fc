#pragma once

#include "jet/value.h"

#include <QString>
#include <QStringList>

#include <vector>

// Writes new Jet 4 (.mdb) files: tables, their rows and index definitions. Nothing on Linux
// writes this format (libmdb can only change rows of a file that already holds the tables), and
// the tests and the demo need clinic databases that mdbtools and the display read back.
namespace jet {

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 255; // characters, for TEXT
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<Index> indexes;
    std::vector<std::vector<Value>> rows;
    int columnIndex(const QString& column) const;
};

class MdbWriter {
public:
    // Each throws jet::Error on a definition or value that the format cannot hold.
    void createTable(const QString& name, const std::vector<ColumnDef>& columns);
    void createIndex(const QString& table, const Index& index);
    // Values in the table's column order, already of the column's kind (see coerce()).
    void insert(const QString& table, std::vector<Value> row);

    const std::vector<TableDef>& tables() const { return tables_; }
    TableDef* find(const QString& table);

    // The value a column stores for a literal: text for TEXT and MEMO, a date/time read from
    // text for DATETIME, numbers in range for the number types. Throws on a mismatch.
    static Value coerce(const ColumnDef& column, const Value& literal);

    QByteArray build() const;
    // Writes the file aside and renames it, so a reader never sees half a database.
    void save(const QString& path) const;

private:
    std::vector<TableDef> tables_;
};

// Runs kovcall-mkdb's statements (CREATE TABLE, CREATE [UNIQUE] INDEX, INSERT INTO … VALUES),
// separated by semicolons, against the writer. Throws jet::Error naming the statement.
void executeScript(MdbWriter& writer, const QString& script);

} // namespace jet
