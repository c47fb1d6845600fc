#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// What a new site needs before it looks and sounds finished, supplied at the display's first
// start. A site's own files are never replaced.
namespace app {

// When the picture folder holds no picture, draws the default set there. Returns how many
// pictures were written.
int DrawDefaultPicturesIfNone();

// When the site has neither a resource library nor a voice folder, speaks the voice folder with
// espeak-ng on a thread of its own, so the screen is never held up. The recordings are written
// into a folder beside it and that folder takes the voice folder's name only when complete, so
// the announcer starts using it at once and never sees half of it. A build cut short by the end
// of the display goes on at the next start.
class VoiceFolderBuild : public QObject {
    Q_OBJECT
public:
    explicit VoiceFolderBuild(QObject* parent = nullptr);
    ~VoiceFolderBuild() override;

    // True when the site needed the folder and the build was started.
    bool started() const { return thread_.joinable(); }
    // The folder being written, and the one it becomes.
    static QString buildingFolder();
    static QString voiceFolder();

signals:
    // On the user-interface thread; ok when the voice folder is in place.
    void finished(bool ok);

private:
    void run();
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace app
