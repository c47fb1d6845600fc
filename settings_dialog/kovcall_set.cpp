#include "settings_dialog/kovcall_set.h"

#include "config/ini_file.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "platform/winpath.h"
#include "screen/list_text.h"

#include <QHash>

#include <cmath>
#include <vector>

using KovCall::IniRead;
using KovCall::NumberValue;

namespace KovCallSet {

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A check box is checked by any non-zero number; text without a number clears it.
bool flag(const QString& section, const QString& key) {
    return NumberValue(IniRead(section, key, "0")) != 0;
}

// A list position: the whole number of the stored text; a position the list does not have
// selects nothing, as the list itself would.
int position(const QString& section, const QString& key, const QString& def, int count) {
    const long long p = KovCall::WholeNumber(IniRead(section, key, def));
    return (p >= 0 && p < count) ? int(p) : -1;
}

// One option of a group set from its key: "True" selects it (and so clears the others); any
// other text clears it when it was the selected one. Only "True" selects, as the display
// itself reads these keys.
void option(Option& group, int i, const QString& section, const QString& key) {
    if (IniRead(section, key, "False") == QLatin1String("True"))
        group = i;
    else if (group == i)
        group = -1;
}

void options(Option& group, int count, const QString& section, const QString& word) {
    for (int i = 0; i < count; ++i)
        option(group, i, section, word + QString::number(i));
}

QString roomLabel(int r) {
    return r == 0 ? QStringLiteral("ALL") : QString::number(r) + u(" 진료실");
}

} // namespace

const QStringList& DepartmentList() {
    static const QStringList list = [] {
        QStringList l;
        for (int p = 0; p <= 25; ++p)
            l << QString("%1.%2").arg(p, 2, 10, QChar('0')).arg(KovCall::DeptName(p));
        l << QStringLiteral("55.") + KovCall::DeptName(26);
        return l;
    }();
    return list;
}

const QStringList& CallRoomList() {
    static const QStringList list = [] {
        QStringList l;
        for (int p = 0; p <= 8; ++p)
            l << KovCall::CallRoomName(p);
        return l;
    }();
    return list;
}

int CallSetValues::checkedRooms() const {
    int n = 0;
    for (const RoomRow& r : rows)
        n += r.checked ? 1 : 0;
    return n;
}

RowName CallSetValues::rowName() const {
    if (!nameChange)
        return RowName::Label;
    return nameSource == 0 ? RowName::Text : RowName::Combo;
}

int SliderPosition(double speedFactor) {
    const double p = std::nearbyint(SliderMax / 2.0 * (1 + speedFactor));
    if (!(p >= 0))
        return 0;
    return p > SliderMax ? SliderMax : int(p);
}

