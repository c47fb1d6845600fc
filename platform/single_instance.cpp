#include "single_instance.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(new QLockFile(lockPath)) {
    // A display that crashed leaves its lock behind; QLockFile takes it over once the
    // process it names is gone, so the lock never goes stale by age alone.
    lock_->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    QDir().mkpath(QFileInfo(lock_->fileName()).path());
    return lock_->tryLock(0);
}

} // namespace platform
