#pragma once

// A file's access list as Windows keeps it, for the Windows test files: read entry by entry, and widened.

#include "platform/WideText.h"

#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace probe {

struct AccessEntry {
    std::string sid; // "S-1-1-0"
    DWORD mask = 0;
    BYTE flags = 0; // inheritance
};

inline std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return {};
    const std::string result = platform::Narrow(text);
    ::LocalFree(text);
    return result;
}

inline std::string CurrentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    BYTE buffer[512];
    DWORD size = 0;
    std::string sid;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size))
        sid = SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
    ::CloseHandle(token);
    return sid;
}

// The entries that allow access, in order; nothing when the list cannot be read. `isProtected` tells whether
// the list ignores what the directory hands down.
inline std::optional<std::vector<AccessEntry>> AccessEntries(const std::string& path, bool* isProtected = nullptr) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = platform::Widen(path);
    if (::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<AccessEntry> entries;
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (::GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE) {
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            entries.push_back({SidText(&allowed->SidStart), allowed->Mask, allowed->Header.AceFlags});
        }
    }
    if (isProtected != nullptr) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        *isProtected = ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                       (control & SE_DACL_PROTECTED) != 0;
    }
    ::LocalFree(descriptor);
    return entries;
}

// Adds an entry allowing `sid` ("S-1-1-0") `access` to the list of a file or directory; `inheritance` hands it
// down to files made in a directory.
inline bool Grant(const std::string& path, const char* sid, DWORD access, DWORD inheritance = NO_INHERITANCE) {
    PSID trustee = nullptr;
    if (!::ConvertStringSidToSidW(platform::Widen(sid).c_str(), &trustee))
        return false;
    std::wstring wide = platform::Widen(path);
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool ok = ::GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      &old, nullptr, &descriptor) == ERROR_SUCCESS;
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = access;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = inheritance;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(trustee);
    PACL widened = nullptr;
    ok = ok && ::SetEntriesInAclW(1, &entry, old, &widened) == ERROR_SUCCESS;
    ok = ok && ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       widened, nullptr) == ERROR_SUCCESS;
    ::LocalFree(widened);
    ::LocalFree(descriptor);
    ::LocalFree(trustee);
    return ok;
}

} // namespace probe
