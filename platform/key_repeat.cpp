#include "platform/key_repeat.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace platform {

namespace {

// The X server repeats a held key as a release and a press stamped with the same moment; two
// separate readings of its clock may differ by a millisecond or so. No finger lets go of a key
// and presses it again within this time.
constexpr std::uint32_t RepeatPairMs = 10;

} // namespace

KeyRepeatGuard* KeyRepeatGuard::instance() {
    static KeyRepeatGuard* guard = [] {
        auto* g = new KeyRepeatGuard;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCoreApplication::instance()->installNativeEventFilter(g);
        return g;
    }();
    return guard;
}

void KeyRepeatGuard::actOncePerPress(QWidget* window) {
    once_.removeAll(nullptr);
    once_ << QPointer<QWidget>(window);
}

bool KeyRepeatGuard::actsOnce(std::uint32_t window) {
    // The key goes to the native window that holds the focus, which may lie inside the window.
    const QWidget* w = QWidget::find(WId(window));
    return w && once_.contains(w->window());
}

bool KeyRepeatGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & ~0x80;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(event);
    Key& key = keys_[k->detail];
    if (kind == XCB_KEY_RELEASE) {
        key.down = false;
        key.released = true;
        key.releasedAt = k->time;
        return false;
    }
    // A client that asked for it gets repeats as presses alone.
    const bool repeat = key.down || (key.released && k->time - key.releasedAt <= RepeatPairMs);
    key.down = true;
    key.released = false;
    if (!repeat) {
        key.window = k->event;
        return false;
    }
    return k->event != key.window || actsOnce(k->event);
}

} // namespace platform
