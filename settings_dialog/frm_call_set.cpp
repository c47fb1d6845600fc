/*
 * Builds the settings dialog as five tab pages of hand-placed controls, then binds each control to
 * a settings key and, through fieldRef, to a member of the CallSetValues it edits. CallSetLoad
 * fills values_, showValues() writes it into the controls and works out which controls are enabled
 * or shown, and collect() reads the controls back. For every operator click, act() runs a rule
 * between collect() and showValues(). A copy taken right after loading, loaded_, goes to
 * CallSetSave together with values_. A refused save shows its message and moves focus to the
 * control bound to the failing field.
 */
#include "settings_dialog/frm_call_set.h"

#include "config/kovcall.h"
#include "confirm/frm_msg.h"
#include "platform/window_layer.h"
#include "platform/winpath.h"
#include "screen/look.h"
#include "screen/units.h"
#include "settings_dialog/template_preview.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

using namespace KovCallSet;

namespace {

// The captions in this file are UTF-8 literals, so they are decoded with fromUtf8 rather than as
// Latin-1.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Frame captions are dark blue, plain labels are navy by default, and check and option texts are
// black.
const QColor FrameCaption(0, 0, 192);
const QColor Navy(0, 0, 128);
const QColor Black(0, 0, 0);

// Every position of the dialog is given in pixels of the original design; the dialog keeps them
// on a screen the main window is fitted to.
void at(QWidget* w, int x, int y, int width, int height) {
    // The rectangle is set exactly as given; nothing here applies screen::scale(), so fitting the
    // main window to a screen does not enlarge the dialog.
    w->setGeometry(QRect(x, y, width, height));
}

// Returns the widget itself so that creating, naming and assigning fit in one expression;
// findChild lookups further down depend on these names.
template <class W> W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// Example: indexed("ChkC2", 3) gives "ChkC23", with no separator between the name and the index.
QString indexed(const char* name, int i) {
    return QString::fromLatin1(name) + QString::number(i);
}

// Group boxes made here take their caption placement from the stylesheet set in the constructor.
QGroupBox* frame(QWidget* tab, const QString& name, const char* caption, int x, int y, int w,
                 int h) {
    auto* f = named(new QGroupBox(u(caption), tab), name);
    screen::setTextColour(f, FrameCaption);
    at(f, x, y, w, h);
    return f;
}

// Labels default to navy; the colour argument overrides that for special captions.
QLabel* label(QWidget* parent, const char* text, int x, int y, int w, int h,
              const QColor& colour = Navy) {
    auto* l = new QLabel(u(text), parent);
    screen::setTextColour(l, colour);
    at(l, x, y, w, h);
    return l;
}

// Check boxes default to a height of 18 pixels, which the rows of the first tab raise to 21.
QCheckBox* check(QWidget* parent, const QString& name, const char* text, int x, int y, int w,
                 int h = 18) {
    auto* c = named(new QCheckBox(u(text), parent), name);
    screen::setTextColour(c, Black);
    at(c, x, y, w, h);
    return c;
}

QRadioButton* option(QWidget* parent, const QString& name, const char* text, int x, int y, int w,
                     int h = 18) {
    auto* o = named(new QRadioButton(u(text), parent), name);
    screen::setTextColour(o, Black);
    // Options of one frame form one group, as the frame is their container.
    o->setAutoExclusive(true);
    at(o, x, y, w, h);
    return o;
}

// Text boxes default to a height of 21 pixels, the same as the drop-down lists.
QLineEdit* textBox(QWidget* parent, const QString& name, int x, int y, int w, int h = 21) {
    auto* t = named(new QLineEdit(parent), name);
    at(t, x, y, w, h);
    return t;
}

// A number box: right-aligned in a 12-point font.
QLineEdit* numberBox(QWidget* parent, const QString& name, int x, int y, int w, int h) {
    QLineEdit* t = textBox(parent, name, x, y, w, h);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = t->font();
    f.setPointSize(12);
    t->setFont(f);
    return t;
}

QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries, int x, int y,
                int w, int h = 21) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(false); // a drop-down list: no typing
    c->addItems(entries);
    // Twelve entries show before the drop-down starts to scroll.
    c->setMaxVisibleItems(12);
    at(c, x, y, w, h);
    return c;
}

// Browse buttons are always 40 x 23; connectPickers wires their clicks, either by name or through
// the stored pointer.
QPushButton* browse(QWidget* parent, const QString& name, int x, int y) {
    auto* b = named(new QPushButton(QStringLiteral("..."), parent), name);
    at(b, x, y, 40, 23);
    return b;
}

// An up-down control: two arrow buttons, stacked, or side by side when horizontal.
QWidget* upDown(QWidget* parent, const QString& name, int x, int y, int w, int h,
                bool horizontal = false) {
    auto* box = named(new QWidget(parent), name);
    at(box, x, y, w, h);
    // Each child name is the box name plus Up/Down or Previous/Next; connectBehaviour finds the
    // buttons by exactly these names, so a different name would leave the click unconnected.
    auto* first = named(new QToolButton(box), name + (horizontal ? "Previous" : "Up"));
    auto* second = named(new QToolButton(box), name + (horizontal ? "Next" : "Down"));
    first->setArrowType(horizontal ? Qt::LeftArrow : Qt::UpArrow);
    second->setArrowType(horizontal ? Qt::RightArrow : Qt::DownArrow);
    if (horizontal) {
        // The second button takes the remainder, so an odd width is fully covered: a width of 487
        // gives halves of 243 and 244.
        first->setGeometry(0, 0, w / 2, h);
        second->setGeometry(w / 2, 0, w - w / 2, h);
    } else {
        // Example: a height of 25 gives an upper button 12 high and a lower one 13 high.
        first->setGeometry(0, 0, w, h / 2);
        second->setGeometry(0, h / 2, w, h - h / 2);
    }
    return box;
}

