#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
// The longest path the wide Win32 calls accept, without its terminating zero.
inline constexpr std::size_t kMaxPathLength = 32767;
#else
inline constexpr char kPathSeparator = '/';
// The longest path the system accepts, without its terminating zero.
inline constexpr std::size_t kMaxPathLength = 4095;
#endif

// The process's current directory, however long. "." when the system cannot name it (it was removed, or
// lies outside our root), so that paths built on it stay relative to where we are instead of jumping to "/".
std::string CurrentDirectory();

// What tells the current directory from any other, a copy of it included, under whatever path it is reached:
// its device and file number as text. Empty when the system cannot tell.
std::string CurrentDirectoryIdentity();

// Makes `dir` the process's current directory; false with the system's reason in `error` when it cannot.
bool ChangeCurrentDirectory(const std::string& dir, std::string& error);

// `dir`, one separator and `name`; no second separator when `dir` already ends with one (on Windows '/' counts
// as one too), and just `name` when `dir` is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// `path` as it stands when it is absolute, else joined to the current directory: where a file named in the
// settings is looked for. (On Windows "C:x" and "\x" hang on a drive's own current directory and count as
// relative here.)
std::string AbsolutePath(const std::string& path);

} // namespace platform
