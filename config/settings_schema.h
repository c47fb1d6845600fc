#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <span>

// Every key of the settings file, described once: where it lives, what form its text has, what
// a missing value reads as, what range the display can use, what the first start writes and what
// Save checks. The display's loaded settings, the settings dialog, the status and the reference
// in docs/settings.md all take their rules from here; no other file spells a section or key.
namespace config {

enum class Form {
    Flag,     // a check box: "0" clear, "1" checked
    Option,   // one key per option of a group (word0, word1, ...), "True" for the chosen one
    Number,   // decimal text read by its leading numeric part ("&H8000&" is hexadecimal)
    Position, // a position in one of the fixed lists
    Colour,   // red + 256 x green + 65536 x blue
    Path,     // a file, folder or command line
    Text,     // free text on one line
};

// When a flag is on.
enum class FlagRule {
    NonZero,     // any number other than 0
    NotTextZero, // any text but "0"
    TextOne,     // exactly "1"
};

// What a number beyond the display's range reads as.
enum class Beyond { Clamp, Default };

// The fixed lists a position points into.
enum class List { None, CallRooms, Departments };

struct Key {
    const char* section = "";
    const char* word = ""; // the key, or the word indexed keys append their index to
    int count = 0;         // 0: one key; n: the keys word0 .. word(n-1)
    Form form = Form::Text;
    const char* defaultText = ""; // what a missing or empty value reads as
    // A room row's caption by default: the row's digit followed by "진료실" ("진료실" for row 0).
    bool defaultIsRoomCaption = false;
    FlagRule flagRule = FlagRule::NonZero;
    // Number: the range the display uses as written; what lies beyond reads as below and above
    // say. Numbers are whole (halves to even) where whole is set.
    double low = 0, high = 0;
    Beyond below = Beyond::Clamp, above = Beyond::Clamp;
    bool whole = false;
    List list = List::None;
    // Written at start-up into a file that lacks a value (an option group: the option chosen).
    const char* firstRun = nullptr;
    // Written only into the file the first start creates; largeScreen: only when the screen is
    // larger than the 1024 x 768 design.
    const char* newSite = nullptr;
    bool newSiteOnLargeScreen = false;
    // A section of this program's own: Save writes it only when its control changed, so a file
    // without it goes on reading as the default.
    bool extended = false;
    // Save: the text without surrounding spaces (and not at all when that leaves nothing, where
    // savedWhenEmpty is false); a number as the display reads it, the default where the display
    // would read the default, instead of refusing it.
    bool savedTrimmed = false;
    bool savedWhenEmpty = true;
    bool savedAsRead = false;
    // What the operator reads in a message of Save, with its topic particle ("...은", "...는").
    const char* label = "";
    const char* meaning = "";
    const char* readBy = "";

    bool indexed() const { return count > 0; }
    // The key's name in the file: the word, or the word and the index.
    QString name(int index = -1) const;
    QString sectionName() const;
    // What a missing or empty value reads as.
    QString defaultFor(int index = -1) const;

    // The rules of the forms, applied to a value as read (the default already in place of a
    // missing or empty one).
    bool flagOf(const QString& text) const;
    // The number as the display uses it: within the range, or as below and above say.
    double numberOf(const QString& text) const;
    // A position in the list, or -1 when the list has no such position.
    int positionOf(const QString& text) const;
    QColor colourOf(const QString& text) const;
    static bool optionChosen(const QString& text) { return text == QLatin1String("True"); }
    // Entries of the list a position points into (0 for other forms).
    int listSize() const;

    // Save: why a value the operator typed cannot be stored (empty when it can); only numbers
    // outside what the display uses, and text the settings file cannot hold.
    QString problemWith(const QString& typed) const;
    // Save: the text written for what the operator typed.
    QString savedText(const QString& typed) const;
    // False when Save leaves the key out for this text (a name that trims to nothing).
    bool saved(const QString& typed) const;
};

// Every key, in the order the settings dialog writes them.
std::span<const Key* const> AllKeys();

// The text of a number as the file stores it ("2.50" -> "2.5", "03" -> "3", "" -> "0").
QString NumberText(double value);
// The leading numeric part of a settings value, the way the file's numbers are read; nothing
// when the text has none.
std::optional<double> LeadingNumber(const QString& text);
// A colour number: red + 256 x green + 65536 x blue (the bits beyond are ignored).
QColor ColourFromNumber(double number);

namespace keys {

extern const Key WindowLeft, WindowTop, WindowLocked, ExitPosition;
extern const Key TvProgram, Guidance, TickerSpeed, CallWait, BackgroundChange;
extern const Key RoomShown, RoomName, RoomCallRoom, RoomNamesChanged, RoomNameSource;
extern const Key Department, Doctor;
extern const Key CaptionShows, CurrentBoxShows;
extern const Key VoiceCall, VoiceRoom, VoiceSpeed, VoiceFolder;
extern const Key StartSound, CallSound, ReceivedSound;
extern const Key ListSize, CallPlace, TemplateNumber;
extern const Key ReservationsApart, CallPanelOnly, HeldListed, HeldColour, ReceiptTimes;
extern const Key LogoShown, LogoPath, ManualFont, ListFont, WindowFixed;
extern const Key HospitalName, HospitalShown, HospitalFontSize, HospitalColour;
extern const Key ScreenFit, NamesMasked, WaitInfoShown;

} // namespace keys

} // namespace config
