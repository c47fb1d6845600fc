#pragma once

#include <QColor>
#include <QString>

// How the cells of a waiting table appear in the room panels.
namespace screen {

// The first n characters of text; a character outside the basic plane is never split.
QString FirstChars(const QString& text, int n);

// The name as a panel shows it: trimmed, whole when `full`, else its first three characters.
QString NameForm(const QString& name, bool full);

// The time cell laid into the pattern "&&:&&:&&": its characters fill the six places from the
// right, empty places stay empty and both colons always show ("93015" -> "9:30:15",
// "" -> "::"). A text longer than six characters first loses its separators (":", ".", spaces)
// and then keeps its first six characters, where the hour, minute and second of a reception
// time stand ("09:30:15" and "093015.50" -> "09:30:15").
QString TimeText(const QString& cell);

// A colour number of the settings file (red + 256 x green + 65536 x blue) as a colour; only the
// three low bytes count.
QColor ColourFromNumber(double number);

} // namespace screen
