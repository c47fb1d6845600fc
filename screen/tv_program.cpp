#include "tv_program.h"

#include "platform/winpath.h"
#include "platform/x11_windows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace screen {

QString TvWindowTitle(const QString& command) {
    QString collected;
    for (qsizetype i = command.size() - 1; i >= 0; --i) {
        const QChar c = command[i];
        if (c == '\\' || c == '/')
            break;
        if (c == '.')
            collected.clear();
        else
            collected.prepend(c);
    }
    return collected;
}

namespace {

bool looksLikeWindowsPath(const QString& p) {
    return (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) || p.contains('\\');
}

// A process that has ended but was not yet reaped by its parent counts as ended.
bool running(qint64 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

} // namespace

bool TvProgram::start(const QString& command, QString* reason) {
    QStringList args = QProcess::splitCommand(command.trimmed());
    if (args.isEmpty())
        return true; // nothing to start
    QString program = args.takeFirst();
    if (looksLikeWindowsPath(program))
        program = platform::localPath(program);
    const QString found =
        program.contains('/')
            ? (QFileInfo(program).isExecutable() && QFileInfo(program).isFile() ? program
                                                                                : QString())
            : QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        if (reason)
            *reason = QFileInfo::exists(program) ? QString::fromUtf8("실행할 수 없는 파일입니다")
                                                 : QString::fromUtf8("프로그램을 찾을 수 없습니다");
        return false;
    }
    QProcess process;
    process.setProgram(found);
    process.setArguments(args);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (reason)
            *reason = process.errorString();
        return false;
    }
    pid_ = pid;
    return true;
}

void TvProgram::close(const QString& command, int graceMs) {
    const QString title = TvWindowTitle(command.trimmed());
    if (!title.isEmpty())
        platform::closeWindowsTitled(title);
    if (!running(pid_))
        return;
    platform::closeWindowsOfProcess(pid_);
    QElapsedTimer waited;
    waited.start();
    while (running(pid_) && waited.elapsed() < graceMs)
        QThread::msleep(50);
    if (running(pid_))
        ::kill(pid_t(pid_), SIGTERM);
}

} // namespace screen
