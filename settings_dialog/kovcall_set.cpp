/*
 * The settings dialog's values and the rules between them and the settings file. One table pairs
 * every settings key (with its row or element index) with a function that points into a
 * CallSetValues, and load, check, save and field lookup all walk that table in the same order.
 * CallSetLoad fills the values from the file and settles what the dialog shows. CallSetSave
 * applies the reservation rule, then checks the typed text, then writes only the keys that need it
 * in one write. The picker and room functions change the values alone, leaving the file untouched
 * until a save.
 */
#include "settings_dialog/kovcall_set.h"

#include "config/ini_file.h"
#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/winpath.h"

#include <QHash>

#include <cmath>

using KovCall::NumberValue;

namespace KovCallSet {

namespace {

// Turns a UTF-8 literal into a QString, so the Korean messages below reach Qt as the source spells
// them.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

using V = CallSetValues;

// The three FieldRef makers hand out a pointer into whichever values object they are given. member
// ignores the index, row uses it as the room row, and element takes its array index from the
// template argument, not from the runtime index.
template <auto Member> FieldRef member(V& v, int) {
    return &(v.*Member);
}
template <auto Member> FieldRef row(V& v, int r) {
    return &(v.rows[size_t(r)].*Member);
}
template <auto Member, int I> FieldRef element(V& v, int) {
    return &(v.*Member)[I];
}

// A function pointer instead of a stored pointer lets the one table serve any copy of the values,
// such as the before and now copies CheckValues makes.
struct FieldSpec {
    Field field;
    FieldRef (*ref)(V&, int);
};

// The values and the keys they edit, in the order of the save.
const std::vector<FieldSpec>& fieldTable() {
    using namespace config::keys;
    // Built once, on first use. Rows are interleaved for shown, name and call room, then all
    // departments, then all doctors, then the single keys. SaveKeys emits entries in this order,
    // and CheckValues reports the first problem in this order.
    static const std::vector<FieldSpec> table = [] {
        std::vector<FieldSpec> t{{{&RoomNamesChanged}, member<&V::nameChange>},
                                 {{&RoomNameSource}, member<&V::nameSource>}};
        for (int r = 0; r < Rooms; ++r) {
            t.push_back({{&RoomShown, r}, row<&RoomRow::checked>});
            t.push_back({{&RoomName, r}, row<&RoomRow::name>});
            t.push_back({{&RoomCallRoom, r}, row<&RoomRow::callRoom>});
        }
        for (int r = 0; r < Rooms; ++r)
            t.push_back({{&Department, r}, row<&RoomRow::department>});
        for (int r = 0; r < Rooms; ++r)
            t.push_back({{&Doctor, r}, row<&RoomRow::doctor>});
        t.insert(t.end(), {
                              {{&WindowFixed}, member<&V::formLocked>},
                              {{&ManualFont}, member<&V::manualFont>},
                              {{&ListFont}, member<&V::font>},
                              {{&ListSize}, member<&V::listSize>},
                              {{&HospitalName}, member<&V::hosName>},
                              {{&HospitalShown}, member<&V::hosNameShow>},
                              {{&HospitalFontSize}, member<&V::hosFontSize>},
                              {{&HospitalColour}, member<&V::hosColour>},
                              {{&CaptionShows}, member<&V::roomCaption>},
                              {{&CurrentBoxShows}, member<&V::currentPatient>},
                              {{&Guidance}, member<&V::guidance>},
                              {{&TickerSpeed}, member<&V::tickerSpeed>},
                              {{&VoiceCall}, member<&V::voiceCall>},
                              {{&VoiceRoom}, member<&V::voiceRoom>},
                              {{&VoiceFolder}, member<&V::voicePath>},
                              {{&VoiceSpeed}, member<&V::slider>},
                              {{&StartSound}, element<&V::sounds, 0>},
                              {{&CallSound}, element<&V::sounds, 1>},
                              {{&ReceivedSound}, element<&V::sounds, 2>},
                              {{&CallWait}, member<&V::callWait>},
                              {{&BackgroundChange}, member<&V::backgroundTime>},
                              {{&ReservationsApart}, member<&V::reserveApart>},
                              {{&TvProgram}, member<&V::program>},
                              {{&CallPlace}, member<&V::callPanel>},
                              {{&TemplateNumber}, member<&V::templateNo>},
                              {{&CallPanelOnly}, member<&V::noTemplate>},
                              {{&LogoShown}, member<&V::logo>},
                              {{&LogoPath}, member<&V::logoPath>},
                              {{&HeldListed}, member<&V::held>},
                              {{&HeldColour}, member<&V::heldColour>},
                              {{&ExitPosition}, member<&V::exitPosition>},
                              {{&WindowLeft}, element<&V::position, 0>},
                              {{&WindowTop}, element<&V::position, 1>},
                              {{&ReceiptTimes}, member<&V::receiptTime>},
                              {{&ScreenFit}, member<&V::screenFit>},
                              {{&NamesMasked}, member<&V::maskNames>},
                              {{&WaitInfoShown}, member<&V::waitInfoShown>},
                          });
        return t;
    }();
    return table;
}

// Keys of the room rows that the dialog shows only for rows 0..4: the hidden rows' controls keep
// the state they start with.
bool shownRowsOnly(const config::Key* key) {
    using namespace config::keys;
    return key == &RoomShown || key == &RoomName || key == &RoomCallRoom;
}

} // namespace

// A linear search of the table for an equal field, resolved against v with the field's own index;
// a field not in the table gives a default FieldRef.
FieldRef fieldRef(CallSetValues& v, const Field& field) {
    for (const FieldSpec& f : fieldTable())
        if (f.field == field)
            return f.ref(v, field.index);
    return {};
}

// The table's fields once, in table order, so a caller walking this list meets them as load and
// save do.
const QList<Field>& Fields() {
    static const QList<Field> fields = [] {
        QList<Field> l;
        for (const FieldSpec& f : fieldTable())
            l << f.field;
        return l;
    }();
    return fields;
}

// Twenty-seven entries: codes 0 to 25 as a two-digit, zero-padded number, a dot and the name (3
// gives "03." plus DeptName(3)). A last entry pairs the text "55." with DeptName(26), so list
// position 26 does not match its printed code.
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

// Nine entries, one per call room number 0 to 8, in that order.
const QStringList& CallRoomList() {
    static const QStringList list = [] {
        QStringList l;
        for (int p = 0; p <= 8; ++p)
            l << KovCall::CallRoomName(p);
        return l;
    }();
    return list;
}

// Counts every row up to Rooms, including the rows the dialog does not show.
int CallSetValues::checkedRooms() const {
    int n = 0;
    for (const RoomRow& r : rows)
        n += r.checked ? 1 : 0;
    return n;
}

// With nameChange off the row shows a label; otherwise nameSource 0 means a text box and any other
// value a combo box.
RowName CallSetValues::rowName() const {
    if (!nameChange)
        return RowName::Label;
    return nameSource == 0 ? RowName::Text : RowName::Combo;
}

// Maps a speed factor from -1..1 linearly onto 0..SliderMax: -1 gives 0, 0 gives SliderMax / 2,
// and 1 gives SliderMax. Results are rounded to nearest and clamped; a NaN fails the p >= 0 test
// and gives 0.
int SliderPosition(double speedFactor) {
    const double p = std::nearbyint(SliderMax / 2.0 * (1 + speedFactor));
    if (!(p >= 0))
        return 0;
    return p > SliderMax ? SliderMax : int(p);
}

void CallSetLoad(CallSetValues& v) {
    using namespace config::keys;
    const config::SettingsFile file = config::SettingsFile::read();
    for (const FieldSpec& f : fieldTable()) {
        const config::Key& key = *f.field.key;
        const int i = f.field.index;
        // These three keys are read only for the shown rows; the hidden rows keep whatever v
        // already held.
        if (shownRowsOnly(&key) && i >= ShownRooms)
            continue;
        const FieldRef ref = f.ref(v, i);
        // The key's form picks the reader, and the member's type picks how a flag is stored.
        // Option and Position keys must point at an int and Colour at a QColor, or std::get
        // throws.
        switch (key.form) {
        case config::Form::Flag:
            if (bool* const* b = std::get_if<bool*>(&ref))
                **b = file.flag(key, i);
            else if (int* const* n = std::get_if<int*>(&ref))
                **n = file.flag(key, i) ? 1 : 0;
            break;
        case config::Form::Option:
            *std::get<int*>(ref) = file.option(key);
            break;
        case config::Form::Position:
            *std::get<int*>(ref) = file.position(key, i);
            break;
        case config::Form::Colour:
            *std::get<QColor*>(ref) = file.colour(key);
            break;
        // Text-like forms are copied only into QString members; a member of another type keeps its
        // value.
        case config::Form::Number:
        case config::Form::Path:
        case config::Form::Text:
            if (QString* const* t = std::get_if<QString*>(&ref))
                **t = file.text(key, i);
            break;
        }
    }

    // What the dialog shows beyond the file's text.
    if (v.nameSource < 0) {
        // A missing name-source choice is written to the ini file during the load itself, choosing
        // option 0, so the file and the dialog agree before any save.
        config::IniFile(platform::localPath(KovCall::IniPath))
            .write(RoomNameSource.sectionName(), RoomNameSource.name(0), "True");
        v.nameSource = 0;
    }
    bool any = false;
    // If none of the shown rows is checked, row 1 (the second row) is checked for display.
    for (int r = 0; r < ShownRooms; ++r)
        any = any || v.rows[size_t(r)].checked;
    if (!any)
        v.rows[1].checked = true;
    v.hosFontSize = config::NumberText(NumberValue(v.hosFontSize));
    // The speed factor keeps the file's raw text; the slider position is derived from it.
    v.speedFactor = file.text(VoiceSpeed);
    v.slider = SliderPosition(NumberValue(v.speedFactor));
    // A blank template number shows as "1", and idx follows the whole number of the text, so " 4 "
    // gives "4" and idx 4.
    v.templateNo = v.templateNo.trimmed();
    if (v.templateNo.isEmpty())
        v.templateNo = "1";
    v.idx = int(KovCall::WholeNumber(v.templateNo));
    for (QString& p : v.position)
        p = config::NumberText(NumberValue(p));
    if (v.exitPosition < 0)
        v.exitPosition = 0; // shown, not written: the display writes it at its first exit
}

// Templates available per number of checked rooms: 1 gives 3, 2 gives 6, 3 or 4 gives 1, anything
// else 0.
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

// With one template only the left slot is drawn, numbered "1", and framed. Otherwise the pair
// starts at k clamped to 1..a-1, which needs a >= 2, guaranteed here. For a = 6: k = 3 shows 3 and
// 4 with frame 1, k = 6 shows 5 and 6 with frame 2, and k = 9 shows 5 and 6 with frame 0.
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

// For two rooms only whole numbers 1 to 6 match. Pairs 1-2, 3-4 and 5-6 select the base text, and
// even numbers add the line about reservations shown below, so 4 gives left2 plus below. Any other
// case returns the header alone.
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
// Packs red into the low byte, then green, then blue: pure blue (0, 0, 255) gives "16711680".
QString colourText(const QColor& c) {
    return QString::number(c.red() + 256 * c.green() + 65536 * c.blue());
}

// The speed factor of a slider position: hundredths, truncated toward zero.
QString speedText(int position) {
    // The inverse of SliderPosition: a position at three quarters of SliderMax gives 50
    // hundredths, written "0.5". The truncation toward zero means a round trip can land one
    // hundredth nearer zero.
    const double half = SliderMax / 2.0;
    const double hundredths = std::trunc((position - half) / half * 100);
    return config::NumberText(hundredths / 100);
}

// The fields the rule of reservations looks at.
bool reservationInputsChanged(const CallSetValues& v, const CallSetValues& loaded) {
    // Every row up to Rooms is compared, along with the template text and the reservation switch;
    // a change to any of them triggers the reservation rule on save.
    for (int r = 0; r < Rooms; ++r)
        if (v.rows[size_t(r)].checked != loaded.rows[size_t(r)].checked)
            return true;
    return v.templateNo != loaded.templateNo || v.reserveApart != loaded.reserveApart;
}

} // namespace

