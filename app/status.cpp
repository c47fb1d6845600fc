/*
 * Keeps the display's state as one JSON object, writes it to a private file and reads it back for
 * a status command. Status holds the object: each setter goes through set or compares the values
 * itself, and emits changed only when a key's value differs. StatusWriter listens to changed,
 * gathers the changes into at most one write per MinIntervalMs and replaces the file whole through
 * a temporary file. printStatus runs in another process: it reads the file, judges from the
 * process stamp, the alive time and the recorded errors whether the display runs and is healthy,
 * and prints either the raw JSON or labelled lines.
 */
#include "app/status.h"

#include "app/kovcall_version.h"
#include "platform/event_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace app {

namespace {

QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString bootId() {
    // The kernel's id of the current boot, trimmed of its line end; it is empty when the file
    // cannot be read.
    return QString::fromLatin1(readSmallFile("/proc/sys/kernel/random/boot_id")).trimmed();
}

// Field 22 of /proc/PID/stat, the start in clock ticks after boot; 0 when the process is gone.
// The command name before it may hold spaces and parentheses: the fields count from its end.
qint64 startTicks(qint64 pid) {
    const QByteArray stat = readSmallFile(QString("/proc/%1/stat").arg(pid));
    // The last ')' ends the name even when the name holds one; nameEnd + 2 skips ") ", so field 3
    // (the state) is index 0 and field 22 is index 19.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    // A read with fewer than 20 fields after the name, including an empty one, gives 0.
    return fields.size() > 19 ? fields[19].toLongLong() : 0;
}

// Times carry their offset from UTC, so a reader in another time zone reads them right.
QString timeText(const QDateTime& t) {
    // toOffsetFromUtc with the time's own offset keeps both the instant and the clock time; only
    // the time's spec becomes a fixed offset.
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonValue timeValue(const QDateTime& t) {
    // An invalid time becomes JSON null, which printStatus shows as "-".
    return t.isValid() ? QJsonValue(timeText(t)) : QJsonValue();
}

const char* soundServerName(Status::SoundServer s) {
    switch (s) {
    case Status::SoundServer::Reachable:
        return "reachable";
    case Status::SoundServer::Unreachable:
        return "unreachable";
    case Status::SoundServer::Failing:
        return "failing";
    case Status::SoundServer::Unknown:
        // Unknown, and any value outside the enum, fall through to "unknown".
        break;
    }
    return "unknown";
}

} // namespace

QString stateFolder() {
    // XDG_STATE_HOME is used whenever it is set; otherwise the folder is ~/.local/state under the
    // home folder.
    return qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + "/.local/state") + "/kovcall";
}

QString statusFilePath() {
    return stateFolder() + "/status.json";
}

ProcessStamp ProcessStamp::current() {
    const qint64 pid = ::getpid();
    return {pid, app::startTicks(pid), app::bootId()};
}

bool ProcessStamp::running() const {
    // Every part must match. A startTicks of 0 means the process was already gone when it was
    // stamped, a different boot id means a reboot, and a different start tick means the pid now
    // belongs to another process.
    return pid > 0 && startTicks != 0 && bootId == app::bootId() &&
           app::startTicks(pid) == startTicks;
}

Status::Status(QObject* parent) : QObject(parent) {
    const ProcessStamp self = ProcessStamp::current();
    // The starting object: sound is "unknown" until setSoundServer, and screenErrors is an empty
    // list, so a reader sees both keys from the first write on.
    json_ = {{"version", KOVCALL_VERSION},
             {"pid", self.pid},
             {"processStart", self.startTicks},
             {"bootId", self.bootId},
             {"started", timeText(QDateTime::currentDateTime())},
             {"sound", QJsonObject{{"state", soundServerName(SoundServer::Unknown)}}},
             {"screenErrors", QJsonArray()}};
}

void Status::set(const QString& key, const QJsonValue& value) {
    const auto it = json_.constFind(key);
    // An equal existing value changes nothing and emits nothing, so the writer is not woken.
    if (it != json_.constEnd() && *it == value)
        return;
    json_.insert(key, value);
    emit changed();
}

void Status::setScreen(const QString& rooms, int templateNo) {
    set("rooms", rooms);
    set("template", templateNo);
}

