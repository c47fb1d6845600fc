/*
 * Builds the main screen's widgets once, in stacking order: siblings made later are drawn above
 * earlier ones. The edge panel therefore lies under the design, and inside the design the
 * background picture, the TV opening, the panels and the number waiting, the logo, the ticker, the
 * mode button and the call popup stack up in that order.
 */
#include "app/main_screen.h"

#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/menu_button.h"
#include "screen/room_panels.h"
#include "screen/ticker.h"
#include "screen/units.h"
#include "screen/wait_info.h"

#include <QLabel>
#include <QWidget>

namespace app {

MainScreen::MainScreen(QWidget* window, const config::Settings& settings) {
    edges = new QWidget(window);
    edges->setObjectName("pnlEdges");
    edges->setAutoFillBackground(true);
    edges->hide();
    design = new QWidget(window);
    design->setObjectName("pnlBack");
    backPicture = new QLabel(design);
    backPicture->setObjectName("ImgBack");
    backPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop); // drawn at its own size, not stretched
    background = new screen::Background(settings, backPicture, window);

    tvOpening = new QWidget(design);
    tvOpening->setObjectName("pnlImgBack");
    tvOpening->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The opening spans x 191 to 992 and y 25 to 625 of the design, so it is 801 by 600 pixels.
    tvOpening->setGeometry(191, 25, 992 - 191, 625 - 25);
    tvOpeningPicture = new QLabel(tvOpening);
    tvOpeningPicture->setObjectName("ImgImage");
    tvOpeningPicture->hide();

    panels = new screen::RoomPanels(settings, design);
    waitInfo = new screen::WaitInfo(design);

    logo = new QLabel(design);
    logo->setObjectName("pnlLogo");
    // Mouse presses pass through the logo to whatever lies beneath it.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo->setGeometry(screen::pxRect(13725, 9795, 1400, 1400));
    logo->hide();

    ticker = new screen::Ticker(design);
    ticker->setAttribute(Qt::WA_TransparentForMouseEvents);
    modeButton = new screen::MenuButton(design);
    // The popup is given the ticker, over which it shows the call.
    callPopup = new screen::CallPopup(settings, design, ticker);
}

} // namespace app
