#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace screen {

// The window title the TV program is expected to carry: the file name of the program up to its
// first ".", found by walking back to the last "\" or "/". For a Linux command line the program
// is its first word; a Windows command line is walked from its end, as it always was.
QString TvWindowTitle(const QString& command);

struct TvCommand {
    QString program; // as written: a Windows path, a Linux path or a name to look up
    QStringList arguments;
};
// Splits the command line without a shell. An unquoted Windows path with spaces ends where the
// longest leading part of the line names an existing file, as Windows finds it.
TvCommand SplitTvCommand(const QString& command);

// The television program that runs in the middle of the screen.
class TvProgram : public QObject {
    Q_OBJECT
public:
    explicit TvProgram(QObject* parent = nullptr) : QObject(parent) {}

    // Starts the command line once, split into arguments without a shell; a Windows path names
    // a file below the drives folder. False with a reason when it cannot start.
    bool start(const QString& command, QString* reason = nullptr);
    // Asks the windows titled after the command to close, and the windows of the process started
    // here; that process gets SIGTERM when it still runs after graceMs.
    void close(const QString& command, int graceMs = 3000);

    qint64 pid() const { return pid_; }

private:
    qint64 pid_ = 0;
};

} // namespace screen