// A sunken horizontal rule two pixels high, used to separate groups of rows inside a frame.
QFrame* line(QWidget* parent, int x, int y, int w) {
    auto* l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    at(l, x, y, w, 2);
    return l;
}

// The frame around the selected preview: a pink border two pixels wide that lets the
// picture show through.
class SelectionFrame : public QWidget {
public:
    explicit SelectionFrame(QWidget* parent) : QWidget(parent) {
        // Mouse events pass through the frame to the preview below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(255, 128, 255), 2));
        // The pen is centred on the path, so insetting the rectangle by one pixel keeps the whole
        // two-pixel line inside the widget.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

FrmCallSet::FrmCallSet(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("FrmCallSet");
    setWindowTitle(u("환경설정"));
    // Fixed single border: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    platform::NeverMinimised(this);
    setFont(screen::fontOf(u("굴림"), 9, false));
    // The size is fixed, so the hand-placed controls never need to reflow.
    setFixedSize(535, 600);
    setModal(true);
    // Frames as the clinic's staff know them: the caption sits on the border line, so the
    // controls have the whole frame below it.
    setStyleSheet("QGroupBox { border: 1px solid palette(mid); border-radius: 2px;"
                  " margin-top: 7px; }"
                  "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                  " left: 6px; padding: 0px 1px; color: rgb(0, 0, 192);"
                  " background-color: palette(window); }");

    // There is one preview list for each room count from 1 to 4, at index count minus one;
    // showPicker depends on this order.
    for (int i = 0; i < 4; ++i)
        imgTempList_[size_t(i)] = TemplatePreviewList(i);

    // bindControls needs the controls to exist, so buildTabs must run first, and both must run
    // before the first showValues().
    buildTabs();
    bindControls();

    auto* save = named(new QPushButton(u("         Save"), this), "CmdSave");
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save->setIconSize(QSize(16, 16));
    at(save, 356, 546, 81, 42);
    connect(save, &QPushButton::clicked, this, &FrmCallSet::saveClicked);
    auto* exit = named(new QPushButton(u("         Exit"), this), "CmdCancel");
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setIconSize(QSize(16, 16));
    at(exit, 446, 546, 81, 42);
    // Exit rejects the dialog whatever CallSetCancel returns; windowUnlocked is emitted only when
    // it returns true.
    connect(exit, &QPushButton::clicked, this, [this] {
        if (CallSetCancel())
            emit windowUnlocked();
        reject();
    });

    // The load: centred on the main window, then every control from the settings file.
    centreOn(mainWindow);
    // values_ holds the settings file's contents before any control shows a value.
    CallSetLoad(values_);
    showValues();
    // What the controls hold before the operator touches them: a key whose control still holds
    // this is left as the file has it.
    collect();
    loaded_ = values_;
    // The behaviour handlers read and rewrite values_, so they are connected only once it holds
    // the loaded settings and loaded_ has been taken.
    connectBehaviour();
    connectPickers();
}

// Every operator action passes through here. The controls are read into values_ first, so the rule
// sees edits made since the last action; the rule then changes values_, and all controls are
// redrawn from the result. Without the collect(), showValues() would overwrite text typed since
// the last action.
template <class F> void FrmCallSet::act(F behaviour) {
    collect();
    behaviour(values_);
    showValues();
}

void FrmCallSet::connectBehaviour() {
    // "clicked" comes from the mouse and from the keyboard alike, and not from showValues().
    for (int r = 0; r < Rooms; ++r)
        connect(ChkC2[size_t(r)], &QCheckBox::clicked, this, [this, r] {
            act([r](CallSetValues& v) {
                // The box has already changed; the rule starts from its state before.
                v.rows[size_t(r)].checked = !v.rows[size_t(r)].checked;
                RoomToggle(v, r);
            });
        });
    // These buttons only change which controls are enabled or shown, and that is computed in
    // showValues(); an empty rule is enough to redraw through act().
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             ChkC3, OptC2[0], OptC2[1], ChkFont, ChkLogo, OptPosition[0], OptPosition[1]})
        connect(b, &QAbstractButton::clicked, this, [this] { act([](CallSetValues&) {}); });
    // This slot receives the box's new state directly, unlike the room rows above, which invert
    // the stored state.
    connect(chkTemplate, &QCheckBox::clicked, this, [this](bool checked) {
        act([checked](CallSetValues& v) { NoTemplateSwitch(v, checked); });
    });
    // The picker's two arrows are found by the names upDown() gave them inside UpDown2.
    connect(findChild<QToolButton*>("UpDown2Next"), &QToolButton::clicked, this,
            [this] { act(PickerNext); });
    connect(findChild<QToolButton*>("UpDown2Previous"), &QToolButton::clicked, this,
            [this] { act(PickerPrevious); });
    // A pointer to member lets one loop serve four spinners. Each entry names its up-down box, the
    // CallSetValues text field it steps, and an optional upper bound.
    struct Spinner {
        const char* name;
        QString CallSetValues::*field;
        std::optional<int> max;
    };
    // Only the seconds and minutes spinners are capped at 99; SpinDown is called without any
    // bound.
    const Spinner spinners[] = {{"UpDnC10", &CallSetValues::listSize, std::nullopt},
                                {"UpDnC11", &CallSetValues::tickerSpeed, std::nullopt},
                                {"UpDnC30", &CallSetValues::callWait, 99},
                                {"UpDnC31", &CallSetValues::backgroundTime, 99}};
    for (const Spinner& s : spinners) {
        const QString name = QString::fromLatin1(s.name);
        // The Spinner is captured by value, because the local array no longer exists when a click
        // arrives.
        connect(findChild<QToolButton*>(name + "Up"), &QToolButton::clicked, this, [this, s] {
            act([s](CallSetValues& v) { v.*s.field = SpinUp(v.*s.field, s.max); });
        });
        connect(findChild<QToolButton*>(name + "Down"), &QToolButton::clicked, this,
                [this, s] { act([s](CallSetValues& v) { v.*s.field = SpinDown(v.*s.field); }); });
    }
}

