#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

// Resources of Windows resource libraries (PE32 and PE32+ images), read without loading them.
// Nothing in Debian reads PE resources as a library, so the display carries this small reader.
// Every offset the file gives is checked against the file before it is followed: a damaged or
// truncated image gives nothing, never a crash and never bytes from outside the file.
namespace platform {

// The bytes of the resource of the named type (matched without regard to case, as Windows does)
// and integer id. Of several languages the neutral one is taken, then Korean, then the first.
// Nothing when the image is not a PE file, is damaged, or holds no such resource, or when the
// resource is larger than maxBytes (it is then not read).
std::optional<QByteArray> peResource(QIODevice& image, const QString& typeName, quint16 id,
                                     quint32 maxBytes = UINT32_MAX);

// The same, read from a library file on disk.
std::optional<QByteArray> peResourceFile(const QString& localPath, const QString& typeName,
                                         quint16 id, quint32 maxBytes = UINT32_MAX);

} // namespace platform
