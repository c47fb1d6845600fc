#pragma once

#include "jet/database.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

// The statements the display sends to a clinic database, evaluated the way Jet evaluates them:
//
//   select * | col, col… from table [where condition] [order by col [asc|desc], …]
//   seek table index name = value        (DAO's Seek "=" on a table's index)
//
// Conditions compare columns and literals ('text', numbers, #dates#) with = <> < <= > >=,
// joined by and, or, not and parentheses.
namespace jet {

struct Result {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    bool operator==(const Result&) const = default;
};

// One statement's answer: its rows, or the error it met.
class Outcome {
public:
    Outcome(Result r) : v_(std::move(r)) {}
    Outcome(Error e) : v_(std::move(e)) {}
    bool ok() const { return std::holds_alternative<Result>(v_); }
    const Result& result() const; // throws the error when there is one
    const Error& error() const;   // only when !ok()

private:
    std::variant<Result, Error> v_;
};

// Runs the statements on the file, reading each table they name once however many of them
// use it. An error that stops the whole file (missing, damaged, changed while it was read)
// becomes every statement's error.
std::vector<Outcome> runQueries(const QString& path, const QStringList& statements);
// The same on a database already open.
std::vector<Outcome> runQueries(const Database& db, const QStringList& statements);
// One statement; its error is thrown.
Result runQuery(const QString& path, const QString& statement);

// Checks a statement's form without a database; throws the syntax error.
void checkSyntax(const QString& statement);

// A text value written as a literal of the statements above ('O''Brien').
QString textLiteral(const QString& text);

} // namespace jet
