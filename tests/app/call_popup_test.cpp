/*
 * Tests how the main window presents a call: as the centred popup, as a panel in the ticker's
 * place, or not at all, as the 호출화면보일부분 keys choose. Each test writes a settings file to the test
 * drives and loads a MainWindow with its start-up skipped and any hold ended. It then calls
 * through the call presenter and inspects labels by object name. The checks cover the text shown
 * (names cut to four characters, no room number with one room, the room name in room-name mode)
 * and whether the re-read timer Timer8 is held off while the popup appears and runs again
 * afterwards. They also cover the labels' written fonts and colours, and whether labels fit whole
 * inside their picture and inside the window's shape.
 */
#include "app/call_presenter.h"
#include "app/main_window.h"
#include "app/screen_modes.h"
#include "app/startup_sequence.h"
#include "pictures/default_pictures.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "screen/look.h"
#include "screen/ticker.h"
#include "screen/window_shapes.h"
#include "tests/support/test_env.h"

#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Notes whether a timer runs at the moment a window appears.
struct TimerStateWhenShown : QObject {
    explicit TimerStateWhenShown(QTimer* t) : timer(t) {}
    // Returning false lets the Show event still reach the popup. When the popup never shows, seen
    // stays empty, and the test asserts against that.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            seen = timer->isActive();
        return false;
    }
    QTimer* timer;
    std::optional<bool> seen;
};

// The main window loaded from settings, without its start-up stage, ready for calls.
class CallPopupTest : public ::testing::Test {
protected:
    // Writes the settings text as code page 949 bytes to KovCall.ini on the test drives, then
    // loads the window. Start-up is skipped and any hold is ended, so the next call presents at
    // once.
    std::unique_ptr<app::MainWindow> display(const char* settings) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(settings)));
        auto w = std::make_unique<app::MainWindow>();
        EXPECT_TRUE(w->load());
        w->startup()->skip();
        w->callPresenter()->endHold();
        w->show();
        return w;
    }
    void call(app::MainWindow& w, const char* name, const char* room) {
        w.callPresenter()->present(u(name), u(room));
    }
    // Finds a label by object name among the popup's descendants. A name that matches nothing
    // gives null.
    static QLabel* popupLabel(app::MainWindow& w, const char* name) {
        return w.callPopup()->popup()->findChild<QLabel*>(name);
    }
    static QLabel* panelLabel(app::MainWindow& w, const char* name) {
        return w.callPopup()->pnlCall()->findChild<QLabel*>(name);
    }
    testenv::Drives drives;
};

} // namespace

// The first case cuts a five-character name to four. In the second, only room 2 is set, so no room
// number shows. The third shows that an empty name and room leave both labels empty.
TEST_F(CallPopupTest, PopupShowsFourCharactersOfTheNameAndTheRoomNumber) {
    struct Case {
        const char* rooms;
        const char* name;
        const char* room;
        const char* shownName;
        const char* shownRoom;
    } cases[] = {
        {"[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n", "남궁민수호", "2", "남궁민수", "2"},
        {"[진료실설정]\r\n진료실2=1\r\n", "홍길동", "2", "홍길동", ""}, // one room: no number
        {"[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n", "", "", "", ""},
    };
    for (const auto& c : cases) {
        auto w = display(c.rooms);
        // The re-read timer runs; the call holds it off while the popup appears and starts it
        // anew afterwards.
        QTimer* periodicRead = w->findChild<QTimer*>("Timer8");
        // Precondition: without a running timer, "held off while shown" would pass trivially.
        ASSERT_TRUE(periodicRead->isActive());
        TimerStateWhenShown watch(periodicRead);
        w->callPopup()->popup()->installEventFilter(&watch);
        call(*w, c.name, c.room);
        // The filter is removed before watch leaves scope, so the popup never calls into a
        // destroyed object.
        w->callPopup()->popup()->removeEventFilter(&watch);
        ASSERT_TRUE(watch.seen.has_value());
        EXPECT_FALSE(*watch.seen) << "Timer8 ran while the call was shown";
        auto* popup = w->callPopup()->popup();
        EXPECT_TRUE(popup->isVisible()) << c.name;
        EXPECT_EQ(popupLabel(*w, "lblCallNm")->text(), u(c.shownName));
        EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), u(c.shownRoom));
        // The popup is 500 x 400 in every case, whatever the text.
        EXPECT_EQ(popup->size(), QSize(500, 400));
        EXPECT_TRUE(w->callPresenter()->holding());
        EXPECT_TRUE(periodicRead->isActive()) << "Timer8 was not restarted";
        w->callPresenter()->endHold();
        // The hold is ended, the window destroyed and the file emptied, so the next case loads
        // only its own keys.
        w.reset();
        drives.write("c/dudaruvar/KovCall.ini", {});
    }
}

