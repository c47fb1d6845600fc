#include "screen/list_text.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <cmath>
#include <utility>

namespace screen {

QString FirstChars(const QString& text, int n) {
    int i = 0;
    for (int taken = 0; taken < n && i < text.size(); ++taken)
        i += (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    return text.left(i);
}

QString MaskedName(const QString& name) {
    // Characters as the reader sees them: a pair of surrogates or a letter with its marks is one.
    QList<std::pair<qsizetype, qsizetype>> letters; // start and length of each non-space one
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    for (qsizetype start = 0; start < name.size();) {
        const qsizetype end = graphemes.toNextBoundary();
        if (end <= start)
            break;
        if (!name[start].isSpace())
            letters.append({start, end - start});
        start = end;
    }
    if (letters.size() < 2)
        return name;
    // A name of two keeps its first character only; a longer one keeps its last one too.
    const qsizetype lastHidden = letters.size() == 2 ? 1 : letters.size() - 2;
    QString masked = name;
    // From the end, so the places still to replace keep their offsets.
    for (qsizetype i = lastHidden; i >= 1; --i)
        masked.replace(letters[i].first, letters[i].second, QLatin1Char('*'));
    return masked;
}

QString NameForm(const QString& name, bool full, bool masked) {
    QString shown = name.trimmed();
    if (masked)
        shown = MaskedName(shown);
    return full ? shown : FirstChars(shown, 3);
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

} // namespace screen
