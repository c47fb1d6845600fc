#include "voice/wave_res.h"

#include "platform/pcm.h"
#include "platform/pe_resource.h"
#include "platform/sound.h"
#include "platform/winpath.h"
#include "voice/timeline.h"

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
        return platform::peResourceFile(library, "WAVE", quint16(id),
                                        quint32(platform::SoundFileLimit))
            .value_or(QByteArray());
    return platform::readSoundFile(platform::localPath(VoiceFolderPath(libraryPath) +
                                                       separatorOf(libraryPath) +
                                                       QString::number(id) + ".wav"))
        .value_or(QByteArray());
}

quint64 WaveResPlay(int id, QString& libraryPath) {
    if (id == 0)
        return 0;
    if (libraryPath.isEmpty())
        libraryPath = VoiceLibraryPath;
    // Read on the sound thread, so a slow library never holds up the screen.
    return platform::Sound::instance().playAnnouncement(
        [id, libraryPath](const std::function<bool()>& cancelled) -> std::optional<platform::Pcm> {
            const auto pieces = voice::TimelineLoad({{id, 0, false}}, {}, libraryPath, cancelled);
            if (!pieces)
                return std::nullopt;
            return voice::TimelineCompose(*pieces).pcm;
        });
}

} // namespace WaveRes
