#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// Holds the lock that marks a running display for one program folder.
class SingleInstance {
public:
    enum class Result {
        Acquired,     // this process now holds the lock
        OtherRunning, // another live process holds it
        Failed,       // the lock cannot be taken or checked at all (folder, permissions, disk)
    };

    // lockPath: the lock file; its folder is created when missing.
    explicit SingleInstance(const QString& lockPath);
    // error: what went wrong, for Failed.
    Result acquire(QString* error = nullptr);

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace platform