void FrmCallSet::centreOn(QWidget* mainWindow) {
    // Without a main window, the dialog is left where the window system puts it.
    if (!mainWindow)
        return;
    const QRect main = mainWindow->geometry();
    // Example: a main window at (0, 0) of 1024 x 768 puts the 535 x 600 dialog at (244, 84), since
    // (1024 - 535) / 2 rounds down to 244.
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
}

void FrmCallSet::saveClicked() {
    // collect() runs first, so text typed since the last click is part of what gets saved.
    collect();
    const SaveResult r = CallSetSave(values_, loaded_);
    // A refused or failed save shows its message and keeps the dialog open.
    if (r.kind != SaveResult::Saved) {
        KovCall::MsgShow(r.message, 2, 1, this);
        QWidget* control = controlOf(r.field);
        // For a write failure, or a field with no bound control, only the message is shown;
        // otherwise the control's tab is brought forward and the control is focused.
        if (r.kind == SaveResult::WriteFailed || !control)
            return;
        showTab(tabOf(control));
        activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The signal is sent before accept() closes the dialog.
    emit settingsSaved();
    accept();
}

void FrmCallSet::showTab(int i) {
    // Changing the index emits currentChanged, and the handler in buildTabs then swaps which page
    // is visible.
    tabBar_->setCurrentIndex(i);
}

void FrmCallSet::buildTabs() {
    // The tab control: frames stand at positions relative to the whole control, tab row
    // included, so the pages cover the control and the tab row lies above them.
    auto* ssTab = named(new QFrame(this), "SSTab1");
    at(ssTab, 6, 8, 523, 530);
    const char* captions[] = {"진료과/실 설정", "화면 설정", "호출 설정", "템플릿 설정",
                              "확장 설정"};
    // The pages are stacked in one place, and only the first is visible at the start.
    for (int i = 0; i < int(tabs_.size()); ++i) {
        auto* page = named(new QFrame(ssTab), indexed("tab", i));
        page->setFrameShape(QFrame::NoFrame);
        page->setGeometry(0, 0, 523, 530);
        page->setVisible(i == 0);
        tabs_[size_t(i)] = page;
    }
    // The styled pane draws the border around the pages; it is lowered so the pages and their
    // controls paint over it.
    auto* pane = new QFrame(ssTab);
    pane->setFrameShape(QFrame::StyledPanel);
    pane->lower();
    tabBar_ = named(new QTabBar(ssTab), "SSTab1Tabs");
    tabBar_->setExpanding(true);
    tabBar_->setDrawBase(false);
    for (const char* c : captions)
        tabBar_->addTab(u(c));
    // The bar takes its height from its own size hint, and the pane starts one pixel above the
    // bar's bottom edge so the two borders join.
    tabBar_->setGeometry(0, 0, 523, tabBar_->sizeHint().height());
    pane->setGeometry(0, tabBar_->height() - 1, 523, 530 - tabBar_->height() + 1);
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int current) {
        for (int i = 0; i < int(tabs_.size()); ++i)
            tabs_[size_t(i)]->setVisible(i == current);
        tabBar_->raise();
    });
    tabBar_->raise();

    // The pages are built in tab order, so the index tabOf returns matches the tab bar's index.
    buildRooms(tabs_[0]);
    buildScreenTab(tabs_[1]);
    buildCallTab(tabs_[2]);
    buildTemplateTab(tabs_[3]);
    buildExtendedTab(tabs_[4]);
}

