/*
 * Sizes, shapes, moves and layers the main window around the MainScreen's widgets. applyFit sets
 * the global scale and the window size, centres the design, and lays its children out again.
 * applyShape then masks the window to the mode's rectangles in the design's coordinates, so it
 * relies on the design already being placed. Drags, double-clicks and right clicks reach this
 * class through an event filter on the background picture. The dialogOpen_ and ending_ flags
 * decide when the window is raised or restored, and under X11 a foreign-window watch raises it
 * again whenever another program maps a window.
 */
#include "app/window_placement.h"

#include "app/main_screen.h"
#include "platform/window_layer.h"
#include "platform/x11_windows.h"
#include "screen/background.h"
#include "screen/call_popup.h"
#include "screen/menu_button.h"
#include "screen/units.h"
#include "screen/window_shapes.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using screen::px;
using screen::pxRect;

namespace app {

WindowPlacement::WindowPlacement(QWidget& window, const config::Settings& settings,
                                 MainScreen& screen, QObject* parent)
    : QObject(parent), window_(window), settings_(settings), screen_(screen) {
    // Mouse events on the background are handled here, so they move the window instead of reaching
    // the picture.
    screen_.backPicture->installEventFilter(this);
    connect(screen_.background, &screen::Background::edgeColourChanged, this,
            &WindowPlacement::colourEdges);
    if (QGuiApplication::platformName() == "xcb") {
        auto* watch = new platform::ForeignWindowWatch(this);
        connect(watch, &platform::ForeignWindowWatch::foreignWindowMapped, this,
                &WindowPlacement::keepAboveOtherPrograms);
    }
}

void WindowPlacement::applyFit() {
    const bool fit = settings_.screenFitted;
    const QSize screenSize = window_.screen() ? window_.screen()->geometry().size() : QSize();
    // The scale is set first, because every px, pxRect and scaledRect below is computed at the
    // scale in force.
    screen::setScale(fit ? screen::FitScale(screenSize) : 1.0);
    // This is the whole design at the current scale; at scale 1, px(15360) by px(11520) is the
    // 1024 x 768 design.
    const QSize design(px(15360), px(11520));
    // The window covers the whole screen, so nothing of the desktop shows beside the design.
    window_.setFixedSize(fit && !screenSize.isEmpty() ? screenSize : design);
    // Centred in the window. At design size the offset is (0, 0); a 1440 x 1080 design in a 1920 x
    // 1080 window starts at (240, 0).
    screen_.design->setGeometry(QRect(
        QPoint((window_.width() - design.width()) / 2, (window_.height() - design.height()) / 2),
        design));
    screen_.backPicture->setGeometry(screen_.design->rect());
    // The TV opening is given in unscaled design pixels, from (191, 25) to (992, 625), and scaled
    // like the rest.
    screen_.tvOpening->setGeometry(screen::scaledRect(QRect(191, 25, 992 - 191, 625 - 25)));
    screen_.logo->setGeometry(pxRect(13725, 9795, 1400, 1400));
    screen_.modeButton->setGeometry(pxRect(240, 9600, 1245, 315));
    screen_.modeButton->applyScale();
    // Emitted after the main screen's layout and before the popup's, so listeners place their
    // parts at the new scale.
    emit fitApplied();
    screen_.callPopup->applyScale();
    // Done last, since the window size may now differ from the design.
    colourEdges();
}

void WindowPlacement::moveToStoredPosition() {
    window_.move(px(settings_.windowLeft), px(settings_.windowTop));
}

void WindowPlacement::colourEdges() {
    QWidget* edges = screen_.edges;
    // Edges appear only when the window and the design differ in size, which happens only for a
    // fitted design with margins left over.
    const bool shown = window_.size() != screen_.design->size();
    edges->setVisible(shown);
    if (!shown)
        return;
    edges->setGeometry(window_.rect());
    QPalette pal = edges->palette();
    pal.setColor(QPalette::Window, screen_.background->edgeColour());
    edges->setPalette(pal);
}

void WindowPlacement::applyShape(bool channelMode) {
    const QWidget* design = screen_.design;
    const QPoint origin = design->pos();
    QRegion shape;
    for (const QRect& r :
         screen::WindowShapeRects(settings_.roomCount(), settings_.templateNo, channelMode))
        shape += screen::scaledRect(r).translated(origin);
    // In "channel" mode the call panel over the ticker is wider than the ticker and reaches
    // into the opening; while it shows, it is cut out of the TV picture rather than the panel.
    const QRect panel = screen_.callPopup->shownPanel();
    // An empty mode shape gets nothing added, so the window stays unmasked.
    if (!shape.isEmpty() && !panel.isEmpty())
        shape += QRect(design->mapTo(&window_, panel.topLeft()), panel.size());
    // The edges beside a fitted design stay covered.
    if (!shape.isEmpty())
        shape += QRegion(window_.rect()) - QRegion(design->geometry());
    if (shape.isEmpty())
        window_.clearMask();
    else
        window_.setMask(shape);
    window_.update();
}

void WindowPlacement::settingsDialogOpening() {
    platform::TopMostSet(&window_, "");
    dialogOpen_ = true;
}

void WindowPlacement::settingsDialogClosed() {
    dialogOpen_ = false;
    platform::TopMostSet(&window_, "top");
}

void WindowPlacement::windowActivated() {
    if (ending_)
        return;
    platform::TopMostSet(&window_, "top");
    // Only the calls, no lists: the window keeps out of the way.
    if (settings_.callPanelOnly)
        window_.showMinimized();
}

void WindowPlacement::windowStateChanged() {
    // A window manager minimises a dialog's whole family: the television must not go black
    // behind the settings.
    if (window_.isMinimized() && dialogOpen_)
        QTimer::singleShot(0, this, [this] {
            if (dialogOpen_ && window_.isMinimized())
                window_.showNormal();
        });
}

void WindowPlacement::keepAboveOtherPrograms() {
    // Skipped while hidden, while the dialog is open, or at the end of the run, so none of these
    // cases is covered by the main window.
    if (!window_.isVisible() || dialogOpen_ || ending_)
        return;
    window_.raise();
    // The main window is raised first, then every other visible top-level window of this program,
    // so the program's own popups and dialogs stay above it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window_ && w->isVisible())
            w->raise();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    // Press, move and double-click on the background are consumed; every other event, and every
    // other widget, goes to the default handling.
    if (watched == screen_.backPicture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressed(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            moved(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            doubleClicked();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::pressed(QMouseEvent* e) {
    dragOrigin_ = e->position();
    // The lock is read at the press, so changing it during a drag has no effect on that drag.
    dragLocked_ = settings_.windowLocked;
    if (e->button() == Qt::RightButton)
        window_.showMinimized();
}

void WindowPlacement::moved(QMouseEvent* e) {
    // The first move after a double-click is dropped, so the stale drag origin cannot pull the
    // window away from the corner it was just moved to.
    if (skipMove_) {
        skipMove_ = false;
        return;
    }
    if (!dragLocked_ && (e->buttons() & Qt::LeftButton))
        window_.move(window_.pos() + (e->position() - dragOrigin_).toPoint());
}

void WindowPlacement::doubleClicked() {
    skipMove_ = true;
    if (!settings_.windowLocked) {
        window_.move(0, 0);
        QApplication::processEvents();
    }
}

} // namespace app
