#pragma once

#include <QString>

class QWidget;

namespace platform {

// Puts a window into the top-most layer ("top") or back among normal windows (any other text),
// without moving, resizing or activating it; the window is shown.
void TopMostSet(QWidget* window, const QString& mode);

} // namespace platform
