#include "engine/FileSystem.h"

#include "engine/Errors.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace varnex::engine::fs {

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) noexcept
        : m_fd(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.Release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const noexcept { return m_fd; }
    int Release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now, so that a failing close can be reported.
    int Close() noexcept
    {
        const int fd = Release();
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

std::string ExecutableDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw EngineError("Cannot find the program's own path. " + SystemErrorText(errno));
        if (static_cast<size_t>(length) < buffer.size())
            return DirectoryOf(std::string(buffer.data(), static_cast<size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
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

void WriteWholeFile(const std::string& path, const std::function<void(const ByteSink&)>& produce)
{
    const std::string directory = DirectoryOf(path);
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        throw CreateFileError(path, errno);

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
            while (size > 0) {
                const ssize_t put = ::write(file.Get(), data, size);
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    throw WriteFailed{errno};
                }
                data += put;
                size -= static_cast<size_t>(put);
            }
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
        throw CreateFileError(path, failed.error);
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

} // namespace varnex::engine::fs