// panels means the chosen template shows reservations: one room with template 2 or more, or two
// rooms with an even template. none covers one room with template 1, two rooms with an odd
// template, or three or more rooms. Two rooms, template "4" and reserveApart off gives the first
// message; with no rooms checked neither case applies and the text stays empty.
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

std::optional<SaveProblem> CheckValues(const CallSetValues& v, const CallSetValues& loaded) {
    // Only what the operator typed is checked: a value the file had is kept as it was, whatever
    // it is, and the display reads it by its key's rule.
    CallSetValues before = loaded;
    // Copies, because the table's functions need non-const values to point into.
    CallSetValues now = v;
    for (const FieldSpec& f : fieldTable()) {
        // The window position is stored only when it is fixed.
        if ((f.field.key == &config::keys::WindowLeft || f.field.key == &config::keys::WindowTop) &&
            v.exitPosition != 1)
            continue;
        const FieldRef typedRef = f.ref(now, f.field.index);
        const FieldRef wasRef = f.ref(before, f.field.index);
        QString* const* typed = std::get_if<QString*>(&typedRef);
        QString* const* was = std::get_if<QString*>(&wasRef);
        // Fields that are not text, and text equal to what was loaded, pass without a check.
        if (!typed || !was || **typed == **was)
            continue;
        const QString problem = f.field.key->problemWith(**typed);
        if (!problem.isEmpty())
            return SaveProblem{problem, f.field};
    }
    return std::nullopt;
}

