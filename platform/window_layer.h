#pragma once

#include <QString>

class QWidget;

namespace platform {

// Puts a window into the top-most layer ("top") or back among normal windows (any other text),
// without moving, resizing or activating it; the window is shown.
void TopMostSet(QWidget* window, const QString& mode);

// A modal window over the display never leaves it hidden. It asks for no minimise button
// (window managers that follow the Motif hints draw none), but openbox offers one all the same
// and minimises the display with its dialog: a window minimised anyway comes back at once, with
// the windows below it that the window manager took down with it.
void NeverMinimised(QWidget* window);

} // namespace platform
