#pragma once

#include <QString>

namespace testclinic {

// The shared sample the looping database is made from.
inline const QString LoopingSample = QStringLiteral("access/DateTestDatabase.mdb");

// A damaged database on which the database library loops for good, whatever is asked of it:
// a copy of the shared date-test sample with one byte changed. False when the shared test data
// is not reachable.
bool writeLoopingDatabase(const QString& path);

} // namespace testclinic