QList<KeyValue> SaveKeys(const CallSetValues& v) {
    using namespace config::keys;
    QList<KeyValue> keys;
    // A mutable copy for the same reason; the caller's values are not changed.
    CallSetValues values = v;
    for (const FieldSpec& f : fieldTable()) {
        const config::Key& key = *f.field.key;
        const int i = f.field.index;
        if ((&key == &WindowLeft || &key == &WindowTop) && v.exitPosition != 1)
            continue; // saved at every exit: the display writes it
        const FieldRef ref = f.ref(values, i);
        // Each entry carries the text to write and a separate state text; only the state is
        // compared against the load.
        auto put = [&](const QString& name, const QString& value, const QString& state, int index) {
            keys << KeyValue{key.sectionName(), name, value, state, key.extended, {&key, index}};
        };
        // The speed's state is the slider position, not the factor text, so an untouched slider
        // compares equal even when the file held a factor written with more digits.
        if (&key == &VoiceSpeed) {
            put(key.name(), speedText(v.slider), QString::number(v.slider), -1);
            continue;
        }
        switch (key.form) {
        case config::Form::Flag:
            if (bool* const* b = std::get_if<bool*>(&ref))
                put(key.name(i), flagText(**b), flagText(**b), i);
            else
                put(key.name(i), flagText(*std::get<int*>(ref) == 1),
                    flagText(*std::get<int*>(ref) == 1), i);
            break;
        case config::Form::Option: {
            const int chosen = *std::get<int*>(ref);
            if (!key.indexed()) {
                // A lone option: "True" when its group has a choice, else not written.
                if (chosen >= 0)
                    put(key.name(), "True", "True", -1);
                break;
            }
            // An indexed option writes all key.count entries, "True" for the chosen one and
            // "False" for the rest; with chosen -1 every entry is "False".
            for (int o = 0; o < key.count; ++o) {
                const QString text = chosen == o ? QStringLiteral("True") : QStringLiteral("False");
                put(key.name(o), text, text, o);
            }
            break;
        }
        case config::Form::Position: {
            const QString text = QString::number(*std::get<int*>(ref));
            put(key.name(i), text, text, i);
            break;
        }
        case config::Form::Colour: {
            const QString text = colourText(*std::get<QColor*>(ref));
            put(key.name(i), text, text, i);
            break;
        }
        case config::Form::Number:
        case config::Form::Path:
        case config::Form::Text: {
            const QString& typed = *std::get<QString*>(ref);
            // key.saved decides whether typed text is written at all; what is written is
            // key.savedText, while the typed text stays the state.
            if (key.saved(typed))
                put(key.name(i), key.savedText(typed), typed, i);
            break;
        }
        }
    }
    return keys;
}

