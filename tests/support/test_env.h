#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

class QWidget;

namespace testenv {

// A fresh drives folder for one test, set as $KOVCALL_DRIVES while the object lives; and a
// fresh state folder as $XDG_STATE_HOME, where a display the test starts keeps its status and
// screen-saver files instead of the user's own.
class Drives {
public:
    Drives();
    ~Drives();
    QString root() const { return dir_.path(); }
    QString stateHome() const { return state_.path(); }
    // Linux path of a file below the drives folder, such as "c/dudaruvar/KovCall.ini".
    QString path(const QString& relative) const { return root() + '/' + relative; }
    // Writes bytes to a file below the drives folder, creating its folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir dir_, state_;
    QByteArray previous_, previousState_;
    bool hadPrevious_, hadPreviousState_;
};

// What this process writes to standard error while the object lives (it is not shown meanwhile).
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    QString text() const; // everything so far, as UTF-8

private:
    QTemporaryDir dir_;
    int saved_ = -1;
};

// One run of a program of build/bin, as an installer runs it: its exit status (-1 when it
// crashed or did not finish within two minutes) and what it printed, both streams together.
struct ToolRun {
    int exitCode = -1;
    QString output;
};
ToolRun runTool(const QString& program, const QStringList& args);

// The shape of a window as the X server holds it.
QRegion serverShape(QWidget* window);

// True when window stands above the top-level window titled title in the X server's stacking
// order. Other tests' windows may share the server, so only the order of these two counts.
bool stackedAbove(unsigned long window, const QString& title);

// The permission bits of a file or folder (0644...), -1 when it does not exist.
int fileMode(const QString& path);

// Presses and releases key on an X window through xdotool, in env's X server. A window that
// closes on the press makes xdotool fail before its release, which would leave the key held in
// the server, repeating into whatever window comes next; the key is released once more apart.
void pressKey(const QString& window, const QString& key,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// True while the process runs; a process that ended and waits to be reaped counts as ended.
bool processRunning(qint64 pid);

QString sourceDir();
QString binDir();
// Path of a file of the shared test data (../shared/testdata from the project's root, or
// $KOVCALL_SHARED_DIR/testdata), or empty when it is not there.
QString sharedTestData(const QString& relative);
// Why a test that needs that file is skipped: where it was looked for.
std::string sharedTestDataMissing(const QString& relative);

} // namespace testenv