// Key 0 False with key 1 True chooses the panel over the ticker.
TEST_F(CallPopupTest, OverTheTickerThePanelTakesTheTickersPlaceUntilTimer4) {
    auto w =
        display("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분1=True\r\n"
                "[전환시간설정]\r\n화면대기=1\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n");
    auto* ticker = w->findChild<screen::Ticker*>("pnlHosInfo");
    const QRect tickerRect = ticker->geometry();
    call(*w, "홍길동", "2");
    EXPECT_TRUE(w->messagePump()->paused());
    QWidget* panel = w->callPopup()->pnlCall();
    EXPECT_FALSE(ticker->isVisible());
    EXPECT_TRUE(panel->isVisible());
    // The panel takes the ticker's place and width at a height of 45.
    EXPECT_EQ(panel->geometry(), QRect(tickerRect.x(), tickerRect.y(), tickerRect.width(), 45));
    EXPECT_EQ(panelLabel(*w, "lblCallNm")->text(), u("홍길동"));
    EXPECT_EQ(panelLabel(*w, "lblCallJin")->text(), "2");
    auto* pic = panel->findChild<QLabel*>("picCall");
    // The picture is centred in the panel: for a ticker width W its left is (W - 463) / 2 and its
    // top (45 - 43) / 2 = 1.
    EXPECT_EQ(pic->geometry(), QRect((tickerRect.width() - 463) / 2, (45 - 43) / 2, 463, 43));
    EXPECT_FALSE(w->callPopup()->popup()->isVisible());

    // Timer4's end gives the ticker back and lets the pump go on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->callPresenter()->holding(); }, 3000));
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->messagePump()->paused());
}

// Key 0 False with key 2 True: neither popup nor panel shows, nothing is held and the pump keeps
// running.
TEST_F(CallPopupTest, NotShownTheCallOnlyGoesOn) {
    auto w =
        display("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분2=True\r\n");
    // The pump is started so that "not paused" tests something.
    w->messagePump()->start();
    call(*w, "홍길동", "2");
    EXPECT_FALSE(w->callPopup()->popup()->isVisible());
    EXPECT_FALSE(w->callPopup()->pnlCall()->isVisible());
    EXPECT_FALSE(w->callPresenter()->holding());
    EXPECT_FALSE(w->messagePump()->paused());
}

// Room-name mode with room 2 mapped to call-room position 4. The room name replaces the room
// number, which stays empty.
TEST_F(CallPopupTest, RoomNameModeShowsTheRoomsName) {
    auto w = display(
        "[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭설정1=True\r\n"
        "진료실명칭호출실2=4\r\n");
    call(*w, "홍길동", "2");
    EXPECT_EQ(popupLabel(*w, "lblCallNm")->text(), u("홍길동"));
    EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), "");
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
    EXPECT_TRUE(popupLabel(*w, "lblCallSil")->isVisible());
    EXPECT_EQ(panelLabel(*w, "lblCallSil")->text(), u("주사실"));
}

