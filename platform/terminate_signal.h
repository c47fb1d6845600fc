#pragma once

#include <functional>

// Ends the program on SIGTERM and SIGHUP (as `systemctl stop` and a closing session send): runs
// giveBack on the user-interface thread, so what the display holds is given back as after ESC,
// then ends the event loop; a program whose loop does not end within three seconds (a nested
// loop of a message box starting again) exits all the same.
namespace platform {

void quitOnTerminateSignal(std::function<void()> giveBack);

} // namespace platform
