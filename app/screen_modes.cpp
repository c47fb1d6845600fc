/*
 * Switches between the bar and channel modes and applies the mode on screen: where the ticker
 * runs, the window's shape through the placement, and the background picture. The ticker is placed
 * again each time the placement applies a fit.
 */
#include "app/screen_modes.h"

#include "app/main_screen.h"
#include "app/window_placement.h"
#include "screen/background.h"
#include "screen/menu_button.h"
#include "screen/ticker.h"

namespace app {

ScreenModes::ScreenModes(MainScreen& screen, WindowPlacement& placement, QObject* parent)
    : QObject(parent), screen_(screen), placement_(placement) {
    connect(screen_.modeButton, &QPushButton::clicked, this, &ScreenModes::switchMode);
    connect(&placement_, &WindowPlacement::fitApplied, this, &ScreenModes::placeTicker);
}

void ScreenModes::switchMode() {
    // The caption is chosen before the flip. On the first call channel is false, so the button
    // gets its non-channel caption, nextIsChannel_ becomes true, and channel() then reports bar.
    const bool channel = nextIsChannel_;
    screen_.modeButton->setText(QString::fromUtf8(channel ? "멘트보기" : "채널변경"));
    nextIsChannel_ = !nextIsChannel_;
    placeTicker();
    applyShape();
    reloadBackground();
}

void ScreenModes::placeTicker() {
    const QColor text(3, 106, 135);
    const QString font = QString::fromUtf8("굴림체");
    // Both positions use the same colour, font and height; only the ticker's position and width
    // change.
    if (channel())
        screen::TickerMove(screen_.ticker, 8950, 9800, 5900, 800, font, 28, text);
    else
        screen::TickerMove(screen_.ticker, 2100, 10100, 11190, 800, font, 28, text);
}

void ScreenModes::applyShape() {
    placement_.applyShape(channel());
}

void ScreenModes::reloadBackground() {
    screen_.background->setMode(modeWord());
}

} // namespace app