TEST_F(CallPopupTest, TheVoiceCallRoomChoosesPicturesAndRoomLabelsAtStart) {
    {
        // Position 5 hides the room-name labels of both popup and panel from the load on.
        auto w = display("[음성호출설정]\r\n음성호출실=5\r\n"); // 진료실1
        EXPECT_TRUE(popupLabel(*w, "lblCallSil")->isHidden());
        EXPECT_TRUE(panelLabel(*w, "lblCallSil")->isHidden());
    }
    // Emptying the file keeps the first window's key out of the second load.
    drives.write("c/dudaruvar/KovCall.ini", {});
    auto w = display(
        "[음성호출설정]\r\n음성호출실=4\r\n[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n"); // 주사실
    // With position 4 the room-name label is set at load, before any call, and the call keeps it.
    EXPECT_FALSE(popupLabel(*w, "lblCallSil")->isHidden());
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
    call(*w, "홍길동", "2");
    EXPECT_EQ(popupLabel(*w, "lblCallJin")->text(), "2");
    EXPECT_EQ(popupLabel(*w, "lblCallSil")->text(), u("주사실"));
}

namespace {

// The call labels as they are written: font, size, weight and colour.
struct WrittenLook {
    const char* label;
    const char* family;
    double points;
    QColor colour;
};

void expectWrittenLook(QWidget* parent, const WrittenLook& look) {
    SCOPED_TRACE(look.label);
    auto* l = parent->findChild<QLabel*>(look.label);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->font().family(), u(look.family));
    EXPECT_DOUBLE_EQ(l->font().pointSizeF(), look.points);
    EXPECT_TRUE(l->font().bold());
    EXPECT_EQ(l->palette().color(QPalette::WindowText), look.colour);
    // The family stands for a Korean font that is installed: a name shows, not empty boxes.
    EXPECT_TRUE(QFontMetrics(l->font()).inFont(QChar(0xB0A8))); // 남
}

} // namespace

// Popup and panel labels share families but differ in size and colour, so each container is
// checked against its own table. SCOPED_TRACE names the failing label.
TEST_F(CallPopupTest, CallLabelsHaveTheirWrittenFontsAndColours) {
    auto w =
        display("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n[음성호출설정]\r\n음성호출실=4\r\n");
    call(*w, "홍길동", "2");
    const QColor yellow(255, 255, 0), blue(0, 43, 254);
    for (const WrittenLook& look :
         {WrittenLook{"lblCallNm", "굴림", 39.75, yellow},
          WrittenLook{"lblCallJin", "굴림", 48, yellow},
          WrittenLook{"lblCallSil", "돋움체", 42.75, QColor(223, 255, 0)}})
        expectWrittenLook(w->callPopup()->popup(), look);
    for (const WrittenLook& look : {WrittenLook{"lblCallNm", "굴림", 26.25, blue},
                                    WrittenLook{"lblCallJin", "굴림", 26.25, blue},
                                    WrittenLook{"lblCallSil", "돋움체", 21.75, QColor(0, 71, 168)}})
        expectWrittenLook(w->callPopup()->pnlCall(), look);
}

namespace {

// A call shown with the real fonts: where it is shown, the name and the room.
struct Placement {
    const char* where; // "bar", "channel" (panel over the ticker) or "popup"
    const char* name;
    const char* room;
    const char* caseName;
    // The default "5" keeps the room-name label hidden, as the earlier test shows.
    const char* callRoomPosition = "5"; // "4": the room-name label shows 주사실
};

// Gives gtest the case name to print for a parameter instead of its raw bytes.
void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.caseName;
}

class CallPlacement : public CallPopupTest, public ::testing::WithParamInterface<Placement> {};

