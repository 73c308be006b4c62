#pragma once

#include "base/FileDescriptor.h"

#include <optional>
#include <string>

namespace varnex::platform {

// The running-instance marker: an advisory lock on a file named after the lower-cased marker name
// in the user's runtime directory. The system releases it when the process ends, however it ends.
class SingleInstanceLock
{
public:
    // The lock, or nothing when another process holds it. Throws std::runtime_error when the
    // marker cannot be made at all. directory defaults to the user's runtime directory.
    static std::optional<SingleInstanceLock> TryAcquire(const std::string& name, std::string directory = {});
    // The marker's file for the name, without making or locking it.
    static std::string PathFor(const std::string& name, std::string directory = {});

    // Going, it closes the file, which releases the lock; the file stays for the next run.
    SingleInstanceLock(SingleInstanceLock&& other) noexcept = default;
    SingleInstanceLock& operator=(SingleInstanceLock&&) = delete;

    const std::string& Path() const { return m_path; }

private:
    SingleInstanceLock(base::FileDescriptor fd, std::string path);
    base::FileDescriptor m_fd;
    std::string m_path;
};

// $XDG_RUNTIME_DIR when it is ours and closed to others; else a private folder under sharedBase,
// unless another user has taken its name; else one in the user's cache folder. Throws
// std::runtime_error when none can be had.
std::string UserRuntimeDirectory(const std::string& sharedBase = "/tmp");

} // namespace varnex::platform