void FrmCallSet::buildRooms(QWidget* tab) {
    QGroupBox* f = frame(tab, "fraRoom", " 진료실 / 진료과 / 담당의사 ", 48, 46, 426, 332);
    // Row 0, labelled ALL, sits 46 pixels above row 1, and each later row follows 30 pixels below
    // the one before.
    const int tops[Rooms] = {30, 76, 106, 136, 166, 196, 226, 256, 286};
    for (int r = 0; r < Rooms; ++r) {
        const int y = tops[r];
        // Each row places a label, a text box and a call-room list on the same spot; showValues()
        // shows only the one that rowName() selects.
        ChkC2[size_t(r)] = check(f, indexed("ChkC2", r), "", 23, y, 16, 21);
        auto* l =
            named(new QLabel(r == 0 ? QStringLiteral("ALL") : QString::number(r) + u(" 진료실"), f),
                  indexed("lblChkC2", r));
        screen::setTextColour(l, Navy);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        at(l, 44, y, 95, 21);
        lblChkC2[size_t(r)] = l;
        txtChkC2[size_t(r)] = textBox(f, indexed("txtChkC2", r), 42, y, 95);
        // This placeholder text is replaced when showValues() writes the loaded name.
        txtChkC2[size_t(r)]->setText("txtChkC2");
        cboChkC2[size_t(r)] = list(f, indexed("cboChkC2", r), CallRoomList(), 40, y, 105);
        // Index -1 leaves the list with no entry until showValues() sets the bound index.
        cboChkC2[size_t(r)]->setCurrentIndex(-1);
        CmbC1[size_t(r)] = list(f, indexed("CmbC1", r), DepartmentList(), 148, y, 153);
        txtDrNm[size_t(r)] = textBox(f, indexed("txtDrNm", r), 302, y, 99);
        // Rows 5 to 8 keep their controls, never shown.
        if (r >= ShownRooms)
            for (QWidget* w : {static_cast<QWidget*>(ChkC2[size_t(r)]), static_cast<QWidget*>(l),
                               static_cast<QWidget*>(txtChkC2[size_t(r)]),
                               static_cast<QWidget*>(cboChkC2[size_t(r)]),
                               static_cast<QWidget*>(CmbC1[size_t(r)]),
                               static_cast<QWidget*>(txtDrNm[size_t(r)])})
                w->hide();
    }
    // The two rules set off the ALL row at the top and the name-change row at the bottom.
    line(f, 12, 62, 402);
    line(f, 12, 292, 402);
    ChkC3 = check(f, "ChkC3", "진료실명 변경", 34, 302, 120, 20);
    // OptC2 and OptPosition sit in different frames, so they form two separate exclusive groups.
    OptC2 = {option(f, "OptC20", "사용자정의", 190, 304, 100),
             option(f, "OptC21", "호출실명으로", 296, 304, 110)};

    QGroupBox* p = frame(tab, "fraPosition", " 종료시 프로그램위치값 설정 ", 48, 396, 426, 64);
    OptPosition = {option(p, "OptPosition0", "종료시마다 위치값 저장", 16, 18, 170),
                   option(p, "OptPosition1", "위치값 고정", 16, 40, 170)};
    label(p, "왼쪽", 200, 28, 30, 16);
    txtPosition[0] = textBox(p, "txtPosition0", 232, 24, 64);
    label(p, "위", 312, 28, 20, 16);
    txtPosition[1] = textBox(p, "txtPosition1", 334, 24, 64);
    // The window-position boxes align numbers to the right, like the number boxes on the other
    // tabs.
    for (QLineEdit* t : txtPosition)
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void FrmCallSet::buildScreenTab(QWidget* tab) {
    QGroupBox* f = frame(tab, "fraFormFix", " 화면고정여부 ", 48, 31, 206, 46);
    ChkForm = check(f, "ChkForm", "화면(폼) 움직일수 없음", 16, 18, 180, 20);

    f = frame(tab, "fraList", " 환자리스트 ", 268, 32, 206, 46);
    label(f, "글자 크기", 16, 21, 70, 16);
    TextList[0] = numberBox(f, "TextList0", 96, 15, 60, 25);
    // This up-down is connected by its name, UpDnC10, to listSize in connectBehaviour; UpDnC11,
    // UpDnC30 and UpDnC31 are wired the same way.
    upDown(f, "UpDnC10", 156, 15, 17, 25);

    f = frame(tab, "fraFont", " 폰트 ", 48, 85, 426, 48);
    ChkFont = check(f, "ChkFont", "수동설정", 16, 19, 84, 20);
    label(f, "FONT :", 108, 21, 48, 16);
    TextFont = textBox(f, "TextFont", 158, 17, 200);
    CmdFont = browse(f, "CmdFont", 368, 16);

    f = frame(tab, "fraRoomCaption", " 보여질 진료실명칭 ", 48, 143, 426, 48);
    OptNm = {option(f, "OptNm0", "진료실 명", 16, 20, 120),
             option(f, "OptNm1", "진료과 명", 150, 20, 120),
             option(f, "OptNm2", "담당의사 명", 284, 20, 120)};

    f = frame(tab, "fraCurrent", " 보여질 대기자명칭 ", 48, 199, 426, 50);
    OptRead = {option(f, "OptRead0", "진료중인 환자 명", 10, 21, 132),
               option(f, "OptRead1", "대기자 1순위 환자 명", 144, 21, 160),
               option(f, "OptRead2", "담당의사 명", 310, 21, 110)};

    f = frame(tab, "fraGuidance", " 안내멘트 설정 ", 48, 256, 426, 98);
    txtHosInfo = named(new QPlainTextEdit(f), "txtHosInfo");
    // The scroll bar is always shown, even when the text fits.
    txtHosInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    at(txtHosInfo, 16, 18, 394, 44);
    label(f, "흐르는 속도", 16, 72, 80, 16);
    TextList[1] = numberBox(f, "TextList1", 100, 66, 60, 25);
    upDown(f, "UpDnC11", 160, 66, 17, 25);
    label(f, "(수치가작을수록   빠릅니다)", 190, 72, 220, 16);

    f = frame(tab, "fraBackground", " 배경전환시간(분) 설정 ", 48, 364, 206, 52);
    label(f, "배경전환", 16, 24, 60, 16);
    TextC3[1] = numberBox(f, "TextC31", 80, 18, 60, 25);
    upDown(f, "UpDnC31", 140, 18, 17, 25);
    label(f, "분", 164, 24, 20, 16);

    f = frame(tab, "fraReserve", " 예약환자 보일 설정 ", 268, 364, 206, 52);
    chkReserve = check(f, "chkReserve", "예약환자 따로 보기", 16, 22, 170, 20);

    // The logo frame takes the top position of fraHosName, which is hidden, so the two never show
    // together.
    f = frame(tab, "fraLogo", " 병원로고 설정 ", 48, 424, 426, 48);
    ChkLogo = check(f, "ChkLogo", "로고사용", 16, 19, 84, 20);
    label(f, "로고위치 :", 102, 21, 66, 16);
    TextLogo = textBox(f, "TextLogo", 170, 17, 188);
    TextLogo->setToolTip(u("로고이미지크기=94*94(픽셀)"));
    CmdLogo = browse(f, "CmdLogo", 368, 16);

    f = frame(tab, "fraRegTime", "대기자 표시", 48, 480, 426, 42);
    chkRegTime = check(f, "chkRegTime", "접수시간 표시", 16, 17, 150, 20);

    // The hospital-name frame is never shown; its values are kept for the save.
    f = frame(tab, "fraHosName", " 병원명칭 ", 48, 424, 426, 98);
    f->hide();
    label(f, "병원명 :", 16, 21, 56, 16);
    TextHosNm = textBox(f, "TextHosNm", 74, 17, 150);
    label(f, "글자크기 :", 236, 21, 66, 16);
    TextHosFontSize = textBox(f, "TextHosFontSize", 304, 17, 40);
    // The hospital colour shows as the text colour of TextHosNm through its binding, not on this
    // button.
    auto* colour = named(new QPushButton(u("글자색"), f), "CmdHosColor");
    at(colour, 350, 16, 60, 23);
    OptHosNm = {option(f, "OptHosNm0", "병원명,로고 보기없음", 16, 60, 150),
                option(f, "OptHosNm1", "병원명보이기", 170, 60, 110),
                option(f, "OptHosNm2", "병원로고보이기", 284, 60, 120)};
}

void FrmCallSet::buildCallTab(QWidget* tab) {
    QGroupBox* f = frame(tab, "fraVoice", " 음성호출 ", 48, 31, 426, 98);
    OptCall = {option(f, "OptCall0", "NO", 16, 20, 50), option(f, "OptCall1", "YES", 72, 20, 56)};
    label(f, "호출실 설정", 196, 22, 84, 16);
    cboCallSil = list(f, "cboCallSil", CallRoomList(), 284, 18, 126);
    SliderWav = named(new QSlider(Qt::Horizontal, f), "SliderWav");
    SliderWav->setTickPosition(QSlider::TicksBelow);
    SliderWav->setRange(0, SliderMax);
    // SliderMax / 2 gives one tick midway between the two ends.
    SliderWav->setTickInterval(SliderMax / 2);
    at(SliderWav, 28, 44, 369, 26);
    label(f, "0", 26, 74, 20, 16);
    label(f, "← 빠르게", 84, 74, 70, 16);
    label(f, "100", 201, 74, 30, 16);
    label(f, "느리게 →", 268, 74, 70, 16);
    label(f, "200", 380, 74, 30, 16);
    // The voice-file folder is part of this frame and stays hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{
             label(f, "음성파일경로 :", 16, 74, 90, 16),
             txtSound = textBox(f, "txtSound", 108, 70, 250), browse(f, "CmdSound3", 368, 69)})
        w->hide();

    f = frame(tab, "fraSounds", " 소리파일 ", 48, 136, 426, 89);
    const char* soundCaptions[] = {"프로그램시작시 :", "대기자  호출시 :", "메세지  수신시 :"};
    for (int i = 0; i < 3; ++i) {
        // The rows are 23 pixels apart (y is 16, 39 and 62), with each label 3 pixels lower and
        // each button 1 pixel higher to line up with its box.
        const int y = 16 + 23 * i;
        label(f, soundCaptions[i], 16, y + 3, 108, 16);
        TextSound[size_t(i)] = textBox(f, indexed("TextSound", i), 126, y, 236);
        browse(f, indexed("CmdSound", i), 368, y - 1);
    }

    f = frame(tab, "fraCallWait", " 호출환자 보여질시간(초) 설정 ", 48, 234, 426, 62);
    label(f, "호출대기", 16, 27, 60, 16);
    TextC3[0] = numberBox(f, "TextC30", 80, 21, 60, 25);
    upDown(f, "UpDnC30", 140, 21, 17, 25);
    label(f, "초", 164, 27, 20, 16);
    auto* info = named(new QLabel(f), "lblInfo10");
    info->setText(u("* 호출대기 : 환자를 호출시 환자이름을\r\n호출하는 시간(초) 설정"));
    screen::setTextColour(info, Navy);
    at(info, 192, 16, 226, 38);

    f = frame(tab, "fraProgram", " 실행할 TV프로그램 설정 ", 48, 306, 426, 54);
    txtProgram = textBox(f, "txtProgram", 16, 20, 346);
    browse(f, "CmdProgram", 368, 19);

    f = frame(tab, "fraCallPanel", " 호출화면이 보여질부분 설정 ", 48, 370, 426, 48);
    OptCallPnl = {option(f, "OptCallPnl0", "TV 중간부분", 16, 20, 120),
                  option(f, "OptCallPnl1", "안내멘트 부분", 150, 20, 120),
                  option(f, "OptCallPnl2", "보이지 않음", 284, 20, 120)};

    f = frame(tab, "fraHeld", " 보여질환자 설정 ", 48, 424, 426, 48);
    chkBoryu = check(f, "chkBoryu", "보류환자 보이기", 16, 19, 140, 20);
    // A raised panel label serves as the colour swatch: its background shows the held colour, and
    // eventFilter turns a click on it into the colour picker.
    pnlColor0 = named(new QLabel(f), "pnlColor0");
    pnlColor0->setFrameShape(QFrame::Panel);
    pnlColor0->setFrameShadow(QFrame::Raised);
    pnlColor0->setAutoFillBackground(true);
    at(pnlColor0, 170, 21, 15, 15);
}

