#pragma once

#include <QString>
#include <QStringList>
#include <array>

// Program-wide settings state and the settings-file access every part of the display shares.
namespace KovCall {

// The settings file as a Windows path; set once by start-up.
extern QString IniPath;
// The program's folder, without a trailing separator.
extern QString AppPath;

// The loaded settings, slots 1..16 (element 0 unused).
extern std::array<QString, 17> SetupValue;
// Element 0: number of displayed rooms - 1; elements 1..n: the room numbers.
extern std::array<int, 9> RoomNo;

QString IniRead(const QString& section, const QString& key, const QString& defaultValue);
void IniWrite(const QString& section, const QString& key, const QString& value);
// The part of text from byte start (from 1), at most length bytes counted in CP949; a length of
// 0 or less takes the rest. A double-byte character is never split.
QString MidByte(const QString& text, int start, int length);
// Removes leading and trailing spaces, and only spaces, as the clinic's programs trim.
QString TrimSpaces(const QString& text);

// Settings-file numbers: the leading numeric part of the text ("&H8000&" is hexadecimal);
// text without one reads as 0.
double NumberValue(const QString& text);
// Whole number the way the settings' integer conversion rounds: halves go to the even side.
long long WholeNumber(const QString& text);
// A settings number held within what its use can take: the leading numeric part rounded to a
// whole number, clamped to [low, high] (text without a number reads as 0 before clamping).
long long BoundedNumber(const QString& text, long long low, long long high);
// Template numbers beyond this read as the first template.
constexpr int MaxTemplateNumber = 99;
// The text of the numeric value ("2.50" -> "2.5", "03" -> "3", "" -> "0").
QString NumberText(double value);

QString CallRoomName(int position);
QString DeptName(int position);

void SetupLoad();
// [개인정보보호설정] 이름가림: the screen shows patients' names masked (any non-zero number; the
// default 0 shows them whole). The announcement and the message log are not affected.
bool NamesMasked();
// [화면크기설정] 화면맞춤: the screen is fitted to a television of another size than 1024 x 768
// (any non-zero number; the default 0 draws the written 1024 x 768 window).
bool ScreenFitted();
// [대기정보설정] 표시: each room panel shows its number waiting and the estimated wait (any
// non-zero number; the default 0 shows the panels as written).
bool WaitInfoShown();
// Completes a new or incomplete settings file with the first-run values.
void IniDefaultWrite();

// Caption of one room-caption label and the adjustments the caption mode asks for.
struct RoomCaption {
    int panel = 0; // 1..8
    QString caption;
    int moveLeft = 0;      // layout units
    int fontSizeDelta = 0; // points
};
// Current-patient box when the boxes show the doctor.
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

// Fills RoomNo from slot 2 and returns what the room caption step writes on the main window.
RoomCaptions RoomCaptionLoad();

// Panel of a room digit: the digit itself, with "0" (all rooms) in panel 1.
int PanelOfDigit(QChar digit);

} // namespace KovCall
