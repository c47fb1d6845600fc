#pragma once

#include "config/settings_schema.h"

#include <QString>

// The settings file's place and its low-level access (the display's settings are read through
// config::Settings), the number forms of the file, and the two name lists.
namespace KovCall {

// The settings file as a Windows path; set once by start-up.
extern QString IniPath;
// The program's folder, without a trailing separator.
extern QString AppPath;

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
using config::NumberText;

QString CallRoomName(int position);
QString DeptName(int position);

// Panel of a room digit: the digit itself, with "0" (all rooms) in panel 1.
int PanelOfDigit(QChar digit);

} // namespace KovCall
