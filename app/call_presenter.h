#pragma once

#include "config/settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace net {
class MessagePump;
}
namespace screen {
class CallPopup;
}
namespace voice {
class Announcer;
}

namespace app {

// Presents a call: shows it where the settings say (the popup window, the panel over the
// ticker, or nowhere), holds the messages behind it for the call's time on screen, and
// announces it. The hold (Timer4) runs from the start: the end of start-up holds the messages
// in the same way until its first tick.
class CallPresenter : public QObject {
    Q_OBJECT
public:
    // settings: the display's, read at each call.
    CallPresenter(const config::Settings& settings, screen::CallPopup& popup,
                  net::MessagePump& pump, QObject* parent = nullptr);

    // Shows the call and starts its announcement once it is on screen (CallPopupShow).
    void present(const QString& name, const QString& room);

    // How long a shown call stays ([전환시간설정] 화면대기).
    void setHoldSeconds(int seconds) { hold_.setInterval(seconds * 1000); }
    int holdMs() const { return hold_.interval(); }
    // Starts the hold: the pump takes no message until it ends.
    void holdMessages();
    bool holding() const { return hold_.isActive(); }
    // The hold's end: the call leaves the screen, the ticker comes back and the pump goes on.
    void endHold();

    voice::Announcer* announcer() const { return announcer_; }

signals:
    // A call is about to be shown, and it has been shown and its announcement started: the
    // periodic re-read of the lists waits in between.
    void presenting(const QString& name, const QString& room);
    void presented();

private:
    screen::CallPopup& popup_;
    net::MessagePump& pump_;
    QTimer hold_{this};
    voice::Announcer* announcer_;
};

} // namespace app