void CallSetLoad(CallSetValues& v) {
    const QString rooms = u("진료실설정");
    // Steps 1 to 3: the slider in the middle, the groups with a default pre-selected.
    v.slider = SliderMax / 2;
    v.voiceCall = 0;
    v.hosNameShow = 0;
    v.roomCaption = 0;
    v.currentPatient = 0;

    v.nameChange = flag(rooms, u("진료실명칭변경"));
    v.nameSource = -1;
    options(v.nameSource, 2, rooms, u("진료실명칭설정"));
    if (v.nameSource < 0) {
        KovCall::IniWrite(rooms, u("진료실명칭설정0"), "True");
        v.nameSource = 0;
    }

    // Rows 5..8 are never read: they keep the state the hidden controls start with.
    for (int r = 0; r < ShownRooms; ++r) {
        RoomRow& row = v.rows[size_t(r)];
        const QString d = QString::number(r);
        row.name = IniRead(rooms, u("진료실명칭") + d, roomLabel(r));
        row.callRoom = position(rooms, u("진료실명칭호출실") + d, "5", int(CallRoomList().size()));
        // A row shows on the screen unless its key holds "0"; the dialog agrees with it.
        row.checked = IniRead(rooms, u("진료실") + d, "0") != QLatin1String("0");
    }
    bool any = false;
    for (int r = 0; r < ShownRooms; ++r)
        any = any || v.rows[size_t(r)].checked;
    if (!any)
        v.rows[1].checked = true;

    for (int r = 0; r < Rooms; ++r) {
        const QString d = QString::number(r);
        v.rows[size_t(r)].department =
            position(u("진료과설정"), u("진료과") + d, "0", int(DepartmentList().size()));
        v.rows[size_t(r)].doctor = IniRead(u("담당의사명설정"), u("담당의사") + d, "");
    }

    v.formLocked = flag(u("화면고정여부설정"), u("화면고정여부"));
    v.manualFont = flag(u("폰트설정"), u("수동설정"));
    v.font = IniRead(u("폰트설정"), u("폰트"), "");
    v.listSize = IniRead(u("환자리스트설정"), u("글자크기"), "");

    const QString hos = u("병원명칭설정");
    v.hosName = IniRead(hos, u("병원명칭"), "15");
    option(v.hosNameShow, 0, hos, u("보이기"));
    v.hosFontSize = KovCall::NumberText(NumberValue(IniRead(hos, u("글자크기"), "25")));
    v.hosColour = screen::ColourFromNumber(NumberValue(IniRead(hos, u("글자색"), "0")));

    options(v.roomCaption, 3, u("보여질진료실명칭설정"), u("진료실명"));
    options(v.currentPatient, 3, u("보여질대기자명칭설정"), u("보여질대기자명칭"));
    v.guidance = IniRead(u("안내멘트설정"), u("안내멘트"), u("오늘도 좋은 하루 되세요!"));
    v.tickerSpeed = IniRead(u("안내멘트설정"), u("흐르는속도"), "30");
    const QString voice = u("음성호출설정");
    options(v.voiceCall, 2, voice, u("음성호출사용여부"));
    v.voicePath = IniRead(voice, u("음성파일경로"), "");
    v.voiceRoom = position(voice, u("음성호출실"), "5", int(CallRoomList().size()));
    v.speedFactor = IniRead(voice, u("음성호출시간"), "0");
    v.slider = SliderPosition(NumberValue(v.speedFactor));

    const QString sounds = u("소리파일설정");
    v.sounds = {IniRead(sounds, u("시작"), ""), IniRead(sounds, u("호출"), ""),
                IniRead(sounds, u("수신"), "")};
    v.callWait = IniRead(u("전환시간설정"), u("화면대기"), "5");
    v.backgroundTime = IniRead(u("전환시간설정"), u("배경전환"), "60");
    v.reserveApart = flag(u("예약환자보일설정"), u("따로보이기"));
    v.program = IniRead(u("실행할프로그램설정"), u("프로그램"), "");
    options(v.callPanel, 3, u("호출화면보일부분설정"), u("호출화면보일부분"));

    v.templateNo = IniRead(u("템플릿설정"), u("템플릿번호"), "1").trimmed();
    if (v.templateNo.isEmpty())
        v.templateNo = "1";
    v.idx = int(KovCall::WholeNumber(v.templateNo));

    v.noTemplate = flag(u("호출패널만보일설정"), u("사용여부"));
    v.logo = flag(u("로고설정"), u("로고사용"));
    v.logoPath = IniRead(u("로고설정"), u("로고위치"), "");
    v.held = flag(u("보류환자보일설정"), u("사용여부"));
    v.heldColour = screen::ColourFromNumber(
        NumberValue(IniRead(u("보류환자보일설정"), u("글자색"), "&H8000&")));

    v.exitPosition = -1;
    options(v.exitPosition, 2, u("종료시프로그램위치값설정"), u("종료시마다저장여부"));
    v.position = {KovCall::NumberText(NumberValue(IniRead("FormSet", "Left", "0"))),
                  KovCall::NumberText(NumberValue(IniRead("FormSet", "Top", "0")))};
    if (v.exitPosition < 0)
        v.exitPosition = 0; // shown, not written: the display writes it at its first exit
    v.receiptTime = flag(u("대기환자표시"), u("접수시간"));
    v.screenFit = flag(u("화면크기설정"), u("화면맞춤")) ? 1 : 0;
    v.maskNames = KovCall::NamesMasked();
}

