#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

// The default picture set a new installation starts with: the backgrounds of every room count,
// template, reservation part and screen mode, their change pictures, and the call pictures.
namespace pictures {

struct DefaultPicture {
    enum Kind { Background, CallBar, CallPopup, MsgBackground, MsgButton };
    QString file; // name in the picture folder
    Kind kind = Background;
    int rooms = 0;
    int templ = 0;
    QString mode;          // "bar" or "channel"
    bool change = false;   // the "_o" picture of the timed change
    bool roomName = false; // call pictures whose room-name label shows (the "0" pictures)
    int sizeMode = 0;      // the confirmation window's background of this size mode (1..4)
};

// Every name the display can load with the templates the settings dialog offers: one room
// with templates 1..3, two rooms with 1..6, three and four rooms with 1; each with and
// without "re", in both modes, base and "_o"; the four call pictures; and the confirmation
// window's four backgrounds and its button.
QList<DefaultPicture> DefaultPictureSet();

QImage Draw(const DefaultPicture& picture);

// Draws every picture of the default set into folder (created when missing) whose name is not
// there yet in any letter case; a site's own pictures are never replaced. report, when given,
// hears of each picture: its file name, whether it was written, kept, or failed with an error.
struct SetResult {
    int written = 0, kept = 0, failed = 0;
};
enum class Outcome { Written, Kept, Failed };
SetResult WriteDefaultSet(
    const QString& folder,
    const std::function<void(const QString& file, Outcome, const QString& error)>& report = {});

// Sizes of the call pictures: the panel over the ticker and the popup window.
inline constexpr QSize CallBarSize{463, 43};
inline constexpr QSize CallPopupSize{500, 400};
// The speaker drawn in the popup picture, left of where the name stands.
inline constexpr QRect CallPopupSpeaker{92, 100, 64, 52};

} // namespace pictures
