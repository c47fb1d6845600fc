#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Resource libraries made during a test by Debian's MinGW toolchain (windres and the MinGW linker),
// so the reader meets the layout real Windows tools write.
namespace testenv {

enum class PeKind { Pe32, Pe32Plus };

struct PeResourceItem {
    QString type; // a type name such as "WAVE", or an rc keyword such as "RCDATA"
    int id = 0;
    QByteArray bytes;
    int language = -1; // a Windows LANGID such as 0x0412 (Korean); -1 keeps windres' default
};

// Writes the resources into a resource-only DLL at path. False, with the tools' output in
// *error, when the toolchain failed.
bool buildResourceDll(const QString& path, PeKind kind, const QList<PeResourceItem>& resources,
                      QString* error = nullptr);

// The toolchain prefix of a kind, for messages.
QString mingwPrefix(PeKind kind);

} // namespace testenv
