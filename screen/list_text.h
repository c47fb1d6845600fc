#pragma once

#include <QColor>
#include <QString>

// How the cells of a waiting table appear in the room panels.
namespace screen {

// The first n characters of text; a character outside the basic plane is never split.
QString FirstChars(const QString& text, int n);

// A name with its private part hidden: the first and the last character stay, every character
// between them becomes "*" ("홍길동" -> "홍*동", "John" -> "J**n"); a name of two characters
// keeps only its first ("이영" -> "이*"), one of a single character shows as it is. A name of
// several words is masked as one: the first and last characters of the whole name stay and the
// spaces keep their places ("John Smith" -> "J*** ****h"), so no word shows whole.
QString MaskedName(const QString& name);

// The name as a panel shows it: trimmed, masked when `masked`, then whole when `full`, else
// its first three characters. The cut comes after the mask, so a long name never shows a
// character from its middle.
QString NameForm(const QString& name, bool full, bool masked = false);

// The time cell laid into the pattern "&&:&&:&&": its characters fill the six places from the
// right, empty places stay empty and both colons always show ("93015" -> "9:30:15",
// "" -> "::"). A text longer than six characters first loses its separators (":", ".", spaces)
// and then keeps its first six characters, where the hour, minute and second of a reception
// time stand ("09:30:15" and "093015.50" -> "09:30:15").
QString TimeText(const QString& cell);

} // namespace screen
