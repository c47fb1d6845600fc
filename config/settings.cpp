/*
 * Turns the settings file into the display's Settings and writes back the few values the program
 * changes. A SettingsFile reads the file once into an IniSnapshot and lays values set in memory
 * over it. StartSettings uses this to fill in first-run values, write them in one replacement, and
 * build Settings from the same object whether or not that write succeeded. RoomCaptionsOf turns
 * Settings into one caption per room panel, and troubleOf checks the file and its folder before
 * any write.
 */
#include "config/settings.h"

#include "config/kovcall.h"
#include "platform/codepage.h"
#include "platform/winpath.h"

#include <QFileInfo>

namespace config {

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Every key's name as the snapshot looks it up, made once.
QByteArray snapshotName(const Key& key, int index) {
    // Built on the first call from every key in AllKeys: indexed keys under indices 0 to count -
    // 1, the others under index -1. A pair outside the table is folded again on each call.
    static const QHash<QPair<const Key*, int>, QByteArray> names = [] {
        QHash<QPair<const Key*, int>, QByteArray> n;
        for (const Key* k : AllKeys())
            for (int i = k->indexed() ? 0 : -1; i < (k->indexed() ? k->count : 0); ++i)
                n.insert({k, i}, IniSnapshot::keyName(k->sectionName(), k->name(i)));
        return n;
    }();
    const auto known = names.constFind({&key, index});
    return known != names.constEnd() ? *known
                                     : IniSnapshot::keyName(key.sectionName(), key.name(index));
}

} // namespace

// Starts with no in-memory values, so every read answers from the file.
SettingsFile SettingsFile::read(const QString& localPath) {
    SettingsFile f;
    f.snapshot_ = IniSnapshot::read(localPath);
    return f;
}

SettingsFile SettingsFile::read() {
    if (KovCall::IniPath.isEmpty())
        return {};
    return read(platform::localPath(KovCall::IniPath));
}

QString SettingsFile::text(const Key& key, int index) const {
    // A non-empty value from set() wins over the file. An empty one falls through to the file and
    // then to the key's default.
    if (!memory_.isEmpty()) {
        const auto held = memory_.constFind({&key, index});
        if (held != memory_.constEnd() && !held->isEmpty())
            return *held;
    }
    const QByteArray bytes = snapshot_.readBytes(snapshotName(key, index));
    if (bytes.isEmpty())
        return key.defaultFor(index);
    // The reader's buffer holds the value's bytes; a double-byte character is never cut.
    return KovCall::MidByte(platform::fromCp949(bytes).trimmed(), 1, int(bytes.size()));
}

// Unlike text, this ignores the key's default. It is true only for a non-empty set() value or a
// file value that is not blank after trimming.
bool SettingsFile::has(const Key& key, int index) const {
    if (!memory_.value({&key, index}).isEmpty())
        return true;
    return !platform::fromCp949(snapshot_.readBytes(snapshotName(key, index))).trimmed().isEmpty();
}

// In an indexed group the last chosen key wins: if indices 0 and 2 are both chosen, the result is
// 2. The result is -1 when none is chosen.
int SettingsFile::option(const Key& group) const {
    if (!group.indexed())
        return Key::optionChosen(text(group)) ? 0 : -1;
    int chosen = -1;
    for (int j = 0; j < group.count; ++j)
        if (Key::optionChosen(text(group, j)))
            chosen = j;
    return chosen;
}

void SettingsFile::set(const Key& key, int index, const QString& value) {
    memory_.insert({&key, index}, value);
}

