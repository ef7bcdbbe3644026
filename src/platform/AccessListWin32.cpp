/*
 * Reads a Win32 access list to find the accounts besides the current user that could read, change
 * or re-grant a file. CurrentUserSid copies the token's user SID into bytes that callers pass to
 * OthersWithAccess as the SID to skip; AccountName makes each remaining entry readable.
 */
#include "platform/AccessListWin32.h"

#include "platform/WideText.h"

#include <algorithm>

#include <sddl.h>

namespace platform {

namespace {

// The account a SID names ("BUILTIN\\Users"), or the SID itself when it names none known here.
std::string AccountName(PSID sid) {
    // When either name exceeds 256 characters the lookup fails and the SID's string form is
    // returned instead.
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return domainLength == 0 ? Narrow(name) : Narrow(domain) + "\\" + Narrow(name);
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return "an unknown account";
    const std::string result = Narrow(text);
    ::LocalFree(text);
    return result;
}

// Access that lets someone learn or change a secret: its bytes, or the right to grant themselves either.
constexpr ACCESS_MASK kUseOfContents = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_READ |
                                       GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;

} // namespace

std::vector<BYTE> CurrentUserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::vector<BYTE> sid;
    if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        const BYTE* bytes = static_cast<const BYTE*>(user);
        // The SID lives inside the token buffer, so its bytes are copied out before the buffer is
        // freed.
        sid.assign(bytes, bytes + ::GetLengthSid(user));
    }
    ::CloseHandle(token);
    return sid;
}

std::vector<std::string> OthersWithAccess(const ACL* dacl, PSID user) {
    if (dacl == nullptr) // no access list at all: everyone may do anything
        return {"Everyone"};
    std::vector<std::string> others;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(const_cast<ACL*>(dacl), i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Deny entries, other entry types and inherit-only entries, which apply only to children,
        // grant nothing on this object.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & kUseOfContents) == 0 || (user != nullptr && ::EqualSid(sid, user)) ||
            ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
            ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid))
            continue;
        const std::string name = AccountName(sid);
        // Several entries for one account yield one name, kept at its first position.
        if (std::find(others.begin(), others.end(), name) == others.end())
            others.push_back(name);
    }
    return others;
}

} // namespace platform
