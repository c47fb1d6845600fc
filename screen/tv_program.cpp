#include "screen/tv_program.h"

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

namespace {

bool looksLikeWindowsPath(const QString& p) {
    return (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) || p.contains('\\');
}

// The file name of a path up to its first ".", walking back from the end to the last "\" or
// "/".
QString titleOfPath(const QString& path) {
    QString collected;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == '\\' || c == '/')
            break;
        if (c == '.')
            collected.clear();
        else
            collected.prepend(c);
    }
    return collected;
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

QString TvWindowTitle(const QString& command) {
    const QString trimmed = command.trimmed();
    // A Windows command line keeps the title it always had: the walk runs over the whole line,
    // which an unquoted program path with spaces needs.
    if (looksLikeWindowsPath(trimmed))
        return titleOfPath(trimmed);
    const QStringList words = QProcess::splitCommand(trimmed);
    return words.isEmpty() ? QString() : titleOfPath(words.first());
}

TvCommand SplitTvCommand(const QString& command) {
    const QString trimmed = command.trimmed();
    TvCommand out;
    if (trimmed.isEmpty())
        return out;
    // Windows reads an unquoted program path with spaces by trying where the path may end;
    // the longest leading part of the line that names an existing file is the program.
    if (!trimmed.startsWith('"') && looksLikeWindowsPath(trimmed)) {
        for (qsizetype end = trimmed.size(); end > 0; end = trimmed.lastIndexOf(' ', end - 1)) {
            const QString candidate = trimmed.left(end).trimmed();
            if (!candidate.contains(' '))
                break; // one word: the plain split below finds the same
            if (platform::fileExists(candidate)) {
                out.program = candidate;
                out.arguments = QProcess::splitCommand(trimmed.mid(end));
                return out;
            }
        }
    }
    out.arguments = QProcess::splitCommand(trimmed);
    if (!out.arguments.isEmpty())
        out.program = out.arguments.takeFirst();
    return out;
}

bool TvProgram::start(const QString& command, QString* reason) {
    const TvCommand split = SplitTvCommand(command);
    if (split.program.isEmpty())
        return true; // nothing to start
    QString program = split.program;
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
    process.setArguments(split.arguments);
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
    const QString title = TvWindowTitle(command);
    if (!title.isEmpty())
        platform::closeWindowsTitled(title);
    if (!running(pid_))
        return;
    platform::closeWindowsOfProcess(pid_);
    QElapsedTimer waited;
    waited.start();
    while (running(pid_) && waited.elapsed() < graceMs)
        QThread::msleep(50);
    // Neither its title nor its windows ended it.
    if (running(pid_))
        ::kill(pid_t(pid_), SIGTERM);
}

} // namespace screen
