#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// The display program itself under test, receiving real UDP on port 9030.
namespace nettest {

// What a program printed on standard output, trimmed; it is given ten seconds.
QString runProgram(const QString& program, const QStringList& args);

// True when every pixel has the colour of the first.
bool flatImage(const QImage& image);

// X window id of the display's main window once the start-up has revealed it: the start-up window
// has shown and gone, and the main window shows. (The main window may show for a moment before
// the start-up stage hides it for three seconds.) Empty when that does not happen in timeoutMs.
QString waitForMainWindow(qint64 pid, int timeoutMs);

// Why the display program cannot be tested here: no X server, or no network namespace of its own
// (root) for port 9030. Where it can, the calling thread has entered such a namespace and the
// text is empty.
QString enterDisplayTest();

// build/bin/kovcall run in the current drives folder; ended when the object goes.
class DisplayProcess {
public:
    ~DisplayProcess();
    // Starts the display and waits until it is bound (a probe datagram appears in the log file
    // at logPath, a Linux path) and its main window is shown. False when either does not happen.
    // With captureErrors its standard error is kept for readStandardError() instead of passed on.
    // runAs: a command line the display is run through (setpriv's, to run it as another user).
    bool start(const QString& logPath, bool captureErrors = false, const QStringList& runAs = {});
    QString readStandardError() { return QString::fromUtf8(process_.readAllStandardError()); }
    // The display's own process (setpriv replaces itself with it).
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    // X window id of the main window, once start() succeeded.
    QString window() const { return window_; }

private:
    QProcess process_;
    QString window_;
};

} // namespace nettest
