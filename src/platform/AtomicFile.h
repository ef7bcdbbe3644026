#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class ReadStatus { Ok, Missing, Failed, TooLarge };

// Whether a replaced file must survive a crash of the whole system (Flushed: it is on the disk before the call
// returns) or only the death of our own process, which the system's cache survives (Cached: much faster).
enum class Durability { Flushed, Cached };

// Whether a write goes through a symbolic link standing at the path (Follow: the link's target is replaced and
// the link stays, for a file the operator may keep elsewhere) or refuses it (Refuse: for files only Tarnwick
// makes, where a link can only send our write somewhere it was never meant to go).
enum class Links { Follow, Refuse };

// Reads a whole regular file. Missing when neither it nor its directory exists; Failed for anything that is
// there but cannot be read as a regular file (a directory, no permission, an I/O error); TooLarge, with nothing
// read into memory, for a file longer than `maxBytes`. `contents` is empty unless the result is Ok.
ReadStatus ReadFileContents(const std::string& path, std::string& contents, std::size_t maxBytes);

// Replaces the file with `contents` so that a crash or a full disk never leaves a half-written file: a temporary
// file in the same directory gets the old file's permissions and owner (where we may set it), is flushed to disk
// and renamed over the old one. A symbolic link is followed, so the link stays a link, unless `links` refuses it.
// Anything but a regular file at the path is refused. A missing file is created
// with the usual permissions. A read-only file is not replaced. False on failure, and the old file is then untouched.
// When no temporary file can be made there (a directory that only lets the file itself be written), a writable
// file is overwritten in place instead, keeping its identity; that write is not atomic, but the settings are kept.
bool ReplaceFileContents(const std::string& path, std::string_view contents,
                         Durability durability = Durability::Flushed, Links links = Links::Follow);

// Removes the temporary files that ReplaceFileContents left beside `path` (beside the file a link there names)
// when their writer died before it could rename them. Only files named as it names them for this path, owned
// by us, whose writing process has ended, are removed; a writer that still runs keeps its file. Returns how
// many were removed.
int RemoveStaleTemporaries(const std::string& path);

// A file only its owner may read, for secrets: read only when no one else has any access to it, written like
// ReplaceFileContents but created with owner-only permissions whatever the umask, and never written when the
// existing file grants others any access, nor through a symbolic link. Failed (or false), with the reason in `error`,
// otherwise; the reason names the file, never its contents.
ReadStatus ReadPrivateFileContents(const std::string& path, std::string& contents, std::size_t maxBytes,
                                   std::string& error);
// Exposed::Replace puts a private file in place of one that others may use (the operator has given the secret
// anew, so what the old file held is no longer worth keeping); the swap is a rename, so at no moment is there
// no file at all.
enum class Exposed { Refuse, Replace };
bool ReplacePrivateFileContents(const std::string& path, std::string_view contents, std::string& error,
                                Exposed exposed = Exposed::Refuse);

} // namespace platform