int TemplateCount(int rooms) {
    switch (rooms) {
    case 1:
        return 3;
    case 2:
        return 6;
    case 3:
    case 4:
        return 1;
    default:
        return 0;
    }
}

PickerView PickerPreview(int rooms, int k) {
    const int a = TemplateCount(rooms);
    PickerView view;
    if (a == 0)
        return view; // no template list: both slots empty, no numbers, no frame
    if (a == 1) {
        view.leftPicture = 1;
        view.leftNumber = "1";
        view.rightNumber = "2";
        view.frame = 1;
        return view;
    }
    // A number outside the list shows the nearest pair without a frame: nothing is selected.
    const int left = std::clamp(k, 1, a - 1);
    view.leftPicture = left;
    view.rightPicture = left + 1;
    view.leftNumber = QString::number(left);
    view.rightNumber = QString::number(left + 1);
    view.frame = (k >= 1 && k < a) ? 1 : k == a ? 2 : 0;
    return view;
}

QString TemplateDescription(int rooms, const QString& templateText) {
    const double t = NumberValue(templateText);
    const QString left1 = u(" - 좌측 1개의 진료실 패널");
    const QString both2 = u(" - 좌측, 우측 2개의 진료실 패널");
    const QString left2 = u(" - 좌측으로만 2개의 진료실 패널");
    const QString right2 = u(" - 우측으로만 2개의 진료실 패널");
    const QString below = u("\r\n\r\n - 하단 예약환자 따로 보기");
    QString text;
    if (rooms == 1 && t == 1)
        text = left1;
    else if (rooms == 1 && t == 2)
        text = left1 + below;
    else if (rooms == 1 && t == 3)
        text = left1 + u("\r\n\r\n - 우측 예약환자 따로 보기");
    else if (rooms == 2 && t >= 1 && t <= 6 && t == std::floor(t)) {
        const QString* base[] = {&both2, &both2, &left2, &left2, &right2, &right2};
        text = *base[int(t) - 1] + (int(t) % 2 == 0 ? below : QString());
    } else if (rooms == 3 || rooms == 4)
        text = u(" - 좌측, 우측 ") + QString::number(rooms) + u("개의 진료실 패널");
    return u("선택된 템플릿 설명\r\n\r\n\r\n") + text;
}

} // namespace KovCallSet