// The steps run in a fixed order: the reservation rule, then the typed-text check, then the write.
// The first to object returns, and nothing is written in that case.
SaveResult CallSetSave(const CallSetValues& v, const CallSetValues& loaded) {
    SaveResult result;
    const QString reservation =
        reservationInputsChanged(v, loaded) ? ReservationMessage(v) : QString();
    if (!reservation.isEmpty()) {
        result.kind = SaveResult::Reservation;
        result.message = reservation;
        // Points at the reservation switch, so the caller can bring that control forward.
        result.field = {&config::keys::ReservationsApart};
        return result;
    }
    if (const std::optional<SaveProblem> problem = CheckValues(v, loaded)) {
        result.kind = SaveResult::Problem;
        result.message = problem->message;
        result.field = problem->field;
        return result;
    }
    // What the load showed, key by key: an unchanged control leaves its key's text alone.
    QHash<QString, QString> before;
    for (const KeyValue& k : SaveKeys(loaded))
        before.insert(k.section + '\n' + k.key, k.state);
    const config::SettingsFile file = config::SettingsFile::read();
    QList<config::IniFile::Entry> entries;
    for (const KeyValue& k : SaveKeys(v)) {
        const auto was = before.constFind(k.section + '\n' + k.key);
        const bool unchanged = was != before.constEnd() && *was == k.state;
        // An unchanged entry is still written when its key is not yet in the file, unless it is
        // marked onlyWhenChanged.
        if (unchanged && (k.onlyWhenChanged || file.has(*k.field.key, k.field.index)))
            continue;
        entries << config::IniFile::Entry{k.section, k.key, k.value};
    }
    const QString path = platform::localPath(KovCall::IniPath);
    // All entries go in one write; on failure the message names the path, otherwise the result
    // stays as default-constructed.
    if (!config::IniFile(path).write(entries)) {
        result.kind = SaveResult::WriteFailed;
        result.message = u("설정파일을 저장하지 못했습니다.\r\n") + path;
    }
    return result;
}

