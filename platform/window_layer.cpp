#include "platform/window_layer.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

class Unminimise : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window->isMinimized())
            // Not inside the state change itself: the window manager finishes it first.
            QTimer::singleShot(0, window, [window] { restore(window); });
        return false;
    }

private:
    static void restore(QWidget* window) {
        for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            if (w->isMinimized())
                w->showNormal();
    }
};

} // namespace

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

void NeverMinimised(QWidget* window) {
    window->installEventFilter(new Unminimise(window));
}

} // namespace platform