void Status::setPanels(const std::vector<Panel>& panels) {
    QJsonArray a;
    for (const Panel& p : panels) {
        QJsonObject o{{"panel", p.panel}, {"caption", p.caption}, {"rows", p.rows}};
        // Panels without a waiting count, the reservation panels, get none of the three wait keys.
        // A pace of 3.46 min, for example, is written as round(34.6) / 10 = 3.5.
        if (p.waiting) {
            o.insert("waiting", *p.waiting);
            // Tenths of a minute: the pace of a busy room is a few minutes.
            o.insert("paceMinutes", p.paceMinutes ? QJsonValue(std::round(*p.paceMinutes * 10) / 10)
                                                  : QJsonValue());
            // An absent estimate is written as null, which printStatus shows as "no estimate".
            o.insert("estimateMinutes",
                     p.estimateMinutes ? QJsonValue(*p.estimateMinutes) : QJsonValue());
        }
        a.append(o);
    }
    set("panels", a);
}

void Status::setLastMessage(const QDateTime& time, const QString& text) {
    set("lastMessage", QJsonObject{{"time", timeValue(time)}, {"text", text}});
}

void Status::setLastRead(const QDateTime& started, qint64 durationMs, const QString& error,
                         const QString& hint) {
    // The outcome follows the error text alone: an empty text gives "ok", anything else "failed".
    QJsonObject read{{"started", timeValue(started)},
                     {"durationMs", durationMs},
                     {"outcome", error.isEmpty() ? "ok" : "failed"}};
    // The error and hint keys appear only when their text is non-empty.
    if (!error.isEmpty())
        read.insert("error", error);
    if (!hint.isEmpty())
        read.insert("hint", hint);
    set("lastRead", read);
}

void Status::setLastCall(const QDateTime& time, const QString& name, const QString& room) {
    set("lastCall", QJsonObject{{"time", timeValue(time)}, {"name", name}, {"room", room}});
}

void Status::setDropped(long long kernel, long long queue, const QDateTime& last) {
    // The object is read back, so the drop counts and the repaired time, which come from different
    // setters, stay in one object.
    QJsonObject dropped = json_.value("dropped").toObject();
    dropped.insert("kernel", kernel);
    dropped.insert("queue", queue);
    dropped.insert("last", timeValue(last));
    set("dropped", dropped);
}

void Status::setRepaired(const QDateTime& time) {
    // Keeps the counts and the time of the last drop, and adds only the repaired time; printStatus
    // compares the two times.
    QJsonObject dropped = json_.value("dropped").toObject();
    dropped.insert("repaired", timeValue(time));
    set("dropped", dropped);
}

void Status::setSoundServer(SoundServer state, const QDateTime& since) {
    // Only a change of state is recorded: a call with the same state keeps the earlier since, so
    // since tells how long the state has lasted.
    if (json_.value("sound").toObject().value("state").toString() == soundServerName(state))
        return;
    set("sound", QJsonObject{{"state", soundServerName(state)}, {"since", timeValue(since)}});
}

void Status::setScreenErrors(const QStringList& texts) {
    set("screenErrors", QJsonArray::fromStringList(texts));
}

void Status::setSettingsError(const QString& text) {
    // set cannot remove a key, so an empty text is handled here: it removes settingsError, and
    // emits only when the key was there.
    if (text.isEmpty()) {
        if (json_.contains("settingsError")) {
            json_.remove("settingsError");
            emit changed();
        }
        return;
    }
    set("settingsError", text);
}

void Status::setEnded(const QDateTime& time) {
    set("ended", timeValue(time));
}

void Status::setAlive(const QDateTime& time) {
    set("alive", timeValue(time));
}

namespace {

// Writes a new file beside the old one (0600 from its creation) and renames it over the old:
// a reader opens one or the other, whole. It is not synced to the disk: the file only matters
// while the display runs, and a sync on each write would hold the screen for as long as the
// disk takes.
QString replaceFile(const QString& path, const QByteArray& bytes) {
    // Qt replaces XXXXXX with a unique suffix. The file lies in the same folder as the target, so
    // the rename stays on one file system and replaces the old file in one step.
    QTemporaryFile file(path + ".XXXXXX");
    if (!file.open())
        return file.errorString();
    // A short write or a failed flush returns the error; the temporary file is then removed when
    // file goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Only after a successful rename: any earlier return leaves auto-removal on, so a failed
    // attempt deletes its temporary file.
    file.setAutoRemove(false);
    return {};
}

} // namespace

StatusWriter::StatusWriter(const Status& status, const QString& path, QObject* parent)
    : QObject(parent), status_(status), path_(path) {
    timer_.setSingleShot(true);
    // A coarse timer may fire a little early, and two writes would fall within a second.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &StatusWriter::write);
    connect(&status, &Status::changed, this, &StatusWriter::schedule);
    // Writes once at construction, so the file holds the starting state before any change comes.
    write();
}