void FrmCallSet::buildTemplateTab(QWidget* tab) {
    chkTemplate = check(tab, "chkTemplate", "템플릿 사용안함", 26, 44, 128, 20);
    label(tab,
          "(화면에 대기리스트 보이지 않고, 진료실에서 환자 호출시에만\n"
          "호출된 환자명이 나타나도록 하는 설정입니다.)",
          158, 38, 350, 34);

    auto* box = named(new QFrame(tab), "fraTemplates");
    box->setFrameShape(QFrame::Box);
    at(box, 20, 82, 485, 195);
    Image1 = named(new QLabel(box), "Image1");
    Image2 = named(new QLabel(box), "Image2");
    for (QLabel* image : {Image1, Image2})
        image->setScaledContents(true); // the previews are stretched to the slots
    at(Image1, 4, 4, 235, 169);
    at(Image2, 244, 4, 235, 169);
    lbImgNo1 = named(new QLabel(box), "lbImgNo1");
    lbImgNo2 = named(new QLabel(box), "lbImgNo2");
    for (QLabel* number : {lbImgNo1, lbImgNo2})
        number->setAlignment(Qt::AlignCenter);
    at(lbImgNo1, 4, 175, 235, 16);
    at(lbImgNo2, 244, 175, 235, 16);
    // The selection frame starts over the left slot, and showPicker() moves it to the selected
    // slot.
    shpSelect = named(new SelectionFrame(box), "shpSelect");
    at(shpSelect, 4, 4, 235, 169);
    // The frame is raised so it draws above both previews.
    shpSelect->raise();

    // A horizontal up-down names its arrows UpDown2Previous and UpDown2Next.
    UpDown2 = upDown(tab, "UpDown2", 20, 276, 487, 16, true);
    lblSelect = named(new QLabel(tab), "lblSelect");
    lblSelect->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    screen::setTextColour(lblSelect, Navy);
    at(lblSelect, 30, 316, 273, 81);
    label(tab, "선택 템플릿 :", 370, 318, 92, 16);
    TextSelectImgNo = named(new QLineEdit(tab), "TextSelectImgNo");
    // Only the picker arrows change the template number; the box itself does not accept typing.
    TextSelectImgNo->setReadOnly(true);
    TextSelectImgNo->setAlignment(Qt::AlignCenter);
    QFont big = TextSelectImgNo->font();
    big.setPointSize(20);
    TextSelectImgNo->setFont(big);
    at(TextSelectImgNo, 466, 308, 35, 35);
    // The description follows the number whenever its text changes, using the room count held in
    // values_ at that moment.
    connect(TextSelectImgNo, &QLineEdit::textChanged, this, [this](const QString& text) {
        lblSelect->setText(TemplateDescription(values_.checkedRooms(), text));
    });
    label(tab, "템플릿 설정 방법 : 진료과실을 우선 설정 후 적용할 템플릿을 선택합니다.", 20, 490,
          485, 16);
}

