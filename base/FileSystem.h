#pragma once

#include "base/FileDescriptor.h"

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The engine's only calls into the operating system.
namespace varnex::base::fs {

// Directory of the running executable, with the final '/'.
std::string ExecutableDirectory();

// True when this process may create files in the directory.
bool IsWritableDirectory(const std::string& path);

// $HOME, or the user's home from the password database when that is unset.
std::string HomeDirectory();

// Makes the directory and any missing parents with mode 0700; existing ones are left as they are.
// A failure is left for the first file operation there to report.
void MakePrivateDirectories(const std::string& path);

// True for an existing file that is not a directory.
bool FileExists(const std::string& path);
// Whether the path itself is a symbolic link, whether or not it leads anywhere.
bool IsLink(const std::string& path);

// Whole file as bytes; throws "Cannot open file ..." on failure.
std::string ReadWholeFile(const std::string& path);

// Replaces the file with the bytes: a temporary in the same directory is written, flushed
// to disk and renamed over the old file, so a failure never leaves a half-written file.
// Throws "Cannot create file ..." on failure; the old file then stays as it was.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The same, with the bytes handed over in pieces by produce.
using ByteSink = std::function<void(std::string_view)>;
void WriteWholeFile(const std::string& path, const std::function<void(const ByteSink&)>& produce);

// The temporaries of a save are named ".<file name>.saving-XXXXXX" beside the file. True for a
// name of that pattern, for any file name.
bool IsSaveTemporaryName(std::string_view name);

// Removes the save temporaries that a killed save left in a directory: regular files whose names
// follow the pattern for one of fileNames, and nothing else. Returns how many went.
int RemoveSaveTemporaries(const std::string& directory, const std::vector<std::string>& fileNames);

// What identifies one version of a file: device, inode, size and modification time, as text; empty when
// there is no file. A file replaced by a rename always gets a new identity.
std::string FileIdentity(const std::string& path);
// A file's last modification, in whole seconds since the epoch; nothing when there is no file.
std::optional<int64_t> ModifiedSeconds(const std::string& path);

// Removes a file; a missing one is no error. Throws "Cannot create file ..." otherwise.
void RemoveFile(const std::string& path);

// A file written only at its end, each piece made durable with fdatasync.
class AppendOnlyFile
{
public:
    // Creates the file anew with the given first bytes, durable, directory entry included.
    static AppendOnlyFile Create(const std::string& path, std::string_view header);
    // Opens an existing file and cuts it to keep (dropping a torn tail).
    static AppendOnlyFile Reopen(const std::string& path, uint64_t keep);

    AppendOnlyFile(AppendOnlyFile&&) noexcept = default;
    AppendOnlyFile& operator=(AppendOnlyFile&&) noexcept = default;

    // Appends the bytes and waits until they are on the disk. Throws "Cannot create file ...".
    void AppendDurably(std::string_view bytes);

private:
    AppendOnlyFile(FileDescriptor fd, std::string path);
    FileDescriptor m_fd;
    std::string m_path;
};

} // namespace varnex::base::fs
