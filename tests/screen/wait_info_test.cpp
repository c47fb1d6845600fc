#include "screen/units.h"
#include "screen/wait_info.h"
#include "screen/window_shapes.h"
#include "tests/screen/screen_fixture.h"
#include "waiting/wait_estimate.h"

#include <QRegion>

namespace {

struct Layout {
    const char* digits;
    const char* templ;
    const char* apart; // reservations shown apart: the templates with reservation panels
};

// Every template the settings offer: one room (1..3), two rooms (1..6), three and four rooms.
const Layout Layouts[] = {{"1", "1", ""},   {"1", "2", "1"},  {"1", "3", "1"},  {"12", "1", ""},
                          {"12", "2", "1"}, {"12", "3", ""},  {"12", "4", "1"}, {"12", "5", ""},
                          {"12", "6", "1"}, {"123", "1", ""}, {"1234", "1", ""}};

// Room panels are the digits' panels; reservation panels (p + 4) get no label.
QList<int> roomPanels(const char* digits) {
    QList<int> out;
    for (const QChar d : QString(digits))
        out << KovCall::PanelOfDigit(d);
    return out;
}

class WaitInfoTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        info = new screen::WaitInfo(window.get());
        info->setShown(true);
    }
    void TearDown() override {
        screen::setScale(1.0);
        ScreenTest::TearDown();
    }
    // Every element of the panels that shows, but the wait labels.
    std::vector<const QLabel*> panelElements() const {
        std::vector<const QLabel*> out;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (shown(l) && !l->objectName().startsWith("lblWait"))
                out.push_back(l);
        return out;
    }
    screen::WaitInfo* info = nullptr;
};

} // namespace

// The widest count and estimate stand whole in every template, at the design's size and fitted
// to televisions, inside the window's shape in both screen modes, touching no caption, box,
// name or time, and above the ticker and the call panel laid over it.
TEST_F(WaitInfoTest, StandsWholeInTheHeadOfEveryRoomPanel) {
    for (const double scale : {1.0, 1.40625, 2.8125}) {
        for (const Layout& l : Layouts) {
            const QString what =
                QString("digits %1, template %2, scale %3").arg(l.digits, l.templ).arg(scale);
            SCOPED_TRACE(what.toStdString());
            screen::setScale(scale);
            fresh();
            window->resize(screen::scaled(1024), screen::scaled(768));
            info = new screen::WaitInfo(window.get());
            info->setShown(true);
            current.reservationsApart = QString(l.apart) == "1";
            arrange(l.digits, l.templ);
            info->arrange(*panels, roomPanels(l.digits));

            const int rooms = int(QString(l.digits).size());
            const int t = QString(l.templ).toInt();
            for (const int p : roomPanels(l.digits)) {
                QLabel* label = info->lblWait(p);
                ASSERT_TRUE(shown(label)) << "panel " << p;
                // Readable from the waiting room's chairs: no smaller than the receipt times.
                EXPECT_GE(label->font().pointSizeF() / scale, 10) << "panel " << p;
                for (const auto& [minutes, text] :
                     {std::pair{95, "90분 이상"}, std::pair{88, "약 88분"}}) {
                    waiting::WaitEstimate e;
                    e.waiting = 888;
                    e.paceMinutes = 1;
                    e.estimateMinutes = minutes;
                    info->show(p, e);
                    EXPECT_TRUE(label->text().contains(u("대기 888명")))
                        << label->text().toStdString();
                    EXPECT_TRUE(label->text().contains(u(text))) << label->text().toStdString();
                    const QSize needs = label->sizeHint();
                    EXPECT_LE(needs.width(), label->width()) << "panel " << p;
                    EXPECT_LE(needs.height(), label->height()) << "panel " << p;
                }
                const QRect r = label->geometry();
                for (const QLabel* other : panelElements())
                    EXPECT_FALSE(r.intersects(other->geometry()))
                        << "panel " << p << " covers " << other->objectName().toStdString();
                EXPECT_LT(r.bottom(), screen::scaled(625)) << "panel " << p;
                for (const bool channel : {false, true}) {
                    QRegion shape;
                    for (const QRect& s : screen::WindowShapeRects(rooms, t, channel))
                        shape += screen::scaledRect(s);
                    EXPECT_EQ(shape.intersected(r), QRegion(r))
                        << "panel " << p << (channel ? " channel" : " bar");
                }
            }
            // Reservation panels keep their heads as they are.
            for (int p = 5; p <= 8; ++p)
                EXPECT_FALSE(shown(info->lblWait(p))) << p;
        }
    }
}

// Off, as every site's screen was before: no label shows, and a count written is not shown.
TEST_F(WaitInfoTest, OffShowsNothing) {
    arrange("12", "1");
    info->setShown(false);
    info->arrange(*panels, {1, 2});
    waiting::WaitEstimate e;
    e.waiting = 4;
    info->show(1, e);
    for (int p = 1; p <= 8; ++p) {
        EXPECT_FALSE(shown(info->lblWait(p)));
        EXPECT_TRUE(info->lblWait(p)->text().isEmpty());
    }
}

// The count alone until there is an estimate, and no "약 0분" for an empty line.
TEST_F(WaitInfoTest, ShowsTheEstimateOnlyWhenThereIsOne) {
    arrange("12", "1");
    info->arrange(*panels, {1, 2});
    const struct {
        int waiting;
        std::optional<int> estimate;
        const char* text;
    } cases[] = {{4, std::nullopt, "대기 4명"},
                 {4, 20, "대기 4명\n약 20분"},
                 {12, 95, "대기 12명\n90분 이상"},
                 {0, 0, "대기 0명"}};
    for (const auto& c : cases) {
        waiting::WaitEstimate e;
        e.waiting = c.waiting;
        e.estimateMinutes = c.estimate;
        if (c.estimate)
            e.paceMinutes = 5;
        info->show(2, e);
        EXPECT_EQ(info->lblWait(2)->text(), u(c.text));
    }
}
