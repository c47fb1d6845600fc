/*
 * Puts the settings into the screen's parts in a fixed order, and after a Save rebuilds the whole
 * screen with painting switched off. applySaved reloads the settings first, because every later
 * step reads them through the shared reference. It then runs applyGuidance and applyScreen, asks
 * for a re-read of the lists and arms a timer. revealNewScreen turns painting back on, and the
 * revealAfterRead_ flag makes only its first call after a Save take effect.
 */
#include "app/settings_applier.h"

#include "app/call_presenter.h"
#include "app/list_read_controller.h"
#include "app/main_screen.h"
#include "app/screen_errors.h"
#include "app/screen_modes.h"
#include "app/status.h"
#include "app/tv_program_control.h"
#include "app/wait_figures.h"
#include "app/window_placement.h"
#include "config/kovcall.h"
#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// A read that hangs must not keep the screen frozen.
constexpr int LongestFreezeMs = 5000;

} // namespace

SettingsApplier::SettingsApplier(config::Settings& settings, QWidget& window, Parts parts,
                                 QObject* parent)
    : QObject(parent), settings_(settings), window_(window), parts_(parts) {}

void SettingsApplier::applyGuidance() {
    parts_.screen.ticker->setCaption(settings_.guidance);
    parts_.screen.ticker->setSpeed(settings_.tickerSpeed);
}

void SettingsApplier::applyScreen() {
    MainScreen& s = parts_.screen;
    emit progress(QString::fromUtf8("속성 적용중.."));
    screen::ScreenInit(settings_, s.backPicture, s.callPopup->pnlCall(), s.callPopup->popup(),
                       s.logo, s.panels);
    emit progress(QString::fromUtf8("위치값 설정중.."));
    // The panels are arranged for the room count before the captions and the figures beside them
    // are applied to them.
    s.panels->Arrange_Img(settings_.roomCount());
    s.tvOpeningPicture->show();
    emit progress(QString::fromUtf8("color applying.."));
    s.panels->applyCaptions(config::RoomCaptionsOf(settings_));
    parts_.waits.arrange();
    parts_.status.setScreen(settings_.roomDigits, settings_.templateNo);
    parts_.waits.reportPanels();

    parts_.calls.setHoldSeconds(settings_.callWaitSeconds);
    s.background->setChangeMinutes(settings_.backgroundMinutes);
    s.callPopup->setUpPictures();
}

void SettingsApplier::applySaved() {
    settings_ = config::Settings::load();
    // A successful load clears the remembered settings problem and the status file's settings
    // error; an empty text removes that key.
    parts_.errors.forgetSettingsProblem();
    parts_.status.setSettingsError(QString());
    // Painting stays off from here until revealNewScreen, so the staff never see half-built
    // panels.
    window_.setUpdatesEnabled(false);
    parts_.placement.applyFit();
    applyGuidance();
    applyScreen();
    parts_.modes.reloadBackground();
    // Only an exit position of 1 moves the window back to its stored place; any other value leaves
    // it where the fit put it.
    if (settings_.exitPosition == 1)
        parts_.placement.moveToStoredPosition();
    parts_.tv.followSettings();

    // Set before the re-read starts, so any revealNewScreen call from here on shows the new
    // screen.
    revealAfterRead_ = true;
    parts_.reads.reread();
    // The fallback: if nothing has revealed the screen within 5000 ms, this call does; after an
    // earlier reveal the flag is false and the call returns at once.
    QTimer::singleShot(LongestFreezeMs, this, &SettingsApplier::revealNewScreen);
}

void SettingsApplier::revealNewScreen() {
    if (!revealAfterRead_)
        return;
    // Cleared first, so a second call, such as the timer after an earlier reveal, does nothing.
    revealAfterRead_ = false;
    parts_.modes.applyShape();
    window_.setUpdatesEnabled(true);
    window_.update();
}

} // namespace app
