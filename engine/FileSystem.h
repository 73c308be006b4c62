#pragma once

#include <functional>
#include <string>
#include <string_view>

// The engine's only calls into the operating system.
namespace varnex::engine::fs {

// Directory of the running executable, with the final '/'.
std::string ExecutableDirectory();

// True for an existing file that is not a directory.
bool FileExists(const std::string& path);

// Whole file as bytes; throws "Cannot open file ..." on failure.
std::string ReadWholeFile(const std::string& path);

// Replaces the file with the bytes: a temporary in the same directory is written, flushed
// to disk and renamed over the old file, so a failure never leaves a half-written file.
// Throws "Cannot create file ..." on failure; the old file then stays as it was.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The same, with the bytes handed over in pieces by produce.
using ByteSink = std::function<void(std::string_view)>;
void WriteWholeFile(const std::string& path, const std::function<void(const ByteSink&)>& produce);

} // namespace varnex::engine::fs
