/*
 * Defines the key table of the settings file and the rules that turn a key's text into a value.
 * Each Key constant gives a section, a word (with a digit appended for a group of rows or
 * options), a form, a default, a numeric range with what happens beyond each end, first-run and
 * new-site values, and documentation text. AllKeys lists them in one order, which
 * SettingsReference also follows for its sections. SettingsFile passes a key's trimmed text to
 * flagOf, numberOf, positionOf or colourOf, all built on LeadingNumber. For a typed value,
 * problemWith says what cannot be written, and savedText and saved give what is written and
 * whether it is written at all.
 */
#include "config/settings_schema.h"

#include "config/kovcall.h"
#include "platform/codepage.h"

#include <cmath>
#include <limits>

namespace config {

namespace {

// The high end of a key with no upper limit. numberText prints it as "no limit", and rangeText
// leaves out the "above" clause for it; no finite number compares above it.
constexpr double Unbounded = std::numeric_limits<double>::infinity();
// Window positions: ten screens' widths either way, in layout units.
constexpr double PositionLimit = 153600;
// Background change: up to a year of minutes.
constexpr double YearOfMinutes = 366.0 * 24 * 60;

// Both the key fields and the messages are UTF-8 literals, so every one of them passes through
// here to become a QString.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Tests one character at a time by converting it to CP949 and back: a character that does not come
// back unchanged cannot be held by the file. A surrogate, half of a character beyond the Basic
// Multilingual Plane, is refused before any conversion. An empty text passes.
bool fitsCodePage(const QString& text) {
    for (QChar c : text)
        if (c.isSurrogate() || platform::fromCp949(platform::toCp949(QString(c))) != QString(c))
            return false;
    return true;
}

} // namespace

namespace keys {

// The window and its exit.
const Key WindowLeft{.section = "FormSet",
                     .word = "Left",
                     .form = Form::Number,
                     .defaultText = "0",
                     .low = -PositionLimit,
                     .high = PositionLimit,
                     .whole = true,
                     .label = "프로그램 위치값(왼쪽)은",
                     .meaning = "Left edge of the main window in layout units (1/1440 inch, 15 to "
                                "a design pixel); also offsets the start-up window.",
                     .readBy = "display (start, Save); dialog; written at exit when the position "
                               "is saved at every exit, and by Save when it is fixed"};
// Shares Left's limits of ±PositionLimit: 153600 = 10 screens × 1024 design pixels × 15 layout
// units a pixel. With whole set, "10.5" reads as 10 and "11.5" as 12.
const Key WindowTop{.section = "FormSet",
                    .word = "Top",
                    .form = Form::Number,
                    .defaultText = "0",
                    .low = -PositionLimit,
                    .high = PositionLimit,
                    .whole = true,
                    .label = "프로그램 위치값(위)은",
                    .meaning = "Top edge of the main window, as Left.",
                    .readBy = "display (start, Save); dialog; written as Left"};
// The dialog's Exit writes this key with the section spelled "Formset", as the clinics' files
// have it; section names match without regard to case, so it is FormSet's key.
const Key WindowLocked{.section = "Formset",
                       .word = "sw",
                       .form = Form::Flag,
                       .defaultText = "",
                       .flagRule = FlagRule::TextOne,
                       .meaning = "1: the main window cannot be dragged or put back at the top "
                                  "left corner; anything else: it can. Section FormSet, spelled "
                                  "as the dialog's Exit writes it.",
                       .readBy = "display (start, Save); written by the dialog's Exit (0)"};
// An option group of two keys with no default and no first-run value. When neither key holds
// exactly "True", SettingsFile::option gives -1, the "neither chosen" that WriteExitPosition turns
// into saving at every exit.
const Key ExitPosition{.section = "종료시프로그램위치값설정",
                       .word = "종료시마다저장여부",
                       .count = 2,
                       .form = Form::Option,
                       .meaning = "0: the window position is saved at every exit; 1: the stored "
                                  "position is kept. The first exit of a file with neither sets "
                                  "0.",
                       .readBy = "display (start, Save; written at exit); dialog"};

// The screen.
const Key TvProgram{.section = "실행할프로그램설정",
                    .word = "프로그램",
                    .form = Form::Path,
                    .savedTrimmed = true,
                    .label = "TV 프로그램은",
                    .meaning = "Command line of the TV program started with the display and "
                               "closed at its end.",
                    .readBy = "display (start, Save, exit); dialog"};
// A Text key without savedTrimmed, so savedText writes it exactly as typed, surrounding spaces
// included. problemWith still refuses line breaks and characters outside CP949.
const Key Guidance{.section = "안내멘트설정",
                   .word = "안내멘트",
                   .form = Form::Text,
                   .defaultText = "오늘도 좋은 하루 되세요!",
                   .label = "안내멘트는",
                   .meaning = "Guidance message scrolled in the ticker.",
                   .readBy = "display (start, Save); dialog"};
// Below Beyond::Default, a value of 0 or less reads as the default 30. With savedAsRead set,
// savedText writes 30 for it, so Save does not refuse it. "7.5" reads as 8.
const Key TickerSpeed{.section = "안내멘트설정",
                      .word = "흐르는속도",
                      .form = Form::Number,
                      .defaultText = "30",
                      .low = 1,
                      .high = 2000,
                      .below = Beyond::Default,
                      .whole = true,
                      .firstRun = "30",
                      .savedAsRead = true,
                      .label = "흐르는 속도는",
                      .meaning = "Ticker speed, smaller is faster (2000 / speed pixels a second). "
                                 "0 or less reads as 30, and Save writes 30 for it.",
                      .readBy = "display (start, Save); dialog"};
// Without savedAsRead, problemWith refuses "0" or "100" and names both ends, 1 and 99. An empty
// box is accepted and reads as 5.
const Key CallWait{.section = "전환시간설정",
                   .word = "화면대기",
                   .form = Form::Number,
                   .defaultText = "5",
                   .low = 1,
                   .high = 99,
                   .whole = true,
                   .firstRun = "5",
                   .label = "호출대기 시간(초)은",
                   .meaning = "Seconds a call stays on screen; messages wait meanwhile.",
                   .readBy = "display (start, Save); dialog"};
// The upper end is YearOfMinutes: 366 × 24 × 60 = 527040.
const Key BackgroundChange{.section = "전환시간설정",
                           .word = "배경전환",
                           .form = Form::Number,
                           .defaultText = "60",
                           .low = 0,
                           .high = YearOfMinutes,
                           .whole = true,
                           .label = "배경전환 시간(분)은",
                           .meaning = "Minutes until the background picture changes to its "
                                      "\"_o\" picture; 0 changes it at the first 10-second tick.",
                           .readBy = "display (start, Save); dialog"};

// The rooms.
const Key RoomShown{.section = "진료실설정",
                    .word = "진료실",
                    .count = 9,
                    .form = Form::Flag,
                    .defaultText = "0",
                    .flagRule = FlagRule::NotTextZero,
                    .meaning = "Room row i is shown (row 0: all rooms, alone; rows 1 to 8: the "
                               "rooms). Row 0 beside other rows gives way to them.",
                    .readBy = "display (start, Save); dialog (rows 0 to 4)"};
// Has no defaultText; defaultFor builds the caption from the row instead: row 3 gives "3진료실", and
// row 0 gives "진료실" alone.
const Key RoomName{.section = "진료실설정",
                   .word = "진료실명칭",
                   .count = 9,
                   .form = Form::Text,
                   .defaultIsRoomCaption = true,
                   .label = "진료실 이름은",
                   .meaning = "The operator's own caption of room i, shown when rooms are "
                              "renamed with 사용자정의.",
                   .readBy = "display (start, Save); dialog (rows 0 to 4)"};
// The default 5 is a position in the call-room list, not a room number. positionOf turns anything
// outside 0..8 into -1.
const Key RoomCallRoom{.section = "진료실설정",
                       .word = "진료실명칭호출실",
                       .count = 9,
                       .form = Form::Position,
                       .defaultText = "5",
                       .list = List::CallRooms,
                       .meaning = "Call-room name of room i when rooms are renamed with "
                                  "호출실명으로: its caption, the call popup's room and the "
                                  "announced room (5 진료실1 and 6 진료실2 show the room's own "
                                  "number in the caption).",
                       .readBy = "display (start, Save); dialog (rows 0 to 4)"};
const Key RoomNamesChanged{.section = "진료실설정",
                           .word = "진료실명칭변경",
                           .form = Form::Flag,
                           .defaultText = "0",
                           .meaning = "Rooms are renamed (진료실명 변경): captions, the call popup "
                                      "and the announcement use the names of 진료실명칭설정.",
                           .readBy = "display (start, Save); dialog"};
const Key RoomNameSource{.section = "진료실설정",
                         .word = "진료실명칭설정",
                         .count = 2,
                         .form = Form::Option,
                         .meaning = "Where renamed rooms take their names: 0 their own captions "
                                    "(사용자정의), 1 the call-room list (호출실명으로).",
                         .readBy = "display (start, Save); dialog (selects 0, and writes it, "
                                   "when neither is True)"};
// A position in the department list of 27 entries (0..26). The default 0 is the list's first
// entry, All.
const Key Department{.section = "진료과설정",
                     .word = "진료과",
                     .count = 9,
                     .form = Form::Position,
                     .defaultText = "0",
                     .list = List::Departments,
                     .meaning = "Department of room i, captioning the room when captions show "
                                "departments (0 All: the room's own caption).",
                     .readBy = "display (start, Save); dialog"};
const Key Doctor{.section = "담당의사명설정",
                 .word = "담당의사",
                 .count = 9,
                 .form = Form::Text,
                 .savedTrimmed = true,
                 .label = "담당의사 이름은",
                 .meaning = "Doctor of room i, for captions and current-patient boxes that show "
                            "doctors.",
                 .readBy = "display (start, Save); dialog"};
// For an option group, firstRun is the index of the key set to True: here `진료실명0`.
const Key CaptionShows{.section = "보여질진료실명칭설정",
                       .word = "진료실명",
                       .count = 3,
                       .form = Form::Option,
                       .firstRun = "0",
                       .meaning = "Room captions show 0 room names, 1 departments, 2 doctors "
                                  "(none chosen: room names).",
                       .readBy = "display (start, Save); dialog"};
// firstRun "1" makes `보여질대기자명칭1` the one set to True.
const Key CurrentBoxShows{.section = "보여질대기자명칭설정",
                          .word = "보여질대기자명칭",
                          .count = 3,
                          .form = Form::Option,
                          .firstRun = "1",
                          .meaning = "Current-patient boxes show 0 the patient in consultation, "
                                     "1 the first waiting patient, 2 the doctor.",
                          .readBy = "display (start, Save; the list reads); dialog"};

// The call and its voice.
const Key VoiceCall{.section = "음성호출설정",
                    .word = "음성호출사용여부",
                    .count = 2,
                    .form = Form::Option,
                    .firstRun = "0",
                    .meaning = "Voice call: 0 off (the chime alone), 1 on.",
                    .readBy = "display (start, Save); dialog"};
const Key VoiceRoom{.section = "음성호출설정",
                    .word = "음성호출실",
                    .form = Form::Position,
                    .defaultText = "5",
                    .list = List::CallRooms,
                    .meaning = "Call-room name announced after the room number, and the call "
                               "pictures: a name beginning 진료실 shows the room number, any "
                               "other the name.",
                    .readBy = "display (start, Save); dialog"};
// Not whole, so 0.25 is kept as 0.25. The dialog's slider spans the range -1 to 1.
const Key VoiceSpeed{.section = "음성호출설정",
                     .word = "음성호출시간",
                     .form = Form::Number,
                     .defaultText = "0",
                     .low = -1,
                     .high = 1,
                     .firstRun = "0",
                     .label = "음성호출 속도는",
                     .meaning = "Voice speed factor of the pauses: -1 fastest, 0 as recorded, +1 "
                                "slowest (the dialog's slider).",
                     .readBy = "display (start, Save); dialog"};
// Its readBy lists only the dialog; the display's Settings holds no field for it.
const Key VoiceFolder{.section = "음성호출설정",
                      .word = "음성파일경로",
                      .form = Form::Path,
                      .label = "음성파일 경로는",
                      .meaning = "A folder of wave files, kept by the dialog only.",
                      .readBy = "dialog"};
const Key StartSound{.section = "소리파일설정",
                     .word = "시작",
                     .form = Form::Path,
                     .label = "프로그램 시작 소리파일은",
                     .meaning = "Wave file played once at start-up.",
                     .readBy = "display (start); dialog"};
const Key CallSound{.section = "소리파일설정",
                    .word = "호출",
                    .form = Form::Path,
                    .label = "대기자 호출 소리파일은",
                    .meaning = "Wave file of the chime that starts every call.",
                    .readBy = "display (start, Save); dialog"};
const Key ReceivedSound{.section = "소리파일설정",
                        .word = "수신",
                        .form = Form::Path,
                        .label = "메세지 수신 소리파일은",
                        .meaning = "Wave file played when a message other than a call arrives.",
                        .readBy = "display (start, Save); dialog"};

// The lists.
const Key ListSize{.section = "환자리스트설정",
                   .word = "글자크기",
                   .form = Form::Number,
                   .defaultText = "",
                   .low = 6,
                   .high = 72,
                   .below = Beyond::Default,
                   .firstRun = "16",
                   .label = "환자리스트 글자 크기는",
                   .meaning = "Font size of the waiting names; empty or below 6: the template's "
                              "own size. Never larger than one row holds.",
                   .readBy = "display (start, Save); dialog"};
// firstRun picks option 0, the popup, which is `호출화면보일부분0`.
const Key CallPlace{.section = "호출화면보일부분설정",
                    .word = "호출화면보일부분",
                    .count = 3,
                    .form = Form::Option,
                    .firstRun = "0",
                    .meaning = "Where a call shows: 0 the popup over the middle of the TV "
                               "picture, 1 the panel over the ticker, 2 nowhere (heard only).",
                    .readBy = "display (start, Save); dialog"};
// Both ends fall back to the default: "0" and "150" read as 1, and "2.5" reads as 2 because halves
// round to even.
const Key TemplateNumber{.section = "템플릿설정",
                         .word = "템플릿번호",
                         .form = Form::Number,
                         .defaultText = "1",
                         .low = 1,
                         .high = 99,
                         .below = Beyond::Default,
                         .above = Beyond::Default,
                         .whole = true,
                         .label = "템플릿 번호는",
                         .meaning = "Layout template of the room panels (the dialog's picker).",
                         .readBy = "display (start, Save); dialog; status"};
const Key ReservationsApart{.section = "예약환자보일설정",
                            .word = "따로보이기",
                            .form = Form::Flag,
                            .defaultText = "0",
                            .meaning = "Reserved patients are listed in panels of their own.",
                            .readBy = "display (start, Save; the list reads); dialog"};
// Shares its word with HeldListed. Only the section tells the two keys apart.
const Key CallPanelOnly{.section = "호출패널만보일설정",
                        .word = "사용여부",
                        .form = Form::Flag,
                        .defaultText = "0",
                        .meaning = "No waiting lists: the display only shows calls "
                                   "(템플릿 사용안함).",
                        .readBy = "display (start, Save); dialog"};
const Key HeldListed{.section = "보류환자보일설정",
                     .word = "사용여부",
                     .form = Form::Flag,
                     .defaultText = "0",
                     .meaning = "Held patients are listed too.",
                     .readBy = "display (the list reads); dialog"};
// LeadingNumber reads "&H8000&" as hexadecimal 8000 = 32768, and ColourFromNumber splits that into
// red 0, green 128 and blue 0. These are the numbers of Settings::heldColour.
const Key HeldColour{.section = "보류환자보일설정",
                     .word = "글자색",
                     .form = Form::Colour,
                     .defaultText = "&H8000&",
                     .meaning = "Text colour of held patients (&H8000& is dark green).",
                     .readBy = "display (start, Save); dialog"};
const Key ReceiptTimes{.section = "대기환자표시",
                       .word = "접수시간",
                       .form = Form::Flag,
                       .defaultText = "0",
                       .meaning = "The reception time shows under each name.",
                       .readBy = "display (start, Save); dialog"};
const Key LogoShown{.section = "로고설정",
                    .word = "로고사용",
                    .form = Form::Flag,
                    .defaultText = "0",
                    .meaning = "The logo picture shows.",
                    .readBy = "display (start, Save); dialog"};
const Key LogoPath{.section = "로고설정",
                   .word = "로고위치",
                   .form = Form::Path,
                   .label = "로고 위치는",
                   .meaning = "Logo picture (94 x 94 pixels; a larger one is scaled down).",
                   .readBy = "display (start, Save); dialog"};
const Key ManualFont{.section = "폰트설정",
                     .word = "수동설정",
                     .form = Form::Flag,
                     .defaultText = "0",
                     .meaning = "The lists use the font of 폰트.",
                     .readBy = "display (start, Save); dialog"};
const Key ListFont{.section = "폰트설정",
                   .word = "폰트",
                   .form = Form::Text,
                   .label = "폰트 이름은",
                   .meaning = "Font of the lists when 수동설정 is on; empty or not installed: "
                              "굴림체.",
                   .readBy = "display (start, Save); dialog"};
// Kept apart from WindowLocked: only FormSet sw stops the window from being dragged.
const Key WindowFixed{.section = "화면고정여부설정",
                      .word = "화면고정여부",
                      .form = Form::Flag,
                      .defaultText = "0",
                      .meaning = "The dialog's check box 화면(폼) 움직일수 없음, kept by the "
                                 "dialog only (FormSet sw locks the window).",
                      .readBy = "dialog"};
// savedWhenEmpty is off, so when savedText trims a typed value to nothing, saved returns false and
// the key is not written.
const Key HospitalName{.section = "병원명칭설정",
                       .word = "병원명칭",
                       .form = Form::Text,
                       .defaultText = "15",
                       .savedTrimmed = true,
                       .savedWhenEmpty = false,
                       .label = "병원명은",
                       .meaning = "Hospital name of the dialog's hidden frame, kept by the "
                                  "dialog only.",
                       .readBy = "dialog"};
const Key HospitalShown{.section = "병원명칭설정",
                        .word = "보이기",
                        .form = Form::Option,
                        .meaning = "Option of the dialog's hidden hospital-name frame, kept by "
                                   "the dialog only.",
                        .readBy = "dialog"};
// With savedAsRead set, a typed "1" is below 2 and saves as "25". A typed "500" saves as "500",
// since there is no upper limit.
const Key HospitalFontSize{.section = "병원명칭설정",
                           .word = "글자크기",
                           .form = Form::Number,
                           .defaultText = "25",
                           .low = 2,
                           .high = Unbounded,
                           .below = Beyond::Default,
                           .savedAsRead = true,
                           .label = "병원명 글자크기는",
                           .meaning = "Font size of the hidden hospital-name frame, kept by the "
                                      "dialog only.",
                           .readBy = "dialog"};
// Colour text "0" reads as black through ColourFromNumber.
const Key HospitalColour{.section = "병원명칭설정",
                         .word = "글자색",
                         .form = Form::Colour,
                         .defaultText = "0",
                         .meaning = "Text colour of the hidden hospital-name frame, kept by the "
                                    "dialog only.",
                         .readBy = "dialog"};

// This program's own sections ("확장 설정").
const Key ScreenFit{.section = "화면크기설정",
                    .word = "화면맞춤",
                    .form = Form::Flag,
                    .defaultText = "0",
                    .newSite = "1",
                    .newSiteOnLargeScreen = true,
                    .extended = true,
                    .meaning = "The 1024 x 768 design is scaled to fill the television, centred, "
                               "the rest in the background's edge colour.",
                    .readBy = "display (start, Save); dialog"};
// Marked extended, so the dialog writes it only when its control changed. Other keys are written
// on every Save.
const Key NamesMasked{.section = "개인정보보호설정",
                      .word = "이름가림",
                      .form = Form::Flag,
                      .defaultText = "0",
                      .extended = true,
                      .meaning = "Names on the screen show their first and last character with "
                                 "* between (홍*동); the announcement and the log keep them "
                                 "whole.",
                      .readBy = "display (start, Save); dialog"};
// newSite applies to every new file here, because newSiteOnLargeScreen is not set, unlike
// ScreenFit.
const Key WaitInfoShown{.section = "대기정보설정",
                        .word = "표시",
                        .form = Form::Flag,
                        .defaultText = "0",
                        .newSite = "1",
                        .extended = true,
                        .meaning = "Each room panel shows how many patients wait and, once the "
                                   "room has called three patients today, an estimate of the "
                                   "wait.",
                        .readBy = "display (start, Save); dialog"};

} // namespace keys

// The order of this array is the order in which keys are listed, and SettingsReference takes its
// sections from it. Adding a Key constant without adding it here leaves it out of that walk. The
// static array lives for the whole program, so the returned span stays valid.
std::span<const Key* const> AllKeys() {
    using namespace keys;
    static const Key* const all[] = {
        &RoomNamesChanged, &RoomNameSource,  &RoomShown,        &RoomName,          &RoomCallRoom,
        &Department,       &Doctor,          &WindowFixed,      &ManualFont,        &ListFont,
        &ListSize,         &HospitalName,    &HospitalShown,    &HospitalFontSize,  &HospitalColour,
        &CaptionShows,     &CurrentBoxShows, &Guidance,         &TickerSpeed,       &VoiceCall,
        &VoiceRoom,        &VoiceFolder,     &VoiceSpeed,       &StartSound,        &CallSound,
        &ReceivedSound,    &CallWait,        &BackgroundChange, &ReservationsApart, &TvProgram,
        &CallPlace,        &TemplateNumber,  &CallPanelOnly,    &LogoShown,         &LogoPath,
        &HeldListed,       &HeldColour,      &ExitPosition,     &WindowLeft,        &WindowTop,
        &ReceiptTimes,     &ScreenFit,       &NamesMasked,      &WaitInfoShown,     &WindowLocked};
    return all;
}

// With index -1 the bare word is the key name. With an index, its decimal digits are appended:
// RoomShown with 3 gives "진료실3".
QString Key::name(int index) const {
    return index >= 0 ? u(word) + QString::number(index) : u(word);
}

QString Key::sectionName() const {
    return u(section);
}

// Only room captions depend on the index. Every other key returns its defaultText whatever the
// index.
QString Key::defaultFor(int index) const {
    if (defaultIsRoomCaption)
        return index > 0 ? QString::number(index) + u("진료실") : u("진료실");
    return u(defaultText);
}

// The text comes trimmed from SettingsFile::text. NotTextZero compares the exact text, so "00" and
// "off" are on and only "0" is off. TextOne is on for "1" alone, and "1.0" is off.
bool Key::flagOf(const QString& text) const {
    switch (flagRule) {
    case FlagRule::NotTextZero:
        return text != QLatin1String("0");
    case FlagRule::TextOne:
        return text == QLatin1String("1");
    case FlagRule::NonZero:
        break;
    }
    // NonZero reads the number: "0.0" and "abc" are off, because no number reads as 0, while "2"
    // and "-1" are on.
    return LeadingNumber(text).value_or(0) != 0;
}

// Rounding comes before the range test. For TemplateNumber, "0.4" rounds to 0, which is below 1,
// so it gives the default 1.
double Key::numberOf(const QString& text) const {
    double v = LeadingNumber(text).value_or(0);
    if (whole)
        v = std::nearbyint(v); // the default rounding mode: halves to even
    // The default text read as a number. An empty default gives 0, so a Default end of such a key
    // yields 0.
    const double fallback = LeadingNumber(u(defaultText)).value_or(0);
    if (v < low)
        return below == Beyond::Default ? fallback : low;
    if (v > high)
        return above == Beyond::Default ? fallback : high;
    return v;
}

// Must agree with the lists printed at the end of SettingsReference: 9 call rooms and 27
// departments. A key without a list has size 0, so every position of it reads -1.
int Key::listSize() const {
    switch (list) {
    case List::CallRooms:
        return 9;
    case List::Departments:
        return 27;
    case List::None:
        break;
    }
    return 0;
}

// Rounds, then keeps only positions in the list. For call rooms, "8.4" gives 8, while "8.6", "-1"
// and "abc" (read as 0? no: "abc" reads as 0 and gives 0) differ: 8.6 rounds to 9 and -1 is
// negative, so both give -1.
int Key::positionOf(const QString& text) const {
    const double p = std::nearbyint(LeadingNumber(text).value_or(0));
    return (p >= 0 && p < listSize()) ? int(p) : -1;
}

// Text without a number reads as 0, which is black.
QColor Key::colourOf(const QString& text) const {
    return ColourFromNumber(LeadingNumber(text).value_or(0));
}

// Returns the message to show for a typed value, or an empty text when it may be written. Only
// text, path and number keys can be refused; flags, options, positions and colours always pass.
QString Key::problemWith(const QString& typed) const {
    const QString topic = u(label);
    if (form == Form::Text || form == Form::Path) {
        if (typed.contains('\n') || typed.contains('\r'))
            return topic + u(" 한 줄로 넣어 주세요. 설정파일에는 줄바꿈을 저장할 수 없습니다.");
        if (!fitsCodePage(typed))
            return u("설정파일에 저장할 수 없는 글자가 있습니다: \"") + typed + u("\"");
        return {};
    }
    // A blank number box passes, because it reads as the key's default.
    if (form != Form::Number || typed.trimmed().isEmpty())
        return {}; // an empty number reads as the default
    const std::optional<double> number = LeadingNumber(typed);
    if (!number) // Save writes what the display would read: the default
        return savedAsRead ? QString() : topic + u(" 숫자로 넣어 주세요.");
    const double v = whole ? std::nearbyint(*number) : *number;
    // An end is refused unless savedText would replace the value with the default. That happens
    // only for savedAsRead keys whose end is Beyond::Default.
    const bool belowRefused = v < low && !(savedAsRead && below == Beyond::Default);
    const bool aboveRefused = v > high && !(savedAsRead && above == Beyond::Default);
    if (!belowRefused && !aboveRefused)
        return {};
    // In this branch only the upper end can be refused. For TickerSpeed, "3000" gets the message
    // naming 2000 as the largest number.
    if (savedAsRead && below == Beyond::Default)
        return topic + QString(u(" %1 이하의 숫자로 넣어 주세요.")).arg(NumberText(high));
    return topic + QString(u(" %1에서 %2 사이의 숫자로 넣어 주세요."))
                       .arg(NumberText(low), NumberText(high));
}

// For savedAsRead numbers, the value is written as the display reads it. "45abc" gives "45"; text
// without a number reads as 0, below TickerSpeed's 1, so it gives "30". Other keys are trimmed
// when savedTrimmed is set and kept as typed otherwise.
QString Key::savedText(const QString& typed) const {
    if (form == Form::Number && savedAsRead) {
        const double v = LeadingNumber(typed).value_or(0);
        return (v < low || v > high) ? u(defaultText) : NumberText(v);
    }
    if (savedTrimmed)
        return KovCall::TrimSpaces(typed);
    return typed;
}

// A key is written unless savedWhenEmpty is off and the saved text is empty.
bool Key::saved(const QString& typed) const {
    return savedWhenEmpty || !savedText(typed).isEmpty();
}

// Zero is written on its own, so that -0 also prints as "0". Other values use up to 15 significant
// digits: 0.1 prints as "0.1", 2000 as "2000" and 1e20 as "1e+20".
QString NumberText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

// Reads the leading numeric part of a text and ignores the rest. It returns nothing when no digit
// is found. An overflowing result gives 0.
std::optional<double> LeadingNumber(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    // Only blanks, tabs and line breaks are skipped before the number.
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    // "&H" starts a hexadecimal number of at most 8 digits, so "&H8000&" gives 32768, ignoring the
    // trailing "&". "&H" followed by no hex digit gives 0, not nothing.
    if (i + 1 < n && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
        long long v = 0;
        int digits = 0;
        for (i += 2; i < n && digits < 8; ++i, ++digits) {
            const QChar c = text[i].toLower();
            const int d = c.isDigit()              ? c.unicode() - '0'
                          : (c >= 'a' && c <= 'f') ? c.unicode() - 'a' + 10
                                                   : -1;
            if (d < 0)
                break;
            v = v * 16 + d;
        }
        return double(v);
    }
    QString num;
    // One sign, then digits with an optional fraction. "-.5" gives -0.5 and "12abc" gives 12, but
    // "." and "+" give nothing.
    if (i < n && (text[i] == '+' || text[i] == '-'))
        num += text[i++];
    bool any = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        num += text[i++];
        any = true;
    }
    if (i < n && text[i] == '.') {
        num += text[i++];
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            num += text[i++];
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    // D works as an exponent letter, like E: "1D3" gives 1000. A letter with no digits after it is
    // dropped, so "5e" gives 5.
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        int j = i + 1;
        QString exp = "e";
        if (j < n && (text[j] == '+' || text[j] == '-'))
            exp += text[j++];
        bool expDigits = false;
        // The exponent text, "e" with any sign, stops at 6 characters, so only its first digits
        // count.
        while (j < n && text[j] >= '0' && text[j] <= '9' && exp.size() < 6) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    const double v = num.toDouble();
    return std::isfinite(v) ? v : 0;
}

// The number is packed as red + 256 × green + 65536 × blue: 255 gives red (255, 0, 0), and 65536
// gives blue.
QColor ColourFromNumber(double number) {
    // Fractions are truncated toward zero. A value that is not finite, or whose size reaches 9e18,
    // becomes 0, which is black; the bound keeps the conversion to long long in range.
    const long long n =
        (std::isfinite(number) && std::fabs(number) < 9.0e18) ? static_cast<long long>(number) : 0;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

} // namespace config
