#include "platform/single_instance.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// A lock that names no process was cut short while being written; its writer is given this
// long to finish before the lock counts as left behind.
constexpr qint64 UnreadableLockGraceMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : lock_(new QLockFile(lockPath)) {
    // A display that crashed leaves its lock behind; QLockFile takes it over once the
    // process it names is gone, so the lock never goes stale by age alone.
    lock_->setStaleLockTime(0);
}

SingleInstance::Result SingleInstance::acquire(QString* error) {
    const QFileInfo file(lock_->fileName());
    auto failed = [&](const QString& why) {
        if (error)
            *error = QString("cannot take the lock %1: %2").arg(file.filePath(), why);
        return Result::Failed;
    };
    if (!QDir().mkpath(file.path()))
        return failed("its folder cannot be made");
    if (lock_->tryLock(0))
        return Result::Acquired;
    switch (lock_->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        const qint64 age =
            QFileInfo(file.filePath()).lastModified().msecsTo(QDateTime::currentDateTime());
        if (!lock_->getLockInfo(&pid, &host, &app) && age > UnreadableLockGraceMs) {
            lock_->removeStaleLockFile();
            if (lock_->tryLock(0))
                return Result::Acquired;
        }
        return Result::OtherRunning;
    }
    case QLockFile::PermissionError:
        return failed("permission denied");
    default:
        return failed("the lock file cannot be written");
    }
}

} // namespace platform
