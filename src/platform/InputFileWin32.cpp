#include "platform/InputFile.h"

#include "platform/WideText.h"

#include <windows.h>

namespace platform {

InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& path) {
    Close();
    if (path.empty())
        return false;
    // Without backup semantics a directory does not open; a device (CON, NUL, a pipe) does, so the type
    // of what opened decides. Others may go on writing or renaming the file while we read it.
    const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

void InputFile::Close() {
    if (m_handle != nullptr) {
        ::CloseHandle(m_handle);
        m_handle = nullptr;
    }
}

long InputFile::Read(char* buffer, std::size_t size) {
    if (m_handle == nullptr)
        return -1;
    DWORD n = 0;
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!::ReadFile(m_handle, buffer, wanted, &n, nullptr))
        return -1;
    return static_cast<long>(n);
}

} // namespace platform
