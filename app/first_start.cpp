/*
 * Supplies what a new site lacks at start: default pictures and a spoken voice folder.
 * DrawDefaultPicturesIfNone writes the default set only when the background folder holds no gif,
 * bmp or jpeg file. VoiceFolderBuild starts a worker thread only when neither the voice library
 * file nor the voice folder exists. Its run() speaks the recordings into a hidden building folder
 * and renames it to the voice folder at the end. The destructor raises stop_ and joins, and stop_
 * is passed into the build so it can end early. Each outcome is written to the journal.
 */
#include "app/first_start.h"

#include "pictures/default_pictures.h"
#include "platform/event_log.h"
#include "platform/winpath.h"
#include "voice/builder/voice_builder.h"
#include "voice/wave_res.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include <sys/resource.h>
#include <unistd.h>

namespace app {

// What a first start does is told to the installer through the journal (platform::logEvent).
using platform::logEvent;

int DrawDefaultPicturesIfNone() {
    // Spelled as the display creates its program folder: this runs before the load step on a
    // new site and must not give the folder another spelling.
    const QString folder = platform::localPath(QStringLiteral("C:\\DudAruvAR\\background"));
    // Picture names match without regard to case.
    const bool any = !QDir(folder)
                          .entryList(QDir::Files | QDir::Hidden)
                          .filter(QRegularExpression(R"(\.(gif|bmp|jpe?g)$)",
                                                     QRegularExpression::CaseInsensitiveOption))
                          .isEmpty();
    // One matching file is enough: nothing is written and 0 is returned.
    if (any)
        return 0;
    const pictures::SetResult r = pictures::WriteDefaultSet(folder);
    logEvent(QStringLiteral("no pictures in %1: drew the default set (%2 written, %3 failed)")
                 .arg(folder)
                 .arg(r.written)
                 .arg(r.failed));
    return r.written;
}

QString VoiceFolderBuild::voiceFolder() {
    return platform::localPath(WaveRes::VoiceFolderPath(WaveRes::VoiceLibraryPath));
}

QString VoiceFolderBuild::buildingFolder() {
    const QFileInfo voice(voiceFolder());
    // absolutePath is the parent folder: a voice folder /x/voice gives /x/.voice-building, on the
    // same volume so the rename can take it whole.
    return voice.absolutePath() + "/." + voice.fileName() + "-building";
}

VoiceFolderBuild::VoiceFolderBuild(QObject* parent) : QObject(parent) {
    const bool library = QFileInfo(platform::localPath(WaveRes::VoiceLibraryPath)).isFile();
    // Either one gives the site a voice, so no thread starts and started() stays false.
    if (library || QFileInfo(voiceFolder()).exists())
        return;
    logEvent(
        QStringLiteral("no voice library and no voice folder: speaking %1 with espeak-ng in the "
                       "background")
            .arg(voiceFolder()));
    // The thread starts last, once the object is complete, and the destructor joins it before any
    // member goes.
    thread_ = std::thread([this] { run(); });
}

VoiceFolderBuild::~VoiceFolderBuild() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void VoiceFolderBuild::run() {
    // Below the display's own work: drawing and the ticker come first.
    setpriority(PRIO_PROCESS, pid_t(gettid()), 10);
    bool ok = false;
    voices::Speaker speaker;
    if (!speaker.ok()) {
        logEvent(QStringLiteral("cannot build the voice folder: %1").arg(speaker.error()));
    } else {
        const voices::BuildResult r =
            voices::buildVoiceFolder(buildingFolder(), {}, false, speaker, &stop_);
        if (r.stopped) {
            logEvent(
                QStringLiteral("voice folder left unfinished at the end; it goes on at the next "
                               "start"));
        } else if (!r.failed.isEmpty()) {
            logEvent(QStringLiteral("voice folder: %1 recordings could not be written, first %2")
                         .arg(r.failed.size())
                         .arg(r.failed.first()));
        } else if (QFileInfo(voiceFolder()).exists()) {
            logEvent(QStringLiteral("a voice folder appeared meanwhile; %1 is kept as it is")
                         .arg(voiceFolder()));
        } else {
            // Renaming happens only after the existence check, so a voice folder the site gained
            // meanwhile is never overwritten.
            ok = QDir().rename(buildingFolder(), voiceFolder());
            logEvent(
                ok ? QStringLiteral("voice folder ready: %1 (%2 recordings)")
                         .arg(voiceFolder())
                         .arg(r.written + r.kept)
                   : QStringLiteral("cannot rename %1 to %2").arg(buildingFolder(), voiceFolder()));
        }
    }
    // A stop means the object is being destroyed, so nothing is queued to it; otherwise finished
    // runs on the object's own thread.
    if (!stop_)
        QMetaObject::invokeMethod(
            this, [this, ok] { emit finished(ok); }, Qt::QueuedConnection);
}

} // namespace app