void FrmCallSet::buildExtendedTab(QWidget* tab) {
    QGroupBox* f = frame(tab, "fraScreenSize", " 화면크기 ", 48, 31, 426, 74);
    OptScreenFit = {option(f, "OptScreenFit0", "1024 × 768 (기본)", 16, 20, 170),
                    option(f, "OptScreenFit1", "화면에 맞춤", 200, 20, 170)};
    label(f, "(화면에 맞춤 : 대기화면을 TV 화면 크기에 맞추어 보입니다)", 16, 46, 400, 16);

    f = frame(tab, "fraPrivacy", " 개인정보 보호 ", 48, 115, 426, 74);
    chkMaskNames = check(f, "chkMaskNames", "이름 가림", 16, 20, 120, 20);
    label(f, "예) 홍길동 → 홍*동", 200, 22, 200, 16);
    label(f, "(음성호출은 이름 전체를 부릅니다)", 16, 48, 400, 16);

    f = frame(tab, "fraWaitInfo", " 대기 정보 ", 48, 199, 426, 50);
    chkWaitInfo = check(f, "chkWaitInfo", "대기 인원과 예상 대기시간 표시", 16, 20, 300, 20);
}

void FrmCallSet::bindControls() {
    using namespace config::keys;
    // bind records one control for one key. The index picks a room row for per-room keys, and -1
    // marks a key with a single value.
    auto bind = [this](QWidget* control, const config::Key& key, int index = -1) {
        bindings_.push_back({control, {&key, index}});
    };
    // options binds every radio button of a group to the same key, and each button carries its
    // position in the group as the value it stands for.
    auto options = [this](const auto& group, const config::Key& key) {
        for (int i = 0; i < int(group.size()); ++i)
            bindings_.push_back({group[size_t(i)], {&key, -1}, i});
    };
    for (int r = 0; r < Rooms; ++r) {
        bind(ChkC2[size_t(r)], RoomShown, r);
        bind(txtChkC2[size_t(r)], RoomName, r);
        bind(cboChkC2[size_t(r)], RoomCallRoom, r);
        bind(CmbC1[size_t(r)], Department, r);
        bind(txtDrNm[size_t(r)], Doctor, r);
    }
    bind(ChkC3, RoomNamesChanged);
    options(OptC2, RoomNameSource);
    bind(ChkForm, WindowFixed);
    bind(ChkFont, ManualFont);
    bind(TextFont, ListFont);
    bind(TextList[0], ListSize);
    bind(TextHosNm, HospitalName);
    // One control serves two keys, and the variant type decides what happens: the text key fills
    // the box, while the colour key sets its text colour.
    bind(TextHosNm, HospitalColour); // its text colour
    bind(TextHosFontSize, HospitalFontSize);
    options(OptHosNm, HospitalShown);
    options(OptNm, CaptionShows);
    options(OptRead, CurrentBoxShows);
    bind(txtHosInfo, Guidance);
    bind(TextList[1], TickerSpeed);
    options(OptCall, VoiceCall);
    bind(txtSound, VoiceFolder);
    bind(cboCallSil, VoiceRoom);
    bind(SliderWav, VoiceSpeed);
    bind(TextSound[0], StartSound);
    bind(TextSound[1], CallSound);
    bind(TextSound[2], ReceivedSound);
    bind(TextC3[0], CallWait);
    bind(TextC3[1], BackgroundChange);
    bind(chkReserve, ReservationsApart);
    bind(txtProgram, TvProgram);
    options(OptCallPnl, CallPlace);
    bind(TextSelectImgNo, TemplateNumber);
    bind(chkTemplate, CallPanelOnly);
    bind(ChkLogo, LogoShown);
    bind(TextLogo, LogoPath);
    bind(chkBoryu, HeldListed);
    bind(pnlColor0, HeldColour); // its background
    options(OptPosition, ExitPosition);
    bind(txtPosition[0], WindowLeft);
    bind(txtPosition[1], WindowTop);
    bind(chkRegTime, ReceiptTimes);
    options(OptScreenFit, ScreenFit);
    bind(chkMaskNames, NamesMasked);
    bind(chkWaitInfo, WaitInfoShown);
}

