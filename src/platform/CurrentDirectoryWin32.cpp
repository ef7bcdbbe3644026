#include "platform/CurrentDirectory.h"

#include "platform/WideText.h"

#include <windows.h>

namespace platform {

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return ".";
        if (length < buffer.size()) {
            buffer.resize(length);
            return Narrow(buffer);
        }
        buffer.resize(length); // the size needed, its terminating zero included
    }
}

bool ChangeCurrentDirectory(const std::string& dir, std::string& error) {
    if (::SetCurrentDirectoryW(Widen(dir).c_str()))
        return true;
    error = ErrorText(::GetLastError());
    return false;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += kPathSeparator;
    path += name;
    return path;
}

} // namespace platform
