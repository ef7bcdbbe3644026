#pragma once

// A file's access list read the way a private file needs it: who besides the current user may use it.
// Only the Win32 backend files include this.

#include <string>
#include <vector>
#include <windows.h>

namespace platform {

// The user this process runs as, as a SID; empty when the system does not say.
std::vector<BYTE> CurrentUserSid();

// The accounts other than `user` that the access list lets read or change a file's contents, or its list, in
// the order the list names them ("Everyone", "BUILTIN\\Users"; the SID's text when it names no known account).
// A missing list lets everyone in. Entries that only deny, only pass on to files made below a directory, or
// only allow reading attributes do not count; nor do the system itself and the machine's administrators, who
// may take any file, and whom a user's own profile lets in.
std::vector<std::string> OthersWithAccess(const ACL* dacl, PSID user);

} // namespace platform