void StatusWriter::schedule() {
    dirty_ = true;
    // A write is already pending and will take this change too.
    if (timer_.isActive())
        return;
    // Waits out the rest of MinIntervalMs since the last write: a write 300 ms ago gives 700 ms,
    // one 2 s ago gives 0, and before any write there is no wait.
    const qint64 wait =
        sinceWrite_.isValid() ? std::max<qint64>(0, MinIntervalMs - sinceWrite_.elapsed()) : 0;
    timer_.start(int(wait));
}

void StatusWriter::flush() {
    if (dirty_)
        write();
}

void StatusWriter::write() {
    // Stopped so that a flush before the timer fires is not followed by a second write of the same
    // state.
    timer_.stop();
    dirty_ = false;
    // Restarted even when the write fails, so the next change also waits out its interval.
    sinceWrite_.start();
    const QString folder = QFileInfo(path_).path();
    QString error;
    // The folder is made if needed and set to 0700 on every write, so an existing folder with
    // wider permissions is narrowed.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        error = "its folder cannot be made private";
    else {
        QJsonObject o = status_.json();
        // written goes only into this copy, so it neither changes Status nor causes another write.
        o.insert("written", timeText(QDateTime::currentDateTime()));
        error = replaceFile(path_, QJsonDocument(o).toJson(QJsonDocument::Indented));
    }
    // A disk that stays full is told once, not every second.
    if (!error.isEmpty() && error != error_)
        platform::logEvent(
            QStringLiteral("the status file %1 cannot be written: %2").arg(path_, error));
    // Kept even when empty, so after a success the same error is logged again if it comes back.
    error_ = error;
    // writes_ counts only the writes that succeeded.
    if (error.isEmpty())
        ++writes_;
}

namespace {

// Control characters of a message would move the terminal's cursor or change its colours.
QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // For example, "a\r\nb" becomes "a / b", and a tab becomes \x09.
        if (c == '\r')
            continue;
        if (c == '\n')
            out += " / ";
        else if (c.category() == QChar::Other_Control)
            out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

QString localTime(const QJsonValue& v) {
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    // A missing, null or unparsable time prints as "-"; any other time prints in local time to the
    // second.
    return t.isValid() ? t.toLocalTime().toString("yyyy-MM-dd HH:mm:ss") : QString("-");
}

void line(const char* label, const QString& text) {
    // The label is padded to 14 columns so that the values line up; only the value goes through
    // printable.
    std::printf("%-14s %s\n", label, printable(text).toUtf8().constData());
}

} // namespace

