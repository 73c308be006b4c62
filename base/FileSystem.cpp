#include "base/FileSystem.h"

#include "base/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace varnex::base::fs {

namespace {

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

constexpr std::string_view SaveTemporaryTag = ".saving-";
constexpr size_t SaveTemporaryRandom = 6; // mkostemp's XXXXXX

void SyncDirectoryOf(const std::string& path)
{
    FileDescriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

bool WriteAll(int fd, std::string_view bytes)
{
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

} // namespace

bool IsSaveTemporaryName(std::string_view name)
{
    // "." + file name + ".saving-" + six of [A-Za-z0-9]
    if (name.size() < 1 + 1 + SaveTemporaryTag.size() + SaveTemporaryRandom || name.front() != '.')
        return false;
    const std::string_view random = name.substr(name.size() - SaveTemporaryRandom);
    for (const char c : random)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    const std::string_view rest = name.substr(0, name.size() - SaveTemporaryRandom);
    return rest.size() > SaveTemporaryTag.size() + 1
        && rest.substr(rest.size() - SaveTemporaryTag.size()) == SaveTemporaryTag;
}

int RemoveSaveTemporaries(const std::string& directory, const std::vector<std::string>& fileNames)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return 0;
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!IsSaveTemporaryName(name))
            continue;
        const std::string_view of = name.substr(1, name.size() - 1 - SaveTemporaryTag.size() - SaveTemporaryRandom);
        bool ours = false;
        for (const auto& fileName : fileNames)
            ours = ours || of == fileName;
        if (ours)
            doomed.emplace_back(name);
    }
    int removed = 0;
    for (const auto& name : doomed) {
        const std::string path = (directory.empty() || directory.back() != '/' ? directory + "/" : directory) + name;
        struct stat info {};
        // Only regular files: never a link, whatever it points at.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

std::string FileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":"
        + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::optional<int64_t> ModifiedSeconds(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return int64_t(info.st_mtim.tv_sec);
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw CreateFileError(path, errno);
    SyncDirectoryOf(path);
}

AppendOnlyFile::AppendOnlyFile(FileDescriptor fd, std::string path)
    : m_fd(std::move(fd))
    , m_path(std::move(path))
{
}

AppendOnlyFile AppendOnlyFile::Create(const std::string& path, std::string_view header)
{
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0)
        throw CreateFileError(path, errno);
    if (!WriteAll(file.Get(), header) || ::fsync(file.Get()) != 0)
        throw CreateFileError(path, errno);
    SyncDirectoryOf(path);
    return AppendOnlyFile(std::move(file), path);
}

AppendOnlyFile AppendOnlyFile::Reopen(const std::string& path, uint64_t keep)
{
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    if (file.Get() < 0)
        throw CreateFileError(path, errno);
    if (::ftruncate(file.Get(), static_cast<off_t>(keep)) != 0 || ::fsync(file.Get()) != 0)
        throw CreateFileError(path, errno);
    return AppendOnlyFile(std::move(file), path);
}

void AppendOnlyFile::AppendDurably(std::string_view bytes)
{
    if (!WriteAll(m_fd.Get(), bytes) || ::fdatasync(m_fd.Get()) != 0)
        throw CreateFileError(m_path, errno);
}

std::string ExecutableDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw Error("Cannot find the program's own path. " + SystemErrorText(errno));
        if (static_cast<size_t>(length) < buffer.size())
            return DirectoryOf(std::string(buffer.data(), static_cast<size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

bool IsWritableDirectory(const std::string& path)
{
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

void MakePrivateDirectories(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string ReadWholeFile(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw OpenFileError(path, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        throw OpenFileError(path, errno);
    if (S_ISDIR(info.st_mode))
        throw OpenFileError(path, EISDIR);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw OpenFileError(path, errno);
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    WriteWholeFile(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

namespace {

// The file a path names in the end: a symbolic link (into a dotfiles folder, say) is followed to
// its target, so that a save replaces the target and the link stays a link.
std::string FinalTarget(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return target;
        std::string link(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX), '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length <= 0)
            return target;
        link.resize(static_cast<size_t>(length));
        target = link.front() == '/' ? link : DirectoryOf(target) + link;
    }
    return target;
}

} // namespace

void WriteWholeFile(const std::string& shownPath, const std::function<void(const ByteSink&)>& produce)
{
    const std::string path = FinalTarget(shownPath);
    if (struct stat existing {}; ::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        throw NotAFileError(shownPath, path);
    const std::string directory = DirectoryOf(path);
    std::string temporary = directory + "." + path.substr(directory.size()) + std::string(SaveTemporaryTag) + "XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        throw CreateFileError(shownPath, errno);

    struct WriteFailed
    {
        int error;
    };
    try {
        // Keep the permissions of the file being replaced; a new file gets the usual 0666 less umask.
        mode_t mode = 0;
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0) {
            mode = old.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(file.Get(), mode) != 0)
            throw WriteFailed{errno};

        auto writeAll = [&file](const char* data, size_t size) {
            if (!WriteAll(file.Get(), std::string_view(data, size)))
                throw WriteFailed{errno};
        };
        // Small pieces are gathered; large ones go straight to the file.
        constexpr size_t BufferSize = 1 << 20;
        std::string buffer;
        buffer.reserve(BufferSize);
        produce([&](std::string_view piece) {
            if (buffer.size() + piece.size() > BufferSize) {
                writeAll(buffer.data(), buffer.size());
                buffer.clear();
            }
            if (piece.size() >= BufferSize)
                writeAll(piece.data(), piece.size());
            else
                buffer.append(piece);
        });
        writeAll(buffer.data(), buffer.size());
        if (::fsync(file.Get()) != 0)
            throw WriteFailed{errno};
        if (file.Close() != 0)
            throw WriteFailed{errno};
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw WriteFailed{errno};
    } catch (const WriteFailed& failed) {
        file.Close();
        ::unlink(temporary.c_str());
        throw CreateFileError(shownPath, failed.error);
    } catch (...) {
        file.Close();
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable.
    FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace varnex::base::fs