// Reports whether the window-unlocked value was written.
bool CallSetCancel() {
    return config::WriteWindowUnlocked();
}

} // namespace KovCallSet

namespace KovCallSet {

namespace {

// Keeps idx and the template text in step; every picker move goes through here.
void setTemplate(CallSetValues& v, int k) {
    v.idx = k;
    v.templateNo = QString::number(k);
}

// A room check box changed: unchecked rows fall back to "00.All" (checked rows keep theirs).
void setRoom(CallSetValues& v, int r, bool checked) {
    RoomRow& row = v.rows[size_t(r)];
    // An unchanged box returns early, so departments are reset only on a real change. Rows that
    // were already unchecked are reset again too.
    if (row.checked == checked)
        return;
    row.checked = checked;
    for (RoomRow& each : v.rows)
        if (!each.checked)
            each.department = 0;
}

} // namespace

// Below a-1 it steps up, raising idx 0 or less straight to 1; otherwise it snaps to a. For a = 6:
// 3 gives 4, 5 gives 6, 6 stays 6, 9 gives 6, and -2 gives 1.
void PickerNext(CallSetValues& v) {
    const int a = TemplateCount(v.checkedRooms());
    if (a == 0)
        return; // no template list for this many rooms
    setTemplate(v, v.idx < a - 1 ? std::max(v.idx + 1, 1) : a);
}

// Stops at 1; an idx beyond the list drops to a, so with a = 6 idx 9 gives 6 and idx 4 gives 3.
void PickerPrevious(CallSetValues& v) {
    const int a = TemplateCount(v.checkedRooms());
    if (a == 0 || v.idx <= 1)
        return;
    setTemplate(v, std::min(v.idx - 1, a));
}

void PickerReset(CallSetValues& v) {
    setTemplate(v, 1);
}

// Row 0 excludes the others: clicking it unchecks them all, and clicking another row unchecks row
// 0. If the toggle leaves nothing checked, row 0 is rechecked, so clicking a checked row 0 leaves
// it checked. Any room change puts the template back to 1.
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

// Turning the switch on disables the reservation switch and the picker, clears reserveApart, and
// resets the template. Turning it off only re-enables them; reserveApart stays off.
void NoTemplateSwitch(CallSetValues& v, bool checked) {
    v.noTemplate = checked;
    v.reserveEnabled = !checked;
    v.pickerEnabled = !checked;
    if (checked) {
        v.reserveApart = false;
        PickerReset(v);
    }
}

// Text whose number equals max comes back unchanged; otherwise the number plus one is formatted,
// so "3" with max 3 stays "3" and "2" gives "3".
QString SpinUp(const QString& text, std::optional<int> max) {
    const double value = NumberValue(text);
    if (max && value == *max)
        return text;
    return KovCall::NumberText(value + 1);
}

// Text whose number is zero comes back unchanged; otherwise it is one less, formatted.
QString SpinDown(const QString& text) {
    const double value = NumberValue(text);
    if (value == 0)
        return text;
    return KovCall::NumberText(value - 1);
}

} // namespace KovCallSet
