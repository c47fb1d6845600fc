#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace jet {
class Reader;
}

namespace KovCall {

// The clinic's setup database, as a Windows path.
inline const QString SetupDbPath = QStringLiteral("C:\\Kov\\Setup.mdb");

// The value (column nm, without surrounding spaces) of setup code `code` in table setup, found
// through its index "code". Empty when the database file does not exist or has no such row.
// Any other failure (damaged file; missing table, column or index; a reader that died) throws
// jet::Error, which the waiting-list readers count and retry.
QString SetupCodeRead(qint16 code);
// The same through a given reader; the one above uses jet::threadReader().
QString SetupCodeRead(qint16 code, jet::Reader& reader);
// The values of several codes, in their order, asked for in one request to the reader.
QStringList SetupCodesRead(const QList<qint16>& codes, jet::Reader& reader);

} // namespace KovCall
