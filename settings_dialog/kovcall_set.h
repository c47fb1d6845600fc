#pragma once

#include "config/settings_schema.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <variant>

// The settings dialog's values without a window: what every control of FrmCallSet holds, filled
// from the settings file by CallSetLoad. The dialog shows these; tests drive them directly.
namespace KovCallSet {

constexpr int Rooms = 9;        // room rows 0 (ALL) .. 8
constexpr int ShownRooms = 5;   // rows 0..4 are on the dialog; 5..8 exist hidden
constexpr int SliderMax = 5535; // the speed slider's width in layout units

// The department list of the department combo boxes (positions 0..26).
const QStringList& DepartmentList();
// The call-room list (positions 0..8), the same order as KovCall::CallRoomName.
const QStringList& CallRoomList();

// Which of a row's three name controls shows.
enum class RowName { Label, Text, Combo };

struct RoomRow {
    bool checked = false;                      // ChkC2(r)
    QString name = QStringLiteral("txtChkC2"); // txtChkC2(r)
    int callRoom = -1;                         // cboChkC2(r), position or -1
    int department = -1;                       // CmbC1(r), position or -1
    QString doctor;                            // txtDrNm(r)
};

// An option group: the selected option's index, or -1 when none is selected.
using Option = int;

struct CallSetValues {
    std::array<RoomRow, Rooms> rows;
    bool nameChange = false; // ChkC3 "진료실명 변경"
    Option nameSource = -1;  // OptC2: 0 "사용자정의", 1 "호출실명으로"

    bool formLocked = false; // ChkForm
    bool manualFont = false; // ChkFont
    QString font;            // TextFont
    QString listSize;        // TextList(0)

    // The hidden hospital-name frame: loaded so that a save can write it back.
    QString hosName;           // TextHosNm
    Option hosNameShow = -1;   // OptHosNm
    QString hosFontSize;       // TextHosFontSize
    QColor hosColour{0, 0, 0}; // text colour of TextHosNm

    Option roomCaption = -1;       // OptNm: room, department, doctor names
    Option currentPatient = -1;    // OptRead
    QString guidance;              // txtHosInfo
    QString tickerSpeed;           // TextList(1)
    Option voiceCall = -1;         // OptCall: 0 "NO", 1 "YES"
    QString voicePath;             // txtSound (hidden)
    int voiceRoom = -1;            // cboCallSil
    int slider = SliderMax / 2;    // SliderWav position, 0..SliderMax
    QString speedFactor;           // 음성호출시간 as the file holds it
    std::array<QString, 3> sounds; // TextSound: start, call, received
    QString callWait;              // TextC3(0)
    QString backgroundTime;        // TextC3(1)
    bool reserveApart = false;     // chkReserve
    QString program;               // txtProgram
    Option callPanel = -1;         // OptCallPnl

    QString templateNo;              // TextSelectImgNo
    int idx = 1;                     // the picker's selected template
    bool noTemplate = false;         // chkTemplate
    bool logo = false;               // ChkLogo
    QString logoPath;                // TextLogo
    bool held = false;               // chkBoryu
    QColor heldColour{0, 128, 0};    // pnlColor(0)
    Option exitPosition = -1;        // OptPosition: 0 save at every exit, 1 fixed
    std::array<QString, 2> position; // txtPosition: left, top
    bool receiptTime = false;        // chkRegTime
    // The extended tab; a file without these keys shows the defaults.
    Option screenFit = 0;       // OptScreenFit: 0 the written 1024 x 768, 1 fitted to the screen
    bool maskNames = false;     // chkMaskNames: names on the screen masked
    bool waitInfoShown = false; // chkWaitInfo: waiting count and expected wait in the panels
    // Set by the no-template switch while the dialog is open (the load leaves them enabled).
    bool reserveEnabled = true; // chkReserve
    bool pickerEnabled = true;  // UpDown2 and TextSelectImgNo

