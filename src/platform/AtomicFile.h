#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class ReadStatus { Ok, Missing, Failed };

// Reads a whole regular file. Missing when neither it nor its directory exists; Failed for anything that is
// there but cannot be read as a regular file (a directory, no permission, an I/O error).
ReadStatus ReadFileContents(const std::string& path, std::string& contents);

// Replaces the file with `contents` so that a crash or a full disk never leaves a half-written file: a temporary
// file in the same directory gets the old file's permissions and owner (where we may set it), is flushed to disk
// and renamed over the old one. A symbolic link is followed, so the link stays a link. A missing file is created
// with the usual permissions. A read-only file is not replaced. False on failure, and the old file is then untouched.
// When no temporary file can be made there (a directory that only lets the file itself be written), a writable
// file is overwritten in place instead, keeping its identity; that write is not atomic, but the settings are kept.
bool ReplaceFileContents(const std::string& path, std::string_view contents);

// A file only its owner may read, for secrets: read only when no one else has any access to it, written like
// ReplaceFileContents but created with owner-only permissions whatever the umask, and never written when the
// existing file grants others any access. Failed (or false), with the reason in `error`, otherwise; the reason
// names the file, never its contents.
ReadStatus ReadPrivateFileContents(const std::string& path, std::string& contents, std::string& error);
bool ReplacePrivateFileContents(const std::string& path, std::string_view contents, std::string& error);

} // namespace platform
