#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// mdbtools run as the outside judge of what the tests read and write.
namespace testmdb {

// Output of an mdbtools program (mdb-export, mdb-schema, mdb-json); empty on failure.
QString run(const QString& program, const QStringList& args);

// mdb-export of a table, dates as YYYY-MM-DD HH:MM:SS, parsed: the header row first.
std::vector<QStringList> exportTable(const QString& file, const QString& table);

// Runs kovcall-mkdb on a script; returns its exit status.
int mkdb(const QString& file, const QString& script, QString* errors = nullptr);

} // namespace testmdb
