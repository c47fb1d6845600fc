#include "wave_res.h"

#include "platform/pe_resource.h"
#include "platform/sound.h"
#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>

namespace WaveRes {

namespace {

// The separator of the library path: '\\' for a Windows path, '/' for a Linux one.
QChar separatorOf(const QString& path) {
    return path.lastIndexOf('/') > path.lastIndexOf('\\') ? u'/' : u'\\';
}

} // namespace

QString VoiceFolderPath(const QString& libraryPath) {
    const qsizetype cut = std::max(libraryPath.lastIndexOf('\\'), libraryPath.lastIndexOf('/'));
    const QString folder = cut < 0 ? QString() : libraryPath.left(cut + 1);
    return folder + "voice";
}

QByteArray WaveResImage(int id, const QString& libraryPath) {
    // Resource ids are 16-bit; no other number can name a recording.
    if (id <= 0 || id > 0xFFFF)
        return {};
    const QString library = platform::localPath(libraryPath);
    if (QFileInfo(library).isFile())
        return platform::peResourceFile(library, "WAVE", quint16(id)).value_or(QByteArray());
    QFile file(platform::localPath(VoiceFolderPath(libraryPath) + separatorOf(libraryPath) +
                                   QString::number(id) + ".wav"));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint64 WaveResPlay(int id, QString& libraryPath) {
    if (id == 0)
        return 0;
    if (libraryPath.isEmpty())
        libraryPath = VoiceLibraryPath;
    const QByteArray image = WaveResImage(id, libraryPath);
    if (image.isEmpty()) {
        platform::Sound::instance().stop();
        return 0;
    }
    return platform::Sound::instance().playImage(image);
}

} // namespace WaveRes
