/*
 * Holds the settings file's path and thin read and write calls over IniFile, plus the text and
 * number helpers the settings code builds on. Reads decode CP949 and fall back to the caller's
 * default on an empty value, MidByte measures text in CP949 bytes, and the two name tables map
 * stored positions to names.
 */
#include "config/kovcall.h"

#include "config/ini_file.h"
#include "platform/codepage.h"
#include "platform/winpath.h"

#include <cmath>

namespace KovCall {

QString IniPath;
QString AppPath;

QString IniRead(const QString& section, const QString& key, const QString& defaultValue) {
    if (IniPath.isEmpty())
        return defaultValue;
    const QString path = platform::localPath(IniPath);
    QByteArray bytes = config::IniFile(path).readBytes(section, key, 10000);
    if (bytes.isEmpty())
        return defaultValue;
    // MidByte keeps at most n CP949 bytes of the decoded, trimmed text, the same cut
    // SettingsFile::text makes.
    const int n = int(bytes.size());
    return MidByte(platform::fromCp949(bytes).trimmed(), 1, n);
}

void IniWrite(const QString& section, const QString& key, const QString& value) {
    if (IniPath.isEmpty())
        return;
    config::IniFile(platform::localPath(IniPath)).write(section, key, value);
}

// sum is the CP949 byte at which each character ends, and characters ending before start are
// skipped. For "가나다" with start 3 and length 3: 가 ends at byte 2 and is skipped, 나 brings taken to
// 2, and 다 would bring it to 4 > 3, so the result is "나".
QString MidByte(const QString& text, int start, int length) {
    QString out;
    long long sum = 0;
    long long taken = 0;
    for (QChar c : text) {
        const int w = platform::cp949Width(c.unicode());
        sum += w;
        if (sum < start)
            continue;
        if (length > 0) {
            if (taken >= length)
                break;
            taken += w;
            if (w == 2 && taken > length)
                break;
        }
        out += c;
    }
    return out;
}

QString TrimSpaces(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.mid(b, e - b);
}

double NumberValue(const QString& text) {
    return config::LeadingNumber(text).value_or(0);
}

long long WholeNumber(const QString& text) {
    double v = NumberValue(text);
    // Values past ±9e18 read as 0, which keeps the cast inside the range of long long. 2.5 gives 2
    // and 3.5 gives 4.
    if (v > 9.0e18 || v < -9.0e18)
        return 0;
    return static_cast<long long>(std::nearbyint(v)); // default rounding mode: halves to even
}

QString CallRoomName(int position) {
    static const char* const names[] = {"검사실",  "내시경",  "약국",   "접수실", "주사실",
                                        "진료실1", "진료실2", "초음파", "촬영실"};
    if (position < 0 || position > 8)
        return {};
    return QString::fromUtf8(names[position]);
}

QString DeptName(int position) {
    static const char* const names[] = {
        "All",        "내과",       "신경과",   "정신과",         "일반외과",     "정형외과",
        "신경외과",   "흉부외과",   "성형외과", "마취통증의학과", "산부인과",     "소아과",
        "안과",       "이비인후과", "피부과",   "비뇨기과",       "진단방사선과", "치료방사선과",
        "해부병리과", "임상병리과", "결핵과",   "재활의학과",     "핵의학과",     "가정의학과",
        "응급의학과", "산업의학과", "치과"};
    if (position < 0 || position > 26)
        return {};
    return QString::fromUtf8(names[position]);
}

int PanelOfDigit(QChar digit) {
    int d = digit.digitValue();
    // A non-digit has digitValue -1, so it lands in panel 1 as "0" does.
    return d <= 0 ? 1 : d;
}

} // namespace KovCall
