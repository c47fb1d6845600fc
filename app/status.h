#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <vector>

// What the running display tells installers about itself: a small JSON file in the user's
// state folder, outside the clinic's folders, read by `kovcall --status`.
namespace app {

// The display's own state folder, outside the clinic's folders: $XDG_STATE_HOME/kovcall
// (default ~/.local/state/kovcall).
QString stateFolder();
// status.json in the state folder.
QString statusFilePath();

// A process as the system knows it: its id, its start in clock ticks after boot and the boot.
// A process id alone is taken again by another process after a crash or a reboot.
struct ProcessStamp {
    qint64 pid = 0;
    qint64 startTicks = 0;
    QString bootId;
    static ProcessStamp current();
    // True while this very process still runs.
    bool running() const;
};

// The display's state, as the status file holds it. Every setter emits changed() only when
// the state is different afterwards.
class Status : public QObject {
    Q_OBJECT
public:
    struct Panel {
        int panel = 0;
        QString caption;
        int rows = 0; // rows showing a name
        // A room's panel: the patients waiting for the room, the median interval between its
        // recent calls and the estimated wait of the last in line (both empty while there is
        // no estimate). Empty for a reservation panel.
        std::optional<int> waiting;
        std::optional<double> paceMinutes;
        std::optional<int> estimateMinutes;
        bool operator==(const Panel&) const = default;
    };
    enum class SoundServer { Unknown, Reachable, Unreachable, Failing };

    // Version, process and start time of this process.
    explicit Status(QObject* parent = nullptr);

    void setScreen(const QString& rooms, int templateNo);
    void setPanels(const std::vector<Panel>& panels);
    void setLastMessage(const QDateTime& time, const QString& text);
    // error: empty for a read that succeeded.
    // hint: a line for the installer that goes with the error (what is missing, what to do).
    void setLastRead(const QDateTime& started, qint64 durationMs, const QString& error,
                     const QString& hint = {});
    void setLastCall(const QDateTime& time, const QString& name, const QString& room);
    // Messages dropped in bursts since the start, by the kernel (the socket's buffer was full)
    // and by the full queue, and the time of the last drop.
    void setDropped(long long kernel, long long queue, const QDateTime& last);
    // The waiting lists were read again after drops: they show what the databases hold.
    void setRepaired(const QDateTime& time);
    void setSoundServer(SoundServer state, const QDateTime& since);
    // The error messages the screen shows, oldest first.
    void setScreenErrors(const QStringList& texts);
    // Why the settings file cannot be read or written; empty once it can.
    void setSettingsError(const QString& text);
    // The display ended as it should (ESC or a stop of the session).
    void setEnded(const QDateTime& time);
    // The screen's thread still runs its timers; a display that stops doing so for
    // SilentAfterSeconds no longer answers, though its process is there.
    void setAlive(const QDateTime& time);
    static constexpr int AliveIntervalMs = 60000;
    static constexpr qint64 SilentAfterSeconds = 180;

    const QJsonObject& json() const { return json_; }

signals:
    void changed();

private:
    void set(const QString& key, const QJsonValue& value);
    QJsonObject json_;
};

// Keeps the status file in step with a Status: a change is written at most once a second,
// changes in between go into the same write, and the file is replaced whole (readers see the
// old file or the new one, never a part). The file is private to the user (0600 in a 0700
// folder): it holds patients' names.
class StatusWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int MinIntervalMs = 1000;

    StatusWriter(const Status& status, const QString& path, QObject* parent = nullptr);
    // Writes what has not been written yet, at once.
    void flush();
    // Why the last write failed; empty after a write that succeeded.
    QString lastError() const { return error_; }
    int writes() const { return writes_; }

private:
    void schedule();
    void write();

    const Status& status_;
    QString path_;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
    bool dirty_ = false;
    int writes_ = 0;
    QString error_;
};

// `kovcall --status [--json]`: prints the status of the display of this user and returns the
// exit status, 0 when it runs and is healthy, 1 otherwise.
int printStatus(bool json);

} // namespace app
