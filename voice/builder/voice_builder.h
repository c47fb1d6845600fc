#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <vector>

// Recordings for a new installation: the folder store of the voice library spoken by espeak-ng,
// and a call chime, for sites that have no recorded voice library.
namespace voices {

// 16-bit mono PCM samples and their rate.
struct Samples {
    std::vector<qint16> data;
    int rate = 22050;
    int milliseconds() const { return rate ? int(qint64(data.size()) * 1000 / rate) : 0; }
};

// A complete wave file image of the samples (RIFF WAVE, PCM 16-bit mono).
QByteArray waveImage(const Samples& samples);

// A sine tone with short fades, so that it starts and ends without a click.
Samples tone(double hertz, int milliseconds, int rate, double amplitude = 0.3);

// A two-note chime of about a second, well under the pause that follows it in a call.
Samples chime(int rate = 22050);

// Cuts the silence before and after the sound, keeping a few milliseconds, so that the pauses
// of the announcement are the pauses heard.
Samples trimmed(const Samples& samples);

// A library entry and the text that is spoken for it.
struct Entry {
    int id;
    QString speech;
};

// Every entry an announcement can look up, with what espeak-ng is to say: the syllables, the
// digits "0".."7" (a name may hold them; read as Sino-Korean numbers) and the room names. The
// numbered clip series and "reminder" are never looked up and have no known wording; they are
// left out. "dingdong" is not spoken: buildVoiceFolder writes the chime under its id.
QList<Entry> spokenEntries();

// espeak-ng's Korean voice, in this process. espeak-ng keeps global state: one Speaker at a time.
class Speaker {
public:
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // False, with the reason in error(), when espeak-ng or its Korean voice is missing.
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    Samples speak(const QString& text);

private:
    bool ok_ = false;
    QString error_;
    int rate_ = 0;
};

struct BuildResult {
    int written = 0;
    int kept = 0; // the file was there already
    QStringList failed;
    bool stopped = false; // stop was set before every entry was done
};

// Writes <folder>/<id>.wav for every entry whose file does not exist yet (all of them with
// overwrite), each file whole or not at all. ids, when not empty, limits the entries. When stop
// is given and becomes true, returns after the entry being written.
BuildResult buildVoiceFolder(const QString& folder, const QList<int>& ids, bool overwrite,
                             Speaker& speaker, const std::atomic<bool>* stop = nullptr);

// Writes the chime file unless it exists (or with overwrite). False when it cannot be written.
bool writeChime(const QString& path, bool overwrite);

// Writes bytes to path through a temporary file and a rename.
bool writeWhole(const QString& path, const QByteArray& bytes);

} // namespace voices