QWidget* FrmCallSet::controlOf(const Field& field) const {
    // Every option of a group shares its field, so for a group the first button is returned.
    for (const Binding& b : bindings_)
        if (b.field == field)
            return b.control;
    // Null when no control is bound; saveClicked then shows only the message.
    return nullptr;
}

int FrmCallSet::tabOf(const QWidget* control) const {
    for (int i = 0; i < int(tabs_.size()); ++i)
        if (tabs_[size_t(i)]->isAncestorOf(control))
            return i;
    // A control on no page falls back to the first tab.
    return 0;
}

void FrmCallSet::showValues() {
    for (const Binding& b : bindings_) {
        // fieldRef yields a variant of pointers into values_; the control's type decides which
        // alternative is read, and std::get throws std::bad_variant_access when the types do not
        // match.
        const FieldRef ref = fieldRef(values_, b.field);
        if (auto* option = qobject_cast<QRadioButton*>(b.control)) {
            // Clearing an option needs its group's exclusivity lifted for a moment.
            option->setAutoExclusive(false);
            // An option is checked only when the stored value equals its position, so a stored -1
            // clears the whole group.
            option->setChecked(*std::get<int*>(ref) == b.option);
            option->setAutoExclusive(true);
        } else if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
            box->setChecked(*std::get<bool*>(ref));
        } else if (auto* line = qobject_cast<QLineEdit*>(b.control)) {
            if (QString* const* text = std::get_if<QString*>(&ref))
                line->setText(**text);
            else
                screen::setTextColour(line, *std::get<QColor*>(ref));
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(b.control)) {
            text->setPlainText(*std::get<QString*>(ref));
        } else if (auto* list = qobject_cast<QComboBox*>(b.control)) {
            // A stored -1 leaves the list with no selection.
            list->setCurrentIndex(*std::get<int*>(ref));
        } else if (auto* slider = qobject_cast<QSlider*>(b.control)) {
            slider->setValue(*std::get<int*>(ref));
        } else if (auto* swatch = qobject_cast<QLabel*>(b.control)) {
            QPalette pal = swatch->palette();
            pal.setColor(QPalette::Window, *std::get<QColor*>(ref));
            swatch->setPalette(pal);
        }
    }

    // What the values allow and show besides.
    const CallSetValues& v = values_;
    // rowName() chooses which of each row's three name controls to show.
    const RowName shows = v.rowName();
    for (int r = 0; r < Rooms; ++r) {
        CmbC1[size_t(r)]->setEnabled(v.rowDetailsEnabled(r));
        txtDrNm[size_t(r)]->setEnabled(v.rowDetailsEnabled(r));
        // The hidden rows take only the enabled states and otherwise stay hidden whatever the name
        // mode is.
        if (r < ShownRooms) {
            lblChkC2[size_t(r)]->setVisible(shows == RowName::Label);
            txtChkC2[size_t(r)]->setVisible(shows == RowName::Text);
            cboChkC2[size_t(r)]->setVisible(shows == RowName::Combo);
        }
    }
    for (QRadioButton* o : OptC2)
        o->setEnabled(v.nameSourceEnabled());
    TextFont->setEnabled(v.fontEnabled());
    CmdFont->setEnabled(v.fontEnabled());
    chkReserve->setEnabled(v.reserveEnabled);
    TextLogo->setEnabled(v.logoEnabled());
    CmdLogo->setEnabled(v.logoEnabled());
    for (QLineEdit* p : txtPosition)
        p->setEnabled(v.positionEnabled());
    TextSelectImgNo->setEnabled(v.pickerEnabled);
    UpDown2->setEnabled(v.pickerEnabled);
    // The description is set here as well, because textChanged does not fire when the template
    // number is unchanged but the room count has changed.
    lblSelect->setText(TemplateDescription(v.checkedRooms(), v.templateNo));
    showPicker();
}

namespace {

// The first folder of the list that exists, as a local path.
QString firstFolder(const QStringList& windowsFolders) {
    for (const QString& f : windowsFolders)
        if (!f.isEmpty() && platform::folderExists(f))
            return platform::localPath(f);
    // When no candidate exists, or the list is empty, the file dialog opens in the home folder.
    return QDir::homePath();
}

} // namespace

