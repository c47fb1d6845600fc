#pragma once

#include "jet/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reading Jet 3 and Jet 4 files through libmdb. Every failure is a jet::Error; nothing here
// writes to the file.
namespace jet {

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0; // bytes; text columns count bytes as the file stores them
    bool operator==(const Column&) const = default;
};

struct TableInfo {
    QString name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
    // Position of the column of that name (without regard to case, as Jet matches names), or -1.
    int columnIndex(const QString& column) const;
};

// One row while a table is walked. Values are decoded when asked for, so a query pays only
// for the columns it uses.
class Row {
public:
    virtual ~Row() = default;
    virtual Value value(int column) const = 0;
    // A byte, integer or long integer column read as it stands, without building a Value (a
    // condition tests one on every row of a table). False for a column of another type.
    virtual bool integer(int column, qint64* value, bool* isNull) const {
        Q_UNUSED(column);
        Q_UNUSED(value);
        Q_UNUSED(isNull);
        return false;
    }
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens a file for reading; other programs may go on writing it.
    static std::unique_ptr<Database> open(const QString& path);

    QString path() const { return path_; }
    int jetVersion() const; // 3 or 4
    // The code page Jet 3 text is decoded with (949 where the header names none).
    int codePage() const;

    QStringList tableNames() const; // the user tables, in catalogue order
    TableInfo table(const QString& name) const;

    // Walks the table in its stored order; `visit` returns false to stop early.
    void scan(const QString& table, const std::function<bool(const Row&)>& visit) const;

    // DAO's Seek "=" on a table-type recordset: the first row whose key of the index equals
    // `key`, or nothing. An index of that name must exist on the table.
    std::optional<std::vector<Value>> seek(const QString& table, const QString& index,
                                           const Value& key) const;

    struct Impl; // libmdb's handle; public for the row decoder beside it

private:
    explicit Database(std::unique_ptr<Impl> impl, const QString& path);
    std::unique_ptr<Impl> d;
    QString path_;
};

} // namespace jet
