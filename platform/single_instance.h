#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

// Holds the lock that marks a running display for one program folder.
class SingleInstance {
public:
    // lockPath: the lock file; its folder is created when missing.
    explicit SingleInstance(const QString& lockPath);
    // True when this process now holds the lock; false when another live process holds it.
    bool acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace platform
