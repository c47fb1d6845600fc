/*
 * Checks screen::Ticker mostly through textLefts, which gives the left edge of each visible copy
 * of the caption at a time in milliseconds, so no widget has to be shown or waited on. Bar fixes
 * size, font and speed, on which textWidth and the positions depend. Two tests use a real widget:
 * one waits for drawn pixels and watches the ticker's timer, the other checks what TickerMove
 * sets.
 */
#include "screen/ticker.h"
#include "screen/units.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using screen::Ticker;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

// A ticker of the bar mode's size with a caption, not shown.
struct Bar {
    // The size and font fix textWidth and the entry point; the expected positions hold for these
    // values.
    Bar(const QString& text, int speed) {
        ticker.resize(746, 53);
        QFont f(u("굴림체"));
        f.setPointSizeF(28);
        ticker.setFont(f);
        ticker.setCaption(text);
        ticker.setSpeed(speed);
    }
    Ticker ticker;
};

} // namespace

// At time 0 the single copy's left edge equals the width, just outside on the right; each 100 ms
// later the last copy's edge is strictly smaller.
TEST(Ticker, TextEntersAtTheRightAndRunsLeft) {
    Bar bar(u("오늘도 좋은 하루 되세요!"), 30);
    const int w = bar.ticker.width();
    ASSERT_GT(bar.ticker.textWidth(), 0);
    EXPECT_EQ(bar.ticker.textLefts(0), QList<int>{w});
    int previous = w;
    for (qint64 ms = 100; ms <= 3000; ms += 100) {
        const QList<int> lefts = bar.ticker.textLefts(ms);
        ASSERT_FALSE(lefts.isEmpty()) << ms;
        EXPECT_LT(lefts.last(), previous) << ms;
        previous = lefts.last();
    }
}

// The speed value acts as a delay: after 2000 ms, 60 has moved least and 10 most.
TEST(Ticker, SmallerSpeedValuesRunFaster) {
    const QString text = u("접수 순서대로 호출합니다");
    Bar slow(text, 60), normal(text, 30), fast(text, 10);
    const qint64 ms = 2000;
    const int w = normal.ticker.width();
    const int slowMoved = w - slow.ticker.textLefts(ms).first();
    const int normalMoved = w - normal.ticker.textLefts(ms).first();
    const int fastMoved = w - fast.ticker.textLefts(ms).first();
    EXPECT_LT(slowMoved, normalMoved);
    EXPECT_LT(normalMoved, fastMoved);
    // A speed of 0 or less runs at the default pace rather than standing or running backwards.
    Bar zero(text, 0), negative(text, -5);
    EXPECT_EQ(zero.ticker.textLefts(ms), normal.ticker.textLefts(ms));
    EXPECT_EQ(negative.ticker.textLefts(ms), normal.ticker.textLefts(ms));
}

TEST(Ticker, TheTextComesBackContinuously) {
    Bar bar(u("안내"), 30);
    const int w = bar.ticker.width();
    const int t = bar.ticker.textWidth();
    // Over a long run the bar never stays empty for longer than the gap between copies, and a
    // new copy always enters at the right edge.
    int emptyRun = 0, longestEmpty = 0;
    bool sawNewCopy = false;
    for (qint64 ms = 0; ms < 120000; ms += 15) {
        const QList<int> lefts = bar.ticker.textLefts(ms);
        for (int left : lefts) {
            EXPECT_LE(left, w);
            EXPECT_GT(left + t, 0);
        }
        emptyRun = lefts.isEmpty() ? emptyRun + 15 : 0;
        longestEmpty = std::max(longestEmpty, emptyRun);
        if (ms > 60000 && !lefts.isEmpty() && lefts.last() >= w - 2)
            sawNewCopy = true;
    }
    EXPECT_TRUE(sawNewCopy);
    // The empty stretch allowed is the time to cross a third of the width at pace(30) pixels per
    // second, plus 30 ms for two samples.
    const double gapMs = (w / 3.0) / Ticker::pace(30) * 1000.0;
    EXPECT_LE(longestEmpty, gapMs + 30);
}

TEST(Ticker, StillMovesPixelByPixelAfterAMonth) {
    Bar bar(u("오늘도 좋은 하루 되세요! 접수 순서대로 호출합니다."), 30);
    // A month is 2,678,400,000 ms, past the int range; each 15 ms the last copy moves 0 to 2
    // pixels. Samples where the number of copies changes are skipped.
    const qint64 month = 31LL * 24 * 3600 * 1000;
    int moved = 0;
    QList<int> before = bar.ticker.textLefts(month);
    for (qint64 ms = month + 15; ms < month + 3000; ms += 15) {
        const QList<int> now = bar.ticker.textLefts(ms);
        if (!before.isEmpty() && !now.isEmpty() && now.size() == before.size()) {
            const int step = before.last() - now.last();
            EXPECT_GE(step, 0);
            EXPECT_LE(step, 2);
            moved += step;
        }
        before = now;
    }
    EXPECT_GT(moved, 100);
}

TEST(Ticker, AnEmptyCaptionShowsNothing) {
    Bar bar(QString(), 30);
    EXPECT_TRUE(bar.ticker.textLefts(5000).isEmpty());
}

TEST(Ticker, ScrollsByItselfOnceShownAndStopsWhenHidden) {
    QWidget window;
    window.resize(1024, 768);
    auto* ticker = new Ticker(&window);
    ticker->setGeometry(140, 673, 746, 53);
    screen::TickerMove(ticker, 2100, 10100, 11190, 800, u("굴림체"), 28, QColor(3, 106, 135));
    ticker->setCaption(u("오늘도 좋은 하루 되세요!"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The text enters by itself, drawn in the ticker's colour, and goes on moving.
    auto coloured = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == QColor(3, 106, 135))
                    return true;
        return false;
    };
    QImage first;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            first = ticker->grab().toImage();
            return coloured(first);
        },
        10000))
        << "the text never entered";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker->grab().toImage() != first; }, 10000));

    // The first QTimer child is taken as the frame timer; hiding stops it and showing restarts it.
    QTimer* frames = ticker->findChild<QTimer*>();
    ASSERT_NE(frames, nullptr);
    EXPECT_TRUE(frames->isActive());
    ticker->hide();
    EXPECT_FALSE(frames->isActive());
    ticker->show();
    EXPECT_TRUE(frames->isActive());
}

TEST(Ticker, MoveKeepsTheCaptionAndTakesTheNewPlace) {
    Ticker ticker;
    ticker.setCaption(u("안내 말씀"));
    screen::TickerMove(&ticker, 8950, 9800, 5900, 800, u("굴림체"), 28, QColor(3, 106, 135));
    // The expected geometry goes through pxRect with the same four values, so the test holds
    // whatever conversion it applies.
    EXPECT_EQ(ticker.geometry(), screen::pxRect(8950, 9800, 5900, 800));
    EXPECT_EQ(ticker.caption(), u("안내 말씀"));
    EXPECT_EQ(ticker.font().pointSizeF(), 28);
    EXPECT_EQ(ticker.palette().color(QPalette::WindowText), QColor(3, 106, 135));
}
