#include "config/kovcall.h"

#include "config/ini_file.h"
#include "platform/codepage.h"
#include "platform/winpath.h"

#include <cmath>

namespace KovCall {

QString IniPath;
QString AppPath;
std::array<QString, 17> SetupValue;
std::array<int, 9> RoomNo{};

QString IniRead(const QString& section, const QString& key, const QString& defaultValue) {
    if (IniPath.isEmpty())
        return defaultValue;
    const QString path = platform::localPath(IniPath);
    QByteArray bytes = config::IniFile(path).readBytes(section, key, 10000);
    if (bytes.isEmpty())
        return defaultValue;
    const int n = int(bytes.size());
    return MidByte(platform::fromCp949(bytes).trimmed(), 1, n);
}

void IniWrite(const QString& section, const QString& key, const QString& value) {
    if (IniPath.isEmpty())
        return;
    config::IniFile(platform::localPath(IniPath)).write(section, key, value);
}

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
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (i + 1 < n && text[i] == '&' && (text[i + 1] == 'H' || text[i + 1] == 'h')) {
        long long v = 0;
        int digits = 0;
        for (i += 2; i < n && digits < 8; ++i, ++digits) {
            int d = QChar(text[i]).isDigit() ? text[i].unicode() - '0'
                    : (text[i].toLower() >= 'a' && text[i].toLower() <= 'f')
                        ? text[i].toLower().unicode() - 'a' + 10
                        : -1;
            if (d < 0)
                break;
            v = v * 16 + d;
        }
        return double(v);
    }
    QString num;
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
        return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        int j = i + 1;
        QString exp = "e";
        if (j < n && (text[j] == '+' || text[j] == '-'))
            exp += text[j++];
        bool expDigits = false;
        while (j < n && text[j] >= '0' && text[j] <= '9' && exp.size() < 6) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    double v = num.toDouble();
    return std::isfinite(v) ? v : 0;
}

long long WholeNumber(const QString& text) {
    double v = NumberValue(text);
    if (v > 9.0e18 || v < -9.0e18)
        return 0;
    return static_cast<long long>(std::nearbyint(v)); // default rounding mode: halves to even
}

long long BoundedNumber(const QString& text, long long low, long long high) {
    const double v = std::nearbyint(NumberValue(text));
    if (v <= double(low))
        return low;
    if (v >= double(high))
        return high;
    return static_cast<long long>(v);
}

