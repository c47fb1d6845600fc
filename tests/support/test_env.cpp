/*
 * Sets up a private world for each test and probes it from outside. Drives points $KOVCALL_DRIVES
 * and $XDG_STATE_HOME at fresh temporary folders and puts the old values back when it is
 * destroyed. StderrCapture sends this process's file descriptor 2 into a temporary file for as
 * long as it lives. The free functions run build tools and xdotool, find the source, build and
 * shared test data folders, and read process state from /proc and window shape and stacking order
 * from the X server.
 */
#include "tests/support/test_env.h"

#include "platform/x11_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

// The member initializers save the old values before the body overwrites them; the had flags tell
// an unset variable from one set to empty.
Drives::Drives()
    : previous_(qgetenv("KOVCALL_DRIVES")), previousState_(qgetenv("XDG_STATE_HOME")),
      hadPrevious_(qEnvironmentVariableIsSet("KOVCALL_DRIVES")),
      hadPreviousState_(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
    qputenv("KOVCALL_DRIVES", QFile::encodeName(dir_.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(state_.path()));
}

Drives::~Drives() {
    // A variable that was unset before is unset again rather than left empty.
    const auto restore = [](const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    restore("KOVCALL_DRIVES", hadPrevious_, previous_);
    restore("XDG_STATE_HOME", hadPreviousState_, previousState_);
}

void Drives::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = path(relative);
    // Parent folders are created first; a file that cannot be opened is silently left unwritten.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray Drives::read(const QString& relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Flushing first sends text already buffered to the real stderr; saved_ keeps the original
// descriptor so the destructor can put it back.
StderrCapture::StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(QFile::encodeName(dir_.filePath("stderr")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
}

// Flushing before dup2 makes sure buffered output lands in the capture file, not on the restored
// stream.
StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
}

QString StderrCapture::text() const {
    std::fflush(stderr);
    QFile f(dir_.filePath("stderr"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(binDir() + '/' + program, args);
    // Gives up after two minutes and kills the tool; a timeout or a crash both report -1.
    const bool finished = p.waitForFinished(120000);
    if (!finished)
        p.kill();
    return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

int fileMode(const QString& path) {
    struct stat st;
    // Keeps the permission, setuid, setgid and sticky bits, so a mode of 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QString sourceDir() {
    return QStringLiteral(KOVCALL_SOURCE_DIR);
}
QString binDir() {
    return QStringLiteral(KOVCALL_BIN_DIR);
}
namespace {
// The shared folder sits beside the project's checkout; a clone elsewhere names it.
QString sharedTestDataRoot() {
    const QString root = qEnvironmentVariableIsSet("KOVCALL_SHARED_DIR")
                             ? qEnvironmentVariable("KOVCALL_SHARED_DIR")
                             : sourceDir() + "/../shared";
    return QDir::cleanPath(root + "/testdata");
}
} // namespace

QString sharedTestData(const QString& relative) {
    const QString p = sharedTestDataRoot() + "/" + relative;
    return QFileInfo::exists(p) ? p : QString();
}
std::string sharedTestDataMissing(const QString& relative) {
    return QString("no shared test data: %1/%2 is missing (KOVCALL_SHARED_DIR names the folder "
                   "that holds testdata/)")
        .arg(sharedTestDataRoot(), relative)
        .toStdString();
}

void pressKey(const QString& window, const QString& key, const QProcessEnvironment& env) {
    // The second run sends only a keyup, with no window, so the key is released even when the
    // first run failed because the window closed.
    for (const QStringList& args : {QStringList{"key", "--window", window, key}, {"keyup", key}}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("xdotool", args);
        p.waitForFinished(10000);
    }
}

bool processRunning(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself contain ')', so the last one is used; the state
    // letter sits two bytes after it, so "42 (a) b) Z" gives Z.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

QRegion serverShape(QWidget* window) {
    QRegion r;
    for (const QRect& rect : platform::windowShape(window->winId()))
        r += rect;
    return r;
}

bool stackedAbove(unsigned long window, const QString& title) {
    qsizetype mine = -1, other = -1;
    const auto windows = platform::topLevelWindows();
    // A higher index means higher in the stacking order; if several windows share the title, the
    // last one found counts.
    for (qsizetype k = 0; k < windows.size(); ++k) {
        if (windows[k].id == window)
            mine = k;
        if (windows[k].title == title)
            other = k;
    }
    return mine >= 0 && other >= 0 && mine > other;
}

} // namespace testenv