    // What the dialog shows and allows for these values.
    int checkedRooms() const;
    RowName rowName() const;
    bool nameSourceEnabled() const { return nameChange; }
    bool rowDetailsEnabled(int r) const { return rows[size_t(r)].checked; }
    bool fontEnabled() const { return manualFont; }
    bool logoEnabled() const { return logo; }
    bool positionEnabled() const { return exitPosition != 0; }
};

// A value of the dialog: the key it edits, with the row's index for keys of room rows. An option
// group is one field.
struct Field {
    const config::Key* key = nullptr;
    int index = -1;
    bool operator==(const Field&) const = default;
};
// Where a field's value lives in the values: a check box's state, a selected position or
// option, a box's text, a colour.
using FieldRef = std::variant<std::monostate, bool*, int*, QString*, QColor*>;
FieldRef fieldRef(CallSetValues& v, const Field& field);
// Every field, in the order the save writes them.
const QList<Field>& Fields();

// Fills the values from one read of the settings file, every field by its key's rules. The one
// write it makes: "True" to 진료실명칭설정0 when neither room-name source is selected.
void CallSetLoad(CallSetValues& v);

// The slider position of a stored speed factor (-1 fast .. +1 slow): halves go to the even
// position, and a factor beyond the ends shows at that end.
int SliderPosition(double speedFactor);

// Templates offered for n rooms (a(n)); 0 where none exists.
int TemplateCount(int rooms);

// The two preview slots of the template picker for n rooms and selected template k.
struct PickerView {
    int leftPicture = 0, rightPicture = 0; // picture numbers, 0 = empty slot
    QString leftNumber, rightNumber;       // the numbers under the slots
    int frame = 0;                         // 0 none, 1 left slot, 2 right slot
};
PickerView PickerPreview(int rooms, int k);

// The description label of the picker for n rooms and the number box's text.
QString TemplateDescription(int rooms, const QString& templateText);

} // namespace KovCallSet

namespace KovCallSet {

// The reservation rule of a save: the message when the chosen template and "예약환자 따로 보기"
// disagree, empty when they agree.
QString ReservationMessage(const CallSetValues& v);

// A value the display cannot use, or text the settings file cannot hold: told to the operator
// with the field to correct, before anything is written. Only fields the operator changed are
// checked.
struct SaveProblem {
    QString message;
    Field field;
};
std::optional<SaveProblem> CheckValues(const CallSetValues& v, const CallSetValues& loaded);

// One key of the settings file as the save writes it.
struct KeyValue {
    QString section, key, value;
    QString state; // what the control holds, where the value written is a form of it
    // A key of the extended settings: written only when its control changed, so a file
    // without it keeps reading as the default it had.
    bool onlyWhenChanged = false;
    Field field; // for an option, the option's index
};
// Every key of the save, in the order of the write sequence, as the values give them.
QList<KeyValue> SaveKeys(const CallSetValues& v);

struct SaveResult {
    enum Kind { Saved, Reservation, Problem, WriteFailed } kind = Saved;
    QString message;
    Field field; // the field to correct
};
// The save: the reservation rule (when the operator changed the rooms, the template or the
// reservation box), the check of every changed value, then one replacement of the file holding
// every key. A key whose control still holds what the load put there keeps the text the file
// had (a stored speed factor, a position outside its list, the hidden rows 5 to 8, a number
// beyond what the display uses); keys the file lacks are written, except those of the extended
// tab, written only when changed. Nothing is written unless all of it is.
SaveResult CallSetSave(const CallSetValues& v, const CallSetValues& loaded);

// Exit: writes FormSet / sw = "0" and nothing else. False when the file refused it.
bool CallSetCancel();

} // namespace KovCallSet

// What the controls do while the operator works with them. None of it writes the file; the
// dialog runs the same rules for the keyboard as for the mouse.
namespace KovCallSet {

// The template picker's next and previous buttons, and its return to template 1.
void PickerNext(CallSetValues& v);
void PickerPrevious(CallSetValues& v);
void PickerReset(CallSetValues& v);

// Room row r's check box toggled by the operator: ALL and the numbered rooms exclude each
// other, a row left unchecked falls back to department "00.All", at least one row stays
// checked, and the picker returns to template 1.
void RoomToggle(CallSetValues& v, int r);

// "템플릿 사용안함" set by the operator.
void NoTemplateSwitch(CallSetValues& v, bool checked);

// A spinner's box one step up (at most max when given) or down (not below 0). A box without a
// number counts as 0.
QString SpinUp(const QString& text, std::optional<int> max);
QString SpinDown(const QString& text);

} // namespace KovCallSet
