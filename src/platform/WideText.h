#pragma once

// Text at the Win32 boundary: Tarnwick holds UTF-8, the wide Win32 calls take UTF-16. Only the Win32 backend
// files include this.

#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 becomes U+FFFD, so that a bad byte can change a name but never cut it short.
std::wstring Widen(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view text);

// The system's text for a Win32 error code, in UTF-8, without the trailing line break.
std::string ErrorText(unsigned long error);

} // namespace platform
