/*
 * Encodes a QImage as a single-frame GIF in memory and writes it into a folder without ever
 * replacing a file already there. EncodeGif splits the pixels into red, green and blue planes,
 * lets giflib reduce them to a 256-colour palette, and streams the indexed rows into a QByteArray
 * through a write callback. WriteGif writes those bytes to a temporary file beside the target,
 * syncs it, and hands it to moveIntoPlace. moveIntoPlace publishes it under the final name only if
 * that name is still free.
 */
#include "pictures/gif_writer.h"

#include <QFile>
#include <QFileInfo>

#include <gif_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pictures {

namespace {

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning the full
// length tells giflib every byte was taken.
int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// GifErrorString can return null for a code it does not know, so the number is reported instead.
QString gifError(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QString("GIF error %1").arg(code);
}

// Moves tmp to path unless path exists. renameat2 does this in one step; file systems without
// it (network shares among them) get a hard link, and the last resort checks, then renames.
bool moveIntoPlace(const QByteArray& tmp, const QByteArray& path, bool* existed) {
    *existed = false;
    // RENAME_NOREPLACE makes the existence check and the move one step, so a file appearing
    // meanwhile is kept.
    if (::renameat2(AT_FDCWD, tmp.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        *existed = true;
        return false;
    }
    // Errors such as a missing folder or a denied permission are final; only "not supported"
    // answers fall through to the hard link.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::link(tmp.constData(), path.constData()) == 0) {
        ::unlink(tmp.constData());
        return true;
    }
    if (errno == EEXIST) {
        *existed = true;
        return false;
    }
    // Between this check and the rename another file can still appear and be replaced.
    if (::access(path.constData(), F_OK) == 0) {
        *existed = true;
        return false;
    }
    return ::rename(tmp.constData(), path.constData()) == 0;
}

} // namespace

QByteArray EncodeGif(const QImage& image, QString* error) {
    // RGB888 stores three bytes per pixel in red, green, blue order, which the loop below reads at
    // 3 * x.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // GIF stores width and height in 16 bits; a 1024 x 768 picture gives n = 786432 entries per
    // plane.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        *error = QStringLiteral("image size out of the GIF range");
        return {};
    }
    const size_t n = size_t(w) * size_t(h);
    std::vector<GifByteType> red(n), green(n), blue(n), index(n);
    for (int y = 0; y < h; ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, red.data(), green.data(), blue.data(),
                          index.data(), palette.data()) == GIF_ERROR) {
        *error = QStringLiteral("could not reduce the picture to 256 colours");
        return {};
    }

    QByteArray bytes;
    int code = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &code);
    if (!gif) {
        *error = gifError(code);
        return {};
    }
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    // Colour resolution 8 and background index 0; the image is not interlaced and has no local
    // map, so the global map applies.
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, index.data() + size_t(y) * size_t(w), w) == GIF_OK;
    if (!ok)
        code = gif->Error;
    int closeCode = 0;
    // The file is closed even after a failure so gif is freed, but the first error code is the one
    // reported.
    if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
        ok = false;
        code = closeCode;
    }
    GifFreeMapObject(map);
    if (!ok) {
        *error = gifError(code);
        return {};
    }
    return bytes;
}

WriteResult WriteGif(const QImage& image, const QString& path, QString* error) {
    const QByteArray target = QFile::encodeName(path);
    // Skips encoding when the name is taken; moveIntoPlace checks again at the end.
    if (::access(target.constData(), F_OK) == 0)
        return WriteResult::Exists;
    const QByteArray bytes = EncodeGif(image, error);
    if (bytes.isEmpty())
        return WriteResult::Failed;

    // The temporary file sits in the target's folder so link and rename stay within one file
    // system.
    QByteArray tmp = QFile::encodeName(QFileInfo(path).absolutePath() + "/.kovcall-picture-XXXXXX");
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return WriteResult::Failed;
    }
    // mkstemp makes the file private; a picture is as readable as any file made here.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t r = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        // An interrupted write is retried; a zero write ends the loop instead of spinning.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        written += r;
    }
    const bool complete = written == bytes.size() && ::fsync(fd) == 0;
    // errno is saved before close can change it.
    const int saved = errno;
    ::close(fd);
    if (!complete) {
        ::unlink(tmp.constData());
        *error = QString::fromLocal8Bit(std::strerror(saved));
        return WriteResult::Failed;
    }
    bool existed = false;
    if (moveIntoPlace(tmp, target, &existed))
        return WriteResult::Written;
    const int moveErrno = errno;
    ::unlink(tmp.constData());
    // Someone else's file won the race; it is kept and the temporary copy is removed.
    if (existed)
        return WriteResult::Exists;
    *error = QString::fromLocal8Bit(std::strerror(moveErrno));
    return WriteResult::Failed;
}

} // namespace pictures
