#include "list_text.h"

#include <cmath>

namespace screen {

QString FirstChars(const QString& text, int n) {
    int i = 0;
    for (int taken = 0; taken < n && i < text.size(); ++taken)
        i += (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    return text.left(i);
}

QString NameForm(const QString& name, bool full) {
    const QString trimmed = name.trimmed();
    return full ? trimmed : FirstChars(trimmed, 3);
}

QString TimeText(const QString& cell) {
    QString s = cell;
    if (s.size() > 6) {
        s.remove(QLatin1Char(':'));
        s.remove(QLatin1Char('.'));
        s.remove(QLatin1Char(' '));
        s = s.left(6);
    }
    const int empty = 6 - int(s.size());
    QString out;
    for (int place = 0; place < 6; ++place) {
        if (place == 2 || place == 4)
            out += QLatin1Char(':');
        if (place >= empty)
            out += s[place - empty];
    }
    return out;
}

QColor ColourFromNumber(double number) {
    const long long n =
        (std::isfinite(number) && std::fabs(number) < 9.0e18) ? static_cast<long long>(number) : 0;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

} // namespace screen