namespace KovCallSet {

namespace {

QString flagText(bool b) {
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
QString optionText(Option group, int i) {
    return group == i ? QStringLiteral("True") : QStringLiteral("False");
}
QString colourText(const QColor& c) {
    return QString::number(c.red() + 256 * c.green() + 65536 * c.blue());
}

// The speed factor of a slider position: hundredths, truncated toward zero.
QString speedText(int position) {
    const double half = SliderMax / 2.0;
    const double hundredths = std::trunc((position - half) / half * 100);
    return KovCall::NumberText(hundredths / 100);
}

bool wholeIn(const QString& text, long long low, long long high) {
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok && n >= low && n <= high;
}

bool fitsCodePage(const QString& text) {
    return platform::fromCp949(platform::toCp949(text)) == text;
}

} // namespace

QString ReservationMessage(const CallSetValues& v) {
    const int n = v.checkedRooms();
    const double t = NumberValue(v.templateNo);
    const bool odd = std::fmod(std::nearbyint(t), 2) != 0;
    const bool panels = (n == 1 && t >= 2) || (n == 2 && !odd);
    const bool none = (n == 1 && t == 1) || (n == 2 && odd) || n >= 3;
    QString text;
    if (panels && !v.reserveApart)
        text = u("예약환자를 보일 템플릿을 선택했습니다.");
    else if (!panels && none && v.reserveApart)
        text = u("예약환자를 보이지 않을 템플릿을 선택했습니다.");
    if (text.isEmpty())
        return text;
    return text + u("\r\n\r\n[예약환자 따로보기] 설정을 다시 확인하기 바랍니다.");
}

std::optional<SaveProblem> CheckValues(const CallSetValues& v) {
    if (!wholeIn(v.callWait, 1, 99))
        return SaveProblem{u("호출대기 시간(초)은 1에서 99 사이의 숫자로 넣어 주세요."), 2,
                           "TextC30"};
    if (!wholeIn(v.backgroundTime, 1, 99))
        return SaveProblem{u("배경전환 시간(분)은 1에서 99 사이의 숫자로 넣어 주세요."), 1,
                           "TextC31"};
    if (!v.listSize.trimmed().isEmpty() && !wholeIn(v.listSize, 6, 72))
        return SaveProblem{u("환자리스트 글자 크기는 6에서 72 사이의 숫자로 넣어 주세요."), 1,
                           "TextList0"};
    if (!v.tickerSpeed.trimmed().isEmpty() && NumberValue(v.tickerSpeed) > 1000)
        return SaveProblem{u("흐르는 속도는 1000 이하의 숫자로 넣어 주세요."), 1, "TextList1"};
    if (v.exitPosition == 1)
        for (int i = 0; i < 2; ++i)
            if (!wholeIn(v.position[size_t(i)], -153600, 153600))
                return SaveProblem{u("프로그램 위치값(왼쪽, 위)은 숫자로 넣어 주세요."), 0,
                                   "txtPosition" + QString::number(i)};
    if (v.guidance.contains('\n') || v.guidance.contains('\r'))
        return SaveProblem{u("안내멘트는 한 줄로 넣어 주세요. 설정파일에는 줄바꿈을 저장할 수 "
                             "없습니다."),
                           1, "txtHosInfo"};
    struct Text {
        QString text;
        int tab;
        QString control;
    };
    std::vector<Text> texts;
    for (int r = 0; r < ShownRooms; ++r)
        texts.push_back({v.rows[size_t(r)].name, 0, "txtChkC2" + QString::number(r)});
    for (int r = 0; r < Rooms; ++r)
        texts.push_back({v.rows[size_t(r)].doctor, 0, "txtDrNm" + QString::number(r)});
    texts.push_back({v.font, 1, "TextFont"});
    texts.push_back({v.guidance, 1, "txtHosInfo"});
    texts.push_back({v.logoPath, 1, "TextLogo"});
    texts.push_back({v.program, 2, "txtProgram"});
    for (int i = 0; i < 3; ++i)
        texts.push_back({v.sounds[size_t(i)], 2, "TextSound" + QString::number(i)});
    for (const Text& t : texts) {
        for (QChar c : t.text) {
            if (!fitsCodePage(QString(c)) || c.isSurrogate())
                return SaveProblem{u("설정파일에 저장할 수 없는 글자가 있습니다: \"") + t.text +
                                       u("\""),
                                   t.tab, t.control};
        }
    }
    return std::nullopt;
}

QList<KeyValue> SaveKeys(const CallSetValues& v) {
    QList<KeyValue> keys;
    auto put = [&](const char* section, const QString& key, const QString& value,
                   const QString& state = QString()) {
        keys << KeyValue{u(section), key, value, state.isNull() ? value : state};
    };
    put("진료실설정", u("진료실명칭변경"), flagText(v.nameChange));
    for (int i = 0; i < 2; ++i)
        put("진료실설정", u("진료실명칭설정") + QString::number(i), optionText(v.nameSource, i));
    for (int r = 0; r < Rooms; ++r) {
        const QString d = QString::number(r);
        const RoomRow& row = v.rows[size_t(r)];
        put("진료실설정", u("진료실") + d, flagText(row.checked));
        put("진료실설정", u("진료실명칭") + d, row.name);
        put("진료실설정", u("진료실명칭호출실") + d, QString::number(row.callRoom));
    }
    for (int r = 0; r < Rooms; ++r)
        put("진료과설정", u("진료과") + QString::number(r),
            QString::number(v.rows[size_t(r)].department));
    for (int r = 0; r < Rooms; ++r)
        put("담당의사명설정", u("담당의사") + QString::number(r),
            KovCall::TrimSpaces(v.rows[size_t(r)].doctor), v.rows[size_t(r)].doctor);
    put("화면고정여부설정", u("화면고정여부"), flagText(v.formLocked));
    put("폰트설정", u("수동설정"), flagText(v.manualFont));
    put("폰트설정", u("폰트"), v.font);
    put("환자리스트설정", u("글자크기"), v.listSize);
    if (!KovCall::TrimSpaces(v.hosName).isEmpty())
        put("병원명칭설정", u("병원명칭"), KovCall::TrimSpaces(v.hosName), v.hosName);
    if (v.hosNameShow >= 0)
        put("병원명칭설정", u("보이기"), "True");
    const double hosSize = NumberValue(v.hosFontSize);
    put("병원명칭설정", u("글자크기"), hosSize > 1 ? KovCall::NumberText(hosSize) : "25",
        v.hosFontSize);
    put("병원명칭설정", u("글자색"), colourText(v.hosColour));
    for (int i = 0; i < 3; ++i)
        put("보여질진료실명칭설정", u("진료실명") + QString::number(i),
            optionText(v.roomCaption, i));
    for (int i = 0; i < 3; ++i)
        put("보여질대기자명칭설정", u("보여질대기자명칭") + QString::number(i),
            optionText(v.currentPatient, i));
    put("안내멘트설정", u("안내멘트"), v.guidance);
    const double speed = NumberValue(v.tickerSpeed);
    put("안내멘트설정", u("흐르는속도"), speed > 0 ? KovCall::NumberText(speed) : "30",
        v.tickerSpeed);
    for (int i = 0; i < 2; ++i)
        put("음성호출설정", u("음성호출사용여부") + QString::number(i), optionText(v.voiceCall, i));
    put("음성호출설정", u("음성호출실"), QString::number(v.voiceRoom));
    put("음성호출설정", u("음성파일경로"), v.voicePath);
    put("음성호출설정", u("음성호출시간"), speedText(v.slider), QString::number(v.slider));
    const char* sounds[] = {"시작", "호출", "수신"};
    for (int i = 0; i < 3; ++i)
        put("소리파일설정", u(sounds[i]), v.sounds[size_t(i)]);
    put("전환시간설정", u("화면대기"), v.callWait);
    put("전환시간설정", u("배경전환"), v.backgroundTime);
    put("예약환자보일설정", u("따로보이기"), flagText(v.reserveApart));
    put("실행할프로그램설정", u("프로그램"), KovCall::TrimSpaces(v.program), v.program);
    for (int i = 0; i < 3; ++i)
        put("호출화면보일부분설정", u("호출화면보일부분") + QString::number(i),
            optionText(v.callPanel, i));
    put("템플릿설정", u("템플릿번호"), v.templateNo);
    put("호출패널만보일설정", u("사용여부"), flagText(v.noTemplate));
    put("로고설정", u("로고사용"), flagText(v.logo));
    put("로고설정", u("로고위치"), v.logoPath);
    put("보류환자보일설정", u("사용여부"), flagText(v.held));
    put("보류환자보일설정", u("글자색"), colourText(v.heldColour));
    for (int i = 0; i < 2; ++i)
        put("종료시프로그램위치값설정", u("종료시마다저장여부") + QString::number(i),
            optionText(v.exitPosition, i));
    if (v.exitPosition == 1) {
        put("FormSet", "Left", v.position[0]);
        put("FormSet", "Top", v.position[1]);
    }
    put("대기환자표시", u("접수시간"), flagText(v.receiptTime));
    auto extended = [&](const char* section, const char* key, bool on) {
        keys << KeyValue{u(section), u(key), flagText(on), flagText(on), true};
    };
    extended("화면크기설정", "화면맞춤", v.screenFit == 1);
    extended("개인정보보호설정", "이름가림", v.maskNames);
    return keys;
}

SaveResult CallSetSave(const CallSetValues& v, const CallSetValues& loaded) {
    SaveResult result;
    const QString reservation = ReservationMessage(v);
    if (!reservation.isEmpty()) {
        result.kind = SaveResult::Reservation;
        result.message = reservation;
        result.tab = 1;
        result.control = "chkReserve";
        return result;
    }
    if (const std::optional<SaveProblem> problem = CheckValues(v)) {
        result.kind = SaveResult::Problem;
        result.message = problem->message;
        result.tab = problem->tab;
        result.control = problem->control;
        return result;
    }
    // What the load showed, key by key: an unchanged control leaves its key's text alone.
    QHash<QString, QString> before;
    for (const KeyValue& k : SaveKeys(loaded))
        before.insert(k.section + '\n' + k.key, k.state);
    QList<config::IniFile::Entry> entries;
    for (const KeyValue& k : SaveKeys(v)) {
        const auto was = before.constFind(k.section + '\n' + k.key);
        const bool unchanged = was != before.constEnd() && *was == k.state;
        if (unchanged && (k.onlyWhenChanged || !IniRead(k.section, k.key, QString()).isEmpty()))
            continue;
        entries << config::IniFile::Entry{k.section, k.key, k.value};
    }
    const QString path = platform::localPath(KovCall::IniPath);
    if (!config::IniFile(path).write(entries)) {
        result.kind = SaveResult::WriteFailed;
        result.message = u("설정파일을 저장하지 못했습니다.\r\n") + path;
    }
    return result;
}

bool CallSetCancel() {
    return config::IniFile(platform::localPath(KovCall::IniPath)).write("Formset", "sw", "0");
}

} // namespace KovCallSet

namespace KovCallSet {

namespace {

void setTemplate(CallSetValues& v, int k) {
    v.idx = k;
    v.templateNo = QString::number(k);
}

// A room check box changed: unchecked rows fall back to "00.All" (checked rows keep theirs).
void setRoom(CallSetValues& v, int r, bool checked) {
    RoomRow& row = v.rows[size_t(r)];
    if (row.checked == checked)
        return;
    row.checked = checked;
    for (RoomRow& each : v.rows)
        if (!each.checked)
            each.department = 0;
}

} // namespace

void PickerNext(CallSetValues& v) {
    const int a = TemplateCount(v.checkedRooms());
    if (a == 0)
        return; // no template list for this many rooms
    setTemplate(v, v.idx < a - 1 ? std::max(v.idx + 1, 1) : a);
}

void PickerPrevious(CallSetValues& v) {
    const int a = TemplateCount(v.checkedRooms());
    if (a == 0 || v.idx <= 1)
        return;
    setTemplate(v, std::min(v.idx - 1, a));
}

void PickerReset(CallSetValues& v) {
    setTemplate(v, 1);
}

void RoomToggle(CallSetValues& v, int r) {
    if (r == 0) {
        for (int other = 1; other < Rooms; ++other)
            setRoom(v, other, false);
    } else {
        setRoom(v, 0, false);
    }
    setRoom(v, r, !v.rows[size_t(r)].checked);
    if (v.checkedRooms() == 0)
        setRoom(v, 0, true);
    PickerReset(v);
}

void NoTemplateSwitch(CallSetValues& v, bool checked) {
    v.noTemplate = checked;
    v.reserveEnabled = !checked;
    v.pickerEnabled = !checked;
    if (checked) {
        v.reserveApart = false;
        PickerReset(v);
    }
}

QString SpinUp(const QString& text, std::optional<int> max) {
    const double value = NumberValue(text);
    if (max && value == *max)
        return text;
    return KovCall::NumberText(value + 1);
}

QString SpinDown(const QString& text) {
    const double value = NumberValue(text);
    if (value == 0)
        return text;
    return KovCall::NumberText(value - 1);
}

} // namespace KovCallSet