void FrmCallSet::connectPickers() {
    const QString dudaruvar = QStringLiteral("C:\\DudAruvAR");
    // The TV program is a Linux command: offer every file first, .exe for a Windows habit.
    connect(findChild<QPushButton*>("CmdProgram"), &QPushButton::clicked, this, [this] {
        pickFile(txtProgram, u("All Files (*);;Exe 파일 (*.exe)"),
                 firstFolder({"C:\\Program Files", "/usr/bin"}));
    });
    connect(CmdLogo, &QPushButton::clicked, this, [this, dudaruvar] {
        pickFile(TextLogo, u("Image 파일 (*.bmp *.gif *.jpg *.jpeg);;All Files (*)"),
                 firstFolder({dudaruvar, KovCall::AppPath}));
    });
    for (int i = 0; i < 3; ++i)
        connect(findChild<QPushButton*>(indexed("CmdSound", i)), &QPushButton::clicked, this,
                [this, i, dudaruvar] {
                    pickFile(TextSound[size_t(i)], u("Wave 파일 (*.wav);;All Files (*)"),
                             firstFolder({dudaruvar + "\\wave", KovCall::AppPath}));
                });
    connect(CmdFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // The current font name seeds the dialog, and the chosen family goes through act() so the
        // text box and the enabled states are redrawn.
        const QFont chosen = QFontDialog::getFont(&ok, QFont(TextFont->text()), this, QString(),
                                                  QFontDialog::DontUseNativeDialog);
        if (ok)
            act([&](CallSetValues& v) { v.font = chosen.family(); });
    });
    // A label emits no clicked signal, so clicks on the swatch are caught in eventFilter.
    pnlColor0->installEventFilter(this);
}

void FrmCallSet::pickFile(QLineEdit* box, const QString& filter, const QString& folder) {
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), folder, filter, nullptr,
                                                        QFileDialog::DontUseNativeDialog);
    // Cancelling leaves the box and values_ as they were.
    if (chosen.isEmpty())
        return;
    // The chosen file is stored back as a Windows-style path, like the folders the dialog starts
    // from. collect() copies it into values_ without redrawing the other controls.
    box->setText(platform::windowsPath(chosen));
    collect();
}

void FrmCallSet::pickColour() {
    // The sunken edge marks the swatch as busy while the modal picker runs, and eventFilter
    // ignores releases until the swatch is raised again.
    pnlColor0->setFrameShadow(QFrame::Sunken);
    const QColor chosen = QColorDialog::getColor(values_.heldColour, this, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    pnlColor0->setFrameShadow(QFrame::Raised);
    // An invalid colour means the picker was cancelled, so the held colour stays unchanged.
    if (chosen.isValid())
        act([&](CallSetValues& v) { v.heldColour = chosen; });
}

bool FrmCallSet::eventFilter(QObject* watched, QEvent* event) {
    // The swatch acts only while it shows its raised edge, so one click opens one picker.
    if (watched == pnlColor0 && event->type() == QEvent::MouseButtonRelease &&
        pnlColor0->frameShadow() == QFrame::Raised) {
        pickColour();
        // Returning true consumes the release, so it is not handled twice.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmCallSet::collect() {
    for (const Binding& b : bindings_) {
        const FieldRef ref = fieldRef(values_, b.field);
        if (auto* option = qobject_cast<QRadioButton*>(b.control)) {
            // Whatever the order of the options, the group ends on the checked one or none.
            int& chosen = *std::get<int*>(ref);
            // Example: with the group storing 1, and options 0 and 1 both unchecked, option 0
            // leaves the 1 in place and option 1 resets it to -1.
            if (option->isChecked())
                chosen = b.option;
            else if (chosen == b.option)
                chosen = -1;
        } else if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
            *std::get<bool*>(ref) = box->isChecked();
        } else if (auto* line = qobject_cast<QLineEdit*>(b.control)) {
            if (QString* const* text = std::get_if<QString*>(&ref))
                **text = line->text();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(b.control)) {
            *std::get<QString*>(ref) = text->toPlainText();
        } else if (auto* list = qobject_cast<QComboBox*>(b.control)) {
            *std::get<int*>(ref) = list->currentIndex();
        } else if (auto* slider = qobject_cast<QSlider*>(b.control)) {
            *std::get<int*>(ref) = slider->value();
        }
        // Colours change only through their pickers, which set the values themselves.
    }
}

void FrmCallSet::showPicker() {
    const int rooms = values_.checkedRooms();
    // PickerPreview turns the room count and values_.idx into two slot pictures, their numbers,
    // and a frame value: 0 hides the frame, 2 marks the right slot, and any other value marks the
    // left.
    const PickerView view = PickerPreview(rooms, values_.idx);
    const QList<QPixmap> none;
    const QList<QPixmap>& pictures =
        (rooms >= 1 && rooms <= 4) ? imgTempList_[size_t(rooms - 1)] : none;
    auto show = [&](QLabel* slot, int picture) {
        // Picture numbers start at 1, and a number outside the list clears the slot.
        if (picture >= 1 && picture <= pictures.size())
            slot->setPixmap(pictures[picture - 1]);
        else
            slot->clear();
    };
    show(Image1, view.leftPicture);
    show(Image2, view.rightPicture);
    lbImgNo1->setText(view.leftNumber);
    lbImgNo2->setText(view.rightNumber);
    shpSelect->setVisible(view.frame != 0);
    shpSelect->move(view.frame == 2 ? Image2->pos() : Image1->pos());
}
