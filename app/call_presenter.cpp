#include "app/call_presenter.h"

#include "net/message_pump.h"
#include "screen/call_popup.h"
#include "voice/announcer.h"

#include <QApplication>

namespace app {

CallPresenter::CallPresenter(const config::Settings& settings, screen::CallPopup& popup,
                             net::MessagePump& pump, QObject* parent)
    : QObject(parent), popup_(popup), pump_(pump),
      announcer_(new voice::Announcer(settings, nullptr, this)) {
    // The name and the interval the window was designed with, until the settings give theirs.
    hold_.setObjectName("Timer4");
    hold_.setInterval(3000);
    connect(&hold_, &QTimer::timeout, this, &CallPresenter::endHold);
    hold_.start();
}

void CallPresenter::present(const QString& name, const QString& room) {
    emit presenting(name, room);
    if (popup_.show(name, room))
        holdMessages();
    // The call must be on screen before it is heard. Pending events run once here; the pump
    // does not hand over the next message in the middle of this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    announcer_->CallVoiceCompose(name, room);
    emit presented();
}

void CallPresenter::holdMessages() {
    hold_.start();
    pump_.pause([this] { return hold_.isActive(); });
}

void CallPresenter::endHold() {
    hold_.stop();
    popup_.hide();
    pump_.resume();
}

} // namespace app