int printStatus(bool json) {
    const QString path = statusFilePath();
    QFile file(path);
    // Without a readable file the exit status is 1; in JSON mode stdout stays empty, and otherwise
    // it says the display is not running.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kovcall: no display has left its status here: %s\n",
                     qPrintable(path));
        if (!json)
            std::printf("%-14s %s\n", "Display:", "not running");
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError parseError;
    const QJsonObject s = QJsonDocument::fromJson(bytes, &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "kovcall: %s is not a status file: %s\n", qPrintable(path),
                     qPrintable(parseError.errorString()));
        return 1;
    }

    // The stamp the display wrote of itself; running() compares it with the live system.
    const ProcessStamp stamp{s.value("pid").toInteger(), s.value("processStart").toInteger(),
                             s.value("bootId").toString()};
    const bool ended = s.contains("ended");
    // A recorded end wins: an ended display counts as not running even if its stamp would still
    // pass.
    const bool running = !ended && stamp.running();
    // Before the first setAlive, silence is measured from the start time.
    const QJsonValue alive = s.contains("alive") ? s.value("alive") : s.value("started");
    const QDateTime aliveAt = QDateTime::fromString(alive.toString(), Qt::ISODateWithMs);
    // Silence counts only for a running display: an alive time 200 s ago is more than
    // SilentAfterSeconds (180) and adds a problem.
    const bool silent = running && aliveAt.isValid() &&
                        aliveAt.secsTo(QDateTime::currentDateTime()) > Status::SilentAfterSeconds;
    const QJsonObject read = s.value("lastRead").toObject();
    const bool readFailed = read.value("outcome").toString() == "failed";
    const QJsonArray errors = s.value("screenErrors").toArray();
    QStringList problems;
    if (!running)
        problems << "no display running";
    if (silent)
        problems << "not answering since " + localTime(alive);
    if (readFailed)
        problems << "the last waiting-list read failed";
    if (!errors.isEmpty())
        problems << "an error is on the screen";
    const QString settingsError = s.value("settingsError").toString();
    if (!settingsError.isEmpty())
        problems << "the settings file cannot be read or written";
    // Any problem, not running included, makes the exit status 1.
    const int exitStatus = problems.isEmpty() ? 0 : 1;

    if (json) {
        // The file's bytes go out exactly as read, with the same exit status as the text form.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return exitStatus;
    }

    QString state;
    if (running)
        state =
            problems.isEmpty() ? "running, healthy" : "running, unhealthy: " + problems.join("; ");
    else if (ended)
        state = "not running (ended " + localTime(s.value("ended")) + ")";
    else
        state = QString("not running (process %1 is gone)").arg(stamp.pid);
    line("Display:", state);
    line("Version:", s.value("version").toString());
    line("Started:", QString("%1 (process %2)").arg(localTime(s.value("started"))).arg(stamp.pid));
    if (s.contains("rooms"))
        line("Rooms:", QString("%1 (template %2)")
                           .arg(s.value("rooms").toString())
                           .arg(s.value("template").toInt()));
    for (const QJsonValue& v : s.value("panels").toArray()) {
        const QJsonObject p = v.toObject();
        const QByteArray label = QString("Panel %1:").arg(p.value("panel").toInt()).toUtf8();
        const int rows = p.value("rows").toInt();
        // rows picks the plural: "1 row", "2 rows".
        line(label.constData(), QString("%1, %2 row%3")
                                    .arg(p.value("caption").toString().simplified())
                                    .arg(rows)
                                    .arg(rows == 1 ? "" : "s"));
        if (!p.contains("waiting"))
            continue;
        const int waiting = p.value("waiting").toInt();
        QString text = QString("%1 patient%2").arg(waiting).arg(waiting == 1 ? "" : "s");
        // A null estimate is not a double, so a panel without one prints "no estimate".
        if (p.value("estimateMinutes").isDouble())
            text += QString(", a call every %1 min, about %2 min for the last")
                        .arg(p.value("paceMinutes").toDouble(), 0, 'f', 1)
                        .arg(p.value("estimateMinutes").toInt());
        else
            text += ", no estimate";
        const QByteArray waitLabel = QString("Waiting %1:").arg(p.value("panel").toInt()).toUtf8();
        line(waitLabel.constData(), text);
    }
    const QJsonObject message = s.value("lastMessage").toObject();
    line("Last message:", message.isEmpty() ? QString("none yet")
                                            : localTime(message.value("time")) + "  " +
                                                  message.value("text").toString());
    if (read.isEmpty())
        line("Last read:", "none yet");
    else {
        QString text = QString("%1, %2 s, %3")
                           .arg(localTime(read.value("started")))
                           .arg(read.value("durationMs").toDouble() / 1000, 0, 'f', 1)
                           .arg(read.value("outcome").toString());
        if (readFailed)
            text += ": " + read.value("error").toString();
        line("Last read:", text);
        if (read.contains("hint"))
            line("What to do:", read.value("hint").toString());
    }
    const QJsonObject call = s.value("lastCall").toObject();
    line("Last call:", call.isEmpty()
                           ? QString("none yet")
                           : QString("%1  %2, room %3")
                                 .arg(localTime(call.value("time")), call.value("name").toString(),
                                      call.value("room").toString()));
    const QJsonObject dropped = s.value("dropped").toObject();
    if (!dropped.isEmpty()) {
        const qint64 kernel = dropped.value("kernel").toInteger();
        const qint64 queue = dropped.value("queue").toInteger();
        const auto time = [&](const char* key) {
            return QDateTime::fromString(dropped.value(key).toString(), Qt::ISODateWithMs);
        };
        // Counted as repaired only when the re-read came at or after the last drop: drops at 10:05
        // after a repair at 10:00 show "lists to be read again".
        const bool repaired = time("repaired").isValid() && time("repaired") >= time("last");
        line("Dropped:",
             QString("%1 messages in bursts (%2 by the kernel, %3 by the full queue), "
                     "the last %4; %5")
                 .arg(kernel + queue)
                 .arg(kernel)
                 .arg(queue)
                 .arg(localTime(dropped.value("last")))
                 .arg(repaired ? "lists read again " + localTime(dropped.value("repaired"))
                               : QString("lists to be read again")));
    }
    const QJsonObject sound = s.value("sound").toObject();
    // A missing state prints "unknown"; without since, setSoundServer has not yet recorded a
    // change of state.
    const QString soundState = sound.value("state").toString("unknown");
    line("Sound server:", sound.contains("since")
                              ? soundState + " since " + localTime(sound.value("since"))
                              : soundState + " (no sound played yet)");
    // Each screen error gets a line of its own, or a single "none" when there are none.
    if (errors.isEmpty())
        line("Screen error:", "none");
    for (const QJsonValue& e : errors)
        line("Screen error:", e.toString());
    if (!settingsError.isEmpty())
        line("Settings file:", settingsError);
    line("Status file:", path + ", written " + localTime(s.value("written")));
    return exitStatus;
}

} // namespace app