// Maps the widget's origin into the window's coordinates. This needs window to be one of w's
// ancestors.
QRect inWindow(QWidget* w, QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The label shows its whole text: it is at least as large as the text needs and lies inside
// its picture.
void expectWhole(QLabel* l, const QRect& picture) {
    SCOPED_TRACE(l->objectName().toStdString());
    EXPECT_GE(l->width(), l->sizeHint().width());
    EXPECT_GE(l->height(), QFontMetrics(l->font()).tightBoundingRect(l->text()).height());
    EXPECT_TRUE(picture.contains(l->geometry()))
        << "label " << l->geometry().x() << "," << l->geometry().y() << " " << l->width() << "x"
        << l->height();
}

// Hidden or empty labels are left out, so an empty room label never counts as overlapping.
std::vector<QLabel*> shownLabels(QWidget* parent) {
    std::vector<QLabel*> out;
    for (const char* n : {"lblCallNm", "lblCallJin", "lblCallSil"}) {
        auto* l = parent->findChild<QLabel*>(n);
        if (!l->isHidden() && !l->text().isEmpty())
            out.push_back(l);
    }
    return out;
}

} // namespace

TEST_P(CallPlacement, NameAndRoomShowWholeInsideThePicture) {
    const Placement& c = GetParam();
    // The popup case keeps the default keys. The other cases add the keys that choose the panel
    // over the ticker.
    const QString popupKeys =
        QString(c.where) == "popup"
            ? QString()
            : u("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분1=True\r\n");
    const QString settings = u("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n[음성호출설정]\r\n"
                               "음성호출실=%1\r\n")
                                 .arg(c.callRoomPosition) +
                             popupKeys;
    auto w = display(settings.toUtf8().constData());
    // "channel" switches the screen mode before the call. The shape expected afterwards is then
    // WindowShape(2, 1, true).
    if (QString(c.where) == "channel")
        w->screenModes()->switchMode();
    call(*w, c.name, c.room);

    // In the popup the picture is its child pnlCall. Otherwise it is the picCall label inside the
    // panel.
    QWidget* parent = QString(c.where) == "popup"
                          ? w->callPopup()->popup()->findChild<QWidget*>("pnlCall")
                          : w->callPopup()->pnlCall()->findChild<QLabel*>("picCall");
    const QRect picture = parent->rect();
    const auto labels = shownLabels(parent);
    // Only the first four characters are expected, so "남궁민수호" shows as "남궁민수".
    const QString shown = u(c.name).left(4);
    EXPECT_EQ(parent->findChild<QLabel*>("lblCallNm")->text(), shown);
    EXPECT_EQ(parent->findChild<QLabel*>("lblCallJin")->text(), u(c.room));
    for (QLabel* l : labels)
        expectWhole(l, picture);
    // Every pair of shown labels is checked once for overlap.
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i]->geometry().intersects(labels[j]->geometry()))
                << labels[i]->objectName().toStdString() << " runs into "
                << labels[j]->objectName().toStdString();

    // The popup ends here; the window-shape checks concern only the bar and the channel.
    if (QString(c.where) == "popup") {
        // Not over the speaker of the default picture.
        EXPECT_FALSE(parent->findChild<QLabel*>("lblCallNm")
                         ->geometry()
                         .intersects(pictures::CallPopupSpeaker));
        return;
    }
    // The picture is on the window and inside the window's shape while the call shows.
    const QRect onWindow = inWindow(parent, w.get());
    EXPECT_TRUE(w->rect().contains(onWindow));
    // An empty mask means no shape is set and the whole window shows.
    EXPECT_TRUE(w->mask().isEmpty() || w->mask().contains(onWindow))
        << "picture at " << onWindow.x() << "," << onWindow.y();
    const QRegion opening = w->mask();
    // Ending the hold and hiding the call should bring back the plain shape of two rooms, template
    // 1.
    w->callPresenter()->endHold();
    w->callPopup()->hide();
    // Once the call has gone the TV picture shows through again.
    EXPECT_EQ(w->mask(), screen::WindowShape(2, 1, QString(c.where) == "channel"));
    // The restored shape must lie inside the opening used during the call, so the call never
    // showed less of the window than the plain shape does.
    EXPECT_TRUE(opening.isEmpty() || w->mask().subtracted(opening).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallPlacement,
    ::testing::Values(Placement{"bar", "홍길", "8", "BarTwoSyllables"},
                      Placement{"bar", "홍길동", "12", "BarThreeSyllablesTwoDigitRoom"},
                      Placement{"bar", "남궁민수", "8", "BarFourSyllables"},
                      Placement{"bar", "남궁민수", "12", "BarFourSyllablesTwoDigitRoom"},
                      Placement{"bar", "남궁민수호", "12", "BarFiveSyllablesTwoDigitRoom"},
                      Placement{"bar", "남궁민수", "12", "BarRoomNameShown", "4"},
                      Placement{"channel", "홍길", "8", "ChannelTwoSyllables"},
                      Placement{"channel", "황보민준", "8", "ChannelFourSyllables"},
                      Placement{"channel", "황보민준", "12", "ChannelFourSyllablesTwoDigitRoom"},
                      Placement{"channel", "황보민준호", "12", "ChannelFiveSyllablesTwoDigitRoom"},
                      Placement{"channel", "황보민준", "12", "ChannelRoomNameShown", "4"},
                      Placement{"popup", "홍길", "8", "PopupTwoSyllables"},
                      Placement{"popup", "남궁민수", "8", "PopupFourSyllables"},
                      Placement{"popup", "남궁민수호", "12", "PopupFiveSyllablesTwoDigitRoom"}),
    [](const ::testing::TestParamInfo<Placement>& p) { return p.param.caseName; });

