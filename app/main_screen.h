#pragma once

#include "config/settings.h"

class QLabel;
class QWidget;

namespace screen {
class Background;
class CallPopup;
class MenuButton;
class RoomPanels;
class Ticker;
class WaitInfo;
} // namespace screen

namespace app {

// The elements of the main window's screen, made once with the window and kept for the run.
// Each carries the name the screen was designed with (in brackets), by which the tests find it;
// later elements lie above earlier ones. The window's parts are handed the ones they work on.
struct MainScreen {
    // Builds the elements inside window. settings: the display's, read whenever they draw.
    MainScreen(QWidget* window, const config::Settings& settings);

    // What a larger screen leaves beside the fitted design (pnlEdges). A widget of its own, so
    // its colour does not pass on to the design's elements and the message windows.
    QWidget* edges;
    // The design's area and its background picture (pnlBack, ImgBack), and what chooses and
    // changes that picture.
    QWidget* design;
    QLabel* backPicture;
    screen::Background* background;
    // The opening the TV program shows through, and the empty picture in it (pnlImgBack,
    // ImgImage).
    QWidget* tvOpening;
    QLabel* tvOpeningPicture;
    // Room captions, current-patient boxes and waiting lists, and the number waiting beside them.
    screen::RoomPanels* panels;
    screen::WaitInfo* waitInfo;
    QLabel* logo;                   // pnlLogo
    screen::Ticker* ticker;         // pnlHosInfo, the guidance ticker
    screen::MenuButton* modeButton; // cmdMnuView
    // The call shown over the ticker (pnlCall) and the popup window (FrmCallPnl).
    screen::CallPopup* callPopup;
};

} // namespace app
