#include "platform/terminate_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

int wakeFd[2] = {-1, -1};

void onSignal(int) {
    // Only async-signal-safe work here; the event loop does the rest.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd[1], &byte, 1);
}

} // namespace

void quitOnTerminateSignal(std::function<void()> giveBack) {
    if (wakeFd[0] >= 0 || ::pipe2(wakeFd, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(wakeFd[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [giveBack] {
        char buffer[16];
        while (::read(wakeFd[0], buffer, sizeof buffer) > 0) {
        }
        if (giveBack)
            giveBack();
        QTimer::singleShot(3000, [] { ::_exit(0); });
        // Not quit(): that asks the windows first, and a window that refuses to close would
        // keep the program running until the fallback above.
        QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A parent may hand the signals down blocked; the display must hear them.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace platform
