#include "voice/syllable_table.h"

#include "platform/codepage.h"

#include <QHash>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <set>

namespace WaveRes {

std::array<QString, SyllableLastId + 1> SyllableTable;

namespace {

// Normalised entry text -> id, so a lookup is one hash probe instead of a walk of 2517 entries.
QHash<QString, int> lookup;

// The library records the Hangul rows of KS X 1001 (EUC-KR 0xB0A1..0xC8FE), except that 20 of
// them were swapped for 19 syllables outside the set.
const char16_t Removed[] = u"곯괬굻궷꽜꿸덫뚫뢨몲븟싫쏀쓿옭왠읊잃좝찐";
const char16_t Added[] = u"곫괐괫굷궹껠덬뚦뢌몯븡싦쎔쓻옯왤읈읿좜";

bool isHangulSyllable(char16_t c) {
    return c >= 0xAC00 && c <= 0xD7A3;
}

// The Hangul rows of KS X 1001 hold this many syllables.
constexpr int KsHangulSyllables = 2350;

QStringList librarySyllables(const Cp949Decoder& decode, QString* error) {
    std::set<char16_t> set;
    for (int lead = 0xB0; lead <= 0xC8; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char code[2] = {char(lead), char(trail)};
            const QString s = decode(code, 2);
            if (s.size() == 1 && isHangulSyllable(s[0].unicode()))
                set.insert(s[0].unicode());
        }
    if (set.size() != KsHangulSyllables) {
        *error = QString("the CP949 converter gives %1 of the %2 Hangul syllables of KS X 1001; "
                         "is the system's iconv missing its CP949 (UHC) converter?")
                     .arg(set.size())
                     .arg(KsHangulSyllables);
        return {};
    }
    for (char16_t c : std::u16string_view(Removed))
        set.erase(c);
    for (char16_t c : std::u16string_view(Added))
        set.insert(c);
    QStringList out;
    for (char16_t c : set) // std::set keeps code point order
        out << QString(QChar(c));
    return out;
}

// A numbered clip series; the library numbers its clips in the text order of their names, so
// "N2-10" comes before "N2-2".
QStringList series(const QString& prefix, const QStringList& suffixes) {
    QStringList out;
    for (const QString& s : suffixes)
        out << prefix + s;
    std::sort(out.begin(), out.end());
    return out;
}

QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

QStringList namedEntries() {
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QChar(c));
    letters << "Z1";
    QStringList n2 = numbers(1, 20);
    for (int tens = 30; tens <= 100; tens += 10)
        n2 << QString::number(tens);
    const QStringList n4 = QStringList{"0", "00"} + numbers(1, 17);

    QStringList out;
    out << series("N1-", letters) << series("N2-", n2) << series("N3-", numbers(1, 10))
        << series("N4-", n4) << series("N5-", numbers(1, 36)) << series("N6-", numbers(1, 28));
    out << "dingdong"
        << "reminder";
    out << numbers(0, 7);
    for (const char* room : {"검사실", "내시경", "약국", "접수실", "주사실", "진료실", "진료실1",
                             "진료실2", "초음파", "촬영실"})
        out << QString::fromUtf8(room);
    return out;
}

// Trims spaces only (not tabs or other white space) and upper-cases, as the lookup always did.
QString normalised(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from).toUpper();
}

} // namespace

QStringList SyllableTexts(const Cp949Decoder& decode, QString* error) {
    const QStringList syllables = librarySyllables(decode, error);
    if (syllables.isEmpty())
        return {};
    const QStringList texts = syllables + namedEntries();
    if (texts.size() != SyllableLastId - SyllableFirstId + 1) {
        *error = QString("the syllable table has %1 entries instead of %2")
                     .arg(texts.size())
                     .arg(SyllableLastId - SyllableFirstId + 1);
        return {};
    }
    return texts;
}

void SyllableTableLoad() {
    SyllableTableLoad(
        [](const char* data, qsizetype size) { return platform::fromCp949(data, size); });
}

void SyllableTableLoad(const Cp949Decoder& decode) {
    static std::once_flag once;
    std::call_once(once, [&decode] {
        QString error;
        const QStringList texts = SyllableTexts(decode, &error);
        if (texts.isEmpty())
            qFatal("kovcall: cannot build the table of the voice library: %s", qPrintable(error));
        for (int i = 0; i < texts.size(); ++i) {
            const int id = SyllableFirstId + i;
            SyllableTable[size_t(id)] = texts[i];
            const QString key = normalised(texts[i]);
            if (!lookup.contains(key)) // the first equal entry gives the id
                lookup.insert(key, id);
        }
    });
}

int SyllableFind(const QString& text) {
    const QString key = normalised(text);
    if (key.isEmpty())
        return 0;
    return lookup.value(key, 0);
}

} // namespace WaveRes