QString NumberText(double value) {
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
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

namespace {

QString lastTrueOption(const QString& section, const QString& word, int count) {
    QString slot;
    for (int j = 0; j < count; ++j)
        if (IniRead(section, word + QString::number(j), "False") == "True")
            slot = QString::number(j);
    return slot;
}

QString joinedRows(const QString& section, const QString& word, const QString& def) {
    QStringList parts;
    for (int i = 0; i <= 8; ++i)
        parts << IniRead(section, word + QString::number(i), def).trimmed();
    return parts.join(',');
}

} // namespace

void SetupLoad() {
    SetupValue[1] = joinedRows("진료과설정", "진료과", "0");
    QString digits;
    for (int i = 0; i <= 8; ++i)
        if (IniRead("진료실설정", "진료실" + QString::number(i), "0") != "0")
            digits += QString::number(i);
    // Row 0 means all rooms and stands alone; beside other rows (only by editing the file) it
    // would share room 1's panel, so the numbered rooms win.
    if (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    SetupValue[2] = digits.isEmpty() ? QStringLiteral("0") : digits;
    SetupValue[3].clear();
    SetupValue[4] = lastTrueOption("보여질대기자명칭설정", "보여질대기자명칭", 3);
    SetupValue[5] = lastTrueOption("보여질진료실명칭설정", "진료실명", 3);
    SetupValue[6] = joinedRows("담당의사명설정", "담당의사", "");
    SetupValue[7] = lastTrueOption("음성호출설정", "음성호출사용여부", 2);
    SetupValue[8] =
        CallRoomName(int(BoundedNumber(IniRead("음성호출설정", "음성호출실", "5"), -1, 100)));
    SetupValue[9].clear();
    SetupValue[10] = lastTrueOption("호출화면보일부분설정", "호출화면보일부분", 3);
    SetupValue[11] = IniRead("템플릿설정", "템플릿번호", "1").trimmed();
    // A number no template can have (a damaged file: "1e99", "-5") gives the first template.
    const double templateNo = NumberValue(SetupValue[11]);
    if (templateNo < 1 || templateNo > MaxTemplateNumber)
        SetupValue[11] = QStringLiteral("1");
    SetupValue[12] = IniRead("예약환자보일설정", "따로보이기", "").trimmed();
    SetupValue[13] = IniRead("호출패널만보일설정", "사용여부", "0").trimmed();
    SetupValue[14] = IniRead("보류환자보일설정", "사용여부", "0").trimmed();
    SetupValue[15] = IniRead("보류환자보일설정", "글자색", "&H8000&").trimmed();
    SetupValue[16] = IniRead("대기환자표시", "접수시간", "0").trimmed();
}

bool NamesMasked() {
    return NumberValue(IniRead("개인정보보호설정", "이름가림", "0")) != 0;
}

bool ScreenFitted() {
    return NumberValue(IniRead("화면크기설정", "화면맞춤", "0")) != 0;
}

int PanelOfDigit(QChar digit) {
    int d = digit.digitValue();
    return d <= 0 ? 1 : d;
}

RoomCaptions RoomCaptionLoad() {
    RoomCaptions out;
    const QString s = SetupValue[2].trimmed();
    // RoomNo has room for eight rooms (SetupLoad drops row 0 beside other rows); a longer
    // string is cut rather than written past the table.
    const int n = std::min<int>(int(s.size()), 8);
    RoomNo.fill(0);
    RoomNo[0] = n - 1;
    for (int i = 1; i <= n; ++i)
        RoomNo[i] = s[i - 1].digitValue() < 0 ? 0 : s[i - 1].digitValue();

    const QStringList depts = SetupValue[1].split(',');
    const QStringList doctors = SetupValue[6].split(',');
    auto rowOf = [](const QStringList& list, int d) {
        return d < list.size() ? list[d] : QString();
    };
    const long long mode = WholeNumber(SetupValue[5]);

    for (int i = 0; i < n; ++i) {
        const int d = std::max(0, s[i].digitValue());
        RoomCaption rc;
        rc.panel = PanelOfDigit(s[i]);
        const QString plain = d == 0 ? QStringLiteral("진료실") : QString::number(d) + "진료실";
        if (mode == 1) {
            const QString name = DeptName(int(BoundedNumber(rowOf(depts, d), -1, 100)));
            rc.caption = name == "All" ? plain : name;
        } else if (mode == 2) {
            const QString doctor = rowOf(doctors, d).trimmed();
            if (!doctor.isEmpty()) {
                rc.moveLeft = 200;
                rc.fontSizeDelta = -2;
                rc.caption = "Dr." + doctor;
            } else {
                rc.caption = plain;
            }
        } else if (WholeNumber(IniRead("진료실설정", "진료실명칭변경", "0")) == 0) {
            rc.caption = plain;
        } else if (IniRead("진료실설정", "진료실명칭설정1", "False") != "True") {
            // The all-rooms entry reads row 0's key with "진료실" as its default, as d = 0 gives.
            rc.caption = IniRead("진료실설정", "진료실명칭" + QString::number(d), plain);
        } else {
            const long long v = BoundedNumber(
                IniRead("진료실설정", "진료실명칭호출실" + QString::number(d), "5"), -1, 100);
            rc.caption = (v == 5 || v == 6) ? plain : CallRoomName(int(v));
        }
        out.captions << rc;
    }
    if (NumberValue(SetupValue[4]) == 2) {
        for (int i = 0; i < n; ++i) {
            const int d = std::max(0, s[i].digitValue());
            DoctorBox box;
            box.panel = PanelOfDigit(s[i]);
            box.caption = "Dr." + rowOf(doctors, d).trimmed();
            out.doctorBoxes << box;
        }
    }
    return out;
}

void IniDefaultWrite() {
    auto writeWhenEmpty = [](const char* section, const char* key, const char* value) {
        if (IniRead(section, key, "").trimmed().isEmpty())
            IniWrite(section, key, value);
    };
    // An option group with no member set gets its first-run choice.
    auto completeOptions = [](const char* section, const QString& word, int count, int choice) {
        for (int j = 0; j < count; ++j)
            if (IniRead(section, word + QString::number(j), "False") != "False")
                return;
        IniWrite(section, word + QString::number(choice), "True");
    };
    writeWhenEmpty("환자리스트설정", "글자크기", "16");
    completeOptions("보여질진료실명칭설정", "진료실명", 3, 0);
    completeOptions("보여질대기자명칭설정", "보여질대기자명칭", 3, 1);
    completeOptions("음성호출설정", "음성호출사용여부", 2, 0);
    writeWhenEmpty("음성호출설정", "음성호출시간", "0");
    writeWhenEmpty("전환시간설정", "화면대기", "5");
    writeWhenEmpty("안내멘트설정", "흐르는속도", "30");
    completeOptions("호출화면보일부분설정", "호출화면보일부분", 3, 0);
}

} // namespace KovCall
