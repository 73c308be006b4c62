#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace varnex::platform {

namespace {
bool IsPrivateDirectory(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 0077) == 0;
}
} // namespace

std::string UserRuntimeDirectory(const std::string& sharedBase)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && IsPrivateDirectory(runtime))
        return runtime;
    // Another user could pre-create the shared name: then it is not used, and the marker goes
    // into a folder under the user's own home instead, which nobody else can make.
    const std::string shared = sharedBase + "/varnex-" + std::to_string(::getuid());
    if ((::mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateDirectory(shared))
        return shared;
    std::string cache;
    if (const char* xdgCache = std::getenv("XDG_CACHE_HOME"); xdgCache && *xdgCache == '/')
        cache = xdgCache;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = std::string(home) + "/.cache";
    else
        throw std::runtime_error(shared + " is not a private folder of this user, and there is no home folder");
    ::mkdir(cache.c_str(), 0700);
    const std::string own = cache + "/varnex-" + std::to_string(::getuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + own + ": " + std::strerror(errno));
    if (!IsPrivateDirectory(own))
        throw std::runtime_error(own + " is not a private folder of this user");
    return own;
}

std::string SingleInstanceLock::PathFor(const std::string& name, std::string directory)
{
    if (directory.empty())
        directory = UserRuntimeDirectory();
    std::string fileName = name;
    // Marker names compare without regard to letter case.
    std::transform(fileName.begin(), fileName.end(), fileName.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    std::replace(fileName.begin(), fileName.end(), '/', '_');
    return directory + "/" + fileName + ".lock";
}

std::optional<SingleInstanceLock> SingleInstanceLock::TryAcquire(const std::string& name, std::string directory)
{
    std::string path = PathFor(name, std::move(directory));

    base::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.IsOpen())
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            return std::nullopt;
        throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
    }
    return SingleInstanceLock(std::move(file), std::move(path));
}

SingleInstanceLock::SingleInstanceLock(base::FileDescriptor fd, std::string path)
    : m_fd(std::move(fd))
    , m_path(std::move(path))
{
}

} // namespace varnex::platform
