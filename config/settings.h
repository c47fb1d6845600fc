#pragma once

#include "config/ini_file.h"
#include "config/settings_schema.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <array>

// The settings as the display uses them: read from the settings file in one go, by the rules of
// the key table (settings_schema.h), into named fields.
//
// One rule for every part of the display: the main window owns the one Settings object and
// replaces it at start-up and after a Save of the settings dialog; the parts that work on the
// user-interface thread keep a reference to it and read it when they need it, and work that runs
// elsewhere (a read of the waiting lists) takes a copy of what it needs when it starts. A hand
// edit of the file is taken at the next start or Save.
namespace config {

// The settings file read once: the value of every key as a read of the file would give it then,
// with values set in memory (the first-run values) on top.
class SettingsFile {
public:
    // The file at a Linux path.
    static SettingsFile read(const QString& localPath);
    // The settings file of the display (KovCall::IniPath), nothing when that is not set.
    static SettingsFile read();

    IniSnapshot::State state() const { return snapshot_.state(); }

    // The value of a key as the file's reader gives it: trimmed, the key's default when it is
    // missing or empty.
    QString text(const Key& key, int index = -1) const;
    // True when the file (or memory) holds a value that is not empty.
    bool has(const Key& key, int index = -1) const;

    bool flag(const Key& key, int index = -1) const { return key.flagOf(text(key, index)); }
    double number(const Key& key, int index = -1) const { return key.numberOf(text(key, index)); }
    int position(const Key& key, int index = -1) const { return key.positionOf(text(key, index)); }
    QColor colour(const Key& key) const { return key.colourOf(text(key)); }
    // The option of a group whose key reads exactly "True", the last one when several do; -1
    // when none does.
    int option(const Key& group) const;

    // A value held in memory in place of the file's.
    void set(const Key& key, int index, const QString& value);

private:
    IniSnapshot snapshot_;
    // Keys of the table, and the index of an indexed key.
    QHash<QPair<const Key*, int>, QString> memory_;
};

// Room rows 0 (all rooms) to 8.
constexpr int RoomRows = 9;

// What the current-patient boxes, the room captions and the call show.
enum class CurrentBox { Unset = -1, InConsultation = 0, FirstWaiting = 1, Doctor = 2 };
enum class CaptionMode { RoomNames = 0, Departments = 1, Doctors = 2 };
enum class CallPlace { Unset = -1, Popup = 0, OverTicker = 1, Nowhere = 2 };
enum class RoomNaming { Plain, OwnNames, CallRoomNames };

struct RoomRow {
    bool shown = false;
    QString ownName;    // the caption of 사용자정의, its default already in place
    int callRoom = 5;   // call-room list position, -1 when the list has none such
    int department = 0; // department list position, -1 when the list has none such
    QString doctor;     // without surrounding blanks
};

struct Settings {
    std::array<RoomRow, RoomRows> rows;
    // The digits of the shown rows ("13"), "0" alone for all rooms.
    QString roomDigits = QStringLiteral("0");
    RoomNaming roomNaming = RoomNaming::Plain;
    CaptionMode captionMode = CaptionMode::RoomNames;
    CurrentBox currentBox = CurrentBox::Unset;
    bool reservationsApart = false;
    bool callPanelOnly = false;
    bool heldListed = false;
    QColor heldColour{0, 128, 0};
    bool receiptTimes = false;
    int templateNo = 1;
    QString listFont;    // the lists' font when chosen by hand (empty: the default font)
    double listSize = 0; // points; 0: the template's own size

    CallPlace callPlace = CallPlace::Unset;
    int callWaitSeconds = 5;
    bool voiceOn = false;
    double voiceSpeed = 0; // -1 fastest .. +1 slowest
    QString voiceRoomName; // the call-room name of 음성호출실, empty outside the list
    QString startSound, callSound, receivedSound; // Windows paths, trimmed

    QString guidance;
    int tickerSpeed = 30;
    long long backgroundMinutes = 60;
    bool logoShown = false;
    QString logoPath;
    QString tvProgram;

    int windowLeft = 0, windowTop = 0; // layout units
    int exitPosition = -1;             // 0 saved at every exit, 1 kept, -1 neither chosen
    bool windowLocked = false;         // the window cannot be dragged

    bool screenFitted = false;
    bool namesMasked = false;
    bool waitInfoShown = false;

    static Settings from(const SettingsFile& file);
    // One read of the display's settings file.
    static Settings load();

    // Shown rooms (1..8), one for all rooms.
    int roomCount() const { return int(roomDigits.size()); }
    // The call-room name a call to `room` (a room number as a message gives it) is shown and
    // announced with when rooms take call-room names: the row's, or the default position's for a
    // room without a row.
    QString callRoomNameOf(const QString& room) const;
};

// The captions the room caption step writes on the main window.
struct RoomCaption {
    int panel = 0; // 1..8
    QString caption;
    int moveLeft = 0;      // layout units
    int fontSizeDelta = 0; // points
};
// A current-patient box when the boxes show the doctor.
struct DoctorBox {
    int panel = 0;
    QString caption;
    int moveLeft = 150;
    int widen = 280;
    int fontSizeDelta = -3;
};
struct RoomCaptions {
    QList<RoomCaption> captions;
    QList<DoctorBox> doctorBoxes;
};
RoomCaptions RoomCaptionsOf(const Settings& settings);

// The settings of a starting display: the file read once and completed with the first-run
// values, which hold in memory whether or not the file takes them.
struct StartedSettings {
    Settings settings;
    // Why the settings file cannot be read or written, naming it: a line for installers, and the
    // message for the staff. Empty when it can.
    QString problem;
    QString problemMessage;
    // The first-run values written into the file (those the display runs on in any case).
    QList<IniFile::Entry> firstRun;
    bool created = false; // the file was made by this start
};
// largeScreen: the screen is larger than the 1024 x 768 design, which a new site's file fits.
StartedSettings StartSettings(bool largeScreen);

// Why the settings file at a Linux path cannot be read or replaced (a folder, a link to nothing,
// no permission), or empty when it can.
QString FileProblem(const QString& localPath);

// What the display writes at its exit: a file that chose no exit position learns "save at every
// exit", and the window position is written when it is saved at every exit. False when the file
// refused it.
bool WriteExitPosition(Settings& settings, int left, int top);

// What the dialog's Exit writes: the window may be dragged again.
bool WriteWindowUnlocked();

// docs/settings.md: every section and key of the table, with its form, default, range and
// meaning.
QString SettingsReference();

} // namespace config
