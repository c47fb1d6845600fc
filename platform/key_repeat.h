#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>

#include <array>
#include <cstdint>

class QWidget;

namespace platform {

// A held key repeats into whichever window has the keyboard. A window that closed on the key's
// press would hand the rest of the press to the window below it, and a held ESC would close one
// window after the other down to the display itself. On X, a repeated press reaches only the
// window that saw the key go down, and never a window that acts once per press.
class KeyRepeatGuard : public QAbstractNativeEventFilter {
public:
    // The application's one guard, installed on first use (on X only: elsewhere the display
    // gets no repeats from the window system).
    static KeyRepeatGuard* instance();
    // The window takes each press of a key once; its repeats are dropped. Repeats of a key that
    // went down in another window are dropped anyway.
    void actOncePerPress(QWidget* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    KeyRepeatGuard() = default;
    bool actsOnce(std::uint32_t window);

    struct Key {
        bool down = false;
        bool released = false;
        std::uint32_t releasedAt = 0; // X server time of the last release
        std::uint32_t window = 0;     // the window that saw the key go down
    };
    std::array<Key, 256> keys_{};
    QList<QPointer<QWidget>> once_;
};

} // namespace platform
