#pragma once

#include <QImage>
#include <QString>

namespace pictures {

enum class WriteResult { Written, Exists, Failed };

// Writes the image as a GIF of 256 colours (median-cut palette) to path, unless a file of that
// name is already there: a site's own pictures are never replaced. The file appears whole or
// not at all. error receives the reason of a failure.
WriteResult WriteGif(const QImage& image, const QString& path, QString* error);

// The GIF bytes of an image, or empty bytes when encoding fails.
QByteArray EncodeGif(const QImage& image, QString* error);

} // namespace pictures
