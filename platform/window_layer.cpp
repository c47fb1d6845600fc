#include "platform/window_layer.h"

#include <QWidget>
#include <QWindow>

namespace platform {

void TopMostSet(QWidget* window, const QString& mode) {
    if (!window)
        return;
    const bool top = (mode == "top");
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (QWindow* handle = window->windowHandle()) {
        // Changing the flags of the native window keeps it mapped where it is; the widget-level
        // setter would re-create and re-show it.
        Qt::WindowFlags flags = handle->flags();
        flags.setFlag(Qt::WindowStaysOnTopHint, top);
        if (flags != handle->flags())
            handle->setFlags(flags);
        if (!window->isVisible())
            window->show();
        if (top)
            window->raise();
    } else {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, top);
        window->show();
    }
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

} // namespace platform