TEST_F(CallPopupTest, LabelsKeepTheirWrittenPlacesWhereTheTextFits) {
    auto w =
        display("[호출화면보일부분설정]\r\n호출화면보일부분0=False\r\n호출화면보일부분1=True\r\n"
                "[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n");
    call(*w, "홍길", "8");
    // Written: name (30, 120) 1635 wide, room number (2400, 90) 330 wide, right-aligned.
    EXPECT_EQ(panelLabel(*w, "lblCallNm")->geometry().right(), 2 + 109 - 1);
    EXPECT_EQ(panelLabel(*w, "lblCallJin")->geometry().right(), 160 + 22 - 1);
    w->callPresenter()->endHold();
    w.reset();
    // The same names with the default keys, so this time the popup shows the call.
    w = display("[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n");
    call(*w, "홍길", "8");
    EXPECT_EQ(popupLabel(*w, "lblCallNm")->geometry().right(), 185 + 151 - 1);
    EXPECT_EQ(popupLabel(*w, "lblCallNm")->geometry().top(), 94);
}

TEST(CallLabelPlace, FiveSyllablesWithTheRealFontStayInsideThePictureBeforeTheRoom) {
    // The place rule for a name the display does not cut (five syllables), measured with the
    // font of the panel's name label.
    QFont f = screen::fontOf(u("굴림"), 26.25, true);
    QLabel probe;
    probe.setFont(f);
    probe.setText(u("남궁민수호"));
    const QSize text = probe.sizeHint();
    // The rect, the text size, a leftmost x and the picture size go in. The name keeps its written
    // left of 2 and must stay within the bar's height.
    const QRect name = screen::CallLabelPlace(QRect(2, 8, 109, 35), text, 2, pictures::CallBarSize);
    EXPECT_EQ(name.left(), 2);
    EXPECT_LE(name.bottom(), pictures::CallBarSize.height() - 1);
    probe.setText("12");
    // The room's leftmost x is set just past the name plus CallLabelGap. It must start right of
    // the name and end inside the bar picture.
    const QRect room =
        screen::CallLabelPlace(QRect(160, 6, 22, 35), probe.sizeHint(),
                               name.right() + 1 + screen::CallLabelGap, pictures::CallBarSize);
    EXPECT_GT(room.left(), name.right());
    EXPECT_LE(room.right(), pictures::CallBarSize.width() - 1);
}