Settings Settings::from(const SettingsFile& file) {
    using namespace keys;
    Settings s;
    // Gathers the indices of shown rows in order. Rows 0, 2 and 5 shown give "025", which becomes
    // "25" below; no shown row gives "0".
    QString digits;
    for (int i = 0; i < RoomRows; ++i) {
        RoomRow& row = s.rows[size_t(i)];
        row.shown = file.flag(RoomShown, i);
        row.ownName = file.text(RoomName, i);
        row.callRoom = file.position(RoomCallRoom, i);
        row.department = file.position(Department, i);
        row.doctor = file.text(Doctor, i).trimmed();
        if (row.shown)
            digits += QString::number(i);
    }
    // Row 0 means all rooms and stands alone; beside other rows (only by editing the file) it
    // would share room 1's panel, so the numbered rooms win.
    if (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    s.roomDigits = digits.isEmpty() ? QStringLiteral("0") : digits;
    // A changed naming uses the call-room names when RoomNameSource index 1 is chosen, and each
    // row's own name otherwise.
    if (!file.flag(RoomNamesChanged))
        s.roomNaming = RoomNaming::Plain;
    else if (!Key::optionChosen(file.text(RoomNameSource, 1)))
        s.roomNaming = RoomNaming::OwnNames;
    else
        s.roomNaming = RoomNaming::CallRoomNames;
    s.captionMode = CaptionMode(std::max(0, file.option(CaptionShows)));
    s.currentBox = CurrentBox(file.option(CurrentBoxShows));
    s.reservationsApart = file.flag(ReservationsApart);
    s.callPanelOnly = file.flag(CallPanelOnly);
    s.heldListed = file.flag(HeldListed);
    s.heldColour = file.colour(HeldColour);
    s.receiptTimes = file.flag(ReceiptTimes);
    s.templateNo = int(file.number(TemplateNumber));
    s.listFont = file.flag(ManualFont) ? file.text(ListFont) : QString();
    s.listSize = file.number(ListSize);

    s.callPlace = config::CallPlace(file.option(keys::CallPlace));
    s.callWaitSeconds = int(file.number(CallWait));
    // Voice calls are on only when the group's second key is chosen.
    s.voiceOn = file.option(VoiceCall) == 1;
    s.voiceSpeed = file.number(VoiceSpeed);
    s.voiceRoomName = KovCall::CallRoomName(file.position(VoiceRoom));
    s.startSound = file.text(StartSound).trimmed();
    s.callSound = file.text(CallSound).trimmed();
    s.receivedSound = file.text(ReceivedSound).trimmed();

    s.guidance = file.text(Guidance);
    s.tickerSpeed = int(file.number(TickerSpeed));
    s.backgroundMinutes = (long long)file.number(BackgroundChange);
    s.logoShown = file.flag(LogoShown);
    s.logoPath = file.text(LogoPath);
    s.tvProgram = file.text(TvProgram).trimmed();

    s.windowLeft = int(file.number(WindowLeft));
    s.windowTop = int(file.number(WindowTop));
    s.exitPosition = file.option(ExitPosition);
    s.windowLocked = file.flag(WindowLocked);

    s.screenFitted = file.flag(ScreenFit);
    s.namesMasked = file.flag(keys::NamesMasked);
    s.waitInfoShown = file.flag(WaitInfoShown);
    return s;
}

Settings Settings::load() {
    return from(SettingsFile::read());
}

QString Settings::callRoomNameOf(const QString& room) const {
    // Only a single digit that names an existing row uses that row's call room. Anything else,
    // such as "12" or "", uses the key's default position.
    const int d = room.size() == 1 ? room[0].digitValue() : -1;
    const int position = (d >= 0 && d < RoomRows)
                             ? rows[size_t(d)].callRoom
                             : keys::RoomCallRoom.positionOf(keys::RoomCallRoom.defaultFor());
    return KovCall::CallRoomName(position);
}

// Makes one caption per character of roomDigits, in order, each carrying the panel its digit
// belongs to.
RoomCaptions RoomCaptionsOf(const Settings& settings) {
    RoomCaptions out;
    const QString s = settings.roomDigits.trimmed();
    // There are eight panels; a longer string (never from the file) is cut.
    const int n = std::min<int>(int(s.size()), 8);
    auto rowOf = [&](int d) { return settings.rows[size_t(std::clamp(d, 0, RoomRows - 1))]; };
    for (int i = 0; i < n; ++i) {
        // A non-digit counts as row 0, and rowOf clamps larger digits to the last row.
        const int d = std::max(0, s[i].digitValue());
        const RoomRow& row = rowOf(d);
        RoomCaption rc;
        rc.panel = KovCall::PanelOfDigit(s[i]);
        const QString plain = d == 0 ? u("진료실") : QString::number(d) + u("진료실");
        if (settings.captionMode == CaptionMode::Departments) {
            const QString name = KovCall::DeptName(row.department);
            // A department position outside the list gives an empty name, which is not "All", so
            // the caption is empty.
            rc.caption = name == "All" ? plain : name;
        } else if (settings.captionMode == CaptionMode::Doctors) {
            if (!row.doctor.isEmpty()) {
                // A doctor's caption is shifted 200 to the left and drawn two sizes smaller.
                rc.moveLeft = 200;
                rc.fontSizeDelta = -2;
                rc.caption = "Dr." + row.doctor;
            } else {
                rc.caption = plain;
            }
        } else if (settings.roomNaming == RoomNaming::Plain) {
            rc.caption = plain;
        } else if (settings.roomNaming == RoomNaming::OwnNames) {
            rc.caption = row.ownName;
        } else {
            // "진료실1" and "진료실2" name no room of their own: the room keeps its number.
            const int v = row.callRoom;
            rc.caption = (v == 5 || v == 6) ? plain : KovCall::CallRoomName(v);
        }
        out.captions << rc;
    }
    // Doctor boxes follow the captions panel by panel. A row with no doctor still gets "Dr." on
    // its own.
    if (settings.currentBox == CurrentBox::Doctor) {
        for (int i = 0; i < n; ++i) {
            DoctorBox box;
            box.panel = KovCall::PanelOfDigit(s[i]);
            box.caption = "Dr." + rowOf(std::max(0, s[i].digitValue())).doctor;
            out.doctorBoxes << box;
        }
    }
    return out;
}

namespace {

struct Trouble {
    QString reason; // for installers
    QString korean; // for the staff
};

// Checks run in order and the first that applies is reported: a dangling link, a folder, an
// unreadable file, a read-only file, then the folder. A file that does not exist yet is judged
// only by its folder.
Trouble troubleOf(const QString& localPath) {
    const QFileInfo file(localPath);
    // exists() follows the link, so only a link whose target is gone reaches this branch.
    if (file.isSymLink() && !file.exists())
        return {"it is a link that leads to no file", u("가리키는 파일이 없는 링크입니다")};
    if (file.isDir())
        return {"it is a folder", u("폴더입니다")};
    if (file.exists() && !file.isReadable())
        return {"it cannot be read", u("읽을 수 없습니다")};
    if (file.exists() && !file.isWritable())
        return {"it is read-only", u("읽기 전용입니다")};
    // A replacement is written beside the file and renamed over it.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return {"its folder cannot be written", u("폴더에 쓸 수 없습니다")};
    return {};
}

QString problemLine(const QString& localPath, const QString& reason) {
    return QStringLiteral("the settings file %1 cannot be read or written (%2); the display runs "
                          "on the settings it would have written")
        .arg(localPath, reason);
}

QString problemMessage(const QString& localPath, const QString& korean) {
    return u("설정파일을 읽거나 쓸 수 없습니다 (%1).\r\n%2\r\n처음 설정값으로 실행합니다.")
        .arg(korean, localPath);
}

} // namespace

QString FileProblem(const QString& localPath) {
    const Trouble t = troubleOf(localPath);
    return t.reason.isEmpty() ? QString() : problemLine(localPath, t.reason);
}

StartedSettings StartSettings(bool largeScreen) {
    StartedSettings started;
    const QString path = platform::localPath(KovCall::IniPath);
    SettingsFile file = SettingsFile::read(path);
    // Trouble is judged before any write. A non-empty reason keeps the first-run values from being
    // written.
    Trouble trouble = troubleOf(path);
    // A site whose file does not exist yet gets the values of a new site, whether or not the
    // file can be made.
    const bool newSite = file.state() == IniSnapshot::State::Missing;

    for (const Key* key : AllKeys()) {
        // A first-run value applies to every site. A new-site value applies only to a new site,
        // and a key marked for large screens applies only when largeScreen is set.
        const QString value =
            key->firstRun ? u(key->firstRun)
            : (newSite && key->newSite && (largeScreen || !key->newSiteOnLargeScreen))
                ? u(key->newSite)
                : QString();
        if (value.isEmpty())
            continue;
        if (key->form == Form::Option) {
            // A group none of whose keys holds anything but "False" gets its first-run choice.
            bool any = false;
            for (int j = 0; j < key->count; ++j) {
                // text falls back to each key's default. A default other than empty or "False"
                // therefore also counts as a choice and leaves the group alone.
                const QString t = file.text(*key, j);
                any = any || (!t.isEmpty() && t != QLatin1String("False"));
            }
            if (any)
                continue;
            // The value names the index of the key set to "True"; text that is not a number gives
            // 0.
            const int choice = value.toInt();
            file.set(*key, choice, "True");
            started.firstRun << IniFile::Entry{key->sectionName(), key->name(choice), "True"};
        } else if (!file.has(*key)) {
            file.set(*key, -1, value);
            started.firstRun << IniFile::Entry{key->sectionName(), key->name(), value};
        }
    }
    // All first-run entries go out in one replacement, so the file gets all of them or none.
    if (!started.firstRun.isEmpty() && trouble.reason.isEmpty()) {
        if (IniFile(path).write(started.firstRun))
            started.created = newSite;
        else
            trouble = {"writing it failed", u("쓰지 못했습니다")};
    }
    if (!trouble.reason.isEmpty()) {
        started.problem = problemLine(path, trouble.reason);
        started.problemMessage = problemMessage(path, trouble.korean);
    }
    // Built from the in-memory values as well, so the display uses the first-run values even when
    // they could not be written.
    started.settings = Settings::from(file);
    return started;
}

// With no exit-position choice (-1), the first option is chosen and stored together with the
// position. With the first option chosen, the window's place is recorded; any other choice writes
// nothing. settings is updated before the write and stays updated if the write fails.
bool WriteExitPosition(Settings& settings, int left, int top) {
    using namespace keys;
    QList<IniFile::Entry> entries;
    if (settings.exitPosition < 0) {
        entries << IniFile::Entry{ExitPosition.sectionName(), ExitPosition.name(0), "True"}
                << IniFile::Entry{ExitPosition.sectionName(), ExitPosition.name(1), "False"};
        settings.exitPosition = 0;
    }
    if (settings.exitPosition == 0) {
        entries << IniFile::Entry{WindowLeft.sectionName(), WindowLeft.name(),
                                  QString::number(left)}
                << IniFile::Entry{WindowTop.sectionName(), WindowTop.name(), QString::number(top)};
        settings.windowLeft = left;
        settings.windowTop = top;
    }
    // Nothing to write, or no settings path, counts as success.
    if (entries.isEmpty() || KovCall::IniPath.isEmpty())
        return true;
    return IniFile(platform::localPath(KovCall::IniPath)).write(entries);
}

bool WriteWindowUnlocked() {
    using keys::WindowLocked;
    return IniFile(platform::localPath(KovCall::IniPath))
        .write(WindowLocked.sectionName(), WindowLocked.name(), "0");
}

} // namespace config
